#include "PacedSender.h"

#include "ByteHelpers.h"
#include "Seams.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <QTimer>

#include <exception>

PacedSender &PacedSender::Instance()
{
    // Owned by the application object, so that its timer goes before the event loop's thread data.
    static QPointer<PacedSender> sender;
    if (!sender) {
        sender = new PacedSender;
        sender->setObjectName(QStringLiteral("PacedSender"));
        sender->setParent(QCoreApplication::instance());
    }
    return *sender;
}

PacedSender::PacedSender() : gap(new QTimer(this))
{
    gap->setSingleShot(true);
    // The gaps are what the device needs between two commands: not a millisecond less.
    gap->setTimerType(Qt::PreciseTimer);
    connect(gap, &QTimer::timeout, this, &PacedSender::GapOver);
}

void PacedSender::Queue(QObject *owner, std::function<void()> act, int gapMs, std::function<void()> dropped)
{
    steps.append({owner, std::move(act), gapMs, std::move(dropped)});
    Run();
}

void PacedSender::TellDropped(const QList<Step> &dropped)
{
    for (const Step &step : dropped)
        if (step.dropped)
            Guarded(step.dropped, "dropped step");
}

void PacedSender::Cancel(const QObject *owner)
{
    QList<Step> dropped;
    for (int i = steps.size() - 1; i >= 0; --i)
        if (steps.at(i).owner == owner)
            dropped.prepend(steps.takeAt(i));
    TellDropped(dropped);
    if (!Busy())
        HandOnReplies();
}

void PacedSender::DropReplies(const QObject *receiver)
{
    for (int i = replies.size() - 1; i >= 0; --i)
        if (replies.at(i).receiver == receiver)
            replies.removeAt(i);
}

void PacedSender::CancelAll()
{
    const QList<Step> dropped = steps;
    steps.clear();
    replies.clear();
    TellDropped(dropped);
}

void PacedSender::SetPaused(bool on)
{
    paused = on;
    if (!paused)
        Run();
}

bool PacedSender::Busy() const { return running || gap->isActive() || !steps.isEmpty(); }

bool PacedSender::HasSteps(const QObject *owner) const
{
    for (const Step &step : steps)
        if (step.owner == owner)
            return true;
    return false;
}

bool PacedSender::Hold(QObject *receiver, std::function<void()> replay)
{
    // The reply being handed on comes through here once more, first thing in its slot: it is
    // handled then. Any other call (a reply that arrives while the handler's box is open) takes
    // its place in the line.
    if (replayTurn) {
        replayTurn = false;
        return false;
    }
    if (!Busy() && replies.isEmpty())
        return false;
    replies.append({receiver, std::move(replay)});
    // Idle, but older replies are kept: a handler is showing a box. Hand this one on behind them
    // from the box's event loop rather than when the box closes.
    if (!Busy())
        PostHandOn();
    return true;
}

void PacedSender::PostHandOn()
{
    if (handOnPosted)
        return;
    handOnPosted = true;
    QMetaObject::invokeMethod(this, [this] {
        handOnPosted = false;
        HandOnReplies();
    }, Qt::QueuedConnection);
}

void PacedSender::Guarded(const std::function<void()> &fn, const char *what)
{
    try {
        fn();
    } catch (const std::exception &e) {
        qWarning("The paced sender passed over a %s that failed: %s", what, e.what());
    } catch (...) {
        qWarning("The paced sender passed over a %s that failed", what);
    }
}

void PacedSender::Run()
{
    if (running || paused)
        return;
    running = true;
    while (!gap->isActive() && !steps.isEmpty()) {
        const Step step = steps.takeFirst();
        // The owner is gone: what it asked for goes with it.
        if (!step.owner)
            continue;
        if (step.act) {
            current = step.owner;
            Guarded(step.act, "step");
            current = nullptr;
        }
        if (step.gapMs < 0)
            continue;
        if (Seams::GapReplaced(step.gapMs))
            continue;
        if (step.gapMs > 0) {
            emit PostGap(step.gapMs);
            gap->start(step.gapMs);
        }
    }
    running = false;
    if (!Busy())
        HandOnReplies();
}

void PacedSender::GapOver() { Run(); }

void PacedSender::ReserveBus(const QObject *owner) { busHolder = owner; }

void PacedSender::ReleaseBus(const QObject *owner)
{
    if (busHolder == owner)
        busHolder = nullptr;
}

bool PacedSender::MayEmit(const QString &command) const
{
    if (!running) {
        WriteDebugLog(1, QStringLiteral("Not sent (not a step of the paced sender): %1").arg(command));
        return false;
    }
    if (busHolder && current != busHolder) {
        WriteDebugLog(1, QStringLiteral("Not sent (an update holds the bus): %1").arg(command));
        return false;
    }
    return true;
}

void PacedSender::HandOnReplies()
{
    // Called again from inside a handler (it cancelled or queued something), this waits for the
    // handler to return: the replies are handled one after the other, never one inside another.
    // Called from the event loop of a box that a handler opened, it goes on with the replies behind
    // that handler's, in order, so that the box stops no page.
    const int level = QThread::currentThread()->loopLevel();
    if (handOnLevel >= level)
        return;
    const int outer = handOnLevel;
    handOnLevel = level;
    while (!Busy() && !replies.isEmpty()) {
        const Reply reply = replies.takeFirst();
        if (!reply.receiver)
            continue;
        // Should this handler open a box, the replies behind it are handed on from the box's loop,
        // whether or not a newer one arrives meanwhile. Returning normally, the call finds none.
        if (!replies.isEmpty())
            PostHandOn();
        replayTurn = true;
        Guarded(reply.replay, "reply handler");
        replayTurn = false;
    }
    handOnLevel = outer;
}
