#pragma once
// Small pure helpers shared by the wire layer and several pages.

#include <QByteArray>
#include <QLoggingCategory>
#include <QString>

QByteArray CalculateSum8(const QByteArray &data);
QString ByteArrayToHexString(const QByteArray &data, bool spaced);
QByteArray HexStringToByteArray(const QString &text);
QString AddBinaryStrings(const QString &a, const QString &b);
QString BytesToFloatText(const QByteArray &bytes);
// A firmware version text: each byte one Latin-1 character, taken two by two and joined with "."
// ("AB.CD.EF.GH" of the bytes 41 42 43 44 45 46 47 48); `pairs` pairs, four of eight bytes unless
// told. Fewer bytes than the pairs need give an empty text.
QString VersionText(const QByteArray &bytes, int pairs = 4);
QByteArray FindChecksumPadWord(const QByteArray &image, int mode);

// The scaled-number conversion of a decimal input: value x scale as an integer, cut toward zero
// after the product is moved a tiny epsilon (1e-6) away from zero. Typed decimals are not exact in
// binary (0.29 x 100 gives 28.999999999999996), and a plain cut would lose one unit. A product that
// is not finite gives 0; one beyond the 64-bit range is held at its end.
qint64 ScaledToInteger(double value, double scale);

// The program's debug lines go to the logging category "torvane.debug", whose debug messages are
// off until SetDebugLogLevel turns them on: a normal run prints nothing.
Q_DECLARE_LOGGING_CATEGORY(DebugLogCategory)
// Sets DebugLogLevel (the installation's "app/debug_level": -1 silent, 0 everything, N >= 1 lines
// of level N and above) and turns the category's debug messages on for any level from 0 up.
void SetDebugLogLevel(int level);
// Writes text as one debug line of the category when DebugLogLevel allows the given level.
void WriteDebugLog(int level, const QString &text);
// True when DebugLogLevel allows the given level and the category is on. Callers whose text costs
// something to make (a frame's trace line, on every frame of a transfer) ask first and make it only
// then.
bool DebugLogWanted(int level);

// The trace line for a frame: prefix plus the spaced hex of the frame. The data bytes (and the
// checksum, which would give them away) of frames carrying the unlock or root code are masked, so
// an access code never lands in a log.
QString FrameTraceLine(const QString &prefix, const QByteArray &frame);

// True for the CAN identifiers whose data carry an access code (both controllers).
bool IsSecretIdentifier(quint32 id);
