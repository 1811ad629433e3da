#pragma once
// The 8-byte parameters of the hidden service writes: where each write puts its value, its
// guard from the installation settings and its flag. Values are little-endian; decimal inputs are
// read with NumberText and scaled with the shared scaled-number conversion (ScaledToInteger). The
// hidden-functions dialog sends all six; the service page's no-load test reuses the IQ command.
//
//   command                     guard (setting, bytes)   value (bytes)    flag
//   InitialIQCommand            iq_tag, d0-d3            current x 100, d4-d5
//   InitialWRODOType            service_a, d7            type, d0
//   InitialWRCANSetting         service_a, d7            bit-rate code, d1
//   InitialWRMaxCurrentLimit    service_a, d7            limit, d0
//   InitialWRMFWeaking          service_b, d7            gain x 2^20, d0-d3   d4
//   InitialWRMF2Weaking         service_b, d7            PWM x 2^20, d0-d3

#include <QByteArray>
#include <QString>
#include <optional>

namespace HiddenCommands {

enum class Write { IqCommand, OdoType, CanSetting, MaxCurrentLimit, MFWeaking, MF2Weaking };

struct Layout {
    Write write;
    const char *command;
    const char *guardKey;   // Setting:: key
    int guardOffset;
    int valueOffset;
    int valueWidth;
    int flagOffset;         // -1: no flag byte
};

const Layout &LayoutOf(Write write);

inline constexpr double IqScale = 100.0;
inline constexpr double WeakingScale = 1048576.0;   // 2^20

// The parameter of a write holding an integer value (cut to the layout's width) and its flag; nothing
// when the guard is absent from the installation settings.
std::optional<QByteArray> Parameter(Write write, qint64 value, bool flag = false);

// The integer a decimal input text stands for: NumberText::Scaled, 0 for a refused text (the
// callers validate the field first).
qint64 ScaledInput(const QString &text, double scale);

} // namespace HiddenCommands
