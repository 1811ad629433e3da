/*
 * Describes the basic-setting page as data: which radios form a row, the range of each limited
 * edit, the queries and buttons of a group, and the byte layout of its write commands, decoded
 * answers and JSON keys. Rows name widgets through small accessor functions that take the form, so
 * the tables hold no page state, and the code that walks them supplies the form. A value normally
 * passes through several tables: its limit bounds what is typed, a write field scales it into
 * bytes, and a reply row scales it back. Those entries have to change together. The tables are
 * function-local statics, built on first use and then returned by reference.
 */
#include "BasicSettingTables.h"

#include "InstallSettings.h"
#include "LineEditLimit.h"
#include "ui_BasicSettingWidget.h"

namespace BasicTables {

// The lambda captures nothing and gets its form only when called, so one static table can serve
// whichever page instance passes its form. The argument is the widget's member name, so a renamed
// widget stops the build instead of failing at run time. EDIT returns the QLineEdit base, which is
// why an edit such as bike_wheel_Edit can be named through both EDIT and LIMIT.
#define EDIT(n) [](const Form &f) -> QLineEdit * { return f.n; }
// Compiles only for widgets declared as LineEditLimit, so a plain edit cannot get into the limits
// table by mistake.
#define LIMIT(n) [](const Form &f) -> LineEditLimit * { return f.n; }
#define RADIO(n) [](const Form &f) -> QRadioButton * { return f.n; }
#define BUTTON(n) [](const Form &f) -> QPushButton * { return f.n; }
#define PANEL(n) [](const Form &f) -> QWidget * { return f.n; }

// --- radio rows ----------------------------------------------------------------------------------

const QVector<RadioRowSpec> &RadioRows()
{
    // The order of the radios inside a row is part of the protocol and of the JSON format, because
    // index fields carry the position: in unitGroup km is 0 and mile is 1. Inserting a radio in
    // the middle would shift the numbers of those after it. The torque row is the exception, as
    // its positions are translated to codes by the two tables below, which must be changed along
    // with it.
    static const QVector<RadioRowSpec> rows = {
        {unitGroup, {RADIO(bike_unit_km_Radio), RADIO(bike_unit_mile_Radio)}},
        {noLoadJudgeGroup, {RADIO(bike_judge_disable_Radio), RADIO(bike_judge_enable_Radio)}},
        {walkGroup, {RADIO(out_walk_disable_Radio), RADIO(out_walk_enable_Radio), RADIO(out_walk_via_Radio)}},
        {boostGroup, {RADIO(out_boost_disable_Radio), RADIO(out_boost_enable_Radio), RADIO(out_boost_via_Radio)}},
        {hornGroup, {RADIO(out_horn_disable_Radio), RADIO(out_horn_enable_Radio), RADIO(out_horn_via_Radio)}},
        {tailLightGroup, {RADIO(out_tail_disable_Radio), RADIO(out_tail_enable_Radio), RADIO(out_tail_via_Radio)}},
        {headLightGroup, {RADIO(out_head_disable_Radio), RADIO(out_head_enable_Radio), RADIO(out_head_via_Radio)}},
        {dayLightGroup, {RADIO(out_day_disable_Radio), RADIO(out_day_enable_Radio), RADIO(out_day_via_Radio)}},
        {reverseGroup, {RADIO(out_recerse_disable_Radio), RADIO(out_reverse_enable_Radio), RADIO(out_reverse_via_Radio)}},
        {bmsGroup, {RADIO(out_bms_disable_Radio), RADIO(out_bms_eb_Radio), RADIO(out_bms_ec_Radio)}},
        {torqueGroup, {RADIO(snr_torque_disable_Radio), RADIO(snr_torque_reserver_Radio), RADIO(snr_torque_tmm4_Radio),
                       RADIO(snr_torque_bafang_Radio), RADIO(snr_torque_thun_Radio)}},
        {throttleGroup, {RADIO(snr_throttle_disable_Radio), RADIO(snr_throttle_enable_Radio),
                         RADIO(snr_throttle_advanced_Radio)}},
        {crankGroup, {RADIO(snr_crank_disable_Radio), RADIO(snr_crank_enable_Radio), RADIO(snr_crank_via_Radio)}},
        {cadenceOrderGroup, {RADIO(cadenceS1Radio), RADIO(cadenceS2Radio)}},
        {brakeGroup, {RADIO(snr_brake_disable_Radio), RADIO(snr_brake_enable_Radio), RADIO(snr_brake_enable_analog),
                      RADIO(snr_brake_cancommend_radio)}},
        {brakeRegenGroup, {RADIO(snr_regen_disable_Radio), RADIO(snr_regen_enable_Radio)}},
        {dcInputGroup, {RADIO(snr_dc_disable_Radio), RADIO(snr_dc_enable_Radio)}},
        {directionGroup, {RADIO(autolearn_forward_radio), RADIO(autolearn_backward_radio)}},
        {procedureGroup, {RADIO(autolearn_1_radio), RADIO(autolearn_2_radio)}},
    };
    return rows;
}

// Torque code -> position in the torque row. Code 2 has no radio of its own and shows "disable".
static const int TorquePositions[] = {
    /* 0 disable */ 0, /* 1 Torque */ 1, /* 2 */ 0, /* 3 Torque with cadence */ 2,
    /* 4 Single with positive */ 3, /* 5 Single with negative */ 4,
};
// Position in the torque row -> code.
static const int TorqueCodes[] = {0, 1, 3, 4, 5};

// Gives -1 for a code outside 0..5, so a caller can tell an unknown code from code 0, which is
// position 0. Code 3 gives position 2 and code 5 gives position 4.
int TorquePositionOfCode(int code)
{
    return code >= 0 && code < int(std::size(TorquePositions)) ? TorquePositions[code] : -1;
}

// The inverse direction for writing: position 2 gives code 3. Any position outside the row,
// including -1, falls back to code 0, the same as "disable". Code 2 is not produced from any
// position, so after being shown as "disable" it comes back as 0.
int TorqueCodeOfPosition(int position)
{
    // The lower bound is tested first, so a negative position never reaches the array.
    return position >= 0 && position < int(std::size(TorqueCodes)) ? TorqueCodes[position] : 0;
}

// --- limits --------------------------------------------------------------------------------------

const QVector<Limit> &Limits()
{
    using K = Kind;
    // Columns after the edit are the kind, the minimum, the maximum and the number of decimals.
    // The maxima also keep the scaled value inside its write field: 25.5 at scale 10 is 255, the
    // largest single byte, a gear ratio of 25.0 becomes 250, and a trigger time of 60.000 at scale
    // 1000 becomes 60000, which fits two bytes. Check the field's width in Writes before raising a
    // maximum. Each row bounds one edit by itself; a relation between two edits, such as a
    // recovery voltage below its limit, is not expressed here. Rs and Ls have no row.
    static const QVector<Limit> limits = {
        // A1
        {LIMIT(bike_wheel_Edit), K::Integer, 204, 900, 0, false},
        {LIMIT(bike_speed_Edit), K::Decimal, 0.0, 100.0, 1, false},
        {LIMIT(bike_assistance_Edit), K::Integer, 1, 5, 0, false},
        {LIMIT(bike_AssistanceDefaultEdit), K::Integer, 0, 5, 0, true},
        {LIMIT(bike_regeneration_Edit), K::Integer, 0, 5, 0, false},
        // A2
        {LIMIT(motor_number_Edit), K::Integer, 0, 100, 0, false},
        {LIMIT(motor_gear_Edit), K::Decimal, 1.0, 25.0, 1, false},
        {LIMIT(motor_speed_Edit), K::Integer, 0, 100, 0, false},
        // A3
        {LIMIT(voltage_over_limit_Edit), K::Decimal, 30.00, 90.00, 2, false},
        {LIMIT(voltage_re_over_Edit), K::Decimal, 25.00, 89.50, 2, false},
        {LIMIT(voltage_under_limit_Edit), K::Decimal, 20.00, 50.00, 2, false},
        {LIMIT(voltage_re_under_Edit), K::Decimal, 20.50, 55.00, 2, false},
        {LIMIT(voltage_under_trigger_Edit), K::Decimal, 0.000, 60.000, 3, false},
        {LIMIT(voltage_battery_Edit), K::Decimal, 5.00, 110.00, 2, false},
        {LIMIT(voltage_phase_Edit), K::Decimal, 7.00, 150.00, 2, false},
        {LIMIT(voltage_regeneration_Edit), K::Decimal, 0.50, 75.00, 2, false},
        // A4
        {LIMIT(tem_motor_over_temp_Edit), K::Integer, 110, 150, 0, false},
        {LIMIT(tem_motor_red_temp_Edit), K::Integer, 80, 140, 0, false},
        {LIMIT(tem_motor_red_power_Edit), K::Integer, 0, 70, 0, false},
        {LIMIT(tem_mcu_over_temp_Edit), K::Integer, 90, 130, 0, false},
        {LIMIT(tem_mcu_red_power_Edit), K::Integer, 70, 130, 0, false},
        {LIMIT(tem_mcu_red_ratio_Edit), K::Integer, 0, 50, 0, false},
        // A5
        {LIMIT(out_walk_time_out_Edit), K::Decimal, 0.0, 25.5, 1, false},
        {LIMIT(out_walk_speed_limit_Edit), K::Decimal, 0.0, 25.5, 1, false},
        {LIMIT(out_boost_time_out_Edit), K::Decimal, 0.0, 25.5, 1, false},
        {LIMIT(out_boost_speed_Edit), K::Decimal, 0.0, 25.5, 1, false},
        {LIMIT(out_horn_duty_Edit), K::Integer, 0, 100, 0, false},
        {LIMIT(out_tail1_Edit), K::Integer, 0, 100, 0, false},
        {LIMIT(out_tail2_Edit), K::Integer, 0, 100, 0, false},
        {LIMIT(out_head_Edit), K::Integer, 0, 100, 0, false},
        {LIMIT(directionalLightNF_Edit), K::Integer, 0, 100, 0, false},
        {LIMIT(directionalLightFF_Edit), K::Decimal, 0.2, 5.0, 1, false},
        // A6
        {LIMIT(snr_crank_sensor_Edit), K::Integer, 1, 2, 0, false},
        {LIMIT(snr_crank_poles_Edit), K::Integer, 0, 255, 0, false},
        {LIMIT(cadenceRPMEdit), K::Integer, 0, 250, 0, false},
        {LIMIT(snr_ratio_Edit), K::Integer, 1, 5, 0, false},
        {LIMIT(snr_brake_Edit), K::Integer, 0, BrakeCurrentStartMax, 0, false},
        // A9
        {LIMIT(odo_Edit), K::Integer, 0, 9999, 0, true},
    };
    return limits;
}

// --- groups --------------------------------------------------------------------------------------

const QVector<GroupSpec> &Groups()
{
    // Each entry ties a group to its panel, its read and write buttons, the text for invalid input
    // and the queries a read asks. The last list names further edits to be checked before a write;
    // only A2 needs it, since Rs and Ls have no range in Limits. The query names are command
    // names, so they must match the configured commands exactly.
    static const QVector<GroupSpec> groups = {
        {A1, PANEL(bikeWidget), BUTTON(bike_read_Btn), BUTTON(bike_write_Btn), "Bike setting has error value",
         {"InitialAskWheel", "InitialAskSpeedLimit", "InitialRDPeriodicalFrame", "InitialRDAssistSetting",
          "InitialOnLoadJudgeLimit", "InitialRDAssistDefault"},
         {}},
        // Rs and Ls are written back as they were read: an empty or garbled one would write 0.
        {A2, PANEL(motorWidget), BUTTON(motor_read_Btn), BUTTON(motor_write_Btn), "Motor setting has error value",
         {"InitialMotorBasicSetting", "InitialRsLs"},
         {EDIT(motor_Rs_Edit), EDIT(motor_Ls_Edit)}},
        {A3, PANEL(currentWidget), BUTTON(voltage_read_Btn), BUTTON(voltage_write_Btn),
         "Current setting has error value",
         {"InitialVoltageOverLimit", "InitialVoltageUnderLimit", "InitialCurrentLimit"},
         {}},
        {A4, PANEL(tempWidget), BUTTON(tem_read_Btn), BUTTON(tem_write_Btn), "Temperature setting has error value",
         {"InitialLimitTemp"},
         {}},
        {A5, PANEL(outputWidget), BUTTON(out_read_btn), BUTTON(out_write_btn), "Output setting has error value",
         {"InitialOutputSource", "InitialWalkModeSetting", "InitialBoostModeSetting", "InitialHornSetting",
          "InitialTailLightSetting", "InitialHeadLightSetting", "InitialDayLightSetting", "InitialBMSCommunication"},
         {}},
        // "InitialCurrentLimit" also here: its answer sets the range of the brake regeneration current.
        {A6, PANEL(snrWidget), BUTTON(snr_read_Btn), BUTTON(snr_write_Btn), "SNR setting has error value",
         {"InitialCurrentLimit", "InitialSNRInput", "InitialRDSpeedSensor", "InitialAutoRegen", "InitialDCInput"},
         {}},
    };
    return groups;
}

// --- write payloads ------------------------------------------------------------------------------

namespace {
// The Field helpers fill the struct by position: offset, width, source, edit, radio row, single
// radio, scale, constant. Slots a source does not use get a neutral value, with RadioRowCount
// standing for "no row". A new or moved member in Field means revisiting each of these helpers.
Field Int(int offset, int width, EditOf edit) { return {offset, width, Source::Integer, edit, RadioRowCount, nullptr, 1, 0}; }
// The edit's decimal value is multiplied by the scale before it is stored: a speed of 25.5 at
// scale 10 becomes 255. The matching reply row uses the reciprocal, here 0.1, so a changed scale
// has to be changed on both sides.
Field Scaled(int offset, int width, EditOf edit, double scale)
{
    return {offset, width, Source::Scaled, edit, RadioRowCount, nullptr, scale, 0};
}
// For an edit that takes whole numbers while the controller counts in finer steps: 20 with factor
// 100 becomes 2000, and the answer's scale of 0.01 turns it back into 20. The factor travels in
// the slot that Scaled uses for its scale.
Field IntTimes(int offset, int width, EditOf edit, int factor)
{
    return {offset, width, Source::IntegerTimes, edit, RadioRowCount, nullptr, double(factor), 0};
}
// One byte holding the position of the checked radio in its row, so the order in RadioRows decides
// what goes out.
Field Index(int offset, RadioRow row) { return {offset, 1, Source::Index, nullptr, row, nullptr, 1, 0}; }
// A fixed byte that no widget feeds; the value sits in the last slot, not in the scale slot.
Field Const(int offset, int value) { return {offset, 1, Source::Constant, nullptr, RadioRowCount, nullptr, 1, value}; }
// The torque row cannot use Index: from position 2 on, position and code differ (2 is code 3, 4 is
// code 5), so the byte goes through the code table.
Field Torque(int offset) { return {offset, 1, Source::TorqueCode, nullptr, torqueGroup, nullptr, 1, 0}; }
// Has a source kind of its own instead of Int, so this byte is not simply the edit's number. The
// same edit has its own kind in Replies and in JsonGroups too; the three have to agree on the
// conversion.
Field AssistDefault(int offset)
{
    return {offset, 1, Source::AssistDefault, EDIT(bike_AssistanceDefaultEdit), RadioRowCount, nullptr, 1, 0};
}
// Tied to one radio instead of a row: the byte is zero while that radio is checked. It is used
// with cadenceS1Radio, the first of its row, and the answer is decoded with ZeroOr on the same
// row.
Field ZeroWhen(int offset, RadioOf radio) { return {offset, 1, Source::ZeroWhenChecked, nullptr, RadioRowCount, radio, 1, 0}; }
} // namespace

// The group is used directly as an array index and is not checked, so it must be below GroupCount.
const QVector<WriteCommand> &Writes(Group group)
{
    using G = Guard;
    // The entries are positional: the first belongs to A1, the next to A2 and so on, in step with
    // the Group enumerators. Offsets here are those of the write frames and often differ from the
    // answers: the walk speed limit is written at byte 1 but read at byte 2, and the cadence start
    // rpm is written at byte 2 but read at byte 5. The motor and MCU temperatures go out as two
    // commands yet come back in one answer. Copying offsets from one table to the other would
    // therefore put values in the wrong place. Bytes with no field, such as 2 and 3 of the motor
    // basic setting, have no source here.
    static const QVector<WriteCommand> tables[GroupCount] = {
        // A1
        {
            {"InitialWRWheel", {Int(0, 2, EDIT(bike_wheel_Edit))}, G::General},
            {"InitialWRUnitSetting", {Index(0, unitGroup)}, G::General},
            {"InitialWRSpeedLimit", {Scaled(0, 2, EDIT(bike_speed_Edit), 10), Const(2, 10)}, G::General},
            {"InitialWRAssistSetting", {Int(0, 1, EDIT(bike_assistance_Edit)), Int(1, 1, EDIT(bike_regeneration_Edit))},
             G::General},
            {"InitialWRAssistDefault", {AssistDefault(0)}, G::General},
            {"InitialWROnLoadJudgeLimit", {Index(0, noLoadJudgeGroup)}, G::General},
        },
        // A2 (Kt and Ke are shown, never written)
        {
            {"InitialWRMotorBasicSetting",
             {Int(0, 2, EDIT(motor_number_Edit)), Scaled(4, 1, EDIT(motor_gear_Edit), 10), Int(5, 1, EDIT(motor_speed_Edit))},
             G::Motor},
            {"InitialWRLs", {Scaled(0, 4, EDIT(motor_Ls_Edit), 1000000)}, G::Motor},
            {"InitialWRRs", {Scaled(0, 4, EDIT(motor_Rs_Edit), 1000000)}, G::Motor},
        },
        // A3: volts and amperes at scale 100, seconds at scale 1000
        {
            {"InitialWRVoltageOverLimit",
             {Scaled(0, 2, EDIT(voltage_over_limit_Edit), 100), Scaled(2, 2, EDIT(voltage_re_over_Edit), 100)}, G::General},
            {"InitialWRVoltageUnderLimit",
             {Scaled(0, 2, EDIT(voltage_under_limit_Edit), 100), Scaled(2, 2, EDIT(voltage_re_under_Edit), 100),
              Scaled(4, 2, EDIT(voltage_under_trigger_Edit), 1000)},
             G::General},
            {"InitialWRCurrentLimit",
             {Scaled(0, 2, EDIT(voltage_battery_Edit), 100), Scaled(2, 2, EDIT(voltage_phase_Edit), 100),
              Scaled(4, 2, EDIT(voltage_regeneration_Edit), 100)},
             G::General},
        },
        // A4
        {
            {"InitialWRLimitTempMotor",
             {Int(0, 1, EDIT(tem_motor_over_temp_Edit)), Int(1, 1, EDIT(tem_motor_red_temp_Edit)),
              Int(2, 1, EDIT(tem_motor_red_power_Edit))},
             G::General},
            {"InitialWRLimitTempMcu",
             {Int(0, 1, EDIT(tem_mcu_over_temp_Edit)), Int(1, 1, EDIT(tem_mcu_red_power_Edit)),
              Int(2, 1, EDIT(tem_mcu_red_ratio_Edit))},
             G::General},
        },
        // A5 (the reverse-assist edits are not written, only the row's index)
        {
            {"InitialWROutputSource",
             {Index(0, headLightGroup), Index(1, dayLightGroup), Index(2, hornGroup), Index(3, tailLightGroup),
              Index(4, walkGroup), Index(5, boostGroup), Index(6, reverseGroup)},
             G::General},
            {"InitialWRWalkModeSetting",
             {Scaled(0, 1, EDIT(out_walk_time_out_Edit), 10), Scaled(1, 1, EDIT(out_walk_speed_limit_Edit), 10)},
             G::General},
            {"InitialWRBoostModeSetting",
             {Scaled(0, 1, EDIT(out_boost_time_out_Edit), 10), Scaled(1, 1, EDIT(out_boost_speed_Edit), 10)},
             G::General},
            {"InitialWRHornSetting", {Int(0, 1, EDIT(out_horn_duty_Edit))}, G::General},
            {"InitialWRTailLightSetting", {Int(0, 1, EDIT(out_tail1_Edit)), Int(1, 1, EDIT(out_tail2_Edit))}, G::General},
            {"InitialWRHeadLightSetting", {Int(0, 1, EDIT(out_head_Edit))}, G::General},
            {"InitialWRDayLightSetting",
             {Int(0, 1, EDIT(directionalLightNF_Edit)), Scaled(1, 1, EDIT(directionalLightFF_Edit), 10)}, G::General},
            {"InitialWRBMSCommunication", {Index(0, bmsGroup)}, G::General},
        },
        // A6
        {
            {"InitialWRSNrInput", {Index(0, throttleGroup), Torque(1), Index(2, crankGroup), Index(3, brakeGroup)},
             G::General},
            {"InitialWRSpeedSensorValue",
             {Int(0, 1, EDIT(snr_crank_sensor_Edit)), Int(1, 1, EDIT(snr_crank_poles_Edit)), Int(2, 1, EDIT(cadenceRPMEdit)),
              ZeroWhen(3, RADIO(cadenceS1Radio))},
             G::General},
            {"InitialWRAutoRegen",
             {Index(0, brakeRegenGroup), Int(1, 1, EDIT(snr_ratio_Edit)), IntTimes(2, 2, EDIT(snr_brake_Edit), 100)},
             G::General},
            {"InitialWRDCInput", {Index(0, dcInputGroup)}, G::General},
        },
    };
    return tables[group];
}

// Kept apart from the group tables, so writing a group does not touch the odometer. The edit's
// maximum of 9999 fits the two-byte field unscaled.
const WriteCommand &OdometerWrite()
{
    static const WriteCommand odometer = {"InitialBikeODO", {Int(0, 2, EDIT(odo_Edit))}, Guard::General};
    return odometer;
}

// Names the installation setting that a guarded command needs. Any guard other than Motor falls to
// the general setting, so a new enumerator would need its own case here. The auto-learn asks for
// the Motor one before it starts.
const char *GuardSetting(Guard guard)
{
    return guard == Guard::Motor ? Setting::MotorWriteGuard : Setting::WriteGuard;
}

const char *const MotorParameterCommand = "InitialRWMOTORParameter";

// Builds an eight-byte request that is zero except for byte 1, which is fixed, and byte 2, which
// selects the parameter. The index is cut to one byte.
QByteArray MotorParameterRequest(MotorParameter index)
{
    QByteArray request(8, '\0');
    request[1] = 0x03;
    request[2] = char(index);
    return request;
}

// --- reply decoding ------------------------------------------------------------------------------

namespace {
// These helpers fill Decode by position: how to show it, offset, edit, radio row, scale. As with
// the write fields, RadioRowCount means no row and a null edit means the target is a row. The
// suffix gives the width read from the frame: 16 covers two bytes, 32 four, 8 one.
Decode Text16(int offset, EditOf edit) { return {Show::IntegerU16, offset, edit, RadioRowCount, 1}; }
// The raw number times the scale is what the edit shows: 4200 at 0.01 is 42.
Decode Dec16(int offset, EditOf edit, double scale) { return {Show::ScaledU16, offset, edit, RadioRowCount, scale}; }
// Used for Rs and Ls, whose write scale is 1000000: a raw 50000 at 0.000001 shows 0.05.
Decode Dec32(int offset, EditOf edit, double scale) { return {Show::ScaledU32, offset, edit, RadioRowCount, scale}; }
Decode Text8(int offset, EditOf edit) { return {Show::IntegerByte, offset, edit, RadioRowCount, 1}; }
Decode Dec8(int offset, EditOf edit, double scale) { return {Show::ScaledByte, offset, edit, RadioRowCount, scale}; }
// ByValue and ByList tag the same kind of target for different treatment when decoded, so they are
// not interchangeable; keep the kind a row already has.
Decode ByValue(int offset, RadioRow row) { return {Show::RadioByValue, offset, nullptr, row, 1}; }
Decode ByList(int offset, RadioRow row) { return {Show::RadioByList, offset, nullptr, row, 1}; }
// Always aims at the torque row, because the byte is a torque code and has to pass through the
// code-to-position table, where code 3 selects the third radio.
Decode ByCode(int offset) { return {Show::TorqueByCode, offset, nullptr, torqueGroup, 1}; }
// Depends only on whether the byte is zero, so different nonzero values are treated alike.
Decode ZeroOr(int offset, RadioRow row) { return {Show::ZeroOrNot, offset, nullptr, row, 1}; }
// Tests against one instead of zero. It serves the direction row, whose second-stage commands
// likewise count from 1: forward is 1, backward is 2.
Decode OneOr(int offset, RadioRow row) { return {Show::OneOrNot, offset, nullptr, row, 1}; }
} // namespace

const QVector<Reply> &Replies()
{
    using N = Needs;
    // Each row starts with the frame id and the condition under which the answer counts; only
    // 0x18A and 0x15F carry one, which ties them to a pending question. Then come the decoded
    // fields and a flag that is set for 0x134 alone, the frame with the three current limits. Two
    // fields of one frame must not overlap: in 0x1E2 Rs takes bytes 0 to 3 and Ls bytes 4 to 7.
    // The Kt and Ke edits are filled by no row here, and neither is the auto-learn stage result
    // 0x1FD, which has its own handler.
    static const QVector<Reply> replies = {
        // A1
        {0x130, N::Nothing, {Text16(0, EDIT(bike_wheel_Edit))}, false},
        {0x132, N::Nothing, {Dec16(0, EDIT(bike_speed_Edit), 0.1)}, false},
        {0x18A, N::UnitPending, {{Show::UnitBit, 7, nullptr, unitGroup, 1}}, false},
        {0x15F, N::AssistPending, {Text8(0, EDIT(bike_assistance_Edit)), Text8(1, EDIT(bike_regeneration_Edit))}, false},
        {0x144, N::Nothing, {ZeroOr(0, noLoadJudgeGroup)}, false},
        {0x122, N::Nothing, {{Show::AssistDefault, 0, EDIT(bike_AssistanceDefaultEdit), RadioRowCount, 1}}, false},
        // A2
        {0x1E0, N::Nothing,
         {Text16(0, EDIT(motor_number_Edit)), Dec8(4, EDIT(motor_gear_Edit), 0.1), Text8(5, EDIT(motor_speed_Edit))}, false},
        {0x1E2, N::Nothing, {Dec32(0, EDIT(motor_Rs_Edit), 0.000001), Dec32(4, EDIT(motor_Ls_Edit), 0.000001)}, false},
        // A3
        {0x136, N::Nothing,
         {Dec16(0, EDIT(voltage_over_limit_Edit), 0.01), Dec16(2, EDIT(voltage_re_over_Edit), 0.01)}, false},
        {0x137, N::Nothing,
         {Dec16(0, EDIT(voltage_under_limit_Edit), 0.01), Dec16(2, EDIT(voltage_re_under_Edit), 0.01),
          Dec16(4, EDIT(voltage_under_trigger_Edit), 0.001)},
         false},
        {0x134, N::Nothing,
         {Dec16(0, EDIT(voltage_battery_Edit), 0.01), Dec16(2, EDIT(voltage_phase_Edit), 0.01),
          Dec16(4, EDIT(voltage_regeneration_Edit), 0.01)},
         true},
        // A4
        {0x13A, N::Nothing,
         {Text8(0, EDIT(tem_motor_over_temp_Edit)), Text8(1, EDIT(tem_motor_red_temp_Edit)),
          Text8(2, EDIT(tem_motor_red_power_Edit)), Text8(3, EDIT(tem_mcu_over_temp_Edit)),
          Text8(4, EDIT(tem_mcu_red_power_Edit)), Text8(5, EDIT(tem_mcu_red_ratio_Edit))},
         false},
        // A5
        {0x1D6, N::Nothing,
         {ByValue(0, headLightGroup), ByValue(1, dayLightGroup), ByValue(2, hornGroup), ByValue(3, tailLightGroup),
          ByValue(4, walkGroup), ByValue(5, boostGroup), ByValue(6, reverseGroup)},
         false},
        {0x1CD, N::Nothing,
         {Dec8(0, EDIT(out_walk_time_out_Edit), 0.1), Dec8(2, EDIT(out_walk_speed_limit_Edit), 0.1)}, false},
        {0x1D0, N::Nothing, {Dec8(0, EDIT(out_boost_time_out_Edit), 0.1), Dec8(2, EDIT(out_boost_speed_Edit), 0.1)}, false},
        {0x1C6, N::Nothing, {Text8(1, EDIT(out_horn_duty_Edit))}, false},
        {0x1C9, N::Nothing, {Text8(1, EDIT(out_tail1_Edit)), Text8(2, EDIT(out_tail2_Edit))}, false},
        {0x1C0, N::Nothing, {Text8(1, EDIT(out_head_Edit))}, false},
        {0x1C3, N::Nothing,
         {Text8(1, EDIT(directionalLightNF_Edit)), Dec8(2, EDIT(directionalLightFF_Edit), 0.1)}, false},
        {0x1AD, N::Nothing, {ByValue(0, bmsGroup)}, false},
        // A6
        {0x1AF, N::Nothing, {ByList(0, throttleGroup), ByCode(1), ByValue(2, crankGroup), ByList(3, brakeGroup)}, false},
        {0x1AB, N::Nothing,
         {Text8(2, EDIT(snr_crank_sensor_Edit)), Text8(3, EDIT(snr_crank_poles_Edit)), Text8(5, EDIT(cadenceRPMEdit)),
          ZeroOr(6, cadenceOrderGroup)},
         false},
        {0x140, N::Nothing,
         {ByList(0, brakeRegenGroup), Text8(1, EDIT(snr_ratio_Edit)), Dec16(2, EDIT(snr_brake_Edit), 0.01)}, false},
        {0x173, N::Nothing, {ByList(0, dcInputGroup)}, false},
        // A7: the hall table and the direction it was learnt in
        {0x1FB, N::Nothing,
         {Text8(0, EDIT(autolearn_1_edit)), Text8(1, EDIT(autolearn_2_edit)), Text8(2, EDIT(autolearn_3_edit)),
          Text8(3, EDIT(autolearn_4_edit)), Text8(4, EDIT(autolearn_5_edit)), Text8(5, EDIT(autolearn_6_edit)),
          OneOr(6, directionGroup)},
         false},
    };
    return replies;
}

QString DecimalText(double value) { return QString::number(value, 'g', 6); }

// --- JSON section "A" ----------------------------------------------------------------------------

namespace {
// A key bound to an edit's text. The last argument names a follow-up step for the few values that
// others depend on; left out, nothing follows.
JsonKey Text(const char *key, EditOf edit, JsonAfter after = JsonAfter::Nothing)
{
    return {key, JsonForm::Text, edit, RadioRowCount, after};
}
// Stores the position in the row, so reordering radios in RadioRows would change the meaning of
// files already saved.
JsonKey Idx(const char *key, RadioRow row) { return {key, JsonForm::Index, nullptr, row, JsonAfter::Nothing}; }
} // namespace

const QVector<JsonGroup> &JsonGroups()
{
    // The key strings are the file format: a changed spelling no longer matches saved files. They
    // are unique only within their group, since "Speed limit" stands in both A1 and A5 and "Number
    // of poles" in both A2 and A6, so a lookup has to go through the group first. A3 comes before
    // A6, and its phase current carries the step that the brake ratio and brake current steps in
    // A6 refer to; keep that order. Kt and Ke are included although no write command sends them,
    // while the odometer is not included.
    static const QVector<JsonGroup> groups = {
        {"A1",
         {Text("Wheel diameter", EDIT(bike_wheel_Edit)), Idx("Unit of length", unitGroup),
          Text("Speed limit", EDIT(bike_speed_Edit)), Text("Number of assistance", EDIT(bike_assistance_Edit)),
          {"Assistance Default", JsonForm::AssistDefault, EDIT(bike_AssistanceDefaultEdit), RadioRowCount, JsonAfter::Nothing},
          Text("Number of regeneration", EDIT(bike_regeneration_Edit)), Idx("No load judge flag", noLoadJudgeGroup)}},
        {"A2",
         {Text("Number of poles", EDIT(motor_number_Edit)), Text("Gear ratio", EDIT(motor_gear_Edit)),
          Text("Speed poles", EDIT(motor_speed_Edit)), Text("Rs", EDIT(motor_Rs_Edit)), Text("Ls", EDIT(motor_Ls_Edit)),
          Text("Kt", EDIT(motor_Kt_Edit)), Text("Ke", EDIT(motor_Ke_Edit))}},
        {"A3",
         {Text("Voltage over limit", EDIT(voltage_over_limit_Edit)),
          Text("Recovery voltage of over limit", EDIT(voltage_re_over_Edit)),
          Text("Voltage under limit", EDIT(voltage_under_limit_Edit)),
          Text("Recovery voltage of under limit", EDIT(voltage_re_under_Edit)),
          Text("Voltage under limit trigger time", EDIT(voltage_under_trigger_Edit)),
          Text("Battery current limit", EDIT(voltage_battery_Edit)),
          Text("Phase current limit", EDIT(voltage_phase_Edit), JsonAfter::TakePhaseCurrent),
          Text("Regeneration current limit", EDIT(voltage_regeneration_Edit))}},
        {"A4",
         {Text("Motor over temp limit", EDIT(tem_motor_over_temp_Edit)),
          Text("Motor reducing power temp", EDIT(tem_motor_red_temp_Edit)),
          Text("Motor reducing power ratio", EDIT(tem_motor_red_power_Edit)),
          Text("MCU over temp limit", EDIT(tem_mcu_over_temp_Edit)),
          Text("MCU reducing power temp", EDIT(tem_mcu_red_power_Edit)),
          Text("MCU reducing power ratio", EDIT(tem_mcu_red_ratio_Edit))}},
        {"A5",
         {Idx("Walk assist", walkGroup), Text("Time out between trigger and work(Walk)", EDIT(out_walk_time_out_Edit)),
          Text("Speed limit", EDIT(out_walk_speed_limit_Edit)), Idx("Boot assist", boostGroup),
          Text("Time out between trigger and work(Boost)", EDIT(out_boost_time_out_Edit)),
          Text("Speed target", EDIT(out_boost_speed_Edit)), Idx("Horn", hornGroup),
          Text("Horn duty", EDIT(out_horn_duty_Edit)), Idx("Tail light", tailLightGroup),
          Text("Tail1 light duty", EDIT(out_tail1_Edit)), Text("Tail2 light duty", EDIT(out_tail2_Edit)),
          Idx("Head light", headLightGroup), Text("Head light duty", EDIT(out_head_Edit)), Idx("Day light", dayLightGroup),
          Text("Directional light Number of flashes", EDIT(directionalLightNF_Edit)),
          Text("Directional light Flashing Frequency", EDIT(directionalLightFF_Edit)),
          Idx("Reverse assist", reverseGroup), Idx("BMS communication", bmsGroup)}},
        {"A6",
         {{"Torque", JsonForm::TorqueCode, nullptr, torqueGroup, JsonAfter::Nothing}, Idx("Throttle", throttleGroup),
          Idx("Crank cadence sensor", crankGroup), Text("Number of sensors", EDIT(snr_crank_sensor_Edit)),
          Text("Number of poles", EDIT(snr_crank_poles_Edit)), Text("Cadence start rpm", EDIT(cadenceRPMEdit)),
          Idx("Order of S1 and S2", cadenceOrderGroup), Idx("Brake", brakeGroup), Idx("Brake regen", brakeRegenGroup),
          Text("Brake regen ratio", EDIT(snr_ratio_Edit), JsonAfter::FollowPhaseCurrent),
          Text("Brake regeneration phase current", EDIT(snr_brake_Edit), JsonAfter::RecheckBrakeCurrent), Idx("DC Power", dcInputGroup)}},
        {"A7",
         {Text("Hall table 1", EDIT(autolearn_1_edit)), Text("Hall table 2", EDIT(autolearn_2_edit)),
          Text("Hall table 3", EDIT(autolearn_3_edit)), Text("Hall table 4", EDIT(autolearn_4_edit)),
          Text("Hall table 5", EDIT(autolearn_5_edit)), Text("Hall table 6", EDIT(autolearn_6_edit)),
          {"Autolearn Direction", JsonForm::Direction, nullptr, directionGroup, JsonAfter::Nothing}}},
    };
    return groups;
}

} // namespace BasicTables
