#pragma once
// A paced sequence on both sides of the wire. EmittedCommands records each command a page hands to
// the connection, with the time it left the page (the paced sender emits it at its turn, on the GUI
// thread). ComparePacedBothSides checks the sequence where the program makes its gaps, exactly (the
// identifiers in order, no gap shorter than wanted), and as the device got it, in the simulator's
// capture (the same identifiers in order, the gaps less what the simulator's reading may take off:
// SimFixture::ComparePacedAtDevice). Between the two, the connection's worker thread keeps each gap
// where it writes the port (BaseProtocal::KeepGap), so that it running late does not shorten one.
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
// to the sequence: wanted.size() entries from handedFrom and from receivedFrom.
inline QString ComparePacedBothSides(const QList<SimFixture::TimedFrame> &handed, int handedFrom,
                                     const QList<SimFixture::TimedFrame> &received, int receivedFrom,
                                     const QList<SimFixture::Paced> &wanted)
{
    const QString program = SimFixture::ComparePaced(handed.mid(0, handedFrom + wanted.size()), handedFrom, wanted);
    if (!program.isEmpty())
        return QStringLiteral("as the program handed it over: ") + program;
    const QString device = SimFixture::ComparePacedAtDevice(received.mid(0, receivedFrom + wanted.size()), receivedFrom, wanted);
    if (!device.isEmpty())
        return QStringLiteral("as the simulator received it: ") + device;
    return QString();
}

inline QString ComparePacedBothSides(const EmittedCommands &emitted, int emittedFrom,
                                     const QList<SimFixture::TimedFrame> &received, int receivedFrom,
                                     const QList<SimFixture::Paced> &wanted)
{
    return ComparePacedBothSides(emitted.frames, emittedFrom, received, receivedFrom, wanted);
}

} // namespace testsupport
