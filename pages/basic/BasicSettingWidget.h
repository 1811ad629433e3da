#pragma once
// The "Basic setting" page: the controller's basic parameters in the panels A1 to A9. Groups A1 to
// A6 are read and written by name through the page base; A7 shows the hall table; A8 restores the
// controller's defaults and A9 overwrites the odometer. The page waits for no answer: replies fill
// the fields whenever they arrive. Its tables (limits, radio rows, payloads, decoders, JSON keys)
// are in BasicSettingTables.
//
// Commands go out through the paced sender (PacedSender.h) with their gaps (10 ms, a second around
// the auto-learn's stages and before the hall table that ends the motor-parameter chain); the
// page never sleeps. A sequence handed over while another runs goes out after it; a page change
// lets it finish; ResetPage drops what is still to come. Replies are decoded only once what is
// being sent has gone out, in arrival order.

#include "AnswerWait.h"
#include "BaseContentWidgets.h"
#include "BasicSettingTables.h"

#include <optional>

class QButtonGroup;
class QLineEdit;
class QTimer;
namespace Ui { class BasicSettingWidget; }

class BasicSettingWidget : public BaseContentWidgets
{
    Q_OBJECT
public:
    explicit BasicSettingWidget(QWidget *parent = nullptr);
    ~BasicSettingWidget() override;

    void InitPage() override;
    void ResetPage() override;
    void SetDongle(BaseDongle *dongle) override;
    void EnterPage() override;
    void LeavePage() override;
    void GetConfigData(ConfigHandOver *window, const QString &text) override;
    void SetConfigData(const QString &text) override;
    void WriteAllGroups() override;
    void ReadAllGroups() override;
    bool CheckAllGroups() override;
    bool CheckLineEditsValid(QWidget *container, bool onlyRed) override;
    void CommandWithheld(const QString &name) override;

    // The index of the checked radio of a group, 0 when none is checked.
    static int CheckedIndex(const QButtonGroup *group);
    // Checks the n-th radio of a group when it has one; otherwise nothing.
    static void CheckButtonAt(QButtonGroup *group, int n);

    // True from the technician's confirmation of the auto-learn until it ends (finished, failed,
    // timed out, stopped, or ended by a page reset). Only then do stage answers move the motor on.
    bool IsAutolearnActive() const { return autolearnActive; }

    static constexpr int VersionWaitMs = 1000;
    static constexpr int G1G2WaitMs = 500;
    static constexpr int StageWaitMs = 120000;
    static constexpr int StepPauseMs = 1000;
    // How often the auto-learn asks again for a G1G2 answer that the update page took for itself.
    static constexpr int MaxG1G2Retries = 10;

public slots:
    void GetResoveByte(QByteArray byte) override;

    void BikeSettingReadClicked(bool isClicked);
    void BikeSettingWriteClicked(bool isClicked);
    void MotorSettingClicked(bool isClicked);
    void MotorSettingWriteClicked(bool isClicked);
    void CurrentSettingClicked(bool isClicked);
    void CurrentSettingWriteClicked(bool isClicked);
    void TemperatureSettingClicked(bool isClicked);
    void TemperatureSettingWriteClicked(bool isClicked);
    void OutputSourceSettingClicked(bool isClicked);
    void OutputSettingWriteClicked(bool isClicked);
    void SnrSettingClicked(bool isClicked);
    void SnrSettingWriteClicked(bool isClicked);
    void AutolearnReadClicked(bool isClicked);
    void StartAutolearn(bool isClicked);
    void DefaultSettingClicked(bool isClicked);
    void BikeODOWriteClicked(bool isClicked);
    void BikeAssistanceCheckClicked(bool isCheck);

    void CheckG1();
    void Check10FTimeout();
    void AutolearnTimeout();

private:
    using Group = BasicTables::Group;

    void ReadGroup(Group group);
    void WriteGroupClicked(Group group);
    void WriteGroup(Group group);
    bool GroupValid(Group group);
    // True when the installation holds every guard the groups' writes need; otherwise the first
    // missing setting is named, once however many groups need it.
    bool GuardsPresent(const QVector<Group> &groups);
    // The command's 8 bytes from the fields, with its guard; nothing when the guard is absent.
    std::optional<QByteArray> Payload(const BasicTables::WriteCommand &command) const;
    // Each name with an empty parameter and the command gap after it.
    void SendList(const QStringList &names);
    // Queues a command, followed by a gap of gapMs before the next (none by default).
    void Send(const QString &name, const QByteArray &param = QByteArray(), int gapMs = PacedSender::NoGap);
    // The motor-parameter request for an index; false (and the setting named) when the motor guard is absent.
    bool SendMotorParameterRequest(BasicTables::MotorParameter index, int gapMs = PacedSender::NoGap);
    // The groups' Write buttons are enabled once the read commands queued so far have gone out.
    void EnableWritesWhenSent(const QVector<Group> &groups);
    // The groups' Write buttons are disabled now and again once the commands queued so far have gone out.
    void DisableWrites(const QVector<Group> &groups);
    bool Confirmed(const QString &title, const QString &text);

    void ApplyReply(const BasicTables::Reply &reply, const QByteArray &data);
    void ApplyDecode(const BasicTables::Decode &field, const QByteArray &data);
    void ShowAssistDefault(quint8 value);
    void UseLastTurnOnLevel();
    // The brake regeneration phase current's range follows the last phase current limit.
    void FollowPhaseCurrent();
    void DecodeVersion(const QByteArray &data);
    void DecodeG1G2();
    void DecodeStageResult(const QByteArray &data);
    void DecodeControllerStep();
    void SafetyDialog();
    void BeginProcedure();
    void AskG1G2();
    void EnterFirstStage(bool serviceMode);
    void SendStage(int code);
    // The wait for a stage's result starts once the stage's command has gone out.
    void AwaitStageWhenSent();
    bool ThirdStageConfirmed();
    void EndProcedure();
    // The connection's end cut the auto-learn: its waits and state back at the start, nothing sent.
    void CutAutolearn();
    // The auto-learn's job is running: from "Auto learn" until the run ends, or the start is
    // refused, cancelled or cut.
    bool AutolearnStarting() const;
    void Log(const QString &line);
    int SecondStageCode() const;
    void DecodeMotorParameter(const QByteArray &data);
    QString MotorParameterText(const QByteArray &data) const;

    QLineEdit *Edit(BasicTables::EditOf of) const;
    QButtonGroup *Row(BasicTables::RadioRow row) const { return rowGroups[row]; }
    int TorqueCode() const;
    void ShowTorqueCode(int code);

    Ui::BasicSettingWidget *ui;
    QButtonGroup *rowGroups[BasicTables::RadioRowCount] = {};

    // The auto-learn's waits for the G1G2 answer, a stage's result and the version answer: each
    // counts from when its question has left the paced sender and runs out behind the answers
    // that came before it.
    AnswerWait *checkG1Timer = nullptr;
    AnswerWait *autolearnTimer = nullptr;
    AnswerWait *check10FTimer = nullptr;

    bool unitPending = false;
    bool assistSettingPending = false;
    // Where neither a stage nor the motor-parameter chain is under way.
    static constexpr int AutolearnStepAtStart = -2;
    int autolearnStep = AutolearnStepAtStart;
    bool skipExitTestCode = false;
    bool versionQueryPending = false;
    QString phaseCurrentText;

    bool autolearnActive = false;
    bool serviceModeEntered = false; // this run sent "InitialEnterTestCode"
    bool g1g2Contended = false;      // the update page held the G1G2 answer when it was asked for
    int g1g2Retries = 0;
};
