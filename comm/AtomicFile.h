#pragma once
// Atomic file writing for every file the program writes in its working directory or where the user
// chooses: the bytes go to a temporary file beside the target, which replaces the target only when
// all of them were written. A failed write leaves the old file as it was.

#include <QByteArray>
#include <QString>

namespace AtomicFile {

// Writes bytes to path. On failure returns false and, when error is given, a short reason.
bool Write(const QString &path, const QByteArray &bytes, QString *error = nullptr);

// The reason a write stopped by WriteFault gives.
QString FaultReason();

// Test seam: while one is alive, every write (on any thread) fails with FaultReason() once at most
// `bytes` bytes have gone into the temporary file, as on a full disk. Not nested.
class WriteFault
{
public:
    explicit WriteFault(qint64 bytes);
    ~WriteFault();
    WriteFault(const WriteFault &) = delete;
    WriteFault &operator=(const WriteFault &) = delete;
    // Writes stopped so far.
    static int Stopped();
};

} // namespace AtomicFile
