/*
 * Builds and reads the adapter's fixed-length frames with functions that keep no changing state.
 * The enveloped builders share one path: Envelope gives a zeroed frame, Fit brings identifier and
 * data to their exact sizes for fixed offsets, and Seal comes last because its checksum covers
 * everything before it.
 */
#include "Frames.h"

#include "ByteHelpers.h"

#include <algorithm>
#include <iterator>

namespace Frames {

QByteArray Fit(const QByteArray &bytes, int n)
{
    QByteArray out = bytes.left(n);
    if (out.size() < n)
        out.append(QByteArray(n - out.size(), '\0'));
    return out;
}

QByteArray Reversed(const QByteArray &bytes)
{
    QByteArray out = bytes;
    std::reverse(out.begin(), out.end());
    return out;
}

quint32 ReadBigEndian32(const QByteArray &b, int at)
{
    if (at < 0 || b.size() < at + 4)
        return 0;
    // Each byte goes through quint8 first: where char is signed, 0x80 would otherwise widen to
    // 0xFFFFFF80 and swamp the higher bytes.
    return (quint32(quint8(b[at])) << 24) | (quint32(quint8(b[at + 1])) << 16)
        | (quint32(quint8(b[at + 2])) << 8) | quint32(quint8(b[at + 3]));
}

quint32 ReadLittleEndian32(const QByteArray &b, int at)
{
    // Fewer than four bytes from mid make the result 0. Bytes 01 02 00 00 reverse to 00 00 02 01
    // and read as 0x0201.
    return ReadBigEndian32(Reversed(b.mid(at, 4)), 0);
}

QByteArray BigEndianBytes(quint32 value)
{
    QByteArray b(4, '\0');
    b[0] = char(value >> 24);
    b[1] = char(value >> 16);
    b[2] = char(value >> 8);
    b[3] = char(value);
    return b;
}

bool IsOldProbeAnswer(const QByteArray &frame)
{
    static const QByteArray accepted[] = {QByteArray::fromHex("FFFFFFFF"), QByteArray::fromHex("0000FFFF"),
                                          QByteArray::fromHex("FFFF0000")};
    if (frame.size() != Length24 || quint8(frame.at(1)) != 0xF1)
        return false;
    const QByteArray id = frame.mid(4, 4);
    return std::find(std::begin(accepted), std::end(accepted), id) != std::end(accepted);
}

QByteArray Envelope(int length, quint8 command)
{
    QByteArray f(length, '\0');
    f[0] = StartByte;
    f[1] = char(command);
    return f;
}

void Seal(QByteArray &frame)
{
    // For 20 bytes, the sum of bytes 0 to 17 goes to 18 and the end byte to 19. A payload change
    // after this needs a new Seal.
    const int n = frame.size();
    frame[n - 2] = CalculateSum8(frame.left(n - 2)).at(0);
    frame[n - 1] = EndByte;
}

static QByteArray frame20(quint8 format, const QByteArray &id, const QByteArray &data)
{
    QByteArray f = Envelope(Length20, 0x10);
    f[2] = char(format);
    // Fit must give exactly four bytes here: replace with a shorter array would shrink the frame
    // and shift all later offsets.
    f.replace(4, 4, Fit(id, 4));
    f.replace(8, 8, Fit(data, 8));
    f[16] = 0x08;
    Seal(f);
    return f;
}

QByteArray InitialCanFrame20(const QByteArray &id, const QByteArray &data)
{
    return frame20(0x01, id, data);
}

QByteArray InitialIspFrame20(const QByteArray &id, const QByteArray &data)
{
    return frame20(0x00, id, data);
}

QByteArray InitialCanFrame24(const QByteArray &id, const QByteArray &data)
{
    QByteArray f = Envelope(Length24, 0x10);
    f.replace(4, 4, Fit(id, 4));
    f.replace(8, 8, Fit(data, 8));
    Seal(f);
    return f;
}

QByteArray InitialCanFrame12(const QByteArray &id, const QByteArray &data)
{
    // Bit 31 marks the extended identifier; the identifier's top byte is not carried.
    QByteArray f = Fit(id, 4);
    // Identifier 01 02 03 04 goes out as 80 02 03 04.
    f[0] = char(0x80);
    f.append(Fit(data, 8));
    return f;
}

QByteArray InitialIspFrame12(const QByteArray &id, const QByteArray &data)
{
    return Fit(id, 4) + Fit(data, 8);
}

} // namespace Frames
