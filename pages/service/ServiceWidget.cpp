#include "ServiceWidget.h"
#include "ui_ServiceWidget.h"

ServiceWidget::ServiceWidget(QWidget *parent)
    : BaseContentWidgets(parent)
    , ui(new Ui::ServiceWidget)
{
    ui->setupUi(this);
    name = QStringLiteral("Service");
}

ServiceWidget::~ServiceWidget() { delete ui; }

void ServiceWidget::InitPage() {}
void ServiceWidget::ResetPage() {}
void ServiceWidget::SetDongle(BaseDongle *d) { dongle = d; }
void ServiceWidget::EnterPage() {}
void ServiceWidget::LeavePage() {}
void ServiceWidget::SetJumpButtonVisible(bool) {}
void ServiceWidget::GetResoveByte(QByteArray) {}
void ServiceWidget::GetResoveByteFull(QByteArray, QByteArray) {}
void ServiceWidget::PostStartByteUnit(QString, BaseContentWidgets *) {}
void ServiceWidget::GetWriteByte(QByteArray) {}
void ServiceWidget::GetWriteWithStr(QString) {}
void ServiceWidget::GetWriteWithStrOneParam(QString, QByteArray) {}
void ServiceWidget::GetReConnectWithDongle(QString, QByteArray) {}
