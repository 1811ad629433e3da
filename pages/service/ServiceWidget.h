#pragma once
// ServiceWidget: the content page "Service". It decodes nothing itself: it hosts the normal inner
// page and, when the hidden options select dual control or a dual battery, the dual-controller
// inner page beside it. It registers both pages' polling units with the facade, starts and stops
// them as the page is entered and left, sends the one-shot reads on entry, hands every service
// reply (record and whole frame) to the inner pages and forwards their commands as its own.

#include "BaseContentWidgets.h"

#include <QPointer>

class InnerServiceBase;
class InnerServiceBravik;
class InnerServiceNormal;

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

    InnerServiceNormal *NormalPage() const { return normalPage; }
    // Null when the options select neither dual control nor a dual battery.
    InnerServiceBravik *DualPage() const;

public slots:
    void GetResoveByte(QByteArray byte) override;
    void GetResoveByteFull(QByteArray byte, QByteArray fullbyte);
    void PostStartByteUnit(QString str, BaseContentWidgets *widget);

private:
    // True while the dual-controller page is in use.
    bool DualPageInUse() const;
    void ConnectInnerPage(InnerServiceBase *page);
    void RemoveDualPage();
    // Ends the battery reads of both inner pages (serial read, fault-log export) and, when asked,
    // their live values.
    void EndInnerWork(bool liveValues);
    // Starts or stops the units of the host's table that the configuration selects for a group.
    template <typename Pick> void EmitUnits(Pick pick, bool start);
    // The four one-shot reads with a suffix, each after a 10 ms gap, queued in the paced sender.
    void SendOneShotReads(const QString &suffix);

    bool normalPageInitialised = false;
    bool dualControl = false;
    bool dualBms = false;
    InnerServiceNormal *normalPage = nullptr;
    // Deleted by InitPage when the options select no dual page; the pointer then turns null.
    QPointer<InnerServiceBravik> dualPage;
    Ui::ServiceWidget *ui;
};
