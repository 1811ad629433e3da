// The page's controls: assistance level, units, no-load test, RPM recording, e-mail report, jump.
#include "InnerServiceNormal.h"

#include "BaseUnitConvert.h"
#include "InnerServiceForm.h"
#include "Seams.h"

#include <QLabel>

void InnerServiceNormal::LeftUnitChangClicked(bool)
{
    if (!unitConverter)
        return;
    BaseUnitConvert *next = unitConverter->PreviousUnit();
    next->setParent(this);
    unitConverter->deleteLater();
    unitConverter = next;
    ui->label_currentunit->setText(unitConverter->GetName());
}

void InnerServiceNormal::RightUnitChangClicked(bool)
{
    if (!unitConverter)
        return;
    BaseUnitConvert *next = unitConverter->NextUnit();
    next->setParent(this);
    unitConverter->deleteLater();
    unitConverter = next;
    ui->label_currentunit->setText(unitConverter->GetName());
}

void InnerServiceNormal::JumpToQUVEClicked(bool)
{
    emit PostWriteWithStr(QStringLiteral("InitialJumpToQUVE")); // never suffixed, on either page
    Seams::Pause(10);
}

void InnerServiceNormal::EmailButtonClicked(bool) {}
void InnerServiceNormal::PlusAssistanceClicked(bool) {}
void InnerServiceNormal::MinusAssistanceClicked(bool) {}
void InnerServiceNormal::StartSaveRPMClicked(bool) {}
void InnerServiceNormal::ChangeNoLoadRPMTestClicked(bool) {}
