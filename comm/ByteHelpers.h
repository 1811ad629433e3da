#pragma once
// Small pure helpers shared by the wire layer and several pages.

#include <QByteArray>
#include <QString>

QByteArray CalculateSum8(const QByteArray &data);
QString ByteArrayToHexString(const QByteArray &data, bool spaced);
QByteArray HexStringToByteArray(const QString &text);
QString AddBinaryStrings(const QString &a, const QString &b);
QString BytesToFloatText(const QByteArray &bytes);
QByteArray FindChecksumPadWord(const QByteArray &image, int mode);

// Writes text as one debug line when DebugLogLevel allows the given level.
void WriteDebugLog(int level, const QString &text);

// The trace line for a frame: prefix plus the spaced hex of the frame. The data bytes (and the
// checksum, which would give them away) of frames carrying the unlock or root code are masked, so
// an access code never lands in a log.
QString FrameTraceLine(const QString &prefix, const QByteArray &frame);

// True for the CAN identifiers whose data carry an access code (both controllers).
bool IsSecretIdentifier(quint32 id);
