/*
 * Applies one transfer target's faults to its outgoing answers. A derived target numbers each data
 * frame with CountDataFrame and passes that number to Answer, which withholds, damages or repeats
 * the frame before it reaches the context. Other threads read copies through Locked, while the
 * protected methods expect the lock to be held already. Restart keeps the knobs and the events.
 */
#include "TransferFaults.h"

namespace sim {

void TransferTargetBase::SetFaults(const TransferFaults &f)
{
    QMutexLocker l(&lock);
    faults = f;
}

TransferFaults TransferTargetBase::Faults() const { return Locked(faults); }

QByteArray TransferTargetBase::Image() const { return Locked(image); }

int TransferTargetBase::DataFrames() const { return Locked(dataFrames); }

QStringList TransferTargetBase::Events() const { return Locked(events); }

int TransferTargetBase::CountDataFrame()
{
    const int n = ++dataFrames;
    // Latches: once set, every Answer stays silent until Restart, whatever the knob says later.
    if (faults.silentFromFrame > 0 && n >= faults.silentFromFrame)
        silenced = true;
    return n;
}

void TransferTargetBase::Answer(SimContext &c, int frame, QByteArray f)
{
    if (silenced) {
        c.Note(Name() + QStringLiteral(": silent, nothing sent"));
        return;
    }
    if (frame > 0 && frame == faults.dropAnswerAt) {
        Event(c, QStringLiteral("answer to data frame %1 withheld").arg(frame));
        return;
    }
    // Runs before the send, so a frame also due for duplication goes out damaged twice.
    if (frame > 0 && frame == faults.corruptAnswerAt && f.size() > 8) {
        f[8] = char(f.at(8) ^ 0xFF);
        Event(c, QStringLiteral("answer to data frame %1 corrupted").arg(frame));
    }
    c.SendFrame(f);
    if (frame > 0 && frame == faults.duplicateAnswerAt) {
        Event(c, QStringLiteral("answer to data frame %1 sent twice").arg(frame));
        c.SendFrame(f);
    }
}

void TransferTargetBase::Event(SimContext &c, const QString &text)
{
    events << text;
    c.Note(Name() + QStringLiteral(": ") + text);
}

void TransferTargetBase::Restart()
{
    image.clear();
    dataFrames = 0;
    silenced = false;
}

} // namespace sim
