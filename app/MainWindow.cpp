#include "MainWindow.h"
#include "ui_MainWindow.h"

#include "AnimationContent.h"
#include "AnimationTitle.h"
#include "ConfigDataDialog.h"
#include "Dongle.h"
#include "Globals.h"
#include "InstallSettings.h"
#include "OptionsFile.h"
#include "Protocal20.h"
#include "RecordDialog.h"
#include "ReplyRecord.h"
#include "SerialInfoStruct.h"
#include "TorvaneResources.h"
#include "VersionDialog.h"

#include <QActionGroup>
#include <QLayout>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QTimer>

namespace {
const QString AnsweringIcon = QStringLiteral(":/Image/LOGO4");
const QString SilentIcon = QStringLiteral(":/Image/LOGO5");

// The replies the window takes, tested in this order; an identifier matches in its
// normal or its second-controller form. A matching identifier whose condition fails ends the
// search, so it is never taken for the bit-rate answer. The rows that take nothing here carry the
// values of the hidden-functions dialog and of the save road.
enum class When { Always, MenuShown, Saving };
enum class Take { Nothing, Record };
struct ReplyRow {
    quint32 id;
    When when;
    Take take;
};
const ReplyRow ReplyRows[] = {
    {0x1E5, When::Always, Take::Nothing},     // field weakening flag and gain
    {0x1E7, When::Always, Take::Nothing},     // field weakening PWM
    {0x190, When::Always, Take::Record},
    {0x191, When::Always, Take::Record},
    {0x196, When::Always, Take::Record},
    {0x197, When::Always, Take::Record},
    {0x198, When::Always, Take::Record},
    {0x1D9, When::MenuShown, Take::Nothing},  // odometer type
    {0x224, When::Always, Take::Nothing},     // maximum phase-current limit
    {0x149, When::MenuShown, Take::Nothing},  // CAN setting
    {0x110, When::Saving, Take::Nothing},     // controller firmware version
};
constexpr quint8 CanBitRateAnswer = 0x20;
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
    dongle->Initial();
    dongle->SetPermission(PermissionLevel, this);

    animationContent->InitPages();
    connect(animationTitle, &AnimationTitle::SetWidgetContentChanged, animationContent->GetStackedWidget(),
            &QStackedWidget::setCurrentIndex);
    connect(animationTitle, &AnimationTitle::SetWidgetContentChanged, animationContent,
            &AnimationContent::CurrentWidgetIndexChanged);

    versionDialog = new VersionDialog(this);
}

MainWindow::~MainWindow()
{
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

    configDataDialog = new ConfigDataDialog(this);

    menuShown = false;
    connect(ui->menuFile, &QMenu::aboutToShow, this, &MainWindow::MenuShow);
    connect(ui->menuFile, &QMenu::aboutToHide, this, &MainWindow::MenuHide);

    presetGroup = new QActionGroup(this);
    presetGroup->setExclusive(true);
    presetGroup->addAction(ui->action1A_iPH);
    presetGroup->addAction(ui->action3A_iPH);
    presetGroup->addAction(ui->action5A_iPH);

    setMinimumSize(800, 768);

    ui->actionNormal->setVisible(false);
    ui->actionBravik->setVisible(false);
    ui->actionJumpProtocalKVO->setVisible(false);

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

    ui->actionJunpVelk->setVisible(false);
    const QStringList productParts = ProductName.split(QLatin1Char('_'), Qt::KeepEmptyParts);
    if (productParts.size() >= 2 && productParts.at(1) == QLatin1String("VELK"))
        ui->actionJunpVelk->setVisible(true);

    ui->actionJumpProtocal->setVisible(false);

    GetJumpProtocalState();

    connect(ui->actionversion, &QAction::triggered, this, &MainWindow::VersionClicked);

    ui->actionBaudrate->setIconText(QStringLiteral("Baud rate: Not connect"));
}

// --- connection state ------------------------------------------------------------

void MainWindow::ConnectionClicked(bool)
{
    dongle->ConnectProtocal(1, this);
    dongle->Connect(true);
    animationContent->ResetToFirst();
    emit dongle->PostRemoveAllByteUnit();
    animationContent->SetDongle(dongle);
}

void MainWindow::GetChangeToProtocal()
{
    dongle->ConnectProtocal(0, this);
    dongle->Connect(false);
    emit dongle->PostRemoveAllByteUnit();
    animationContent->SetDongle(dongle);
}

void MainWindow::DisconnectionClicked(bool) { dongle->DisConnect(); }

void MainWindow::GetConnectStatus(bool connect, bool disconnect, bool showContent)
{
    connected = disconnect;
    const QString notConnected = QStringLiteral("Baud rate: Not Connect");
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
    answerWatchTimer->start(AnswerWatchMs);
    SetStateIcon(AnsweringIcon);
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
    // Every router delivers 14-byte records; anything shorter is not a record.
    if (!ReplyRecord::HasLength(byte, ReplyRecord::MainWindowLength))
        return;
    const quint32 id = ReplyRecord::MainWindowIdentifier(byte);
    for (const ReplyRow &row : ReplyRows) {
        if (!ReplyRecord::IsEither(id, row.id))
            continue;
        const bool holds = row.when == When::Always || (row.when == When::MenuShown && menuShown)
            || (row.when == When::Saving && saving);
        if (holds && row.take == Take::Record)
            emit PostByteToRecord(byte);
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

void MainWindow::GetDongleFWByte(QByteArray)
{
    // The adapter's firmware version matters only to the save road, which reads it
    // while `saving` is set; at any other time the answer is ignored.
}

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
        emit PostWriteWithStrOneParam(QStringLiteral("SetBaudRate"), QByteArray(1, '\x01'));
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
    GetFileMentEnable(animationContent->GetStackedWidget()->currentIndex());
    animationContent->ClearAll();
}

void MainWindow::SettingClicked(bool) { dongle->ShowSerialInfoDialog(); }

void MainWindow::VersionClicked(bool) { versionDialog->ShowDialog(); }

void MainWindow::MenuShow() { menuShown = true; }

void MainWindow::MenuHide() { menuShown = false; }

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    const int w = event->size().width();
    const int h = event->size().height();
    centralWidget()->resize(w, h);
    animationTitle->resize(w, animationTitle->minimumHeight());
    animationContent->resize(w, h - StatusLineHeight - animationTitle->height());
    ui->statusEdit->resize(w, StatusLineHeight);
}
