#include "ReplyRecord.h"

#include "Frames.h"

namespace ReplyRecord {

quint32 BigEndian32(const QByteArray &b, int at)
{
    if (at < 0 || b.size() < at + 4)
        return 0;
    return (quint32(quint8(b[at])) << 24) | (quint32(quint8(b[at + 1])) << 16)
        | (quint32(quint8(b[at + 2])) << 8) | quint32(quint8(b[at + 3]));
}

static QByteArray idBytes(quint32 id)
{
    QByteArray b(4, '\0');
    b[0] = char(id >> 24);
    b[1] = char(id >> 16);
    b[2] = char(id >> 8);
    b[3] = char(id);
    return b;
}

QByteArray Make(const QByteArray &id, const QByteArray &data)
{
    return Frames::Fit(id, 4) + Frames::Fit(data, 8);
}

QByteArray Make(quint32 id, const QByteArray &data)
{
    return Make(idBytes(id), data);
}

QByteArray MakeMainWindow(quint8 command, quint8 format, const QByteArray &id, const QByteArray &data)
{
    QByteArray r;
    r.reserve(MainWindowLength);
    r.append(char(command));
    r.append(char(format));
    r.append(Make(id, data));
    return r;
}

QByteArray MakeAdapterAnswer(quint8 command, quint8 format)
{
    QByteArray r(3, '\0');
    r[0] = char(command);
    r[1] = char(format);
    r[2] = char(format);
    return r;
}

quint32 Identifier(const QByteArray &record)
{
    return HasLength(record, Length) ? BigEndian32(record, 0) : 0;
}

QByteArray Data(const QByteArray &record)
{
    return HasLength(record, Length) ? record.mid(4, 8) : QByteArray();
}

quint8 MainWindowCommand(const QByteArray &record)
{
    return HasLength(record, MainWindowLength) ? quint8(record[0]) : 0;
}

quint32 MainWindowIdentifier(const QByteArray &record)
{
    return HasLength(record, MainWindowLength) ? BigEndian32(record, 2) : 0;
}

QByteArray MainWindowData(const QByteArray &record)
{
    return HasLength(record, MainWindowLength) ? record.mid(6, 8) : QByteArray();
}

quint32 SecondForm(quint32 id)
{
    if (id >= 0x280 && id <= 0x29F)
        return id + 0x20;
    return id + 0x1000;
}

} // namespace ReplyRecord
