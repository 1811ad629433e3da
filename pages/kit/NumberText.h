#pragma once
// NumberText: the one check a typed text passes before it becomes a number that is sent, stored,
// scaled or drawn (the text-input neighbour of ScaledToInteger).
//
// Contract of Read:
// - The text is read in the C locale whatever the desktop's locale: '.' is the only decimal mark,
//   there are no group separators ("1,5" and "1,000" are refused, also on a German desktop).
// - Blanks around the number are ignored (" 2 " is 2); blanks inside are not.
// - Accepted form: an optional sign, digits with at most one '.', at least one digit, and an
//   optional exponent ("1.5", "-3", "+.5", "2.", "1e3"). Nothing else: no "nan", "inf", hex,
//   or trailing text; the empty text is refused.
// - The value must be finite and within +-Limit (1e9): "9e99" and "1e10" are refused. With the
//   limit every accepted value fits a 32-bit int, and its product with any scale the pages use
//   (at most 2^20) stays far inside the 64-bit range of ScaledToInteger.
// - "-0" (and "-0.0") is 0, never a negative zero.

#include <QString>
#include <optional>

namespace NumberText {

inline constexpr double Limit = 1e9;

// The value of a decimal text, or nothing when the text is refused.
std::optional<double> Read(const QString &text);

// An integer text: like Read, but without '.' or exponent ("12", "-3", " 7 "); nothing otherwise.
std::optional<int> ReadInt(const QString &text);

// Read, then the shared scaled-number conversion (value x scale, cut toward zero after a tiny
// epsilon): the integer a decimal input stands for. Nothing when the text is refused.
std::optional<qint64> Scaled(const QString &text, double scale);

} // namespace NumberText
