/*
 * Builds a page's form and sets its name; the page calls and the reply slot are empty, and
 * SetDongle merely stores the pointer it is handed.
 */
#include "ParametersWidget.h"
#include "ui_ParametersWidget.h"

ParametersWidget::ParametersWidget(QWidget *parent)
    : BaseContentWidgets(parent)
    , ui(new Ui::ParametersWidget)
{
    ui->setupUi(this);
    name = QStringLiteral("Parameters");
}

ParametersWidget::~ParametersWidget() { delete ui; }

void ParametersWidget::InitPage() {}
void ParametersWidget::ResetPage() {}
void ParametersWidget::SetDongle(BaseDongle *d) { dongle = d; }
void ParametersWidget::EnterPage() {}
void ParametersWidget::LeavePage() {}
void ParametersWidget::GetResoveByte(QByteArray) {}
