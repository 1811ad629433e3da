#include "BasicSettingWidget.h"
#include "ui_BasicSettingWidget.h"

BasicSettingWidget::BasicSettingWidget(QWidget *parent)
    : BaseContentWidgets(parent)
    , ui(new Ui::BasicSettingWidget)
{
    ui->setupUi(this);
}

BasicSettingWidget::~BasicSettingWidget() { delete ui; }

void BasicSettingWidget::InitPage() {}
void BasicSettingWidget::ResetPage() {}
void BasicSettingWidget::SetDongle(BaseDongle *) {}
void BasicSettingWidget::EnterPage() {}
void BasicSettingWidget::LeavePage() {}
void BasicSettingWidget::GetConfigData(ConfigHandOver *, const QString &) {}
void BasicSettingWidget::SetConfigData(const QString &) {}
void BasicSettingWidget::WriteAllGroups() {}
void BasicSettingWidget::ReadAllGroups() {}
bool BasicSettingWidget::CheckAllGroups() { return true; }
bool BasicSettingWidget::CheckLineEditsValid(QWidget *container, bool onlyRed)
{
    return BaseContentWidgets::CheckLineEditsValid(container, onlyRed);
}
void BasicSettingWidget::GetResoveByte(QByteArray) {}
