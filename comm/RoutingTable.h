#pragma once
// The routing tables of both adapter generations: which receivers get the reply of which CAN
// identifier. The new adapter's table is written row for row; the old adapter's routes are that
// table read without second forms and gates, with its own differences applied.

#include <QHash>
#include <QVector>
#include <QtGlobal>

namespace Routing {

// Receivers, as flags.
enum Receiver : quint8 {
    Service = 0x01,        // S: PostToServiceWidget (record and whole frame)
    Update = 0x02,         // U: PostToUpdateWidget
    Basic = 0x04,          // B: PostToBasicSetting
    Assistance = 0x08,     // A: PostToBikeAssistance
    Riding = 0x10,         // R: PostToRidingFeeling
    MainWindow = 0x20,     // M: PostToMainWindow (main-window record)
    DongleFirmware = 0x40, // PostDongleFWToWidget (the 8 data bytes)
};

// How a row's identifiers look when they come from the second controller.
enum class Twin : quint8 {
    None,
    Byte2,    // byte 2 + 0x10: 0x18A -> 0x118A
    LowByte,  // low byte + 0x20, the batteries: 0x282 -> 0x2A2
};

// Row-specific rules beyond the receiver columns.
enum class Special : quint8 {
    None,
    NonEmptyLength,  // gated receivers only when frame byte 16 (the data length) is not 0x00
    UpdatePending,   // gated receiver: update page while UpdatePageReplyPending, else basic settings
};

// The second-controller gate: identifier byte 2 must be `normal` outside that mode and `shifted`
// inside it. Both zero: no gate.
struct Gate {
    quint8 normal = 0;
    quint8 shifted = 0;
    bool IsNone() const { return normal == 0 && shifted == 0; }
};

struct Row {
    QVector<quint32> ids;   // normal forms
    Twin twin;
    Gate gate;
    quint8 always;          // receivers that get the reply in either form and mode
    quint8 gated;           // receivers that get it only when the gate holds
    Special special;
};

// How one identifier is routed.
struct Route {
    quint8 always = 0;
    quint8 gated = 0;
    Gate gate;
    Special special = Special::None;
};

// The new adapter's table, in its own order.
const QVector<Row> &NewAdapterRows();

// The old adapter's differences: identifier -> its receivers there (0: not routed at all).
struct OldDifference {
    quint32 id;
    quint8 receivers;
};
const QVector<OldDifference> &OldAdapterDifferences();

// Lookups built once from the tables above.
const QHash<quint32, Route> &NewAdapterRoutes();   // normal and second forms
const QHash<quint32, Route> &OldAdapterRoutes();   // normal forms only, no gates

quint32 TwinOf(quint32 id, Twin twin);

} // namespace Routing
