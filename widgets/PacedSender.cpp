#include "PacedSender.h"

#include "Seams.h"

#include <QCoreApplication>
#include <QTimer>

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

void PacedSender::Queue(QObject *owner, std::function<void()> act, int gapMs)
{
    steps.append({owner, std::move(act), gapMs});
    Run();
}

void PacedSender::Cancel(const QObject *owner)
{
    for (int i = steps.size() - 1; i >= 0; --i)
        if (steps.at(i).owner == owner)
            steps.removeAt(i);
    if (!Busy())
        HandOnReplies();
}

void PacedSender::CancelAll()
{
    steps.clear();
    if (!Busy())
        HandOnReplies();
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
    // The reply being handed on comes through here once more: it is handled then.
    if (!Busy() && (replies.isEmpty() || replaying))
        return false;
    replies.append({receiver, std::move(replay)});
    return true;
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
        if (step.act)
            step.act();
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

void PacedSender::HandOnReplies()
{
    if (handingOn)
        return;
    handingOn = true;
    while (!Busy() && !replies.isEmpty()) {
        const Reply reply = replies.takeFirst();
        if (!reply.receiver)
            continue;
        replaying = true;
        reply.replay();
        replaying = false;
    }
    handingOn = false;
}
