/*
 * Turns distance figures held as text into the unit of the chosen system. The base class is metric
 * and its subclass imperial; each hands the shared Convert a divisor, or 0.0 when the figure is
 * already in its own unit and is only reformatted.
 */
#include "BaseUnitConvert.h"
#include "UnitEnglish.h"

namespace {
constexpr double MilesPerKm = 0.6214;  // metric FromMile divides by it
constexpr double KmPerMile = 1.6093;   // imperial FromKm divides by it
} // namespace

BaseUnitConvert::BaseUnitConvert(QObject *parent)
    : QObject(parent)
    , name(QStringLiteral(" Metric "))
    , distanceUnit(QStringLiteral(" km"))
{
}

QString BaseUnitConvert::Convert(const QString &value, double divisor)
{
    bool ok = false;
    double v = value.toDouble(&ok);
    // Text that is not a number, the empty one included, comes out as "0.0".
    if (!ok)
        v = 0.0;
    if (divisor != 0.0)
        v /= divisor;
    return QString::number(v, 'f', 1);
}

// "10" miles become 10 / 0.6214 = 16.09, so "16.1".
QString BaseUnitConvert::FromMile(const QString &value) { return Convert(value, MilesPerKm); }
QString BaseUnitConvert::FromKm(const QString &value) { return Convert(value, 0.0); }
BaseUnitConvert *BaseUnitConvert::PreviousUnit() { return new UnitEnglish(nullptr); }
BaseUnitConvert *BaseUnitConvert::NextUnit() { return new UnitEnglish(nullptr); }
QString BaseUnitConvert::SpeedUnit() { return QStringLiteral("km/h"); }

UnitEnglish::UnitEnglish(QObject *parent)
    : BaseUnitConvert(parent)
{
    // The base constructor has already set the metric texts; these replace them.
    name = QStringLiteral("English");
    distanceUnit = QStringLiteral(" mile ");
}

QString UnitEnglish::FromMile(const QString &value) { return Convert(value, 0.0); }
QString UnitEnglish::FromKm(const QString &value) { return Convert(value, KmPerMile); }
BaseUnitConvert *UnitEnglish::PreviousUnit() { return new BaseUnitConvert(nullptr); }
BaseUnitConvert *UnitEnglish::NextUnit() { return new BaseUnitConvert(nullptr); }
QString UnitEnglish::SpeedUnit() { return QStringLiteral("mile/h"); }
