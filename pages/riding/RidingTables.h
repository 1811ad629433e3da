#pragma once
// The riding-feel page's tables: reply identifiers, read lists, edit limits, the three signal groups,
// write payload layouts and JSON section "C" keys. Each row reads like the table it comes from; the
// page walks them. Widgets are named by their member of the form, so a row cannot name a widget the
// form lacks.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <optional>

class LineEditLimit;
class RangeSlider;
namespace Ui { class RidingFeelingWidget; }

namespace Riding {

using Form = Ui::RidingFeelingWidget;
using EditOf = LineEditLimit *Form::*;
using SliderOf = RangeSlider *Form::*;

// --- replies -------------------------------------------------------------------------------------
enum class Reply {
    SensorInputs,
    TorqueLimit, TorqueMarker, TorqueGain, TorqueFilter,
    StartSpeed, MotorDelay, RidingFade,
    ThrottleLimit, ThrottleMarker, ThrottleGain, ThrottleDivisor,
    BrakeLimit, BrakeGain, BrakeMarker,
    VoltageRegulation,
};

struct ReplyRow {
    const char *command;
    quint32 id;
    Reply reply;
};
const QVector<ReplyRow> &Replies();

// The reply of an identifier or of its second-controller twin (the identifier plus 0x1000).
std::optional<Reply> ReplyFor(quint32 id);

// --- reads ---------------------------------------------------------------------------------------
inline constexpr int PauseMs = 10;
inline constexpr int SensorPauseMs = 100; // after InitialSNRInput in a group read
inline const char *const SensorCommand = "InitialSNRInput";

enum class Group { Torque, Riding, Throttle, Brake, Voltage };

// The commands of a group's Read button, in sending order.
const QStringList &GroupReads(Group group);
// "Read all": the commands before the torque-limit absorption is armed, and those after.
const QStringList &ReadAllFirst();
const QStringList &ReadAllSecond();

// --- limits --------------------------------------------------------------------------------------
struct LimitRow {
    EditOf edit;
    double min;
    double max;
    int decimals;        // IntegerLimit: an integer edit, empty text not allowed
    const char *toolTip; // nullptr: the form's own tool tip stays
};
inline constexpr int IntegerLimit = -1;
const QVector<LimitRow> &Limits();

// --- the three sensor windows (C1, C3, C4) ------------------------------------------------------
struct SignalGroup {
    Group group;
    SliderOf slider;
    EditOf over;
    EditOf under;
    EditOf offset;
    EditOf full;
    EditOf gain;
    Reply limit;
    Reply marker;
    Reply gainReply;
    const char *jsonObject;
    const char *markerKey;
    // Loading a file, C1 and C3 also show "not support" for a marker beyond the scale; C4 only for
    // the saved texts of offset and full range.
    bool branchByMarker;
};
const QVector<SignalGroup> &SignalGroups();
const SignalGroup *SignalGroupFor(Group group);

// Signal voltages travel as 12-bit converter counts.
inline constexpr double CountsFullScale = 4095.0;
inline constexpr double VoltsFullScale = 5.0;
inline double CountsToVolts(quint16 counts)
{
    return counts * VoltsFullScale / CountsFullScale;
}
// The marker is computed in single precision.
inline float MarkerVolts(quint16 counts)
{
    return float(counts) * 5.0f / 4095.0f;
}

// --- write payloads ------------------------------------------------------------------------------
enum class Encoding {
    Counts,  // volts x 4095 / 5, cut
    Scaled,  // (value + half) x scale, cut
    Integer, // the text as an integer, 0 when it is not one
};

struct PayloadField {
    EditOf edit;
    int offset;
    int width; // 1 or 2 bytes, little-endian
    Encoding encoding;
    double scale;
    double half;   // added before the cut: only the riding-fade write rounds to nearest
    bool required; // the command is skipped when this edit does not hold a number
};

struct WriteCommand {
    const char *command;
    const char *guardKey;
    QVector<PayloadField> fields;
};
const QVector<WriteCommand> &GroupWrites(Group group);

// Bytes 0 to 6 of a write (byte 7 is the guard, added by the caller), or nothing when a required
// edit does not hold a number. textOf gives the text of an edit.
std::optional<QByteArray> BuildPayload(const WriteCommand &command, const std::function<QString(EditOf)> &textOf);

// The integer a field carries for a text, or nothing when the text is not a number.
std::optional<qint64> EncodeField(const PayloadField &field, const QString &text);

// --- filter ratio and bar ------------------------------------------------------------------------
// bar = cut(((ratio - 90.0) / (99.9 - 90.0) x 79.9 + 17.0) x 10)
int FilterBarForRatio(double ratio);

// --- JSON section "C" ----------------------------------------------------------------------------
inline const char *const SectionKey = "C";
inline const char *const FlagsObject = "CC";
inline const char *const ThrottleDisableKey = "ThrottleDisable";
inline const char *const TorqueDisableKey = "TorqueDisable";
inline const char *const BrakeDisableKey = "BrakeDisable";

struct JsonRow {
    const char *object;
    const char *key;
    EditOf edit;     // the edit whose text is stored, or null for a marker
    SliderOf marker; // the range slider whose marker is stored, or null for an edit
};
const QVector<JsonRow> &JsonRows();
// The key under which an edit is stored in its object.
QString JsonKeyFor(EditOf edit);

} // namespace Riding
