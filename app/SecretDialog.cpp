/*
 * Turns button clicks into commands for the adapter and into changes of the options file. A write
 * click checks its input and the settings it needs, then queues its commands in the shared paced
 * sender, which calls back to emit this dialog's signals. Answers arrive through the setters at
 * the end, which put them in the controls and send nothing. The option flags are loaded once in
 * the constructor, follow the check boxes in memory and reach the file through WriteOptions.
 */
#include "SecretDialog.h"
#include "ui_SecretDialog.h"

#include "CommandSettings.h"
#include "Globals.h"
#include "HiddenCommands.h"
#include "JsonHandle.h"
#include "LineEditLimit.h"
#include "Seams.h"

#include <QButtonGroup>
#include <QDir>

using HiddenCommands::Write;

namespace {
const QString ErrorTitle = QStringLiteral("Error");
// Gap in milliseconds between InitialRoot and the command that follows it.
constexpr int RootPauseMs = 1;
constexpr int PairPauseMs = 10;   // between the two field-weakening commands
} // namespace

SecretDialog::SecretDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::SecretDialog)
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setFixedSize(513, 552);

    connect(ui->pushButton, &QPushButton::clicked, this, &SecretDialog::ClearMaxValueClicked);
    connect(ui->pushButton_2, &QPushButton::clicked, this, &SecretDialog::ClearODOClicked);
    connect(ui->pushButton_3, &QPushButton::clicked, this, &SecretDialog::DefaultValueClicked);
    connect(ui->pushButton_4, &QPushButton::clicked, this, &SecretDialog::IQCommandClicked);
    connect(ui->checkBtn, &QPushButton::clicked, this, &SecretDialog::CheckBtnClicked);
    connect(ui->jumpProtocalBtn, &QPushButton::clicked, this, &SecretDialog::CheckBtnClicked);
    connect(ui->dualControlBtn, &QPushButton::clicked, this, &SecretDialog::DualControlBtnClicked);
    // Connected to clicked, not toggled, because setChecked in ReadOptions would fire toggled: the
    // first box set there would copy the still unchecked boxes over the flags just read.
    // NoneJumpCheck has no flag in the table; a click on it just copies the other boxes again.
    for (QCheckBox *box : {ui->dualbmsCheck, ui->oldbmsCheck, ui->BravikCheck, ui->NoneJumpCheck,
                           ui->jumpProtocalCheck, ui->jumpCadmerCheck})
        connect(box, &QCheckBox::clicked, this, &SecretDialog::CheckBoxClicked);
    connect(ui->odoWriteBtn, &QPushButton::clicked, this, &SecretDialog::ODOWriteBtnClicked);
    connect(ui->baudrateWriteBtn, &QPushButton::clicked, this, &SecretDialog::BaudRateWriteBtnClicked);
    connect(ui->currentReadBtn, &QPushButton::clicked, this, &SecretDialog::CurrentReadBtnClicked);
    connect(ui->currentWriteBtn, &QPushButton::clicked, this, &SecretDialog::CurrentWriteBtnClicked);
    connect(ui->MFReadBtn, &QPushButton::clicked, this, &SecretDialog::MFReadBtnClicked);
    connect(ui->MFWriteBtn, &QPushButton::clicked, this, &SecretDialog::MFWriteBtnClicked);

    // The ids are the values the writes send: odometer type 0/1, bit-rate code 0..4.
    odoGroup = new QButtonGroup(this);
    odoGroup->setExclusive(true);
    odoGroup->addButton(ui->bikeODORadio, 0);
    odoGroup->addButton(ui->mcuODORadio, 1);
    baudGroup = new QButtonGroup(this);
    baudGroup->setExclusive(true);
    baudGroup->addButton(ui->radio100, 0);
    baudGroup->addButton(ui->radio125, 1);
    baudGroup->addButton(ui->radio250, 2);
    baudGroup->addButton(ui->radio500, 3);
    baudGroup->addButton(ui->radio1M, 4);

    // Counted in hundredths, these ends are -32768 and 32767, exactly the range of a signed 16-bit
    // number.
    ui->lineEdit->SetDoubleLimit(-327.68, 327.67, 2);
    ui->currentEdit->SetIntLimit(0, 100, false);
    ui->MFLineEdit->SetDoubleLimit(0, 14.0, 1);
    ui->pwmLineEdit->SetDoubleLimit(0.5, 1.0, 4);

    // The flags that have a check box; flags 0, 1, 3 and 4 are written back as they were read.
    flagBoxes = {
        {OptionsFile::OldBms, ui->oldbmsCheck},
        {OptionsFile::DualControl, ui->BravikCheck},
        {OptionsFile::DualBms, ui->dualbmsCheck},
        {OptionsFile::JumpKvo, ui->jumpProtocalCheck},
        {OptionsFile::JumpCadmer, ui->jumpCadmerCheck},
    };
    ReadOptions();
}

SecretDialog::~SecretDialog() { delete ui; }

// --- options file -----------------------------------------------------------------------------

void SecretDialog::ReadOptions()
{
    // A missing or rejected file gives all flags off; the boxes then show exactly that.
    flags = OptionsFile::Read().flags;
    for (const FlagBox &fb : qAsConst(flagBoxes))
        if (flags[fb.flag])
            fb.box->setChecked(true);
}

// Copies all boxes in the table, so it need not know which one was clicked. The file stays as it
// is until WriteOptions runs.
void SecretDialog::CheckBoxClicked(bool)
{
    for (const FlagBox &fb : qAsConst(flagBoxes))
        flags[fb.flag] = fb.box->isChecked();
}

void SecretDialog::WriteOptions()
{
    QString reason;
    if (OptionsFile::Write(flags, QString::fromLatin1(OptionsFile::FileName), &reason)) {
        Seams::Information(this, QStringLiteral("Modifaction"),
                           QStringLiteral("The modification is complete, please restart the program."));
    } else {
        // FileName is resolved against the current directory, so the full path tells the user
        // which folder refused the write.
        Seams::Warning(this, ErrorTitle,
                       QStringLiteral("The options file \"%1\" could not be written (%2); nothing was changed.")
                           .arg(QDir::toNativeSeparators(QDir::current().absoluteFilePath(
                                    QString::fromLatin1(OptionsFile::FileName))),
                                reason));
    }
    // Emitted after a failed write too, so a receiver can't take it as proof that the file
    // changed.
    emit PostJumpProtocalState();
}

void SecretDialog::CheckBtnClicked(bool) { WriteOptions(); }

void SecretDialog::DualControlBtnClicked(bool)
{
    // Only the dual-control flag comes from the dialog; the others stay as the file holds them.
    const OptionsFile::Contents file = OptionsFile::Read();
    // If OldBms was ticked in the dialog but is off in the file, this puts it back to off before
    // writing. When the file is missing or rejected there is nothing to restore, and the flags go
    // out as they stand in memory.
    if (file.IsValid()) {
        for (int i = 0; i < OptionsFile::FlagCount; ++i)
            if (i != OptionsFile::DualControl)
                flags[i] = file.flags[i];
    }
    WriteOptions();
}

// --- sending ----------------------------------------------------------------------------------

void SecretDialog::SendCommand(QString name, QByteArray parameter, int gapMs)
{
    // The suffix is fixed when the command is queued, so a later change of mode doesn't affect
    // commands already waiting. InitialRoot, for example, goes out as InitialRoot-BRAVIK.
    if (BravikMode)
        name += QLatin1String("-BRAVIK");
    // The signals take a QPrivateSignal, which code outside this class can't create, so the sender
    // is given lambdas that emit them.
    PacedSender::Instance().QueueCommand(
        this, name, parameter, gapMs, [this](const QString &n) { emit PostWriteWithStr(n, QPrivateSignal()); },
        [this](const QString &n, const QByteArray &p) { emit PostWriteWithStrOneParam(n, p, QPrivateSignal()); });
}

void SecretDialog::WarnErrorValue() { Seams::Warning(this, ErrorTitle, QStringLiteral("Error Value")); }

// Takes a non-empty style sheet as the mark of a bad value, so styling one of these edits for its
// looks would block its write. It stops at the first bad edit, which gives one warning however
// many are wrong.
bool SecretDialog::Validate(const QList<LineEditLimit *> &edits)
{
    for (const LineEditLimit *edit : edits) {
        if (!edit->styleSheet().isEmpty()) {
            WarnErrorValue();
            return false;
        }
    }
    return true;
}

// Queues InitialRoot alone; on true the caller must queue the command itself straight after, and
// on false nothing has been queued.
bool SecretDialog::SendRoot(const QString &command, const QList<const char *> &keys)
{
    const QString root = QStringLiteral("InitialRoot");
    // Checked for both commands first, so that the service mode is never opened for nothing.
    if (!CommandSettings::Confirm(this, {root, command}, keys))
        return false;
    SendCommand(root, QByteArray(), RootPauseMs);
    return true;
}

// Parameter returns no value when it can't build the bytes; the guard key is then reported as
// missing and false means nothing was queued. True means queued, not accepted by the controller.
bool SecretDialog::SendWrite(Write write, qint64 value, bool flag, int gapMs)
{
    const HiddenCommands::Layout &layout = HiddenCommands::LayoutOf(write);
    const std::optional<QByteArray> parameter = HiddenCommands::Parameter(write, value, flag);
    if (!parameter) {
        CommandSettings::ReportMissing(this, layout.guardKey);
        return false;
    }
    SendCommand(QLatin1String(layout.command), *parameter, gapMs);
    return true;
}

void SecretDialog::ClearMaxValueClicked(bool)
{
    const QString command = QStringLiteral("InitialClearMaxValue");
    if (SendRoot(command))
        SendCommand(command);
}

void SecretDialog::ClearODOClicked(bool)
{
    const QString command = QStringLiteral("InitialClearODO");
    if (SendRoot(command))
        SendCommand(command);
}

void SecretDialog::DefaultValueClicked(bool)
{
    const QString command = QStringLiteral("InitialDefaultValue");
    if (SendRoot(command))
        SendCommand(command);
}

void SecretDialog::IQCommandClicked(bool)
{
    if (!Validate({ui->lineEdit}))
        return;
    const HiddenCommands::Layout &layout = HiddenCommands::LayoutOf(Write::IqCommand);
    // Passing the guard key here makes a missing setting stop the click before InitialRoot is
    // queued, not between the two commands.
    if (SendRoot(QLatin1String(layout.command), {layout.guardKey}))
        SendWrite(Write::IqCommand, HiddenCommands::ScaledInput(ui->lineEdit->text(), HiddenCommands::IqScale));
}

void SecretDialog::ODOWriteBtnClicked(bool)
{
    SendWrite(Write::OdoType, odoGroup->checkedId() == 1 ? 1 : 0);
}

void SecretDialog::BaudRateWriteBtnClicked(bool)
{
    // Without a chosen bit rate nothing is sent: code 0 would move the controller to 100 kbit/s.
    const int code = baudGroup->checkedId();
    // checkedId() is -1 while no radio is checked. The other ids go out unchanged, so radio500
    // sends 3.
    if (code < 0) {
        WarnErrorValue();
        return;
    }
    SendWrite(Write::CanSetting, code);
}

void SecretDialog::CurrentReadBtnClicked(bool) { SendCommand(QStringLiteral("InitialRDMaxCurrentLimit")); }

void SecretDialog::CurrentWriteBtnClicked(bool)
{
    if (!Validate({ui->currentEdit}))
        return;
    // toInt gives 0 for text that isn't a number, and 0 is within the limit, so Validate has to
    // come first.
    const int value = ui->currentEdit->text().toInt(nullptr, 10);
    // Stops here when nothing was queued, so that no file records a limit that was never sent.
    if (!SendWrite(Write::MaxCurrentLimit, value))
        return;
    // The limit is recorded in a configuration file the user picks; cancelling leaves every file.
    JsonHandle handle;
    handle.SaveMOPCL(value);
}

void SecretDialog::MFReadBtnClicked(bool)
{
    SendCommand(QStringLiteral("InitialRDMFWeaking"), QByteArray(), PairPauseMs);
    SendCommand(QStringLiteral("InitialRDMF2Weaking"));
}

void SecretDialog::MFWriteBtnClicked(bool)
{
    if (!Validate({ui->MFLineEdit, ui->pwmLineEdit}))
        return;
    // Both writes or neither: the two values belong together.
    if (!CommandSettings::Confirm(this, {}, {HiddenCommands::LayoutOf(Write::MFWeaking).guardKey,
                                             HiddenCommands::LayoutOf(Write::MF2Weaking).guardKey}))
        return;
    const double scale = HiddenCommands::WeakingScale;
    // The results can be ignored because both guard keys have just been confirmed. The radio's
    // state travels as the flag of the first write, and its gap holds the second back by
    // PairPauseMs.
    SendWrite(Write::MFWeaking, HiddenCommands::ScaledInput(ui->MFLineEdit->text(), scale), ui->MFRadio->isChecked(),
              PairPauseMs);
    SendWrite(Write::MF2Weaking, HiddenCommands::ScaledInput(ui->pwmLineEdit->text(), scale));
}

// --- answers ----------------------------------------------------------------------------------

void SecretDialog::SetMFWeaking(bool flag, double gain)
{
    ui->MFRadio->setChecked(flag);
    // One decimal, as the edit's limit in the constructor allows: a gain of 4.26 is shown as 4.3.
    // The value below keeps four for the same reason.
    ui->MFLineEdit->setText(QString::number(gain, 'f', 1));
}

void SecretDialog::SetMF2Weaking(double value) { ui->pwmLineEdit->setText(QString::number(value, 'f', 4)); }

void SecretDialog::SetMaxCurrentLimit(int value) { ui->currentEdit->setText(QString::number(value)); }

void SecretDialog::SetODOType(int type)
{
    // button() returns null for an id outside the group, so an unknown type such as 2 leaves the
    // selection as it was.
    if (QAbstractButton *button = odoGroup->button(type))
        button->setChecked(true);
}

void SecretDialog::SetCANSetting(int code)
{
    // Codes 0 to 4 select a radio, and the exclusive group clears the previous one; a code such as
    // 5 changes nothing.
    if (QAbstractButton *button = baudGroup->button(code))
        button->setChecked(true);
}
