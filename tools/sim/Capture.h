#pragma once
// Everything the simulator received and sent, timestamped, in memory for tests and optionally
// as text lines in a file (one line per entry, flushed as it happens).

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QWaitCondition>

namespace sim {

enum class CaptureKind {
    Received,   // RX      a checked frame from the program
    BadFrame,   // RX-BAD  start and end byte in place, wrong sum: counted, logged, never answered
    Junk,       // RX-JUNK bytes skipped while looking for a frame
    Sent,       // TX      a frame written to the program
    Dropped,    // TX-DROP an answer withheld by a fault knob
    Note,       // NOTE    what the simulator did or refused (unknown command, absent node, unplug ...)
};

struct CaptureEntry {
    qint64 usec = 0;   // since the simulator started
    CaptureKind kind = CaptureKind::Note;
    QByteArray bytes;
    QString note;
    // What came from the program: the last moment before it (a read asked) when the simulator found
    // nothing waiting in the pty, so the bytes were written after it; -1 unknown.
    qint64 lookedUsec = -1;
    // "   12.345 RX      EA 10 01 ...  # note"
    QString Text() const;
};

QString KindTag(CaptureKind kind);

class Capture
{
public:
    void Append(CaptureEntry entry);
    QList<CaptureEntry> Entries() const;
    QStringList Lines() const;
    int Count(CaptureKind kind) const;
    void Clear();
    // Blocks the calling thread (without an event loop) until `count` entries of `kind` exist.
    bool WaitFor(CaptureKind kind, int count, int timeoutMs) const;

    bool OpenFile(const QString &path, QString *error);
    void SetEcho(bool on);   // each line to stderr as well
    void SetKeep(bool on);   // false: count and write entries, but keep none in memory

private:
    mutable QMutex lock;
    mutable QWaitCondition changed;
    QList<CaptureEntry> entries;
    int counts[6] = {};
    QFile file;
    bool echo = false;
    bool keep = true;
};

} // namespace sim
