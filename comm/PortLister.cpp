#include "PortLister.h"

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
    const QByteArray current = FolderSignature();
    if (current.isEmpty()) {
        // Nothing to watch: list every time.
        return listing();
    }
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
        if (!known)
            ports.append({extra.name, extra.name, extra.serialNumber});
    }
    return ports;
}
