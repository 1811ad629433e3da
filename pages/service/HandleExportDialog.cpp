/*
 * Shows export progress in labels that its slots overwrite independently, in whatever order the
 * values arrive.
 */
#include "HandleExportDialog.h"
#include "ui_HandleExportDialog.h"

HandleExportDialog::HandleExportDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::HandleExportDialog)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::CustomizeWindowHint);
    setFixedSize(330, 115);
}

HandleExportDialog::~HandleExportDialog() { delete ui; }

// Closes with the Rejected result, so a caller waiting in exec() gets 0; the labels keep their
// last texts.
void HandleExportDialog::timeout() { reject(); }
void HandleExportDialog::GetCurrentState(QString state) { ui->currentStateLabel->setText(state); }
void HandleExportDialog::GetFaultNumber(int num) { ui->faultNumberLabel->setText(QString::number(num)); }
void HandleExportDialog::GetCurrentFaultIndex(int index) { ui->currentIndexLabel->setText(QString::number(index)); }
