#include "PortLister.h"

#include "InstallSettings.h"

#include <QFileInfo>
#include <QSerialPortInfo>

QList<PortEntry> SystemPortLister::AvailablePorts() const
{
    QList<PortEntry> ports;
    const QList<QSerialPortInfo> infos = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &info : infos)
        ports.append({info.portName(), info.systemLocation(), info.serialNumber()});
    for (const ExtraPort &extra : InstallSettings::Instance().ExtraPorts()) {
        // An extra port that is gone (adapter or simulator not there) is as absent as an unplugged one.
        if (!QFileInfo::exists(extra.name))
            continue;
        bool listed = false;
        for (const PortEntry &p : ports)
            listed = listed || p.Matches(extra.name);
        if (!listed)
            ports.append({extra.name, extra.name, extra.serialNumber});
    }
    return ports;
}
