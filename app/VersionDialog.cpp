/*
 * A fixed-size about box, shown modally, whose form label is the single source of the version
 * text, so editing the label changes what GetVersionText returns.
 */
#include "VersionDialog.h"
#include "ui_VersionDialog.h"

#include "TorvaneResources.h"

VersionDialog::VersionDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::VersionDialog)
{
    TorvaneInitResources();
    ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setFixedSize(646, 200);
}

VersionDialog::~VersionDialog() { delete ui; }

QString VersionDialog::GetVersionText() const { return ui->label_2->text(); }

void VersionDialog::ShowDialog() { exec(); }
