#pragma once
// The basic-settings page as data: the limits of its edits, its radio rows, its groups with their
// read lists, the layouts of its write payloads, the decoding of its replies and the keys of its
// JSON section. Widgets are named by accessors of the form object, so a misspelt name does not
// compile; each table reads like the row list it comes from, and BasicSettingWidget walks them.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

class LineEditLimit;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;
namespace Ui { class BasicSettingWidget; }

namespace BasicTables {

using Form = Ui::BasicSettingWidget;
using EditOf = QLineEdit *(*)(const Form &);
using LimitOf = LineEditLimit *(*)(const Form &);
using RadioOf = QRadioButton *(*)(const Form &);
using ButtonOf = QPushButton *(*)(const Form &);
using WidgetOf = QWidget *(*)(const Form &);

// --- radio rows ----------------------------------------------------------------------------------
// One exclusive button group per row; a row's index is the position of its checked radio.
enum RadioRow {
    unitGroup, noLoadJudgeGroup,
    walkGroup, boostGroup, hornGroup, tailLightGroup, headLightGroup, dayLightGroup, reverseGroup, bmsGroup,
    torqueGroup, throttleGroup, crankGroup, cadenceOrderGroup, brakeGroup, brakeRegenGroup, dcInputGroup,
    directionGroup, procedureGroup,
    RadioRowCount
};
struct RadioRowSpec {
    RadioRow row;
    QVector<RadioOf> radios; // index order
};
const QVector<RadioRowSpec> &RadioRows();

// The torque row carries a device code, not an index: code -> position in the torque row
// (disable, Torque, Torque with cadence, Single with positive, Single with negative); -1 for none.
int TorquePositionOfCode(int code);
// The code of the checked torque radio (position -> code); 0 when only "disable" or none is checked.
int TorqueCodeOfPosition(int position);

// --- limits --------------------------------------------------------------------------------------
enum class Kind { Integer, Decimal };
struct Limit {
    LimitOf edit;
    Kind kind;
    double min;
    double max;
    int decimals;    // decimal edits
    bool allowEmpty; // integer edits; decimal edits never allow an empty text
};
const QVector<Limit> &Limits();

// The brake regeneration phase current starts with this range; later it follows the phase current.
constexpr int BrakeCurrentStartMax = 10;

// --- groups --------------------------------------------------------------------------------------
enum Group { A1, A2, A3, A4, A5, A6, GroupCount };
struct GroupSpec {
    Group group;
    WidgetOf panel;
    ButtonOf read;
    ButtonOf write;
    const char *errorText;      // the "Error" box of a refused write
    QStringList readList;       // the Read button's commands, in sending order
    QVector<EditOf> mustHoldNumber; // plain edits that are written and therefore must hold a number
};
const QVector<GroupSpec> &Groups();

// --- write payloads ------------------------------------------------------------------------------
enum class Source {
    Integer,        // the edit's text as a base-10 integer
    Scaled,         // the edit's text as a decimal times scale, cut after a tiny epsilon
    IntegerTimes,   // the edit's integer times scale (whole amperes to hundredths)
    Index,          // the index of a radio row
    Constant,       // a fixed value
    TorqueCode,     // the torque row's code
    AssistDefault,  // 0xAA while "use the level of the last turn-on" is checked, else the edit
    ZeroWhenChecked // 0 while the radio is checked, else 1
};
struct Field {
    int offset;
    int width;
    Source source;
    EditOf edit;
    RadioRow row;
    RadioOf radio;
    double scale;
    int constant;
};
// Byte 7 of every write (byte 3 of a motor-parameter request) is one of two installation guards.
enum class Guard { General, Motor };
struct WriteCommand {
    const char *name;
    QVector<Field> fields;
    Guard guard;
};
// The commands a group's writer sends, in sending order.
const QVector<WriteCommand> &Writes(Group group);
const WriteCommand &OdometerWrite();
// The installation setting that holds a guard.
const char *GuardSetting(Guard guard);

// The motor-parameter request: byte 0 = 0, byte 1 = 3, byte 2 = index, byte 3 = the motor guard
// (left 0 here; the guard comes from the installation).
enum MotorParameter { ParameterRs = 0, ParameterLs = 1, ParameterKe = 2, ParameterKt = 3 };
constexpr int MotorGuardOffset = 3;
QByteArray MotorParameterRequest(MotorParameter index);
extern const char *const MotorParameterCommand; // "InitialRWMOTORParameter"

// --- reply decoding ------------------------------------------------------------------------------
enum class Show {
    IntegerU16,    // edit <- decimal text of u16(d[offset], d[offset+1])
    ScaledU16,     // edit <- 'g' 6 text of u16 x scale
    ScaledU32,     // edit <- 'g' 6 text of u32 x scale
    IntegerByte,   // edit <- decimal text of d[offset]
    ScaledByte,    // edit <- 'g' 6 text of d[offset] x scale
    RadioByValue,  // 1 checks the second radio, 2 the third, anything else the first
    RadioByList,   // n checks the n-th radio when the row has one
    TorqueByCode,  // the torque code checks its radio; unknown codes change nothing
    ZeroOrNot,     // 0 checks the first radio, anything else the second
    OneOrNot,      // 1 checks the first radio, anything else the second
    UnitBit,       // bit 5 of d[offset] clear: first radio (km), set: second (mile)
    AssistDefault  // 0xAA: the check box; else the level in the edit
};
struct Decode {
    Show show;
    int offset;
    EditOf edit;
    RadioRow row;
    double scale;
};
// Some answers are taken only once after a read asked for them.
enum class Needs { Nothing, UnitPending, AssistPending };
struct Reply {
    quint32 id; // the first controller's; its twin (IsEither) decodes alike
    Needs needs;
    QVector<Decode> fields;
    bool phaseFollows; // the brake regeneration current's range follows the new phase current
};
const QVector<Reply> &Replies();

// The identifiers of the auto-learn and of the controller version, decoded by the page itself.
enum AutolearnId : quint32 {
    VersionAnswer = 0x10F,
    G1G2Answer = 0x201,
    StageResult = 0x1FD,
    ControllerStep = 0x602,
    MotorParameterAnswer = 0x271,
};

// 'g' with 6 significant digits, the form of every decoded decimal.
QString DecimalText(double value);

// --- JSON section "A" ----------------------------------------------------------------------------
enum class JsonForm {
    Text,          // the edit's text as a string
    Index,         // the radio row's index as a number
    TorqueCode,    // the torque code as a number
    AssistDefault, // "0xAA" while the check box is checked, else the edit's text
    Direction      // the direction row's index plus 1
};
// What a load does right after a key: the brake regeneration current follows the file's phase
// current (Algorithms of the brake current range).
enum class JsonAfter { Nothing, TakePhaseCurrent, FollowPhaseCurrent, RecheckBrakeCurrent };
struct JsonKey {
    const char *key;
    JsonForm form;
    EditOf edit;
    RadioRow row;
    JsonAfter after;
};
struct JsonGroup {
    const char *name; // "A1" .. "A7"
    QVector<JsonKey> keys;
};
const QVector<JsonGroup> &JsonGroups();

} // namespace BasicTables
