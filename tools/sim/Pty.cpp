/*
 * Opens a pseudo-terminal pair whose slave acts as a raw 115200 baud port, and manages a symlink
 * that names it. OpenPty fills the pair that ClosePty later takes; the link functions work on
 * paths alone, and SlaveInUse on the slave descriptor.
 */
#include "Pty.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace sim {

namespace {
// Reads errno, so it must run before another system call can overwrite it.
QString lastError() { return QString::fromLocal8Bit(std::strerror(errno)); }
} // namespace

bool OpenPty(PtyPair *pty, QString *error)
{
    struct termios t;
    // cfmakeraw only adjusts existing flags, so the structure has to start out defined.
    std::memset(&t, 0, sizeof t);
    cfmakeraw(&t);
    t.c_cflag &= ~tcflag_t(CRTSCTS);
    t.c_cflag |= CLOCAL | CREAD;
    t.c_iflag &= ~tcflag_t(IXON | IXOFF | IXANY);
    cfsetispeed(&t, B115200);
    cfsetospeed(&t, B115200);

    char name[256] = {};
    int master = -1;
    int slave = -1;
    if (::openpty(&master, &slave, name, &t, nullptr) != 0) {
        if (error)
            *error = QStringLiteral("openpty failed: %1").arg(lastError());
        return false;
    }
    ::fcntl(master, F_SETFD, FD_CLOEXEC);
    ::fcntl(slave, F_SETFD, FD_CLOEXEC);
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    pty->master = master;
    pty->slave = slave;
    pty->slavePath = QString::fromLocal8Bit(name);
    return true;
}

void ClosePty(PtyPair *pty)
{
    if (pty->master >= 0)
        ::close(pty->master);
    if (pty->slave >= 0)
        ::close(pty->slave);
    // With both ends at -1, a second ClosePty closes nothing.
    pty->master = -1;
    pty->slave = -1;
}

bool PublishLink(const QString &link, const QString &target, QString *error)
{
    const QFileInfo info(link);
    // Tested before exists(), which follows the link: a dangling link counts as not existing
    // there, and symlink() would then fail on it.
    if (info.isSymLink()) {
        QFile::remove(link);
    } else if (info.exists()) {
        if (error)
            *error = QStringLiteral("%1 exists and is not a symlink; not replacing it").arg(link);
        return false;
    }
    if (::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) != 0) {
        if (error)
            *error = QStringLiteral("cannot create the link %1: %2").arg(link, lastError());
        return false;
    }
    return true;
}

void RemoveLink(const QString &link, const QString &target)
{
    const QFileInfo info(link);
    if (info.isSymLink() && info.symLinkTarget() == QFileInfo(target).absoluteFilePath())
        QFile::remove(link);
}

bool SlaveInUse(int slave)
{
#ifdef TIOCGEXCL
    int exclusive = 0;
    if (::ioctl(slave, TIOCGEXCL, &exclusive) == 0)
        return exclusive != 0;
#endif
    // Reached when the ioctl is not defined or fails.
    Q_UNUSED(slave);
    return true;
}

} // namespace sim
