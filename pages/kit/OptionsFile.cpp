/*
 * Converts the nine option flags to and from their fixed binary layout. Read loads the bytes and
 * leaves the judging to Decode, while Write passes Encode's result to the atomic file writer.
 */
#include "OptionsFile.h"

#include "AtomicFile.h"

#include <QDataStream>
#include <QFile>

namespace OptionsFile {

Contents Read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Contents c;
        c.status = Status::Missing;
        return c;
    }
    return Decode(file.readAll());
}

Contents Decode(const QByteArray &bytes)
{
    Contents c;
    QDataStream in(bytes);
    qint32 leading = 0;
    in >> leading;
    if (in.status() != QDataStream::Ok || leading != LeadingNumber) {
        c.status = Status::BadHeader;
        return c;
    }
    for (int i = 0; i < FlagCount; ++i) {
        bool flag = false;
        in >> flag;
        // A stream that has run out stays in its error state, so a 10-byte file yields flags 0 to
        // 5, false for the rest, and then Short at the tag.
        c.flagsAsRead[i] = in.status() == QDataStream::Ok && flag;
    }
    qint32 tag = 0;
    in >> tag;
    if (in.status() != QDataStream::Ok) {
        c.status = Status::Short;
        return c;
    }
    if (tag != Tag) {
        c.status = Status::BadTag;
        return c;
    }
    c.status = Status::Valid;
    // Copied only after both numbers matched, which keeps flags all false on each earlier return.
    c.flags = c.flagsAsRead;
    return c;
}

QByteArray Encode(const Flags &flags)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // The operand types fix the layout: a qint32 takes 4 bytes and a bool one, giving 4 + 9 + 4 =
    // 17.
    out << LeadingNumber;
    for (bool flag : flags)
        out << flag;
    out << Tag;
    return bytes;
}

bool Write(const Flags &flags, const QString &path, QString *error)
{
    return AtomicFile::Write(path, Encode(flags), error);
}

} // namespace OptionsFile
