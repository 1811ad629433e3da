#pragma once
// FaultLogRetrieval: the state of reading a battery's fault log, record by record, in batches of
// four. It decides only: the page feeds it the battery's answers and its own time-outs and carries
// out the step it returns (requests, the record timer, progress, the end).
//
// A retrieval is active from a usable record count until the list is complete, the battery stays
// silent, the retries run out or the page cancels it; answers outside it change nothing.

#include <QByteArray>
#include <QList>

class FaultLogRetrieval
{
public:
    static constexpr int BatchSize = 4;
    // Consecutive time-outs without a record that end the retrieval.
    static constexpr int MaxConsecutiveTimeouts = 20;
    // Time-outs over the whole retrieval: a battery that keeps answering a record now and then
    // but never completes a batch ends as well.
    static constexpr int MaxTotalTimeouts = 200;
    // At most one sheet of records below the header row.
    static constexpr qint64 MaxRecords = 1048575;

    enum class End {
        None,       // still retrieving
        Export,     // the list holds the announced count: write the workbook
        Timeout,    // no record for too long, or too many retries
        NoData,     // the battery holds no record
        BadCount,   // a negative or absurd count
        Ignored,    // the answer belongs to no retrieval
    };

    struct Step {
        QList<quint32> requests;    // first record index of each batch to ask for, in order
        bool startTimer = false;    // (re)start the record time-out
        int progress = -1;          // records held, when it changed
        End end = End::None;
    };

    // The battery announced its record count; a running retrieval starts over.
    Step Start(qint64 count);
    Step Record(const QByteArray &record);
    Step Timeout();
    // The page stops the retrieval: later answers belong to nothing.
    void Cancel() { active = false; }

    bool Active() const { return active; }
    int Count() const { return count; }
    const QList<QByteArray> &Records() const { return records; }

private:
    Step Finish(End end);

    bool active = false;
    int count = 0;
    int consecutiveTimeouts = 0;
    int totalTimeouts = 0;
    QList<QByteArray> records;
};
