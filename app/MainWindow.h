#pragma once
// MainWindow: menus, toolbar and status line around the navigation bar and
// the page stack; owns the adapter facade and the dialogs, follows the connection state, watches
// whether the adapter still answers and takes the replies that the router sends to the window.

#include <QByteArray>
#include <QMainWindow>
#include <QString>

class AnimationContent;
class AnimationTitle;
class ConfigDataDialog;
class Dongle;
class QAction;
class QActionGroup;
class QResizeEvent;
class QTimer;
class RecordDialog;
class VersionDialog;

namespace Ui { class MainWindow; }

class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    // The answer watch: this long without any frame from the adapter marks it silent.
    static constexpr int AnswerWatchMs = 5000;
    // Height of the status line above the navigation bar.
    static constexpr int StatusLineHeight = 24;

    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    AnimationContent *GetAnimationContent() const { return animationContent; }
    AnimationTitle *GetAnimationTitle() const { return animationTitle; }
    Dongle *GetDongle() const { return dongle; }
    RecordDialog *GetRecordDialog() const { return recordDialog; }
    VersionDialog *GetVersionDialog() const { return versionDialog; }
    ConfigDataDialog *GetConfigDataDialog() const { return configDataDialog; }
    // The resource path of the answer-state icon now on the version action.
    QString GetStateIconPath() const { return lastStateIconPath; }
    // True while the Disconnect action is offered, i.e. the port is open.
    bool IsConnected() const { return connected; }

signals:
    void PostWriteByteWithStr(QString str);
    void PostWriteWithStrOneParam(QString str, QByteArray para1);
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
    void GetFileMentEnable(int i);
    void MenuShow();
    void MenuHide();
    void GetDongleFWByte(QByteArray byte);
    void GetJumpProtocalState();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void Init();
    // The six File actions: Load from file, Save to file, Read all | Write all | Clear trip, Read
    // config data.
    void SetFileActions(bool loadSaveRead, bool writeAll, bool clearTripConfig);
    void ApplyCanBitRate(const QByteArray &data);
    void SetStateIcon(const QString &path);

    RecordDialog *recordDialog = nullptr;
    QActionGroup *presetGroup = nullptr;
    VersionDialog *versionDialog = nullptr;
    Dongle *dongle = nullptr;
    AnimationTitle *animationTitle = nullptr;
    AnimationContent *animationContent = nullptr;
    ConfigDataDialog *configDataDialog = nullptr;
    QTimer *answerWatchTimer = nullptr;
    QString stateIconPath;
    QString lastStateIconPath;
    Ui::MainWindow *ui;
    bool menuShown = false;
    bool saving = false;   // the save road is under way
    // Set by the page policy's reports: the Disconnect action is offered. The File actions that
    // need a device are enabled only then.
    bool connected = false;
};
