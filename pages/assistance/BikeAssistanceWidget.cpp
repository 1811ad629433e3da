/*
 * Handles the bike assistance page: it queues read commands, turns the controller's answers into
 * edit texts, turns edit texts back into write frames, and saves or loads the same values as
 * configuration section "B". Answers enter through GetResoveByte, which looks up the identifier in
 * the AssistanceTables rows and hands the data to a decoder, a signal or a support verdict. Writes
 * take the opposite path: check the edits, confirm the guards, build the frames, queue them. Two
 * flags steer the support verdicts: loaded says the page already holds values, readPending lets
 * one verdict through all the same. InitPage has to run before use, since it sets the limits and
 * makes the connections.
 */
#include "BikeAssistanceWidget.h"
#include "ui_BikeAssistanceWidget.h"

#include "AssistanceTables.h"
#include "ByteHelpers.h"
#include "CommandSettings.h"
#include "ConfigHandOver.h"
#include "ConfigSection.h"
#include "GuardedPayload.h"
#include "InstallSettings.h"
#include "LineEditLimit.h"
#include "NumberText.h"
#include "PacedSender.h"
#include "ReplyRecord.h"
#include "Seams.h"
#include "UnitAssistance.h"

#include <QEvent>
#include <QJsonObject>
#include <QJsonValue>
#include <QLabel>
#include <QPushButton>
#include <cmath>

using namespace AssistanceTables;

namespace {
const QString ErrorTitle = QStringLiteral("Error");
// Object name that picks out the torque curve editor among the units. InitPage, ApplySupport and
// WriteAllGroups compare against it, so it has to match the form.
const QString TorqueUnitName = QStringLiteral("mode6Widget");

// A string member of a JSON object; empty when it is missing or not a string.
QString StringOf(const QJsonObject &object, const QString &key) { return object.value(key).toString(); }

// A member that is an object; a member of any other type counts as absent.
std::optional<QJsonObject> ObjectOf(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (!value.isObject())
        return std::nullopt;
    return value.toObject();
}

// The text a file gives an edit: "not support" leaves it disabled and plain, anything else
// re-validates it.
void SetLoadedText(LineEditLimit *edit, const QString &value)
{
    if (value == LineEditLimit::NotSupportText) {
        edit->setEnabled(false);
        edit->setStyleSheet(QString());
    }
    edit->setText(value);
}

// One byte of the mode cache from its hexadecimal text; nothing unless the text holds exactly one.
std::optional<char> CacheByte(const QJsonObject &b1, const char *key)
{
    const QByteArray bytes = HexStringToByteArray(StringOf(b1, QLatin1String(key)));
    if (bytes.size() != 1)
        return std::nullopt;
    return bytes.at(0);
}
} // namespace

// Only builds the form; limits, connections and the event filter wait for InitPage. With loaded
// false, the next EnterPage asks the controller what it supports.
BikeAssistanceWidget::BikeAssistanceWidget(QWidget *parent)
    : BaseContentWidgets(parent)
    , ui(new Ui::BikeAssistanceWidget)
{
    ui->setupUi(this);
    loaded = false;
    readPending = false;
}

BikeAssistanceWidget::~BikeAssistanceWidget() { delete ui; }

// Searches the page's whole widget tree by object name. The names in the tables must match those
// in the form: a miss gives null, and EditText is the one caller that checks for it.
LineEditLimit *BikeAssistanceWidget::Edit(const QString &objectName) const
{
    return findChild<LineEditLimit *>(objectName);
}

QString BikeAssistanceWidget::EditText(const QString &objectName) const
{
    const LineEditLimit *edit = Edit(objectName);
    return edit ? edit->text() : QString();
}

// Takes direct children only, those of the main container before those of the second one.
// WriteAllGroups writes the units in this order.
QList<UnitAssistance *> BikeAssistanceWidget::GetUnitAssistances() const
{
    return ui->mainAssistanceWidget->findChildren<UnitAssistance *>(QString(), Qt::FindDirectChildrenOnly)
           + ui->secondAssistanceWidget->findChildren<UnitAssistance *>(QString(), Qt::FindDirectChildrenOnly);
}

void BikeAssistanceWidget::SendAll(const QStringList &commands)
{
    for (const QString &command : commands)
        SendPaced(command); // 10 ms after each
}

// ---- set-up and page operations -----------------------------------------------------------------

void BikeAssistanceWidget::InitPage()
{
    if (initialised) // the stack calls it once; a second call must not connect twice
        return;
    initialised = true;

    // The torque editor alone gets a chart and the three torque connections: answers go to it
    // through PostTorqueTuneByte, and its read and write requests come back to this page. The
    // speed limit goes to every unit.
    for (UnitAssistance *unit : GetUnitAssistances()) {
        if (unit->objectName() == TorqueUnitName) {
            unit->InitChart(0, 40, QStringLiteral("Speed(km/h)"), QStringLiteral(" Gain(%)"), true);
            unit->SetTitle(UnitAssistance::TorqueTitle);
            unit->GetTitleLabel()->hide();
            unit->setStyleSheet(QStringLiteral("QLabel#label{font-weight: bold;font: 12pt \"Calibri\";}"));
            unit->setStatusTip(QStringLiteral("6"));
            connect(this, &BikeAssistanceWidget::PostTorqueTuneByte, unit, &UnitAssistance::GetBasicTorqueTuneByte);
            connect(unit, &UnitAssistance::PostReadValue, this, &BikeAssistanceWidget::GetUnitAssistanceTorqueRead);
            connect(unit, &UnitAssistance::PostTorqueWriteValue, this, &BikeAssistanceWidget::GetUnitTorqueWrite);
        }
        connect(this, &BikeAssistanceWidget::PostSpeedLimit, unit, &UnitAssistance::GetSpeedLimit);
    }

    for (const LimitRow &row : Limits()) {
        LineEditLimit *edit = Edit(QLatin1String(row.edit));
        // The table keeps all bounds as double; integer rows are cast and make no use of the
        // decimals column.
        if (row.decimal)
            edit->SetDoubleLimit(row.min, row.max, row.decimals);
        else
            edit->SetIntLimit(static_cast<int>(row.min), static_cast<int>(row.max), false);
    }
    // Without the filter, eventFilter would not see keys typed in the ratio edits, and the
    // matching current edits would not lock while the user types.
    for (const RegenerationRow &row : RegenerationModes())
        Edit(QLatin1String(row.ratioEdit))->installEventFilter(this);

    connect(ui->assistanceReadBtn, &QPushButton::clicked, this, &BikeAssistanceWidget::AssistanceReadBtnClicked);
    connect(ui->assistanceWriteBtn, &QPushButton::clicked, this, &BikeAssistanceWidget::AssistanceWriteBtnClicked);
    connect(ui->regen_read_btn, &QPushButton::clicked, this, &BikeAssistanceWidget::RegenReadBtn);
    connect(ui->regen_write_btn, &QPushButton::clicked, this, &BikeAssistanceWidget::RegenWriteBtn);
    connect(ui->remain_read_btn, &QPushButton::clicked, this, &BikeAssistanceWidget::RemainingReadBtn);
    connect(ui->remain_write_btn, &QPushButton::clicked, this, &BikeAssistanceWidget::RemainingWriteBtn);
    // Group writes start disabled. Each group's read handler enables its button once the reads
    // have gone out, and a write from that button disables it again, so values are normally read
    // before they are written.
    ui->assistanceWriteBtn->setEnabled(false);
    ui->regen_write_btn->setEnabled(false);
    ui->remain_write_btn->setEnabled(false);
}

void BikeAssistanceWidget::ResetPage()
{
    // What this page and its editors still had to send, and the answers kept for it, go with the reset.
    DropPaced();
    // Each unit queues commands under its own pointer, so dropping the page's queue does not cover
    // them.
    for (UnitAssistance *unit : GetUnitAssistances())
        PacedSender::Instance().Cancel(unit);
    loaded = false;
    readPending = false;
    // Back to supported, so that the verdict of the previous controller does not hold back writes
    // or guards for the next one.
    torqueSupported = regenerationSupported = remainingSupported = true;
    for (UnitAssistance *unit : GetUnitAssistances())
        unit->ClearUnit();
    const auto clear = [](QWidget *container) {
        for (LineEditLimit *edit : container->findChildren<LineEditLimit *>(QString(), Qt::FindDirectChildrenOnly))
            edit->setText(QString());
    };
    clear(ui->mainAssistanceWidget);
    clear(ui->regenerationWidget);
    ui->regen_write_btn->setEnabled(false);
    clear(ui->remainWidget);
    ui->remain_write_btn->setEnabled(false);
}

void BikeAssistanceWidget::SetDongle(BaseDongle *) {}
// Leaving changes no state: a loaded page stays loaded and sends no queries when it is entered
// again.
void BikeAssistanceWidget::LeavePage() {}

// Does not set loaded itself. Until ReadAllGroups or SetConfigData does, each visit sends the
// queries again and each support answer is applied.
void BikeAssistanceWidget::EnterPage()
{
    if (loaded)
        return;
    SendAll(SupportQueries());
    SendAll({QLatin1String(VersionQuery)});
}

void BikeAssistanceWidget::ReadAllGroups()
{
    readPending = true;
    SendAll(ReadAllCommands());
    AfterPaced([this] {
        for (UnitAssistance *unit : GetUnitAssistances())
            unit->SetWriteEnabled(true);
    });
    // The answers are handled only once the whole read has gone out (HoldReply), so all of them find
    // the page loaded: only the first support answer is applied, through readPending.
    loaded = true;
}

// ---- group reads --------------------------------------------------------------------------------

void BikeAssistanceWidget::AssistanceReadBtnClicked(bool)
{
    // readPending is left alone because B1 has no support verdict; those exist for B2, B3 and B4
    // only.
    SendAll(AssistanceReads());
    AfterPaced([this] { ui->assistanceWriteBtn->setEnabled(true); });
}

// readPending lets the support answer of this read take effect even on a loaded page, where
// ApplySupport would otherwise drop it.
void BikeAssistanceWidget::RegenReadBtn(bool)
{
    readPending = true;
    SendAll(RegenerationReads());
    // Enabled once the reads have gone out, before their answers: an unsupported verdict among them
    // disables it again.
    AfterPaced([this] { ui->regen_write_btn->setEnabled(true); });
}

// Follows the same steps as RegenReadBtn: the flag goes up before the reads are queued, and the
// write button is enabled when they have gone out.
void BikeAssistanceWidget::RemainingReadBtn(bool)
{
    readPending = true;
    SendAll(RemainingReads());
    AfterPaced([this] { ui->remain_write_btn->setEnabled(true); });
}

// Called by the torque editor's own read request. The answer returns through GetResoveByte and
// reaches the editor as PostTorqueTuneByte.
void BikeAssistanceWidget::GetUnitAssistanceTorqueRead() { SendAll({QLatin1String(TorqueRead)}); }

// ---- checks before writing ----------------------------------------------------------------------

QString BikeAssistanceWidget::ModesWithoutCache() const
{
    // Modes count from 1 and the cache from 0, hence the minus one. If modes 2 and 5 hold fewer
    // than six bytes, the result is "2, 5"; an empty result means every mode can be written.
    QStringList modes;
    for (const ModeRow &row : Modes())
        if (basicModeSettingBytes[row.mode - 1].size() < ModeCacheLength)
            modes << QString::number(row.mode);
    return modes.join(QStringLiteral(", "));
}

// Warns with the numbers of the modes concerned and returns false; callers then stop before they
// ask for any guard.
bool BikeAssistanceWidget::ConfirmModeCache()
{
    // Without its curve a mode gets no basic-mode frame and its speed limit would silently stay
    // unwritten; refuse instead.
    const QString missing = ModesWithoutCache();
    if (missing.isEmpty())
        return true;
    Seams::Warning(this, ErrorTitle,
                   QStringLiteral("Assistance mode %1 has no curve data, so its speed limit cannot be written. "
                                  "Read B1 from the controller or load a file holding it.")
                       .arg(missing));
    return false;
}

// Callers pass the guard settings their frames depend on. A false result ends the write before a
// frame is queued.
bool BikeAssistanceWidget::ConfirmGuards(const QList<const char *> &keys)
{
    return CommandSettings::Confirm(this, {}, keys);
}

// Units are all asked, because IsValid stands left of the &&. The container checks do
// short-circuit: once one fails, the following ones are not run.
bool BikeAssistanceWidget::AllGroupsValid() const
{
    bool unitsValid = true;
    for (UnitAssistance *unit : GetUnitAssistances())
        unitsValid = unit->IsValid() && unitsValid; // every unit is asked
    // The cast is needed because this method is const while the inherited check is called on a
    // non-const page.
    auto *self = const_cast<BikeAssistanceWidget *>(this);
    const bool editsValid = self->CheckLineEditsValid(ui->mainAssistanceWidget, false)
                            && self->CheckLineEditsValid(ui->remainWidget, false)
                            && self->CheckLineEditsValid(ui->regenerationWidget, true);
    return unitsValid && editsValid;
}

// Combines the checks of WriteAllGroups that need no question to the user; it shows no warning of
// its own and leaves out the guards.
bool BikeAssistanceWidget::CheckAllGroups() { return AllGroupsValid() && ModesWithoutCache().isEmpty(); }

// ---- group writes -------------------------------------------------------------------------------

void BikeAssistanceWidget::AssistanceWriteBtnClicked(bool)
{
    // Checks run from values to mode cache to guard, so the user is not asked about a guard for a
    // write that would be refused anyway.
    if (!CheckLineEditsValid(ui->mainAssistanceWidget, false)) {
        Seams::Warning(this, ErrorTitle, QStringLiteral("Assistance mode has error value"));
        return;
    }
    if (!ConfirmModeCache() || !ConfirmGuards({Setting::WriteGuard}))
        return;
    WriteAssistanceGroup();
    // Focus moves before the button is disabled; Qt would otherwise pass the focus of a disabled
    // widget to the next one in the tab order.
    ui->assistanceReadBtn->setFocus(Qt::OtherFocusReason);
    ui->assistanceWriteBtn->setEnabled(false);
}

void BikeAssistanceWidget::RegenWriteBtn(bool)
{
    // An unsupported group shows the "not support" text instead of numbers, so there is nothing to
    // write.
    if (!regenerationSupported)
        return;
    if (!CheckLineEditsValid(ui->regenerationWidget, true)) {
        Seams::Warning(this, ErrorTitle, QStringLiteral("Regeneration mode has error value"));
        return;
    }
    // Regeneration needs two guard settings, whereas B1 and B4 each need one.
    if (!ConfirmGuards({Setting::SocWriteGuard, Setting::WriteGuard}))
        return;
    WriteRegenerationGroup();
    ui->regen_read_btn->setFocus(Qt::OtherFocusReason);
    ui->regen_write_btn->setEnabled(false);
}

void BikeAssistanceWidget::RemainingWriteBtn(bool)
{
    // Same stop as for regeneration: without support the six edits hold no values.
    if (!remainingSupported)
        return;
    if (!CheckLineEditsValid(ui->remainWidget, false)) {
        Seams::Warning(this, ErrorTitle, QStringLiteral("Remaining mode has error value"));
        return;
    }
    if (!ConfirmGuards({Setting::RemainingWriteGuard}))
        return;
    WriteRemainingGroup();
    ui->remain_read_btn->setFocus(Qt::OtherFocusReason);
    ui->remain_write_btn->setEnabled(false);
}

// Every check and confirmation comes before the first frame, so a refusal leaves the controller
// untouched. Frames then go out as units, B1, B3, B4. With B3 unsupported and B4 supported, for
// example, the guards asked for are WriteGuard and RemainingWriteGuard, and the B3 frames are left
// out.
void BikeAssistanceWidget::WriteAllGroups()
{
    if (!AllGroupsValid()) {
        Seams::Warning(this, ErrorTitle, QStringLiteral("Bike assistance has error value"));
        return;
    }
    // One confirmation covers all groups; guards of unsupported groups are left out, so the user
    // is not asked for a setting no frame will use.
    QList<const char *> guards = {Setting::WriteGuard};
    if (regenerationSupported)
        guards << Setting::SocWriteGuard;
    if (remainingSupported)
        guards << Setting::RemainingWriteGuard;
    if (!ConfirmModeCache() || !ConfirmGuards(guards))
        return;

    // Groups the controller reported unsupported show "not support", which would go out as zeros.
    for (UnitAssistance *unit : GetUnitAssistances())
        if (unit->objectName() != TorqueUnitName || torqueSupported)
            unit->WriteUnit();
    WriteAssistanceGroup();
    if (regenerationSupported)
        WriteRegenerationGroup();
    if (remainingSupported)
        WriteRemainingGroup();
    // As after a single group write, another write has to wait until something enables the buttons
    // again, such as a read or a loaded file for the units.
    for (UnitAssistance *unit : GetUnitAssistances())
        unit->SetWriteEnabled(false);
    ui->remain_write_btn->setEnabled(false);
    ui->regen_write_btn->setEnabled(false);
}

// Puts the guard into each payload just before it is queued. A frame whose guard cannot be added
// ends the loop: that frame and those after it are not sent, while earlier ones are already in the
// queue.
void BikeAssistanceWidget::SendFrames(const QVector<WriteFrame> &frames)
{
    for (const WriteFrame &frame : frames) {
        const std::optional<QByteArray> payload = GuardedPayload::With(frame.payload, frame.guardKey);
        if (!payload)
            return;
        SendPaced(frame.command, *payload);
    }
}

// Makes two passes, so all phase current frames precede the mode settings. With five modes and
// full caches that is ten frames; a mode with a short cache would lose only its second frame. Both
// callers run ConfirmModeCache first, so normally none is missing.
void BikeAssistanceWidget::WriteAssistanceGroup()
{
    const AssistanceTables::TextOf text = [this](const QString &edit) { return EditText(edit); };
    QVector<WriteFrame> frames;
    for (const ModeRow &row : Modes())
        frames << IphLimitFrame(row, text);
    // BasicModeFrame needs at least six cache bytes, so the size is tested again here.
    for (const ModeRow &row : Modes())
        if (basicModeSettingBytes[row.mode - 1].size() >= ModeCacheLength)
            frames << BasicModeFrame(row, basicModeSettingBytes[row.mode - 1], text);
    SendFrames(frames);
}

// The edit texts are read while the frames are built. Changing an edit afterwards does not alter
// what is already queued.
void BikeAssistanceWidget::WriteRegenerationGroup()
{
    SendFrames(RegenerationFrames([this](const QString &edit) { return EditText(edit); }));
}

void BikeAssistanceWidget::WriteRemainingGroup()
{
    SendFrames(RemainingFrames([this](const QString &edit) { return EditText(edit); }));
}

// The unit delivers both payloads complete, so they are queued as given and in order, without
// passing through SendFrames.
void BikeAssistanceWidget::GetUnitTorqueWrite(QByteArray data1, QByteArray data2)
{
    SendPaced(QStringLiteral("InitialWRTorqueTuneSetting1"), data1);
    SendPaced(QStringLiteral("InitialWRTorqueTuneSetting2"), data2);
}

// ---- answers ------------------------------------------------------------------------------------

void BikeAssistanceWidget::GetResoveByte(QByteArray byte)
{
    // While answers are being held, the call is stored with its own copy of the bytes and repeated
    // later; nothing below runs this time.
    if (HoldReply([this, byte] { GetResoveByte(byte); }))
        return;
    // Must come before Identifier and Data, which read from fixed places in the record.
    if (!ReplyRecord::HasLength(byte, ReplyRecord::Length))
        return;
    // An answer meant for another page finds no row and is dropped. From here on the steps use the
    // identifier of the row, not the received one.
    const std::optional<ReplyRow> row = FindReply(ReplyRecord::Identifier(byte));
    if (!row)
        return;
    const QByteArray data = ReplyRecord::Data(byte);

    switch (row->reply) {
    case Reply::SpeedLimit:
        emit PostSpeedLimit(DecodeSpeedLimit(data));
        break;
    case Reply::TorqueTune:
        emit PostTorqueTuneByte(data);
        break;
    case Reply::BasicMode: {
        // Replaces the whole entry of the mode. For mode 2 with data bytes 10, 20, 30, 40, 50, 60,
        // slot 1 becomes 2, 10, 20, 30, 40, 50, and the speed limit text is made from 60.
        basicModeSettingBytes[row->mode - 1] = DecodeModeCache(row->mode, data);
        // Set even while the edit is disabled.
        Edit(QLatin1String(Modes().at(row->mode - 1).speedEdit))->setText(DecodeModeSpeedLimit(data));
        break;
    }
    case Reply::Fields:
        for (const auto &field : DecodeFields(row->id, data)) {
            LineEditLimit *edit = Edit(field.first);
            // A current edit locked by its mode's ratio still shows the controller's value, so that a
            // later write sends that value back instead of 0 in place of one nobody saw. Setting a
            // text unlocks the edit; the ratio rule below locks it again.
            const bool lockedByRatio = row->id == 0x15D && edit->text() != LineEditLimit::NotSupportText;
            // Disabled edits keep their text, so "not support" is not overwritten by values of an
            // unsupported group. The exception is a current edit that only its ratio has locked.
            if (edit->isEnabled() || lockedByRatio)
                edit->setText(field.second);
        }
        // Runs after either answer, so the locks come out right whichever of the two arrives last.
        if (row->id == 0x169 || row->id == 0x15D)
            ApplyRegenerationRatioRule();
        break;
    case Reply::MaxPhaseCurrent: {
        // A raw value of 2550 gives 25.5: the text kept is "25.5", while the current edits accept
        // 0 to 25.
        const double current = DecodeMaxPhaseCurrent(data);
        maxPhaseCurrent = QString::number(current, 'g', 6);
        LimitRegenerationCurrents(current);
        break;
    }
    case Reply::SupportTorque:
    case Reply::SupportRegeneration:
    case Reply::SupportRemaining:
        // The verdict kind travels as an int and is cast back to Reply in ApplySupport.
        ApplySupport(data, static_cast<int>(row->reply));
        break;
    case Reply::Ignored:
        break;
    }
}

void BikeAssistanceWidget::LimitRegenerationCurrents(double maxCurrent)
{
    // Cutting off the fraction keeps the highest integer allowed at or below the real limit: 25.7
    // A gives 0 to 25, where rounding would allow 26.
    const int integerPart = static_cast<int>(std::trunc(maxCurrent));
    for (const RegenerationRow &row : RegenerationModes()) {
        LineEditLimit *edit = Edit(QLatin1String(row.currentEdit));
        edit->setToolTip(QStringLiteral("0~%1").arg(integerPart));
        edit->SetIntLimit(0, integerPart, false);
    }
}

// Applies a verdict to its group, but only on a page not yet loaded or when a read asked for it. A
// positive verdict for B3 or B4 empties the edits, so a stray support answer on a loaded page
// would wipe values the user is working on.
void BikeAssistanceWidget::ApplySupport(const QByteArray &data, int reply)
{
    const auto kind = static_cast<Reply>(reply);
    // B4 has its verdict in data byte 0, B2 and B3 in byte 1; anything but zero means supported.
    // Data starting 00 01 therefore supports B3 when it answers for B3, but rejects B4 when it
    // answers for B4.
    const bool supported = kind == Reply::SupportRemaining ? data.at(0) != 0 : data.at(1) != 0;
    const auto apply = [&] {
        if (kind == Reply::SupportRegeneration) {
            ApplyRegenerationSupport(supported);
        } else if (kind == Reply::SupportRemaining) {
            ApplyRemainingSupport(supported);
        } else {
            torqueSupported = supported;
            for (UnitAssistance *unit : GetUnitAssistances())
                if (unit->objectName() == TorqueUnitName)
                    unit->SetSupported(supported);
        }
    };
    if (!loaded)
        apply();
    // One verdict uses up the flag, whichever group it belongs to; later ones on a loaded page are
    // ignored until the next read sets it again.
    if (readPending) {
        apply();
        readPending = false;
    }
}

// The flag is kept besides the state of the edits because RegenWriteBtn and WriteAllGroups decide
// by it.
void BikeAssistanceWidget::ApplyRegenerationSupport(bool supported)
{
    regenerationSupported = supported;
    ApplyGroupSupport(RegenerationEdits(), ui->regen_write_btn, supported);
}

void BikeAssistanceWidget::ApplyRemainingSupport(bool supported)
{
    remainingSupported = supported;
    ApplyGroupSupport(RemainingEdits(), ui->remain_write_btn, supported);
}

// A supported group is enabled and emptied, ready for the field answers that follow; values that
// arrived earlier would be lost. Its write button stays as it is, since the read handler enables
// it. An unsupported group is disabled, marked and cannot be written.
void BikeAssistanceWidget::ApplyGroupSupport(const QStringList &editNames, QPushButton *writeButton, bool supported)
{
    QList<LineEditLimit *> edits;
    for (const QString &name : editNames)
        edits << Edit(name);
    for (LineEditLimit *edit : edits)
        edit->setEnabled(supported);
    if (supported) {
        for (LineEditLimit *edit : edits)
            edit->setText(QString());
        return;
    }
    // The style is cleared so that no marking from an earlier check stays on a disabled edit.
    for (LineEditLimit *edit : edits)
        edit->setStyleSheet(QString());
    for (LineEditLimit *edit : edits)
        edit->setText(LineEditLimit::NotSupportText);
    writeButton->setEnabled(false);
}

void BikeAssistanceWidget::ApplyRegenerationRatioRule()
{
    // A mode that regenerates by ratio takes no fixed current: its current edit is locked.
    for (const RegenerationRow &row : RegenerationModes()) {
        LineEditLimit *current = Edit(QLatin1String(row.currentEdit));
        // Text that ReadInt cannot read counts as 0. A ratio of "30" locks the current edit, "0"
        // leaves it open.
        if (NumberText::ReadInt(EditText(QLatin1String(row.ratioEdit))).value_or(0) != 0) {
            current->setStyleSheet(QString());
            current->setEnabled(false);
        } else {
            current->setEnabled(true);
            // The signal is sent by hand because the text has not changed: Qt would emit nothing,
            // and the edit would not be checked again after being unlocked.
            emit current->textChanged(current->text());
        }
    }
}

// Reacts to the key release, when the typed character is already in the edit, so the rule reads
// the new ratio. Returning false lets the edit handle the event as usual.
bool BikeAssistanceWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyRelease) {
        for (const RegenerationRow &row : RegenerationModes())
            if (watched->objectName() == QLatin1String(row.ratioEdit) && watched->parent() == ui->regenerationWidget) {
                ApplyRegenerationRatioRule();
                return false;
            }
    }
    return BaseContentWidgets::eventFilter(watched, event);
}

// ---- section "B" --------------------------------------------------------------------------------

void BikeAssistanceWidget::GetConfigData(ConfigHandOver *window, const QString &)
{
    // Edit texts are saved as they stand, without a check, so "not support" ends up in the file
    // and SetLoadedText recognises it on loading.
    QJsonObject b1;
    for (const ModeRow &row : Modes()) {
        b1.insert(QLatin1String(row.iphKey), EditText(QLatin1String(row.iphEdit)));
        b1.insert(QLatin1String(row.speedKey), EditText(QLatin1String(row.speedEdit)));
    }
    for (const ModeRow &row : Modes()) {
        const QByteArray &cache = basicModeSettingBytes[row.mode - 1];
        // A mode without a full entry writes none of its cache keys. Loading that file leaves the
        // entry empty as well.
        if (cache.size() < ModeCacheLength)
            continue;
        // Each byte gets its own key as hexadecimal text, the form CacheByte expects on loading.
        for (int i = 0; i < ModeCacheLength; ++i)
            b1.insert(QLatin1String(row.cacheKeys[i]), ByteArrayToHexString(cache.mid(i, 1), false));
    }

    QJsonObject section;
    section.insert(QStringLiteral("B1"), b1);
    for (UnitAssistance *unit : GetUnitAssistances()) {
        const QList<LineEditLimit *> edits = unit->GetEditList();
        const QStringList labels = unit->GetLabelList();
        QJsonObject member;
        // Edits and labels belong together by position; the shorter list ends the loop.
        for (int i = 0; i < edits.size() && i < labels.size(); ++i)
            member.insert(labels.at(i), edits.at(i)->text());
        // The key is the title up to its first colon, so a title such as "Mode 2: Sport" gives
        // "Mode 2". The torque title is replaced by the fixed key "B2".
        const QString key = unit->GetTitle().section(QLatin1Char(':'), 0, 0);
        section.insert(key == UnitAssistance::TorqueTitle ? QStringLiteral("B2") : key, member);
    }

    QJsonObject b3;
    for (const KeyRow &row : RegenerationHead())
        b3.insert(QLatin1String(row.key), EditText(QLatin1String(row.edit)));
    for (const RegenerationRow &row : RegenerationModes()) {
        b3.insert(QLatin1String(row.ratioKey), EditText(QLatin1String(row.ratioEdit)));
        b3.insert(QLatin1String(row.currentKey), EditText(QLatin1String(row.currentEdit)));
    }
    section.insert(QStringLiteral("B3"), b3);

    QJsonObject b4;
    for (const KeyRow &row : RemainingKeys())
        b4.insert(QLatin1String(row.key), EditText(QLatin1String(row.edit)));
    section.insert(QStringLiteral("B4"), b4);

    // Without a receiver the finished section is simply dropped.
    if (window)
        window->GetBikeAssistanceConfig(ConfigSection::Text(section));
}

void BikeAssistanceWidget::SetConfigData(const QString &text)
{
    // A text that is no configuration, or one without section "B", leaves the page as it is.
    const std::optional<QJsonObject> section = ConfigSection::Read(text, QStringLiteral("B"));
    if (!section)
        return;
    // Marks the page as filled, so EnterPage sends no support queries and an unrequested verdict
    // cannot empty the values from the file.
    loaded = true;

    // The controller's phase current limit from section "A" bounds the regeneration currents; an
    // empty or non-positive value would lock them to 0..0, so it leaves the bounds as they are.
    bool currentsLimited = false;
    // Comes before the B3 texts are set, so that they are checked against the new bounds rather
    // than the old ones.
    if (const std::optional<QJsonObject> a = ConfigSection::Read(text, QStringLiteral("A"))) {
        if (const std::optional<QJsonObject> a3 = ObjectOf(*a, QStringLiteral("A3"))) {
            const QString limit = StringOf(*a3, QStringLiteral("Phase current limit"));
            const std::optional<double> value = NumberText::Read(limit);
            if (value && *value > 0) {
                maxPhaseCurrent = limit;
                LimitRegenerationCurrents(*value);
                currentsLimited = true;
            }
        }
    }

    for (UnitAssistance *unit : GetUnitAssistances()) {
        const QString key = unit->GetTitle().section(QLatin1Char(':'), 0, 0);
        // The torque editor is saved under "B2" and not under its title, so its first lookup
        // normally fails and the second finds it. A unit with neither member keeps its present
        // texts.
        std::optional<QJsonObject> member = ObjectOf(*section, key);
        if (!member)
            member = ObjectOf(*section, QStringLiteral("B2"));
        if (!member)
            continue;
        const QList<LineEditLimit *> edits = unit->GetEditList();
        const QStringList labels = unit->GetLabelList();
        // A label missing from the file gives an empty text, so the old value does not remain
        // beside the loaded ones.
        for (int i = 0; i < edits.size() && i < labels.size(); ++i)
            SetLoadedText(edits.at(i), StringOf(*member, labels.at(i)));
    }

    if (const std::optional<QJsonObject> b1 = ObjectOf(*section, QStringLiteral("B1"))) {
        for (const ModeRow &row : Modes())
            SetLoadedText(Edit(QLatin1String(row.iphEdit)), StringOf(*b1, QLatin1String(row.iphKey)));
        for (const ModeRow &row : Modes())
            Edit(QLatin1String(row.speedEdit))->setText(StringOf(*b1, QLatin1String(row.speedKey)));
        for (const ModeRow &row : Modes()) {
            // Exactly one byte per key, and the mode key must name this mode; otherwise the entry
            // stays empty and B1 refuses to write until the mode is read.
            QByteArray &cache = basicModeSettingBytes[row.mode - 1];
            // Cleared before parsing, so a faulty entry in the file cannot leave the previous
            // curve in place under the new speed limit.
            cache.clear();
            QByteArray entry;
            for (const char *key : row.cacheKeys) {
                const std::optional<char> byte = CacheByte(*b1, key);
                if (!byte)
                    break;
                entry.append(*byte);
            }
            // A key that failed above leaves the entry short, and the size test rejects it. For
            // mode 3 the first byte has to be 03; six valid bytes starting with 02 are refused.
            if (entry.size() == ModeCacheLength && static_cast<quint8>(entry.at(0)) == row.mode)
                cache = entry;
        }
    }

    const std::optional<QJsonObject> b3 = ObjectOf(*section, QStringLiteral("B3"));
    if (b3) {
        for (const KeyRow &row : RegenerationHead())
            SetLoadedText(Edit(QLatin1String(row.edit)), StringOf(*b3, QLatin1String(row.key)));
        for (const RegenerationRow &row : RegenerationModes()) {
            const QString ratio = StringOf(*b3, QLatin1String(row.ratioKey));
            LineEditLimit *ratioEdit = Edit(QLatin1String(row.ratioEdit));
            LineEditLimit *currentEdit = Edit(QLatin1String(row.currentEdit));
            if (ratio == LineEditLimit::NotSupportText) {
                for (LineEditLimit *edit : {ratioEdit, currentEdit}) {
                    edit->setEnabled(false);
                    edit->setStyleSheet(QString());
                }
            }
            ratioEdit->setText(ratio);
            currentEdit->setText(StringOf(*b3, QLatin1String(row.currentKey)));
        }
        // Waits until all ratios and currents are set: the rule reads every ratio edit, and
        // setting a current text afterwards would undo its lock.
        ApplyRegenerationRatioRule();
    } else if (currentsLimited) {
        // New bounds mark the current edits red until their text changes: check them again.
        ApplyRegenerationRatioRule();
    }

    if (const std::optional<QJsonObject> b4 = ObjectOf(*section, QStringLiteral("B4")))
        for (const KeyRow &row : RemainingKeys())
            SetLoadedText(Edit(QLatin1String(row.edit)), StringOf(*b4, QLatin1String(row.key)));

    // Loaded units can be written at once; the write buttons of B1, B3 and B4 are not touched here
    // and still depend on a read.
    for (UnitAssistance *unit : GetUnitAssistances())
        unit->SetWriteEnabled(true);
}
