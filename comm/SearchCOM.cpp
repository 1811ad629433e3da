/*
 * Scans the serial ports in a loop until told to stop. Each round first waits out the interval,
 * then reads the port list, applies the adapter filter if it is on, and reports by signals. The
 * stop flag, guarded by the pause lock, is what ends both the wait and the loop.
 */
#include "SearchCOM.h"

#include "Globals.h"

#include <QDeadlineTimer>

SearchCOM::SearchCOM(std::shared_ptr<const PortLister> l, QObject *parent)
    : QObject(parent), lister(l ? std::move(l) : std::make_shared<SystemPortLister>())
{
}

void SearchCOM::SetSearchState(bool isStop)
{
    QMutexLocker locker(&pauseLock);
    stop = isStop;
    if (isStop)
        wake.wakeAll();
}

bool SearchCOM::Pause()
{
    QMutexLocker locker(&pauseLock);
    // A fixed deadline keeps a spurious wake-up from starting the interval again.
    QDeadlineTimer deadline(intervalMs);
    while (!stop) {
        if (!wake.wait(&pauseLock, deadline))
            break;   // the interval passed
    }
    return stop;
}

void SearchCOM::StartSearchCOM()
{
    while (!stop) {
        if (Pause())
            return;
        RunCycle();
    }
}

void SearchCOM::RunCycle()
{
    lastList.clear();
    const QString chosen = CurrentPortName();
    const QList<PortEntry> ports = lister->AvailablePorts();
    if (ports.isEmpty()) {
        // The dialog keeps showing the previous list.
        emit PostError(chosen);
        return;
    }
    const bool filter = AdapterPortFilter;
    bool found = false;
    for (const PortEntry &port : ports) {
        if (filter && port.serialNumber != AdapterSerialNumber())
            continue;
        lastList.append(port.name);
        if (port.Matches(chosen))
            found = true;
    }
    // A chosen port that the filter left out counts as missing too. The remaining list is still
    // sent.
    if (!found)
        emit PostError(chosen);
    emit PostAvailableComList(lastList);
}
