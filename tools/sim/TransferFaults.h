#pragma once
// What the firmware-transfer targets share: their own fault knobs, counted in the data frames
// they receive, the image they reassemble and a lock, since a test reads their state from its own
// thread while the simulator's thread drives them.

#include "TransferTarget.h"

#include <QByteArray>
#include <QMutex>
#include <QStringList>

namespace sim {

// Knobs of one transfer target. Data frames (raw chunks, SDO download segments, display image
// frames) are numbered from 1 as the target receives them; each knob acts once, at its frame;
// 0 turns it off. They come on top of the simulator's own knobs (Faults), which count every answer.
struct TransferFaults {
    int dropAnswerAt = 0;           // withhold the answer to data frame N (the data are kept)
    int duplicateAnswerAt = 0;      // send the answer to data frame N twice
    int corruptAnswerAt = 0;        // send the answer to data frame N with data byte 0 changed, sum left wrong
    int corruptDataAt = 0;          // keep data frame N with its first byte changed (the image check fails)
    int resendAt = 0;               // raw target: answer data frame N with re-send and drop its chunk
    int abortAtSegment = 0;         // CANopen node: answer segment N with an SDO abort; the download ends
    int wrongToggleAtSegment = 0;   // CANopen node: answer segment N with the other toggle
    int silentFromFrame = 0;        // from data frame N on, send nothing at all (heartbeats included)
    int eraseFailed = 0;            // raw target: answer the erase with its error status (data byte 1 = 1), take no chunk
};

class TransferTargetBase : public TransferTarget
{
public:
    void SetFaults(const TransferFaults &faults);
    TransferFaults Faults() const;
    // The image as reassembled so far.
    QByteArray Image() const;
    // Data frames received.
    int DataFrames() const;
    // What the target did, in order (also written to the capture as notes).
    QStringList Events() const;

protected:
    // A copy of a field, read under the lock (the accessors for other threads).
    template <typename T> T Locked(const T &field) const
    {
        QMutexLocker l(&lock);
        return field;
    }
    // Counts a data frame and returns its number; from silentFromFrame on the target goes quiet.
    // The caller holds the lock.
    int CountDataFrame();
    // Sends a whole frame through the knobs of data frame `frame` (0: not an answer to a data
    // frame, only silence applies). The caller holds the lock.
    void Answer(SimContext &c, int frame, QByteArray wireFrame);
    // Notes what happened in the capture and in Events(). The caller holds the lock.
    void Event(SimContext &c, const QString &text);
    // Clears the image, the counters and the silence for a new transfer. The caller holds the lock.
    void Restart();

    mutable QMutex lock;
    TransferFaults faults;
    QByteArray image;
    int dataFrames = 0;
    bool silenced = false;
    QStringList events;
};

} // namespace sim
