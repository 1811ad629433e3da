#pragma once
// The simulator's own view of the adapter's serial frames, written from the frame
// layout and sharing nothing with comm/, so that a mistake in the program's builders or deframer
// shows up as a disagreement instead of passing unseen.
//
//   new adapter, 20 bytes: EA cmd fmt 00 | id, most significant byte first (4) | data (8) | len 00 | sum | 90
//   old adapter, 24 bytes: EA cmd b2 00  | id, least significant byte first (4) | data (8) | 00 x 6 | sum | 90
//   sum = the bytes before it added modulo 256.

#include <QByteArray>
#include <QString>
#include <QVector>

namespace sim {

enum class Generation { Old, New };

int FrameLength(Generation g);
QString GenerationName(Generation g);   // "old" or "new"
bool ParseGeneration(const QString &text, Generation *out);

quint8 Sum8(const QByteArray &bytes, int from, int to);   // bytes [from, to)

// One checked frame as the simulator received it.
struct WireFrame {
    Generation generation = Generation::New;
    quint8 command = 0;   // byte 1
    quint8 format = 0;    // byte 2 (new: identifier format; old: 0 or a transfer target byte)
    quint32 id = 0;       // bytes 4-7 in the generation's byte order
    QByteArray data;      // bytes 8-15
    quint8 length = 0;    // new: byte 16; old: 0
    QByteArray raw;       // the whole frame
};
WireFrame Decode(Generation g, const QByteArray &raw);

// Frames the simulator sends. Every builder returns a sealed frame of the generation's length.
// An adapter envelope: start byte, command, then body from byte 2 on (cut or zero-padded), sum, end.
QByteArray Envelope(Generation g, quint8 command, const QByteArray &body);
// A CAN frame received from the bus: new command 0x11 (fmt given, len 8), old command 0x20.
QByteArray BusFrame(Generation g, quint32 id, const QByteArray &data, quint8 format = 0x01);

// Splits the received byte stream into frames. Unlike the program's deframer it reports what it
// discards, so the capture shows bad sums and stray bytes.
class FrameSplitter
{
public:
    enum class Kind { Frame, BadSum, Junk };
    struct Piece {
        Kind kind;
        QByteArray bytes;
    };
    explicit FrameSplitter(Generation g) : length(FrameLength(g)) {}
    QVector<Piece> Feed(const QByteArray &bytes);
    int Pending() const { return buffer.size(); }

private:
    int length;
    QByteArray buffer;
};

QString Hex(const QByteArray &bytes);            // "EA 10 01 ..."
QByteArray ParseHex(const QString &text, bool *ok = nullptr);   // blanks allowed

} // namespace sim
