/*
 * Holds the fixed lists that drive the service pages' reads: commands with an interval and a
 * group, commands without an interval, and the live values with their check boxes. Each function
 * builds its list on the first call and then hands out a reference to that same constant list.
 * Commands and widgets are given as plain strings, so the compiler cannot notice a name that
 * matches nothing.
 */
#include "ServiceTables.h"

namespace ServiceTables {

// The leading numbers are unique, but the command names are not: units 1 and 8 carry the same
// command with different intervals and groups, so a name alone does not identify a unit.
const QVector<PollUnit> &PollUnits()
{
    // The normal page's reads step by 30 ms from 430, the dual page's by 47 ms from 494; the pair
    // for an extension battery alone reuses the dual page's third and fourth intervals.
    static const QVector<PollUnit> units = {
        {1, "InitialRDBMSHealth-BRAVIK", 494, UnitGroup::DualControl},
        {2, "InitialRDBMSDisCharge-BRAVIK", 541, UnitGroup::DualControl},
        {3, "ReadFWVersion-BRAVIK", 588, UnitGroup::DualControl},
        {4, "InitialRDSerialNumberLOW-BRAVIK", 635, UnitGroup::DualControl},
        {5, "InitialRDSerialNumberHIGH-BRAVIK", 682, UnitGroup::DualControl},
        {6, "InitialRDDisplayVersion-BRAVIK", 729, UnitGroup::DualControl},
        {7, "InitialRDDisplaySerial-BRAVIK", 776, UnitGroup::DualControl},
        {8, "InitialRDBMSHealth-BRAVIK", 588, UnitGroup::DualBmsOnly},
        {9, "InitialRDBMSDisCharge-BRAVIK", 635, UnitGroup::DualBmsOnly},
        {10, "InitialRDBMSHealth", 430, UnitGroup::Always},
        {11, "InitialRDBMSDisCharge", 460, UnitGroup::Always},
        {12, "ReadFWVersion", 490, UnitGroup::Always},
        {13, "InitialRDSerialNumberLOW", 520, UnitGroup::Always},
        {14, "InitialRDSerialNumberHIGH", 550, UnitGroup::Always},
        {15, "InitialRDDisplayVersion", 580, UnitGroup::Always},
        {16, "InitialRDDisplaySerial", 610, UnitGroup::Always},
    };
    return units;
}

// The elements are pointers, so comparing them directly compares addresses; compare the texts
// instead.
const QVector<const char *> &OneShotReads()
{
    static const QVector<const char *> reads = {
        "InitialRDProduction", "InitialRDBatterySerialAndProduct", "InitialRDBatteryFW", "Initial10FByte"};
    return reads;
}

// Pairs each value line with its check box. The spelling "chec_bstatus" differs from its
// neighbours, so the box names cannot be derived from a common pattern.
const QVector<LogPair> &LogPairs()
{
    static const QVector<LogPair> pairs = {
        {"line_torqueV", "check_torqueV"},
        {"line_throttleV", "check_throttleV"},
        {"line_torqueP", "check_torqueP"},
        {"line_throttleP", "check_throttleP"},
        {"line_candenceRPM", "check_candenceRPM"},
        {"line_candenceRotDir", "check_candenceRotDir"},
        {"line_MCUT", "check_MCUT"},
        {"line_mosfetT", "check_mosfetT"},
        {"line_motorT", "check_motorT"},
        {"line_power", "check_power"},
        {"bstatus_Edit", "chec_bstatus"},
        {"bstatus1_Edit", "check_bstatus1"},
        {"bstatus2_Edit", "check_bstatus2"},
        {"line_motorRPM", "check_motorRPM"},
        {"line_motorTorque", "check_motorTorque"},
    };
    return pairs;
}

// Within a row, fields and check boxes correspond by position, and the pairing agrees with
// LogPairs(). Two lines share a row where one command serves both: "InitialRDMCTemperature" covers
// line_mosfetT and line_motorT.
const QVector<LivePollRow> &LivePollRows()
{
    // The digital brake (bstatus_Edit) has no row: its value comes with the periodic speed frame.
    static const QVector<LivePollRow> rows = {
        {{"line_torqueV", "line_throttleV"}, {"check_torqueV", "check_throttleV"}, "InitialICMDByte"},
        {{"line_torqueP"}, {"check_torqueP"}, "InitialTSValue1"},
        {{"line_throttleP"}, {"check_throttleP"}, "InitialThrottleValue1"},
        {{"line_candenceRPM", "line_candenceRotDir"}, {"check_candenceRPM", "check_candenceRotDir"},
         "InitialRDSpeedSensor"},
        {{"line_MCUT"}, {"check_MCUT"}, "InitialRDMCUTemperature"},
        {{"line_mosfetT", "line_motorT"}, {"check_mosfetT", "check_motorT"}, "InitialRDMCTemperature"},
        {{"line_power"}, {"check_power"}, "InitialRDMCActualOperation"},
        {{"bstatus1_Edit"}, {"check_bstatus1"}, "InitialBrakeR"},
        {{"bstatus2_Edit"}, {"check_bstatus2"}, "InitialBrakeL"},
        {{"line_motorRPM", "line_motorTorque"}, {"check_motorRPM", "check_motorTorque"}, "InitialRDRealTimeDatan"},
    };
    return rows;
}

} // namespace ServiceTables
