#pragma once
// The port-listing layer under the scanner. The system's serial-port list misses pseudo-terminals and
// symlinks and, without udev, often the USB serial numbers; the installation settings name such
// ports with their serial numbers, and the scanner sees both.

#include <QList>
#include <QString>

struct PortEntry {
    QString name;            // what the settings dialog shows and stores (e.g. COM3, ttyUSB0)
    QString systemLocation;  // the device path (e.g. /dev/ttyUSB0); equal to name for extra ports
    QString serialNumber;    // USB serial number; empty when unknown

    // A chosen port matches by either form, so a stored device path finds its listed port.
    bool Matches(const QString &chosen) const
    {
        return chosen == name || (!systemLocation.isEmpty() && chosen == systemLocation);
    }
};

class PortLister
{
public:
    virtual ~PortLister() = default;
    // Called on the scanner thread, once per cycle.
    virtual QList<PortEntry> AvailablePorts() const = 0;
};

// The system's ports (QSerialPortInfo) followed by the installation's extra ports that exist.
class SystemPortLister : public PortLister
{
public:
    QList<PortEntry> AvailablePorts() const override;
};
