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
    int intervalMs;
};

struct Scenario {
    QString description;
    QByteArray adapterFirmware = QByteArray(8, '\0');   // answer to the adapter firmware query
    QByteArray adapterBootFirmware;                    // new adapter, identifier FFFFFFFE; empty: not answered
    QByteArray probeAnswerId = QByteArray(4, char(0xFF));   // old adapter: bytes 4-7 of the 0xF1 answer
    bool present[NodeCount] = {true, true, true, true, true};
    QHash<quint64, QByteArray> values;   // 8 bytes each
    QVector<Periodic> periodic;          // frames the bus sends by itself
    bool ackWrites = false;              // echo each write on its own identifier (the device sends no acknowledgement)
};

// Parses JSON text. "mirror" copies are made here, so `values` holds every answer.
bool ParseScenario(const QByteArray &json, Scenario *out, QString *error);
bool LoadScenario(const QString &path, Scenario *out, QString *error);

// "01 02 03" (hex, blanks allowed) or "text:ABC" (Latin-1), zero-padded to 8 bytes.
bool ParseValue(const QString &text, QByteArray *out, int width = 8);

} // namespace sim
