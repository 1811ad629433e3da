/*
 * Converts between adapter frames and their contents for two generations, 20 or 24 bytes long,
 * which share the start byte, end byte and checksum place but order the identifier differently.
 * Envelope and BusFrame build sealed frames; FrameSplitter cuts a byte stream into whole frames,
 * which Decode can then take apart.
 */
#include "SimWire.h"

#include <QRegularExpression>

namespace sim {

namespace {
constexpr quint8 Start = 0xEA;
constexpr quint8 End = 0x90;

// The cast matters where char is signed: 0xEA would otherwise read as negative and never equal
// Start.
quint8 at(const QByteArray &b, int i) { return quint8(b.at(i)); }

// Must come last, as the sum covers all bytes before it; a later change to the frame would make it
// wrong.
void seal(QByteArray &f)
{
    const int n = f.size();
    f[n - 2] = char(Sum8(f, 0, n - 2));
    f[n - 1] = char(End);
}
} // namespace

int FrameLength(Generation g) { return g == Generation::New ? 20 : 24; }

QString GenerationName(Generation g) { return g == Generation::New ? QStringLiteral("new") : QStringLiteral("old"); }

bool ParseGeneration(const QString &text, Generation *out)
{
    if (text == QLatin1String("new"))
        *out = Generation::New;
    else if (text == QLatin1String("old"))
        *out = Generation::Old;
    else
        return false;
    return true;
}

quint8 Sum8(const QByteArray &bytes, int from, int to)
{
    unsigned sum = 0;
    for (int i = from; i < to; ++i)
        sum += at(bytes, i);
    return quint8(sum & 0xFF);
}

// Checks neither length nor sum, so `raw` must be a whole frame. Identifier 0x18A is 00 00 01 8A
// in a new frame and 8A 01 00 00 in an old one.
WireFrame Decode(Generation g, const QByteArray &raw)
{
    WireFrame f;
    f.generation = g;
    f.raw = raw;
    f.command = at(raw, 1);
    f.format = at(raw, 2);
    if (g == Generation::New) {
        f.id = quint32(at(raw, 4)) << 24 | quint32(at(raw, 5)) << 16 | quint32(at(raw, 6)) << 8 | at(raw, 7);
        f.length = at(raw, 16);
    } else {
        f.id = quint32(at(raw, 7)) << 24 | quint32(at(raw, 6)) << 16 | quint32(at(raw, 5)) << 8 | at(raw, 4);
    }
    f.data = raw.mid(8, 8);
    return f;
}

QByteArray Envelope(Generation g, quint8 command, const QByteArray &body)
{
    const int n = FrameLength(g);
    QByteArray f(n, '\0');
    f[0] = char(Start);
    f[1] = char(command);
    // A longer body is cut, at 16 bytes for new and 20 for old, to keep the last two bytes free
    // for seal.
    for (int i = 0; i < body.size() && 2 + i < n - 2; ++i)
        f[2 + i] = body.at(i);
    seal(f);
    return f;
}

QByteArray BusFrame(Generation g, quint32 id, const QByteArray &data, quint8 format)
{
    const int n = FrameLength(g);
    QByteArray f(n, '\0');
    f[0] = char(Start);
    if (g == Generation::New) {
        f[1] = char(0x11);
        f[2] = char(format);
        f[4] = char(id >> 24);
        f[5] = char(id >> 16);
        f[6] = char(id >> 8);
        f[7] = char(id);
        f[16] = char(0x08);
    } else {
        f[1] = char(0x20);
        f[4] = char(id);
        f[5] = char(id >> 8);
        f[6] = char(id >> 16);
        f[7] = char(id >> 24);
    }
    for (int i = 0; i < 8 && i < data.size(); ++i)
        f[8 + i] = data.at(i);
    seal(f);
    return f;
}

QVector<FrameSplitter::Piece> FrameSplitter::Feed(const QByteArray &bytes)
{
    QVector<Piece> out;
    QByteArray junk;
    auto flushJunk = [&] {
        if (!junk.isEmpty()) {
            out.append({Kind::Junk, junk});
            junk.clear();
        }
    };
    buffer.append(bytes);
    int pos = 0;
    while (buffer.size() - pos >= length) {
        // Moves on by one byte only, since a real frame may start inside what looked like one.
        if (at(buffer, pos) != Start || at(buffer, pos + length - 1) != End) {
            junk.append(buffer.at(pos));
            ++pos;
            continue;
        }
        flushJunk();
        const QByteArray frame = buffer.mid(pos, length);
        const bool good = Sum8(frame, 0, length - 2) == at(frame, length - 2);
        out.append({good ? Kind::Frame : Kind::BadSum, frame});
        pos += length;
    }
    flushJunk();
    // An unfinished tail, shorter than one frame, waits for the next call.
    buffer.remove(0, pos);
    return out;
}

QString Hex(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

QByteArray ParseHex(const QString &text, bool *ok)
{
    QString digits = text;
    // Blanks go before pairing, so "1 2" reads as 0x12. Empty text is valid, and only `ok` tells
    // it from a failure.
    digits.remove(QRegularExpression(QStringLiteral("\\s")));
    static const QRegularExpression hex(QStringLiteral("^([0-9A-Fa-f]{2})*$"));
    const bool good = hex.match(digits).hasMatch();
    if (ok)
        *ok = good;
    return good ? QByteArray::fromHex(digits.toLatin1()) : QByteArray();
}

} // namespace sim
