#include "RidingFeelingWidget.h"
#include "ui_RidingFeelingWidget.h"

RidingFeelingWidget::RidingFeelingWidget(QWidget *parent)
    : BaseContentWidgets(parent)
    , ui(new Ui::RidingFeelingWidget)
{
    ui->setupUi(this);
}

RidingFeelingWidget::~RidingFeelingWidget() { delete ui; }

void RidingFeelingWidget::InitPage() {}
void RidingFeelingWidget::ResetPage() {}
void RidingFeelingWidget::SetDongle(BaseDongle *) {}
void RidingFeelingWidget::EnterPage() {}
void RidingFeelingWidget::LeavePage() {}
void RidingFeelingWidget::GetConfigData(ConfigHandOver *, const QString &) {}
void RidingFeelingWidget::SetConfigData(const QString &) {}
void RidingFeelingWidget::WriteAllGroups() {}
void RidingFeelingWidget::ReadAllGroups() {}
bool RidingFeelingWidget::CheckAllGroups() { return true; }
void RidingFeelingWidget::SetBrakeGroupVisible(bool) {}
void RidingFeelingWidget::GetResoveByte(QByteArray) {}
