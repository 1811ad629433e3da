/*
 * Builds the service writes' parameters from one table, so a single routine serves every command.
 * Parameter looks up the row, fetches that row's guard and then fills guard, value and flag into a
 * zeroed buffer; ScaledInput prepares the integer from typed text beforehand.
 */
#include "HiddenCommands.h"

#include "ByteHelpers.h"
#include "InstallSettings.h"
#include "NumberText.h"

namespace HiddenCommands {

namespace {
const Layout Layouts[] = {
    {Write::IqCommand, "InitialIQCommand", Setting::IqTag, 0, 4, 2, -1},
    {Write::OdoType, "InitialWRODOType", Setting::ServiceGuardA, 7, 0, 1, -1},
    {Write::CanSetting, "InitialWRCANSetting", Setting::ServiceGuardA, 7, 1, 1, -1},
    {Write::MaxCurrentLimit, "InitialWRMaxCurrentLimit", Setting::ServiceGuardA, 7, 0, 1, -1},
    {Write::MFWeaking, "InitialWRMFWeaking", Setting::ServiceGuardB, 7, 0, 4, 4},
    {Write::MF2Weaking, "InitialWRMF2Weaking", Setting::ServiceGuardB, 7, 0, 4, -1},
};
} // namespace

const Layout &LayoutOf(Write write)
{
    for (const Layout &layout : Layouts)
        if (layout.write == write)
            return layout;
    // Every enumerator of Write needs a row in Layouts; a new one without a row would reach this
    // point, which is undefined behaviour.
    Q_UNREACHABLE();
    return Layouts[0];
}

std::optional<QByteArray> Parameter(Write write, qint64 value, bool flag)
{
    const Layout &layout = LayoutOf(write);
    const std::optional<QByteArray> guard = InstallSettings::Instance().Require(layout.guardKey);
    if (!guard)
        return std::nullopt;
    QByteArray data(8, '\0');
    data.replace(layout.guardOffset, guard->size(), *guard);
    // Lowest byte first: a current of 12.5 scaled by 100 is 1250 (0x04E2), so d4 gets E2 and d5
    // gets 04. Higher bytes beyond valueWidth are dropped.
    for (int i = 0; i < layout.valueWidth; ++i)
        data[layout.valueOffset + i] = char(quint64(value) >> (8 * i));
    if (layout.flagOffset >= 0)
        data[layout.flagOffset] = flag ? char(1) : char(0);
    return data;
}

qint64 ScaledInput(const QString &text, double scale)
{
    return NumberText::Scaled(text, scale).value_or(0);
}

} // namespace HiddenCommands
