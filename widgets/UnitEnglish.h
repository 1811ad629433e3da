#pragma once
// UnitEnglish: the imperial converter, name "English", distance unit " mile ".

#include "BaseUnitConvert.h"

class UnitEnglish : public BaseUnitConvert
{
    Q_OBJECT
public:
    explicit UnitEnglish(QObject *parent = nullptr);

    QString FromMile(const QString &value) override;
    QString FromKm(const QString &value) override;
    BaseUnitConvert *PreviousUnit() override;
    BaseUnitConvert *NextUnit() override;
    QString SpeedUnit() override;
};
