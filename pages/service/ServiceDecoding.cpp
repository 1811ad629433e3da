/*
 * Turns the data bytes of service replies into display text. Nearly all byte access goes through
 * at(), which the number, pair and date builders share, so a short reply yields zeros instead of a
 * read past the end; Hex4 and FaultRecord deal with length in their own way. Nothing is kept
 * between calls, and units are converted by the object the caller passes in.
 */
#include "ServiceDecoding.h"

#include "BaseUnitConvert.h"
#include "ByteHelpers.h"
#include "Frames.h"

#include <QDate>
#include <QDateTime>

namespace ServiceDecoding {
namespace {
// The quint8 cast keeps bytes above 127 positive: 0xFF becomes 255, not -1.
quint8 at(const QByteArray &d, int i) { return i < d.size() ? quint8(d[i]) : 0; }
} // namespace

quint16 U16(const QByteArray &d, int a, int b) { return quint16(at(d, a) | (at(d, b) << 8)); }

QString Pair(const QByteArray &d, int a, int b)
{
    return QString(QChar(at(d, a))) + QChar(at(d, b));
}

QString Characters(const QByteArray &d, int from, int to)
{
    QString text;
    for (int i = from; i <= to; ++i)
        text.append(QChar(at(d, i)));
    return text;
}

QString Hex4(const QByteArray &d) { return ByteArrayToHexString(d.left(4), false); }

QString SystemVersion(const QByteArray &d)
{
    // A single arg() call with four texts substitutes in one pass, so a percent sign among the
    // received characters is not taken for a placeholder.
    return QStringLiteral("%1%2/%3%4").arg(Pair(d, 0, 1), Pair(d, 2, 3), Pair(d, 4, 5), Pair(d, 6, 7));
}

QString CenturyDate(const QByteArray &d)
{
    return QStringLiteral("20%1/%2/%3").arg(at(d, 7)).arg(at(d, 6)).arg(at(d, 5));
}

QString ControllerProductionDate(const QByteArray &d)
{
    // Text that is not a number converts to 0, which is no valid day, month or year, so it also
    // falls through to the swapped reading. The characters 5 1 6 0 3 2 give day 51 and month 60,
    // hence 2023/06/15.
    const int day = Pair(d, 1, 2).toInt();
    const int month = Pair(d, 3, 4).toInt();
    const int year = Pair(d, 5, 6).toInt();
    // The year as written (1 to 99); QDate has no year 0, so that one is never valid.
    if (QDate::isValid(year, month, day))
        return QStringLiteral("20%1/%2/%3").arg(Pair(d, 5, 6), Pair(d, 3, 4), Pair(d, 1, 2));
    return QStringLiteral("20%1/%2/%3").arg(Pair(d, 6, 5), Pair(d, 4, 3), Pair(d, 2, 1));
}

QString StateOfCharge(const QByteArray &d) { return QString::number(at(d, 6) * 0.5) + QLatin1Char('%'); }

QString LastRechargeDate(const QByteArray &d)
{
    return QStringLiteral("20%1/%2/%3-%4-%5")
        .arg(at(d, 5), 2, 10, QLatin1Char('0'))
        .arg(at(d, 4))
        .arg(at(d, 3))
        .arg(at(d, 2))
        .arg(at(d, 1));
}

QString InputVoltage(quint16 raw) { return QString::number(raw / 819.0, 'f', 2) + QStringLiteral(" (V)"); }

QString Temperature(int value) { return QStringLiteral("%1 \u00B0C").arg(value); }

QString RotationDirection(const QByteArray &d)
{
    return (at(d, 4) & 0x01) ? QStringLiteral("Forward") : QStringLiteral("Backward");
}

Travel SpeedTripOdometer(const QByteArray &d, bool unitFlagMiles, BaseUnitConvert &converter)
{
    auto convert = [&](const QString &value) {
        return unitFlagMiles ? converter.FromMile(value) : converter.FromKm(value);
    };
    // Speed and trip arrive in tenths, the odometer in whole units: a raw speed of 255 is 25.5.
    const double speed = U16(d, 0, 1) * 0.1;
    const double trip = U16(d, 2, 3) * 0.1;
    const quint16 odometer = U16(d, 4, 5);
    Travel t;
    t.speed = convert(QString::number(speed)) + QLatin1Char(' ') + converter.SpeedUnit();
    t.trip = convert(QString::number(trip, 'f', 1)) + converter.GetDistanceUnit();
    // Whole units only: the converted value is cut toward zero.
    const qint64 whole = qint64(convert(QString::number(odometer)).toDouble());
    t.odometer = QString::number(whole) + converter.GetDistanceUnit();
    return t;
}

QStringList FaultRecord(const QByteArray &record)
{
    // The bytes are indexed directly below, without at(), so the length has to be checked first.
    if (record.size() < 8)
        return {};
    // The battery counts seconds from the start of 2000 in local time, unsigned.
    const QDateTime epoch =
        QDateTime::fromString(QStringLiteral("2000-01-01 00:00:00"), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    // Low byte first: 80 51 01 00 in hex is 86400 seconds, shown as 2000-01-02 00:00:00.
    const qint64 seconds = Frames::ReadLittleEndian32(record, 1);
    const quint16 cell = quint16(quint8(record[5]) | (quint8(record[6]) << 8));
    return {epoch.addSecs(seconds).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")),
            QStringLiteral("%1").arg(quint8(record[0]), 2, 16, QLatin1Char('0')).toUpper(),
            QString::number(cell)};
}

} // namespace ServiceDecoding
