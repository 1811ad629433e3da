#pragma once
// What the bike's nodes do with each device command: the simulator's pairing of read commands,
// write commands and reply identifiers, kept as one table that the
// bike model walks. Identifiers are the first controller's; the second-controller and
// extension-battery forms are derived by the bike model.

#include <QString>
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

} // namespace sim
