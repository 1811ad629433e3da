#pragma once
// BaseUnitConvert: the metric system; UnitEnglish (UnitEnglish.h) the imperial one.
// Values arrive as text in the unit that the controller reported and leave with one decimal.
//
// PreviousUnit and NextUnit return a new converter of the other system without a parent: the page
// that asked for it owns it (it gives it a parent or deletes it, and deleteLater()s the old one).

#include <QObject>
#include <QString>

class BaseUnitConvert : public QObject
{
    Q_OBJECT
public:
    explicit BaseUnitConvert(QObject *parent = nullptr);

    virtual QString FromMile(const QString &value);
    virtual QString FromKm(const QString &value);
    virtual BaseUnitConvert *PreviousUnit();
    virtual BaseUnitConvert *NextUnit();
    virtual QString SpeedUnit();

    QString GetName() const { return name; }
    QString GetDistanceUnit() const { return distanceUnit; }

protected:
    // The text as a double (0 when it does not convert), divided by divisor when it is not 0,
    // in fixed-point notation with one decimal.
    static QString Convert(const QString &value, double divisor);

    QString name;
    QString distanceUnit;
};
