/*
 * Sets the normal page up with the dual variant's settings and form, and overrides the two
 * switches for the controller's areas and the battery box.
 */
#include "InnerServiceBravik.h"

#include "InnerServiceForm.h"

#include <QGroupBox>

InnerServiceBravik::InnerServiceBravik(QWidget *parent)
    : InnerServiceNormal(Variant{QStringLiteral("ServiceBravik"), QStringLiteral("-BRAVIK"), true, false,
                                 QStringLiteral("#EB"), true},
                         new Ui::InnerServiceBravik, parent)
{
}

void InnerServiceBravik::SetControlAreaEnabled(bool enabled)
{
    // The casts give the braced list one element type; mixed QWidget and QGroupBox pointers would
    // not compile.
    for (QWidget *area : {ui->dynamicControlWidget, ui->assistanceLevelControlWidget, ui->unitControlWidget,
                          static_cast<QWidget *>(ui->groupBox), static_cast<QWidget *>(ui->groupBox_2),
                          static_cast<QWidget *>(ui->groupBox_4)})
        area->setEnabled(enabled);
}

void InnerServiceBravik::SetBatteryGroup(bool dualBms)
{
    ui->groupBox_3->setEnabled(dualBms);
    // False leaves the title as it stands.
    if (dualBms)
        ui->groupBox_3->setTitle(QStringLiteral("Battery(Extensioner)"));
}
