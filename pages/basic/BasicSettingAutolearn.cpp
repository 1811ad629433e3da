// The hall-table auto-learn of the "Basic setting" page (group A7). The procedure turns the motor:
// the controller runs three stages (winding values, hall table and direction, motor constants), each
// started by the page and answered by a result frame (0x1FD). The run is active from the
// technician's confirmation until it ends; outside it, no answer starts or advances a stage.
//
//   "Auto learn" -> version query (1 s) -> safety box -> G1G2 query (0.5 s) -> [service mode]
//   -> stage 1 -> stage 2 -> fast-spin box -> stage 3 -> motor-parameter read-back -> hall table
//
// The second the controller needs around its service mode and between stages is a gap in the
// paced sender, not a sleep: what follows it is queued behind it, so the window keeps drawing and
// a page reset drops it. Each wait for an answer starts once its question has gone out.
//
// The run is one of the program's running jobs, one that holds the controller in a mode: it does
// not start beside another such job (an update, the no-load test), the end of the connection ends
// it without a word to the controller, and a page reset ends it with the exit from test mode.
#include "BasicSettingWidget.h"
#include "ui_BasicSettingWidget.h"

#include "ByteHelpers.h"
#include "CommandSettings.h"
#include "Confirmation.h"
#include "Globals.h"
#include "InstallSettings.h"
#include "RunningJobs.h"
#include "Seams.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

using namespace BasicTables;

namespace {
const QString AutolearnJob = QStringLiteral("Auto learn");

// Stage codes in the first byte of the "InitialAutolearn" parameter.
constexpr int FirstStage = 3;
constexpr int SecondStageForward = 1;
constexpr int SecondStageBackward = 2;
constexpr int ThirdStage = 4;

// autolearnStep while a stage is awaited.
constexpr int AwaitingFirst = -2;
constexpr int AwaitingSecond = -1;
constexpr int AwaitingThird = 1;
constexpr int ChainStart = 2;

const QString SafetyText = QStringLiteral(
    "During the process,motor will turn. in order to prevent serious safety issue.<p>Please make sure motor wheel "
    "is lifted off the ground and hold the bike tightly.<p>Please make clearance to crankset and motor wheel and "
    "avoid hand or any item<br>coming close to this area.");
const QString FastSpinText = QStringLiteral(
    "In next autolearn step, the motor will spin fast.<p>For safety, please confirm motor spin is forward, if "
    "not,<p>please stop autolearn and change direction setting.<br>");
} // namespace

void BasicSettingWidget::Log(const QString &line) { ui->autolearn_status_text->append(line); }

int BasicSettingWidget::SecondStageCode() const
{
    return ui->autolearn_forward_radio->isChecked() ? SecondStageForward : SecondStageBackward;
}

void BasicSettingWidget::SendStage(int code)
{
    Send(QStringLiteral("InitialAutolearn"), QByteArray(1, char(code)) + QByteArray(3, '\0'));
}

void BasicSettingWidget::AwaitStageWhenSent() { autolearnTimer->StartWhenSent(StageWaitMs); }

void BasicSettingWidget::EndProcedure()
{
    autolearnActive = false;
    if (autolearnTimer)
        autolearnTimer->Stop();
    if (checkG1Timer)
        checkG1Timer->Stop();
    RunningJobs::Instance().Done(this, AutolearnJob);
}

void BasicSettingWidget::CutAutolearn()
{
    // The connection has ended: nothing can reach the controller any more, so nothing is sent.
    const bool running = autolearnActive || (check10FTimer && check10FTimer->IsActive());
    EndProcedure();
    if (check10FTimer)
        check10FTimer->Stop();
    versionQueryPending = false;
    serviceModeEntered = false;
    autolearnStep = AutolearnStepAtStart;
    if (running)
        Log(QStringLiteral("Auto learn stopped: the connection ended"));
}

bool BasicSettingWidget::AutolearnStarting() const { return RunningJobs::Instance().IsRunning(this, AutolearnJob); }

// --- start ---------------------------------------------------------------------------------------

void BasicSettingWidget::StartAutolearn(bool)
{
    if (autolearnActive) {
        Log(QStringLiteral("Auto learn is running"));
        return;
    }
    // Every command of the run needs its installation settings; a run never stops halfway for one.
    if (!CommandSettings::Confirm(this, {QStringLiteral("InitialAutolearn"), QStringLiteral("InitialEnterTestCode")},
                                  {GuardSetting(Guard::Motor)}))
        return;
    // The motor turns in test mode: never beside a flash or another job that holds the controller.
    const QString holder = RunningJobs::Instance().ModeHeldBy(this);
    if (!holder.isEmpty()) {
        Seams::Warning(this, QStringLiteral("Error"),
                       RunningJobs::RefusedText(QStringLiteral("The auto learn"), holder, QStringLiteral("press Auto learn")));
        return;
    }
    RunningJobs::Instance().Begin(this, AutolearnJob, RunningJobs::Kind::HoldsMode, [this] { CutAutolearn(); });
    ControllerGenerationR = false;
    versionQueryPending = true;
    Send(QStringLiteral("Initial10FByte"));
    check10FTimer->StartWhenSent(VersionWaitMs);
}

void BasicSettingWidget::DecodeVersion(const QByteArray &data)
{
    const bool generationR = data.at(0) == 'R';
    if (!versionQueryPending) {
        // Any version answer tells the connected controller's generation (an A2 read asks for it).
        ControllerGenerationR = generationR;
        return;
    }
    // An answer after the wait has run out belongs to no start.
    if (!check10FTimer->IsActive())
        return;
    check10FTimer->Stop();
    ControllerGenerationR = generationR;
    SafetyDialog();
}

void BasicSettingWidget::Check10FTimeout()
{
    check10FTimer->Stop();
    SafetyDialog();
}

void BasicSettingWidget::SafetyDialog()
{
    QMessageBox box;
    box.setWindowTitle(QStringLiteral("Auto learn warning"));
    box.setText(Confirmation::Text(SafetyText));
    box.setStandardButtons(QMessageBox::Apply | QMessageBox::Cancel);
    // Enter does not start the motor.
    box.setDefaultButton(QMessageBox::Cancel);
    box.setEscapeButton(QMessageBox::Cancel);
    const bool apply = Confirmation::Run(box) == box.button(QMessageBox::Apply);
    // The connection's end or a reset while the box was open ended the start: Apply starts nothing.
    if (!AutolearnStarting())
        return;
    if (apply)
        BeginProcedure();
    else
        RunningJobs::Instance().Done(this, AutolearnJob);
}

void BasicSettingWidget::BeginProcedure()
{
    autolearnActive = true;
    serviceModeEntered = false;
    g1g2Retries = 0;
    ui->autolearn_status_text->clear();
    Log(QStringLiteral("Autolearn start"));
    AskG1G2();
}

void BasicSettingWidget::AskG1G2()
{
    // While the update page waits for a G1G2 answer, the router hands it the next one (and clears
    // the flag as it does): the flag counts as it is just before the question goes out.
    AfterPaced([this] { g1g2Contended = UpdatePageReplyPending; });
    Send(QStringLiteral("InitialAskG1G2"));
    checkG1Timer->StartWhenSent(G1G2WaitMs);
}

void BasicSettingWidget::DecodeG1G2()
{
    if (!autolearnActive || !checkG1Timer->IsActive())
        return;
    checkG1Timer->Stop();
    EnterFirstStage(true);
}

void BasicSettingWidget::CheckG1()
{
    checkG1Timer->Stop();
    if (!autolearnActive)
        return;
    // The answer may have gone to the update page: that is no sign of a controller without G1G2.
    // Ask again once the update page has its answer, and give up with a message after a while.
    if (g1g2Contended || UpdatePageReplyPending) {
        if (++g1g2Retries > MaxG1G2Retries) {
            EndProcedure();
            Log(QStringLiteral("Auto learn stopped: the G1G2 answer went to the update page"));
            return;
        }
        if (UpdatePageReplyPending)
            checkG1Timer->Start(G1G2WaitMs);
        else
            AskG1G2();
        return;
    }
    // A controller that does not answer G1G2 learns without entering the service mode.
    EnterFirstStage(false);
}

void BasicSettingWidget::EnterFirstStage(bool serviceMode)
{
    autolearnStep = AwaitingFirst;
    skipExitTestCode = !serviceMode;
    if (serviceMode) {
        serviceModeEntered = true;
        Send(QStringLiteral("InitialEnterTestCode"), QByteArray(), StepPauseMs);
    }
    SendStage(FirstStage);
    AwaitStageWhenSent();
}

// --- stage results -------------------------------------------------------------------------------

void BasicSettingWidget::DecodeStageResult(const QByteArray &data)
{
    // A run that has ended (its exit, where it owed one, went with its end) takes no late result.
    if (!autolearnActive)
        return;
    // Only an awaited stage has a result: a repeated or late frame advances nothing.
    if (!autolearnTimer->IsActive())
        return;
    autolearnTimer->Stop();

    if (quint8(data.at(0)) == 0) {
        Log(QStringLiteral("Success"));
        switch (autolearnStep) {
        case AwaitingFirst:
            Log(QStringLiteral("Start Second Autolearn"));
            autolearnStep = AwaitingSecond;
            {
                const int code = SecondStageCode();
                WaitPaced(StepPauseMs);
                SendStage(code);
            }
            AwaitStageWhenSent();
            break;
        case AwaitingSecond:
            if (ThirdStageConfirmed()) {
                Log(QStringLiteral("Start Third Autolearn"));
                autolearnStep = AwaitingThird;
                WaitPaced(StepPauseMs);
                SendStage(ThirdStage);
                AwaitStageWhenSent();
            } else if (autolearnActive) {
                Log(QStringLiteral("Stop Autolearn"));
                autolearnStep = ChainStart;
                Log(QStringLiteral("Detect complated"));
                EndProcedure();
                SendMotorParameterRequest(ParameterLs);
            } else {
                // A reset or the connection's end ended the run while the box was open: nothing more
                // starts, and the end has sent the exit where one was owed.
                return;
            }
            break;
        case AwaitingThird:
            autolearnStep = ChainStart;
            Log(QStringLiteral("Detect complated"));
            EndProcedure();
            SendMotorParameterRequest(ParameterLs);
            break;
        default:
            EndProcedure();
            break;
        }
    } else {
        Log(QStringLiteral("Error"));
        const QString hex = ByteArrayToHexString(data, false);
        EndProcedure();
        switch (autolearnStep) {
        case AwaitingSecond:
            Log(QStringLiteral("Hall: ") + hex);
            WaitPaced(StepPauseMs);
            Send(QStringLiteral("InitialHallTable"));
            break;
        case AwaitingFirst:
            Log(QStringLiteral("Ls/Rs: ") + hex);
            break;
        case AwaitingThird:
            Log(QStringLiteral("Ke/Kt: ") + hex);
            break;
        default:
            break;
        }
    }
    // The exit follows also the next stage's command sent above.
    if (!skipExitTestCode)
        Send(QStringLiteral("InitialExitTestCode"), QByteArray(), StepPauseMs);
}

bool BasicSettingWidget::ThirdStageConfirmed()
{
    QMessageBox box;
    box.setWindowTitle(QStringLiteral("Auto learn warning"));
    box.setText(Confirmation::Text(FastSpinText));
    QPushButton *confirm = box.addButton(QStringLiteral("Confirm"), QMessageBox::ApplyRole);
    QPushButton *stop = box.addButton(QStringLiteral("Stop"), QMessageBox::AcceptRole);
    // Enter and Escape stop: spinning fast needs a deliberate click.
    box.setDefaultButton(stop);
    box.setEscapeButton(stop);
    QAbstractButton *clicked = Confirmation::Run(box);
    return clicked == confirm && autolearnActive;
}

void BasicSettingWidget::DecodeControllerStep()
{
    if (!autolearnActive)
        return;
    SendStage(SecondStageCode());
    AwaitStageWhenSent();
}

void BasicSettingWidget::AutolearnTimeout()
{
    autolearnTimer->Stop();
    if (!autolearnActive)
        return;
    EndProcedure();
    if (!skipExitTestCode)
        Send(QStringLiteral("InitialExitTestCode"));
    WaitPaced(StepPauseMs);
    Send(QStringLiteral("InitialHallTable"));
    ui->autolearn_status_text->clear();
    Log(QStringLiteral("Auto learn timeout"));
}
