#pragma once
// The service page host. Its own issue (Service page) fills the form and the bodies.

#include "BaseContentWidgets.h"

namespace Ui { class ServiceWidget; }

class ServiceWidget : public BaseContentWidgets
{
    Q_OBJECT
public:
    explicit ServiceWidget(QWidget *parent = nullptr);
    ~ServiceWidget() override;

    void InitPage() override;
    void ResetPage() override;
    void SetDongle(BaseDongle *dongle) override;
    void EnterPage() override;
    void LeavePage() override;

    // Called by AnimationContent::SetOptionalWidgetsVisible after the adapter's CAN bit-rate answer.
    virtual void SetJumpButtonVisible(bool visible);

public slots:
    void GetResoveByte(QByteArray byte) override;
    void GetResoveByteFull(QByteArray byte, QByteArray fullbyte);
    void PostStartByteUnit(QString str, BaseContentWidgets *widget);
    void GetWriteByte(QByteArray byte);
    void GetWriteWithStr(QString str);
    void GetWriteWithStrOneParam(QString str, QByteArray para1);
    void GetReConnectWithDongle(QString funcName, QByteArray byte);

private:
    Ui::ServiceWidget *ui;
};
