#include "BikeAssistanceWidget.h"
#include "ui_BikeAssistanceWidget.h"

BikeAssistanceWidget::BikeAssistanceWidget(QWidget *parent)
    : BaseContentWidgets(parent)
    , ui(new Ui::BikeAssistanceWidget)
{
    ui->setupUi(this);
}

BikeAssistanceWidget::~BikeAssistanceWidget() { delete ui; }

void BikeAssistanceWidget::InitPage() {}
void BikeAssistanceWidget::ResetPage() {}
void BikeAssistanceWidget::SetDongle(BaseDongle *) {}
void BikeAssistanceWidget::EnterPage() {}
void BikeAssistanceWidget::LeavePage() {}
void BikeAssistanceWidget::GetConfigData(ConfigHandOver *, const QString &) {}
void BikeAssistanceWidget::SetConfigData(const QString &) {}
void BikeAssistanceWidget::WriteAllGroups() {}
void BikeAssistanceWidget::ReadAllGroups() {}
bool BikeAssistanceWidget::CheckAllGroups() { return true; }
void BikeAssistanceWidget::GetResoveByte(QByteArray) {}
