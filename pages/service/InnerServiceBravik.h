#pragma once
// InnerServiceBravik: the dual-controller inner service page, for the second motor controller and
// the extension battery. It is the normal page with the dual form, the second set of reply
// identifiers (controller and display + 0x1000, battery + 0x20, no serial pieces) and the suffix
// "-BRAVIK" on every command it sends itself; the host switches its areas on and off.

#include "InnerServiceNormal.h"

class InnerServiceBravik : public InnerServiceNormal
{
    Q_OBJECT
public:
    explicit InnerServiceBravik(QWidget *parent = nullptr);

    // The second controller's areas: live values, assistance, units, basic information, motor
    // controller and error handling.
    void SetControlAreaEnabled(bool enabled) override;
    // The extension battery's area; titled "Battery(Extensioner)" when the bike has one.
    void SetBatteryGroup(bool dualBms) override;
};
