#pragma once
// What the bike's nodes do with each device command: the simulator's pairing of read commands,
// write commands and reply identifiers, kept as one table that the
// bike model walks. Identifiers are the first controller's; the second-controller and
// extension-battery forms are derived by the bike model.

#include <QString>
#include <QStringList>
#include <QVector>

namespace sim {

enum class RuleKind {
    Read,      // answered on its own identifier with the stored 8 bytes
    Write,     // stores its data where the paired read finds it; not answered
    Indexed,   // a request whose data select which stored answer(s) to send (motor parameter, fault log)
    Control,   // logged by name; answered only when the scenario stores a value for its identifier
};

// Where a write's byte range lands: write bytes [from, from + length) go to bytes
// [to, to + length) of the read's stored value.
struct Span {
    int from;
    int to;
    int length;
    quint32 read = 0;   // another read than the row's (a write that feeds two answers)
};

enum class Selector {
    None,
    ModeRead,     // data byte 0 is a mode N (1-5): the paired read is read + N
    ModeOffset,   // data byte 0 is a mode N (1-5): destination offsets move by N - 1
};

// What a command does to the bike besides storing its own data: a second answer it changes, a
// state bit it sets, a counter it clears. Kept as a table of its own beside the command table
// (`EffectTable`), one row per effect, so that a reader finds every side effect in one place.
enum class EffectKind {
    Flag,             // byte `to` of `read`: the bits of `mask` set or cleared (`flag`)
    Zero,             // bytes [to, to + length) of `read` become 0
    Restore,          // every setting of the node comes back as the scenario gave it
    MotorParameter,   // write bytes 0-3 (millionths) become motor parameter `index` of the 0x271 chain
};

enum class FlagValue {
    FromData,   // set when data byte `from` is not 0
    On,
    Off,
};

struct Effect {
    quint32 command;   // the write or control command (first controller's identifier)
    EffectKind kind;
    quint32 read = 0;
    int from = 0;
    int to = 0;
    int length = 0;
    quint8 mask = 0;
    FlagValue flag = FlagValue::FromData;
    int index = 0;
    const char *why = "";   // what it models, for the capture
};

// The guard a command carries: data bytes [offset, offset + width) must equal the installation's
// value of `role` (its key in torvane.ini, such as "write_general" or "root_code"). A bike that
// knows its guards ignores a command whose guard differs; without guards it takes everything.
struct GuardSpec {
    quint32 command;
    const char *role;
    int offset;
    int width;
};

struct CommandRule {
    quint32 id;
    const char *name;
    RuleKind kind;
    // Write: the paired read (0: none, the data are only stored under the write's own identifier).
    // Indexed: the identifier the answers carry.
    quint32 read = 0;
    // Write: empty means bytes 0-6 to bytes 0-6, leaving byte 7 (every write's guard byte) alone.
    QVector<Span> spans;
    Selector selector = Selector::None;
    // Indexed: the index is the little-endian number in data bytes [indexOffset, indexOffset + indexWidth);
    // answers are the stored values (read, index), (read, index + 1) ... up to `replies` of them.
    int indexOffset = 0;
    int indexWidth = 0;
    int replies = 1;
};

const QVector<CommandRule> &CommandTable();
// The first row with this (first-controller) identifier, or nullptr.
const CommandRule *FindRule(quint32 id);

const QVector<Effect> &EffectTable();
QVector<Effect> EffectsOf(quint32 command);

const QVector<GuardSpec> &GuardTable();
QVector<GuardSpec> GuardsOf(quint32 command);
// Every role the guard table names, and whether its value is ASCII text (codes, tags) or hex bytes.
QStringList GuardRoles();
bool GuardRoleIsText(const QString &role);

// The identifiers a write command can change (its paired reads): what the defaults command restores.
const QVector<quint32> &SettingReads();

} // namespace sim
