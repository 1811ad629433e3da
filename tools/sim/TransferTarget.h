#pragma once
// The extension point for firmware-transfer targets: the raw chunk target,
// the CANopen in-system-programming node and the display. A target is offered every checked frame
// the simulator receives, before the adapter and the bike model look at it, and answers through
// the context; the fault knobs apply to what it sends, as to every answer.
//
// Frames a target will typically claim:
//   - adapter commands 0xE0 (erase), 0xE2 (firmware data), 0xE4 (finish), 0x14, 0x29 (both generations);
//   - bus frames (command 0x10) for the raw target identifiers (0x00000007, 0x47, ..., the erase
//     identifier of the kind and base + 2 finish), NMT 0x000, SDO requests 0x600 + node (standard
//     identifiers, format byte 0x00 on the new adapter), and the display's 0x17860000-range identifiers.
// A target that does not recognise a frame returns false and the frame goes on to the adapter
// and the bike model.

#include "SimWire.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace sim {

// What a target may do. Valid only during HandleFrame and inside After callbacks; all calls run on
// the simulator's thread.
class SimContext
{
public:
    virtual ~SimContext() = default;
    virtual Generation generation() const = 0;
    // A CAN frame from the bus (new: command 0x11 with `format`; old: command 0x20).
    virtual void SendBus(quint32 id, const QByteArray &data, quint8 format = 0x01) = 0;
    // An adapter frame: `command` at byte 1, `body` from byte 2 on, sum and end byte added.
    virtual void SendAdapter(quint8 command, const QByteArray &body) = 0;
    // A whole frame exactly as given, sum included (a target that damages its own answer).
    virtual void SendFrame(const QByteArray &frame) = 0;
    virtual void Note(const QString &text) = 0;
    // The bike model's stored answers (for version answers after an update, for example).
    virtual QByteArray Value(quint32 id, int index = -1) const = 0;
    virtual void SetValue(quint32 id, const QByteArray &data, int index = -1) = 0;
    // Runs `step` on the simulator's thread after `ms` milliseconds (a device that takes time to
    // erase or reboot); dropped if the simulator is unplugged or stopped meanwhile.
    virtual void After(int ms, std::function<void(SimContext &)> step) = 0;
};

class TransferTarget
{
public:
    virtual ~TransferTarget() = default;
    virtual QString Name() const = 0;
    // True when the target took the frame; nothing else then looks at it.
    virtual bool HandleFrame(const WireFrame &frame, SimContext &context) = 0;
};

} // namespace sim
