#pragma once
// Atomic file writing for every file the program writes in its working directory or where the user
// chooses: the bytes go to a temporary file beside the target, which replaces the target only when
// all of them were written. A failed write leaves the old file as it was.

#include <QByteArray>
#include <QString>

namespace AtomicFile {

// Writes bytes to path. On failure returns false and, when error is given, a short reason.
bool Write(const QString &path, const QByteArray &bytes, QString *error = nullptr);

} // namespace AtomicFile
