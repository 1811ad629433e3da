// The page's controls: assistance level, units, no-load test, RPM recording, e-mail report, jump.
#include "InnerServiceNormal.h"

#include "AtomicFile.h"
#include "BaseUnitConvert.h"
#include "CommandSettings.h"
#include "ConfigCnf.h"
#include "Confirmation.h"
#include "GuardedPayload.h"
#include "HiddenCommands.h"
#include "InnerServiceForm.h"
#include "InstallSettings.h"
#include "RunningJobs.h"
#include "Seams.h"

#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>
#include <QUrlQuery>

namespace {
const QString RootCommand = QStringLiteral("InitialRoot");

const char *const NoLoadWarning =
    "During the process,motor will turn. in order to prevent serious safety issue.<p>Please make sure motor "
    "wheel is lifted off the ground and hold the bike tightly.<p>Please make clearance to crankset and motor "
    "wheel and avoid hand or any item<br>coming close to this area.";

// The IQ value of the no-load test: 100 per ampere of the driving-current preset, 100 without one.
constexpr int IqPerAmpere = 100;
} // namespace

const QString InnerServiceNormal::NoLoadJob = QStringLiteral("No load RPM test");

void InnerServiceNormal::NoLoadEnded(bool cut)
{
    RunningJobs::Instance().Done(this, NoLoadJob);
    // Cut by the connection's end: the box shows the test off, as the program now knows nothing of
    // the motor; the technician is told by the window.
    if (cut)
        ui->checkNoload->setChecked(false);
}

// --- assistance level ---------------------------------------------------------------------------

void InnerServiceNormal::SendAssistanceLevel(int step)
{
    // 8-bit arithmetic on the level the controller last reported: 0 - 1 gives 255.
    const quint8 level = quint8((currentAssistLevel.isEmpty() ? 0 : quint8(currentAssistLevel[0])) + step);
    const std::optional<QByteArray> param = GuardedPayload::With(QByteArray(1, char(level)), Setting::AssistMarker);
    if (!param) {
        CommandSettings::ReportMissing(this, Setting::AssistMarker);
        return;
    }
    Send(this, QStringLiteral("InitialWRNumberOfAssistance"), *param);
}

void InnerServiceNormal::MinusAssistanceClicked(bool) { SendAssistanceLevel(-1); }
void InnerServiceNormal::PlusAssistanceClicked(bool) { SendAssistanceLevel(+1); }

// --- units --------------------------------------------------------------------------------------

void InnerServiceNormal::ReplaceUnitConverter(BaseUnitConvert *next)
{
    // The values shown stay as they are; the next speed frame is shown in the new unit.
    next->setParent(this);
    unitConverter->deleteLater();
    unitConverter = next;
    ui->label_currentunit->setText(unitConverter->GetName());
}

void InnerServiceNormal::LeftUnitChangClicked(bool)
{
    if (unitConverter)
        ReplaceUnitConverter(unitConverter->PreviousUnit());
}

void InnerServiceNormal::RightUnitChangClicked(bool)
{
    if (unitConverter)
        ReplaceUnitConverter(unitConverter->NextUnit());
}

// --- no-load test -------------------------------------------------------------------------------

void InnerServiceNormal::SendNoLoadTest(const QByteArray &iqParameter)
{
    // The page's own job: the motor is started or stopped by all four commands, so leaving or
    // resetting the page never cuts them short.
    Send(this, RootCommand, {}, CommandGapMs);
    for (int i = 0; i < 3; ++i)
        Send(this, QStringLiteral("InitialIQCommand"), iqParameter, CommandGapMs);
}

void InnerServiceNormal::ChangeNoLoadRPMTestClicked(bool check)
{
    // Without the root code or the IQ tag the controller would obey nothing: say which is missing
    // instead of a warning about a motor that will not turn.
    if (!CommandSettings::Confirm(this, {RootCommand}, {Setting::IqTag})) {
        ui->checkNoload->setChecked(false);
        return;
    }
    if (!check) {
        NoLoadEnded(false);
        SendNoLoadTest(*HiddenCommands::Parameter(HiddenCommands::Write::IqCommand, 0));
        return;
    }
    // The motor turns: never beside a flash or the auto-learn.
    const QString holder = RunningJobs::Instance().ModeHeldBy(this);
    if (!holder.isEmpty()) {
        ui->checkNoload->setChecked(false);
        Seams::Warning(this, QStringLiteral("Error"),
                       RunningJobs::RefusedText(QStringLiteral("The no load RPM test"), holder,
                                                QStringLiteral("switch the test on")));
        return;
    }

    QMessageBox box;
    box.setWindowTitle(QStringLiteral("Warning"));
    box.setStandardButtons(QMessageBox::Apply | QMessageBox::Cancel);
    box.setText(Confirmation::Text(QString::fromLatin1(NoLoadWarning)));
    const int iq = ConfigCnf::ReadPreset().value_or(1) * IqPerAmpere;
    const QByteArray param = *HiddenCommands::Parameter(HiddenCommands::Write::IqCommand, iq);
    QAbstractButton *answer = Confirmation::Run(box);
    if (!answer || box.standardButton(answer) != QMessageBox::Apply) {
        ui->checkNoload->setChecked(false);
        return;
    }
    if (ui->check_motorRPM->isChecked())
        emit PostStartByteUnit(QStringLiteral("InitialRDRealTimeDatan") + variant.commandSuffix);
    if (ui->check_motorT->isChecked())
        emit PostStartByteUnit(QStringLiteral("InitialRDMCTemperature") + variant.commandSuffix);
    if (ui->check_mosfetT->isChecked() || ui->check_MCUT->isChecked())
        emit PostStartByteUnit(QStringLiteral("InitialRDMCUTemperature") + variant.commandSuffix);
    ui->checkNoload->setChecked(true);
    RunningJobs::Instance().Begin(this, NoLoadJob, RunningJobs::Kind::HoldsMode, [this] { NoLoadEnded(true); });
    SendNoLoadTest(param);
}

// --- RPM recording ------------------------------------------------------------------------------

void InnerServiceNormal::StartSaveRPMClicked(bool)
{
    if (!rpmRecording) {
        rpmRecordText.clear();
        rpmRecording = true;
        ui->saveRPMBtn->setText(QStringLiteral("Stop"));
        return;
    }
    rpmRecording = false;
    if (rpmRecordText.isEmpty()) {
        Seams::Information(this, QStringLiteral("Issue"), QStringLiteral("No Data"));
    } else {
        const QString path = Seams::GetSaveFileName(this, QStringLiteral("Save File"), QStringLiteral("*"),
                                                    QStringLiteral("Files (*.csv)"));
        if (!path.isEmpty()) {
            QString error;
            if (AtomicFile::Write(path, rpmRecordText.toLocal8Bit(), &error))
                rpmRecordText.clear();
            else // the recording stays, so it can be saved elsewhere
                Seams::Warning(this, QStringLiteral("Issue"), QStringLiteral("Save failed: %1").arg(error));
        }
    }
    ui->saveRPMBtn->setText(QStringLiteral("Start"));
}

// --- report and jump ----------------------------------------------------------------------------

QUrl InnerServiceNormal::ReportUrl(const QString &recipient)
{
    // A "+" in an address is sent as %2B: a mail handler may read a bare "+" as a blank.
    QString to = recipient;
    to.replace(QLatin1Char('+'), QLatin1String("%2B"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("to"), to);
    query.addQueryItem(QStringLiteral("subject"), QStringLiteral("Error report"));
    query.addQueryItem(QStringLiteral("body"), QStringLiteral("")); // "body=": empty, not absent
    QUrl url(QStringLiteral("mailto:"));
    url.setQuery(query);
    return url;
}

void InnerServiceNormal::EmailButtonClicked(bool)
{
    const std::optional<QString> recipient = InstallSettings::Instance().Text(Setting::ReportRecipient);
    if (!recipient || recipient->isEmpty()) {
        CommandSettings::ReportMissing(this, Setting::ReportRecipient);
        return;
    }
    if (!Seams::OpenUrl(ReportUrl(*recipient)))
        Seams::Warning(this, QStringLiteral("Issue"), QStringLiteral("No mail program could open the report."));
}

void InnerServiceNormal::JumpToQUVEClicked(bool)
{
    const QString command = QStringLiteral("InitialJumpToQUVE");
    if (!CommandSettings::Confirm(this, {command}))
        return;
    QueueCommand(this, command, {}, CommandGapMs); // never suffixed, on either page
}
