#pragma once
// The pseudo-terminal the simulator sits behind, and the stable link that names it.

#include <QString>

namespace sim {

struct PtyPair {
    int master = -1;
    int slave = -1;   // kept open by the simulator, so a program's close and reopen does not hang up the master
    QString slavePath;
};

// openpty in raw mode without flow control; the master is non-blocking.
bool OpenPty(PtyPair *pty, QString *error);
void ClosePty(PtyPair *pty);

// Points `link` at `target`, replacing an older symlink there (never a regular file).
bool PublishLink(const QString &link, const QString &target, QString *error);
// Removes `link` if it still points at `target`.
void RemoveLink(const QString &link, const QString &target);

// Whether a serial-port client holds the slave in exclusive mode (QSerialPort does while open);
// true when the system cannot tell.
bool SlaveInUse(int slave);

} // namespace sim
