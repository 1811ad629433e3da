#pragma once
// The one paced sender of the program, and the one way a device command leaves it. The device
// takes commands one by one, with a gap after each (10 ms after most, longer after some); pages,
// the main window and its dialogs hand their commands here as steps instead of sleeping on the GUI
// thread. A step's action runs at its turn (it emits the command, or carries a sequence on), then
// the sender waits the step's gap on a timer, so the window keeps drawing. The signals that carry a
// command to the connection are private to their class (QPrivateSignal): they are emitted only from
// the class's own command step (QueueCommand), never directly.
//
// Order: steps run in the order they were queued, whoever queued them. A sequence handed over
// while another runs waits behind it: a second "Read all", a group's Write or a direct command
// during a "Read all" goes out after it, never in between. A page change lets a running sequence
// finish (its commands were given); a reset of the page or the end of the connection drops what
// is still to come (DropReplies first, then Cancel: nothing kept for a reset page is handed on).
//
// Replies: while the sender has a step to run or a gap to wait, replies to the pages and the
// window are kept (Hold) and handed on in arrival order once it is idle, so that a reply is
// handled only after the sequence that asked for it has gone out, as when the window paused
// between commands. A handler that queues new steps makes the sender busy again; the replies still
// kept wait for that too. A handler that opens a box (a nested event loop) stops nobody: the
// replies kept behind it and those that come meanwhile are handed on from inside the box's loop,
// still in arrival order.
// The running out of a wait for an answer (AnswerWait) is kept and handed on like a reply, so it
// never overtakes an answer that came before it.
//
// A step with a gap of 0 lets the next one run at once. Tests replace the gaps through the pause
// seam (Seams::SetPauseFunction): each gap is reported to it and none is waited. A step or a reply
// handler that throws is reported and passed over; the sender goes on. GUI thread only.

#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>

class QTimer;

class PacedSender : public QObject
{
    Q_OBJECT
public:
    static PacedSender &Instance();

    // The gap of a step that is followed by none (the next step runs at once, and the pause seam
    // is not told).
    static constexpr int NoGap = -1;

    // Queues a step of owner: act runs at its turn (skipped once owner is gone), then the sender
    // waits gapMs. An empty act is a wait alone. Queued while the sender is idle, the step runs
    // before this returns. dropped, when given, runs if the step is dropped before its turn (Cancel,
    // CancelAll): whoever waits for what the step would have started learns that it never will.
    void Queue(QObject *owner, std::function<void()> act, int gapMs, std::function<void()> dropped = {});
    // A command of owner, the one way a command leaves: at its turn, unless MayEmit refuses it,
    // plain(name) for a command without a parameter, withParam(name, param) for one with. The two
    // emit the owner's command signals, which are private to its class. A command refused because
    // an update holds the bus is dropped, not kept for after the run (the device may be another
    // one by then): withheld(name), when given, tells the owner, so that a chain of questions that
    // waits for its answer ends instead.
    template <typename Plain, typename WithParam>
    void QueueCommand(QObject *owner, const QString &name, const QByteArray &param, int gapMs, Plain plain,
                      WithParam withParam, std::function<void(const QString &)> withheld = {})
    {
        Queue(
            owner,
            [this, name, param, plain, withParam, withheld] {
                if (!MayEmit(name)) {
                    if (withheld && running)
                        withheld(name);
                    return;
                }
                if (param.isEmpty())
                    plain(name);
                else
                    withParam(name, param);
            },
            gapMs);
    }
    // The steps of owner still to come are dropped; a gap being waited stays (its command went out).
    void Cancel(const QObject *owner);
    // The replies kept for receiver are dropped: whatever asked for them was reset.
    void DropReplies(const QObject *receiver);
    // Every step still to come and every reply kept are dropped (the connection ended).
    void CancelAll();
    // While paused (the connection is being rebuilt, and the new protocol object cannot take a
    // command yet) no step runs; what is queued meanwhile goes out, in order, once it resumes.
    void SetPaused(bool paused);
    // Something to run or a gap to wait.
    bool Busy() const;
    // Whether owner has a step still to come.
    bool HasSteps(const QObject *owner) const;
    // A step is running: a command emitted now is one the sender let out.
    bool OnTurn() const { return running; }
    // A firmware update holds the bus: from ReserveBus until ReleaseBus, only the commands of
    // owner's steps leave. Any other step still runs (so that nobody waits for it for ever), but
    // the command it would send is withheld.
    void ReserveBus(const QObject *owner);
    void ReleaseBus(const QObject *owner);
    // Asked by every command step at its turn, just before the command leaves: false (and a debug
    // line) when it must not, because no step is running or the bus is held for another's run.
    bool MayEmit(const QString &command) const;

    // A reply for receiver, called first thing in the slot that handles it. While the sender is
    // busy, or older replies are still kept, the reply is kept and true returned: replay runs the
    // slot again at its turn, in arrival order, and that call gets false. False (nothing kept) when
    // the reply can be handled at once.
    bool Hold(QObject *receiver, std::function<void()> replay);

signals:
    // A gap of ms follows the command just sent: the protocol object keeps it where the port is
    // written, so that its thread running late cannot shorten it (BaseProtocal::KeepGap).
    void PostGap(int ms);

private:
    PacedSender();
    void Run();
    void GapOver();
    void HandOnReplies();
    // Hands the kept replies on from the event loop that runs next (once, however often asked).
    void PostHandOn();
    // A handler that throws must not leave the sender stuck: it is reported and passed over.
    static void Guarded(const std::function<void()> &fn, const char *what);

    struct Step {
        QPointer<QObject> owner;
        std::function<void()> act;
        int gapMs;
        std::function<void()> dropped;
    };
    static void TellDropped(const QList<Step> &dropped);
    struct Reply {
        QPointer<QObject> receiver;
        std::function<void()> replay;
    };
    QList<Step> steps;
    QList<Reply> replies;
    QTimer *gap;
    bool running = false;     // Run is on the stack: steps queued meanwhile are taken by it
    const QObject *current = nullptr;  // the owner of the step running
    QPointer<const QObject> busHolder; // the owner whose run holds the bus
    bool replayTurn = false;  // the next Hold is the reply being handed on: it passes
    bool handOnPosted = false;
    int handOnLevel = -1;     // the event-loop level of the innermost HandOnReplies on the stack
    bool paused = false;
};
