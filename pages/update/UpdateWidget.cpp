#include "UpdateWidget.h"
#include "ui_UpdateWidget.h"

UpdateWidget::UpdateWidget(QWidget *parent)
    : BaseContentWidgets(parent)
    , ui(new Ui::UpdateWidget)
{
    ui->setupUi(this);
    name = QStringLiteral("Update");
}

UpdateWidget::~UpdateWidget() { delete ui; }

void UpdateWidget::InitPage() {}
void UpdateWidget::ResetPage() {}
void UpdateWidget::SetDongle(BaseDongle *d) { dongle = d; }
void UpdateWidget::EnterPage() {}
void UpdateWidget::LeavePage() {}
void UpdateWidget::GetConfigData(ConfigHandOver *, const QString &) {}
void UpdateWidget::SetConfigData(const QString &) {}
void UpdateWidget::WriteAllGroups() {}
void UpdateWidget::ReadAllGroups() {}
void UpdateWidget::GetResoveByte(QByteArray) {}
void UpdateWidget::GetUpdateDataByteToView(bool) {}
void UpdateWidget::GetVelkUpdateToView(QString, QByteArray) {}
void UpdateWidget::GetDongleFWByte(QByteArray) {}
void UpdateWidget::GetUpdateFinishState(QByteArray) {}
