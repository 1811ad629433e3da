#pragma once
// The records that the routers hand to their receivers.
//
//   ReplyRecord (12 bytes):       CAN identifier, most significant byte first | 8 data bytes
//   main-window record (14 bytes): adapter command code | identifier-format byte | identifier (BE) | data
//   adapter answer (3 bytes):      command code | frame byte 2 | frame byte 2
//
// Every reader checks the length first: a short record is never read.

#include <QByteArray>
#include <QtGlobal>

namespace ReplyRecord {

constexpr int Length = 12;
constexpr int MainWindowLength = 14;
constexpr int AdapterAnswerLength = 3;

// Builds a record; the identifier and data are fitted to 4 and 8 bytes.
QByteArray Make(const QByteArray &idBigEndian, const QByteArray &data);
QByteArray Make(quint32 id, const QByteArray &data);
QByteArray MakeMainWindow(quint8 command, quint8 format, const QByteArray &idBigEndian, const QByteArray &data);
QByteArray MakeAdapterAnswer(quint8 command, quint8 format);

// True when the record holds at least n bytes.
inline bool HasLength(const QByteArray &record, int n) { return record.size() >= n; }

// Reads of a ReplyRecord; 0 and an empty array for a record shorter than 12 bytes.
quint32 Identifier(const QByteArray &record);
QByteArray Data(const QByteArray &record);

// Reads of a main-window record; 0 and an empty array for a record shorter than 14 bytes.
quint8 MainWindowCommand(const QByteArray &record);
quint32 MainWindowIdentifier(const QByteArray &record);
QByteArray MainWindowData(const QByteArray &record);

// The second controller's twin of an identifier: the battery identifiers 0x280..0x29F move by 0x20
// in their low byte, every other identifier by 0x10 in byte 2 (0x18A -> 0x118A, 0x602 -> 0x1602).
quint32 SecondForm(quint32 id);
// True when the identifier is id itself or its second-controller twin.
inline bool IsEither(quint32 received, quint32 id) { return received == id || received == SecondForm(id); }

} // namespace ReplyRecord
