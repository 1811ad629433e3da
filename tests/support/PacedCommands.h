#pragma once
// A paced sequence wherever it is seen. EmittedCommands records each command a page hands to the
// connection, with the time it left the page (the paced sender emits it at its turn, on the GUI
// thread); PortWrites (PortWrites.h) records each frame as the protocol object wrote it to its port
// (BaseProtocal::KeepGap holds a frame there until the gap before it has passed, so that its thread
// running late cannot shorten one); the simulator's capture shows what the device got.
// ComparePacedEachStep checks the gaps exactly where the program makes them, at the hand-over and at
// the port, and the order, with what the device can vouch for of the gaps, in the capture
// (SimFixture::ComparePacedAtDevice).
//
// Header only: the test links the widgets (torvane_test_gui) and the wire layer.

#include "BaseContentWidgets.h"
#include "Catalogue.h"
#include "PortWrites.h"
#include "SimFixture.h"

#include <QElapsedTimer>
#include <QObject>

namespace testsupport {

// The identifier a command goes out under (0 for a name the catalogue lacks).
inline quint32 CommandId(const QString &name)
{
    const int row = Catalogue::Find(name);
    return row < 0 ? 0 : Catalogue::At(row).id;
}

struct EmittedCommands {
    QElapsedTimer clock;
    QList<SimFixture::TimedFrame> frames;
    QObject guard;

    explicit EmittedCommands(BaseContentWidgets *page)
    {
        clock.start();
        QObject::connect(page, &BaseContentWidgets::PostWriteWithStr, &guard, [this](const QString &name) { Add(name); });
        QObject::connect(page, &BaseContentWidgets::PostWriteWithStrOneParam, &guard,
                         [this](const QString &name, const QByteArray &) { Add(name); });
    }
    int size() const { return frames.size(); }

private:
    void Add(const QString &name)
    {
        SimFixture::TimedFrame t;
        t.usec = clock.nsecsElapsed() / 1000;
        t.frame.command = 0x10;
        t.frame.id = CommandId(name);
        frames << t;
    }
};

// Empty when the sequence holds at each step; else where it differs, and how. Each list is taken
// from its mark on, cut to the sequence's length: the commands as the program handed them over, as it
// wrote them to its port, and as the device received them.
inline QString ComparePacedEachStep(const QList<SimFixture::TimedFrame> &handed, int handedFrom,
                                    const QList<SimFixture::TimedFrame> &written, int writtenFrom,
                                    const QList<SimFixture::TimedFrame> &received, int receivedFrom,
                                    const QList<SimFixture::Paced> &wanted)
{
    const QString program = SimFixture::ComparePaced(handed.mid(0, handedFrom + wanted.size()), handedFrom, wanted);
    if (!program.isEmpty())
        return QStringLiteral("as the program handed it over: ") + program;
    const QString port = SimFixture::ComparePaced(written.mid(0, writtenFrom + wanted.size()), writtenFrom, wanted);
    if (!port.isEmpty())
        return QStringLiteral("as the program wrote it to its port: ") + port;
    const QString device = SimFixture::ComparePacedAtDevice(received.mid(0, receivedFrom + wanted.size()), receivedFrom, wanted);
    if (!device.isEmpty())
        return QStringLiteral("as the simulator received it: ") + device;
    return QString();
}

inline QString ComparePacedEachStep(const EmittedCommands &emitted, int emittedFrom, const PortWrites &writes,
                                    int writtenFrom, const SimFixture &device, int receivedFrom,
                                    const QList<SimFixture::Paced> &wanted)
{
    return ComparePacedEachStep(emitted.frames, emittedFrom, writes.BusCommands(), writtenFrom,
                                device.BusCommandsTimed(), receivedFrom, wanted);
}

} // namespace testsupport
