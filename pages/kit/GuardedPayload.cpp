/*
 * Overlays a guard value from the installation settings on a parameter fitted to eight bytes.
 */
#include "GuardedPayload.h"

#include "InstallSettings.h"

namespace GuardedPayload {

std::optional<QByteArray> With(const QByteArray &data, const char *guardKey, int offset)
{
    const std::optional<QByteArray> guard = InstallSettings::Instance().Require(guardKey);
    // The guard must fit entirely: at offset 7 only one byte has room, and a longer one would make
    // replace grow the payload past 8.
    if (!guard || offset < 0 || offset + guard->size() > 8)
        return std::nullopt;
    QByteArray payload = data.left(8);
    payload.append(QByteArray(8 - payload.size(), '\0'));
    payload.replace(offset, guard->size(), *guard);
    return payload;
}

} // namespace GuardedPayload
