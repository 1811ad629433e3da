#pragma once
// The nodes behind the adapter: which identifiers each answers, and what a device command does to
// the stored answers (walks the table of SimCommands.h). Pure logic, no I/O; the simulator
// guards it with its lock.

#include "Scenario.h"
#include "SimCommands.h"

#include <QHash>
#include <QStringList>
#include <QVector>

namespace sim {

// Where an identifier lands on the bike. `normal` is the first controller's / main battery's
// identifier; `second` marks the shifted form  (0x1XX -> 0x11XX, 0x2XX -> 0x12XX,
// 0x3XX -> 0x13XX, 0x6XX -> 0x16XX, battery 0x280-0x29F -> 0x2A0-0x2BF).
struct Address {
    bool valid = false;
    quint32 normal = 0;
    Node node = Node::Controller;
    bool second = false;
};
Address Classify(quint32 id);
// The identifier in the form of `address` (normal or shifted) that corresponds to `normal`.
quint32 InForm(quint32 normal, bool second);

class BikeModel
{
public:
    struct Answer {
        quint32 id;
        QByteArray data;
        int delayMs = 0;                     // a device that takes its time (an auto-learn stage)
        QHash<quint64, QByteArray> store;    // stored as the answer goes out (what the stage measured)
    };
    struct Outcome {
        QVector<Answer> answers;
        QVector<TimedFrame> frames;   // frames of the node's own, timed from the command
        QStringList notes;
    };

    void SetScenario(const Scenario &scenario);

    // A device command as the adapter put it on the bus.
    Outcome Handle(quint32 id, const QByteArray &data);

    QByteArray Value(quint32 id, int index = -1) const;   // empty when none stored
    void SetValue(quint32 id, const QByteArray &data, int index = -1);
    // The node then leaves that read (or that index) unanswered.
    void RemoveValue(quint32 id, int index = -1);
    void StoreAll(const QHash<quint64, QByteArray> &values);
    void SetPresent(Node node, bool on) { present[int(node)] = on; }
    bool IsPresent(Node node) const { return present[int(node)]; }
    void SetGuards(const QHash<QString, QByteArray> &values) { guards = values; }

private:
    // The guards of a command that differ from the installation's; empty when it may be obeyed.
    QStringList WrongGuards(quint32 normal, const QByteArray &data) const;
    void Apply(const Effect &effect, const Address &address, const QByteArray &data, QStringList *notes);
    void Autolearn(quint32 id, const Address &address, const QByteArray &data, Outcome *out) const;

    QHash<quint64, QByteArray> memory;
    QHash<quint64, QByteArray> factory;   // the scenario's values, for the defaults command
    QHash<QString, QByteArray> guards;
    QHash<int, AutolearnStage> autolearn;
    bool present[NodeCount] = {true, true, true, true, true};
    bool ackWrites = false;
};

} // namespace sim
