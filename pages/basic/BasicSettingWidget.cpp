#include "BasicSettingWidget.h"
#include "ui_BasicSettingWidget.h"

#include "ByteHelpers.h"
#include "CommandSettings.h"
#include "ConfigHandOver.h"
#include "ConfigSection.h"
#include "Confirmation.h"
#include "Globals.h"
#include "GuardedPayload.h"
#include "LineEditLimit.h"
#include "NumberText.h"
#include "ReplyRecord.h"
#include "RunningJobs.h"
#include "Seams.h"

#include <QButtonGroup>
#include <QJsonObject>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <cmath>

using namespace BasicTables;

namespace {
// The integer of an edit: base 10, 0 when the text is not one.
qint64 IntegerOf(const QString &text) { return NumberText::ReadInt(text).value_or(0); }

quint32 Unsigned(const QByteArray &data, int offset, int width)
{
    quint32 value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = (value << 8) | quint8(data.at(offset + i));
    return value;
}

const GroupSpec &SpecOf(Group group) { return Groups().at(group); }
} // namespace

BasicSettingWidget::BasicSettingWidget(QWidget *parent)
    : BaseContentWidgets(parent)
    , ui(new Ui::BasicSettingWidget)
{
    ui->setupUi(this);
}

BasicSettingWidget::~BasicSettingWidget() { delete ui; }

// --- set-up --------------------------------------------------------------------------------------

void BasicSettingWidget::InitPage()
{
    versionQueryPending = false;

    // InitPage may run again (the page stack's set-up is idempotent): nothing is made twice.
    if (!checkG1Timer) {
        checkG1Timer = new AnswerWait(this, [this] { CheckG1(); });
        autolearnTimer = new AnswerWait(this, [this] { AutolearnTimeout(); });
        check10FTimer = new AnswerWait(this, [this] { Check10FTimeout(); });

        for (const RadioRowSpec &spec : RadioRows()) {
            auto *group = new QButtonGroup(this);
            group->setExclusive(true);
            for (RadioOf radio : spec.radios)
                group->addButton(radio(*ui));
            rowGroups[spec.row] = group;
        }

        connect(ui->bike_AssistanceDefaultCheck, &QCheckBox::clicked, this, &BasicSettingWidget::BikeAssistanceCheckClicked);
        connect(ui->bike_read_Btn, &QPushButton::clicked, this, &BasicSettingWidget::BikeSettingReadClicked);
        connect(ui->bike_write_Btn, &QPushButton::clicked, this, &BasicSettingWidget::BikeSettingWriteClicked);
        connect(ui->motor_read_Btn, &QPushButton::clicked, this, &BasicSettingWidget::MotorSettingClicked);
        connect(ui->motor_write_Btn, &QPushButton::clicked, this, &BasicSettingWidget::MotorSettingWriteClicked);
        connect(ui->voltage_read_Btn, &QPushButton::clicked, this, &BasicSettingWidget::CurrentSettingClicked);
        connect(ui->voltage_write_Btn, &QPushButton::clicked, this, &BasicSettingWidget::CurrentSettingWriteClicked);
        connect(ui->tem_read_Btn, &QPushButton::clicked, this, &BasicSettingWidget::TemperatureSettingClicked);
        connect(ui->tem_write_Btn, &QPushButton::clicked, this, &BasicSettingWidget::TemperatureSettingWriteClicked);
        connect(ui->out_read_btn, &QPushButton::clicked, this, &BasicSettingWidget::OutputSourceSettingClicked);
        connect(ui->out_write_btn, &QPushButton::clicked, this, &BasicSettingWidget::OutputSettingWriteClicked);
        connect(ui->snr_read_Btn, &QPushButton::clicked, this, &BasicSettingWidget::SnrSettingClicked);
        connect(ui->snr_write_Btn, &QPushButton::clicked, this, &BasicSettingWidget::SnrSettingWriteClicked);
        connect(ui->autolearn_btn, &QPushButton::clicked, this, &BasicSettingWidget::StartAutolearn);
        connect(ui->autolearn_read_btn, &QPushButton::clicked, this, &BasicSettingWidget::AutolearnReadClicked);
        connect(ui->odo_write_btn, &QPushButton::clicked, this, &BasicSettingWidget::BikeODOWriteClicked);
        connect(ui->defaultBtn, &QPushButton::clicked, this, &BasicSettingWidget::DefaultSettingClicked);
    }

    // The first radio of every row is checked at start.
    for (QButtonGroup *group : rowGroups)
        CheckButtonAt(group, 0);

    // Setting a range marks the edit red at once: every group stays unwritable until it is filled.
    for (const Limit &limit : Limits()) {
        LineEditLimit *edit = limit.edit(*ui);
        if (limit.kind == Kind::Integer)
            edit->SetIntLimit(int(limit.min), int(limit.max), limit.allowEmpty);
        else
            edit->SetDoubleLimit(limit.min, limit.max, limit.decimals);
    }
    for (const GroupSpec &spec : Groups())
        spec.write(*ui)->setEnabled(false);

    // The VELK edition has no brake regeneration phase current; the edit still counts in A6.
    if (IsVelkEdition()) {
        ui->label_116->hide();
        ui->label_117->hide();
        ui->snr_brake_Edit->hide();
    }

    // The procedure row is never offered.
    ui->autolearn_1_radio->hide();
    ui->autolearn_2_radio->hide();
    ui->label_108->hide();

    // The odometer ends empty and unmarked (its range allows an empty text).
    ui->odo_Edit->setText(QStringLiteral("0"));
    ui->odo_Edit->setText(QString());
}

void BasicSettingWidget::ResetPage()
{
    loaded = false;
    unitPending = false;
    assistSettingPending = false;
    skipExitTestCode = false;

    // A reset ends a running auto-learn, its start included, and says so where the run is logged.
    // What the page still has queued goes with it: a read's commands not yet sent, the rest of a
    // stage or of the motor-parameter chain after its second's wait, and the answers kept for the
    // page. The chain and the procedure start again from the beginning: an answer still on its way
    // moves neither on.
    const bool running = autolearnActive || (check10FTimer && check10FTimer->IsActive());
    const bool exitOwed = autolearnActive && serviceModeEntered;
    DropPaced(true);
    EndProcedure();
    if (check10FTimer)
        check10FTimer->Stop();
    // A run in test mode gets its way out now, paced like any command, while the page stays deaf to
    // the answers of what it asked before.
    if (exitOwed)
        SendKeepingQuiet(QStringLiteral("InitialExitTestCode"), QByteArray(), StepPauseMs);
    serviceModeEntered = false;
    autolearnStep = AutolearnStepAtStart;
    versionQueryPending = false;
    g1g2Contended = false;
    g1g2Retries = 0;
    ui->autolearn_status_text->clear();
    if (running)
        Log(QStringLiteral("Auto learn stopped by a page reset"));

    // The form marks what a reset touches: "Write" buttons are disabled, "Init" radios checked.
    for (QObject *child : ui->scrollAreaWidgetContents->children()) {
        auto *panel = qobject_cast<QWidget *>(child);
        if (!panel)
            continue;
        for (QObject *item : panel->children()) {
            if (auto *edit = qobject_cast<QLineEdit *>(item))
                edit->setText(QString());
            else if (auto *button = qobject_cast<QPushButton *>(item)) {
                if (button->statusTip() == QLatin1String("Write"))
                    button->setEnabled(false);
            } else if (auto *radio = qobject_cast<QRadioButton *>(item)) {
                if (radio->statusTip() == QLatin1String("Init"))
                    radio->setChecked(true);
            }
        }
    }
    ui->bike_AssistanceDefaultCheck->setChecked(false);
    ui->bike_AssistanceDefaultEdit->setEnabled(true);
}

void BasicSettingWidget::SetDongle(BaseDongle *) {}
void BasicSettingWidget::EnterPage() {}
void BasicSettingWidget::LeavePage() {}

// --- sending -------------------------------------------------------------------------------------

void BasicSettingWidget::Send(const QString &name, const QByteArray &param, int gapMs)
{
    SendPaced(name, param, gapMs, false);
}

void BasicSettingWidget::SendList(const QStringList &names)
{
    for (const QString &name : names)
        Send(name, QByteArray(), CommandGapMs);
}

bool BasicSettingWidget::SendMotorParameterRequest(MotorParameter index, int gapMs)
{
    const char *key = GuardSetting(Guard::Motor);
    const std::optional<QByteArray> request = GuardedPayload::With(MotorParameterRequest(index), key, MotorGuardOffset);
    if (!request) {
        // Only these requests carry the guard: whatever else was asked with them still went out.
        CommandSettings::ReportMissing(this, key, QStringLiteral("the motor parameters (Rs, Ls, Ke, Kt) were not asked for"));
        return false;
    }
    Send(QLatin1String(MotorParameterCommand), *request, gapMs);
    return true;
}

bool BasicSettingWidget::Confirmed(const QString &title, const QString &text)
{
    QMessageBox box;
    box.setWindowTitle(title);
    box.setText(Confirmation::Text(text));
    box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
    return Confirmation::Run(box) == box.button(QMessageBox::Ok);
}

// --- reading -------------------------------------------------------------------------------------

void BasicSettingWidget::EnableWritesWhenSent(const QVector<Group> &groups)
{
    AfterPaced([this, groups] {
        for (Group group : groups)
            SpecOf(group).write(*ui)->setEnabled(true);
    });
}

void BasicSettingWidget::DisableWrites(const QVector<Group> &groups)
{
    for (Group group : groups)
        SpecOf(group).write(*ui)->setEnabled(false);
    // A read handed over before the write turns its buttons on when its commands have gone out:
    // the write, clicked after it, has the last word.
    AfterPaced([this, groups] {
        for (Group group : groups)
            SpecOf(group).write(*ui)->setEnabled(false);
    });
}

void BasicSettingWidget::ReadGroup(Group group)
{
    SendList(SpecOf(group).readList);
    EnableWritesWhenSent({group});
}

void BasicSettingWidget::BikeSettingReadClicked(bool)
{
    unitPending = true;
    assistSettingPending = true;
    WaitPaced(CommandGapMs);
    ReadGroup(A1);
}

void BasicSettingWidget::MotorSettingClicked(bool)
{
    versionQueryPending = false;
    Send(QStringLiteral("Initial10FByte"), QByteArray(), CommandGapMs);
    SendList(SpecOf(A2).readList);
    // A running auto-learn counts its stages in the chain's step and reads Kt and Ke at its end.
    // The parameter requests carry the motor guard: without it they are left out and named.
    if (!autolearnActive) {
        autolearnStep = 2;
        SendMotorParameterRequest(ParameterLs);
    }
    EnableWritesWhenSent({A2});
}

void BasicSettingWidget::CurrentSettingClicked(bool) { ReadGroup(A3); }
void BasicSettingWidget::TemperatureSettingClicked(bool) { ReadGroup(A4); }
void BasicSettingWidget::OutputSourceSettingClicked(bool) { ReadGroup(A5); }
void BasicSettingWidget::SnrSettingClicked(bool) { ReadGroup(A6); }

void BasicSettingWidget::AutolearnReadClicked(bool)
{
    Send(QStringLiteral("InitialHallTable"), QByteArray(), CommandGapMs);
}

void BasicSettingWidget::ReadAllGroups()
{
    loaded = true;
    unitPending = true;
    assistSettingPending = true;
    // The motor parameters are decoded by the controller's generation: ask it first, as the A2
    // read does, or a fresh connection would show a generation-R controller's floats as counts.
    versionQueryPending = false;
    Send(QStringLiteral("Initial10FByte"), QByteArray(), CommandGapMs);
    SendList(SpecOf(A1).readList);
    SendList(SpecOf(A2).readList);
    // Without the motor guard only the motor-parameter requests stay out (named once); every other
    // group is still read.
    if (!autolearnActive) {
        autolearnStep = 2;
        SendMotorParameterRequest(ParameterLs, CommandGapMs);
    }
    for (Group group : {A3, A4, A5, A6})
        SendList(SpecOf(group).readList);
    Send(QStringLiteral("InitialHallTable"), QByteArray(), CommandGapMs);
    EnableWritesWhenSent({A2, A3, A4, A5, A6, A1});
}

// --- validity ------------------------------------------------------------------------------------

bool BasicSettingWidget::CheckLineEditsValid(QWidget *container, bool)
{
    if (!container)
        return true;
    // Only the group's writable limited edits count; an empty one fails even where its range allows
    // an empty text. "Disabled" is the edit's own state, not the page's (a page disabled while
    // disconnected must not pass every check).
    for (QObject *child : container->children()) {
        auto *edit = qobject_cast<LineEditLimit *>(child);
        if (!edit || edit->isReadOnly() || !edit->isEnabledTo(container))
            continue;
        if (edit->LimitState() == 0 || edit->text().isEmpty())
            return false;
    }
    for (const GroupSpec &spec : Groups()) {
        if (spec.panel(*ui) != container)
            continue;
        for (EditOf of : spec.mustHoldNumber)
            if (!NumberText::Read(Edit(of)->text()))
                return false;
    }
    return true;
}

bool BasicSettingWidget::GroupValid(Group group) { return CheckLineEditsValid(SpecOf(group).panel(*ui), false); }

bool BasicSettingWidget::CheckAllGroups()
{
    bool all = true;
    for (const GroupSpec &spec : Groups())
        all = GroupValid(spec.group) && all; // every group is asked
    return all;
}

// --- writing -------------------------------------------------------------------------------------

bool BasicSettingWidget::GuardsPresent(const QVector<Group> &groups)
{
    bool needed[2] = {false, false};
    for (Group group : groups)
        for (const WriteCommand &command : Writes(group))
            needed[int(command.guard)] = true;
    QList<const char *> keys;
    for (Guard guard : {Guard::General, Guard::Motor})
        if (needed[int(guard)])
            keys << GuardSetting(guard);
    return CommandSettings::Confirm(this, {}, keys);
}

std::optional<QByteArray> BasicSettingWidget::Payload(const WriteCommand &command) const
{
    QByteArray payload(8, '\0');
    for (const Field &field : command.fields) {
        qint64 value = 0;
        switch (field.source) {
        case Source::Integer:
            value = IntegerOf(Edit(field.edit)->text());
            break;
        case Source::Scaled:
            value = NumberText::Scaled(Edit(field.edit)->text(), field.scale).value_or(0);
            break;
        case Source::IntegerTimes:
            value = IntegerOf(Edit(field.edit)->text()) * qint64(field.scale);
            break;
        case Source::Index:
            value = CheckedIndex(Row(field.row));
            break;
        case Source::Constant:
            value = field.constant;
            break;
        case Source::TorqueCode:
            value = TorqueCode();
            break;
        case Source::AssistDefault:
            value = ui->bike_AssistanceDefaultCheck->isChecked() ? 0xAA : IntegerOf(Edit(field.edit)->text());
            break;
        case Source::ZeroWhenChecked:
            value = field.radio(*ui)->isChecked() ? 0 : 1;
            break;
        }
        for (int i = 0; i < field.width; ++i)
            payload[field.offset + i] = char((quint64(value) >> (8 * i)) & 0xFF);
    }
    return GuardedPayload::With(payload, GuardSetting(command.guard));
}

void BasicSettingWidget::WriteGroup(Group group)
{
    for (const WriteCommand &command : Writes(group)) {
        // The guards were asked for before the first command went out; the payload is taken now,
        // from the fields as they are at the click.
        if (const std::optional<QByteArray> payload = Payload(command))
            Send(QLatin1String(command.name), *payload, CommandGapMs);
        else
            WaitPaced(CommandGapMs);
    }
}

void BasicSettingWidget::WriteGroupClicked(Group group)
{
    const GroupSpec &spec = SpecOf(group);
    if (!GroupValid(group)) {
        Seams::Warning(this, QStringLiteral("Error"), QLatin1String(spec.errorText), QMessageBox::Ok);
        return;
    }
    if (!GuardsPresent({group}))
        return;
    WriteGroup(group);
    spec.read(*ui)->setFocus(Qt::OtherFocusReason);
    DisableWrites({group});
}

void BasicSettingWidget::BikeSettingWriteClicked(bool) { WriteGroupClicked(A1); }
void BasicSettingWidget::MotorSettingWriteClicked(bool) { WriteGroupClicked(A2); }
void BasicSettingWidget::CurrentSettingWriteClicked(bool) { WriteGroupClicked(A3); }
void BasicSettingWidget::TemperatureSettingWriteClicked(bool) { WriteGroupClicked(A4); }
void BasicSettingWidget::OutputSettingWriteClicked(bool) { WriteGroupClicked(A5); }
void BasicSettingWidget::SnrSettingWriteClicked(bool) { WriteGroupClicked(A6); }

void BasicSettingWidget::WriteAllGroups()
{
    if (!CheckAllGroups()) {
        Seams::Warning(this, QStringLiteral("Error"), QStringLiteral("Some value error"), QMessageBox::Ok);
        return;
    }
    const QVector<Group> all = {A1, A2, A3, A4, A5, A6};
    if (!GuardsPresent(all))
        return;
    for (Group group : all)
        WriteGroup(group);
    DisableWrites(all);
}

void BasicSettingWidget::BikeAssistanceCheckClicked(bool isCheck)
{
    if (isCheck)
        UseLastTurnOnLevel();
    else
        ui->bike_AssistanceDefaultEdit->setEnabled(true);
}

// The default level comes from the last ride: the edit ends empty, unmarked and out of the check.
void BasicSettingWidget::UseLastTurnOnLevel()
{
    ui->bike_AssistanceDefaultEdit->setText(QStringLiteral("0"));
    ui->bike_AssistanceDefaultEdit->setText(QString());
    ui->bike_AssistanceDefaultEdit->setEnabled(false);
}

void BasicSettingWidget::DefaultSettingClicked(bool)
{
    const QStringList commands = {QStringLiteral("InitialRoot"), QStringLiteral("InitialDefaultValue")};
    if (!CommandSettings::Confirm(this, commands))
        return;
    if (!Confirmed(QStringLiteral("Default setting"),
                   QStringLiteral("Warning! the controller would be reseted if proceeding.")))
        return;
    // Two commands: cut between them, the controller has opened its root access for nothing.
    const QString job = QStringLiteral("Default setting");
    RunningJobs::Instance().Begin(this, job, RunningJobs::Kind::Plain, {});
    Send(commands.at(0), QByteArray(), CommandGapMs);
    Send(commands.at(1));
    AfterPaced([this, job] { RunningJobs::Instance().Done(this, job); });
}

void BasicSettingWidget::CommandWithheld(const QString &)
{
    // An update holds the bus, so the question went nowhere: a chain waiting for its answer would
    // wait for ever, and a late answer of the run before would carry it on after the flash.
    if (autolearnActive) {
        EndProcedure();
        Log(QStringLiteral("Auto learn stopped: an update holds the bus"));
    }
    if (autolearnStep >= 2 && autolearnStep < 6) {
        autolearnStep = AutolearnStepAtStart;
        Log(QStringLiteral("Motor parameter read stopped: an update holds the bus"));
    }
}

void BasicSettingWidget::BikeODOWriteClicked(bool)
{
    if (!CheckLineEditsValid(ui->odoWidget, false)) {
        Seams::Warning(this, QStringLiteral("Error"), QStringLiteral("Bike ODO has error value"), QMessageBox::Ok);
        return;
    }
    const std::optional<QByteArray> payload = Payload(OdometerWrite());
    if (!payload) {
        CommandSettings::ReportMissing(this, GuardSetting(OdometerWrite().guard));
        return;
    }
    if (!Confirmed(QStringLiteral("Warning"),
                   QStringLiteral("Bike ODO will be overwritten after the feature being processed, are you sure to proceed?")))
        return;
    Send(QLatin1String(OdometerWrite().name), *payload);
}

// --- replies -------------------------------------------------------------------------------------

void BasicSettingWidget::GetResoveByte(QByteArray byte)
{
    // Handled only once what the page (or anyone) is sending has gone out: a group's read is sent
    // whole before its first answer is decoded, and the answers keep their order.
    if (HoldReply([this, byte] { GetResoveByte(byte); }))
        return;
    if (!ReplyRecord::HasLength(byte, ReplyRecord::Length))
        return;
    const quint32 id = ReplyRecord::Identifier(byte);
    const QByteArray data = ReplyRecord::Data(byte);
    for (const Reply &reply : Replies()) {
        if (ReplyRecord::IsEither(id, reply.id)) {
            ApplyReply(reply, data);
            return;
        }
    }
    if (ReplyRecord::IsEither(id, VersionAnswer))
        DecodeVersion(data);
    else if (ReplyRecord::IsEither(id, G1G2Answer))
        DecodeG1G2();
    else if (ReplyRecord::IsEither(id, StageResult))
        DecodeStageResult(data);
    else if (ReplyRecord::IsEither(id, ControllerStep))
        DecodeControllerStep();
    else if (ReplyRecord::IsEither(id, MotorParameterAnswer))
        DecodeMotorParameter(data);
}

void BasicSettingWidget::ApplyReply(const Reply &reply, const QByteArray &data)
{
    switch (reply.needs) {
    case Needs::UnitPending:
        if (!unitPending)
            return;
        unitPending = false;
        break;
    case Needs::AssistPending:
        if (!assistSettingPending)
            return;
        assistSettingPending = false;
        break;
    case Needs::Nothing:
        break;
    }
    for (const Decode &field : reply.fields)
        ApplyDecode(field, data);
    if (reply.phaseFollows) {
        phaseCurrentText = ui->voltage_phase_Edit->text();
        FollowPhaseCurrent();
        ui->snr_brake_Edit->TextEditResult(ui->snr_brake_Edit->text());
    }
}

void BasicSettingWidget::ApplyDecode(const Decode &field, const QByteArray &data)
{
    const quint8 byte = quint8(data.at(field.offset));
    switch (field.show) {
    case Show::IntegerU16:
        Edit(field.edit)->setText(QString::number(Unsigned(data, field.offset, 2)));
        break;
    case Show::ScaledU16:
        Edit(field.edit)->setText(DecimalText(Unsigned(data, field.offset, 2) * field.scale));
        break;
    case Show::ScaledU32:
        Edit(field.edit)->setText(DecimalText(Unsigned(data, field.offset, 4) * field.scale));
        break;
    case Show::IntegerByte:
        Edit(field.edit)->setText(QString::number(byte));
        break;
    case Show::ScaledByte:
        Edit(field.edit)->setText(DecimalText(byte * field.scale));
        break;
    case Show::RadioByValue:
        CheckButtonAt(Row(field.row), byte == 1 ? 1 : byte == 2 ? 2 : 0);
        break;
    case Show::RadioByList:
        CheckButtonAt(Row(field.row), byte);
        break;
    case Show::TorqueByCode:
        ShowTorqueCode(byte);
        break;
    case Show::ZeroOrNot:
        CheckButtonAt(Row(field.row), byte == 0 ? 0 : 1);
        break;
    case Show::OneOrNot:
        CheckButtonAt(Row(field.row), byte == 1 ? 0 : 1);
        break;
    case Show::UnitBit:
        CheckButtonAt(Row(field.row), (byte & 0x20) ? 1 : 0);
        break;
    case Show::AssistDefault:
        ShowAssistDefault(byte);
        break;
    }
}

void BasicSettingWidget::ShowAssistDefault(quint8 value)
{
    if (value == 0xAA) {
        UseLastTurnOnLevel();
        ui->bike_AssistanceDefaultCheck->setChecked(true);
        return;
    }
    ui->bike_AssistanceDefaultEdit->setText(QString::number(value));
    ui->bike_AssistanceDefaultEdit->setEnabled(true);
    ui->bike_AssistanceDefaultCheck->setChecked(false);
}

void BasicSettingWidget::FollowPhaseCurrent()
{
    const double phase = NumberText::Read(phaseCurrentText).value_or(0.0);
    // Held inside int: a hand-edited file may carry any number.
    const int whole = int(std::trunc(qBound(0.0, phase, double(std::numeric_limits<int>::max()))));
    ui->snr_brake_Edit->setToolTip(QStringLiteral("0~") + QString::number(whole));
    ui->snr_brake_Edit->SetIntLimit(0, whole, false);
}

QString BasicSettingWidget::MotorParameterText(const QByteArray &data) const
{
    if (ControllerGenerationR)
        return BytesToFloatText(data.mid(4, 4));
    return DecimalText(Unsigned(data, 4, 4) * std::ldexp(1.0, -20));
}

void BasicSettingWidget::DecodeMotorParameter(const QByteArray &data)
{
    // The chain of motor-parameter answers: each step waits for one index and asks for the next.
    struct ChainStep {
        int step;
        int index;
        const char *label;
        EditOf edit;
        MotorParameter next;
    };
    static const ChainStep chain[] = {
        {2, ParameterLs, "LS: ", nullptr, ParameterRs},
        {3, ParameterRs, "RS: ", nullptr, ParameterKt},
        {4, ParameterKt, "Kt: ", [](const Form &f) -> QLineEdit * { return f.motor_Kt_Edit; }, ParameterKe},
        {5, ParameterKe, "Ke: ", [](const Form &f) -> QLineEdit * { return f.motor_Ke_Edit; }, ParameterKe},
    };
    const int index = quint8(data.at(2));
    for (const ChainStep &s : chain) {
        if (s.step != autolearnStep || s.index != index)
            continue;
        const QString text = MotorParameterText(data);
        ui->autolearn_status_text->append(QLatin1String(s.label) + text);
        if (s.edit)
            Edit(s.edit)->setText(text);
        autolearnStep = s.step + 1;
        if (autolearnStep < 6) {
            SendMotorParameterRequest(s.next, CommandGapMs);
            return;
        }
        // The hall table is read a second after the service mode's exit; a reset within that
        // second drops the read.
        if (!skipExitTestCode)
            Send(QStringLiteral("InitialExitTestCode"));
        WaitPaced(StepPauseMs);
        Send(QStringLiteral("InitialHallTable"));
        return;
    }
}

// --- JSON section "A" ----------------------------------------------------------------------------

void BasicSettingWidget::GetConfigData(ConfigHandOver *window, const QString &)
{
    QJsonObject section;
    for (const JsonGroup &group : JsonGroups()) {
        QJsonObject values;
        for (const JsonKey &key : group.keys) {
            const QString name = QLatin1String(key.key);
            switch (key.form) {
            case JsonForm::Text:
                values.insert(name, Edit(key.edit)->text());
                break;
            case JsonForm::Index:
                values.insert(name, CheckedIndex(Row(key.row)));
                break;
            case JsonForm::TorqueCode:
                values.insert(name, TorqueCode());
                break;
            case JsonForm::AssistDefault:
                values.insert(name, ui->bike_AssistanceDefaultCheck->isChecked() ? QStringLiteral("0xAA")
                                                                                  : Edit(key.edit)->text());
                break;
            case JsonForm::Direction:
                values.insert(name, CheckedIndex(Row(key.row)) + 1);
                break;
            }
        }
        section.insert(QLatin1String(group.name), values);
    }
    if (window)
        window->GetBasicSettingConfig(ConfigSection::Text(section));
}

namespace {
// A whole JSON number as an int; nothing for any other value.
std::optional<int> WholeNumber(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (number != std::trunc(number) || std::fabs(number) > 1e9)
        return std::nullopt;
    return int(number);
}
} // namespace

void BasicSettingWidget::SetConfigData(const QString &text)
{
    // A text without section "A" leaves the page as it was, Write buttons included.
    const std::optional<QJsonObject> section = ConfigSection::Read(text, QStringLiteral("A"));
    if (!section)
        return;
    for (const JsonGroup &group : JsonGroups()) {
        const QString groupName = QLatin1String(group.name);
        if (!section->contains(groupName))
            continue;
        const QJsonObject values = section->value(groupName).toObject();
        for (const JsonKey &key : group.keys) {
            const QJsonValue value = values.value(QLatin1String(key.key));
            switch (key.form) {
            case JsonForm::Text:
                // A missing or wrong-typed value leaves the edit empty, and so unwritable.
                Edit(key.edit)->setText(value.isString() ? value.toString() : QString());
                break;
            case JsonForm::Index:
                // ... but a radio row as it was.
                if (const std::optional<int> index = WholeNumber(value))
                    CheckButtonAt(Row(key.row), *index);
                break;
            case JsonForm::TorqueCode:
                if (const std::optional<int> code = WholeNumber(value))
                    ShowTorqueCode(*code);
                break;
            case JsonForm::AssistDefault:
                if (value.isString() && value.toString() == QLatin1String("0xAA")) {
                    UseLastTurnOnLevel();
                    ui->bike_AssistanceDefaultCheck->setChecked(true);
                } else {
                    ui->bike_AssistanceDefaultEdit->setEnabled(true);
                    ui->bike_AssistanceDefaultCheck->setChecked(false);
                    Edit(key.edit)->setText(value.isString() ? value.toString() : QString());
                }
                break;
            case JsonForm::Direction:
                if (const std::optional<int> direction = WholeNumber(value))
                    CheckButtonAt(Row(key.row), *direction - 1);
                break;
            }
            switch (key.after) {
            case JsonAfter::Nothing:
                break;
            case JsonAfter::TakePhaseCurrent:
                phaseCurrentText = ui->voltage_phase_Edit->text();
                break;
            case JsonAfter::FollowPhaseCurrent:
                FollowPhaseCurrent();
                break;
            case JsonAfter::RecheckBrakeCurrent:
                // Judged against the file's phase current, even when its text is the one shown.
                ui->snr_brake_Edit->TextEditResult(ui->snr_brake_Edit->text());
                break;
            }
        }
    }
    loaded = true;
    for (const GroupSpec &spec : Groups())
        spec.write(*ui)->setEnabled(true);
}

// --- helpers -------------------------------------------------------------------------------------

QLineEdit *BasicSettingWidget::Edit(EditOf of) const { return of(*ui); }

int BasicSettingWidget::CheckedIndex(const QButtonGroup *group)
{
    if (!group)
        return 0;
    const QList<QAbstractButton *> buttons = group->buttons();
    for (int i = 0; i < buttons.size(); ++i)
        if (buttons.at(i)->isChecked())
            return i;
    return 0;
}

void BasicSettingWidget::CheckButtonAt(QButtonGroup *group, int n)
{
    if (!group)
        return;
    const QList<QAbstractButton *> buttons = group->buttons();
    if (n >= 0 && n < buttons.size())
        buttons.at(n)->setChecked(true);
}

int BasicSettingWidget::TorqueCode() const
{
    const QList<QAbstractButton *> buttons = Row(torqueGroup)->buttons();
    // The highest checked code wins; none but "disable" gives 0.
    for (int position = buttons.size() - 1; position > 0; --position)
        if (buttons.at(position)->isChecked())
            return TorqueCodeOfPosition(position);
    return 0;
}

void BasicSettingWidget::ShowTorqueCode(int code)
{
    const int position = TorquePositionOfCode(code);
    if (position >= 0)
        CheckButtonAt(Row(torqueGroup), position);
}
