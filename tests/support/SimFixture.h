#pragma once
// Starts the adapter simulator (tools/sim) in-process on a pty whose link lies in a private
// temporary folder, opens QSerialPorts on it (the class the program uses) and exposes the
// simulator's capture. One fixture per test function keeps tests independent; several fixtures
// can run at once.
//
//     testsupport::SimFixture f(sim::Generation::New, sim::Scenario{});
//     QVERIFY2(f.ok(), qPrintable(f.error()));
//     auto port = f.OpenPort();
//     QVERIFY(testsupport::SimFixture::Send(*port, frame));
//     QByteArray answer = testsupport::SimFixture::Receive(*port, 20);
//     QVERIFY(f.WaitForCapture(sim::CaptureKind::Sent, 1));
//     f.sim().SetFaults(...);  f.sim().Unplug();  f.CaptureLines();

#include "SimWire.h"
#include "Simulator.h"

#include <QSerialPort>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace testsupport {

class SimFixture
{
public:
    explicit SimFixture(sim::Generation generation = sim::Generation::New, const sim::Scenario &scenario = {},
                        const sim::Faults &faults = {});
    // A scenario file, such as DemoScenarioPath().
    SimFixture(sim::Generation generation, const QString &scenarioFile, const sim::Faults &faults = {});
    ~SimFixture();

    bool ok() const { return error_.isEmpty(); }
    QString error() const { return error_; }
    sim::Simulator &sim() { return *simulator; }
    // The stable link to the simulator's pty (what the program's extra-ports setting would list).
    QString portName() const;
    // A folder that lives as long as the fixture, for captures and files of the test.
    QString tempPath(const QString &name) const { return dir.filePath(name); }

    // A QSerialPort opened read-write on the simulator, 115200 8N1 without flow control.
    std::unique_ptr<QSerialPort> OpenPort(QString *error = nullptr) const;

    // Writes and waits until the bytes have left the port.
    static bool Send(QSerialPort &port, const QByteArray &bytes);
    // Reads until `count` bytes have arrived or `timeoutMs` has passed; returns what arrived.
    static QByteArray Receive(QSerialPort &port, int count, int timeoutMs = 5000);
    // Everything that arrives within `ms`.
    static QByteArray ReceiveFor(QSerialPort &port, int ms);
    // Receive(count), then whatever else arrives within `settleMs`: shows extra frames as well.
    static QByteArray ReceiveAndSettle(QSerialPort &port, int count, int timeoutMs = 5000, int settleMs = 50);

    // Runs the event loop until the capture holds `count` entries of `kind`.
    bool WaitForCapture(sim::CaptureKind kind, int count, int timeoutMs = 10000);
    QStringList CaptureLines() const { return simulator->CaptureLines(); }
    // The bus commands (adapter command 0x10) the simulator received, in order, decoded by its own
    // reader.
    QList<sim::WireFrame> BusCommands() const;
    // Prints the capture with qInfo (for a failing test's log).
    void PrintCapture() const;

    // The bus commands received, each with when it arrived (microseconds since the simulator
    // started, from its capture). The program's own writes come in the same shape (PortWrites.h),
    // and so do the commands a page hands over (PacedCommands.h).
    struct TimedFrame {
        qint64 usec = 0;
        sim::WireFrame frame;
        // The device's side: the simulator found the pty empty at this moment, before the frame
        // came (CaptureEntry::lookedUsec); -1 unknown.
        qint64 lookedUsec = -1;
        // The program's side: its port kept part of the frame for later, so when it reached the
        // descriptor is not known.
        bool queued = false;
    };
    QList<TimedFrame> BusCommandsTimed() const;

    // One command of a paced sequence as the device must see it: its CAN identifier and the least
    // gap in milliseconds before the next command of the sequence (0: none asked for).
    struct Paced {
        quint32 id = 0;
        int gapAfterMs = 0;
    };
    // Compares the commands (from `from` on) with a paced sequence where the program makes its gaps,
    // exactly: the same identifiers in the same order, and no gap shorter than the one wanted after
    // its command. Empty when they agree, else what differs, with the sequence and its gaps.
    static QString ComparePaced(const QList<TimedFrame> &frames, int from, const QList<Paced> &wanted);
    // The same, as the device got it, with what the device can vouch for: the identifiers in order,
    // and a gap only where the device saw it short. The simulator stamps a frame when its thread has
    // read it, which on a loaded machine may be long after it was written; frames that waited in the
    // pty together come out of one read: their gap is unknown, not zero. What it knows is a bound:
    // the frame after a gap was there when read, and the one before it was not yet there when the
    // simulator last found the pty empty (lookedUsec). A gap fails where that bound is under half the
    // gap wanted (half: the pty hands bytes over through a kernel worker, which may run late too).
    static QString ComparePacedAtDevice(const QList<TimedFrame> &received, int from, const QList<Paced> &wanted);

    // tools/sim/scenarios/demo.json in the source tree.
    static QString DemoScenarioPath();

private:
    void start(sim::Generation generation, const sim::Faults &faults);

    QTemporaryDir dir;
    std::unique_ptr<sim::Simulator> simulator;
    QString error_;
};

} // namespace testsupport
