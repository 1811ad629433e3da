#pragma once
// A paced sequence on both sides of the wire. EmittedCommands records each command a page hands to
// the connection, with the time it left the page (the paced sender emits it at its turn, on the GUI
// thread). ComparePacedBothSides checks the sequence as the page emitted it and as the device got
// it, in the simulator's capture: the identifiers in order, no gap shorter than wanted. The
// connection's worker thread keeps each gap where it writes the port (BaseProtocal::KeepGap), so
// that it running late on a busy machine does not shorten a gap at the device.
//
// Header only: the test links the widgets (torvane_test_gui) and the wire layer.

#include "BaseContentWidgets.h"
#include "Catalogue.h"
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

// Empty when the sequence holds on both sides; else which side differs, and how. The lists are cut
// to the sequence: wanted.size() entries from emittedFrom and from receivedFrom.
inline QString ComparePacedBothSides(const EmittedCommands &emitted, int emittedFrom,
                                     const QList<SimFixture::TimedFrame> &received, int receivedFrom,
                                     const QList<SimFixture::Paced> &wanted)
{
    const QString program = SimFixture::ComparePaced(emitted.frames.mid(0, emittedFrom + wanted.size()), emittedFrom, wanted);
    if (!program.isEmpty())
        return QStringLiteral("as the page emitted it: ") + program;
    const QString device = SimFixture::ComparePaced(received.mid(0, receivedFrom + wanted.size()), receivedFrom, wanted);
    if (!device.isEmpty())
        return QStringLiteral("as the simulator received it: ") + device;
    return QString();
}

} // namespace testsupport
