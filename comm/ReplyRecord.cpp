/*
 * Packs CAN replies into fixed-length byte records and reads them back. The builders fit the
 * identifier and data to fixed widths, which lets the readers use constant offsets after a single
 * length check.
 */
#include "ReplyRecord.h"

#include "Frames.h"

namespace ReplyRecord {

QByteArray Make(const QByteArray &id, const QByteArray &data)
{
    return Frames::Fit(id, 4) + Frames::Fit(data, 8);
}

// Identifier 0x18A is stored as 00 00 01 8A, followed by the 8 data bytes.
QByteArray Make(quint32 id, const QByteArray &data)
{
    return Make(Frames::BigEndianBytes(id), data);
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
    return HasLength(record, Length) ? Frames::ReadBigEndian32(record, 0) : 0;
}

QByteArray Data(const QByteArray &record)
{
    return HasLength(record, Length) ? record.mid(4, 8) : QByteArray();
}

quint8 MainWindowCommand(const QByteArray &record)
{
    return HasLength(record, MainWindowLength) ? quint8(record[0]) : 0;
}

// The identifier starts at offset 2, behind the command and format bytes, and the data follows at
// offset 6.
quint32 MainWindowIdentifier(const QByteArray &record)
{
    return HasLength(record, MainWindowLength) ? Frames::ReadBigEndian32(record, 2) : 0;
}

QByteArray MainWindowData(const QByteArray &record)
{
    return HasLength(record, MainWindowLength) ? record.mid(6, 8) : QByteArray();
}

// Takes a normal identifier only: a second call shifts again, so 0x285 gives 0x2A5, and 0x2A5
// would give 0x12A5.
quint32 SecondForm(quint32 id)
{
    if (id >= 0x280 && id <= 0x29F)
        return id + 0x20;
    return id + 0x1000;
}

} // namespace ReplyRecord
