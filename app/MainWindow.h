#pragma once
// MainWindow: menus, toolbar and status line around the navigation bar and
// the page stack; owns the adapter facade and the dialogs, follows the connection state, watches
// whether the adapter still answers and takes the replies that the router sends to the window.
// It sends the direct commands (lights, horn, wake-up, lock, record values, protocol jumps), keeps
// the driving-current preset in "config.cnf", runs the File menu's roads over the pages (read all,
// write all, load and save a JSON configuration file) and opens the hidden-functions dialog when
// the key sequence is typed in the open File menu.

#include "ConfigHandOver.h"
#include "DongleHost.h"
#include "AnswerWait.h"
#include "PacedSender.h"

#include <QByteArray>
#include <QMainWindow>
#include <QString>
#include <functional>

class AnimationContent;
class AnimationTitle;
class BaseContentWidgets;
class CombineKey;
class ConfigDataDialog;
class Dongle;
class JsonHandle;
class QAction;
class QActionGroup;
class QResizeEvent;
class QTimer;
class RecordDialog;
class SecretDialog;
class VersionDialog;

namespace Ui { class MainWindow; }

class MainWindow : public QMainWindow, public ConfigHandOver, public DongleHost
{
    Q_OBJECT
public:
    // The answer watch: this long without any frame from the adapter marks it silent.
    static constexpr int AnswerWatchMs = 5000;
    // Connect's watch: this long without any frame from the adapter after its port has opened
    // (after the switch to the new adapter, counted again) ends the connection and names the port
    // to check.
    static constexpr int ConnectAnswerMs = 3000;
    // Height of the status line above the navigation bar.
    static constexpr int StatusLineHeight = 24;
    // The save road's waits: for the controller's firmware version (then saved as "Unknow") and for
    // the adapter's (then nothing is saved and the user is told).
    static constexpr int FwWaitMs = 1000;
    static constexpr int DongleFwWaitMs = 2000;
    // Delay between the key sequence and the hidden-functions dialog, for its two reads to answer.
    static constexpr int OdoTypeDelayMs = 1000;

    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    AnimationContent *GetAnimationContent() const { return animationContent; }
    AnimationTitle *GetAnimationTitle() const { return animationTitle; }
    Dongle *GetDongle() const { return dongle; }
    RecordDialog *GetRecordDialog() const { return recordDialog; }
    VersionDialog *GetVersionDialog() const { return versionDialog; }
    SecretDialog *GetSecretDialog() const { return secretDialog; }
    JsonHandle *GetJsonHandle() const { return jsonHandle; }
    CombineKey *GetCombineKey() const { return combineKey; }
    ConfigDataDialog *GetConfigDataDialog() const { return configDataDialog; }
    // The resource path of the answer-state icon now on the version action.
    QString GetStateIconPath() const { return lastStateIconPath; }
    // True while the Disconnect action is offered, i.e. the port is open.
    bool IsConnected() const { return connected; }
    bool IsSaving() const { return saving; }

    // The window's own send: "-BRAVIK" appended in the second-controller mode, then, at its turn in
    // the paced sender (PacedSender.h), PostWriteByteWithStr (no parameter) or
    // PostWriteWithStrOneParam, followed by a gap of gapMs before the next command of anyone.
    void SendCommand(QString name, QByteArray param = QByteArray(), int gapMs = PacedSender::NoGap);

    // The settings pages hand in their sections of the file being saved.
    void GetBasicSettingConfig(QByteArray json) override;
    void GetBikeAssistanceConfig(QByteArray json) override;
    void GetRidingFeelingConfig(QByteArray json) override;

    // What the adapter facade wires: the window itself, the hidden-functions dialog, the stacked
    // pages.
    QObject *HostWindow() override { return this; }
    QObject *HostHiddenFunctions() override;
    QObject *HostPacedSender() override;
    QList<QWidget *> HostStackedPages() override;

signals:
    // The commands. Private: only SendAsNamed's step emits them, at its turn in the paced sender.
    void PostWriteByteWithStr(QString str, QPrivateSignal);
    void PostWriteWithStrOneParam(QString str, QByteArray para1, QPrivateSignal);
    void PostByteToRecord(QByteArray byte);

public slots:
    void GetResultByte(QByteArray byte);
    void CheckConnectTimeout();
    void GetToConnectStatus();
    void ConnectionClicked(bool isChecked);
    void DisconnectionClicked(bool isChecked);
    void SettingClicked(bool isChecked);
    void ClearClicked(bool isClicked);
    void VersionClicked(bool isClicked);
    void GetConnectStatus(bool connect, bool disconnect, bool showContent);
    void GetChangeToProtocal();
    // A connect could not be set up (the previous connection did not end, or the connection worker
    // did not get ready): the text is shown in an "Error" box.
    void GetConnectFailed(QString text);
    // A connect could not save the connection settings: the text is shown in an "Error" box.
    void GetSettingsNotSaved(QString text);
    // A connect could not open the port: the text (port and reason) is shown in an "Error" box.
    void GetPortNotOpened(QString text);
    // The port scanner misses the connected port: the connection ends, and, unless an update run
    // tells of it itself, an "Error" box says why (gone, not listed, hidden by the filter).
    void GetPortMissing(QString port);
    // Connect's watch ran out: the adapter never answered, or only in bytes that made no frame.
    void CheckConnectAnswer();
    // Bytes that made no frame came from the port while Connect's watch runs: counted.
    void GetUnframedBytes(int count);
    // The old adapter answered its probe after the probe's window: the connection goes back to it.
    void GetProbeAnsweredLate();
    void JumpToProtocalClicked(bool isClicked);
    void JumpToProtocalKVOClicked(bool isClicked);
    void GetFileMentEnable(int i);
    void LoadFromFileClicked(bool clicked);
    void SaveToFileClicked(bool clicked);
    void ReadAllClicked(bool clicked);
    void WriteAllClicked(bool clicked);
    void ClearTripClicked(bool clicked);
    void ReadConfigDataClicked(bool clicked);
    void NormalClicked(bool clicked);
    void BravikClicked(bool clicked);
    void MenuShow();
    void MenuHide();
    void ODOTypeTimeout();
    void JumpVelk();
    void GetDongleFWByte(QByteArray byte);
    void CheckFWTimout();
    void CheckDongleFWTimeout();
    void HeadLightOnClicked(bool clicked);
    void HeadLightOffClicked(bool clicked);
    void TailLightOnClicked(bool clicked);
    void TailLightOffClicked(bool clicked);
    void DirectionalLightOffClicked(bool clicked);
    void DirectionalLightRightClicked(bool clicked);
    void DirectionalLightLeftClicked(bool clicked);
    void DirectionalLightEmergencyClicked(bool clicked);
    void HornOnClicked(bool clicked);
    void HornOffClicked(bool clicked);
    void iPH1AClicked(bool clicked);
    void iPH3AClicked(bool clicked);
    void iPH5AClicked(bool clicked);
    void WakeupClicked(bool clicked);
    void ShutdownClicked(bool clicked);
    void Unlocklicked(bool clicked);
    void LockClicked(bool clicked);
    void ShipModeClicked(bool clicked);
    void GetJumpProtocalState();
    void RecordValuesClicked(bool clicked);
    void RecordClearClicked(bool clicked);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Closing during an update asks first: the device would be left half-written.
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void Init();
    // The six File actions: Load from file, Save to file, Read all | Write all | Clear trip, Read
    // config data.
    void SetFileActions(bool loadSaveRead, bool writeAll, bool clearTripConfig);
    void ApplyCanBitRate(const QByteArray &data);
    void SetStateIcon(const QString &path);
    // Status line, navigation bar and page stack to the window's current size.
    void LayOutContent();

    // The stacked pages that are content pages, in stack order.
    QList<BaseContentWidgets *> StackedPages() const;
    // Sends the commands in order with a pause after each, after checking that every installation
    // setting they need is present; otherwise names the missing one and sends nothing.
    void SendInOrder(const QStringList &names, int pauseMs);
    // A light, indicator or horn command with its state byte and the direct-command marker.
    void SendDirectState(const QString &name, quint8 state);
    // Sends a command without the second-controller suffix, when its settings are present.
    bool EmitDirect(const QString &name, int gapMs = PacedSender::NoGap);
    // Sends a command under the name given, at its turn in the paced sender, then waits gapMs.
    void SendAsNamed(const QString &name, const QByteArray &param, int gapMs);
    // Runs act at its turn in the paced sender, after everything queued before it.
    void AfterPaced(std::function<void()> act);
    // A wait of ms in the paced sender, as after a command.
    void WaitPaced(int ms);
    void ReadPresetFile();
    // Checks the menu entry of the preset the file names.
    void ShowStoredPreset();
    void ChoosePreset(int amperes);
    // The save road after the controller's version (or its time-out): ask the adapter for its own.
    void AskAdapterVersion();
    // An update run started or ended: page changes, the File, Command and Record menus, the
    // eraser and the protocol jumps are held while it runs, so that nothing but the run reaches
    // the bus and its end is shown on the update page.
    void SetUpdateRunning(bool running);
    // A page change asked for during an update: the status line says why nothing happens.
    void ChangeHeldDuringUpdate();
    bool UpdateRunning() const;
    // True (and nothing is done) while an update runs: the actions it holds are disabled, and one
    // triggered anyway must not reset a page, reopen the port or send.
    bool HeldByRun() const;
    // Closing or disconnecting during an update asks first; true when the run may be abandoned.
    bool AbandonUpdateConfirmed();
    // The connection has ended or is ending: everything queued is dropped and every running job is
    // ended by its owner (RunningJobs); the lines that name the jobs cut short.
    QStringList EndJobs();
    // Tells of the jobs cut short: after lead (an "Error" box about why the connection ended) or,
    // without one, in a box of their own; nothing when there is nothing to tell.
    void TellJobsCut(const QString &lead, const QStringList &lines);
    // The save road is over (saved, failed or cut): its waits stopped, its state back at the start.
    void EndSave();

    RecordDialog *recordDialog = nullptr;
    JsonHandle *jsonHandle = nullptr;
    QActionGroup *presetGroup = nullptr;
    VersionDialog *versionDialog = nullptr;
    Dongle *dongle = nullptr;
    AnimationTitle *animationTitle = nullptr;
    AnimationContent *animationContent = nullptr;
    CombineKey *combineKey = nullptr;
    SecretDialog *secretDialog = nullptr;
    ConfigDataDialog *configDataDialog = nullptr;
    QTimer *answerWatchTimer = nullptr;
    QTimer *connectWatch = nullptr;   // ConnectAnswerMs, single shot; any frame stops it
    // Connect was clicked and no frame has come from the adapter since (after the switch to the new
    // adapter: none of the new adapter's).
    bool awaitingAnswer = false;
    // Bytes that came back since Connect, while awaiting an answer, and made no frame.
    int unframedBytes = 0;
    // From the switch to the new adapter until its object is wired: the old object's router may
    // still deliver what it sent before it was cut off.
    bool switching = false;
    // A Connect may still switch to the new adapter. Once the connection is ended (Disconnect, no
    // answer, the port missing), a probe time-out already on its way must not reopen the port.
    bool switchWanted = false;
    QString stateIconPath;
    QString lastStateIconPath;
    // The hidden dialog opens once the odometer type and CAN setting have had their second to
    // answer, and behind the answers that came in it.
    AnswerWait *odoTypeTimer = nullptr;
    // The save road's waits for the controller's and the adapter's versions; each counts from when
    // its question has left the paced sender. The adapter's bounds the save, so that a silent
    // adapter ends it.
    AnswerWait *fwTimer = nullptr;
    AnswerWait *dongleFwTimer = nullptr;
    Ui::MainWindow *ui;
    bool menuShown = false;
    QString fwVersionText;
    QString switchVersionText;
    bool saving = false;   // the save road is under way
    // Which answer the save road waits for: each step runs once, so late or repeated answers
    // cannot send the adapter query twice or open a second save dialog.
    enum class SaveStep { Idle, ControllerVersion, AdapterVersion };
    SaveStep saveStep = SaveStep::Idle;
    // Set by the page policy's reports: the Disconnect action is offered. The File actions that
    // need a device are enabled only then.
    bool connected = false;
    // The status line's text from before an update run said it holds page changes.
    QString statusBeforeRun;
    // "Read all" clicks whose reads have not all gone out yet.
    int readAllsPending = 0;
};
