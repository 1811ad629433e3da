/*
 * Turns device answers into text on the service page and polls the live values whose boxes are
 * ticked. An answer enters at GetResoveByteFull, which finds its identifier in the table built by
 * the constructor and calls the handler with the data bytes and a validity flag. The boxes' status
 * tips are shared state: InitWidget keeps them in step with the boxes, and IsLogged reads them to
 * decide what is shown. InitWidget must run before polling or "Select All" has anything to work
 * on. The Variant lets another page reuse the handlers with different identifiers, command names
 * and error prefix.
 */
#include "InnerServiceNormal.h"

#include "BaseUnitConvert.h"
#include "ByteHelpers.h"
#include "FaultLogWriter.h"
#include "FieldFit.h"
#include "Frames.h"
#include "Globals.h"
#include "InnerServiceForm.h"
#include "ReplyRecord.h"
#include "Seams.h"
#include "ServiceDecoding.h"
#include "ServiceTables.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QTime>
#include <QTimer>

#include <algorithm>

using namespace ServiceDecoding;

namespace {
// The two tips InitWidget gives a log box. IsLogged compares with the first one only, so a box
// with an empty tip counts as not logged.
const QString Logged = QStringLiteral("Log");
const QString Unlogged = QStringLiteral("UnLog");

// The new adapter's frame carries in byte 2 whether the answer came with the device's extended
// identifier; only those are shown. The old adapter's 24-byte frame has no such byte (it is always
// 0 there) and passes on nothing but the device's own CAN frames, so each of them is valid.
bool ValidForDisplay(const QByteArray &fullbyte)
{
    if (fullbyte.size() == Frames::Length24)
        return true;
    // Reads byte 2 unchecked; GetResoveByteFull has already turned away frames shorter than three
    // bytes.
    return quint8(fullbyte[2]) == 1;
}
} // namespace

InnerServiceNormal::InnerServiceNormal(QWidget *parent)
    : InnerServiceNormal(Variant{QStringLiteral("ServiceNormal"), QString(), false, true, QStringLiteral("#B"), false},
                         new Ui::InnerServiceNormal, parent)
{
}

// Takes over form, which must come from new: the destructor deletes it, so the caller must not.
InnerServiceNormal::InnerServiceNormal(const Variant &v, Ui::InnerServiceForm *form, QWidget *parent)
    : InnerServiceBase(parent)
    , ui(form)
    , variant(v)
{
    // The widgets exist only after this call, so the field search below has to follow it.
    ui->setupUi(this);
    // Every field grows to the widest value written into it: a serial number is never cut.
    for (QLineEdit *field : findChildren<QLineEdit *>())
        FieldFit::Follow(field);
    unitConverter = new BaseUnitConvert(this);
    // Passed to Send as the job under which the battery reads of the fault export are queued.
    batteryReads = new QObject(this);
    faultLogWriter = new FaultLogWriter(this);
    name = variant.pageName;
    // One zero byte, so the level has its one-byte form even before the first speed frame replaces
    // it.
    currentAssistLevel = QByteArray(1, '\0');
    // Reads variant through ReplyIdentifier, so variant must be set by now. The table is not
    // rebuilt later in this code.
    BuildReplyTable();
}

InnerServiceNormal::~InnerServiceNormal() { delete ui; }

// --- replies -------------------------------------------------------------------------------------

// In the order the answers are tested; each identifier occurs once, and 0x1B1 ends the call.
const QList<InnerServiceNormal::ReplyRow> &InnerServiceNormal::ReplyRows()
{
    // Built on the first call and then shared by all pages. The rows hold the normal identifiers;
    // ReplyIdentifier turns them into those a given page listens to.
    static const QList<ReplyRow> rows = {
        {0x1B1, &InnerServiceNormal::IgnoreReply},
        {0x10F, &InnerServiceNormal::ShowSystemVersion},
        {0x211, &InnerServiceNormal::ShowBrakeRight},
        {0x216, &InnerServiceNormal::ShowBrakeLeft},
        {0x18A, &InnerServiceNormal::ShowSpeedFrame},
        {0x182, &InnerServiceNormal::ShowPower},
        {0x184, &InnerServiceNormal::ShowMotorRpm},
        {0x1AB, &InnerServiceNormal::ShowCadence},
        {0x180, &InnerServiceNormal::ShowTemperatures},
        {0x181, &InnerServiceNormal::ShowMcuTemperature},
        {0x110, &InnerServiceNormal::ShowMotorFirmware},
        {0x113, &InnerServiceNormal::ShowMotorSerialFirst},
        {0x114, &InnerServiceNormal::ShowMotorSerialSecond},
        {0x295, &InnerServiceNormal::FaultCountReply},
        {0x296, &InnerServiceNormal::FaultSerialDebugReply},
        {0x297, &InnerServiceNormal::FaultRecordReply},
        {0x29C, &InnerServiceNormal::BatterySerialPiece},
        {0x282, &InnerServiceNormal::ShowBatterySerialAndProduction},
        {0x280, &InnerServiceNormal::ShowBatteryFirmware},
        {0x283, &InnerServiceNormal::ShowStateOfCharge},
        {0x290, &InnerServiceNormal::ShowStateOfHealth},
        {0x285, &InnerServiceNormal::ShowCycleCount},
        {0x117, &InnerServiceNormal::ShowMotorProduction},
        {0x186, &InnerServiceNormal::ShowInputVoltages},
        {0x1A7, &InnerServiceNormal::ShowTorquePercentage},
        {0x1A1, &InnerServiceNormal::ShowThrottlePercentage},
        {0x100, &InnerServiceNormal::ShowControllerErrors},
        {0x284, &InnerServiceNormal::ShowBatteryErrors},
        {0x301, &InnerServiceNormal::ShowDisplayVersion},
        {0x302, &InnerServiceNormal::ShowDisplaySerial},
    };
    return rows;
}

// Gives the identifier under which this page registers a row, or 0 to leave the row out. A page
// with secondIdentifiers set listens for the second form of the same answers, so the handlers need
// not know which form arrived.
quint32 InnerServiceNormal::ReplyIdentifier(quint32 normalId) const
{
    // The serial pieces come from the master battery only.
    if (normalId == 0x29C && !variant.batterySerialPieces)
        return 0;
    return variant.secondIdentifiers ? ReplyRecord::SecondForm(normalId) : normalId;
}

void InnerServiceNormal::BuildReplyTable()
{
    // An identifier of 0 is skipped, so an answer this page does not take finds no handler and is
    // dropped in GetResoveByteFull.
    for (const ReplyRow &row : ReplyRows())
        if (const quint32 id = ReplyIdentifier(row.id))
            replies.insert(id, row.handler);
}

// byte is the reply record with identifier and data; fullbyte is the adapter's frame, used here
// only for its length and validity byte.
void InnerServiceNormal::GetResoveByteFull(QByteArray byte, QByteArray fullbyte)
{
    // The handlers index the data up to byte 7 without checks of their own, so a record of the
    // wrong length must stop here. Three bytes of fullbyte are the least ValidForDisplay needs.
    if (!ReplyRecord::HasLength(byte, ReplyRecord::Length) || fullbyte.size() < 3)
        return;
    const auto it = replies.constFind(ReplyRecord::Identifier(byte));
    if (it == replies.constEnd())
        return;
    (this->*it.value())(ReplyRecord::Data(byte), ValidForDisplay(fullbyte));
}

void InnerServiceNormal::GetResoveByte(QByteArray) {}

// Goes by the tip, not by the check state. The two agree once InitWidget has connected the boxes
// and set their first tips.
bool InnerServiceNormal::IsLogged(const QCheckBox *check) { return check->statusTip() == Logged; }

// Writes text only if the box is logged and the answer valid, and otherwise empties the field.
// Unticking a box therefore blanks its value at the next answer, even when another box keeps the
// same command polled.
void InnerServiceNormal::ShowLogged(QLineEdit *field, const QCheckBox *check, bool valid, const QString &text)
{
    field->setText(IsLogged(check) && valid ? text : QString());
}

void InnerServiceNormal::IgnoreReply(const QByteArray &, bool) {}

void InnerServiceNormal::ShowSystemVersion(const QByteArray &d, bool)
{
    ui->line_systemversion->setText(SystemVersion(d));
}

void InnerServiceNormal::ShowBrakeRight(const QByteArray &d, bool valid)
{
    // The analog brake lines keep their text when the answer is not shown.
    if (IsLogged(ui->check_bstatus1) && valid)
        ui->bstatus1_Edit->setText(InputVoltage(U16(d, 0, 1)));
}

void InnerServiceNormal::ShowBrakeLeft(const QByteArray &d, bool valid)
{
    if (IsLogged(ui->check_bstatus2) && valid)
        ui->bstatus2_Edit->setText(InputVoltage(U16(d, 0, 1)));
}

void InnerServiceNormal::ShowSpeedFrame(const QByteArray &d, bool valid)
{
    // The level is signed: a data byte of 0xFF is shown as -1. The raw byte is kept beside it in
    // currentAssistLevel.
    const qint8 level = qint8(d[6]);
    ui->label_assistance->setText(QString::number(level));
    currentAssistLevel = QByteArray(1, d[6]);

    // Three flags share this byte: 0x01 lock, 0x02 brake, 0x20 distances in miles. A status of
    // 0x23 sets all three, so the lock and brake fields both show "1" and the travel values are
    // converted as miles.
    const quint8 status = quint8(d[7]);
    ui->line_motorLock->setText((status & 0x01) ? QStringLiteral("1") : QStringLiteral("0"));
    const bool deviceReportsMiles = status & 0x20;
    const bool braking = status & 0x02;

    // Speed, trip and odometer need both the unit the device reports in and the unit chosen on the
    // page, hence the flag and the converter.
    const Travel travel = SpeedTripOdometer(d, deviceReportsMiles, *unitConverter);
    ui->line_motorSpeed->setText(travel.speed);
    ui->line_motorTrip->setText(travel.trip);
    ui->line_motorODO->setText(travel.odometer);

    ShowLogged(ui->bstatus_Edit, ui->chec_bstatus, valid, braking ? QStringLiteral("1") : QStringLiteral("0"));
}

void InnerServiceNormal::ShowPower(const QByteArray &d, bool valid)
{
    ShowLogged(ui->line_power, ui->check_power, valid, QStringLiteral("%1 Watt").arg(U16(d, 6, 7)));
}

void InnerServiceNormal::ShowMotorRpm(const QByteArray &d, bool)
{
    // The motor RPM and torque do not look at the frame's validity byte.
    if (IsLogged(ui->check_motorRPM)) {
        ui->line_motorRPM->setText(QStringLiteral("%1 RPM").arg(U16(d, 2, 3)));
        // Recording happens only while the RPM box is logged. It adds the text just shown, unit
        // included, so a line reads like "10:15:30,1200 RPM".
        if (rpmRecording)
            rpmRecordText += QStringLiteral("%1,%2\n")
                                 .arg(QTime::currentTime().toString(QStringLiteral("hh:mm:ss")),
                                      ui->line_motorRPM->text());
    } else {
        ui->line_motorRPM->clear();
    }
    if (IsVelkEdition()) {
        // The value is divided by ten and its fraction cut off, not rounded: 127 becomes 12.7 and
        // is shown as 12.
        if (IsLogged(ui->check_motorTorque))
            ui->line_motorTorque->setText(QString::number(qint64(U16(d, 4, 5) / 10.0)));
        else
            ui->line_motorTorque->clear();
    }
}

void InnerServiceNormal::ShowCadence(const QByteArray &d, bool valid)
{
    ShowLogged(ui->line_candenceRPM, ui->check_candenceRPM, valid, QString::number(U16(d, 0, 1)));
    ShowLogged(ui->line_candenceRotDir, ui->check_candenceRotDir, valid, RotationDirection(d));
}

void InnerServiceNormal::ShowTemperatures(const QByteArray &d, bool valid)
{
    ShowLogged(ui->line_motorT, ui->check_motorT, valid, Temperature(U16(d, 0, 1)));
    // One field stands for three readings, so the highest is shown: 40, 55 and 48 give the
    // temperature text for 55.
    const int hottest = qMax(U16(d, 2, 3), qMax(U16(d, 4, 5), U16(d, 6, 7)));
    ShowLogged(ui->line_mosfetT, ui->check_mosfetT, valid, Temperature(hottest));
}

void InnerServiceNormal::ShowMcuTemperature(const QByteArray &d, bool valid)
{
    ShowLogged(ui->line_MCUT, ui->check_MCUT, valid, Temperature(U16(d, 0, 1)));
}

void InnerServiceNormal::ShowMotorFirmware(const QByteArray &d, bool) { ui->line_motorFW->setText(VersionText(d)); }

// The serial comes in two answers, and either one redraws the whole text. Until the second half
// arrives the field ends in the slash.
void InnerServiceNormal::ShowMotorSerial()
{
    ui->line_motorSN->setText(motorSerialFirst + QLatin1Char('/') + motorSerialSecond);
    ui->line_motorSN->home(false); // a serial longer than the field shows its beginning
}

void InnerServiceNormal::ShowMotorSerialFirst(const QByteArray &d, bool)
{
    motorSerialFirst = Characters(d, 0, 7);
    ShowMotorSerial();
}

void InnerServiceNormal::ShowMotorSerialSecond(const QByteArray &d, bool)
{
    motorSerialSecond = Characters(d, 0, 7);
    ShowMotorSerial();
}

void InnerServiceNormal::FaultSerialDebugReply(const QByteArray &, bool) { WriteDebugLog(1, QStringLiteral("BMS Serial")); }

void InnerServiceNormal::ShowBatterySerialAndProduction(const QByteArray &d, bool)
{
    ui->line_batterySN->setText(Hex4(d));
    ui->line_batteryProduction->setText(CenturyDate(d));
    // Last step of the export chain handled here: firmware, then serial and production date, then
    // the fault count. Dropping the flag keeps later serial answers, which also come outside an
    // export, from asking for the count again.
    if (faultExportPending) {
        Send(batteryReads, QStringLiteral("InitialRDBMSFaultNumber"), {}, CommandGapMs);
        faultExportPending = false;
    }
}

void InnerServiceNormal::ShowBatteryFirmware(const QByteArray &d, bool)
{
    ui->line_batteryFW->setText(VersionText(d));
    // Without a pending export the answer only fills the field. With one, the version just written
    // decides whether the export goes on.
    if (!faultExportPending)
        return;
    // Only firmware whose version ends in "C" keeps a fault log.
    if (ui->line_batteryFW->text().endsWith(QLatin1Char('C'))) {
        Send(batteryReads, QStringLiteral("InitialRDBatterySerialAndProduct"), {}, CommandGapMs);
    } else {
        // The export is closed before the message is shown, so a further firmware answer finds no
        // pending export and returns early.
        faultExportPending = false;
        ExportEnded();
        Seams::Information(this, QStringLiteral("Issue"), QStringLiteral("Not supported!"));
    }
}

void InnerServiceNormal::ShowStateOfCharge(const QByteArray &d, bool)
{
    ui->line_batterySOC->setText(StateOfCharge(d));
    ui->line_batteryVoltage->setText(QString::number(U16(d, 0, 1)));
}

void InnerServiceNormal::ShowStateOfHealth(const QByteArray &d, bool)
{
    // The closing percent sign is literal, since a place marker needs a digit after it: a byte of
    // 98 gives "98%".
    ui->line_batterySOH->setText(QStringLiteral("%1%").arg(quint8(d[0])));
    ui->line_batteryLastDate->setText(LastRechargeDate(d));
}

void InnerServiceNormal::ShowCycleCount(const QByteArray &d, bool)
{
    ui->line_batteryCycle->setText(QString::number(U16(d, 4, 5)));
}

void InnerServiceNormal::ShowMotorProduction(const QByteArray &d, bool)
{
    ui->line_motorProduction->setText(ControllerProductionDate(d));
}

void InnerServiceNormal::ShowInputVoltages(const QByteArray &d, bool valid)
{
    ShowLogged(ui->line_torqueV, ui->check_torqueV, valid, InputVoltage(U16(d, 6, 7)));
    ShowLogged(ui->line_throttleV, ui->check_throttleV, valid, InputVoltage(U16(d, 4, 5)));
}

void InnerServiceNormal::ShowTorquePercentage(const QByteArray &d, bool valid)
{
    ShowLogged(ui->line_torqueP, ui->check_torqueP, valid, QStringLiteral("%1 (%)").arg(quint8(d[4])));
}

void InnerServiceNormal::ShowThrottlePercentage(const QByteArray &d, bool valid)
{
    ShowLogged(ui->line_throttleP, ui->check_throttleP, valid, QStringLiteral("%1 (%)").arg(quint8(d[4])));
}

void InnerServiceNormal::ShowDisplayVersion(const QByteArray &d, bool) { ui->line_hmiVersion->setText(Hex4(d)); }

void InnerServiceNormal::ShowDisplaySerial(const QByteArray &d, bool)
{
    ui->line_hmiSerial->setText(Hex4(d));
    ui->line_hmiProduction->setText(CenturyDate(d));
}

// --- active errors -------------------------------------------------------------------------------

void InnerServiceNormal::WriteErrorLine() { ui->line_errorNumber->setText(mcErrorList + QLatin1Char('/') + bmsErrorList); }

// Fills the controller half of the error line and explains codes not yet explained. The line joins
// both halves with a slash, for example "#2,#8,/#B0,".
void InnerServiceNormal::ShowControllerErrors(const QByteArray &d, bool)
{
    // Bit 0 set: the controller reports no error list in this answer.
    if (quint8(d[0]) & 0x01) {
        ui->text_errorInfo->clear();
        mcErrorList.clear();
        WriteErrorLine();
        return;
    }
    mcErrorList.clear();
    WriteErrorLine();
    // A frame that differs from the last one starts the text afresh; a repeated one leaves it
    // alone, so polling does not pile up copies. Emptying the set also forgets the battery faults,
    // whose explanations were in the cleared text, so the next battery answer adds them again.
    if (lastMcErrorFrame.isEmpty() || lastMcErrorFrame != d) {
        ui->text_errorInfo->clear();
        shownErrorCodes.clear();
        ui->text_errorInfo->append(QStringLiteral("Error byte : ") + ByteArrayToHexString(d, false)
                                   + QStringLiteral("\r\n"));
    }
    const quint32 word = Frames::ReadLittleEndian32(d, 0);
    QString list;
    // Each set bit is one code: a word of 0x104 has bits 2 and 8 set and gives "#2,#8,". All set
    // bits go into the list, while the explanation is written only for codes new to the set.
    for (int code = 0; code < 32; ++code) {
        if (!(word & (quint32(1) << code)))
            continue;
        list += QStringLiteral("#%1,").arg(code);
        if (shownErrorCodes.contains(code))
            continue;
        if (!variant.explainOnlyWhileEnabled || ui->text_errorInfo->isEnabled()) {
            QString errorName, releasing, handling;
            GetErrorText(code, errorName, releasing, handling);
            ui->text_errorInfo->append(
                QStringLiteral("Error %1\r\nError Diagnosis: %2\r\nError Releasing: %3\r\nError Handling:\r\n%4\r\n")
                    .arg(code)
                    .arg(errorName, releasing, handling));
        }
        shownErrorCodes.insert(code);
    }
    mcErrorList = list;
    WriteErrorLine();
    lastMcErrorFrame = d;
}

// Unlike the controller handler, this one never clears the text; it appends to what is there and
// relies on the shared set to avoid repeats.
void InnerServiceNormal::ShowBatteryErrors(const QByteArray &d, bool)
{
    // Battery faults are keyed apart from controller codes in the set of explained codes.
    constexpr int BatteryKeyOffset = 2800;
    bmsErrorList.clear();
    WriteErrorLine();
    const quint16 word = U16(d, 0, 1);
    QString list;
    // With the prefix "#B", a word of 0x0005 gives "#B0,#B2," and puts the keys 2800 and 2802 into
    // the set. Controller codes end at 31, so the two ranges cannot meet.
    for (int bit = 0; bit < 16; ++bit) {
        if (!(word & (1u << bit)))
            continue;
        list += QStringLiteral("%1%2,").arg(variant.batteryErrorPrefix).arg(bit);
        if (shownErrorCodes.contains(bit + BatteryKeyOffset))
            continue;
        QString errorName, releasing, handling;
        GetBMSErrorText(bit, errorName, releasing, handling);
        // The three texts go in through one arg call, so a percent sign with a digit inside one of
        // them is not taken as a marker for the next.
        ui->text_errorInfo->append(
            QStringLiteral("Error %1%2\r\nError Diagnosis: %3\r\nError Releasing: %4\r\nError Handling:\r\n%5\r\n")
                .arg(variant.batteryErrorPrefix)
                .arg(bit)
                .arg(errorName, releasing, handling));
        shownErrorCodes.insert(bit + BatteryKeyOffset);
    }
    bmsErrorList = list;
    WriteErrorLine();
}

// --- set-up and live values ----------------------------------------------------------------------

void InnerServiceNormal::InitWidget()
{
    // The timer is only created and connected here; it is not started.
    stateTimer = new QTimer(this);
    stateTimer->setObjectName(QStringLiteral("stateTimer"));
    connect(stateTimer, &QTimer::timeout, this, &InnerServiceNormal::CheckStateTimeout);

    InitExportDialog();

    faultDataTimer = new AnswerWait(this, [this] { CheckFaultDataTimeout(); });
    bmsSerialTimer = new AnswerWait(this, [this] { CheckBMSFaultSNTimeout(); });

    connect(ui->bmsEventBtn, &QPushButton::clicked, this, &InnerServiceNormal::EventLogBtnClicked);
    faultExportPending = false;
    connect(ui->btn_emailReport, &QPushButton::clicked, this, &InnerServiceNormal::EmailButtonClicked);
    connect(ui->btn_minusAssistance, &QPushButton::clicked, this, &InnerServiceNormal::MinusAssistanceClicked);
    connect(ui->btn_plusAssistance, &QPushButton::clicked, this, &InnerServiceNormal::PlusAssistanceClicked);

    // The display handlers still write into this group's fields while it is hidden.
    ui->groupBox_5->hide();
    mcErrorList.clear();
    bmsErrorList.clear();

    ui->label_currentunit->setText(unitConverter->GetName());
    connect(ui->btn_leftUnit, &QPushButton::clicked, this, &InnerServiceNormal::LeftUnitChangClicked);
    connect(ui->btn_rightUnit, &QPushButton::clicked, this, &InnerServiceNormal::RightUnitChangClicked);

    // A box's tip says whether its value is shown; it follows the box's state however it changes
    // (mouse, keyboard, "Select All").
    logChecks.clear();
    // Each name in the table must be the object name of a check box on the form, because the
    // pointer is used without a null check.
    for (const ServiceTables::LogPair &pair : ServiceTables::LogPairs()) {
        auto *check = findChild<QCheckBox *>(QString::fromLatin1(pair.check));
        connect(check, &QCheckBox::toggled, check,
                [check](bool on) { check->setStatusTip(on ? Logged : Unlogged); });
        logChecks.append(check);
    }
    liveRows.clear();
    // Looks the widgets up by name once, so CheckStateTimeout can walk ready pointers at every
    // tick. A row ties one command to the boxes that ask for it and the fields it fills.
    for (const ServiceTables::LivePollRow &row : ServiceTables::LivePollRows()) {
        LiveRow live;
        for (const char *f : row.fields)
            live.fields.append(findChild<QLineEdit *>(QString::fromLatin1(f)));
        for (const char *c : row.checks)
            live.checks.append(findChild<QCheckBox *>(QString::fromLatin1(c)));
        live.command = QString::fromLatin1(row.command);
        liveRows.append(live);
    }

    const bool velk = IsVelkEdition();
    ui->line_motorTorque->setVisible(velk);
    ui->check_motorTorque->setVisible(velk);
    ui->label_41->setVisible(velk);

    connect(ui->checkNoload, &QCheckBox::clicked, this, &InnerServiceNormal::ChangeNoLoadRPMTestClicked);
    // Connected to clicked, which only a user action emits, so setting this box from code does not
    // change the others.
    connect(ui->changeAllCheck, &QCheckBox::clicked, this, &InnerServiceNormal::ChangeAllCheckClicked);
    connect(ui->saveRPMBtn, &QPushButton::clicked, this, &InnerServiceNormal::StartSaveRPMClicked);
    ui->saveRPMBtn->hide();
    rpmRecording = false;
    rpmRecordText.clear();

    // toggled fires only on a change, so boxes already in their starting state need their first
    // tip here. Without it a box ticked from the start would count as not logged.
    for (QCheckBox *check : qAsConst(logChecks))
        check->setStatusTip(check->isChecked() ? Logged : Unlogged);

    // With no last frame, the first controller error answer counts as new and is explained in
    // full.
    shownErrorCodes.clear();
    lastMcErrorFrame.clear();

    connect(ui->jumpQuveBtn, &QPushButton::clicked, this, &InnerServiceNormal::JumpToQUVEClicked);
    ui->jumpQuveBtn->hide();
}

// Empties the error, battery and motor fields with the state behind them. The live-value fields
// are left to their handlers and CheckStateTimeout.
void InnerServiceNormal::ClearView()
{
    // Must go together with the text: codes left in the set would not be explained again after the
    // clear.
    shownErrorCodes.clear();
    lastMcErrorFrame.clear();
    ui->text_errorInfo->clear();
    ui->line_errorNumber->clear();
    for (QLineEdit *e : {ui->line_batterySN, ui->line_batterySOC, ui->line_batterySOH, ui->line_batteryFW,
                         ui->line_batteryVoltage, ui->line_batteryLastDate, ui->line_batteryProduction,
                         ui->line_batteryCycle})
        e->clear();
    mcErrorList.clear();
    bmsErrorList.clear();
    for (QLineEdit *e : {ui->line_motorFW, ui->line_systemversion, ui->line_motorSN, ui->line_motorTrip,
                         ui->line_motorSpeed, ui->line_motorODO, ui->line_motorLock, ui->line_motorProduction})
        e->clear();
    // Otherwise the first half of a new serial would be shown joined to the old second half.
    motorSerialFirst.clear();
    motorSerialSecond.clear();
}

// Sends a row's command once if at least one of its boxes is ticked, since one answer can feed
// several fields. A row with none ticked is not polled, so its fields are emptied here rather than
// by an answer.
void InnerServiceNormal::CheckStateTimeout()
{
    for (const LiveRow &row : qAsConst(liveRows)) {
        const bool polled = std::any_of(row.checks.begin(), row.checks.end(),
                                        [](const QCheckBox *c) { return c->isChecked(); });
        if (polled) {
            Send(liveReads, row.command, {}, CommandGapMs);
        } else {
            for (QLineEdit *field : row.fields)
                field->clear();
        }
    }
}

void InnerServiceNormal::ChangeAllCheckClicked(bool)
{
    const bool on = ui->changeAllCheck->isChecked();
    // Boxes that change emit toggled, which updates their tips; the others already have the right
    // one.
    for (QCheckBox *check : qAsConst(logChecks))
        check->setChecked(on);
}

void InnerServiceNormal::ADCCheckBoxChecked(bool) {}

void InnerServiceNormal::SetJumpButtonVisible(bool visible) { ui->jumpQuveBtn->setVisible(visible); }

// Only a true argument changes the title; false leaves whatever title is there.
void InnerServiceNormal::SetBatteryGroup(bool dualBms)
{
    if (dualBms)
        ui->groupBox_3->setTitle(QStringLiteral("Battery(Master)"));
}

// Callers pass the bare command name. The variant's suffix is added here, so a command queued
// directly through QueueCommand would miss it.
void InnerServiceNormal::Send(QObject *job, const QString &command, const QByteArray &param, int gapMs)
{
    QueueCommand(job, command + variant.commandSuffix, param, gapMs);
}
