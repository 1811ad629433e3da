#include "ServiceWidget.h"
#include "ui_ServiceWidget.h"

#include "BaseDongle.h"
#include "InnerServiceBravik.h"
#include "InnerServiceNormal.h"
#include "OptionsFile.h"
#include "ServiceTables.h"

using ServiceTables::UnitGroup;

namespace {
const QString DualSuffix = QStringLiteral("-BRAVIK");
} // namespace

ServiceWidget::ServiceWidget(QWidget *parent)
    : BaseContentWidgets(parent)
    , ui(new Ui::ServiceWidget)
{
    ui->setupUi(this);
    normalPage = ui->ServiceNormalWidget;
    dualPage = ui->ServiceBravikWidget;
    name = QStringLiteral("Service");
}

ServiceWidget::~ServiceWidget() { delete ui; }

InnerServiceBravik *ServiceWidget::DualPage() const { return dualPage; }

bool ServiceWidget::DualPageInUse() const { return (dualControl || dualBms) && dualPage; }

void ServiceWidget::ConnectInnerPage(InnerServiceBase *page)
{
    connect(page, &InnerServiceBase::PostStartADCList, this, &ServiceWidget::EnterPage);
    connect(page, &InnerServiceBase::PostStopADCList, this, &ServiceWidget::LeavePage);
    connect(page, &InnerServiceBase::PostWriteByte, this, &ServiceWidget::GetWriteByte);
    connect(page, &InnerServiceBase::PostWriteWithStr, this, &ServiceWidget::GetWriteWithStr);
    connect(page, &InnerServiceBase::PostWriteWithStrOneParam, this, &ServiceWidget::GetWriteWithStrOneParam);
    connect(page, &InnerServiceBase::PostReConnectWithDongle, this, &ServiceWidget::GetReConnectWithDongle);
}

void ServiceWidget::RemoveDualPage()
{
    if (!dualPage)
        return;
    ui->serviceLayout->removeWidget(dualPage);
    dualPage->hide();
    dualPage->deleteLater();
}

void ServiceWidget::InitPage()
{
    // The configuration is chosen once per process; the inner pages set themselves up only once.
    if (normalPageInitialised)
        return;
    normalPageInitialised = true;

    dualControl = false;
    dualBms = false;
    normalPage->InitWidget();
    ConnectInnerPage(normalPage);

    const OptionsFile::Contents options = OptionsFile::Read();
    if (!options.IsValid()) {
        RemoveDualPage();
        return;
    }
    dualControl = options.Has(OptionsFile::DualControl);
    dualBms = options.Has(OptionsFile::DualBms);
    if (dualControl || dualBms) {
        dualPage->InitWidget();
        ConnectInnerPage(dualPage);
        // With dual control the second controller's areas work and the battery area follows the
        // extension battery; with an extension battery alone only the battery area works.
        dualPage->SetControlAreaEnabled(dualControl);
        dualPage->SetBatteryGroup(dualControl ? dualBms : true);
        normalPage->SetBatteryGroup(dualControl ? dualBms : true);
    } else {
        RemoveDualPage();
    }
    ResetPage();
}

void ServiceWidget::ResetPage()
{
    // The live values follow EnterPage and LeavePage: a page shown when the eraser resets it goes
    // on showing them, so it keeps taking answers. What the battery reads were doing ends here, and
    // one-shot reads still to go out, and the answers kept for the page, are dropped.
    DropPaced(false);
    EndInnerWork(false);
    normalPage->ClearView();
    if (DualPageInUse())
        dualPage->ClearView();
}

void ServiceWidget::EndInnerWork(bool liveValues)
{
    for (InnerServiceNormal *page : {static_cast<InnerServiceNormal *>(normalPage),
                                     DualPageInUse() ? static_cast<InnerServiceNormal *>(dualPage) : nullptr}) {
        if (!page)
            continue;
        if (liveValues)
            page->SetStateTimer(false, 0);
        page->EndBatteryReads();
    }
}

template <typename Pick> void ServiceWidget::EmitUnits(Pick pick, bool start)
{
    for (const ServiceTables::PollUnit &unit : ServiceTables::PollUnits()) {
        if (!pick(unit.group))
            continue;
        const QString command = QString::fromLatin1(unit.command);
        if (start)
            emit dongle->PostStartByteUnit(command, this);
        else
            emit dongle->PostStopByteUnit(command, this);
    }
}

void ServiceWidget::SetDongle(BaseDongle *d)
{
    dongle = d;
    if (!dongle)
        return;
    // Registered only; EnterPage starts them. Each new protocol object starts without units.
    for (const ServiceTables::PollUnit &unit : ServiceTables::PollUnits()) {
        const bool wanted = unit.group == UnitGroup::Always || (unit.group == UnitGroup::DualControl && dualControl)
                            || (unit.group == UnitGroup::DualBmsOnly && dualBms && !dualControl);
        if (wanted)
            emit dongle->PostAppendByteUnit(QString::fromLatin1(unit.command), this, unit.intervalMs);
    }
}

void ServiceWidget::SendOneShotReads(const QString &suffix)
{
    // Under the names given: the host never consults the second-controller mode.
    for (const char *read : ServiceTables::OneShotReads()) {
        WaitPaced(CommandGapMs);
        SendCommandAsNamed(QString::fromLatin1(read) + suffix);
    }
}

void ServiceWidget::EnterPage()
{
    if (!dongle)
        return;
    if (dualControl && dualPage) {
        EmitUnits([](UnitGroup g) { return g == UnitGroup::DualControl; }, true);
        SendOneShotReads(DualSuffix);
        dualPage->SetStateTimer(true, ServiceTables::DualStateIntervalMs);
    }
    EmitUnits([](UnitGroup g) { return g == UnitGroup::Always; }, true);
    SendOneShotReads(QString());
    normalPage->SetStateTimer(true, ServiceTables::NormalStateIntervalMs);
    // An extension battery alone: its reads, but no live values (the second controller is absent).
    if (dualBms && !dualControl) {
        EmitUnits([](UnitGroup g) { return g == UnitGroup::DualBmsOnly; }, true);
        SendOneShotReads(DualSuffix);
    }
}

void ServiceWidget::LeavePage()
{
    // The inner pages' timers are the page's own: they stop with or without a dongle, and the
    // reads of the page still to go out are dropped with them.
    CancelPaced();
    EndInnerWork(true);
    if (!dongle)
        return;
    if (dualControl)
        EmitUnits([](UnitGroup g) { return g == UnitGroup::DualControl; }, false);
    if (dualBms && !dualControl)
        EmitUnits([](UnitGroup g) { return g == UnitGroup::DualBmsOnly; }, false);
    EmitUnits([](UnitGroup g) { return g == UnitGroup::Always; }, false);
}

void ServiceWidget::SetJumpButtonVisible(bool visible)
{
    normalPage->SetJumpButtonVisible(visible);
    if (DualPageInUse())
        dualPage->SetJumpButtonVisible(visible);
}

void ServiceWidget::GetResoveByte(QByteArray) {}

void ServiceWidget::GetResoveByteFull(QByteArray byte, QByteArray fullbyte)
{
    // Both inner pages receive through here: an answer is handled once the commands before it
    // have gone out.
    if (HoldReply([this, byte, fullbyte] { GetResoveByteFull(byte, fullbyte); }))
        return;
    normalPage->GetResoveByteFull(byte, fullbyte);
    if (DualPageInUse())
        dualPage->GetResoveByteFull(byte, fullbyte);
}

void ServiceWidget::PostStartByteUnit(QString str, BaseContentWidgets *widget)
{
    if (dongle)
        emit dongle->PostStartByteUnit(str, widget);
}

