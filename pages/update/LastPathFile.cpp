#include "LastPathFile.h"

#include "AtomicFile.h"

#include <QDataStream>
#include <QFile>

namespace LastPathFile {

QString Read(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly) || f.size() > MaxSize)
        return QString();
    return Decode(f.read(MaxSize + 1));
}

QString Decode(const QByteArray &bytes)
{
    if (bytes.size() > MaxSize)
        return QString();
    QDataStream in(bytes);
    QString path;
    in >> path;
    // A length word that promises more than the file holds leaves the stream short.
    if (in.status() != QDataStream::Ok || !in.atEnd())
        return QString();
    return path;
}

bool Write(const QString &path, const QString &file, QString *error)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << path;
    return AtomicFile::Write(file, bytes, error);
}

} // namespace LastPathFile
