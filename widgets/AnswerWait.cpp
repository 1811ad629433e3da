#include "AnswerWait.h"

#include "PacedSender.h"

#include <QTimer>

AnswerWait::AnswerWait(QObject *r, std::function<void()> e)
    : QObject(r), receiver(r), expired(std::move(e)), timer(new QTimer(this))
{
    timer->setSingleShot(true);
    // Never sooner than the time given (a coarse timer may run out 5 % early).
    timer->setTimerType(Qt::PreciseTimer);
    // The timer runs only for the round that started it: Stop and Start stop it first.
    connect(timer, &QTimer::timeout, this, [this] { RanOut(round); });
}

void AnswerWait::Start(int ms)
{
    ++round;
    active = true;
    intervalMs = ms;
    timer->start(ms);
}

void AnswerWait::StartWhenSent(int ms)
{
    Stop();
    active = true;
    intervalMs = ms;
    const quint64 queued = round;
    QPointer<AnswerWait> self(this);
    PacedSender::Instance().Queue(
        receiver,
        [self, queued, ms] {
            if (self && self->active && self->round == queued)
                self->Start(ms);
        },
        PacedSender::NoGap,
        // The question behind which it would have started was dropped with it: nothing is on its
        // way to be answered, so the wait is over, without a time-out to report.
        [self, queued] {
            if (self && self->active && self->round == queued)
                self->Stop();
        });
}

void AnswerWait::Stop()
{
    ++round;
    active = false;
    timer->stop();
}

void AnswerWait::RanOut(quint64 started)
{
    QPointer<AnswerWait> self(this);
    if (PacedSender::Instance().Hold(receiver, [self, started] {
            if (self)
                self->RanOut(started);
        }))
        return;
    if (started != round || !active)
        return;
    active = false;
    if (expired)
        expired();
}
