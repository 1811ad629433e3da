#include "UpdateWidget.h"
#include "ui_UpdateWidget.h"

#include "AlgorithmEncDec.h"
#include "AtomicFile.h"
#include "ByteHelpers.h"
#include "FirmwareImage.h"
#include "Globals.h"
#include "LastPathFile.h"
#include "OptionsFile.h"
#include "Seams.h"
#include "UpdateTables.h"

#include <QEvent>
#include <QFile>
#include <QMetaType>
#include <QRadioButton>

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

} // namespace

UpdateWidget::UpdateWidget(QWidget *parent)
    : BaseContentWidgets(parent)
    , ui(new Ui::UpdateWidget)
{
    ui->setupUi(this);
    name = QStringLiteral("Update");
    qRegisterMetaType<SelectUpdateType>("SelectUpdateType");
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
    for (QRadioButton *radio : DeviceRadios()) {
        radio->installEventFilter(this);
        // A radio chosen with the keyboard sets the kind as a mouse press does.
        connect(radio, &QRadioButton::clicked, this, [this, radio](bool checked) {
            if (checked && !runActive)
                ApplyKind(KindOfRadio(radio));
        });
    }
    ui->fileLine->installEventFilter(this);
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
    if (event->type() != QEvent::MouseButtonPress || runActive)
        return false;
    if (watched == ui->fileLine) {
        SelectAndLoadFile(QString::fromLatin1(UpdateTables::Kind(UpdateTargetKind).filter));
        return false;
    }
    if (auto *radio = qobject_cast<QRadioButton *>(watched); radio && DeviceRadios().contains(radio))
        ApplyKind(KindOfRadio(radio));
    return false;
}

QString UpdateWidget::BytesToVersionText(const QByteArray &bytes) { return FirmwareImage::BytesToVersionText(bytes); }

void UpdateWidget::SelectAndLoadFile(const QString &filter)
{
    const QString path = Seams::GetOpenFileName(this, tr("Select bin"), LastPathFile::Read(),
                                                QCoreApplication::translate("UpdateWidget", filter.toLatin1().constData()));
    if (path.isEmpty())
        return;
    LastPathFile::Write(path);   // remembering the place is a convenience: a failure stays silent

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
    runActive = locked;
    ui->StartUpdateBtn->setEnabled(!locked);
    ui->ReadFWBtn->setEnabled(!locked);
    ui->groupBox->setEnabled(!locked);
    ui->updateRadio->setEnabled(!locked);
    ui->fileLine->setEnabled(!locked);
}

void UpdateWidget::Log(const QString &text) { ui->functionInfoText->append(text); }

void UpdateWidget::ResetPage()
{
    SetControlsLocked(false);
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
void UpdateWidget::GetResoveByte(QByteArray) {}
void UpdateWidget::GetUpdateDataByteToView(bool) {}
void UpdateWidget::GetVelkUpdateToView(QString, QByteArray) {}
void UpdateWidget::GetDongleFWByte(QByteArray) {}
void UpdateWidget::GetUpdateFinishState(QByteArray) {}
