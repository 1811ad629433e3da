/*
 * Sets up a frameless dialog and ties its closing to the finished signal of the given group, which
 * it neither starts nor keeps; a null group is simply not connected.
 */
#include "LogoDialog.h"
#include "ui_LogoDialog.h"

#include "TorvaneResources.h"

#include <QSequentialAnimationGroup>

LogoDialog::LogoDialog(QWidget *parent, QSequentialAnimationGroup *group)
    : QDialog(parent)
    , ui(new Ui::LogoDialog)
{
    TorvaneInitResources();
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::CustomizeWindowHint);
    if (group)
        connect(group, &QSequentialAnimationGroup::finished, this, &LogoDialog::AnimationFinished);
}

LogoDialog::~LogoDialog() { delete ui; }

void LogoDialog::AnimationFinished() { close(); }
