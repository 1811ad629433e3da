#pragma once
// The page "Update": the technician picks the kind of device, a firmware file, and then updates
// the device through the adapter or saves an encrypted copy of the file. The tables of kinds,
// answers and layouts are UpdateTables; the image rules FirmwareImage; the RSA work
// AlgorithmEncDec; the last path "path.dat" LastPathFile.
//
// An update run is a sequence of steps, each waiting for one answer with a time limit: the probe,
// the G1G2 question, the device version (the adapter's main code for the adapter), the erase, and
// the transfer, which the router drives and the page watches. An answer counts only while the step
// that asked for it waits; the kind radios, the file line and the buttons stay locked until the run
// ends with the finish, an error or a time-out.
//
// A run has one end, whoever ends it: the page's end (finish, error answer, watch, lost connection,
// ResetPage) also ends the router's transfer (PostEndTransfer and UpdateRunNumber), and the router's
// end (no answer in time, an abort, an erase error, a display that gives up) reaches the page at once
// with its reason (GetTransferFailed). A run belongs to the first controller from Start to its end:
// its commands go out under their own names (SendCommandAsNamed), whatever the toolbar says meanwhile.

#include "AnswerWait.h"
#include "BaseContentWidgets.h"
#include "UpdateTables.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <optional>

class QRadioButton;
class QTimer;

namespace Ui { class UpdateWidget; }

class UpdateWidget : public BaseContentWidgets
{
    Q_OBJECT
public:
    explicit UpdateWidget(QWidget *parent = nullptr);
    ~UpdateWidget() override;

    void InitPage() override;
    void ResetPage() override;
    void SetDongle(BaseDongle *dongle) override; // keeps the pointer, nothing else
    void EnterPage() override;
    void LeavePage() override;
    void GetConfigData(ConfigHandOver *window, const QString &text) override;
    void SetConfigData(const QString &text) override;
    void WriteAllGroups() override;
    void ReadAllGroups() override;

    // Sets UpdateTargetKind and the device-version row from the checked radio.
    void TypeFromRadios();
    // Asks for a firmware file with the filter and loads it; a cancelled dialog changes nothing.
    void SelectAndLoadFile(const QString &filter);
    static QString BytesToVersionText(const QByteArray &bytes);
    // The "Encrypt" mode: the loaded image as an encrypted ".m2_bin" or an adapter image ".dg_bin".
    void EncryptFile();
    // The end of the start steps: the Velk hand-over, the transfer, the version read or the encryption.
    void StartUpdateAfterCheck();
    // Reads the device's version before the transfer.
    void ReadDeviceVersion();
    // Compares the versions, hands the image to the router and sends the erase.
    void StartTransfer(const QString &deviceVersion);

    // What the page holds (for tests and the run).
    QByteArray LoadedImage() const { return loadedImage; }
    bool RunActive() const { return step != Step::Idle; }
    // Ends a run under way without a word (the window is closing): the router drops the rest of it.
    void AbandonRun();
    // The connection ended under the run: it ends without a box (the window names it with the other
    // jobs cut short), and a device written to is noted as half-written.
    void CutRun();
    // The line that says which devices a run left half-written; empty when none.
    QString HalfWrittenText() const;
    // How long the steps wait (tests shorten them).
    void SetRunTimes(const UpdateTables::RunTimes &times) { runTimes = times; }

signals:
    void PostUpdateByte(QByteArray byte);
    void PostUpdateVelkByte(QByteArray firmwaresize, QByteArray byte);
    // The run has ended: the router drops whatever it still holds of it.
    void PostEndTransfer();
    // A run has started (true) or ended (false): the window holds page changes and the commands
    // of its menus meanwhile.
    void PostRunActive(bool active);

public slots:
    void GetResoveByte(QByteArray byte) override;
    void ReadFWVersionClicked(bool isChecked);
    void StartClicked(bool isChecked);
    void GetUpdateDataByteToView(bool isFinish) override;
    void UpdateTimeOut();
    void CheckTimeOut();
    void GetDongleFWByte(QByteArray byte) override;
    void GetVelkUpdateToView(QString statu, QByteArray data);
    void GetUpdateFinishState(QByteArray data) override;
    void Check10FTimeout();
    // The router ended the transfer of the run without the device's verdict.
    void GetTransferFailed(QString reason);
    // The connection to the adapter ended (Disconnect, or the adapter unplugged).
    void GetConnectionLost();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The step of a run that is waiting.
    enum class Step {
        Idle,
        Probe,      // "Initial10FByte", probeTimer
        G1G2,       // "InitialAskG1G2", g1g2Timer
        MainCode,   // the adapter's main-code version, errorTimer
        Version,    // the device's version, errorTimer
        Erase,      // the erase answer, errorTimer
        Transfer,   // the router sends the image frames; errorTimer watches
        Isp,        // the router runs the in-system programming; errorTimer watches
        Velk,       // the router runs the display update; errorTimer watches
    };

    QList<QRadioButton *> DeviceRadios() const;
    // The kind a radio stands for (BMSRadio by its label).
    int KindOfRadio(const QRadioButton *radio) const;
    // Makes kind the update target: UpdateTargetKind, the device-version row, an empty device version.
    void ApplyKind(int kind);
    void ApplyOptionsFile();
    // The kind radios, the file line and the buttons, locked for the length of a run.
    void SetControlsLocked(bool locked);
    void Log(const QString &text);

    // Refuses a start that cannot succeed, with a message; nothing has been sent then.
    bool StartRefused();
    void AfterProbe();
    // What the page receives, by kind of record.
    void HandleAnswer(const UpdateTables::AnswerRow &row, const QByteArray &data);
    void HandleTransferAnswer(UpdateTables::TransferAnswer answer, const QByteArray &data);
    void HandleAdapterMessage(const QByteArray &record);
    // The hand-over and erase that the adapter's 0x14 message asks for.
    void RestartTransfer();
    // Hands sentImage to the router and sends its erase, or ends the run when the image's length
    // gives no erase parameter; sentImage is empty afterwards.
    void HandOverAndErase();
    // The controller's wake-up and the pause after it; then, at its turn, the rest of the step.
    void WakeUp(std::function<void()> then = {});
    // The probe's step after the wake-up: the G1G2 question, the adapter's main code or the check.
    void AfterWakeUp();
    // The wake-up where the device needs one, then the version question.
    void SendVersionRead(UpdateTables::VersionSource source);
    // The erase parameter of the current image, or a message and the end of the run.
    std::optional<QByteArray> EraseParameterOf(int imageSize, bool versionBytesForAllKinds);
    bool RawRun() const;
    // The run is in a step where the router holds its image (the erase and after).
    bool RouterHoldsRun() const;
    QString FileExtension() const;
    // (Re)starts errorTimer as the watch of the step with its message.
    void Watch(int ms);
    // Ends the run: timers stopped, the pending G1G2 flag cleared, the controls free again. A run
    // that ends without success once the router holds its image (the erase and after) notes its
    // device as half-written, with why; a successful one clears its device's note.
    void EndRun(bool succeeded = false, const QString &why = QString());
    // The radio's text of a kind ("Motor controller", "BMS", ...).
    QString KindName(int kind) const;
    // Why Start refuses a file of an extension that only other kinds than this one take.
    QString OtherKindsImageText(int kind, const QString &extension) const;
    void ShowHalfWritten();
    // Ends the run with a warning box.
    void FailRun(const QString &title, const QString &text);

    Ui::UpdateWidget *ui;
    QByteArray loadedImage;
    QByteArray sentImage;
    QString errorText;
    // The waits of a run: each counts from when its question has left the paced sender, and runs
    // out behind the answers that came before (AnswerWait). errorTimer also watches the transfer.
    AnswerWait *errorTimer = nullptr;
    AnswerWait *g1g2Timer = nullptr;
    AnswerWait *probeTimer = nullptr;
    UpdateTables::RunTimes runTimes;
    Step step = Step::Idle;
    int runKind = 0;
    // The run's name among the program's running jobs.
    QString runJob;
    // The devices a run left half-written, by kind: kept until that kind is updated successfully.
    QMap<int, QString> halfWritten;
    // The version answer that "Read firmware version" asked for; shown when it comes.
    bool buttonReadPending = false;
    UpdateTables::VersionSource buttonRead = UpdateTables::VersionSource::Controller;
};
