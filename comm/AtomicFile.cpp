/*
 * Saves a byte array through QSaveFile, where a return before commit() leaves the target
 * untouched. One process-wide limit, shared by all threads, can cut a write short: -1 means no
 * limit, while zero or more is the number of bytes let through before the write is cancelled and
 * counted.
 */
#include "AtomicFile.h"

#include <QSaveFile>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace AtomicFile {

namespace {
std::atomic<qint64> faultAfter{-1};
std::atomic<int> stopped{0};
} // namespace

QString FaultReason()
{
    return QString::fromLocal8Bit(std::strerror(ENOSPC));
}

WriteFault::WriteFault(qint64 bytes)
{
    stopped = 0;
    faultAfter = qMax<qint64>(0, bytes);
}

WriteFault::~WriteFault()
{
    faultAfter = -1;
}

int WriteFault::Stopped()
{
    return stopped;
}

bool Write(const QString &path, const QByteArray &bytes, QString *error)
{
    QSaveFile file(path);
    auto fail = [&](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    const qint64 limit = faultAfter;
    if (limit >= 0) {
        // What a full disk lets through before the write fails.
        file.write(bytes.constData(), qMin<qint64>(limit, bytes.size()));
        file.flush();
        file.cancelWriting();
        ++stopped;
        return fail(FaultReason());
    }
    if (file.write(bytes) != bytes.size()) {
        // Copied before cancelWriting(), so the text reported is that of the failed write and not
        // of the cancelling.
        const QString reason = file.errorString();
        file.cancelWriting();
        return fail(reason);
    }
    if (!file.commit())
        return fail(file.errorString());
    return true;
}

} // namespace AtomicFile
