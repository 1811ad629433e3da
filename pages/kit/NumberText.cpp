/*
 * Turns typed text into numbers through one shared path: a pattern decides which form is allowed,
 * then the C locale converts and the range is checked. Read and ReadInt differ in their pattern,
 * and Scaled builds on Read.
 */
#include "NumberText.h"

#include "ByteHelpers.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>

namespace NumberText {

namespace {
std::optional<double> readMatching(const QString &text, const QRegularExpression &form)
{
    const QString trimmed = text.trimmed();
    if (!form.match(trimmed).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = QLocale::c().toDouble(trimmed, &ok);
    if (!ok || !std::isfinite(value) || std::fabs(value) > Limit)
        return std::nullopt;
    return value == 0.0 ? 0.0 : value;   // "-0" reads as 0
}
} // namespace

std::optional<double> Read(const QString &text)
{
    static const QRegularExpression decimal(
        QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    return readMatching(text, decimal);
}

std::optional<int> ReadInt(const QString &text)
{
    static const QRegularExpression integer(QStringLiteral("^[+-]?[0-9]+$"));
    const std::optional<double> value = readMatching(text, integer);
    if (!value)
        return std::nullopt;
    // The cast cannot overflow, since the limit of 1e9 lies below the int maximum of 2147483647,
    // and the pattern rules out a fraction.
    return int(*value);
}

std::optional<qint64> Scaled(const QString &text, double scale)
{
    const std::optional<double> value = Read(text);
    if (!value)
        return std::nullopt;
    return ScaledToInteger(*value, scale);
}

} // namespace NumberText
