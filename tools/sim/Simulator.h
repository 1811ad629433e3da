#pragma once
// The adapter simulator: a pseudo-terminal that plays the USB-to-CAN adapter of either generation
// and the bike's nodes behind it. It runs on a thread of its own, so a test can start it in-process,
// open its port with QSerialPort, script it and read its capture:
//
//     sim::Options o;
//     o.generation = sim::Generation::New;
//     o.linkPath = dir.filePath("ttySim");
//     sim::Simulator s(o);
//     s.SetScenario(scenario);            // or LoadScenario(file)
//     if (!s.Start(&error)) ...
//     QSerialPort port(s.LinkPath()); ...
//     s.WaitFor(sim::CaptureKind::Sent, 1, 1000);
//     s.CaptureLines();
//
// Every public member may be called from any thread.

#include "Capture.h"
#include "Scenario.h"
#include "SimWire.h"
#include "TransferTarget.h"

#include <QObject>
#include <QString>

#include <memory>
#include <vector>

class QThread;

namespace sim {

// Fault knobs. Answers are numbered from 1 as the simulator produces them (every frame it sends
// except those injected raw); "every Nth" means answers N, 2N, 3N ...; 0 turns a knob off.
struct Faults {
    int dropEvery = 0;        // withhold the answer
    int corruptEvery = 0;     // change one byte (XOR 0xFF) without fixing the sum
    int corruptOffset = 8;    // the byte changed: 8 = the first data byte
    int duplicateEvery = 0;   // send the answer twice (1: every answer)
    int delayMs = 0;          // fixed delay before each answer
    int jitterMs = 0;         // plus a random 0..jitterMs (answers may then overtake each other)
    int silentAfter = 0;      // after this many received frames, answer nothing more
    quint32 seed = 1;         // for the jitter
};

struct Options {
    Generation generation = Generation::New;
    QString linkPath;      // a stable symlink to the pty's slave; empty: none (use SlavePath)
    QString captureFile;   // also write the capture as text lines to this file
    bool echo = false;     // also write the capture to stderr
    bool keepCapture = true;   // keep entries in memory (a long standalone run writes the file only)
    Faults faults;
};

class SimEngine;

class Simulator
{
public:
    explicit Simulator(const Options &options);
    ~Simulator();   // Stop()
    Simulator(const Simulator &) = delete;
    Simulator &operator=(const Simulator &) = delete;

    // Opens the pty, publishes the link and starts the thread.
    bool Start(QString *error = nullptr);
    void Stop();
    bool IsRunning() const;

    Generation generation() const { return options.generation; }
    QString LinkPath() const { return options.linkPath; }
    QString SlavePath() const;   // /dev/pts/N of the current pty
    // The name to open: the link when there is one, else the slave.
    QString PortName() const;

    // Scenario and memory. SetScenario replaces every stored value and the node set.
    bool LoadScenario(const QString &path, QString *error = nullptr);
    void SetScenario(const Scenario &scenario);
    Scenario CurrentScenario() const;
    QByteArray Value(quint32 id, int index = -1) const;
    void SetValue(quint32 id, const QByteArray &data, int index = -1);
    // The node stops answering that read (or that index of an indexed request).
    void RemoveValue(quint32 id, int index = -1);
    // Adds or re-times a frame the bus sends by itself every `intervalMs`; 0 stops it.
    void SetPeriodic(quint32 id, int intervalMs);
    // The guard values the bike checks, by role (SimCommands.h); empty: it takes every command.
    void SetGuards(const QHash<QString, QByteArray> &guards);
    void SetNodePresent(Node node, bool present);
    void SetProbeAnswerId(const QByteArray &fourBytes);   // old adapter, bytes 4-7 of the 0xF1 answer
    int CanBitRateCode() const;   // the last SetBaudRate code received (new adapter), -1 before any

    // Fault knobs; take effect from the next frame.
    void SetFaults(const Faults &faults);
    Faults CurrentFaults() const;

    // The unplugged adapter: closes the pty (the program's port sees an error) and removes the link.
    void Unplug();
    // A new pty behind the same link, as when the adapter is plugged in again.
    bool Replug(QString *error = nullptr);
    bool IsPlugged() const;

    // Scripting: a frame from the bus as the adapter would pass it on (fault knobs apply), or raw
    // bytes exactly as given (no knobs).
    void SendBusFrame(quint32 id, const QByteArray &data, quint8 format = 0x01);
    void InjectRaw(const QByteArray &bytes);
    // Runs `step` on the simulator's thread with its context (a target acting by itself, such as a
    // node powering on); false when the simulator is stopped or unplugged.
    bool Run(std::function<void(SimContext &)> step);

    // Transfer targets, offered each frame in the order added (TransferTarget.h).
    void AddTransferTarget(std::shared_ptr<TransferTarget> target);

    // Capture.
    QList<CaptureEntry> CaptureEntries() const;
    QStringList CaptureLines() const;
    QList<QByteArray> Frames(CaptureKind kind) const;   // the bytes of every entry of that kind
    int Count(CaptureKind kind) const;
    int BadFrameCount() const { return Count(CaptureKind::BadFrame); }
    void ClearCapture();
    bool WaitFor(CaptureKind kind, int count, int timeoutMs) const;   // blocks, no event loop

private:
    friend class SimEngine;
    bool RunOnEngine(std::function<void()> fn, int timeoutMs = 5000) const;

    Options options;
    struct Shared;
    std::unique_ptr<Shared> shared;
    QThread *thread = nullptr;
    SimEngine *engine = nullptr;
    std::vector<std::shared_ptr<TransferTarget>> pendingTargets;   // added before Start
};

} // namespace sim
