#include "FaultLogRetrieval.h"

FaultLogRetrieval::Step FaultLogRetrieval::Finish(End end)
{
    active = false;
    Step step;
    step.end = end;
    return step;
}

FaultLogRetrieval::Step FaultLogRetrieval::Start(qint64 announced)
{
    records.clear();
    consecutiveTimeouts = 0;
    totalTimeouts = 0;
    count = 0;
    if (announced < 0 || announced > MaxRecords)
        return Finish(End::BadCount);
    if (announced == 0)
        return Finish(End::NoData);
    active = true;
    count = int(announced);
    Step step;
    step.requests << 0;
    step.startTimer = true;
    step.progress = 0;
    return step;
}

FaultLogRetrieval::Step FaultLogRetrieval::Record(const QByteArray &record)
{
    // A stray record, or one late after the end, belongs to nothing.
    if (!active) {
        Step step;
        step.end = End::Ignored;
        return step;
    }
    consecutiveTimeouts = 0;
    records.append(record.left(8));
    if (records.size() >= count) {
        Step step = Finish(End::Export);
        step.progress = records.size();
        return step;
    }
    Step step;
    step.progress = records.size();
    // The batch is complete once the list reaches the next multiple of four: ask for the next one.
    if (records.size() % BatchSize == 0)
        step.requests << quint32(records.size());
    step.startTimer = true;
    return step;
}

FaultLogRetrieval::Step FaultLogRetrieval::Timeout()
{
    if (!active) {
        Step step;
        step.end = End::Ignored;
        return step;
    }
    ++consecutiveTimeouts;
    ++totalTimeouts;
    if (consecutiveTimeouts >= MaxConsecutiveTimeouts || totalTimeouts >= MaxTotalTimeouts)
        return Finish(End::Timeout);
    // An incomplete batch is dropped and asked for again, so a lost record costs at most its batch.
    const int kept = records.size() - records.size() % BatchSize;
    Step step;
    if (kept != records.size()) {
        records.erase(records.begin() + kept, records.end());
        step.progress = kept;
    }
    step.requests << quint32(kept);
    step.startTimer = true;
    return step;
}
