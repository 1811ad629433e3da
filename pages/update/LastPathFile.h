#pragma once
// "path.dat": the last firmware file chosen, in the working directory. One string written with a
// QDataStream in its default version: a 32-bit length in bytes, then the UTF-16 code units, all
// big-endian. Read through one reader with a size bound, written atomically.

#include <QByteArray>
#include <QString>

namespace LastPathFile {

inline constexpr const char *FileName = "path.dat";
// The longest path any system takes (32767 UTF-16 units) and its length word.
inline constexpr qint64 MaxSize = 4 + 2 * 32767;

// The stored path; empty when the file is missing, unreadable, truncated, oversized or holds more
// than the one string.
QString Read(const QString &file = QString::fromLatin1(FileName));

// What Read makes of a file holding these bytes.
QString Decode(const QByteArray &bytes);

// Replaces the file with the path; false (the old file unchanged, and a reason when error is given)
// when it cannot be written.
bool Write(const QString &path, const QString &file = QString::fromLatin1(FileName), QString *error = nullptr);

} // namespace LastPathFile
