/*
 * Holds the riding page's protocol and form knowledge as constant tables, plus the small functions
 * that look things up in them and turn edit text into payload bytes. Fields are named by pointers
 * to members of the form, so the tables hold no widgets and a caller needs a form instance to
 * reach one. On a read, the command lists say what to ask and ReplyFor turns an incoming id into
 * the kind of answer. On a write, GroupWrites supplies the commands, and BuildPayload fetches each
 * edit's text through a callback and encodes it. The tables are function-local statics built on
 * first use, and callers share them by reference.
 */
#include "RidingTables.h"
#include "ui_RidingFeelingWidget.h"

#include "ByteHelpers.h"
#include "InstallSettings.h"
#include "NumberText.h"
#include "ReplyRecord.h"

namespace Riding {

using F = Form;

// Ties each read command name to its reply id and reply kind. The names used in GroupReads,
// ReadAllFirst and ReadAllSecond all have a row here; an answer whose id matches no row is unknown
// to ReplyFor.
const QVector<ReplyRow> &Replies()
{
    static const QVector<ReplyRow> rows = {
        {"InitialTSLimit", 0x1A6, Reply::TorqueLimit},
        {"InitialTSValue2", 0x1A8, Reply::TorqueMarker},
        {"InitialTSValue1", 0x1A7, Reply::TorqueGain},
        {"InitialTSFilterSetting", 0x1F8, Reply::TorqueFilter},
        {"InitialMotorStartSpeed", 0x171, Reply::StartSpeed},
        {"InitialMotorDelay", 0x16F, Reply::MotorDelay},
        {"InitialRidingFade", 0x16B, Reply::RidingFade},
        {"InitialThrottleLimit", 0x1A0, Reply::ThrottleLimit},
        {"InitialThrottleValue2", 0x1A2, Reply::ThrottleMarker},
        {"InitialThrottleValue1", 0x1A1, Reply::ThrottleGain},
        {"InitialSNRInput", 0x1AF, Reply::SensorInputs},
        {"InitialBrakeRLimit", 0x210, Reply::BrakeLimit},
        {"InitialBrakeRValue1", 0x211, Reply::BrakeGain},
        {"InitialBrakeRValue2", 0x212, Reply::BrakeMarker},
        {"InitialRDThrottleDivisor", 0x21A, Reply::ThrottleDivisor},
        {"InitialRDVoltageRegulation", 0x175, Reply::VoltageRegulation},
    };
    return rows;
}

// Scans the table in order, and the first row accepted by IsEither wins. An id that belongs to no
// row gives nullopt, so the caller must test the result before using it.
std::optional<Reply> ReplyFor(quint32 id)
{
    for (const ReplyRow &row : Replies()) {
        if (ReplyRecord::IsEither(id, row.id))
            return row.reply;
    }
    return std::nullopt;
}

// Order matters: the sensor query leads in the groups that have one, so the answer about sensor
// support is requested before the values that depend on it. Within a signal group the marker is
// asked for before the limit, and the limit before the gain.
const QStringList &GroupReads(Group group)
{
    static const QStringList torqueOnce = {"InitialSNRInput", "InitialTSValue2", "InitialTSLimit", "InitialTSValue1",
                                           "InitialTSFilterSetting"};
    // The five torque reads go out twice, ten commands in all. torqueOnce has to be declared first
    // because this initialiser copies it.
    static const QStringList torque = torqueOnce + torqueOnce;
    static const QStringList riding = {"InitialSNRInput", "InitialMotorStartSpeed", "InitialMotorDelay",
                                       "InitialTSValue2", "InitialTSLimit", "InitialRidingFade"};
    static const QStringList throttle = {"InitialSNRInput", "InitialThrottleValue2", "InitialThrottleLimit",
                                         "InitialThrottleValue1", "InitialRDThrottleDivisor"};
    static const QStringList brake = {"InitialSNRInput", "InitialBrakeRValue2", "InitialBrakeRLimit",
                                      "InitialBrakeRValue1"};
    static const QStringList voltage = {"InitialRDVoltageRegulation"};
    // There is no default case, so a compiler can warn when a new group is left out. Voltage
    // leaves through the break, which keeps a return on every path.
    switch (group) {
    case Group::Torque: return torque;
    case Group::Riding: return riding;
    case Group::Throttle: return throttle;
    case Group::Brake: return brake;
    case Group::Voltage: break;
    }
    return voltage;
}

// First half of a full read: the sensor query and one pass over the torque signal, before
// ReadAllSecond's values.
const QStringList &ReadAllFirst()
{
    static const QStringList list = {"InitialSNRInput", "InitialTSValue2", "InitialTSLimit", "InitialTSValue1",
                                     "InitialTSFilterSetting"};
    return list;
}

// Second half of a full read. It does not repeat the sensor query, but it does ask again for the
// torque marker and limit, so a full read brings two torque-limit answers. The page absorbs one of
// them, so adding or dropping that command here upsets the count.
const QStringList &ReadAllSecond()
{
    static const QStringList list = {"InitialMotorStartSpeed", "InitialMotorDelay",   "InitialTSValue2",
                                     "InitialTSLimit",         "InitialRidingFade",   "InitialThrottleValue2",
                                     "InitialThrottleLimit",   "InitialThrottleValue1", "InitialRDThrottleDivisor",
                                     "InitialBrakeRValue2",    "InitialBrakeRLimit",  "InitialBrakeRValue1",
                                     "InitialRDVoltageRegulation"};
    return list;
}

// Accepted range and number of decimals for each edit, with an optional range text. The ranges
// also keep scaled values inside their payload width: 25.5 x 10 = 255 just fills the single byte
// of a voltage gain, while 25.6 would become 256 and be cut to 0.
const QVector<LimitRow> &Limits()
{
    static const QVector<LimitRow> rows = {
        {&F::torque_overlimit_edit, 3.2, 5.0, 2, nullptr},
        {&F::throttle_overlimit_edit, 3.2, 5.0, 2, nullptr},
        {&F::throttle_overlimit_edit_2, 3.2, 5.0, 2, nullptr},
        {&F::torque_underlimit_edit, 0.0, 1.4, 2, nullptr},
        {&F::throttle_underlimit_edit, 0.0, 1.4, 2, nullptr},
        {&F::throttle_underlimit_edit_2, 0.0, 1.4, 2, nullptr},
        {&F::torque_offset_edit, 0.01, 1.22, 2, nullptr},
        {&F::throttle_offset_edit, 0.01, 1.22, 2, nullptr},
        {&F::throttle_offset_edit_2, 0.01, 1.22, 2, nullptr},
        {&F::torque_fullrange_edit, 0.0, 5.0, 2, nullptr},
        {&F::throttle_full_edit, 0.0, 5.0, 2, nullptr},
        {&F::throttle_full_edit_2, 0.0, 5.0, 2, nullptr},
        {&F::torque_signalgain_edit, 0, 255, IntegerLimit, nullptr},
        {&F::throttle_gain_edit, 0, 255, IntegerLimit, nullptr},
        {&F::throttle_gain_edit_2, 0, 255, IntegerLimit, nullptr},
        {&F::torque_filterratio_edit, 90.0, 99.9, 1, nullptr},
        {&F::riding_startspeed_edit, 0.0, 5.0, 1, nullptr},
        {&F::riding_motordelay_edit, 0.0, 0.5, 3, nullptr},
        {&F::riding_fadedivisor_edit, 1.02, 2.0, 4, nullptr},
        {&F::riding_fadetime_edit, 0.0, 0.005, 4, nullptr},
        {&F::riding_fadeswitch_edit, 0.0, 5.0, 2, nullptr},
        {&F::throttle_divisor_Edit, 1.001, 2.0, 4, nullptr},
        {&F::throttle_switch_Edit, 0.0, 3.0, 2, nullptr},
        {&F::voltagePoint1Edit, 20.0, 60.0, 1, "20.0~60.0"},
        {&F::voltagePoint2Edit, 20.0, 60.0, 1, "20.0~60.0"},
        {&F::voltageGain1Edit, 0.0, 25.5, 1, "0.0~25.5"},
        {&F::voltageGain2Edit, 0.0, 25.5, 1, "0.0~25.5"},
        {&F::voltageCurrentEdit, 0.0, 25.5, 1, "0.0~25.5"},
    };
    return rows;
}

// Lets one set of code serve the torque, throttle and brake signals, which differ just in their
// widgets, reply kinds and configuration names. The section and low point names also appear in
// JsonRows, so change both together.
const QVector<SignalGroup> &SignalGroups()
{
    static const QVector<SignalGroup> rows = {
        {Group::Torque, &F::torque_rangeslider, &F::torque_overlimit_edit, &F::torque_underlimit_edit,
         &F::torque_offset_edit, &F::torque_fullrange_edit, &F::torque_signalgain_edit, Reply::TorqueLimit,
         Reply::TorqueMarker, Reply::TorqueGain, "C1", "Torque Low point", true},
        {Group::Throttle, &F::throttle_rangeslider, &F::throttle_overlimit_edit, &F::throttle_underlimit_edit,
         &F::throttle_offset_edit, &F::throttle_full_edit, &F::throttle_gain_edit, Reply::ThrottleLimit,
         Reply::ThrottleMarker, Reply::ThrottleGain, "C3", "Throttle Low point", true},
        {Group::Brake, &F::throttle_rangeslider_2, &F::throttle_overlimit_edit_2, &F::throttle_underlimit_edit_2,
         &F::throttle_offset_edit_2, &F::throttle_full_edit_2, &F::throttle_gain_edit_2, Reply::BrakeLimit,
         Reply::BrakeMarker, Reply::BrakeGain, "C4", "Brake L Low Point", false},
    };
    return rows;
}

// Returns null for the riding and voltage groups, which have no row. The pointer refers to the
// static table, so the caller must not delete it.
const SignalGroup *SignalGroupFor(Group group)
{
    for (const SignalGroup &g : SignalGroups()) {
        if (g.group == group)
            return &g;
    }
    return nullptr;
}

namespace {
constexpr double NoHalf = 0.0;
// A voltage sent as two bytes of converter counts. The scale is a placeholder here, since
// EncodeField uses the full-scale constants for this encoding.
PayloadField Counts(EditOf edit, int offset)
{
    return {edit, offset, 2, Encoding::Counts, 1.0, NoHalf, true};
}
// The gain sits at bytes 4 and 5 in all the commands that carry it, behind the offset and
// full-range counts.
PayloadField Gain(EditOf edit)
{
    return {edit, 4, 2, Encoding::Integer, 1.0, NoHalf, false};
}
// The half is added to the value before scaling, so it must be given in the edit's own unit:
// 0.00005 at scale 10000, or 0.005 at scale 100, each adds 0.5 to the scaled result.
PayloadField Scaled(EditOf edit, int offset, int width, double scale, double half = NoHalf)
{
    return {edit, offset, width, Encoding::Scaled, scale, half, true};
}
} // namespace

// Lists each group's write commands with the guard setting they need and the layout of their
// payload. Field offsets must not overlap, and offset plus width must stay within the seven bytes
// that BuildPayload allocates.
const QVector<WriteCommand> &GroupWrites(Group group)
{
    const char *general = Setting::WriteGuard;
    // The filter ratio names a guard setting of its own, unlike the other commands, which share
    // the general one.
    static const QVector<WriteCommand> torque = {
        {"InitialWRTSLimit1", general, {Counts(&F::torque_overlimit_edit, 0), Counts(&F::torque_underlimit_edit, 2)}},
        {"InitialWRTSLimit2", general,
         {Counts(&F::torque_offset_edit, 0), Counts(&F::torque_fullrange_edit, 2), Gain(&F::torque_signalgain_edit)}},
        {"InitialWRTSFilterSetting", Setting::FilterRatioWriteGuard, {Scaled(&F::torque_filterratio_edit, 0, 2, 10)}},
    };
    static const QVector<WriteCommand> riding = {
        {"InitialWRMotorStartSpeed", general, {Scaled(&F::riding_startspeed_edit, 0, 1, 10)}},
        {"InitialWRMotorDelay", general, {Scaled(&F::riding_motordelay_edit, 0, 2, 1000)}},
        {"InitialWRRidingFade", general,
         {Scaled(&F::riding_fadedivisor_edit, 0, 2, 10000, 0.00005), Scaled(&F::riding_fadetime_edit, 2, 2, 10000, 0.00005),
          Scaled(&F::riding_fadeswitch_edit, 4, 2, 100, 0.005)}},
    };
    static const QVector<WriteCommand> throttle = {
        {"InitialWRThrottleLimit1", general,
         {Counts(&F::throttle_overlimit_edit, 0), Counts(&F::throttle_underlimit_edit, 2)}},
        {"InitialWRThrottleLimit2", general,
         {Counts(&F::throttle_offset_edit, 0), Counts(&F::throttle_full_edit, 2), Gain(&F::throttle_gain_edit)}},
        {"InitialWRThrottleDivisor", general,
         {Scaled(&F::throttle_divisor_Edit, 0, 2, 10000), Scaled(&F::throttle_switch_Edit, 2, 2, 1000)}},
    };
    static const QVector<WriteCommand> brake = {
        {"InitialWRBrakeRLimit1", general,
         {Counts(&F::throttle_overlimit_edit_2, 0), Counts(&F::throttle_underlimit_edit_2, 2)}},
        {"InitialWRBrakeRLimit2", general,
         {Counts(&F::throttle_offset_edit_2, 0), Counts(&F::throttle_full_edit_2, 2), Gain(&F::throttle_gain_edit_2)}},
    };
    // This command uses all seven payload bytes: two 16-bit points, then three single bytes.
    static const QVector<WriteCommand> voltage = {
        {"InitialWRVoltageRegulation", general,
         {Scaled(&F::voltagePoint1Edit, 0, 2, 10), Scaled(&F::voltagePoint2Edit, 2, 2, 10),
          Scaled(&F::voltageGain1Edit, 4, 1, 10), Scaled(&F::voltageGain2Edit, 5, 1, 10),
          Scaled(&F::voltageCurrentEdit, 6, 1, 10)}},
    };
    switch (group) {
    case Group::Torque: return torque;
    case Group::Riding: return riding;
    case Group::Throttle: return throttle;
    case Group::Brake: return brake;
    case Group::Voltage: break;
    }
    return voltage;
}

// Returns nullopt when a counts or scaled field does not hold a number. Ranges are not checked
// here; the value is encoded as it stands.
std::optional<qint64> EncodeField(const PayloadField &field, const QString &text)
{
    // Handled first because an integer field has a fallback: text that does not read as an integer
    // is encoded as 0, so it never makes the payload fail.
    if (field.encoding == Encoding::Integer)
        return qint64(NumberText::ReadInt(text).value_or(0));
    const std::optional<double> value = NumberText::Read(text);
    if (!value)
        return std::nullopt;
    if (field.encoding == Encoding::Counts)
        return ScaledToInteger(*value * CountsFullScale / VoltsFullScale, 1.0);
    return ScaledToInteger(*value + field.half, field.scale);
}

// Gives nullopt as soon as one required field cannot be encoded, so a command is built whole or
// not at all. As an example, a voltage point of 60.0 scales to 600, which is 0x0258, and is stored
// as 0x58 followed by 0x02.
std::optional<QByteArray> BuildPayload(const WriteCommand &command, const std::function<QString(EditOf)> &textOf)
{
    // Bytes that no field covers stay zero, as do those of an optional field that gives no value.
    QByteArray data(7, '\0');
    for (const PayloadField &field : command.fields) {
        const std::optional<qint64> encoded = EncodeField(field, textOf(field.edit));
        if (!encoded) {
            if (field.required)
                return std::nullopt;
            continue;
        }
        // The low 8 or 16 bits of the integer, little-endian.
        for (int i = 0; i < field.width; ++i)
            data[field.offset + i] = char(quint64(*encoded) >> (8 * i));
    }
    return data;
}

int FilterBarForRatio(double ratio)
{
    const qint64 bar = ScaledToInteger((ratio - 90.0) / (99.9 - 90.0) * 79.9 + 17.0, 10);
    // Bounding in 64 bits before the cast keeps an extreme ratio from overflowing int.
    return int(qBound<qint64>(std::numeric_limits<int>::min(), bar, std::numeric_limits<int>::max()));
}

// Maps configuration entries to widgets. Each row sets either the edit or the slider and leaves
// the other null, so code walking the table must check which one it has. Keys such as "Over limit"
// recur in several sections, so a key identifies a widget only together with its section.
const QVector<JsonRow> &JsonRows()
{
    static const QVector<JsonRow> rows = {
        {"C1", "Over limit", &F::torque_overlimit_edit, nullptr},
        {"C1", "Under limit", &F::torque_underlimit_edit, nullptr},
        {"C1", "Offset", &F::torque_offset_edit, nullptr},
        {"C1", "Full range", &F::torque_fullrange_edit, nullptr},
        {"C1", "Signal gain", &F::torque_signalgain_edit, nullptr},
        {"C1", "Filter ratio", &F::torque_filterratio_edit, nullptr},
        {"C1", "Torque Low point", nullptr, &F::torque_rangeslider},
        {"C2", "Start speed", &F::riding_startspeed_edit, nullptr},
        {"C2", "Motor delay", &F::riding_motordelay_edit, nullptr},
        {"C2", "Fade divisor", &F::riding_fadedivisor_edit, nullptr},
        {"C2", "Fade time", &F::riding_fadetime_edit, nullptr},
        {"C2", "Fade switch", &F::riding_fadeswitch_edit, nullptr},
        {"C3", "Throttle Low point", nullptr, &F::throttle_rangeslider},
        {"C3", "Over limit", &F::throttle_overlimit_edit, nullptr},
        {"C3", "Under limit", &F::throttle_underlimit_edit, nullptr},
        {"C3", "Offset", &F::throttle_offset_edit, nullptr},
        {"C3", "Full range", &F::throttle_full_edit, nullptr},
        {"C3", "Signal gain", &F::throttle_gain_edit, nullptr},
        {"C3", "Throttle Fade Switch", &F::throttle_switch_Edit, nullptr},
        {"C3", "Throttle Fade Divisor", &F::throttle_divisor_Edit, nullptr},
        {"C4", "Brake L Low Point", nullptr, &F::throttle_rangeslider_2},
        {"C4", "Over limit", &F::throttle_overlimit_edit_2, nullptr},
        {"C4", "Under limit", &F::throttle_underlimit_edit_2, nullptr},
        {"C4", "Offset", &F::throttle_offset_edit_2, nullptr},
        {"C4", "Full range", &F::throttle_full_edit_2, nullptr},
        {"C4", "Signal gain", &F::throttle_gain_edit_2, nullptr},
        {"C5", "Voltage Point1", &F::voltagePoint1Edit, nullptr},
        {"C5", "Voltage Point2", &F::voltagePoint2Edit, nullptr},
        {"C5", "Point Gain1", &F::voltageGain1Edit, nullptr},
        {"C5", "Point Gain2", &F::voltageGain2Edit, nullptr},
        {"C5", "Minimum Current", &F::voltageCurrentEdit, nullptr},
    };
    return rows;
}

// Returns the key without its section, or an empty string for an edit that is not listed. The
// argument must not be null: slider rows hold a null edit, so null would match the first of them
// and yield "Torque Low point".
QString JsonKeyFor(EditOf edit)
{
    for (const JsonRow &row : JsonRows()) {
        if (row.edit == edit)
            return QString::fromLatin1(row.key);
    }
    return QString();
}

} // namespace Riding
