#pragma once
// A wait for one answer of the device, with a time limit. It counts from when its question has
// left the paced sender (StartWhenSent queues the start right behind the question) or from now
// (Start: a watch restarted on progress). Running out is handed on through the paced sender like a
// reply (PacedSender::Hold): an answer that came before it, and is still kept behind a sequence,
// is handled first and stops the wait, so an answer that came in time is never reported missing.
//
// IsActive is true from the start until Stop, or until the running out has been handled: an
// answer counts while it is true. A restart or Stop voids a running out still kept. The receiver's
// reset drops the start still queued (PacedSender::Cancel of the receiver), and so does the end of
// the connection: a wait whose start is dropped is stopped, never left active with no question on
// its way. GUI thread only.

#include <QObject>
#include <QPointer>
#include <functional>

class QTimer;

class AnswerWait : public QObject
{
    Q_OBJECT
public:
    // receiver: the object whose replies the running out lines up with; it owns the wait. expired
    // runs when the wait has run out and its turn has come.
    AnswerWait(QObject *receiver, std::function<void()> expired);

    void Start(int ms);
    void StartWhenSent(int ms);
    void Stop();
    bool IsActive() const { return active; }
    // The time limit of the last start (tests).
    int Interval() const { return intervalMs; }

private:
    void RanOut(quint64 round);

    QPointer<QObject> receiver;
    std::function<void()> expired;
    QTimer *timer;
    quint64 round = 0;
    int intervalMs = 0;
    bool active = false;
};
