/*
 * Lists the serial ports for the scanner and explains why a chosen one is missing. AvailablePorts
 * takes the system's part from SystemPorts, which keeps its last listing and compares a signature
 * of the device folder to decide when to list again, then appends the extra ports from the
 * settings. WhyPortMissing runs a lister once more to sort the absence into a PortAbsence, and
 * PortMissingText turns that into the message for the user.
 */
#include "PortLister.h"

#include "Globals.h"
#include "InstallSettings.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSerialPortInfo>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {
QList<PortEntry> systemListing()
{
    QList<PortEntry> ports;
    const QList<QSerialPortInfo> infos = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &info : infos)
        ports.append({info.portName(), info.systemLocation(), info.serialNumber()});
    return ports;
}

qint64 monotonicMs()
{
    // Started on the first call and shared by later ones, so readings count from one origin and do
    // not follow changes to the system time.
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}
} // namespace

SystemPortLister::SystemPortLister()
    : SystemPortLister(systemListing, QStringLiteral("/dev"), monotonicMs)
{
}

SystemPortLister::SystemPortLister(Listing l, QString folder, Clock c)
    : listing(std::move(l)), deviceFolder(std::move(folder)), clock(std::move(c))
{
}

// One text line per entry that is not a directory, sorted by name so that an unchanged folder
// gives identical bytes. Empty when the folder is missing or has no such entry, and on systems
// other than Unix.
QByteArray SystemPortLister::FolderSignature() const
{
    QByteArray out;
#ifdef Q_OS_UNIX
    QDir dir(deviceFolder);
    if (!dir.exists())
        return out;
    QStringList names = dir.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &name : qAsConst(names)) {
        const QByteArray path = QFile::encodeName(dir.filePath(name));
        struct stat st {};
        // lstat reads a link itself, not its target, so a re-created link counts as a change. An
        // entry that vanished since the listing is skipped, as are directories, whose change time
        // moves with their contents.
        if (::lstat(path.constData(), &st) != 0 || S_ISDIR(st.st_mode))
            continue;
        out += path + ' ' + QByteArray::number(qulonglong(st.st_ino)) + ' ' + QByteArray::number(qulonglong(st.st_rdev)) + ' '
            + QByteArray::number(qlonglong(st.st_ctim.tv_sec)) + '.' + QByteArray::number(qlonglong(st.st_ctim.tv_nsec)) + '\n';
    }
#endif
    return out;
}

QList<PortEntry> SystemPortLister::SystemPorts() const
{
    const qint64 now = clock();
    // Taken before listing(), so a device that appears between the two still alters the signature
    // on the next call.
    const QByteArray current = FolderSignature();
    if (current.isEmpty()) {
        // Nothing to watch: list every time.
        return listing();
    }
    // With a call each 1000 ms and a change seen at 20000, the ports are listed from 20000 to
    // 24000. At 25000 the folder has settled and the kept list is returned, until 34000, when that
    // list is 10000 ms old.
    if (!listed || current != signature) {
        signature = current;
        lastChangeMs = now;
    } else if (now - lastChangeMs >= SettleMs && now - lastListingMs < RefreshMs) {
        return systemPorts;
    }
    systemPorts = listing();
    lastListingMs = now;
    listed = true;
    return systemPorts;
}

QList<PortEntry> SystemPortLister::AvailablePorts() const
{
    QList<PortEntry> ports = SystemPorts();
    for (const ExtraPort &extra : InstallSettings::Instance().ExtraPorts()) {
        // An extra port that is gone (adapter or simulator not there) is as absent as an unplugged one.
        if (!QFileInfo::exists(extra.name))
            continue;
        bool known = false;
        for (const PortEntry &p : ports)
            known = known || p.Matches(extra.name);
        // Matches compares the device path too, so an extra /dev/ttyUSB0 is not added beside a
        // listed ttyUSB0, and the system's entry stands.
        if (!known)
            ports.append({extra.name, extra.name, extra.serialNumber});
    }
    return ports;
}

namespace {
// Whether the system still has the port's device (a link is followed to its end).
bool portDeviceExists(const QString &port)
{
#ifdef Q_OS_UNIX
    return QFileInfo::exists(port.startsWith(QLatin1Char('/')) ? port : QStringLiteral("/dev/") + port);
#else
    // Without a device path to test, an unlisted port counts as Gone here, not as NotListed.
    Q_UNUSED(port)
    return false;
#endif
}
} // namespace

PortAbsence WhyPortMissing(const QString &port, const PortLister &lister)
{
    bool listed = false;
    for (const PortEntry &p : lister.AvailablePorts())
        listed = listed || p.Matches(port);
    // Listed, the scanner skipped it: only the filter does that. Listed again without the filter,
    // it was away for a moment and the connection went with it.
    if (listed)
        return AdapterPortFilter ? PortAbsence::Filtered : PortAbsence::Gone;
    return portDeviceExists(port) ? PortAbsence::NotListed : PortAbsence::Gone;
}

QString PortMissingText(const QString &port, PortAbsence why)
{
    switch (why) {
    case PortAbsence::NotListed:
        // Both values go into one arg() call, so a percent sign in the port name is not taken for
        // a place marker.
        return QStringLiteral("The port %1 is not among the serial ports the system lists, so the connection to it "
                              "cannot be watched and is closed. If %1 is the adapter's port (a pseudo-terminal or a "
                              "link, for instance), name it under [ports] extra in the installation file %2, start "
                              "the program again and Connect.")
            .arg(port, InstallSettings::Instance().Path().isEmpty() ? QStringLiteral("torvane.ini")
                                                                    : QDir::toNativeSeparators(InstallSettings::Instance().Path()));
    case PortAbsence::Filtered:
        return QStringLiteral("The port %1 is hidden by the \"QUVE\" filter under Setting (its USB serial number is not "
                              "the adapter's), so the connection to it is closed. Choose the adapter's port, or clear "
                              "the filter, then Connect.")
            .arg(port);
    case PortAbsence::Gone:
        break;
    }
    return QStringLiteral("The adapter on port %1 is gone (unplugged, or its port was removed), so the connection is "
                          "closed. Plug the adapter in again, then Connect.")
        .arg(port);
}
