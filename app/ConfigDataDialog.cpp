/*
 * Builds the form as a fixed 400 by 120 dialog without the context help button and keeps its three
 * edits for the getters.
 */
#include "ConfigDataDialog.h"
#include "ui_ConfigDataDialog.h"

ConfigDataDialog::ConfigDataDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::ConfigDataDialog)
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setFixedSize(400, 120);
    ccEdit = ui->ccEdit;
    skuEdit = ui->skuEdit;
    snEdit = ui->snEdit;
}

ConfigDataDialog::~ConfigDataDialog() { delete ui; }
