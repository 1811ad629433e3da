#include "UpdateWidget.h"
#include "ui_UpdateWidget.h"

#include "AlgorithmEncDec.h"
#include "AtomicFile.h"
#include "BaseDispatch.h"
#include "BaseDongle.h"
#include "ByteHelpers.h"
#include "CommandSettings.h"
#include "FirmwareImage.h"
#include "Frames.h"
#include "Globals.h"
#include "InstallSettings.h"
#include "LastPathFile.h"
#include "OptionsFile.h"
#include "ReplyRecord.h"
#include "RunningJobs.h"
#include "Seams.h"

#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QMetaType>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

namespace {

// Larger than any firmware image of any kind; a larger file is the wrong file.
constexpr qint64 MaxImageFileSize = 16 * 1024 * 1024;

// The radios each options-file flag shows.
struct FlagRadios {
    OptionsFile::Flag flag;
    const char *radios[2];
};
const FlagRadios radiosByFlag[] = {
    {OptionsFile::IspK9K47, {"ispRadio", "ispZell47Radio"}},
    {OptionsFile::Isp2, {"ispDravoRadio", nullptr}},
    {OptionsFile::VelkDisplay, {"velkRadio", nullptr}},
    {OptionsFile::IspPask, {"paskRadio", nullptr}},
};

// The radios of the kinds that only the options file offers.
const char *const optionalRadios[] = {"ispRadio", "ispDravoRadio", "ispZell47Radio", "velkRadio", "paskRadio"};

// The display update's status texts that report progress; any other text is a refusal.
const char *const velkProgressTexts[] = {"Start", "Chunk", "EXIT", "Waiting", "Start Update", "Erasing", "Validating", "Updated"};

// Device versions as the run hands them to StartTransfer.
const QString NotCheck = QStringLiteral("Not Check");

using UpdateTables::VersionSource;

// The commands of a version read, with the wake-up before them where the device needs one.
struct VersionRead {
    VersionSource source;
    bool wakeUp;
    const char *command;
    bool direct;   // sent without the second-controller suffix
};
const VersionRead versionReads[] = {
    {VersionSource::Controller, true, "ReadFWVersion", false},
    {VersionSource::Battery, true, "InitialRDBatteryFW", false},
    {VersionSource::SecondBattery, true, "InitialRDBatteryFW-BRAVIK", false},
    {VersionSource::Display, false, "InitialRDDisplayFW", false},
    {VersionSource::Ble, true, "InitialBLEFW", false},
    {VersionSource::Adapter, true, "InitialCheckDongleFW", true},
};

const VersionRead &versionReadOf(VersionSource source)
{
    for (const VersionRead &r : versionReads)
        if (r.source == source)
            return r;
    return versionReads[0];
}

} // namespace

UpdateWidget::UpdateWidget(QWidget *parent)
    : BaseContentWidgets(parent)
    , ui(new Ui::UpdateWidget)
{
    ui->setupUi(this);
    name = QStringLiteral("Update");
    qRegisterMetaType<SelectUpdateType>("SelectUpdateType");
    errorTimer = new AnswerWait(this, [this] { UpdateTimeOut(); });
    g1g2Timer = new AnswerWait(this, [this] { CheckTimeOut(); });
    UpdateTargetKind = UpdateMotorController;
}

UpdateWidget::~UpdateWidget() { delete ui; }

QList<QRadioButton *> UpdateWidget::DeviceRadios() const
{
    return {ui->MCURadio, ui->BMSRadio, ui->BMS2Radio, ui->DongleRadio, ui->BLERadio, ui->DisplayRadio, ui->OtherRadio,
            ui->Q4QRadio, ui->ispRadio, ui->ispDravoRadio, ui->ispZell47Radio, ui->velkRadio, ui->paskRadio};
}

void UpdateWidget::InitPage()
{
    // The page stack calls this once; a second call must not connect anything twice.
    if (!probeTimer) {
        for (QRadioButton *radio : DeviceRadios()) {
            radio->installEventFilter(this);
            // A radio chosen with the keyboard sets the kind as a mouse press does.
            connect(radio, &QRadioButton::clicked, this, [this, radio](bool checked) {
                if (checked && !RunActive())
                    ApplyKind(KindOfRadio(radio));
            });
        }
        ui->fileLine->installEventFilter(this);
        connect(ui->ReadFWBtn, &QPushButton::clicked, this, &UpdateWidget::ReadFWVersionClicked);
        connect(ui->StartUpdateBtn, &QPushButton::clicked, this, &UpdateWidget::StartClicked);
        probeTimer = new AnswerWait(this, [this] { Check10FTimeout(); });
    }
    ui->BMS2Radio->hide();
    ui->progressBar->setValue(0);

    emit CheckPermissionLevel(ui->encryptRadio);
    emit CheckWidgetHide(ui->groupBox_2);

    for (const char *radio : optionalRadios)
        findChild<QRadioButton *>(QLatin1String(radio))->hide();
    ApplyOptionsFile();
}

void UpdateWidget::ApplyOptionsFile()
{
    const OptionsFile::Contents options = OptionsFile::Read();
    if (options.status == OptionsFile::Status::Missing) {
        ui->BMSRadio->setText(tr("BMS"));
        ui->BMS2Radio->hide();
        return;
    }
    if (!options.IsValid())
        return;
    for (const FlagRadios &row : radiosByFlag)
        if (options.Has(row.flag))
            for (const char *radio : row.radios)
                if (radio)
                    findChild<QRadioButton *>(QLatin1String(radio))->show();
    if (options.Has(OptionsFile::OldBms))
        ui->BMSRadio->setText(tr("BMS(old)"));
    // The battery labels choose between kinds 1 and 10: the dual flags override the old battery.
    const auto dualBattery = [this] {
        ui->BMS2Radio->show();
        ui->BMSRadio->setText(tr("BMS(Master)"));
        ui->BMS2Radio->setText(tr("BMS(Extensioner)"));
    };
    if (options.Has(OptionsFile::DualControl)) {
        ui->OtherRadio->hide();
        if (options.Has(OptionsFile::DualBms)) {
            dualBattery();
        } else {
            ui->BMS2Radio->hide();
            ui->BMSRadio->setText(tr("BMS"));
        }
    }
    if (options.Has(OptionsFile::DualBms)) {
        dualBattery();
        ui->OtherRadio->hide();
    }
}

int UpdateWidget::KindOfRadio(const QRadioButton *radio) const
{
    if (radio == ui->BMSRadio) {
        const QString label = ui->BMSRadio->text();
        return label == QLatin1String("BMS") || label == QLatin1String("BMS(Master)") ? UpdateBattery : UpdateBatteryOld;
    }
    for (const UpdateTables::KindRow &row : UpdateTables::Kinds())
        if (radio->objectName() == QLatin1String(row.radio))
            return row.kind;
    return UpdateMotorController;
}

void UpdateWidget::ApplyKind(int kind)
{
    UpdateTargetKind = kind;
    buttonReadPending = false;
    const bool row = UpdateTables::Kind(kind).versionRow;
    ui->ReadFWBtn->setVisible(row);
    ui->deviceVersionLabel->setVisible(row);
    ui->deviceVersionLineEdit->setVisible(row);
    ui->deviceVersionLineEdit->clear();
}

void UpdateWidget::TypeFromRadios()
{
    // The Velk radio is not looked at: its kind 11 stays from the press that chose it.
    for (QRadioButton *radio : DeviceRadios())
        if (radio != ui->velkRadio && radio->isChecked())
            ApplyKind(KindOfRadio(radio));
}

bool UpdateWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::MouseButtonPress || RunActive())
        return false;
    if (watched == ui->fileLine) {
        SelectAndLoadFile(QString::fromLatin1(UpdateTables::Kind(UpdateTargetKind).filter));
        return false;
    }
    if (auto *radio = qobject_cast<QRadioButton *>(watched); radio && DeviceRadios().contains(radio))
        ApplyKind(KindOfRadio(radio));
    return false;
}

QString UpdateWidget::BytesToVersionText(const QByteArray &bytes) { return VersionText(bytes); }

void UpdateWidget::SelectAndLoadFile(const QString &filter)
{
    // The file line is locked during a run; whatever else calls this then must not change the image
    // the run is about to hand over.
    if (RunActive())
        return;
    const QString path = Seams::GetOpenFileName(this, tr("Select bin"), LastPathFile::Read(),
                                                QCoreApplication::translate("UpdateWidget", filter.toLatin1().constData()));
    if (path.isEmpty())
        return;
    // Remembering the place is a convenience: a failure is only noted in the log.
    QString reason;
    if (!LastPathFile::Write(path, QString::fromLatin1(LastPathFile::FileName), &reason))
        Log(tr("The file's place could not be kept in %1 (%2); the dialog will not start there next time.")
                .arg(QLatin1String(LastPathFile::FileName), reason));

    const auto refuse = [this](const QString &why) {
        loadedImage.clear();
        ui->fileLine->clear();
        ui->fileVersionLineEdit->clear();
        Seams::Warning(this, tr("Error"), why);
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refuse(tr("The firmware file %1 cannot be read: %2").arg(path, file.errorString()));
    if (file.size() > MaxImageFileSize)
        return refuse(tr("The file %1 is %2 bytes long, far larger than any firmware image: it is not one.")
                          .arg(path)
                          .arg(file.size()));
    const QByteArray bytes = file.readAll();
    const FirmwareImage::Decrypt decrypt = [](const QByteArray &encrypted, QByteArray *plain, QString *error) {
        AlgorithmEncDec rsa;
        return rsa.LoadPrivateKey(error) && rsa.DecryptImage(encrypted, plain, error);
    };
    const FirmwareImage::Loaded loaded = FirmwareImage::Load(bytes, FirmwareImage::Extension(path), UpdateTargetKind, decrypt);
    if (!loaded.ok)
        return refuse(tr("The firmware file %1 was not loaded. %2").arg(path, loaded.error));
    ui->fileLine->setText(path);
    loadedImage = loaded.image;
    ui->fileVersionLineEdit->setText(loaded.version);
}

void UpdateWidget::EncryptFile()
{
    if (ui->fileLine->text().isEmpty()) {
        Seams::Warning(this, tr("Error"), tr("File path is empty!"));
        return;
    }
    const QString target = Seams::GetSaveFileName(this, tr("Select bin"), QString(), tr("m2_bin (*.m2_bin);;dg_bin (*.dg_bin)"));
    if (target.isEmpty())
        return;
    QByteArray output;
    QString error;
    if (FirmwareImage::Extension(target) == QLatin1String("dg_bin")) {
        output = FirmwareImage::AdapterImage(loadedImage);
    } else {
        AlgorithmEncDec rsa;
        if (!rsa.LoadPublicKey(&error) || !rsa.EncryptImage(loadedImage, &output, &error)) {
            Seams::Warning(this, tr("Error"), tr("Nothing was written. %1").arg(error));
            return;
        }
    }
    if (!AtomicFile::Write(target, output, &error))
        Seams::Warning(this, tr("Error"), tr("%1 could not be written: %2").arg(target, error));
}

void UpdateWidget::SetControlsLocked(bool locked)
{
    ui->StartUpdateBtn->setEnabled(!locked);
    ui->ReadFWBtn->setEnabled(!locked);
    ui->groupBox->setEnabled(!locked);
    ui->updateRadio->setEnabled(!locked);
    ui->fileLine->setEnabled(!locked);
}

void UpdateWidget::Log(const QString &text) { ui->functionInfoText->append(text); }

void UpdateWidget::ResetPage()
{
    // The note of a half-written device stays: a reset changes nothing on the device.
    EndRun(false, tr("the page was reset"));
    DropPaced();
    buttonReadPending = false;
    sentImage.clear();
    loadedImage.clear();
    ui->fileLine->clear();
    ui->fileVersionLineEdit->clear();
    ui->deviceVersionLineEdit->clear();
    ui->progressBar->setValue(0);
    ui->functionInfoText->clear();
    ui->MCURadio->setChecked(true);
}

void UpdateWidget::SetDongle(BaseDongle *d) { dongle = d; }
void UpdateWidget::EnterPage() {}
void UpdateWidget::LeavePage() {}
void UpdateWidget::GetConfigData(ConfigHandOver *, const QString &) {}
void UpdateWidget::SetConfigData(const QString &) {}
void UpdateWidget::WriteAllGroups() {}
void UpdateWidget::ReadAllGroups() {}

// --- the run: start, probe, G1G2 and version ------------------------------------------------------

QString UpdateWidget::FileExtension() const { return FirmwareImage::Extension(ui->fileLine->text()); }

bool UpdateWidget::RawRun() const { return !UpdateTables::IspKinds.Has(runKind) && runKind != UpdateVelkDisplay; }

bool UpdateWidget::StartRefused()
{
    // The "Encrypt" mode reports its own faults.
    if (!ui->updateRadio->isChecked())
        return false;
    const int kind = UpdateTargetKind;
    const auto refuse = [this](const QString &text) {
        Seams::Warning(this, tr("Error"), text);
        return true;
    };
    // The transfer frames and the answers they wait for exist for the first controller only: with
    // "2nd" chosen the erase would reach the second controller and the image the first.
    if (BravikMode)
        return refuse(tr("Updates run on the first controller only: choose \"1st\" in the toolbar and press Start again. "
                         "Nothing was sent."));
    if (ui->fileLine->text().isEmpty())
        return refuse(tr("File path is empty!"));
    // Another device's image never reaches this one: its extension is one that only other kinds
    // take. An extension no kind names is not judged.
    const QString extension = FileExtension();
    if (!UpdateTables::TakesExtension(kind, extension) && !UpdateTables::KindsNaming(extension).isEmpty())
        return refuse(OtherKindsImageText(kind, extension));
    if (loadedImage.isEmpty())
        return refuse(tr("The firmware file %1 holds no image.").arg(ui->fileLine->text()));
    if (dongle && dongle->GetProtocalName() == QLatin1String("Old Dongle") && !UpdateTables::OldAdapterKinds.Has(kind))
        return refuse(tr("The old adapter cannot update this device (%1): it has no transfer for it.")
                          .arg(findChild<QRadioButton *>(QLatin1String(UpdateTables::Kind(kind).radio))->text()));
    // The image length is checked again with the controller's generation before the hand-over.
    const bool fits = kind == UpdateVelkDisplay
        ? loadedImage.size() <= BaseDispatch::MaxDisplayImage
        : UpdateTables::IspKinds.Has(kind)
            || FirmwareImage::FitsEitherGeneration(kind, kind == UpdateDongle ? FirmwareImage::AdapterImage(loadedImage).size()
                                                                               : loadedImage.size(),
                                                   ui->fileVersionLineEdit->text(), FileExtension() == QLatin1String("mc_bin"));
    if (!fits)
        return refuse(tr("File length doesn't match"));
    // The erase and the boot-loader switches carry the maker tag, the display update its markers.
    const QList<const char *> settings = kind == UpdateVelkDisplay
        ? QList<const char *>{Setting::DisplayStartMarker, Setting::DisplayEndMarker}
        : QList<const char *>{Setting::MakerTag};
    return !CommandSettings::Confirm(this, {}, settings);
}

void UpdateWidget::StartClicked(bool)
{
    if (RunActive())
        return;
    // A flash beside a job that holds the device in a mode (the auto-learn's test mode, a turning
    // motor) would leave the device there: the other job's commands cannot join the run.
    const QString holder = RunningJobs::Instance().ModeHeldBy(this);
    if (!holder.isEmpty()) {
        Seams::Warning(this, tr("Error"), RunningJobs::RefusedText(tr("The update"), holder, tr("press Start")));
        return;
    }
    ControllerGenerationR = false;
    TypeFromRadios();
    buttonReadPending = false;
    if (StartRefused())
        return;
    runKind = UpdateTargetKind;
    errorText = QString::fromLatin1(UpdateTables::Kind(runKind).failureText);
    static quint32 lastRun = 0;
    UpdateRunNumber = ++lastRun;
    SetControlsLocked(true);
    step = Step::Probe;
    runJob = tr("Update of the %1").arg(KindName(runKind));
    RunningJobs::Instance().Begin(this, runJob, RunningJobs::Kind::HoldsMode, [this] { CutRun(); });
    emit PostRunActive(true);
    // What was handed over before Start goes out first; from the probe on, the bus is the run's
    // until it ends: no other page's command joins the flash.
    AfterPaced([this] { PacedSender::Instance().ReserveBus(this); });
    SendCommandAsNamed(QStringLiteral("Initial10FByte"));
    probeTimer->StartWhenSent(runTimes.probe);
}

void UpdateWidget::AbandonRun()
{
    if (RunActive())
        EndRun();
}

void UpdateWidget::CutRun()
{
    if (!RunActive())
        return;
    // Told once, by the window, with the other jobs the connection's end cut short; the page keeps
    // what it means for the device.
    Log(tr("The update stopped: the connection to the adapter ended."));
    EndRun(false, tr("the connection to the adapter ended"));
}

QString UpdateWidget::OtherKindsImageText(int kind, const QString &extension) const
{
    // "a", "a or b", "a, b or c"
    const auto orList = [](QStringList items) {
        const QString last = items.takeLast();
        return items.isEmpty() ? last : tr("%1 or %2").arg(items.join(QStringLiteral(", ")), last);
    };
    QStringList owners;
    for (int other : UpdateTables::KindsNaming(extension)) {
        const auto *radio = findChild<QRadioButton *>(QLatin1String(UpdateTables::Kind(other).radio));
        if (radio && !radio->isHidden() && !owners.contains(radio->text()))
            owners << radio->text();
    }
    QStringList taken;
    for (const QString &e : UpdateTables::ExtensionsTakenBy(kind))
        taken << QStringLiteral("\".%1\"").arg(e);
    return tr("%1 is a \".%2\" file, an image for %3. %4 takes %5 files: choose one of those and press Start again. "
              "Nothing was sent.")
        .arg(QFileInfo(ui->fileLine->text()).fileName(), extension,
             owners.isEmpty() ? tr("another device") : orList(owners), KindName(kind), orList(taken));
}

QString UpdateWidget::KindName(int kind) const
{
    const auto *radio = findChild<QRadioButton *>(QLatin1String(UpdateTables::Kind(kind).radio));
    return radio ? radio->text() : QString::number(kind);
}

void UpdateWidget::ShowHalfWritten()
{
    QStringList lines;
    for (auto it = halfWritten.cbegin(); it != halfWritten.cend(); ++it)
        lines << it.value();
    ui->halfWrittenLabel->setText(lines.join(QLatin1Char('\n')));
    ui->halfWrittenLabel->setVisible(!lines.isEmpty());
}

void UpdateWidget::Check10FTimeout()
{
    probeTimer->Stop();
    if (step == Step::Probe)
        AfterProbe();
}

void UpdateWidget::WakeUp(std::function<void()> then)
{
    if (RunActive())
        SendCommandAsNamed(QStringLiteral("InitialMCWakeup"), QByteArray(), false, runTimes.wakePause);
    else
        SendPaced(QStringLiteral("InitialMCWakeup"), QByteArray(), runTimes.wakePause);
    if (then)
        AfterPaced(std::move(then));
}

void UpdateWidget::SendVersionRead(VersionSource source)
{
    const VersionRead &read = versionReadOf(source);
    if (read.wakeUp)
        WakeUp();
    if (read.direct || RunActive())
        SendCommandAsNamed(QString::fromLatin1(read.command));
    else
        SendCommand(QString::fromLatin1(read.command));
}

void UpdateWidget::AfterProbe()
{
    WakeUp([this] { AfterWakeUp(); });
}

void UpdateWidget::AfterWakeUp()
{
    if (UpdateTables::WithoutG1G2.Has(runKind)) {
        StartUpdateAfterCheck();
        return;
    }
    if (runKind == UpdateDongle) {
        step = Step::MainCode;
        errorText = tr("Can't load FW version");
        SendCommandAsNamed(QStringLiteral("InitialRDMainCodeVersion"));
        errorTimer->StartWhenSent(runTimes.version);
        WaitPaced(runTimes.mainCodePause);
        return;
    }
    if (runKind == UpdateVelkDisplay)
        SendCommandAsNamed(QStringLiteral("InitialVelkWackup"));
    step = Step::G1G2;
    // Asked for only just before this page's own question goes out: a G1G2 answer to the
    // basic-settings page that arrives before it (during the probe) stays that page's.
    AfterPaced([] { UpdatePageReplyPending = true; });
    SendCommandAsNamed(QStringLiteral("InitialAskG1G2"));
    g1g2Timer->StartWhenSent(runTimes.g1g2);
}

void UpdateWidget::CheckTimeOut()
{
    g1g2Timer->Stop();
    if (step != Step::G1G2)
        return;
    UpdatePageReplyPending = false;
    if (UpdateTables::PlainFamily().contains(FileExtension()))
        StartUpdateAfterCheck();
    else
        FailRun(tr("Warning"), tr("Controller version does not match"));
}

void UpdateWidget::StartUpdateAfterCheck()
{
    WriteDebugLog(1, QStringLiteral("Check Start Update"));
    ui->progressBar->setMaximum(100);
    if (ui->encryptRadio->isChecked()) {
        EndRun();
        EncryptFile();
        return;
    }
    ui->functionInfoText->clear();
    const int kind = runKind;
    errorText = QString::fromLatin1(UpdateTables::Kind(kind).failureText);
    if (kind == UpdateVelkDisplay) {
        sentImage = loadedImage;
        const QByteArray size = FirmwareImage::LittleEndian32(quint32(sentImage.size())) + QByteArray(4, '\0');
        step = Step::Velk;
        Watch(runTimes.transferWatch);
        emit PostUpdateVelkByte(size, sentImage);
        sentImage.clear();
        return;
    }
    if (UpdateTables::WithoutDeviceVersion.Has(kind)) {
        StartTransfer(QString());
        return;
    }
    if (kind == UpdateDisplay) {
        StartTransfer(QStringLiteral("00.00.00.00"));
        return;
    }
    ReadDeviceVersion();
}

void UpdateWidget::ReadDeviceVersion()
{
    if (ui->fileLine->text().isEmpty()) {
        FailRun(tr("Error"), tr("File path is empty!"));
        return;
    }
    WriteDebugLog(1, QStringLiteral("Update FW Select false"));
    step = Step::Version;
    errorText = tr("Can't load FW version");
    if (runKind == UpdateDongle) {
        Watch(runTimes.version);
        // The adapter's main code was compared already.
        WakeUp([this] {
            errorText = QString::fromLatin1(UpdateTables::Kind(UpdateDongle).failureText);
            StartTransfer(NotCheck);
        });
        return;
    }
    const VersionSource source = UpdateTables::Kind(runKind).runRead;
    if (source == VersionSource::Battery || source == VersionSource::SecondBattery)
        WriteDebugLog(1, QStringLiteral("BMS FW"));
    SendVersionRead(source);
    errorTimer->StartWhenSent(runTimes.version);
}

void UpdateWidget::ReadFWVersionClicked(bool)
{
    if (RunActive())
        return;
    TypeFromRadios();
    buttonRead = UpdateTables::Kind(UpdateTargetKind).buttonRead;
    buttonReadPending = true;
    SendVersionRead(buttonRead);
}

// --- answers ---------------------------------------------------------------------------------------

void UpdateWidget::GetResoveByte(QByteArray byte)
{
    if (HoldReply([this, byte] { GetResoveByte(byte); }))
        return;
    if (byte.size() == ReplyRecord::AdapterAnswerLength) {
        HandleAdapterMessage(byte);
        return;
    }
    if (byte.size() != ReplyRecord::Length)
        return;
    const QByteArray data = ReplyRecord::Data(byte);
    const UpdateTables::TransferAnswer transfer = UpdateTables::TransferAnswerOf(byte);
    if (transfer != UpdateTables::TransferAnswer::None) {
        HandleTransferAnswer(transfer, data);
        return;
    }
    if (const UpdateTables::AnswerRow *row = UpdateTables::AnswerOf(ReplyRecord::Identifier(byte)))
        HandleAnswer(*row, data);
}

void UpdateWidget::HandleAnswer(const UpdateTables::AnswerRow &row, const QByteArray &data)
{
    switch (row.answer) {
    case UpdateTables::Answer::Probe:
        // Late answers (the probe timed out) belong to nobody.
        if (step != Step::Probe || !probeTimer->IsActive())
            return;
        probeTimer->Stop();
        ControllerGenerationR = data.at(0) == 'R';
        AfterProbe();
        return;
    case UpdateTables::Answer::G1G2:
        if (step != Step::G1G2 || !g1g2Timer->IsActive())
            return;
        g1g2Timer->Stop();
        UpdatePageReplyPending = false;
        if (UpdateTables::EncryptedFamily().contains(FileExtension()) || runKind == UpdateVelkDisplay)
            StartUpdateAfterCheck();
        else
            FailRun(tr("Warning"), tr("Controller version does not match"));
        return;
    case UpdateTables::Answer::Version: {
        const QString text = VersionText(data, row.pairs);
        if (row.source == VersionSource::Display)
            WriteDebugLog(1, QStringLiteral("Read Display 301"));
        if (step == Step::Version && row.source == UpdateTables::Kind(runKind).runRead) {
            if (row.source == VersionSource::Display)
                WriteDebugLog(1, QStringLiteral("Prepare Display Update"));
            errorText = QString::fromLatin1(row.errorText);
            StartTransfer(text);
        } else if (!RunActive() && buttonReadPending && row.source == buttonRead) {
            ui->deviceVersionLineEdit->setText(text);
        }
        return;
    }
    case UpdateTables::Answer::None:
        return;
    }
}

void UpdateWidget::GetDongleFWByte(QByteArray byte)
{
    if (HoldReply([this, byte] { GetDongleFWByte(byte); }))
        return;
    if (byte.size() < 8)
        return;
    const QString text = VersionText(byte.right(8));
    if (step == Step::MainCode) {
        errorTimer->Stop();
        errorText = QString::fromLatin1(UpdateTables::Kind(UpdateDongle).failureText);
        const auto mainCode = [](const QString &t) { return t.startsWith(QLatin1String("UN")); };
        if (mainCode(text) == mainCode(ui->fileVersionLineEdit->text()))
            StartUpdateAfterCheck();
        else
            FailRun(tr("Error"), tr("Main code version not match!"));
    } else if (!RunActive() && buttonReadPending && buttonRead == VersionSource::Adapter) {
        ui->deviceVersionLineEdit->setText(text);
    }
}

// --- the run: transfer and finish ---------------------------------------------------------------------

std::optional<QByteArray> UpdateWidget::EraseParameterOf(int imageSize, bool versionBytesForAllKinds)
{
    auto parameter = FirmwareImage::EraseParameter(runKind, imageSize, ui->fileVersionLineEdit->text(), ControllerGenerationR,
                                                   FileExtension() == QLatin1String("mc_bin"), versionBytesForAllKinds);
    if (!parameter)
        FailRun(tr("Error"), tr("File length doesn't match"));
    return parameter;
}

void UpdateWidget::StartTransfer(const QString &deviceVersion)
{
    WriteDebugLog(1, QStringLiteral("Update File"));
    const int kind = runKind;
    if (UpdateTables::IspKinds.Has(kind)) {
        sentImage = loadedImage;
        ui->progressBar->setRange(0, sentImage.size());
        ui->progressBar->setValue(0);
        ui->functionInfoText->clear();
        Log(kind == UpdateIsp2 ? QStringLiteral("====Start update ISP(Dravo)====") : QStringLiteral("====Start update ISP===="));
        sentImage += FirmwareImage::LittleEndian32(quint32(loadedImage.size()));
        step = Step::Isp;
        Watch(runTimes.transferWatch);
        emit PostUpdateByte(sentImage);
        sentImage.clear();
        Log(QStringLiteral("====Erase file===="));
        return;
    }
    const QString fileVersion = ui->fileVersionLineEdit->text();
    if (deviceVersion != NotCheck) {
        WriteDebugLog(1, QStringLiteral("Check ClientNumber %1 %2").arg(deviceVersion.mid(9, 1), fileVersion.mid(9, 1)));
        const FirmwareImage::VersionCheck check = FirmwareImage::CheckVersions(kind, deviceVersion, fileVersion);
        if (!check.passed) {
            FailRun(tr("Error"), check.message);
            return;
        }
    }
    sentImage = kind == UpdateDongle ? FirmwareImage::AdapterImage(loadedImage) : loadedImage;
    WriteDebugLog(1, QStringLiteral("K:%1").arg(sentImage.size() / 1024));
    WriteDebugLog(1, QStringLiteral("Erase 1"));
    HandOverAndErase();
}

void UpdateWidget::HandOverAndErase()
{
    // Checked before the hand-over: an image the device cannot take never reaches the router.
    const auto parameter = EraseParameterOf(sentImage.size(), false);
    if (!parameter) {
        sentImage.clear();
        return;
    }
    emit PostUpdateByte(sentImage);
    ui->functionInfoText->clear();
    step = Step::Erase;
    SendCommandAsNamed(QStringLiteral("InitialEraserByte"), *parameter, true);
    errorTimer->StartWhenSent(runTimes.watch);
    ui->progressBar->setRange(0, sentImage.size());
    ui->progressBar->setValue(0);
    Log(QStringLiteral("====Erase====\r\n"));
    sentImage.clear();
}

void UpdateWidget::HandleTransferAnswer(UpdateTables::TransferAnswer answer, const QByteArray &data)
{
    using UpdateTables::TransferAnswer;
    if (step != Step::Erase && step != Step::Transfer)
        return;
    switch (answer) {
    case TransferAnswer::Resend:
        if (step == Step::Erase) {
            errorTimer->Stop();
            if (BaseDispatch::EraseFailed(data)) {
                FailRun(tr("Error"), tr("Eraser Error"));
                return;
            }
            Log(QStringLiteral("====Eraser Complete====\r\n"));
            Log(QStringLiteral("====Start Update====\r\n"));
            step = Step::Transfer;
        }
        Watch(runTimes.transferWatch);
        return;
    case TransferAnswer::Next:
        if (step == Step::Transfer)
            Watch(runTimes.transferWatch);
        return;
    case TransferAnswer::Finished: {
        if (step != Step::Transfer)
            return;
        const bool passed = ByteArrayToHexString(data, false) == QLatin1String("0000000000000000");
        EndRun(passed, tr("the device reported the update as failed"));
        if (passed) {
            Log(QStringLiteral("====Success===="));
            ui->progressBar->setValue(ui->progressBar->maximum());
            Seams::Information(this, tr("Update"), tr("Update is successful and will reconnected"));
        } else {
            Log(QStringLiteral("====Error===="));
            Seams::Warning(this, tr("Error"), errorText);
        }
        QueueReconnect();
        return;
    }
    case TransferAnswer::None:
        return;
    }
}

void UpdateWidget::GetUpdateDataByteToView(bool isFinish)
{
    if (step != Step::Transfer && step != Step::Isp)
        return;
    QProgressBar *bar = ui->progressBar;
    if (!isFinish) {
        Watch(runTimes.transferWatch);
        // Single precision and cut, as the steps were always counted; a value past the end is refused
        // by the bar, which keeps its value.
        bar->setValue(int(float(bar->value()) + 0.06f * float(bar->maximum())));
        return;
    }
    bar->setValue(bar->maximum());
    if (step == Step::Isp) {
        // The node has been reset into its new firmware: a moment for it, then nothing more to
        // wait for.
        WaitPaced(runTimes.ispFinishPause);
        AfterPaced([this] {
            Log(QStringLiteral("====Finish===="));
            EndRun(true);
        });
        return;
    }
    Log(QStringLiteral("====Finish===="));
    Watch(runTimes.transferWatch);
}

bool UpdateWidget::RouterHoldsRun() const
{
    return step == Step::Erase || step == Step::Transfer || step == Step::Isp || step == Step::Velk;
}

void UpdateWidget::GetUpdateFinishState(QByteArray data)
{
    // Only logged: the device's verdict ends a byte-level run with its finish answer right behind
    // this, and a failure of the router's own comes by GetTransferFailed.
    if (data.size() < 2 || !RouterHoldsRun())
        return;
    Log(data.at(1) == 0 ? QStringLiteral("====UPDATE PASS====") : QStringLiteral("====UPDATE NG===="));
}

void UpdateWidget::GetTransferFailed(QString reason)
{
    // A report of an earlier run's router may still be on its way: only a run the router holds counts.
    if (!RouterHoldsRun())
        return;
    Log(reason);
    FailRun(tr("Error"), QStringLiteral("%1: %2").arg(errorText, reason));
}

void UpdateWidget::GetConnectionLost()
{
    // The window ends every job when the connection ends; this catches a run it has not reached.
    CutRun();
}

void UpdateWidget::GetVelkUpdateToView(QString statu, QByteArray data)
{
    if (step != Step::Velk)
        return;
    QProgressBar *bar = ui->progressBar;
    Watch(runTimes.transferWatch);
    if (statu == QLatin1String("Start")) {
        bar->setValue(0);
        if (data.size() == 4)
            bar->setMaximum(int(qMin<quint32>(Frames::ReadBigEndian32(data, 0), 0x7FFFFFFF)));
        Log(statu);
        return;
    }
    if (statu == QLatin1String("Chunk")) {
        if (bar->value() < 1)
            Log(QStringLiteral("Updating..."));
        if (bar->value() < bar->maximum() - 600)
            bar->setValue(bar->value() + 600);
        return;
    }
    if (statu == QLatin1String("EXIT")) {
        bar->setValue(bar->maximum());
        Log(statu);
        EndRun(true);
        return;
    }
    Log(statu);
    bool progress = false;
    for (const char *text : velkProgressTexts)
        progress = progress || statu == QLatin1String(text);
    if (!progress)
        FailRun(tr("Error"), QStringLiteral("%1: %2").arg(errorText, statu));
}

// --- the adapter's own messages ------------------------------------------------------------------------

void UpdateWidget::HandleAdapterMessage(const QByteArray &record)
{
    // They re-do the hand-over or the erase of the run under way, and of nothing else.
    if (!RawRun() || (step != Step::Erase && step != Step::Transfer))
        return;
    const quint8 command = quint8(record.at(0));
    if (command == 0x14) {
        if (quint8(record.at(1)) != 1) {
            Log(QStringLiteral("====File version error====\r\n"));
            return;
        }
        RestartTransfer();
        return;
    }
    if (command != 0xE6)
        return;
    // sentImage is empty after every hand-over: only the kinds without a length check get a layout.
    const auto parameter = EraseParameterOf(sentImage.size(), true);
    if (!parameter)
        return;
    step = Step::Erase;
    const bool again = quint8(record.at(2)) != 0;
    if (again)
        WaitPaced(runTimes.resendErasePause);
    SendCommandAsNamed(QStringLiteral("InitialEraserByte"), *parameter, again);
    errorTimer->StartWhenSent(runTimes.watch);
}

void UpdateWidget::RestartTransfer()
{
    if (runKind == UpdateDongle)
        sentImage = FirmwareImage::AdapterImage(loadedImage);
    else
        sentImage = loadedImage + QByteArray(loadedImage.size() % 8 == 0 ? 16 : 14, '\0');
    HandOverAndErase();
}

// --- the end of a run ------------------------------------------------------------------------------------

void UpdateWidget::Watch(int ms) { errorTimer->Start(ms); }

void UpdateWidget::UpdateTimeOut()
{
    errorTimer->Stop();
    if (RunActive())
        FailRun(tr("Error"), errorText);
}

void UpdateWidget::EndRun(bool succeeded, const QString &why)
{
    errorTimer->Stop();
    g1g2Timer->Stop();
    if (probeTimer)
        probeTimer->Stop();
    const bool wasActive = RunActive();
    // From the erase on, the device's old firmware is gone: a run that ends before its success
    // leaves it half-written, and the page says so until that device is updated successfully.
    if (wasActive && succeeded) {
        halfWritten.remove(runKind);
        ShowHalfWritten();
    } else if (wasActive && RouterHoldsRun()) {
        QString reason = why.isEmpty() ? tr("stopped") : why;
        if (reason.endsWith(QLatin1Char('.')))
            reason.chop(1);
        halfWritten.insert(runKind, tr("%1: the update stopped before its end (%2). The device is left half-written "
                                       "and must be updated again before the bike is used.")
                                        .arg(KindName(runKind), reason));
        ShowHalfWritten();
    }
    step = Step::Idle;
    RunningJobs::Instance().Done(this, runJob);
    UpdatePageReplyPending = false;
    SetControlsLocked(false);
    // A step still waiting its turn (the rest of a wake-up, the finish) belongs to the run.
    CancelPaced();
    // Whatever the router still holds of the run goes with it: the number at once, for a frame
    // it is about to send, the rest when the router gets to the signal.
    UpdateRunNumber = 0;
    emit PostEndTransfer();
    PacedSender::Instance().ReleaseBus(this);
    if (wasActive)
        emit PostRunActive(false);
}

void UpdateWidget::FailRun(const QString &title, const QString &text)
{
    // The run is over before the box shows: what arrives while it is open belongs to no step.
    EndRun(false, text);
    Seams::Warning(this, title, text);
}

QString UpdateWidget::HalfWrittenText() const { return ui->halfWrittenLabel->text(); }
