#pragma once
// The adapter's frame layouts.
//   Frame20 (new adapter): EA cmd fmt 00 | id BE(4) | data(8) | len 00 | sum8 | 90
//   Frame24 (old adapter): EA cmd 00 00 | id LE(4) | data(8) | 00 x6    | sum8 | 90
//   Frame12 (built only):  id word BE(4) | data(8)
// Identifier bytes are copied as given: the command tables store them in the byte order of the
// layout they feed.

#include <QByteArray>

namespace Frames {

constexpr char StartByte = char(0xEA);
constexpr char EndByte = char(0x90);
constexpr int Length20 = 20;
constexpr int Length24 = 24;
constexpr int Length12 = 12;

QByteArray InitialCanFrame20(const QByteArray &id, const QByteArray &data = QByteArray());
QByteArray InitialCanFrame24(const QByteArray &id, const QByteArray &data = QByteArray());
QByteArray InitialCanFrame12(const QByteArray &id, const QByteArray &data = QByteArray());
QByteArray InitialIspFrame20(const QByteArray &id, const QByteArray &data = QByteArray());
QByteArray InitialIspFrame12(const QByteArray &id, const QByteArray &data = QByteArray());

// An empty envelope of the given length with start byte and command code set; fill the payload,
// then call Seal.
QByteArray Envelope(int length, quint8 command);
// Writes sum8 of everything before the checksum position and the end byte.
void Seal(QByteArray &frame);

// Pads with zero bytes or cuts to exactly n bytes.
QByteArray Fit(const QByteArray &bytes, int n);

// Reverses the byte order (the old adapter's identifiers are little-endian).
QByteArray Reversed(const QByteArray &bytes);

// Four bytes at offset read as an identifier or value; 0 when fewer than four bytes are there.
quint32 ReadBigEndian32(const QByteArray &bytes, int offset);
quint32 ReadLittleEndian32(const QByteArray &bytes, int offset);
// An identifier as four bytes, most significant first.
QByteArray BigEndianBytes(quint32 value);

// The old adapter's answer to its probe: a 24-byte frame of command F1 whose identifier bytes are
// FF FF FF FF, 00 00 FF FF or FF FF 00 00. The old adapter's router takes it in the probe's window;
// the new adapter's connection may see it arrive after that window.
bool IsOldProbeAnswer(const QByteArray &frame);

} // namespace Frames
