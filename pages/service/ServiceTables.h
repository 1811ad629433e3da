#pragma once
// The service page's tables: the polling units and one-shot reads of the host, the live-value rows
// that the inner pages poll, and their log check boxes. Command names are given without the
// second-controller suffix except where the host registers the suffixed names itself.

#include <QVector>

namespace ServiceTables {

// --- host ----------------------------------------------------------------------------------------

// When the host registers a polling unit.
enum class UnitGroup {
    DualControl,    // the options file's "Dual control" flag
    DualBmsOnly,    // "Dual BMS" without "Dual control"
    Always,
};

struct PollUnit {
    int number;           // the unit's number, for reading the table against its source
    const char *command;  // as sent, suffix included
    int intervalMs;
    UnitGroup group;
};

// In registration order.
const QVector<PollUnit> &PollUnits();

// The reads sent once, 10 ms apart, when the page is entered; the dual page's carry "-BRAVIK".
const QVector<const char *> &OneShotReads();

// Live-value timer intervals of the two inner pages.
inline constexpr int NormalStateIntervalMs = 2000;
inline constexpr int DualStateIntervalMs = 3000;

// --- inner pages ---------------------------------------------------------------------------------

// A log check box and the value field it belongs to, in the order of the page's logChecks.
struct LogPair {
    const char *field;
    const char *check;
};
const QVector<LogPair> &LogPairs();

// One row of the live-value timer: when any of its boxes is checked the command is sent (and the
// fields keep their texts); when none is, the fields are cleared and nothing is sent.
struct LivePollRow {
    QVector<const char *> fields;
    QVector<const char *> checks;
    const char *command;
};
const QVector<LivePollRow> &LivePollRows();

} // namespace ServiceTables
