#pragma once
// The write guard of a settings write: byte 7 of the 8-byte parameter (or another place the page's
// layout names) holds a value from the installation settings that the controller checks before it
// obeys. Without the setting nothing may be sent; the caller names the missing setting with
// CommandSettings::ReportMissing(parent, key) and refuses the write.

#include <QByteArray>
#include <optional>

namespace GuardedPayload {

inline constexpr int GuardOffset = 7;

// data (fitted to 8 bytes: cut or padded with zeros) with the guard's bytes from offset on; nothing
// when the installation lacks the setting.
std::optional<QByteArray> With(const QByteArray &data, const char *guardKey, int offset = GuardOffset);

} // namespace GuardedPayload
