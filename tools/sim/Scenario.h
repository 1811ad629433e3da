#pragma once
// A scenario: the bike behind the adapter, as a JSON file (format in tools/sim/README.md).

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVector>

namespace sim {

enum class Node { Controller, MainBattery, ExtensionBattery, Display, SecondController };
constexpr int NodeCount = 5;
QString NodeName(Node n);   // the scenario's key: "controller", "mainBattery", ...

// The memory key of a stored answer: a reply identifier, and for indexed answers an index.
quint64 ValueKey(quint32 id, int index = -1);
quint32 KeyId(quint64 key);
int KeyIndex(quint64 key);   // -1 when not indexed

struct Periodic {
    quint32 id;
    int intervalMs;   // 0 in a timeline step: stop sending it
};

// A frame the bus sends by itself, once, some time after an event.
struct TimedFrame {
    quint32 id;
    QByteArray data;
    int delayMs = 0;
};

// What the controller does with one auto-learn stage (the stage code in data byte 4 of 0x1FD).
struct AutolearnStage {
    bool answers = true;               // false: the controller never answers this stage
    QByteArray answer = QByteArray(8, '\0');   // the 0x1FD result; d0 = 0 means the stage succeeded
    int delayMs = 0;                   // how long the stage takes
    QHash<quint64, QByteArray> values; // what the stage measured (hall table, motor parameters), stored as it answers
    QVector<TimedFrame> frames;        // frames of its own, such as 0x602, timed from the request
};

// A change while the bike runs, `atMs` after the scenario was set.
struct TimelineStep {
    int atMs = 0;
    QHash<quint64, QByteArray> values;   // stored (or replaced)
    QVector<quint64> remove;              // no longer stored: their reads go unanswered
    QVector<Periodic> periodic;           // added, re-timed, or stopped (interval 0)
};

struct Scenario {
    QString description;
    QByteArray adapterFirmware = QByteArray(8, '\0');   // answer to the adapter firmware query
    QByteArray adapterBootFirmware;                    // new adapter, identifier FFFFFFFE; empty: not answered
    QByteArray probeAnswerId = QByteArray(4, char(0xFF));   // old adapter: bytes 4-7 of the 0xF1 answer
    int switchStatus = 1;          // new adapter: status byte of the 0x14 answer (1: the file version is accepted)
    int eraseRequestStatus = -1;   // new adapter: status byte of the 0xE6 message after an erase; -1: none sent
    int eraseRequests = 1;         // how many erases get the 0xE6 message
    bool present[NodeCount] = {true, true, true, true, true};
    bool mirrorSecond = false;     // first-controller values copied to the second controller
    bool mirrorExtension = false;  // main-battery values copied to the extension battery
    QHash<quint64, QByteArray> values;   // 8 bytes each
    QVector<Periodic> periodic;          // frames the bus sends by itself
    bool ackWrites = false;              // echo each write on its own identifier (the device sends no acknowledgement)
    // Guard values by role (GuardTable in SimCommands.h); empty: every guard is accepted.
    QHash<QString, QByteArray> guards;
    QHash<int, AutolearnStage> autolearn;   // by stage code; empty: 0x1FD is a plain control command
    QVector<TimelineStep> timeline;
};

// Parses JSON text. "mirror" copies are made here, so `values` holds every answer. A "base" scenario
// is looked for relative to `baseDir`.
bool ParseScenario(const QByteArray &json, Scenario *out, QString *error, const QString &baseDir = QString());
bool LoadScenario(const QString &path, Scenario *out, QString *error);

// "01 02 03" (hex, blanks allowed) or "text:ABC" (Latin-1), zero-padded to 8 bytes.
bool ParseValue(const QString &text, QByteArray *out, int width = 8);

// The guard values of an installation file (its [guards] and [access] sections), by role.
bool LoadGuards(const QString &iniPath, QHash<QString, QByteArray> *out, QString *error);

} // namespace sim
