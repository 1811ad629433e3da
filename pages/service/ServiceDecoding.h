#pragma once
// Pure decoders of the service replies' eight data bytes (d0 to d7) into the texts the service
// page shows. Callers pass exactly eight bytes (a reply record's data part).

#include <QByteArray>
#include <QString>
#include <QStringList>

class BaseUnitConvert;

namespace ServiceDecoding {

// da + 256 x db, unsigned.
quint16 U16(const QByteArray &d, int a, int b);
// Data byte da, then db, each as one Latin-1 character (no digit conversion).
QString Pair(const QByteArray &d, int a, int b);
// The data bytes from..to as Latin-1 characters.
QString Characters(const QByteArray &d, int from, int to);
// d0 to d3 as upper-case hex, two digits per byte, no separator.
QString Hex4(const QByteArray &d);

// "%1%2/%3%4" of the four pairs: eight characters with a slash after the fourth.
QString SystemVersion(const QByteArray &d);
// "20%1/%2/%3" with d7, d6, d5 as decimals (battery and display production dates).
QString CenturyDate(const QByteArray &d);
// The controller's production date: ASCII day, month, year in d1 to d6; when they do not form a
// valid date, the characters of each pair are taken the other way round.
QString ControllerProductionDate(const QByteArray &d);
// d6 x 0.5 with at most six significant digits, then "%".
QString StateOfCharge(const QByteArray &d);
// "20%1/%2/%3-%4-%5": d5 with a leading zero, then d4, d3, d2, d1.
QString LastRechargeDate(const QByteArray &d);
// A raw sensor reading / 819 with two decimals, then " (V)".
QString InputVoltage(quint16 raw);
// "%1 °C".
QString Temperature(int value);
// "Forward" when bit 0 of d4 is set, else "Backward".
QString RotationDirection(const QByteArray &d);

// Time ("yyyy-MM-dd hh:mm:ss"), type (two hex digits) and cell number of an 8-byte battery fault
// record; an empty list for a record shorter than 8 bytes. Reentrant: the workbook is built from it
// on a thread of its own.
QStringList FaultRecord(const QByteArray &record);

// Speed, trip and odometer of the periodic speed frame in the converter's unit.
struct Travel {
    QString speed;
    QString trip;
    QString odometer;
};
// unitFlagMiles: the device reports miles (bit 5 of d7).
Travel SpeedTripOdometer(const QByteArray &d, bool unitFlagMiles, BaseUnitConvert &converter);

} // namespace ServiceDecoding
