/*
 * Keeps a thread-safe log of traffic. Append formats an entry for the file and stderr, counts it,
 * optionally keeps it, then wakes the waiters, all under one mutex. Counts are separate from the
 * kept entries, so Count and WaitFor work even when nothing is kept in memory.
 */
#include "Capture.h"

#include "SimWire.h"

#include <QDeadlineTimer>

#include <cstdio>

namespace sim {

QString KindTag(CaptureKind kind)
{
    switch (kind) {
    case CaptureKind::Received: return QStringLiteral("RX");
    case CaptureKind::BadFrame: return QStringLiteral("RX-BAD");
    case CaptureKind::Junk: return QStringLiteral("RX-JUNK");
    case CaptureKind::Sent: return QStringLiteral("TX");
    case CaptureKind::Dropped: return QStringLiteral("TX-DROP");
    case CaptureKind::Note: return QStringLiteral("NOTE");
    }
    return QString();
}

QString CaptureEntry::Text() const
{
    // 12345 microseconds print as 12.345, right-aligned in ten columns; the tag is padded to
    // seven, the length of RX-JUNK, so the bytes line up.
    QString line = QStringLiteral("%1 %2").arg(double(usec) / 1000.0, 10, 'f', 3).arg(KindTag(kind), -7);
    if (!bytes.isEmpty())
        line += QLatin1Char(' ') + Hex(bytes);
    if (!note.isEmpty())
        line += (bytes.isEmpty() ? QStringLiteral(" ") : QStringLiteral("  # ")) + note;
    return line;
}

void Capture::Append(CaptureEntry entry)
{
    QMutexLocker l(&lock);
    if (file.isOpen() || echo) {
        const QByteArray line = entry.Text().toUtf8() + '\n';
        if (file.isOpen()) {
            file.write(line);
            file.flush();
        }
        if (echo) {
            std::fputs(line.constData(), stderr);
            std::fflush(stderr);
        }
    }
    ++counts[int(entry.kind)];
    if (keep)
        entries.append(std::move(entry));
    // Wakes all waiters, since each may want another kind or count and rechecks its own condition.
    changed.wakeAll();
}

QList<CaptureEntry> Capture::Entries() const
{
    QMutexLocker l(&lock);
    return entries;
}

QStringList Capture::Lines() const
{
    QStringList out;
    // Entries takes the lock and returns a copy; holding the non-recursive mutex here as well
    // would deadlock.
    for (const CaptureEntry &e : Entries())
        out << e.Text();
    return out;
}

int Capture::Count(CaptureKind kind) const
{
    QMutexLocker l(&lock);
    return counts[int(kind)];
}

void Capture::Clear()
{
    QMutexLocker l(&lock);
    entries.clear();
    for (int &c : counts)
        c = 0;
}

bool Capture::WaitFor(CaptureKind kind, int count, int timeoutMs) const
{
    // One deadline covers the whole loop, so wake-ups for other kinds don't extend the wait.
    QDeadlineTimer deadline(timeoutMs);
    QMutexLocker l(&lock);
    while (counts[int(kind)] < count) {
        // An entry may arrive just as the time runs out, so the count decides even after a
        // timeout.
        if (!changed.wait(&lock, deadline))
            return counts[int(kind)] >= count;
    }
    return true;
}

bool Capture::OpenFile(const QString &path, QString *error)
{
    QMutexLocker l(&lock);
    file.setFileName(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        if (error)
            *error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

void Capture::SetEcho(bool on)
{
    QMutexLocker l(&lock);
    echo = on;
}

void Capture::SetKeep(bool on)
{
    QMutexLocker l(&lock);
    keep = on;
}


} // namespace sim
