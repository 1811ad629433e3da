/*
 * Plays the adapter on the master side of a pseudo-terminal, with one engine object living on its
 * own thread. Bytes from the program are read, split into frames and logged, then offered to the
 * transfer targets, and after them to the bike model or the adapter's own commands. Answers pass
 * the fault knobs, are written to the pty and logged again. The public methods work from other
 * threads in two ways: they change the shared state under its lock, or they queue a function to
 * the engine and wait for it. Start opens the pty before the thread exists, and Stop closes it on
 * the engine's thread before ending that thread.
 */
#include "Simulator.h"

#include "BikeModel.h"
#include "Pty.h"
#include "SimCommands.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QSemaphore>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <random>
#include <unistd.h>

namespace sim {

// State used by both the callers' threads and the engine. The mutex is not recursive and Emit
// takes it for each answer, so the code copies what it needs inside a short block and sends only
// after releasing it; sending with the lock held would deadlock.
struct Simulator::Shared {
    mutable QMutex lock;   // guards everything below but the capture, which has its own
    BikeModel model;
    Scenario scenario;
    Faults faults;
    int canCode = -1;
    int eraseRequestsLeft = 0;   // erases still to be followed by the adapter's 0xE6 message
    QString slavePath;
    std::atomic<bool> plugged{false};
    Capture capture;
    QElapsedTimer clock;

    // Microseconds since the Simulator was constructed, so the times keep counting across unplug,
    // replug and restart.
    qint64 Usec() const { return clock.nsecsElapsed() / 1000; }
    // lookedUsec is given for bytes that came from the program (frames, bad sums, junk); the other
    // entries keep -1.
    void Log(CaptureKind kind, const QByteArray &bytes, const QString &note = QString(), qint64 lookedUsec = -1)
    {
        capture.Append({Usec(), kind, bytes, note, lookedUsec});
    }
};

namespace {
QString hexId(quint32 id) { return QStringLiteral("0x") + QString::number(id, 16).toUpper(); }
} // namespace

// Lives on the simulator's thread: owns the pty, reads the program's bytes and answers.
class SimEngine : public QObject, public SimContext
{
public:
    // The jitter generator is seeded once per engine, so one seed gives one sequence of random
    // numbers; the seed in a later SetFaults does not restart it.
    SimEngine(Simulator::Shared *shared, const Options &options)
        : shared(shared), gen(options.generation), link(options.linkPath), splitter(options.generation),
          rng(options.faults.seed)
    {
    }

    // Any thread, before the engine runs or from RunOnEngine.
    bool Open(QString *error)
    {
        // The new pair stays local until the link is published as well, so a failed Open leaves
        // the member as it was and can be tried again.
        PtyPair p;
        if (!OpenPty(&p, error))
            return false;
        if (!link.isEmpty() && !PublishLink(link, p.slavePath, error)) {
            ClosePty(&p);
            return false;
        }
        pty = p;
        // A fresh splitter forgets a half frame left from before an unplug, which would otherwise
        // be joined to the first bytes of the new pty.
        splitter = FrameSplitter(gen);
        // Nothing can have been written to a pty that did not exist.
        lookedEmptyUsec = shared->Usec();
        // Delayed work remembers this number and compares it when it fires, so nothing scheduled
        // before an unplug reaches the pty opened after it.
        ++plugCount;
        {
            QMutexLocker l(&shared->lock);
            shared->slavePath = pty.slavePath;
        }
        // Set after the path is stored, so a caller that sees the first plug also finds the
        // slave's name.
        shared->plugged = true;
        shared->Log(CaptureKind::Note, {}, QStringLiteral("%1 adapter on %2%3").arg(GenerationName(gen), pty.slavePath,
                                                                                   link.isEmpty() ? QString() : QStringLiteral(" (link %1)").arg(link)));
        return true;
    }

    // Engine thread.
    void Attach()
    {
        // Separate from Open because Start calls Open on the caller's thread, while the notifier
        // and the timers must be created on the thread whose event loop serves them.
        notifier = new QSocketNotifier(pty.master, QSocketNotifier::Read, this);
        connect(notifier, &QSocketNotifier::activated, this, [this] { ReadMaster(); });
        RebuildPeriodic();
    }

    // The scenario's timeline, counted from now (the scenario was just set, or the simulator started).
    void StartTimeline()
    {
        // Deleting the timers cancels the steps of the earlier scenario that are still to come.
        // Close leaves this list alone, so the timeline runs on while the adapter is unplugged.
        qDeleteAll(timeline);
        timeline.clear();
        QVector<TimelineStep> steps;
        {
            QMutexLocker l(&shared->lock);
            steps = shared->scenario.timeline;
        }
        for (const TimelineStep &step : steps) {
            auto *t = new QTimer(this);
            t->setSingleShot(true);
            connect(t, &QTimer::timeout, this, [this, step] { RunStep(step); });
            t->start(step.atMs);
            timeline.append(t);
        }
    }

    void RunStep(const TimelineStep &step)
    {
        {
            // One lock covers the whole change of values, so no reader sees half a step. A key
            // both stored and removed in the same step ends up removed.
            QMutexLocker l(&shared->lock);
            shared->model.StoreAll(step.values);
            for (quint64 k : step.remove)
                shared->model.RemoveValue(KeyId(k), KeyIndex(k));
        }
        // Done after the lock is released, because ChangePeriodic takes it itself.
        for (const Periodic &p : step.periodic)
            ChangePeriodic(p);
        Note(QStringLiteral("timeline at %1 ms: %2 values stored, %3 removed, %4 periodic frames changed")
                 .arg(step.atMs).arg(step.values.size()).arg(step.remove.size()).arg(step.periodic.size()));
    }

    // Adds, re-times or (interval 0) stops one periodic frame, in the scenario and on the bus.
    void ChangePeriodic(const Periodic &change)
    {
        {
            QMutexLocker l(&shared->lock);
            QVector<Periodic> &list = shared->scenario.periodic;
            auto it = std::find_if(list.begin(), list.end(), [&](const Periodic &p) { return p.id == change.id; });
            // Taking the old entry out first lets one path serve adding, re-timing and stopping:
            // interval 0 simply isn't appended again.
            if (it != list.end())
                list.erase(it);
            if (change.intervalMs > 0)
                list.append(change);
        }
        // While unplugged only the list changes, and Attach builds the timers from it at the next
        // plug. A rebuild restarts every periodic timer, so the other frames also begin a new
        // interval.
        if (shared->plugged)
            RebuildPeriodic();
    }

    void Close(const QString &why)
    {
        // The notifier must go before the descriptor is closed, or it would go on watching a
        // number that the system may give to another file.
        delete notifier;
        notifier = nullptr;
        qDeleteAll(periodic);
        periodic.clear();
        // With no pty open there is nothing to close or to log, as when Stop follows Unplug.
        if (pty.master < 0)
            return;
        shared->plugged = false;
        if (!link.isEmpty())
            RemoveLink(link, pty.slavePath);
        ClosePty(&pty);
        shared->Log(CaptureKind::Note, {}, why);
    }

    void RebuildPeriodic()
    {
        qDeleteAll(periodic);
        periodic.clear();
        QVector<Periodic> list;
        {
            QMutexLocker l(&shared->lock);
            list = shared->scenario.periodic;
        }
        for (const Periodic &p : list) {
            auto *t = new QTimer(this);
            t->setInterval(p.intervalMs);
            // The timer keeps only the identifier and looks the value up at each tick, so a
            // SetValue shows in the next frame. A frame whose value is empty or removed is
            // skipped, but its timer keeps running.
            const quint32 id = p.id;
            connect(t, &QTimer::timeout, this, [this, id] {
                // Nobody has the port open: the frames would only pile up in the pty.
                if (pty.slave < 0 || !SlaveInUse(pty.slave))
                    return;
                QByteArray v;
                {
                    QMutexLocker l(&shared->lock);
                    v = shared->model.Value(id);
                }
                if (!v.isEmpty())
                    SendBus(id, v, 0x01);
            });
            t->start();
            periodic.append(t);
        }
    }

    void AddTarget(std::shared_ptr<TransferTarget> t) { targets.push_back(std::move(t)); }

    void InjectRaw(const QByteArray &bytes) { WriteNow(bytes, QStringLiteral("injected")); }

    // SimContext
    Generation generation() const override { return gen; }

    void SendBus(quint32 id, const QByteArray &data, quint8 format) override
    {
        Emit(BusFrame(gen, id, data, format));
    }

    void SendAdapter(quint8 command, const QByteArray &body) override { Emit(Envelope(gen, command, body)); }

    void SendFrame(const QByteArray &frame) override { Emit(frame); }

    void Note(const QString &text) override { shared->Log(CaptureKind::Note, {}, text); }

    QByteArray Value(quint32 id, int index) const override
    {
        QMutexLocker l(&shared->lock);
        return shared->model.Value(id, index);
    }

    void SetValue(quint32 id, const QByteArray &data, int index) override
    {
        QMutexLocker l(&shared->lock);
        shared->model.SetValue(id, data, index);
    }

    // The step is dropped without a note if the adapter was unplugged meanwhile, even if it is
    // plugged in again: a step set under plug 1 finds plugCount 2 after a replug. Even with 0 ms
    // it runs from the event loop, after the current frame is finished.
    void After(int ms, std::function<void(SimContext &)> step) override
    {
        const int plug = plugCount;
        QTimer::singleShot(ms, this, [this, plug, step] {
            if (shared->plugged && plug == plugCount)
                step(*this);
        });
    }

private:
    void ReadMaster()
    {
        // A full buffer holds 204 new frames of 20 bytes and 16 bytes of the next one; the
        // splitter holds such a remainder until more bytes come.
        char buf[4096];
        for (;;) {
            // Taken before the read so that it is a true lower bound: if a read asked at 1000 us
            // finds nothing and one at 1500 us brings a frame, its first byte came after 1000. A
            // time taken after the read could be later than the arrival.
            const qint64 asked = shared->Usec();
            const ssize_t n = ::read(pty.master, buf, sizeof buf);
            if (n > 0) {
                // The bytes of a frame begun in an earlier read came after the look before that one.
                if (splitter.Pending() == 0)
                    arrivedAfterUsec = lookedEmptyUsec;
                // Frames are handled in stream order, and an undelayed answer is written before
                // the next piece is looked at.
                for (const FrameSplitter::Piece &p : splitter.Feed(QByteArray(buf, int(n)))) {
                    if (p.kind == FrameSplitter::Kind::Frame)
                        Process(p.bytes);
                    else if (p.kind == FrameSplitter::Kind::BadSum)
                        shared->Log(CaptureKind::BadFrame, p.bytes, QStringLiteral("bad sum, not answered"), arrivedAfterUsec);
                    else
                        shared->Log(CaptureKind::Junk, p.bytes, QString(), arrivedAfterUsec);
                }
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            // EAGAIN: the pty held nothing when this read was asked.
            if (n < 0 && errno == EAGAIN)
                lookedEmptyUsec = asked;
            return;
        }
    }

    // Only labels the capture line. Process chooses the answer by its own tests, so a newly
    // modelled command needs an entry in both.
    QString Describe(const WireFrame &f) const
    {
        if (IsBusCommand(f.command)) {
            if (gen == Generation::New && (f.id == 0xFFFFFFFFu || f.id == 0xFFFFFFFEu))
                return f.id == 0xFFFFFFFFu ? QStringLiteral("adapter firmware query") : QStringLiteral("adapter boot firmware query");
            const Address a = Classify(f.id);
            const CommandRule *r = a.valid ? FindRule(a.normal) : nullptr;
            return r ? QStringLiteral("%1 %2%3").arg(hexId(f.id), QLatin1String(r->name), a.second ? QStringLiteral(" (%1)").arg(NodeName(a.node)) : QString())
                     : hexId(f.id);
        }
        if (gen == Generation::New && f.command == 0x20)
            return QStringLiteral("SetBaudRate code %1").arg(quint8(f.data.at(0)));
        if (gen == Generation::Old && f.command == 0xF0)
            return QStringLiteral("CheckOldPermission probe");
        if (gen == Generation::Old && f.command == 0xF2)
            return QStringLiteral("adapter firmware query");
        return QStringLiteral("adapter command 0x%1").arg(f.command, 2, 16, QLatin1Char('0'));
    }

    // The old adapter also passes the hand-built frames with command byte 00.
    bool IsBusCommand(quint8 c) const { return c == 0x10 || (gen == Generation::Old && c == 0x00); }

    // An erase of a firmware target: the adapter's own command E0, or on the new adapter the CAN
    // frame to the erase identifier of a raw target kind.
    bool IsErase(const WireFrame &f) const
    {
        if (f.command == 0xE0)
            return true;
        static const quint32 eraseIds[] = {0x05, 0x15, 0x45, 0x55, 0x75, 0x85, 0x95};
        // Format 0x01 is part of the test: identifier 0x45 under another format byte counts as an
        // ordinary bus frame.
        return gen == Generation::New && f.command == 0x10 && f.format == 0x01
            && std::find(std::begin(eraseIds), std::end(eraseIds), f.id) != std::end(eraseIds);
    }

    // The new adapter asks for the erase again (message 0xE6, status in byte 2) when the scenario
    // says so, for as many erases as it names.
    void RequestEraseAgain()
    {
        int status = -1;
        {
            QMutexLocker l(&shared->lock);
            // A negative status turns the message off. With eraseRequests at 2 the first two
            // erases are followed by it and the third is not, until SetScenario sets the count
            // again.
            if (gen != Generation::New || shared->scenario.eraseRequestStatus < 0 || shared->eraseRequestsLeft <= 0)
                return;
            --shared->eraseRequestsLeft;
            status = shared->scenario.eraseRequestStatus;
        }
        Note(QStringLiteral("the adapter asks for the erase again (0xE6, status %1)").arg(status));
        SendAdapter(0xE6, QByteArray(1, char(status)));
    }

    void Process(const QByteArray &raw)
    {
        const WireFrame f = Decode(gen, raw);
        // Counts frames with a good sum over the engine's whole life, also across a replug. With
        // silentAfter 3, frames 1 to 3 are handled and the fourth is only logged; if the knob is
        // set to 3 after ten frames, silence starts with the next one.
        ++received;
        Faults faults;
        {
            QMutexLocker l(&shared->lock);
            faults = shared->faults;
        }
        // Comes before the targets and the model, so an ignored frame also changes no stored value
        // and starts no transfer.
        if (faults.silentAfter > 0 && received > quint64(faults.silentAfter)) {
            shared->Log(CaptureKind::Received, raw, QStringLiteral("silent after %1 frames: not answered").arg(faults.silentAfter),
                        arrivedAfterUsec);
            return;
        }
        shared->Log(CaptureKind::Received, raw, Describe(f), arrivedAfterUsec);

        // The first target that returns true ends the search, and the frame then reaches neither
        // the model nor the adapter's answers below. The repeated erase request comes after
        // whatever the target sent itself.
        for (const auto &t : targets) {
            if (t->HandleFrame(f, *this)) {
                if (IsErase(f))
                    RequestEraseAgain();
                return;
            }
        }

        if (IsBusCommand(f.command)) {
            if (gen == Generation::New && f.id == 0xFFFFFFFFu)
                return SendBus(f.id, Firmware(false), f.format);
            // Answered under the identifier and format of the query, like the firmware query
            // above, but left unanswered when the scenario has no boot version.
            if (gen == Generation::New && f.id == 0xFFFFFFFEu) {
                const QByteArray boot = Firmware(true);
                if (boot.isEmpty())
                    return Note(QStringLiteral("no boot firmware in the scenario: unanswered"));
                return SendBus(f.id, boot, f.format);
            }
            if (IsErase(f))
                RequestEraseAgain();
            // The model only returns what should happen; notes and answers go out after the lock
            // is released, since sending takes it again.
            BikeModel::Outcome out;
            {
                QMutexLocker l(&shared->lock);
                out = shared->model.Handle(f.id, f.data);
            }
            for (const QString &n : out.notes)
                Note(n);
            // A new adapter's answer repeats the format byte of the request; the old one gets 0.
            const quint8 format = gen == Generation::New ? f.format : 0x00;
            for (const BikeModel::Answer &a : out.answers) {
                // An answer that also stores values goes through After even with no delay, so
                // storing and sending happen together. With a delay of 200 ms, a read arriving
                // after 100 ms still gets the old value, and an unplug before the end cancels
                // both.
                if (a.delayMs == 0 && a.store.isEmpty()) {
                    SendBus(a.id, a.data, format);
                    continue;
                }
                After(a.delayMs, [this, a, format](SimContext &) {
                    {
                        QMutexLocker l(&shared->lock);
                        shared->model.StoreAll(a.store);
                    }
                    SendBus(a.id, a.data, format);
                });
            }
            for (const TimedFrame &t : out.frames)
                After(t.delayMs, [t](SimContext &c) { c.SendBus(t.id, t.data, 0x01); });
            return;
        }

        if (gen == Generation::New && f.command == 0x20) {
            {
                QMutexLocker l(&shared->lock);
                // The cast matters: where char is signed, code 0xFF would become -1, the mark for
                // no code received yet.
                shared->canCode = quint8(f.data.at(0));
            }
            // Echoes bytes 2 to 17 of the request, which is everything between the command and the
            // sum; Envelope computes the sum anew.
            return SendAdapter(0x20, raw.mid(2, 16));
        }
        if (gen == Generation::Old && f.command == 0xF0) {
            QByteArray id;
            {
                QMutexLocker l(&shared->lock);
                id = shared->scenario.probeAnswerId;
            }
            // The body starts at byte 2 of the frame, so two zeros put the identifier at bytes 4
            // to 7.
            return SendAdapter(0xF1, QByteArray(2, '\0') + id);
        }
        // Six zeros after byte 2 move the version text to byte 8, where the data field starts.
        if (gen == Generation::Old && f.command == 0xF2)
            return SendAdapter(0xF3, QByteArray(6, '\0') + Firmware(false));
        if (gen == Generation::New && f.command == 0x14) {
            // The adapter's check of a file version: byte 2 carries its verdict (1: accepted).
            int status = 1;
            {
                QMutexLocker l(&shared->lock);
                status = shared->scenario.switchStatus;
            }
            Note(QStringLiteral("file-version check: status %1").arg(status));
            // One status byte and five zeros fill bytes 2 to 7, so the request's eight data bytes
            // return in their own place, 8 to 15.
            return SendAdapter(0x14, QByteArray(1, char(status)) + QByteArray(5, '\0') + f.data);
        }
        if (gen == Generation::New && f.command == 0x29)
            return SendAdapter(0x29, QByteArray(5, '\0') + QByteArray(1, '\x01'));   // byte 7 = 01: the adapter is there
        // An erase that no target took gets no confirmation, at most the request to repeat it.
        if (f.command == 0xE0 && IsErase(f))
            return RequestEraseAgain();

        Note(QStringLiteral("adapter command 0x%1 not modelled: unanswered").arg(f.command, 2, 16, QLatin1Char('0')));
    }

    // Takes the lock itself, so it must be called without it.
    QByteArray Firmware(bool boot) const
    {
        QMutexLocker l(&shared->lock);
        return boot ? shared->scenario.adapterBootFirmware : shared->scenario.adapterFirmware;
    }

    // Every answer passes the fault knobs here.
    void Emit(QByteArray frame)
    {
        // Numbered before the knobs act, so dropped answers count too. With dropEvery 3 and
        // corruptEvery 2, answers 2 and 4 are corrupted, 3 is dropped, and 6 is due for both but
        // only dropped.
        const quint64 n = ++answers;
        Faults f;
        {
            QMutexLocker l(&shared->lock);
            f = shared->faults;
        }
        if (f.dropEvery > 0 && n % quint64(f.dropEvery) == 0) {
            shared->Log(CaptureKind::Dropped, frame, QStringLiteral("drop-every %1").arg(f.dropEvery));
            return;
        }
        QString note;
        if (f.corruptEvery > 0 && n % quint64(f.corruptEvery) == 0) {
            // An offset beyond the frame falls on its last byte: 30 in a 20-byte frame changes
            // byte 19. The XOR changes any value, for example 5A to A5.
            const int at = qBound(0, f.corruptOffset, frame.size() - 1);
            frame[at] = char(frame.at(at) ^ 0xFF);
            note = QStringLiteral("corrupt-every %1: byte %2 changed").arg(f.corruptEvery).arg(at);
        }
        // Both copies carry the same corruption and share one delay, drawn once below.
        const int copies = f.duplicateEvery > 0 && n % quint64(f.duplicateEvery) == 0 ? 2 : 1;
        int delay = qMax(0, f.delayMs);
        // The remainder by jitterMs + 1 includes both ends: delayMs 10 with jitterMs 5 gives 10 to
        // 15 ms.
        if (f.jitterMs > 0)
            delay += int(rng() % quint32(f.jitterMs + 1));
        for (int i = 0; i < copies; ++i) {
            const QString why = i == 0 ? note : (note.isEmpty() ? QString() : note + QStringLiteral("; ")) + QStringLiteral("duplicate");
            if (delay == 0) {
                WriteNow(frame, why);
            } else {
                // Only the plug number is compared here. If the adapter is still unplugged when
                // the timer fires the number is unchanged, and WriteNow logs the drop instead.
                const int plug = plugCount;
                QTimer::singleShot(delay, this, [this, frame, why, plug] {
                    if (plug == plugCount)
                        WriteNow(frame, why);
                    else
                        shared->Log(CaptureKind::Dropped, frame, QStringLiteral("unplugged before the delay ran out"));
                });
            }
        }
    }

    void WriteNow(const QByteArray &frame, const QString &note)
    {
        if (pty.master < 0) {
            shared->Log(CaptureKind::Dropped, frame, QStringLiteral("unplugged"));
            return;
        }
        // A write may take only part of the frame: after 12 of 20 bytes the next one starts at
        // byte 12.
        int done = 0;
        while (done < frame.size()) {
            const ssize_t n = ::write(pty.master, frame.constData() + done, size_t(frame.size() - done));
            if (n > 0) {
                done += int(n);
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else {
                // There is no waiting for room, which would hold up the engine's thread. The bytes
                // already written stay in the pty, so the program may see a cut frame.
                shared->Log(CaptureKind::Dropped, frame, QStringLiteral("pty full or closed: %1 of %2 bytes written").arg(done).arg(frame.size()));
                return;
            }
        }
        // Logged only once the whole frame is in the pty, so a caller waiting for a Sent entry can
        // count on the bytes being there.
        shared->Log(CaptureKind::Sent, frame, note);
    }

    // From here on no lock is needed: once the thread runs, only the engine's thread uses these
    // members. A negative master means unplugged.
    PtyPair pty;
    // Borrowed from the Simulator, which deletes the engine in Stop before its own members are
    // destroyed.
    Simulator::Shared *shared;
    Generation gen;
    QString link;
    FrameSplitter splitter;
    // When a read last found the pty empty, and that moment for the frames of the bytes now read.
    qint64 lookedEmptyUsec = 0;
    qint64 arrivedAfterUsec = 0;
    std::mt19937 rng;
    QSocketNotifier *notifier = nullptr;
    QList<QTimer *> periodic;
    QList<QTimer *> timeline;
    std::vector<std::shared_ptr<TransferTarget>> targets;
    // Both counters last as long as the engine: a replug continues them, while Stop and Start
    // begin again at zero. The model, the scenario and the capture live in Shared and survive
    // both.
    quint64 received = 0;
    quint64 answers = 0;
    int plugCount = 0;
};

Simulator::Simulator(const Options &o) : options(o), shared(new Shared)
{
    shared->faults = o.faults;
    // Gives the model the default scenario, so that the two agree even if no scenario is ever set.
    shared->model.SetScenario(shared->scenario);
    shared->clock.start();
    shared->capture.SetEcho(o.echo);
    shared->capture.SetKeep(o.keepCapture);
}

Simulator::~Simulator()
{
    Stop();
}

bool Simulator::Start(QString *error)
{
    if (thread)
        return true;
    // Opened before the pty so that the note about the new adapter already reaches the file.
    if (!options.captureFile.isEmpty() && !shared->capture.OpenFile(options.captureFile, error))
        return false;
    auto *e = new SimEngine(shared.get(), options);
    if (!e->Open(error)) {
        delete e;
        return false;
    }
    // Set only after Open succeeded, so a failed Start leaves the object stopped and can be
    // repeated. RunOnEngine needs it set.
    engine = e;
    thread = new QThread;
    thread->setObjectName(QStringLiteral("torvane-sim"));
    engine->moveToThread(thread);
    thread->start();
    // The targets are added before Attach starts reading, so that even the first frame is offered
    // to them. Bytes written to the pty earlier wait there until then.
    RunOnEngine([this] {
        for (auto &t : pendingTargets)
            engine->AddTarget(t);
        engine->Attach();
        engine->StartTimeline();
    });
    // The engine holds the targets from here on and they go with it in Stop, so a later Start
    // needs them added again.
    pendingTargets.clear();
    return true;
}

void Simulator::Stop()
{
    if (!thread)
        return;
    // Closing runs on the engine's thread because the notifier and timers belong to it. Only after
    // wait has returned may the engine be deleted from this thread.
    RunOnEngine([this] { engine->Close(QStringLiteral("stopped")); });
    thread->quit();
    thread->wait();
    delete engine;
    engine = nullptr;
    delete thread;
    thread = nullptr;
}

bool Simulator::IsRunning() const { return thread != nullptr; }

// True means that fn has run to its end. False means there is no engine or the time ran out, and
// in the second case fn stays queued and may still run. The caller must not hold the shared lock,
// since fn may need it.
bool Simulator::RunOnEngine(std::function<void()> fn, int timeoutMs) const
{
    if (!engine)
        return false;
    // Waiting here for a queued call would block the very event loop that has to run it.
    if (QThread::currentThread() == thread) {
        fn();
        return true;
    }
    // Shared with the queued function, so a late release after a timeout still finds a living
    // semaphore. For the same reason callers capture results by shared pointer, not by reference
    // to their locals.
    auto done = std::make_shared<QSemaphore>();
    QMetaObject::invokeMethod(engine, [fn, done] { fn(); done->release(); }, Qt::QueuedConnection);
    return done->tryAcquire(1, timeoutMs);
}

QString Simulator::SlavePath() const
{
    // The path of the last pty remains after an unplug; it is empty before the first Start.
    QMutexLocker l(&shared->lock);
    return shared->slavePath;
}

QString Simulator::PortName() const { return options.linkPath.isEmpty() ? SlavePath() : options.linkPath; }

bool Simulator::LoadScenario(const QString &path, QString *error)
{
    // Read into a local first, so a file that fails to load leaves the current scenario in force.
    Scenario s;
    if (!sim::LoadScenario(path, &s, error))
        return false;
    SetScenario(s);
    return true;
}

void Simulator::SetScenario(const Scenario &scenario)
{
    {
        // One lock for all three, so the engine never handles a frame with the new model and the
        // old erase count.
        QMutexLocker l(&shared->lock);
        shared->scenario = scenario;
        shared->model.SetScenario(scenario);
        shared->eraseRequestsLeft = scenario.eraseRequests;
    }
    // Before Start this does nothing, and Start builds timers and timeline from the stored
    // scenario. While unplugged the timeline starts at once, but the periodic frames wait for the
    // replug.
    RunOnEngine([this] {
        if (shared->plugged)
            engine->RebuildPeriodic();
        engine->StartTimeline();
    });
}

Scenario Simulator::CurrentScenario() const
{
    QMutexLocker l(&shared->lock);
    return shared->scenario;
}

QByteArray Simulator::Value(quint32 id, int index) const
{
    QMutexLocker l(&shared->lock);
    return shared->model.Value(id, index);
}

void Simulator::SetValue(quint32 id, const QByteArray &data, int index)
{
    QMutexLocker l(&shared->lock);
    shared->model.SetValue(id, data, index);
}

void Simulator::RemoveValue(quint32 id, int index)
{
    QMutexLocker l(&shared->lock);
    shared->model.RemoveValue(id, index);
}

void Simulator::SetPeriodic(quint32 id, int intervalMs)
{
    // A negative interval counts as 0 and stops the frame.
    const Periodic change{id, qMax(0, intervalMs)};
    if (!RunOnEngine([this, change] { engine->ChangePeriodic(change); })) {
        // Not started yet: the scenario takes the change.
        QMutexLocker l(&shared->lock);
        QVector<Periodic> &list = shared->scenario.periodic;
        list.erase(std::remove_if(list.begin(), list.end(), [&](const Periodic &p) { return p.id == id; }), list.end());
        if (change.intervalMs > 0)
            list.append(change);
    }
}

void Simulator::SetGuards(const QHash<QString, QByteArray> &guards)
{
    // Written to the scenario as well as the model, so that CurrentScenario reports the guards in
    // force.
    QMutexLocker l(&shared->lock);
    shared->scenario.guards = guards;
    shared->model.SetGuards(guards);
}

void Simulator::SetNodePresent(Node node, bool present)
{
    QMutexLocker l(&shared->lock);
    shared->model.SetPresent(node, present);
    shared->scenario.present[int(node)] = present;
}

void Simulator::SetProbeAnswerId(const QByteArray &fourBytes)
{
    QMutexLocker l(&shared->lock);
    // Brought to exactly four bytes: A1 B2 becomes A1 B2 00 00, and of six bytes the first four
    // are kept.
    QByteArray id = fourBytes.left(4);
    id.append(QByteArray(4 - id.size(), '\0'));
    shared->scenario.probeAnswerId = id;
}

int Simulator::CanBitRateCode() const
{
    QMutexLocker l(&shared->lock);
    return shared->canCode;
}

void Simulator::SetFaults(const Faults &faults)
{
    QMutexLocker l(&shared->lock);
    shared->faults = faults;
}

Faults Simulator::CurrentFaults() const
{
    QMutexLocker l(&shared->lock);
    return shared->faults;
}

void Simulator::Unplug()
{
    // The engine and its thread keep running, so values can still be read and changed, and a
    // replug needs no new Start.
    RunOnEngine([this] { engine->Close(QStringLiteral("unplugged")); });
}

bool Simulator::Replug(QString *error)
{
    if (!engine)
        return false;
    struct Result {
        bool ok = false;
        QString error;
    };
    auto result = std::make_shared<Result>();
    const bool ran = RunOnEngine([this, result] {
        // A replug of a plugged adapter succeeds and keeps the present pty.
        if (shared->plugged) {
            result->ok = true;
            return;
        }
        result->ok = engine->Open(&result->error);
        // Attach restarts the periodic frames on the new pty; the timeline is not started over.
        if (result->ok)
            engine->Attach();
    });
    if (!ran)
        result->error = QStringLiteral("the simulator's thread did not respond");
    if (!result->ok && error)
        *error = result->error;
    return ran && result->ok;
}

bool Simulator::IsPlugged() const { return shared->plugged; }

void Simulator::SendBusFrame(quint32 id, const QByteArray &data, quint8 format)
{
    // Returns once the frame has passed the knobs; with a delay set it may not have been written
    // yet.
    RunOnEngine([this, id, data, format] { engine->SendBus(id, data, format); });
}

bool Simulator::Run(std::function<void(SimContext &)> step)
{
    auto ran = std::make_shared<bool>(false);
    // The engine reads no frames while the step runs, so a step that has to wait should use After
    // instead of sleeping.
    const bool done = RunOnEngine([this, step, ran] {
        if (!shared->plugged)
            return;
        step(*engine);
        *ran = true;
    });
    return done && *ran;
}

void Simulator::InjectRaw(const QByteArray &bytes)
{
    RunOnEngine([this, bytes] { engine->InjectRaw(bytes); });
}

void Simulator::AddTransferTarget(std::shared_ptr<TransferTarget> target)
{
    if (!engine) {
        pendingTargets.push_back(std::move(target));
        return;
    }
    // Added on the engine's thread, because Process walks the same list there without a lock.
    RunOnEngine([this, target] { engine->AddTarget(target); });
}

QList<CaptureEntry> Simulator::CaptureEntries() const { return shared->capture.Entries(); }

QStringList Simulator::CaptureLines() const { return shared->capture.Lines(); }

QList<QByteArray> Simulator::Frames(CaptureKind kind) const
{
    QList<QByteArray> out;
    for (const CaptureEntry &e : shared->capture.Entries())
        if (e.kind == kind)
            out << e.bytes;
    return out;
}

int Simulator::Count(CaptureKind kind) const { return shared->capture.Count(kind); }

void Simulator::ClearCapture() { shared->capture.Clear(); }

bool Simulator::WaitFor(CaptureKind kind, int count, int timeoutMs) const
{
    return shared->capture.WaitFor(kind, count, timeoutMs);
}

} // namespace sim
