/*
 * Turns bytes into the texts and numbers the rest of the program works with, and back, and writes
 * its debug lines. The conversions keep no state and answer short or unreadable input with a
 * default instead of an error. Logging shares one level, which SetDebugLogLevel stores and
 * DebugLogWanted tests together with the category's own switch. FrameTraceLine builds on the
 * spaced hex text and masks it by position, so the two depend on the same layout.
 */
#include "ByteHelpers.h"

#include "Frames.h"
#include "Globals.h"

#include <QDebug>
#include <QStringList>
#include <cmath>
#include <cstring>
#include <limits>

QByteArray CalculateSum8(const QByteArray &data)
{
    quint8 sum = 0;
    for (char c : data)
        sum = quint8(sum + quint8(c));
    return QByteArray(1, char(sum));
}

// With spaced set, a space follows the last byte too, so byte i always starts at character 3 * i;
// FrameTraceLine counts on this.
QString ByteArrayToHexString(const QByteArray &data, bool spaced)
{
    static const char digits[] = "0123456789ABCDEF";
    QString out;
    out.reserve(data.size() * (spaced ? 3 : 2));
    for (char c : data) {
        const quint8 b = quint8(c);
        out.append(QLatin1Char(digits[b >> 4]));
        out.append(QLatin1Char(digits[b & 0x0F]));
        if (spaced)
            out.append(QLatin1Char(' '));
    }
    return out;
}

static int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Characters that are not hex digits are skipped, not rejected: "0x12" leaves the digits 0, 1, 2
// and gives the bytes 00 12. Text after a NUL is ignored.
QByteArray HexStringToByteArray(const QString &text)
{
    QByteArray latin = text.toLatin1();
    const int nul = latin.indexOf('\0');
    if (nul >= 0)
        latin.truncate(nul);

    QByteArray nibbles;
    nibbles.reserve(latin.size());
    for (char c : latin) {
        const int v = hexValue(c);
        if (v >= 0)
            nibbles.append(char(v));
    }
    // Pairs are formed from the right end: an odd leading digit is a byte of its own.
    QByteArray out;
    out.reserve((nibbles.size() + 1) / 2);
    int i = 0;
    if (nibbles.size() % 2 == 1) {
        out.append(nibbles.at(0));
        i = 1;
    }
    for (; i + 1 < nibbles.size(); i += 2)
        out.append(char((nibbles.at(i) << 4) | nibbles.at(i + 1)));
    return out;
}

// Text that does not parse as binary counts as 0. The sum is padded to whole groups of eight
// digits: "11111111" plus "1" needs nine digits and comes back as "0000000100000000".
QString AddBinaryStrings(const QString &a, const QString &b)
{
    bool okA = false, okB = false;
    qint64 va = a.toLongLong(&okA, 2);
    qint64 vb = b.toLongLong(&okB, 2);
    if (!okA)
        va = 0;
    if (!okB)
        vb = 0;
    const quint64 sum = quint64(va) + quint64(vb);
    QString out = QString::number(sum, 2);
    const int padded = ((out.size() + 7) / 8) * 8;
    return out.rightJustified(qMax(8, padded), QLatin1Char('0'));
}

QString VersionText(const QByteArray &bytes, int pairs)
{
    if (pairs <= 0 || bytes.size() < 2 * pairs)
        return QString();
    QStringList parts;
    for (int i = 0; i < pairs; ++i)
        parts << QString::fromLatin1(bytes.constData() + 2 * i, 2);   // a zero byte is a character too
    return parts.join(QLatin1Char('.'));
}

QString BytesToFloatText(const QByteArray &bytes)
{
    if (bytes.size() < 4)
        return QStringLiteral("0.0000000");
    const quint32 bits = Frames::ReadLittleEndian32(bytes, 0);
    const bool negative = bits >> 31;
    const int exponent = int((bits >> 23) & 0xFF);
    const quint32 mantissa = bits & 0x7FFFFF;
    double value;
    // The mantissa is not looked at here, so NaN patterns come out as infinity as well.
    if (exponent == 255) {
        value = INFINITY;
    } else {
        // No subnormal case: exponent 0 still carries the implicit 1, as the device's decoder does.
        value = (1.0 + double(mantissa) / double(1 << 23)) * std::ldexp(1.0, exponent - 127);
    }
    float single = float(negative ? -value : value);
    return QString::number(double(single), 'f', 7);
}

// Gives the big-endian word that brings the image's 16-bit word sum to 2 in mode 2 and to 3
// otherwise, modulo 65536. For 12 34 00 01 in mode 2 the sum is 0x1235 and the result ED CD. An
// odd last byte counts as the high half of a word.
QByteArray FindChecksumPadWord(const QByteArray &image, int mode)
{
    quint32 sum = 0;
    const int n = image.size();
    for (int i = 0; i < n; i += 2) {
        const quint32 hi = quint8(image[i]);
        const quint32 lo = (i + 1 < n) ? quint8(image[i + 1]) : 0;
        sum += (hi << 8) | lo;
    }
    const quint16 target = (mode == 2) ? 0x0002 : 0x0003;
    const quint16 w = quint16(target - quint16(sum & 0xFFFF));
    QByteArray out(2, '\0');
    out[0] = char(w >> 8);
    out[1] = char(w & 0xFF);
    return out;
}

Q_LOGGING_CATEGORY(DebugLogCategory, "torvane.debug", QtInfoMsg)

void SetDebugLogLevel(int level)
{
    DebugLogLevel = level;
    // The rule leaves the environment's QT_LOGGING_RULES the last word, as Qt orders them.
    QLoggingCategory::setFilterRules(level >= 0 ? QStringLiteral("torvane.debug.debug=true") : QString());
}

bool DebugLogWanted(int level)
{
    const int threshold = DebugLogLevel;
    // Level 2 lets 2 and 3 through and drops 1; a negative level blocks everything.
    const bool levelAllows = threshold == 0 || (threshold >= 1 && level >= threshold);
    return levelAllows && DebugLogCategory().isDebugEnabled();
}

void WriteDebugLog(int level, const QString &text)
{
    if (DebugLogWanted(level))
        qCDebug(DebugLogCategory).noquote() << text;
}

bool IsSecretIdentifier(quint32 id)
{
    switch (id) {
    case 0x103:   // controller unlock
    case 0x1F1:   // service-mode (root) code
    case 0x1103:  // second controller's forms
    case 0x11F1:
        return true;
    default:
        return false;
    }
}

QString FrameTraceLine(const QString &prefix, const QByteArray &frame)
{
    quint32 id = 0;
    bool known = false;
    if (frame.size() == Frames::Length20) {
        // The identifier's byte order depends on the frame length; reading it the wrong way round
        // would miss the secret ones and log their data.
        id = Frames::ReadBigEndian32(frame, 4);
        known = true;
    } else if (frame.size() == Frames::Length24) {
        id = Frames::ReadLittleEndian32(frame, 4);
        known = true;
    }
    if (!known || !IsSecretIdentifier(id))
        return prefix + ByteArrayToHexString(frame, true);

    QString text = ByteArrayToHexString(frame, true);
    const int checksumAt = frame.size() - 2;
    // The mask is as long as the two digits it replaces, so later positions stay valid.
    for (int i = 8; i < 16; ++i)
        text.replace(i * 3, 2, QStringLiteral("**"));
    text.replace(checksumAt * 3, 2, QStringLiteral("**"));
    return prefix + text;
}

qint64 ScaledToInteger(double value, double scale)
{
    constexpr double Epsilon = 1e-6;
    const double product = value * scale;
    // NaN would pass both range checks below and reach the cast, which is undefined for values
    // that do not fit.
    if (!std::isfinite(product))
        return 0;
    const double nudged = product + std::copysign(Epsilon, product);
    // 2^63 is exact in a double; anything at or past it does not fit.
    constexpr double Limit = 9223372036854775808.0;
    if (nudged >= Limit)
        return std::numeric_limits<qint64>::max();
    if (nudged <= -Limit)
        return std::numeric_limits<qint64>::min();
    return qint64(std::trunc(nudged));
}
