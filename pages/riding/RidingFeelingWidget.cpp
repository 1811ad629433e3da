/*
 * Runs the riding-feel page: five groups of edits, sliders and charts that are read from the
 * controller, written back to it and exchanged with a configuration section. Reads and writes go
 * out paced; answers come in through GetResoveByte, which picks a decoder, and the decoder fills
 * edits and moves handles. A sensor answer decides which groups are usable, guided by pending
 * flags that the read methods set before sending. Edits and sliders drive each other through
 * signal chains that end because a programmatic setText does not emit textEdited. InitPage must
 * run before these chains work.
 */
#include "RidingFeelingWidget.h"
#include "ui_RidingFeelingWidget.h"

#include "ByteHelpers.h"
#include "ChartFrame.h"
#include "CommandSettings.h"
#include "ConfigHandOver.h"
#include "ConfigSection.h"
#include "GuardedPayload.h"
#include "NumberText.h"
#include "ReplyRecord.h"
#include "Seams.h"

#include <QJsonValue>
#include <limits>

using namespace Riding;

namespace {

// Joins two bytes, low byte first: 0x34 followed by 0x12 gives 0x1234, which is 4660. The casts to
// quint8 keep a byte of 0x80 or more from being sign-extended into the upper bits. The caller must
// make sure that i + 1 lies within the data.
quint16 U16(const QByteArray &data, int i)
{
    return quint16(quint8(data[i]) | (quint8(data[i + 1]) << 8));
}

quint8 U8(const QByteArray &data, int i)
{
    return quint8(data[i]);
}

// A scaled integer for a plain slider; the slider clamps it to its own range.
int SliderValue(qint64 value)
{
    // The value is bounded while it is still 64 bits wide, because narrowing a larger number to
    // int first could turn it into an unrelated slider position.
    return int(qBound<qint64>(std::numeric_limits<int>::min(), value, std::numeric_limits<int>::max()));
}

// Only a complete text (such as 1.0200 or 2.50) moves a slider, so partial typing does not.
std::optional<double> CompleteNumber(const QString &text, int length)
{
    // The length is the test for completeness: with a length of 4, 2.50 passes, while 2.5 is
    // turned away although it is a number.
    if (text.length() != length)
        return std::nullopt;
    return NumberText::Read(text);
}

// A text that holds no number, such as an empty one, counts as 0, so callers that must tell the
// two apart have to test the text themselves.
float TextAsFloat(const QString &text)
{
    return float(NumberText::Read(text).value_or(0.0));
}

// The over-limit handle moves between 3.2 and 5 V, the under-limit handle between 0 and 1.4 V.
void BoundLimitHandles(RangeSlider *slider)
{
    // Both callers set the handle values first and the bounds afterwards; keep that order when
    // adding another caller.
    slider->SetSlider2Max(5.0f);
    slider->SetSlider2Min(3.2f);
    slider->SetSlider1Max(1.4f);
    slider->SetSlider1Min(0.0f);
}
} // namespace

RidingFeelingWidget::RidingFeelingWidget(QWidget *parent)
    : BaseContentWidgets(parent)
    , ui(new Ui::RidingFeelingWidget)
{
    ui->setupUi(this);
    // The form sets each chart's axis captions beside it; a white frame takes them in.
    ChartFrame::Behind(ui->riding_diviaor_chartview, {ui->label_18, ui->label_20});
    ChartFrame::Behind(ui->fade_main_widget, {ui->label_25, ui->label_36});
    ChartFrame::Behind(ui->throttle_fade_ChartView, {ui->label_55, ui->label_56});
    // This table ties each group to its container, Write button and message, and the page's loops
    // over all groups run through it. QT_TR_NOOP only marks the text for translation; the
    // translation itself happens with tr() where the message is shown.
    groups = {
        {Group::Torque, ui->torqueWidget, ui->torque_write_btn, QT_TR_NOOP("Torque has error value")},
        {Group::Riding, ui->ridingsettingWidget, ui->riding_write_btn, QT_TR_NOOP("Riding has error value")},
        {Group::Throttle, ui->throttleWidget, ui->throttle_write_btn, QT_TR_NOOP("Throttle has error value")},
        {Group::Brake, ui->throttleWidget_2, ui->throttle_write_btn_2, QT_TR_NOOP("Brake has error value")},
        {Group::Voltage, ui->voltageWidget, ui->voltage_write_btn, QT_TR_NOOP("Voltage has error value")},
    };
}

RidingFeelingWidget::~RidingFeelingWidget()
{
    // This frees the form's structure of pointers; the widgets themselves are children of the page
    // and go with it.
    delete ui;
}

// Turns a pointer to a form member into this page's widget, which lets the constant tables name
// edits without holding a page. A null member pointer must not be passed, which is why
// BuildSection tests row.edit first.
LineEditLimit *RidingFeelingWidget::Edit(EditOf edit) const
{
    return ui->*edit;
}

RangeSlider *RidingFeelingWidget::Slider(SliderOf slider) const
{
    return ui->*slider;
}

const RidingFeelingWidget::GroupUi &RidingFeelingWidget::GroupOf(Group group) const
{
    // The table is searched in order. A group that is not in it would get the first entry, Torque,
    // so a new group needs its own row. The table must not be empty, or first() has nothing to
    // return.
    for (const GroupUi &g : groups) {
        if (g.group == group)
            return g;
    }
    return groups.first();
}

// --- set-up --------------------------------------------------------------------------------------

void RidingFeelingWidget::InitPage()
{
    for (const LimitRow &row : Limits()) {
        LineEditLimit *edit = Edit(row.edit);
        // IntegerLimit in the decimals column is a marker and not a count: it selects the
        // whole-number check and the minimum and maximum are cut to int.
        if (row.decimals == IntegerLimit)
            edit->SetIntLimit(int(row.min), int(row.max), false);
        else
            edit->SetDoubleLimit(row.min, row.max, row.decimals);
        if (row.toolTip)
            edit->setToolTip(QString::fromLatin1(row.toolTip));
    }
    // Four groups have to be read, or filled from a configuration, before they can be written.
    // Riding is open from the start because its start speed does not depend on a sensor.
    ui->torque_write_btn->setEnabled(false);
    ui->riding_write_btn->setEnabled(true);
    ui->throttle_write_btn->setEnabled(false);
    ui->throttle_write_btn_2->setEnabled(false);
    ui->voltage_write_btn->setEnabled(false);

    // The page stack calls this once; a second call must not double the connections.
    if (initialised)
        return;
    // Limits, tooltips and button states above are applied again on a repeated call; only the
    // connections below are made once.
    initialised = true;

    // C1
    RangeSlider *torque = ui->torque_rangeslider;
    connect(torque, &RangeSlider::PostSlider1ValueChanged, this, &RidingFeelingWidget::GetSlider1ValueChanged);
    connect(torque, &RangeSlider::PostSlider2ValueChanged, this, &RidingFeelingWidget::GetSlider2ValueChanged);
    connect(torque, &RangeSlider::PostSlider3ValueChanged, this, &RidingFeelingWidget::GetSlider3ValueChanged);
    connect(torque, &RangeSlider::PostSlider4ValueChanged, this, &RidingFeelingWidget::GetSlider4ValueChanged);
    // Handle 1 is the under limit, 2 the over limit, 3 the offset and 4 the full range, here as in
    // the throttle and brake blocks. The edits use textEdited, which reports typing only, so a
    // text that HandleToEdit writes does not travel back to the slider.
    connect(ui->torque_overlimit_edit, &QLineEdit::textEdited, torque, &RangeSlider::GetSlider2Changed);
    connect(ui->torque_underlimit_edit, &QLineEdit::textEdited, torque, &RangeSlider::GetSlider1Changed);
    connect(ui->torque_offset_edit, &QLineEdit::textEdited, torque, &RangeSlider::GetSlider3Changed);
    connect(ui->torque_fullrange_edit, &QLineEdit::textEdited, torque, &RangeSlider::GetSlider4Changed);
    connect(ui->torque_read_btn, &QPushButton::clicked, this, &RidingFeelingWidget::TorqueReadClicked);
    connect(ui->torque_write_btn, &QPushButton::clicked, this, &RidingFeelingWidget::TorqueWriteClicked);
    // The bar reports to the chart, the chart posts the ratio, and the page writes it into the
    // edit. Typing enters the same chain at the bar, so the chart is kept in step whichever end is
    // used.
    connect(ui->torque_filter_bar, &QSlider::valueChanged, ui->filterraioWidget, &FilterRatioChartView::SliderValueChanged);
    connect(ui->filterraioWidget, &FilterRatioChartView::PostSliderValueChanged, this,
            &RidingFeelingWidget::GetTorqueFilterChartSliderChanged);
    connect(ui->torque_filterratio_edit, &QLineEdit::textEdited, this, &RidingFeelingWidget::GetTorqueFilterEditChanged);

    // C2
    connect(ui->riding_read_btn, &QPushButton::clicked, this, &RidingFeelingWidget::RidingReadClicked);
    connect(ui->riding_write_btn, &QPushButton::clicked, this, &RidingFeelingWidget::RidingWriteClicked);
    // The slider does not write the edit itself. Its value passes through the chart, which redraws
    // and posts it on, so removing the chart's signal would also stop the edit from following the
    // slider.
    connect(ui->riding_divisor_slider, &QSlider::valueChanged, ui->riding_diviaor_chartview,
            &RidingDivisorChartView::SliderValueChanged);
    connect(ui->riding_diviaor_chartview, &RidingDivisorChartView::PostSliderValueChanged, this,
            &RidingFeelingWidget::GetRigingDivisorValueChanged);
    connect(ui->riding_fadedivisor_edit, &QLineEdit::textEdited, this, &RidingFeelingWidget::DivisorSliderTextChanged);
    connect(ui->riding_fadetime_slider, &QSlider::valueChanged, ui->riding_fade_chartview,
            &RidingFadeChartView::FadeSliderValueChanged);
    connect(ui->riding_switch_slider, &QSlider::valueChanged, ui->riding_fade_chartview,
            &RidingFadeChartView::SwitchSliderValueChanged);
    connect(ui->riding_fade_chartview, &RidingFadeChartView::PostSwitchSliderValueChanged, this,
            &RidingFeelingWidget::GetSwitchValueChanged);
    connect(ui->riding_fade_chartview, &RidingFadeChartView::PostFadeSliderValueChanged, this,
            &RidingFeelingWidget::GetFadeValueChanged);
    connect(ui->riding_fadetime_edit, &QLineEdit::textEdited, this, &RidingFeelingWidget::GetFadeValueTextChanged);
    connect(ui->riding_fadeswitch_edit, &QLineEdit::textEdited, this, &RidingFeelingWidget::GetSwitchValueTextChanged);

    // C3
    RangeSlider *throttle = ui->throttle_rangeslider;
    connect(throttle, &RangeSlider::PostSlider1ValueChanged, this, &RidingFeelingWidget::GetTHSlider1ValueChanged);
    connect(throttle, &RangeSlider::PostSlider2ValueChanged, this, &RidingFeelingWidget::GetTHSlider2ValueChanged);
    connect(throttle, &RangeSlider::PostSlider3ValueChanged, this, &RidingFeelingWidget::GetTHSlider3ValueChanged);
    connect(throttle, &RangeSlider::PostSlider4ValueChanged, this, &RidingFeelingWidget::GetTHSlider4ValueChanged);
    connect(ui->throttle_overlimit_edit, &QLineEdit::textEdited, throttle, &RangeSlider::GetSlider2Changed);
    connect(ui->throttle_underlimit_edit, &QLineEdit::textEdited, throttle, &RangeSlider::GetSlider1Changed);
    connect(ui->throttle_offset_edit, &QLineEdit::textEdited, throttle, &RangeSlider::GetSlider3Changed);
    connect(ui->throttle_full_edit, &QLineEdit::textEdited, throttle, &RangeSlider::GetSlider4Changed);
    connect(ui->throttle_read_btn, &QPushButton::clicked, this, &RidingFeelingWidget::ThrottleReadClicked);
    connect(ui->throttle_write_btn, &QPushButton::clicked, this, &RidingFeelingWidget::ThrottleWriteClicked);
    connect(ui->throttle_fade_slider, &QSlider::valueChanged, ui->throttle_fade_ChartView,
            &RidingDivisorChartView::SliderValueChanged);
    connect(ui->throttle_fade_ChartView, &RidingDivisorChartView::PostSliderValueChanged, this,
            &RidingFeelingWidget::GetThrottleDivisorValueChanged);
    connect(ui->throttle_divisor_Edit, &QLineEdit::textEdited, this, &RidingFeelingWidget::ThrottleDivisorSliderTextChanged);

    // C4
    RangeSlider *brake = ui->throttle_rangeslider_2;
    connect(brake, &RangeSlider::PostSlider1ValueChanged, this, &RidingFeelingWidget::GetTHSliderL1ValueChanged);
    connect(brake, &RangeSlider::PostSlider2ValueChanged, this, &RidingFeelingWidget::GetTHSliderL2ValueChanged);
    connect(brake, &RangeSlider::PostSlider3ValueChanged, this, &RidingFeelingWidget::GetTHSliderL3ValueChanged);
    connect(brake, &RangeSlider::PostSlider4ValueChanged, this, &RidingFeelingWidget::GetTHSliderL4ValueChanged);
    connect(ui->throttle_overlimit_edit_2, &QLineEdit::textEdited, brake, &RangeSlider::GetSlider2Changed);
    connect(ui->throttle_underlimit_edit_2, &QLineEdit::textEdited, brake, &RangeSlider::GetSlider1Changed);
    connect(ui->throttle_offset_edit_2, &QLineEdit::textEdited, brake, &RangeSlider::GetSlider3Changed);
    connect(ui->throttle_full_edit_2, &QLineEdit::textEdited, brake, &RangeSlider::GetSlider4Changed);
    connect(ui->throttle_read_btn_2, &QPushButton::clicked, this, &RidingFeelingWidget::BrakeLReadClicked);
    connect(ui->throttle_write_btn_2, &QPushButton::clicked, this, &RidingFeelingWidget::BrakeLWriteClicked);

    // C5: the point-2 rule runs after the edit's own check, which was connected first.
    connect(ui->voltage_read_btn, &QPushButton::clicked, this, &RidingFeelingWidget::VoltageReadBtnClicked);
    connect(ui->voltage_write_btn, &QPushButton::clicked, this, &RidingFeelingWidget::VoltageWriteBtnClicked);
    // This is textChanged and not textEdited, so that the rule also runs when a decoded answer or
    // a configuration fills point 2 through setText.
    connect(ui->voltagePoint2Edit, &QLineEdit::textChanged, this, &RidingFeelingWidget::VoltagePoint2EditChanged);

    // A typed text past a slider's end is rewritten by the slider's chart while the keystroke is
    // still being delivered; the line edit then reports the typed text last, and the edit would stay
    // red over a valid text. Check such a stale notice against the text the edit shows.
    for (LineEditLimit *edit : findChildren<LineEditLimit *>()) {
        // The edit is the context object of the connection, so the connection ends with the edit
        // and the captured pointer is not used after that.
        connect(edit, &QLineEdit::textChanged, edit, [edit](const QString &text) {
            if (text != edit->text())
                edit->TextEditResult(edit->text());
        });
    }
}

void RidingFeelingWidget::ResetPage()
{
    // What the page still had to send, and the answers kept for it, go with the reset.
    DropPaced();
    // With this cleared, the next EnterPage asks for the sensors again.
    loaded = false;
    readPending = false;
    skipNextTSLimit = false;
    for (const GroupUi &g : groups) {
        for (QLineEdit *edit : EditsOf(g.container)) {
            edit->clear();
            if (edit->isReadOnly())
                edit->setReadOnly(false);
        }
    }
    // The same four buttons as in InitPage are turned off; Riding's Write is left as it is.
    ui->torque_write_btn->setEnabled(false);
    ui->throttle_write_btn->setEnabled(false);
    ui->throttle_write_btn_2->setEnabled(false);
    ui->voltage_write_btn->setEnabled(false);
}

void RidingFeelingWidget::SetDongle(BaseDongle *) {}

void RidingFeelingWidget::EnterPage()
{
    // Asks for the sensors at each entry until a full read or a loaded configuration has set the
    // flag. The answer is then applied by the branch for a page that is not loaded in
    // ApplySensorInputs.
    if (!loaded)
        SendCommand(SensorCommand);
}

void RidingFeelingWidget::LeavePage() {}

void RidingFeelingWidget::SetBrakeGroupVisible(bool visible)
{
    // Only the display changes: WriteAllGroups goes on checking and writing the brake group while
    // it is hidden.
    ui->throttleWidget_2->setVisible(visible);
}

QList<QLineEdit *> RidingFeelingWidget::EditsOf(QWidget *container) const
{
    // Only edits placed directly in the container are found. An edit moved into a nested widget in
    // the form would drop out of the reset, the sensor marking and CheckAllGroups.
    return container->findChildren<QLineEdit *>(QString(), Qt::FindDirectChildrenOnly);
}

// --- reading -------------------------------------------------------------------------------------

void RidingFeelingWidget::ReadGroup(Group group)
{
    // The commands leave in the order the table gives them. The sensor command has its own pause,
    // and the rest share the common one.
    for (const QString &command : GroupReads(group))
        SendPaced(command, QByteArray(), command == SensorCommand ? SensorPauseMs : PauseMs);
    // Enabled once the reads have gone out, before their answers: the sensor answer among them may
    // disable it again.
    QPushButton *writeButton = GroupOf(group).writeButton;
    // The button's pointer is captured instead of the group entry, because the lambda runs after
    // this method has returned.
    AfterPaced([writeButton] { writeButton->setEnabled(true); });
}

void RidingFeelingWidget::TorqueReadClicked(bool)
{
    // Set before anything is sent, this flag tells ApplySensorInputs that the coming sensor answer
    // belongs to a torque read. Without it, on a loaded page, the answer would leave the torque
    // edits as they are.
    torqueReadPending = true;
    ReadGroup(Group::Torque);
}

void RidingFeelingWidget::RidingReadClicked(bool)
{
    ridingReadPending = true;
    // The next torque-limit answer that reaches the skip test in GetResoveByte is dropped, so a
    // riding read does not overwrite the limits shown in the torque group.
    skipNextTSLimit = true;
    ReadGroup(Group::Riding);
}

void RidingFeelingWidget::ThrottleReadClicked(bool)
{
    throttleReadPending = true;
    ReadGroup(Group::Throttle);
}

void RidingFeelingWidget::BrakeLReadClicked(bool)
{
    brakeReadPending = true;
    ReadGroup(Group::Brake);
}

void RidingFeelingWidget::VoltageReadBtnClicked(bool)
{
    // No pending flag is needed here, since no sensor decides whether the voltage group can be
    // used.
    ReadGroup(Group::Voltage);
}

void RidingFeelingWidget::ReadAllGroups()
{
    // This stands for all groups at once: the sensor answer then sets throttle, torque and brake
    // together, and EnableTorqueGroups treats both of its halves as asked for.
    readPending = true;
    for (const QString &command : ReadAllFirst())
        SendPaced(command, QByteArray(), PauseMs);
    // The answers are handled only once the whole read has gone out (HoldReply), so the flags set
    // here hold for all of them: the first torque-limit answer handled is the first of the two asked
    // for, and it is absorbed.
    skipNextTSLimit = true;
    for (const QString &command : ReadAllSecond())
        SendPaced(command, QByteArray(), PauseMs);
    // The torque Write button is left out on purpose of the sensor answer: EnableTorqueGroups sets
    // it to match whether a torque sensor is present.
    AfterPaced([this] {
        ui->riding_write_btn->setEnabled(true);
        ui->throttle_write_btn->setEnabled(true);
        ui->throttle_write_btn_2->setEnabled(true);
        ui->voltage_write_btn->setEnabled(true);
    });
    // Set when the reads have been handed over, not when their answers are in. A later EnterPage
    // therefore sends no extra sensor command, and the sensor answer is applied through
    // readPending alone.
    loaded = true;
}

// --- writing -------------------------------------------------------------------------------------

bool RidingFeelingWidget::GroupValid(Group group)
{
    return CheckLineEditsValid(GroupOf(group).container, false);
}

bool RidingFeelingWidget::GuardsPresent(const QList<Group> &which)
{
    // Commands and guard keys of all given groups are collected first, so that one Confirm call
    // covers them together. A key pointer that is already listed is not added again; the
    // comparison is of addresses and not of text.
    QStringList commands;
    QList<const char *> keys;
    for (Group group : which) {
        for (const WriteCommand &command : GroupWrites(group)) {
            commands << QString::fromLatin1(command.command);
            if (!keys.contains(command.guardKey))
                keys << command.guardKey;
        }
    }
    return CommandSettings::Confirm(this, commands, keys);
}

bool RidingFeelingWidget::SendGroupWrites(Group group)
{
    // False means that the confirmation failed and nothing was sent. True means only that the
    // commands were gone through: it is also returned when each of them was skipped for want of a
    // number or a guard.
    if (!GuardsPresent({group}))
        return false;
    // Payloads are built from the texts the edits show at this moment, so what is sent matches the
    // page and not the last answer received.
    const auto textOf = [this](EditOf edit) { return Edit(edit)->text(); };
    for (const WriteCommand &command : GroupWrites(group)) {
        // A command whose edit holds no number (such as "not support") is skipped; the next is tried.
        const std::optional<QByteArray> data = BuildPayload(command, textOf);
        if (!data)
            continue;
        // A payload that cannot be given its guard is left out, and the loop goes on with the next
        // command.
        const std::optional<QByteArray> payload = GuardedPayload::With(*data, command.guardKey);
        if (!payload)
            continue;
        SendPaced(QString::fromLatin1(command.command), *payload, PauseMs);
    }
    return true;
}

void RidingFeelingWidget::WriteTorqueGroup()
{
    SendGroupWrites(Group::Torque);
}

void RidingFeelingWidget::WriteRidingGroup()
{
    SendGroupWrites(Group::Riding);
}

void RidingFeelingWidget::WriteThrottleGroup()
{
    SendGroupWrites(Group::Throttle);
}

void RidingFeelingWidget::WriteBrakeGroup()
{
    SendGroupWrites(Group::Brake);
}

void RidingFeelingWidget::WriteVoltageGroup()
{
    SendGroupWrites(Group::Voltage);
}

void RidingFeelingWidget::WriteGroupClicked(Group group)
{
    const GroupUi &g = GroupOf(group);
    // The check comes before the confirmation, so a wrong value is reported without asking
    // anything. After either failure the method returns early and the Write button stays enabled
    // for another try.
    if (!GroupValid(group)) {
        Seams::Warning(this, tr("Error"), tr(g.errorText));
        return;
    }
    if (!SendGroupWrites(group))
        return;
    // C2's Write stays available: its start speed is settable with or without a torque sensor.
    if (group != Group::Riding)
        g.writeButton->setEnabled(false);
}

void RidingFeelingWidget::TorqueWriteClicked(bool)
{
    WriteGroupClicked(Group::Torque);
}

void RidingFeelingWidget::RidingWriteClicked(bool)
{
    WriteGroupClicked(Group::Riding);
}

void RidingFeelingWidget::ThrottleWriteClicked(bool)
{
    WriteGroupClicked(Group::Throttle);
}

void RidingFeelingWidget::BrakeLWriteClicked(bool)
{
    WriteGroupClicked(Group::Brake);
}

void RidingFeelingWidget::VoltageWriteBtnClicked(bool)
{
    WriteGroupClicked(Group::Voltage);
}

void RidingFeelingWidget::WriteAllGroups()
{
    // Every group is checked as its own Write button checks it: an out-of-range value would wrap in
    // its byte and reach the controller as another value.
    QStringList errors;
    // The messages are gathered before anything is shown, so one warning lists each failing group
    // on its own line. If Torque and Brake fail, the user sees two lines and none of the five
    // groups is sent.
    for (const GroupUi &g : groups) {
        if (!GroupValid(g.group))
            errors << tr(g.errorText);
    }
    if (!errors.isEmpty()) {
        Seams::Warning(this, tr("Error"), errors.join(QLatin1Char('\n')));
        return;
    }
    // All guards are confirmed before the first group goes out, so a failure here cannot leave
    // some groups written and others not. SendGroupWrites confirms its own group again.
    if (!GuardsPresent({Group::Torque, Group::Riding, Group::Throttle, Group::Brake, Group::Voltage}))
        return;
    WriteTorqueGroup();
    WriteRidingGroup();
    WriteThrottleGroup();
    WriteBrakeGroup();
    WriteVoltageGroup();
}

bool RidingFeelingWidget::CheckAllGroups()
{
    // The two gain edits may be empty or hold other text. The remaining edits of the torque,
    // riding and throttle containers must hold a number; its range is not looked at, and the brake
    // and voltage groups take no part.
    const QList<QLineEdit *> gains = {ui->torque_signalgain_edit, ui->throttle_gain_edit};
    for (QWidget *container : {ui->torqueWidget, ui->ridingsettingWidget, ui->throttleWidget}) {
        for (QLineEdit *edit : EditsOf(container)) {
            if (!gains.contains(edit) && !NumberText::Read(edit->text()))
                return false;
        }
    }
    return true;
}

// --- sensor support ------------------------------------------------------------------------------

void RidingFeelingWidget::MarkSupported(QLineEdit *edit)
{
    edit->setEnabled(true);
    edit->setReadOnly(false);
    // The old content, possibly the "not support" text, is removed, so the edit stays empty until
    // an answer or a configuration fills it. Values must therefore be set after this call.
    edit->clear();
}

void RidingFeelingWidget::MarkUnsupported(QLineEdit *edit)
{
    edit->setEnabled(false);
    edit->setReadOnly(true);
    edit->setText(LineEditLimit::NotSupportText);
    // Cleared after setText, because the change of text runs the edit's own check, which may
    // colour the edit. An unsupported edit is not an input error and should not look like one.
    edit->setStyleSheet(QString());
}

void RidingFeelingWidget::EnableSensorGroup(Group group, bool supported)
{
    const GroupUi &g = GroupOf(group);
    for (QLineEdit *edit : EditsOf(g.container)) {
        if (supported) {
            MarkSupported(edit);
        } else {
            MarkUnsupported(edit);
            // Support does not enable the button here; that is left to the read methods and to
            // SetConfigData. Lack of support does disable it, even if the read has just enabled
            // it.
            g.writeButton->setEnabled(false);
        }
    }
    // The lookup result is used without a test, so the group must have a signal entry, as Throttle
    // and Brake do.
    Slider(SignalGroupFor(group)->slider)->SetSliderEnabled(supported);
}

void RidingFeelingWidget::EnableThrottleGroup(bool supported)
{
    EnableSensorGroup(Group::Throttle, supported);
}

void RidingFeelingWidget::EnableBrakeGroup(bool supported)
{
    EnableSensorGroup(Group::Brake, supported);
}

void RidingFeelingWidget::EnableTorqueGroups(bool supported)
{
    // The torque sensor serves two groups, and each is touched only if it was asked for. A read of
    // the riding group thus does not clear the edits of the torque group, and the other way round.
    // With no read pending, nothing changes here.
    const bool torqueGroup = readPending || torqueReadPending;
    const bool ridingGroup = readPending || ridingReadPending;
    if (torqueGroup) {
        for (QLineEdit *edit : EditsOf(ui->torqueWidget)) {
            supported ? MarkSupported(edit) : MarkUnsupported(edit);
            WriteDebugLog(2, QStringLiteral("Torque group edit: %1").arg(edit->objectName()));
        }
    }
    if (ridingGroup) {
        for (QLineEdit *edit : EditsOf(ui->ridingsettingWidget))
            supported ? MarkSupported(edit) : MarkUnsupported(edit);
    }
    if (torqueGroup) {
        ui->torque_rangeslider->SetSliderEnabled(supported);
        ui->torque_filter_bar->setEnabled(supported);
        // Unlike EnableSensorGroup, this sets the button both ways, which is why ReadAllGroups can
        // leave it alone.
        ui->torque_write_btn->setEnabled(supported);
    }
    if (ridingGroup) {
        ui->riding_switch_slider->setEnabled(supported);
        ui->riding_fadetime_slider->setEnabled(supported);
        ui->riding_divisor_slider->setEnabled(supported);
        // The start speed stays settable without a torque sensor.
        MarkSupported(ui->riding_startspeed_edit);
    }
}

void RidingFeelingWidget::ApplySensorInputs(const QByteArray &data)
{
    const bool throttle = U8(data, 0) != 0;
    const bool torque = U8(data, 1) != 0;
    // Throttle and torque count as present for any value but 0, while the brake input counts only
    // for exactly 2: a 1 in this byte marks the brake group as unsupported.
    const bool brake = U8(data, 3) == 2;

    if (torqueReadPending || ridingReadPending) {
        torqueDisabled = !torque;
        // This has to run before the two flags are cleared, since EnableTorqueGroups reads them to
        // choose its groups.
        EnableTorqueGroups(torque);
        torqueReadPending = false;
        ridingReadPending = false;
    }
    if (throttleReadPending) {
        throttleDisabled = !throttle;
        EnableThrottleGroup(throttle);
        throttleReadPending = false;
    }
    if (brakeReadPending) {
        brakeDisabled = !brake;
        EnableBrakeGroup(brake);
        brakeReadPending = false;
    }
    // The disabled flags kept here are what GetResoveByte later tests, so each is stored along
    // with the change to its group.
    const auto applyAll = [&] {
        throttleDisabled = !throttle;
        EnableThrottleGroup(throttle);
        torqueDisabled = !torque;
        EnableTorqueGroups(torque);
        brakeDisabled = !brake;
        EnableBrakeGroup(brake);
    };
    if (!loaded)
        applyAll();
    if (readPending) {
        // readPending is cleared after the call and not before it, because EnableTorqueGroups
        // would otherwise skip both torque groups during a full read.
        applyAll();
        readPending = false;
    }
}

// --- replies -------------------------------------------------------------------------------------

void RidingFeelingWidget::GetResoveByte(QByteArray byte)
{
    // While answers are being held, the call is stored and repeated later. The bytes are captured
    // by value, because the argument no longer exists when the stored call runs.
    if (HoldReply([this, byte] { GetResoveByte(byte); }))
        return;
    // The decoders below read fixed positions, up to byte 7 in DecodeLimit, without testing the
    // size themselves. Records of another length must therefore stop here.
    if (!ReplyRecord::HasLength(byte, ReplyRecord::Length))
        return;
    // An answer that the page does not know is ignored without a message.
    const std::optional<Reply> reply = ReplyFor(ReplyRecord::Identifier(byte));
    if (!reply)
        return;
    const QByteArray data = ReplyRecord::Data(byte);
    const SignalGroup &c1 = *SignalGroupFor(Group::Torque);
    const SignalGroup &c3 = *SignalGroupFor(Group::Throttle);
    const SignalGroup &c4 = *SignalGroupFor(Group::Brake);

    switch (*reply) {
    case Reply::SensorInputs:
        ApplySensorInputs(data);
        return;
    case Reply::TorqueMarker:
        DecodeMarker(c1, data);
        return;
    case Reply::TorqueLimit:
        if (torqueDisabled)
            return;
        // The flag works once: the answer it absorbs also clears it, and the following one is
        // decoded.
        if (skipNextTSLimit) {
            skipNextTSLimit = false;
            return;
        }
        DecodeLimit(c1, data);
        return;
    case Reply::TorqueGain:
        if (!torqueDisabled)
            DecodeGain(c1, data);
        return;
    case Reply::TorqueFilter:
        if (!torqueDisabled)
            DecodeFilter(data);
        return;
    case Reply::MotorDelay:
        // Received in thousandths: 250 is shown as 0.250.
        if (!torqueDisabled)
            ui->riding_motordelay_edit->setText(QString::number(U16(data, 0) * 0.001, 'f', 3));
        return;
    case Reply::RidingFade:
        if (!torqueDisabled)
            DecodeRidingFade(data);
        return;
    case Reply::StartSpeed:
        // Received in tenths, so 25 is shown as 2.5. There is no test of torqueDisabled, because
        // the start speed remains in use without a torque sensor.
        ui->riding_startspeed_edit->setText(QString::number(U8(data, 0) * 0.1, 'f', 1));
        return;
    case Reply::ThrottleMarker:
        DecodeMarker(c3, data);
        return;
    case Reply::ThrottleLimit:
        if (!throttleDisabled)
            DecodeLimit(c3, data);
        return;
    case Reply::ThrottleGain:
        if (!throttleDisabled)
            DecodeGain(c3, data);
        return;
    case Reply::ThrottleDivisor:
        if (!throttleDisabled)
            DecodeThrottleDivisor(data);
        return;
    case Reply::BrakeMarker:
        if (!brakeDisabled)
            DecodeMarker(c4, data);
        return;
    case Reply::BrakeLimit:
        if (!brakeDisabled)
            DecodeLimit(c4, data);
        return;
    case Reply::BrakeGain:
        if (!brakeDisabled)
            DecodeGain(c4, data);
        return;
    case Reply::VoltageRegulation:
        DecodeVoltage(data);
        return;
    }
}

void RidingFeelingWidget::DecodeMarker(const SignalGroup &group, const QByteArray &data)
{
    // The marker comes from bytes 2 and 3. It is kept in the slider and not in the page, and
    // DecodeLimit takes it from there, so the marker answer should be handled before the limit
    // answer of the same group.
    Slider(group.slider)->SetMarkerValue(MarkerVolts(U16(data, 2)));
}

void RidingFeelingWidget::DecodeLimit(const SignalGroup &group, const QByteArray &data)
{
    RangeSlider *slider = Slider(group.slider);
    // The record holds four values of two bytes each: over limit, under limit, offset and full
    // range. The first two are absolute voltages, the last two are distances that are counted from
    // the marker upwards.
    const double over = CountsToVolts(U16(data, 0));
    slider->SetSlider2Value(float(over));
    Edit(group.over)->setText(QString::number(over, 'f', 2));
    const double under = CountsToVolts(U16(data, 2));
    slider->SetSlider1Value(float(under));
    Edit(group.under)->setText(QString::number(under, 'f', 2));
    BoundLimitHandles(slider);

    // A marker beyond the scale means the controller does not measure the low point.
    const float marker = slider->GetMarkerValue();
    // A marker of exactly 5.0 still counts as measured. In the unsupported case the two limits set
    // above stay visible and usable; only offset and full range are given up.
    if (marker > 5.0f) {
        ShowWindowUnsupported(group);
        return;
    }
    const double offset = CountsToVolts(U16(data, 4));
    const double full = CountsToVolts(U16(data, 6));
    ShowWindow(group, marker, offset, QString::number(offset, 'f', 2), full, QString::number(full, 'f', 2));
}

void RidingFeelingWidget::ShowWindow(const SignalGroup &group, float marker, double offset, const QString &offsetText,
                                     double full, const QString &fullText)
{
    RangeSlider *slider = Slider(group.slider);
    LineEditLimit *offsetEdit = Edit(group.offset);
    LineEditLimit *fullEdit = Edit(group.full);
    slider->SetSlider3Visible(true);
    slider->SetSlider4Visible(true);
    offsetEdit->setEnabled(true);
    fullEdit->setEnabled(true);
    // The sums are formed in double and rounded to float once. With a marker of 0.75, an offset of
    // 0.20 and a full range of 2.00, handle 3 stands at 0.95 and handle 4 at 2.95.
    const double m = marker;
    slider->SetSlider3Value(float(m + offset));
    // The offset text is set before handle 4 moves. If that move is reported, HandleToEdit works
    // out the full range from the offset edit and would use an old text otherwise.
    offsetEdit->setText(offsetText);
    slider->SetSlider4Value(float(m + offset + full));
    fullEdit->setText(fullText);
    slider->SetSlider3Min(marker);
    slider->SetSlider3Max(float(m + full));
    slider->SetSlider4Max(5.0f);
    // Handle 4 starts at the position of handle 3, so the full range shown cannot be set below
    // zero by dragging it.
    slider->SetSlider4Min(float(m + offset));
}

void RidingFeelingWidget::ShowWindowUnsupported(const SignalGroup &group)
{
    RangeSlider *slider = Slider(group.slider);
    LineEditLimit *offsetEdit = Edit(group.offset);
    LineEditLimit *fullEdit = Edit(group.full);
    // The edit is disabled and its text replaced, so a write command built from it finds no number
    // and SendGroupWrites skips it.
    offsetEdit->setEnabled(false);
    offsetEdit->setText(LineEditLimit::NotSupportText);
    offsetEdit->setStyleSheet(QString());
    slider->SetSlider3Visible(false);
    slider->SetSlider4Visible(false);
    fullEdit->setEnabled(false);
    fullEdit->setText(LineEditLimit::NotSupportText);
    fullEdit->setStyleSheet(QString());
}

void RidingFeelingWidget::DecodeGain(const SignalGroup &group, const QByteArray &data)
{
    // The gain is a whole number in byte 5 and is shown without scaling.
    Edit(group.gain)->setText(QString::number(U8(data, 5)));
}

void RidingFeelingWidget::DecodeFilter(const QByteArray &data)
{
    // Received in tenths: 125 becomes 12.5. The edit is filled first, so that a correction coming
    // back from the chart has the last word.
    const double ratio = U16(data, 0) * 0.1;
    ui->torque_filterratio_edit->setText(QString::number(ratio, 'f', 1));
    // The bar clamps an out-of-range ratio to its end; its chart then rewrites the edit.
    ui->torque_filter_bar->setValue(FilterBarForRatio(ratio));
}

void RidingFeelingWidget::DecodeRidingFade(const QByteArray &data)
{
    // Four decimals are needed for more than looks: 10200 becomes 1.0200, whose six characters are
    // the length at which TextToSlider accepts it. Fewer decimals would leave the slider where it
    // was.
    const QString divisor = QString::number(U16(data, 0) * 0.0001, 'f', 4);
    ui->riding_fadedivisor_edit->setText(divisor);
    DivisorSliderTextChanged(divisor);
    const QString time = QString::number(U16(data, 2) * 0.0001, 'f', 4);
    ui->riding_fadetime_edit->setText(time);
    // setText does not emit textEdited, so the signal is sent by hand to move the slider and the
    // chart as typing would. The divisor above reaches its slider by a direct call instead.
    emit ui->riding_fadetime_edit->textEdited(time);
    const QString fadeSwitch = QString::number(U16(data, 4) * 0.01, 'f', 2);
    ui->riding_fadeswitch_edit->setText(fadeSwitch);
    emit ui->riding_fadeswitch_edit->textEdited(fadeSwitch);
}

void RidingFeelingWidget::DecodeThrottleDivisor(const QByteArray &data)
{
    const QString divisor = QString::number(U16(data, 0) * 0.0001, 'f', 4);
    ui->throttle_divisor_Edit->setText(divisor);
    // Moves the slider, and through it the chart, which setText alone would not do.
    ThrottleDivisorSliderTextChanged(divisor);
    // Received in thousandths of a second, shown with two decimals.
    ui->throttle_switch_Edit->setText(QString::number(U16(data, 2) * 0.001, 'f', 2));
}

void RidingFeelingWidget::DecodeVoltage(const QByteArray &data)
{
    // Point 2 first: its rule sets point 1's lower limit before point 1 is shown.
    ui->voltagePoint2Edit->setText(QString::number(U16(data, 2) * 0.1, 'g', 6));
    // The 'g' format drops trailing zeros: 485 is shown as 48.5 and 480 as 48.
    ui->voltagePoint1Edit->setText(QString::number(U16(data, 0) * 0.1, 'g', 6));
    ui->voltageGain1Edit->setText(QString::number(U8(data, 4) * 0.1, 'g', 6));
    ui->voltageGain2Edit->setText(QString::number(U8(data, 5) * 0.1, 'g', 6));
    ui->voltageCurrentEdit->setText(QString::number(U8(data, 6) * 0.1, 'g', 6));
}

// --- coupling ------------------------------------------------------------------------------------

void RidingFeelingWidget::HandleToEdit(Group which, int handle, float value)
{
    // Handles 1 and 2 carry absolute voltages. Handles 3 and 4 are turned into distances: offset
    // from the marker to handle 3, full range from handle 3 to handle 4.
    const SignalGroup &group = *SignalGroupFor(which);
    RangeSlider *slider = Slider(group.slider);
    const float marker = slider->GetMarkerValue();
    switch (handle) {
    case 1:
        Edit(group.under)->setText(QString::number(value, 'f', 2));
        break;
    case 2:
        Edit(group.over)->setText(QString::number(value, 'f', 2));
        break;
    case 3:
        // Moving handle 3 changes both distances while handle 4 stands still. With the marker at
        // 0.75 and handle 4 at 3.00, moving handle 3 to 1.00 gives an offset of 0.25 and a full
        // range of 2.00.
        Edit(group.offset)->setText(QString::number(value - marker, 'f', 2));
        Edit(group.full)->setText(QString::number(slider->GetSlider4Value() - value, 'f', 2));
        break;
    default: {
        // The offset is taken from its edit, so the two texts add up to the handle's position.
        // With a marker of 0.75 and an offset of 0.25, handle 4 at 3.25 gives a full range of
        // 2.25. An unreadable offset counts as 0.
        const float offset = TextAsFloat(Edit(group.offset)->text());
        Edit(group.full)->setText(QString::number(value - (offset + marker), 'f', 2));
        break;
    }
    }
}

// These twelve slots add the group and the handle number, which the slider's signals do not carry
// in their value. The plain names serve Torque, those with TH Throttle and those with L Brake.
void RidingFeelingWidget::GetSlider1ValueChanged(float value) { HandleToEdit(Group::Torque, 1, value); }
void RidingFeelingWidget::GetSlider2ValueChanged(float value) { HandleToEdit(Group::Torque, 2, value); }
void RidingFeelingWidget::GetSlider3ValueChanged(float value) { HandleToEdit(Group::Torque, 3, value); }
void RidingFeelingWidget::GetSlider4ValueChanged(float value) { HandleToEdit(Group::Torque, 4, value); }
void RidingFeelingWidget::GetTHSlider1ValueChanged(float value) { HandleToEdit(Group::Throttle, 1, value); }
void RidingFeelingWidget::GetTHSlider2ValueChanged(float value) { HandleToEdit(Group::Throttle, 2, value); }
void RidingFeelingWidget::GetTHSlider3ValueChanged(float value) { HandleToEdit(Group::Throttle, 3, value); }
void RidingFeelingWidget::GetTHSlider4ValueChanged(float value) { HandleToEdit(Group::Throttle, 4, value); }
void RidingFeelingWidget::GetTHSliderL1ValueChanged(float value) { HandleToEdit(Group::Brake, 1, value); }
void RidingFeelingWidget::GetTHSliderL2ValueChanged(float value) { HandleToEdit(Group::Brake, 2, value); }
void RidingFeelingWidget::GetTHSliderL3ValueChanged(float value) { HandleToEdit(Group::Brake, 3, value); }
void RidingFeelingWidget::GetTHSliderL4ValueChanged(float value) { HandleToEdit(Group::Brake, 4, value); }

void RidingFeelingWidget::GetTorqueFilterChartSliderChanged(double value)
{
    // The bar is not moved from here, since setText does not emit textEdited; the chain ends at
    // the edit.
    ui->torque_filterratio_edit->setText(QString::number(value, 'f', 1));
}

void RidingFeelingWidget::GetTorqueFilterEditChanged(QString str)
{
    // Four characters are required: 12.5 moves the bar, while 12. on the way to it does not.
    if (const std::optional<double> ratio = CompleteNumber(str, 4))
        ui->torque_filter_bar->setValue(FilterBarForRatio(*ratio));
}

void RidingFeelingWidget::DivisorValueToEdit(int value, QLineEdit *edit)
{
    const QString text = QString::number(value * 0.0001, 'f', 4);
    // A typed 1.0200 comes back through slider and chart as the same text. Setting it again would
    // move the cursor to the end, so the edit is left alone. If the slider clamped the value, the
    // texts differ and the edit is corrected.
    if (edit->text() != text)
        edit->setText(text);
}

void RidingFeelingWidget::TextToSlider(const QString &str, int length, double scale, QSlider *slider)
{
    // The text is scaled to the slider's whole-number steps: with a scale of 100, 2.50 stands for
    // 250. QSlider reports only a real change, so a text that matches the present position
    // triggers no redraw.
    if (const std::optional<double> value = CompleteNumber(str, length))
        slider->setValue(SliderValue(ScaledToInteger(*value, scale)));
}

void RidingFeelingWidget::GetRigingDivisorValueChanged(int value)
{
    DivisorValueToEdit(value, ui->riding_fadedivisor_edit);
}

void RidingFeelingWidget::GetThrottleDivisorValueChanged(int value)
{
    DivisorValueToEdit(value, ui->throttle_divisor_Edit);
}

void RidingFeelingWidget::DivisorSliderTextChanged(QString str)
{
    TextToSlider(str, 6, 10000, ui->riding_divisor_slider);
}

void RidingFeelingWidget::ThrottleDivisorSliderTextChanged(QString str)
{
    TextToSlider(str, 6, 10000, ui->throttle_fade_slider);
}

void RidingFeelingWidget::GetFadeValueChanged(int value)
{
    ui->riding_fadetime_edit->setText(QString::number(value * 0.0001, 'f', 4));
}

void RidingFeelingWidget::GetFadeValueTextChanged(QString str)
{
    TextToSlider(str, 6, 10000, ui->riding_fadetime_slider);
}

void RidingFeelingWidget::GetSwitchValueChanged(int value)
{
    ui->riding_fadeswitch_edit->setText(QString::number(value * 0.01, 'f', 2));
}

void RidingFeelingWidget::GetSwitchValueTextChanged(QString str)
{
    TextToSlider(str, 4, 100, ui->riding_switch_slider);
}

void RidingFeelingWidget::VoltagePoint2EditChanged(QString)
{
    LineEditLimit *point2 = ui->voltagePoint2Edit;
    // A style sheet on point 2 means that its own check has rejected the text. Point 1 then keeps
    // its previous limits instead of taking over a wrong one.
    if (!point2->styleSheet().isEmpty())
        return;
    const std::optional<double> low = NumberText::Read(point2->text());
    if (!low)
        return;
    LineEditLimit *point1 = ui->voltagePoint1Edit;
    // Point 1 may not lie below point 2: with 42.0 in point 2, point 1 accepts 42.0 to 60.0 and
    // its tooltip says the same.
    point1->SetDoubleLimit(*low, 60.0, 1);
    point1->setToolTip(QStringLiteral("%1~60.0").arg(point2->text()));
    // Set the text again so that its colour follows the new limits at once.
    const QString text = point1->text();
    // Clearing first is needed because setText with an unchanged text emits no textChanged, and
    // the check would not run again.
    point1->clear();
    point1->setText(text);
}

// --- section "C" ---------------------------------------------------------------------------------

QJsonObject RidingFeelingWidget::BuildSection() const
{
    // Flags are stored as the texts 0 and 1, in the form that FlagOf reads back.
    QJsonObject flags;
    flags.insert(ThrottleDisableKey, QString::number(throttleDisabled ? 1 : 0));
    flags.insert(TorqueDisableKey, QString::number(torqueDisabled ? 1 : 0));
    flags.insert(BrakeDisableKey, QString::number(brakeDisabled ? 1 : 0));

    QHash<QString, QJsonObject> objects;
    for (const JsonRow &row : JsonRows()) {
        // A row names either an edit or a slider's marker. Edits are saved as shown, including
        // "not support", which ApplySignalObject recognises when the section is loaded.
        const QString value = row.edit ? Edit(row.edit)->text()
                                       : QString::number(double(Slider(row.marker)->GetMarkerValue()), 'g', 6);
        // The hash creates an empty object the first time a name occurs, so the rows of one object
        // need not stand together in the table.
        objects[QString::fromLatin1(row.object)].insert(QString::fromLatin1(row.key), value);
    }
    QJsonObject section;
    section.insert(FlagsObject, flags);
    for (auto it = objects.cbegin(); it != objects.cend(); ++it)
        section.insert(it.key(), it.value());
    return section;
}

void RidingFeelingWidget::GetConfigData(ConfigHandOver *window, const QString &)
{
    // Without a receiving window the request is ignored.
    if (window)
        window->GetRidingFeelingConfig(ConfigSection::Text(BuildSection()));
}

void RidingFeelingWidget::SetConfigData(const QString &text)
{
    // A file that is no JSON object, or has no section "C", changes nothing on this page.
    const std::optional<QJsonObject> section = ConfigSection::Read(text, QString::fromLatin1(SectionKey));
    if (!section)
        return;
    // The page now counts as filled, so EnterPage does not ask for the sensors, whose answer would
    // clear or overwrite the loaded edits.
    loaded = true;
    skipNextTSLimit = true;
    ApplySection(*section);
    // The buttons come after ApplySection, which turns Write off for a throttle or brake group
    // saved as disabled. At this point all five are enabled.
    ui->throttle_write_btn->setEnabled(true);
    ui->torque_write_btn->setEnabled(true);
    ui->riding_write_btn->setEnabled(true);
    ui->throttle_write_btn_2->setEnabled(true);
    ui->voltage_write_btn->setEnabled(true);
}

namespace {
// A member that is not an object counts as absent.
std::optional<QJsonObject> ObjectOf(const QJsonObject &section, const char *key)
{
    const QJsonValue value = section.value(QString::fromLatin1(key));
    if (!value.isObject())
        return std::nullopt;
    return value.toObject();
}

// A missing or non-string value reads as an empty text, which its edit shows red.
QString TextOf(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? value.toString() : QString();
}

bool FlagOf(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QString::fromLatin1(key));
    // Both the boolean true and the text 1 count as set. A missing key, a number or any other text
    // counts as not set, so the group is then treated as supported.
    return value == QJsonValue(true) || (value.isString() && value.toString() == QLatin1String("1"));
}

// A stored number with a fixed count of decimals, or an empty text when it is none.
QString Fixed(const QString &text, int decimals)
{
    // Brings hand-edited or shorter numbers to the form the page uses: 0.2 with two decimals
    // becomes 0.20.
    const std::optional<double> value = NumberText::Read(text);
    return value ? QString::number(*value, 'f', decimals) : QString();
}
} // namespace

void RidingFeelingWidget::ApplySection(const QJsonObject &section)
{
    // Flags go first, because marking a group as supported clears its edits and would wipe values
    // filled in before. Each object is optional: a missing one leaves its group as it is.
    if (const auto flags = ObjectOf(section, FlagsObject)) {
        // The page's own disabled flags stay as the controller last reported them.
        EnableThrottleGroup(!FlagOf(*flags, ThrottleDisableKey));
        EnableTorqueGroups(!FlagOf(*flags, TorqueDisableKey));
        EnableBrakeGroup(!FlagOf(*flags, BrakeDisableKey));
    }
    const auto fill = [this](const QJsonObject &object, EditOf edit) {
        Edit(edit)->setText(TextOf(object, JsonKeyFor(edit)));
    };
    if (const auto c5 = ObjectOf(section, "C5")) {
        // Point 2 first: its rule sets point 1's lower limit before point 1 is filled.
        for (EditOf edit : {&Form::voltagePoint2Edit, &Form::voltagePoint1Edit, &Form::voltageGain1Edit,
                            &Form::voltageGain2Edit, &Form::voltageCurrentEdit})
            fill(*c5, edit);
    }
    if (const auto c1 = ObjectOf(section, SignalGroupFor(Group::Torque)->jsonObject)) {
        ApplySignalObject(*SignalGroupFor(Group::Torque), *c1);
        ApplyFilterRatio(TextOf(*c1, JsonKeyFor(&Form::torque_filterratio_edit)));
    }
    if (const auto c2 = ObjectOf(section, "C2")) {
        for (EditOf edit : {&Form::riding_startspeed_edit, &Form::riding_motordelay_edit, &Form::riding_fadedivisor_edit,
                            &Form::riding_fadetime_edit, &Form::riding_fadeswitch_edit})
            fill(*c2, edit);
        // Filling the edits does not move sliders or charts, so the three couplings are triggered
        // here as in DecodeRidingFade. The stored texts must have their full length, such as
        // 0.0050, to take effect on a slider.
        DivisorSliderTextChanged(ui->riding_fadedivisor_edit->text());
        emit ui->riding_fadetime_edit->textEdited(ui->riding_fadetime_edit->text());
        emit ui->riding_fadeswitch_edit->textEdited(ui->riding_fadeswitch_edit->text());
    }
    if (const auto c3 = ObjectOf(section, SignalGroupFor(Group::Throttle)->jsonObject)) {
        ApplySignalObject(*SignalGroupFor(Group::Throttle), *c3);
        fill(*c3, &Form::throttle_switch_Edit);
        fill(*c3, &Form::throttle_divisor_Edit);
        // The slider takes the text from the edit just filled, so both start from the same stored
        // value.
        ThrottleDivisorSliderTextChanged(ui->throttle_divisor_Edit->text());
    }
    if (const auto c4 = ObjectOf(section, SignalGroupFor(Group::Brake)->jsonObject))
        ApplySignalObject(*SignalGroupFor(Group::Brake), *c4);
}

void RidingFeelingWidget::ApplySignalObject(const SignalGroup &group, const QJsonObject &object)
{
    RangeSlider *slider = Slider(group.slider);
    // The marker is set before the window, which is measured from it. A missing or unreadable
    // marker counts as 0 V.
    const float marker = TextAsFloat(TextOf(object, QString::fromLatin1(group.markerKey)));
    slider->SetMarkerValue(marker);
    for (EditOf edit : {group.gain, group.over, group.under})
        Edit(edit)->setText(TextOf(object, JsonKeyFor(edit)));
    // The handles are placed from the edits filled just above, and an empty edit puts its handle
    // at 0 before the bounds are set.
    slider->SetSlider2Value(TextAsFloat(Edit(group.over)->text()));
    slider->SetSlider1Value(TextAsFloat(Edit(group.under)->text()));
    BoundLimitHandles(slider);

    const QString offsetText = TextOf(object, JsonKeyFor(group.offset));
    const QString fullText = TextOf(object, JsonKeyFor(group.full));
    // A window saved as "not support" stays so; C1 and C3 also take a marker beyond the scale as
    // the controller's "not support".
    const bool savedUnsupported = offsetText == LineEditLimit::NotSupportText || fullText == LineEditLimit::NotSupportText;
    // For a group without branchByMarker, a marker above 5.0 alone does not take the window away;
    // only the saved text does.
    const bool unsupported = savedUnsupported || (group.branchByMarker && marker > 5.0f);
    if (unsupported) {
        ShowWindowUnsupported(group);
        return;
    }
    // An unreadable number becomes an empty text: the edit then shows nothing, while its handle is
    // placed with a distance of 0.
    const QString offset = Fixed(offsetText, 2);
    const QString full = Fixed(fullText, 2);
    ShowWindow(group, marker, TextAsFloat(offset), offset, TextAsFloat(full), full);
}

void RidingFeelingWidget::ApplyFilterRatio(const QString &text)
{
    LineEditLimit *edit = ui->torque_filterratio_edit;
    if (text == LineEditLimit::NotSupportText) {
        // The bar is disabled along with the edit, since moving it would write a ratio over the
        // "not support" text.
        MarkUnsupported(edit);
        ui->torque_filter_bar->setEnabled(false);
        return;
    }
    const QString ratio = Fixed(text, 1);
    edit->setText(ratio);
    // The bar is set from the rounded text, so it agrees with the edit: a stored 12.34 gives 12.3
    // in both. If the text is no number, the edit is emptied and the bar keeps its position.
    if (const std::optional<double> value = NumberText::Read(ratio))
        ui->torque_filter_bar->setValue(FilterBarForRatio(*value));
}
