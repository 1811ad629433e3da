#pragma once
// What the program wrote to its serial port: the protocol objects' write record (BaseProtocal), kept
// while a PortWrites lives, with when each frame's bytes were in the port's descriptor. This is where
// the program makes its gaps between commands, so a gap is checked here exactly; the simulator's
// capture shows what the device got, in order (SimFixture::ComparePacedAtDevice).
//
//     testsupport::PortWrites writes(f.sim().generation());   // before the program connects
//     const int from = writes.size();
//     ... the program sends a paced sequence ...
//     QString differs = testsupport::SimFixture::ComparePaced(writes.BusCommands(), from, wanted);
//
// Header only: it needs the wire layer (torvane_comm), which every test that uses it links.

#include "BaseProtocal.h"
#include "SimFixture.h"
#include "SimWire.h"

#include <QtTest>

namespace testsupport {

class PortWrites
{
public:
    explicit PortWrites(sim::Generation generation) : generation(generation)
    {
        BaseProtocal::KeepWriteRecord(true);
        first = BaseProtocal::WriteRecord().size();
    }
    ~PortWrites() { BaseProtocal::KeepWriteRecord(false); }
    PortWrites(const PortWrites &) = delete;
    PortWrites &operator=(const PortWrites &) = delete;

    // The bus commands (adapter command 0x10) written since this record began, in order, each with
    // when it was written (microseconds on the steady clock), decoded by the simulator's reader.
    QList<SimFixture::TimedFrame> BusCommands() const
    {
        QList<SimFixture::TimedFrame> out;
        const QList<BaseProtocal::WrittenFrame> record = BaseProtocal::WriteRecord();
        for (int i = first; i < record.size(); ++i) {
            const BaseProtocal::WrittenFrame &written = record.at(i);
            sim::FrameSplitter splitter(generation);
            for (const sim::FrameSplitter::Piece &piece : splitter.Feed(written.bytes)) {
                if (piece.kind != sim::FrameSplitter::Kind::Frame)
                    continue;
                const sim::WireFrame w = sim::Decode(generation, piece.bytes);
                if (w.command == 0x10)
                    out << SimFixture::TimedFrame{written.ns / 1000, w, -1, written.queued};
            }
        }
        return out;
    }
    int size() const { return BusCommands().size(); }
    // Runs the event loop until `count` bus commands have been written: the device may have a frame
    // a moment before the writing thread has noted it.
    bool WaitFor(int count, int timeoutMs = 10000) const
    {
        return QTest::qWaitFor([&] { return size() >= count; }, timeoutMs);
    }

private:
    sim::Generation generation;
    int first = 0;
};

} // namespace testsupport
