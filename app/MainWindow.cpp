#include "MainWindow.h"
#include "ui_MainWindow.h"

#include "AnimationContent.h"
#include "AnimationTitle.h"
#include "BaseContentWidgets.h"
#include "ByteHelpers.h"
#include "CombineKey.h"
#include "CommandSettings.h"
#include "ConfigCnf.h"
#include "ConfigDataDialog.h"
#include "Dongle.h"
#include "Globals.h"
#include "InstallSettings.h"
#include "JsonHandle.h"
#include "OptionsFile.h"
#include "PortLister.h"
#include "Protocal20.h"
#include "RecordDialog.h"
#include "ReplyRecord.h"
#include "RunningJobs.h"
#include "Seams.h"
#include "SecretDialog.h"
#include "SerialInfoStruct.h"
#include "SerialSettings.h"
#include "TorvaneResources.h"
#include "UpdateWidget.h"
#include "VersionDialog.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QKeyEvent>
#include <QLayout>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QTimer>
#include <QtEndian>

namespace {
const QString AnsweringIcon = QStringLiteral(":/Image/LOGO4");
const QString SilentIcon = QStringLiteral(":/Image/LOGO5");

// The replies the window takes, tested in this order; an identifier matches in its
// normal or its second-controller form. A matching identifier whose condition fails ends the
// search, so it is never taken for the bit-rate answer.
enum class When { Always, MenuShown, Saving };
enum class Take { Record, MFWeaking, MF2Weaking, ODOType, MaxCurrentLimit, CANSetting, ControllerVersion };
struct ReplyRow {
    quint32 id;
    When when;
    Take take;
};
const ReplyRow ReplyRows[] = {
    {0x1E5, When::Always, Take::MFWeaking},
    {0x1E7, When::Always, Take::MF2Weaking},
    {0x190, When::Always, Take::Record},
    {0x191, When::Always, Take::Record},
    {0x196, When::Always, Take::Record},
    {0x197, When::Always, Take::Record},
    {0x198, When::Always, Take::Record},
    {0x1D9, When::MenuShown, Take::ODOType},
    {0x224, When::Always, Take::MaxCurrentLimit},
    {0x149, When::MenuShown, Take::CANSetting},
    {0x110, When::Saving, Take::ControllerVersion},
};
constexpr quint8 CanBitRateAnswer = 0x20;

// The field-weakening values travel as unsigned 32-bit little-endian numbers in units of 2^-20.
double Weaking(const QByteArray &data)
{
    return qFromLittleEndian<quint32>(data.constData()) / 1048576.0;
}

constexpr int CommandPauseMs = 10;
constexpr int SaveStepPauseMs = 200;
constexpr int HiddenReadPauseMs = 100;

// The window's jobs, by the names the technician knows them by.
const QString SaveJob = QStringLiteral("Save to file");
const QString ReadAllJob = QStringLiteral("Read all");
const QString WriteAllJob = QStringLiteral("Write all");
const QString HiddenJob = QStringLiteral("Hidden function");
} // namespace

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
    , ui(new Ui::MainWindow)
{
    TorvaneInitResources();
    ui->setupUi(this);
    qRegisterMetaType<SerialInfoStruct>("SerialInfoStruct");
    // The one place that sets the level: the installation's (1, the shipped level, unless set).
    PermissionLevel = InstallSettings::Instance().UserLevel();
    setWindowTitle(ProductName);
    Init();

    dongle = new Dongle(this);
    connect(dongle, &Dongle::PostPortMissing, this, &MainWindow::GetPortMissing);
    connect(dongle, &Dongle::PostConnectFailed, this, &MainWindow::GetConnectFailed);
    connect(dongle, &Dongle::PostProtocalReady, this, [this] {
        switching = false;
        PacedSender::Instance().SetPaused(false);
    });
    dongle->Initial();
    dongle->SetPermission(PermissionLevel, this);

    animationContent->InitPages();
    connect(animationTitle, &AnimationTitle::SetWidgetContentChanged, animationContent->GetStackedWidget(),
            &QStackedWidget::setCurrentIndex);
    connect(animationTitle, &AnimationTitle::SetWidgetContentChanged, animationContent,
            &AnimationContent::CurrentWidgetIndexChanged);
    connect(animationContent->GetUpdateWidget(), &UpdateWidget::PostRunActive, this, &MainWindow::SetUpdateRunning);
    connect(animationTitle, &AnimationTitle::PostChangeHeld, this, &MainWindow::ChangeHeldDuringUpdate);

    versionDialog = new VersionDialog(this);
}

MainWindow::~MainWindow()
{
    // Nothing queued for this window's connection outlives it, and no job of it either.
    EndJobs();
    PacedSender::Instance().CancelAll();
    PacedSender::Instance().SetPaused(false);
    // The adapter's threads end before the pages and dialogs they deliver to.
    delete dongle;
    dongle = nullptr;
    delete ui;
}

void MainWindow::Init()
{
    saving = false;
    stateIconPath = lastStateIconPath = SilentIcon;

    recordDialog = new RecordDialog(this);
    recordDialog->InitWidget();
    connect(this, &MainWindow::PostByteToRecord, recordDialog, &RecordDialog::GetResultByte);

    answerWatchTimer = new QTimer(this);
    connect(answerWatchTimer, &QTimer::timeout, this, &MainWindow::CheckConnectTimeout);
    answerWatchTimer->start(AnswerWatchMs);
    connectWatch = new QTimer(this);
    connectWatch->setSingleShot(true);
    connect(connectWatch, &QTimer::timeout, this, &MainWindow::CheckConnectAnswer);
    odoTypeTimer = new AnswerWait(this, [this] { ODOTypeTimeout(); });
    fwTimer = new AnswerWait(this, [this] { CheckFWTimout(); });
    dongleFwTimer = new AnswerWait(this, [this] { CheckDongleFWTimeout(); });

    combineKey = new CombineKey(this);
    secretDialog = new SecretDialog(this);
    connect(secretDialog, &SecretDialog::PostJumpProtocalState, this, &MainWindow::GetJumpProtocalState);
    configDataDialog = new ConfigDataDialog(this);

    menuShown = false;
    connect(ui->menuFile, &QMenu::aboutToShow, this, &MainWindow::MenuShow);
    connect(ui->menuFile, &QMenu::aboutToHide, this, &MainWindow::MenuHide);
    ui->menuFile->installEventFilter(this);
    centralWidget()->installEventFilter(this);

    connect(ui->actionLoad_from_file, &QAction::triggered, this, &MainWindow::LoadFromFileClicked);
    connect(ui->actionSave_to_file, &QAction::triggered, this, &MainWindow::SaveToFileClicked);
    connect(ui->actionRead_all, &QAction::triggered, this, &MainWindow::ReadAllClicked);
    connect(ui->actionWrite_all, &QAction::triggered, this, &MainWindow::WriteAllClicked);
    connect(ui->actionCLear_trip, &QAction::triggered, this, &MainWindow::ClearTripClicked);
    connect(ui->actionRead_config_data, &QAction::triggered, this, &MainWindow::ReadConfigDataClicked);
    connect(ui->actionHead_Light_On, &QAction::triggered, this, &MainWindow::HeadLightOnClicked);
    connect(ui->actionHead_Light_Off, &QAction::triggered, this, &MainWindow::HeadLightOffClicked);
    connect(ui->actionTail_Light_On, &QAction::triggered, this, &MainWindow::TailLightOnClicked);
    connect(ui->actionTail_Light_Off, &QAction::triggered, this, &MainWindow::TailLightOffClicked);
    connect(ui->action_DL_OFF, &QAction::triggered, this, &MainWindow::DirectionalLightOffClicked);
    connect(ui->action_DL_Right_signal, &QAction::triggered, this, &MainWindow::DirectionalLightRightClicked);
    connect(ui->action_DL_Left_signal, &QAction::triggered, this, &MainWindow::DirectionalLightLeftClicked);
    connect(ui->action_DL_Emergency_flashers, &QAction::triggered, this, &MainWindow::DirectionalLightEmergencyClicked);
    connect(ui->actionHorn_On, &QAction::triggered, this, &MainWindow::HornOnClicked);
    connect(ui->actionHorn_Off, &QAction::triggered, this, &MainWindow::HornOffClicked);
    connect(ui->action1A_iPH, &QAction::triggered, this, &MainWindow::iPH1AClicked);
    connect(ui->action3A_iPH, &QAction::triggered, this, &MainWindow::iPH3AClicked);
    connect(ui->action5A_iPH, &QAction::triggered, this, &MainWindow::iPH5AClicked);

    presetGroup = new QActionGroup(this);
    presetGroup->setExclusive(true);
    presetGroup->addAction(ui->action1A_iPH);
    presetGroup->addAction(ui->action3A_iPH);
    presetGroup->addAction(ui->action5A_iPH);
    connect(ui->actionWake_up, &QAction::triggered, this, &MainWindow::WakeupClicked);
    connect(ui->actionShut_down, &QAction::triggered, this, &MainWindow::ShutdownClicked);
    connect(ui->actionUnlock, &QAction::triggered, this, &MainWindow::Unlocklicked);
    connect(ui->actionLock, &QAction::triggered, this, &MainWindow::LockClicked);
    connect(ui->actionShip_mode, &QAction::triggered, this, &MainWindow::ShipModeClicked);

    setMinimumSize(800, 768);

    connect(ui->actionNormal, &QAction::triggered, this, &MainWindow::NormalClicked);
    connect(ui->actionBravik, &QAction::triggered, this, &MainWindow::BravikClicked);
    ui->actionNormal->setVisible(false);
    ui->actionBravik->setVisible(false);
    connect(ui->actionJumpProtocalKVO, &QAction::triggered, this, &MainWindow::JumpToProtocalKVOClicked);
    ui->actionJumpProtocalKVO->setVisible(false);
    connect(ui->actionValues, &QAction::triggered, this, &MainWindow::RecordValuesClicked);
    connect(ui->actionClear, &QAction::triggered, this, &MainWindow::RecordClearClicked);

    ui->toolBar->layout()->setSpacing(8);

    animationTitle = ui->widget;
    animationContent = ui->widget_2;
    animationTitle->Init();
    animationContent->Init();

    ui->statusEdit->move(0, 0);
    ui->statusEdit->resize(width(), StatusLineHeight);
    animationTitle->move(0, StatusLineHeight);
    animationTitle->resize(animationTitle->minimumSize());
    connect(animationTitle, &AnimationTitle::SetFileMenuEnable, this, &MainWindow::GetFileMentEnable);
    animationContent->move(0, StatusLineHeight + animationTitle->height());
    animationContent->resize(animationContent->minimumSize());

    ui->statusEdit->setText(QStringLiteral("Not Connect"));

    connect(ui->actionConnect, &QAction::triggered, this, &MainWindow::ConnectionClicked);
    connect(ui->actionDisconnect, &QAction::triggered, this, &MainWindow::DisconnectionClicked);
    connect(ui->actionSetting, &QAction::triggered, this, &MainWindow::SettingClicked);
    connect(ui->actioneraser, &QAction::triggered, this, &MainWindow::ClearClicked);

    connect(ui->actionJunpVelk, &QAction::triggered, this, &MainWindow::JumpVelk);
    ui->actionJunpVelk->setVisible(false);
    const QStringList productParts = ProductName.split(QLatin1Char('_'), Qt::KeepEmptyParts);
    if (productParts.size() >= 2 && productParts.at(1) == QLatin1String("VELK"))
        ui->actionJunpVelk->setVisible(true);

    connect(ui->actionJumpProtocal, &QAction::triggered, this, &MainWindow::JumpToProtocalClicked);
    ui->actionJumpProtocal->setVisible(false);

    GetJumpProtocalState();

    connect(ui->actionversion, &QAction::triggered, this, &MainWindow::VersionClicked);

    ui->actionBaudrate->setIconText(QStringLiteral("Baud rate: Not connect"));

    jsonHandle = new JsonHandle(this);
    ReadPresetFile();
}

// --- connection state ------------------------------------------------------------

void MainWindow::ConnectionClicked(bool)
{
    // Another bike may be behind the adapter now: its generation is unknown until it answers, and
    // nothing meant for the last connection goes out on this one.
    ControllerGenerationR = false;
    // A job begun since the last connection ended (the hidden key sequence typed meanwhile) has no
    // connection to belong to.
    EndJobs();
    // Commands given while the protocol object is built go out once it can take them.
    PacedSender::Instance().SetPaused(true);
    // The adapter's answer is watched from when the port has opened (GetConnectStatus).
    connectWatch->stop();
    awaitingAnswer = true;
    unframedBytes = 0;
    switching = false;
    switchWanted = true;
    dongle->ConnectProtocal(1, this);
    dongle->Connect(true);
    animationContent->ResetToFirst();
    emit dongle->PostRemoveAllByteUnit();
    animationContent->SetDongle(dongle);
}

void MainWindow::GetChangeToProtocal()
{
    if (!switchWanted)
        return;
    PacedSender::Instance().SetPaused(true);
    // Counted again once the new adapter's port has opened; what the old adapter's port got does not
    // make the new adapter an answering one.
    connectWatch->stop();
    awaitingAnswer = true;
    switching = true;
    dongle->ConnectProtocal(0, this);
    dongle->Connect(false);
    emit dongle->PostRemoveAllByteUnit();
    animationContent->SetDongle(dongle);
}

void MainWindow::DisconnectionClicked(bool)
{
    if (UpdateRunning() && !AbandonUpdateConfirmed())
        return;
    switchWanted = false;
    // Every job ends with the click: a flash sends no further frame while the port closes.
    const QStringList lines = EndJobs();
    dongle->DisConnect();
    TellJobsCut(QString(), lines);
}

QStringList MainWindow::EndJobs()
{
    // What is queued goes first, so that a job's end (an update releasing the bus) lets nothing
    // queued behind it out; then each job ends as its owner ends it, sending nothing.
    PacedSender::Instance().CancelAll();
    QStringList lines;
    for (const QString &name : RunningJobs::Instance().CutAll())
        lines << RunningJobs::CutLine(name);
    PacedSender::Instance().CancelAll();
    readAllsPending = 0;
    return lines;
}

void MainWindow::TellJobsCut(const QString &lead, const QStringList &lines)
{
    if (lead.isEmpty() && lines.isEmpty())
        return;
    if (lead.isEmpty()) {
        Seams::Warning(this, QStringLiteral("Connection ended"), lines.join(QLatin1Char('\n')));
        return;
    }
    const QString text = lines.isEmpty() ? lead : lead + QStringLiteral("\n\n") + lines.join(QLatin1Char('\n'));
    Seams::Warning(this, QStringLiteral("Error"), text);
}

void MainWindow::GetConnectStatus(bool connect, bool disconnect, bool showContent)
{
    connected = disconnect;
    const QString notConnected = QStringLiteral("Baud rate: Not Connect");
    // Without a connection, what is still queued (a sequence, a timed step) has nowhere to go, and
    // every job it carried ends; they are told of once the state change is through.
    if (!disconnect) {
        const QStringList lines = EndJobs();
        PacedSender::Instance().SetPaused(false);
        connectWatch->stop();
        awaitingAnswer = false;
        switching = false;
        // A run's end must not bring back the text of a connection that is gone.
        statusBeforeRun = QString();
        if (!lines.isEmpty())
            QTimer::singleShot(0, this, [this, lines] { TellJobsCut(QString(), lines); });
    } else if (awaitingAnswer) {
        // The port is open: the adapter has ConnectAnswerMs to say anything.
        connectWatch->start(ConnectAnswerMs);
    }
    if (connect) {
        if (PermissionLevel == 0 || PermissionLevel == 1)
            SetFileActions(false, false, false);
        ui->statusEdit->setText(QStringLiteral("Not connect"));
        ui->actionBaudrate->setIconText(notConnected);
        emit dongle->PostRemoveAllByteUnit();
    } else {
        ui->statusEdit->setText(notConnected);
        ui->actionBaudrate->setIconText(notConnected);
        // The reset and an Apply without a port also arrive here; without an open port nothing
        // that reads or writes the device is offered.
        if (PermissionLevel == 1 || (PermissionLevel == 0 && !connected))
            SetFileActions(false, false, false);
        else if (PermissionLevel == 0)
            SetFileActions(true, false, true);
    }
    ui->actionConnect->setEnabled(connect);
    ui->actionDisconnect->setEnabled(disconnect);
    if (showContent) {
        animationTitle->ShowTitle();
        animationContent->ShowContent();
        GetJumpProtocalState();
    } else {
        animationTitle->HideTitle();
        animationContent->HideContent();
    }
}

void MainWindow::GetToConnectStatus()
{
    // What the old adapter's router sent before the switch reached it arrives until the new object
    // is wired: it is no answer of the new adapter's.
    if (!switching) {
        connectWatch->stop();
        awaitingAnswer = false;
    }
    answerWatchTimer->start(AnswerWatchMs);
    SetStateIcon(AnsweringIcon);
}

void MainWindow::CheckConnectAnswer()
{
    // An open port with nothing answering behind it is no connection: the pages go, Connect
    // comes back, and the user learns which port to look at.
    switchWanted = false;
    const QStringList lines = EndJobs();
    dongle->DisConnect();
    // Bytes that made no frame are an answer all the same: the adapter is not called silent then.
    const QString port = CurrentPortName();
    TellJobsCut(unframedBytes > 0 ? AdapterUnreadableText(port, unframedBytes) : AdapterSilentText(port, ConnectAnswerMs / 1000),
                lines);
}

void MainWindow::GetUnframedBytes(int count)
{
    if (awaitingAnswer)
        unframedBytes += count;
}

void MainWindow::GetProbeAnsweredLate()
{
    // A slow old adapter is taken rather than refused: the probe's second stays the first guess, and
    // its answer is the answer the watch waits for. Its port opens without a second probe, and
    // nothing switches again.
    if (!switchWanted)
        return;
    switchWanted = false;
    switching = false;
    GetToConnectStatus();
    PacedSender::Instance().SetPaused(true);
    dongle->ConnectProtocal(1, this);
    dongle->Connect(false);
    emit dongle->PostRemoveAllByteUnit();
    animationContent->SetDongle(dongle);
}

void MainWindow::GetConnectFailed(QString text)
{
    // The connection is already back to Connect; the user learns why the click did nothing.
    switchWanted = false;
    Seams::Warning(this, QStringLiteral("Error"), text);
}

void MainWindow::GetPortMissing(QString port)
{
    // Reported every second while the port is missing; only the first report ends a connection.
    if (!connected)
        return;
    connectWatch->stop();
    switchWanted = false;
    // The jobs end before the box: it names them, and nothing of them goes on while it is open.
    const QStringList lines = EndJobs();
    dongle->DisConnect();
    const SystemPortLister lister;
    TellJobsCut(PortMissingText(port, WhyPortMissing(port, lister)), lines);
}

void MainWindow::CheckConnectTimeout() { SetStateIcon(SilentIcon); }

void MainWindow::SetStateIcon(const QString &path)
{
    stateIconPath = path;
    if (stateIconPath != lastStateIconPath)
        ui->actionversion->setIcon(QIcon(stateIconPath));
    lastStateIconPath = stateIconPath;
}

void MainWindow::GetResultByte(QByteArray byte)
{
    if (PacedSender::Instance().Hold(this, [this, byte] { GetResultByte(byte); }))
        return;
    // Every router delivers 14-byte records; anything shorter is not a record.
    if (!ReplyRecord::HasLength(byte, ReplyRecord::MainWindowLength))
        return;
    const quint32 id = ReplyRecord::MainWindowIdentifier(byte);
    for (const ReplyRow &row : ReplyRows) {
        if (!ReplyRecord::IsEither(id, row.id))
            continue;
        const bool holds = row.when == When::Always || (row.when == When::MenuShown && menuShown)
            || (row.when == When::Saving && saving);
        if (!holds)
            return;
        const QByteArray data = ReplyRecord::MainWindowData(byte);
        switch (row.take) {
        case Take::Record:
            emit PostByteToRecord(byte);
            break;
        case Take::MFWeaking:
            secretDialog->SetMFWeaking(quint8(data.at(4)) == 1, Weaking(data));
            break;
        case Take::MF2Weaking:
            secretDialog->SetMF2Weaking(Weaking(data));
            break;
        case Take::ODOType:
            secretDialog->SetODOType(quint8(data.at(0)));
            break;
        case Take::MaxCurrentLimit:
            secretDialog->SetMaxCurrentLimit(quint8(data.at(0)));
            break;
        case Take::CANSetting:
            secretDialog->SetCANSetting(quint8(data.at(1)));
            break;
        case Take::ControllerVersion:
            // The record may carry further bytes; the version is always its last eight.
            if (saveStep == SaveStep::ControllerVersion) {
                fwTimer->Stop();
                fwVersionText = VersionText(byte.right(8));
                AskAdapterVersion();
            }
            break;
        }
        return;
    }
    if (ReplyRecord::MainWindowCommand(byte) == CanBitRateAnswer)
        ApplyCanBitRate(ReplyRecord::MainWindowData(byte));
}

void MainWindow::ApplyCanBitRate(const QByteArray &data)
{
    // The same codes as the stored setting's: 0..4, anything else "UnKnow".
    const QString code = QStringLiteral("%1").arg(quint8(data.at(0)), 2, 16, QLatin1Char('0')).toUpper();
    const QString text = Protocal20::CanBaudLabel(code);
    SetCurrentCanBaudText(text);
    const QString shown = QStringLiteral("Baud rate: ") + text;
    ui->statusEdit->setText(shown);
    ui->actionBaudrate->setIconText(shown);
    animationContent->SetOptionalWidgetsVisible(true);
}

// --- save road ----------------------------------------------------------------------------------

void MainWindow::SaveToFileClicked(bool)
{
    if (HeldByRun())
        return;
    fwVersionText.clear();
    switchVersionText.clear();
    saving = true;
    saveStep = SaveStep::ControllerVersion;
    dongleFwTimer->Stop();
    RunningJobs::Instance().Begin(this, SaveJob, RunningJobs::Kind::Plain, [this] { EndSave(); });
    // Behind whatever is still going out (a "Read all"): the wait counts from the question.
    SendCommand(QStringLiteral("ReadFWVersion"));
    fwTimer->StartWhenSent(FwWaitMs);
    WaitPaced(SaveStepPauseMs);
}

void MainWindow::CheckFWTimout()
{
    fwTimer->Stop();
    if (!saving || saveStep != SaveStep::ControllerVersion)
        return;
    fwVersionText.clear();
    AskAdapterVersion();
}

void MainWindow::AskAdapterVersion()
{
    saveStep = SaveStep::AdapterVersion;
    SendCommand(QStringLiteral("InitialMCWakeup"), QByteArray(), SaveStepPauseMs);
    SendAsNamed(QStringLiteral("InitialCheckDongleFW"), QByteArray(), PacedSender::NoGap);
    dongleFwTimer->StartWhenSent(DongleFwWaitMs);
    WaitPaced(SaveStepPauseMs);
}

void MainWindow::GetDongleFWByte(QByteArray byte)
{
    if (PacedSender::Instance().Hold(this, [this, byte] { GetDongleFWByte(byte); }))
        return;
    // Only the save road asks for the adapter's firmware; any other answer is ignored.
    if (!saving || saveStep != SaveStep::AdapterVersion || byte.size() < 8)
        return;
    dongleFwTimer->Stop();
    switchVersionText = VersionText(byte.right(8));
    const QJsonObject version{
        {QStringLiteral("Torvane version"), versionDialog->GetVersionText()},
        {QStringLiteral("FW version"), fwVersionText.isEmpty() ? QStringLiteral("Unknow") : fwVersionText},
        {QStringLiteral("Switch version"), switchVersionText},
    };
    jsonHandle->SetVersionJson(QJsonDocument(version).toJson(QJsonDocument::Indented));
    for (BaseContentWidgets *page : StackedPages())
        page->GetConfigData(this, QString());
    // The road ends before the dialog opens: an answer that arrives while it is open starts nothing.
    EndSave();
    jsonHandle->SaveFile();
}

void MainWindow::EndSave()
{
    fwTimer->Stop();
    dongleFwTimer->Stop();
    saving = false;
    saveStep = SaveStep::Idle;
    RunningJobs::Instance().Done(this, SaveJob);
}

void MainWindow::CheckDongleFWTimeout()
{
    if (!saving || saveStep != SaveStep::AdapterVersion)
        return;
    EndSave();
    Seams::Warning(this, QStringLiteral("Error"),
                   QStringLiteral("The adapter did not report its firmware version: the configuration file was not saved."));
}

void MainWindow::GetBasicSettingConfig(QByteArray json) { jsonHandle->SetBasicSettingJson(json); }

void MainWindow::GetBikeAssistanceConfig(QByteArray json) { jsonHandle->SetBikeAssistanceJson(json); }

void MainWindow::GetRidingFeelingConfig(QByteArray json) { jsonHandle->SetRidingFeelingJson(json); }

// --- read all, write all, load ------------------------------------------------------------------

QObject *MainWindow::HostHiddenFunctions() { return secretDialog; }

QObject *MainWindow::HostPacedSender() { return &PacedSender::Instance(); }

QList<QWidget *> MainWindow::HostStackedPages()
{
    QList<QWidget *> pages;
    const QStackedWidget *stack = animationContent ? animationContent->GetStackedWidget() : nullptr;
    for (int i = 0; stack && i < stack->count(); ++i)
        pages << stack->widget(i);
    return pages;
}

QList<BaseContentWidgets *> MainWindow::StackedPages() const
{
    QList<BaseContentWidgets *> pages;
    const QStackedWidget *stack = animationContent->GetStackedWidget();
    for (int i = 0; i < stack->count(); ++i)
        if (auto *page = qobject_cast<BaseContentWidgets *>(stack->widget(i)))
            pages << page;
    return pages;
}

void MainWindow::ReadAllClicked(bool)
{
    if (HeldByRun())
        return;
    ++readAllsPending;
    RunningJobs::Instance().Begin(this, ReadAllJob, RunningJobs::Kind::Plain, {});
    for (BaseContentWidgets *page : StackedPages())
        page->ReadAllGroups();
    // Offered once the read commands have gone out.
    AfterPaced([this] {
        ui->actionWrite_all->setEnabled(true);
        if (--readAllsPending <= 0) {
            readAllsPending = 0;
            RunningJobs::Instance().Done(this, ReadAllJob);
        }
    });
}

void MainWindow::WriteAllClicked(bool)
{
    if (HeldByRun())
        return;
    RunningJobs::Instance().Begin(this, WriteAllJob, RunningJobs::Kind::Plain, {});
    for (BaseContentWidgets *page : StackedPages()) {
        page->WriteAllGroups();
        PacedSender::Instance().Queue(this, {}, CommandPauseMs);
    }
    ui->actionWrite_all->setEnabled(false);
    // Write all cannot be clicked again before its writes have gone out: one job at a time.
    AfterPaced([this] { RunningJobs::Instance().Done(this, WriteAllJob); });
}

void MainWindow::LoadFromFileClicked(bool)
{
    if (HeldByRun())
        return;
    // A cancelled dialog, an unreadable file or a text that is no configuration file leaves every
    // page as it was.
    const QString text = jsonHandle->LoadFile();
    if (!text.isEmpty()) {
        if (!JsonHandle::RootOf(text.toUtf8())) {
            Seams::Warning(this, QStringLiteral("Error"),
                           QStringLiteral("The file is not a configuration file; nothing was loaded."));
        } else {
            for (BaseContentWidgets *page : StackedPages())
                page->SetConfigData(text);
        }
    }
    ui->actionWrite_all->setEnabled(true);
}

void MainWindow::ClearTripClicked(bool)
{
    if (HeldByRun())
        return;
    if (auto *page = qobject_cast<BaseContentWidgets *>(animationContent->GetStackedWidget()->currentWidget()))
        page->ClearTrip();
}

void MainWindow::ReadConfigDataClicked(bool)
{
    if (HeldByRun())
        return;
    if (auto *page = qobject_cast<BaseContentWidgets *>(animationContent->GetStackedWidget()->currentWidget()))
        page->ReadConfigData();
}

// --- direct commands ----------------------------------------------------------------------------

void MainWindow::SendCommand(QString name, QByteArray param, int gapMs)
{
    if (BravikMode)
        name += QLatin1String("-BRAVIK");
    SendAsNamed(name, param, gapMs);
}

void MainWindow::SendAsNamed(const QString &name, const QByteArray &param, int gapMs)
{
    PacedSender::Instance().QueueCommand(
        this, name, param, gapMs, [this](const QString &n) { emit PostWriteByteWithStr(n, QPrivateSignal()); },
        [this](const QString &n, const QByteArray &p) { emit PostWriteWithStrOneParam(n, p, QPrivateSignal()); });
}

void MainWindow::WaitPaced(int ms) { PacedSender::Instance().Queue(this, {}, ms); }

void MainWindow::AfterPaced(std::function<void()> act)
{
    PacedSender::Instance().Queue(this, std::move(act), PacedSender::NoGap);
}

void MainWindow::SendInOrder(const QStringList &names, int pauseMs)
{
    if (HeldByRun() || !CommandSettings::Confirm(this, names))
        return;
    for (const QString &name : names)
        SendCommand(name, QByteArray(), pauseMs);
}

void MainWindow::SendDirectState(const QString &name, quint8 state)
{
    if (HeldByRun())
        return;
    const std::optional<QByteArray> marker = InstallSettings::Instance().Require(Setting::DirectMarker);
    if (!marker) {
        CommandSettings::ReportMissing(this, Setting::DirectMarker);
        return;
    }
    QByteArray param(8, '\0');
    param[0] = char(state);
    param[7] = marker->at(0);
    SendCommand(name, param);
}

bool MainWindow::EmitDirect(const QString &name, int gapMs)
{
    if (HeldByRun() || !CommandSettings::Confirm(this, {name}))
        return false;
    SendAsNamed(name, QByteArray(), gapMs);
    return true;
}

void MainWindow::HeadLightOnClicked(bool) { SendDirectState(QStringLiteral("InitialWRHeadLightControl"), 1); }
void MainWindow::HeadLightOffClicked(bool) { SendDirectState(QStringLiteral("InitialWRHeadLightControl"), 0); }
void MainWindow::TailLightOnClicked(bool) { SendDirectState(QStringLiteral("InitialWRTailLightControl"), 1); }
void MainWindow::TailLightOffClicked(bool) { SendDirectState(QStringLiteral("InitialWRTailLightControl"), 0); }
void MainWindow::DirectionalLightOffClicked(bool) { SendDirectState(QStringLiteral("InitialWRDayLightControl"), 0); }
void MainWindow::DirectionalLightRightClicked(bool) { SendDirectState(QStringLiteral("InitialWRDayLightControl"), 1); }
void MainWindow::DirectionalLightLeftClicked(bool) { SendDirectState(QStringLiteral("InitialWRDayLightControl"), 2); }
void MainWindow::DirectionalLightEmergencyClicked(bool) { SendDirectState(QStringLiteral("InitialWRDayLightControl"), 3); }
void MainWindow::HornOnClicked(bool) { SendDirectState(QStringLiteral("InitialWRHornControl"), 1); }
void MainWindow::HornOffClicked(bool) { SendDirectState(QStringLiteral("InitialWRHornControl"), 0); }

void MainWindow::WakeupClicked(bool) { SendInOrder({QStringLiteral("InitialMCWakeupByte")}, CommandPauseMs); }
void MainWindow::ShutdownClicked(bool) { SendInOrder({QStringLiteral("InitialMCShutDownByte")}, CommandPauseMs); }
void MainWindow::Unlocklicked(bool) { SendInOrder({QStringLiteral("InitialMCUnlockByte")}, CommandPauseMs); }
void MainWindow::LockClicked(bool) { SendInOrder({QStringLiteral("InitialMCLockByte")}, CommandPauseMs); }
void MainWindow::ShipModeClicked(bool) { SendInOrder({QStringLiteral("InitialRDBMSShipMode")}, CommandPauseMs); }

void MainWindow::RecordValuesClicked(bool)
{
    if (HeldByRun())
        return;
    SendInOrder({QStringLiteral("InitialMaxValue1"), QStringLiteral("InitialMaxValue2"),
                 QStringLiteral("InitialErrorMemory1"), QStringLiteral("InitialErrorMemory2"),
                 QStringLiteral("InitialErrorMemory3")},
                CommandPauseMs);
    recordDialog->exec();
}

void MainWindow::RecordClearClicked(bool)
{
    SendInOrder({QStringLiteral("InitialClearMaxValue"), QStringLiteral("InitialClearErrorMemory")}, CommandPauseMs);
}

void MainWindow::JumpVelk() { EmitDirect(QStringLiteral("JUMPVELK")); }

void MainWindow::JumpToProtocalClicked(bool) { EmitDirect(QStringLiteral("JumpToProtocal"), CommandPauseMs); }

void MainWindow::JumpToProtocalKVOClicked(bool)
{
    if (HeldByRun())
        return;
    const QString target = ui->actionJumpProtocalKVO->statusTip();
    if (target == QLatin1String("KVO")) {
        JumpToProtocalClicked(false);
    } else if (target == QLatin1String("Cadmer")) {
        if (!EmitDirect(QStringLiteral("InitialEnterQuveProtocal"), CommandPauseMs))
            return;
        // The maker's protocol runs at 250 kbit/s (code 2).
        SendAsNamed(QStringLiteral("SetBaudRate"), QByteArray(1, '\x02'), CommandPauseMs);
    }
}

// The toggles keep exactly one of "1st" and "2nd" checked; the checked one is the controller the
// following commands address.
void MainWindow::NormalClicked(bool)
{
    if (!ui->actionNormal->isChecked())
        ui->actionNormal->setChecked(true);
    else
        ui->actionBravik->setChecked(false);
    BravikMode = false;
}

void MainWindow::BravikClicked(bool)
{
    if (!ui->actionBravik->isChecked())
        ui->actionBravik->setChecked(true);
    else
        ui->actionNormal->setChecked(false);
    BravikMode = true;
}

// --- driving-current presets ----------------------------------------------------------------------

void MainWindow::GetSettingsNotSaved(QString text)
{
    Seams::Warning(this, QStringLiteral("Error"), text);
}

void MainWindow::GetPortNotOpened(QString text)
{
    Seams::Warning(this, QStringLiteral("Error"), text);
}

void MainWindow::ReadPresetFile()
{
    ConfigCnf::EnsureExists();
    ShowStoredPreset();
}

void MainWindow::ShowStoredPreset()
{
    switch (ConfigCnf::ReadPreset().value_or(0)) {
    case 1:
        ui->action1A_iPH->setChecked(true);
        break;
    case 3:
        ui->action3A_iPH->setChecked(true);
        break;
    case 5:
        ui->action5A_iPH->setChecked(true);
        break;
    default:
        break;
    }
}

// Nothing is sent: the service page's no-load test reads the file itself. A file that cannot be
// written keeps its preset, and the menu shows that one again.
void MainWindow::ChoosePreset(int amperes)
{
    QString reason;
    if (ConfigCnf::WritePreset(amperes, ConfigCnf::DefaultPath(), &reason))
        return;
    Seams::Warning(this, QStringLiteral("Error"),
                   QStringLiteral("The preset file \"%1\" could not be written (%2); the preset was not changed.")
                       .arg(QDir::toNativeSeparators(ConfigCnf::DefaultPath()), reason));
    ShowStoredPreset();
}

void MainWindow::iPH1AClicked(bool) { ChoosePreset(1); }
void MainWindow::iPH3AClicked(bool) { ChoosePreset(3); }
void MainWindow::iPH5AClicked(bool) { ChoosePreset(5); }

void MainWindow::GetJumpProtocalState()
{
    using namespace OptionsFile;
    const Contents options = Read();
    if (options.status == Status::BadHeader)
        return;

    if (!options.IsValid()) {
        ui->actionJumpProtocal->setVisible(false);
        ui->actionNormal->setVisible(false);
        ui->actionBravik->setVisible(false);
        ui->actionJumpProtocalKVO->setVisible(false);
        // Hidden toggles must not leave the second controller chosen.
        BravikMode = false;
        return;
    }

    ui->actionJumpProtocal->setVisible(options.Has(IspPask));
    ui->actionJumpProtocalKVO->setVisible(options.Has(JumpKvo) || options.Has(JumpCadmer));
    if (options.Has(JumpKvo)) {
        ui->actionJumpProtocalKVO->setStatusTip(QStringLiteral("KVO"));
        ui->actionJumpProtocalKVO->setToolTip(QStringLiteral("JumpProtocalKVO"));
    } else if (options.Has(JumpCadmer)) {
        ui->actionJumpProtocalKVO->setStatusTip(QStringLiteral("Cadmer"));
        ui->actionJumpProtocalKVO->setToolTip(QStringLiteral("JumpProtocalQuve"));
        SendAsNamed(QStringLiteral("SetBaudRate"), QByteArray(1, '\x01'), PacedSender::NoGap);
    }
    const bool dual = options.Has(DualControl);
    ui->actionNormal->setVisible(dual);
    ui->actionBravik->setVisible(dual);
    if (dual) {
        ui->actionNormal->setChecked(true);
        ui->actionBravik->setChecked(false);
    }
    // With the toggles the first controller is chosen again; without them the second cannot be
    // chosen, so it must not stay on.
    BravikMode = false;
}

// --- File menu and the window's own slots ---------------------------------------

void MainWindow::SetFileActions(bool loadSaveRead, bool writeAll, bool clearTripConfig)
{
    ui->actionLoad_from_file->setEnabled(loadSaveRead);
    ui->actionSave_to_file->setEnabled(loadSaveRead);
    ui->actionRead_all->setEnabled(loadSaveRead);
    ui->actionWrite_all->setEnabled(writeAll);
    ui->actionCLear_trip->setEnabled(clearTripConfig);
    ui->actionRead_config_data->setEnabled(clearTripConfig);
}

void MainWindow::GetFileMentEnable(int i)
{
    if (PermissionLevel == 1) {
        SetFileActions(false, false, false);
    } else if (PermissionLevel == 0) {
        // Every File action reads or writes the device: none without a connection.
        if (!connected || i == -1)
            SetFileActions(false, false, false);
        else if (i >= 0 && i <= 2)
            SetFileActions(true, false, true);
        else
            SetFileActions(false, false, true);
    }
}

void MainWindow::ClearClicked(bool)
{
    // The eraser resets every page, the update page's run included.
    if (HeldByRun())
        return;
    GetFileMentEnable(animationContent->GetStackedWidget()->currentIndex());
    animationContent->ClearAll();
}

void MainWindow::SettingClicked(bool)
{
    // New port settings in the middle of a flash would reopen the port under it.
    if (HeldByRun())
        return;
    dongle->ShowSerialInfoDialog();
}

void MainWindow::VersionClicked(bool) { versionDialog->ShowDialog(); }

// --- an update run ---------------------------------------------------------------------------------

bool MainWindow::UpdateRunning() const
{
    const UpdateWidget *update = animationContent ? animationContent->GetUpdateWidget() : nullptr;
    return update && update->RunActive();
}

bool MainWindow::HeldByRun() const
{
    // The actions are disabled during a run; one triggered anyway (a shortcut, a script) does nothing.
    if (!UpdateRunning())
        return false;
    WriteDebugLog(1, QStringLiteral("Not done: an update is running"));
    return true;
}

void MainWindow::SetUpdateRunning(bool running)
{
    animationTitle->SetChangesHeld(running);
    ui->menuCommand->setEnabled(!running);
    ui->menuRecord->setEnabled(!running);
    for (QAction *action : {ui->actioneraser, ui->actionSetting, ui->actionJumpProtocal, ui->actionJumpProtocalKVO, ui->actionJunpVelk})
        action->setEnabled(!running);
    if (running) {
        SetFileActions(false, false, false);
        return;
    }
    GetFileMentEnable(animationContent->GetStackedWidget()->currentIndex());
    // Once the connection has ended, the status line tells that, whatever the run's end restores.
    if (!statusBeforeRun.isNull() && connected)
        ui->statusEdit->setText(statusBeforeRun);
    statusBeforeRun = QString();
}

bool MainWindow::AbandonUpdateConfirmed()
{
    const QMessageBox::StandardButton answer = Seams::Question(
        this, tr("Update running"),
        tr("An update is running: quit anyway?\n\nThe device is left half-written and must be updated again "
           "before the bike can be used."),
        QMessageBox::Yes | QMessageBox::Cancel, QMessageBox::Cancel);
    // The run may have ended while the question was open: then there is nothing to abandon.
    return answer == QMessageBox::Yes || !UpdateRunning();
}

void MainWindow::ChangeHeldDuringUpdate()
{
    if (statusBeforeRun.isNull())
        statusBeforeRun = ui->statusEdit->text();
    ui->statusEdit->setText(tr("An update is running: the other pages open once it has ended."));
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (UpdateRunning()) {
        if (!AbandonUpdateConfirmed()) {
            event->ignore();
            return;
        }
        // As Disconnect ends it: the router drops the rest at once, and the port closes.
        EndJobs();
        dongle->DisConnect();
    }
    QMainWindow::closeEvent(event);
}

void MainWindow::MenuShow() { menuShown = true; }

void MainWindow::MenuHide() { menuShown = false; }

// While the File menu is open, its keys are the hidden key sequence: presses are swallowed and
// releases go to the detector.
bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == centralWidget() && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) {
        LayOutContent();
        return false;
    }
    if (watched != ui->menuFile || !menuShown)
        return QMainWindow::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress)
        return true;
    if (event->type() != QEvent::KeyRelease)
        return QMainWindow::eventFilter(watched, event);
    bool done = false;
    combineKey->CheckKey(static_cast<QKeyEvent *>(event), done);
    // The hidden dialog's reads would join an update on the bus.
    if (done && !UpdateRunning()) {
        // The dialog opens a second later, once the odometer type and CAN setting have answered.
        if (auto *page = qobject_cast<BaseContentWidgets *>(animationContent->GetStackedWidget()->currentWidget())) {
            RunningJobs::Instance().Begin(this, HiddenJob, RunningJobs::Kind::Plain, [this] { odoTypeTimer->Stop(); });
            page->SendPaced(QStringLiteral("InitialODOType"), QByteArray(), HiddenReadPauseMs);
            page->SendCommand(QStringLiteral("InitialCANSetting"));
            odoTypeTimer->StartWhenSent(OdoTypeDelayMs);
        }
    }
    return true;
}

void MainWindow::ODOTypeTimeout()
{
    odoTypeTimer->Stop();
    RunningJobs::Instance().Done(this, HiddenJob);
    if (!menuShown)
        return;
    secretDialog->exec();
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    centralWidget()->resize(size());
    LayOutContent();
}

// From the window's size now, never from a size an event carried: at start-up the maximise, the
// window manager's answers and the fade interleave, and a late event must not leave the status line
// at the width of the unmaximised window. Runs on every resize of the window and of its central
// widget (which the main-window layout sets on its own schedule).
void MainWindow::LayOutContent()
{
    const int w = width();
    const int h = height();
    animationTitle->resize(w, animationTitle->minimumHeight());
    animationContent->resize(w, h - StatusLineHeight - animationTitle->height());
    ui->statusEdit->resize(w, StatusLineHeight);
}
