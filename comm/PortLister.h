#pragma once
// The port-listing layer under the scanner. The system's serial-port list misses pseudo-terminals and
// symlinks and, without udev, often the USB serial numbers; the installation settings name such
// ports with their serial numbers, and the scanner sees both.

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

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
//
// Listing the system's ports reads the device database record of every terminal device: some 16 ms
// of CPU on a machine with 68 of them, once a second for as long as the program runs. So the
// system's part is listed again only when the device folder says it may have changed (an entry
// added, removed or re-created: names, inode numbers and change times of its entries), for a while
// after any change (the database fills in a new port's serial number a moment after its node
// appears), and at least every RefreshMs. The extra ports are checked on every cycle.
class SystemPortLister : public PortLister
{
public:
    using Listing = std::function<QList<PortEntry>()>;
    using Clock = std::function<qint64()>;   // milliseconds, monotonic

    static constexpr qint64 SettleMs = 5000;
    static constexpr qint64 RefreshMs = 10000;

    // QSerialPortInfo and "/dev" (on a system without such a folder every cycle lists).
    SystemPortLister();
    // The listing, the folder that tells of changes, and the clock (tests).
    SystemPortLister(Listing listing, QString deviceFolder, Clock clock);

    // Scanner thread only.
    QList<PortEntry> AvailablePorts() const override;

private:
    QList<PortEntry> SystemPorts() const;
    QByteArray FolderSignature() const;

    Listing listing;
    QString deviceFolder;
    Clock clock;
    mutable bool listed = false;
    mutable QByteArray signature;
    mutable QList<PortEntry> systemPorts;
    mutable qint64 lastChangeMs = 0;
    mutable qint64 lastListingMs = 0;
};

// Why the scanner does not see a chosen port: the port is gone from the system (unplugged), it is
// there but no serial port the lister shows (a pseudo-terminal or link not named under
// [ports] extra), or the adapter-only filter hides it.
enum class PortAbsence { Gone, NotListed, Filtered };
PortAbsence WhyPortMissing(const QString &port, const PortLister &lister);
// What the user is told when a connection ends because the scanner misses its port.
QString PortMissingText(const QString &port, PortAbsence why);
