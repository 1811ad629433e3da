/*
 * Gives a SearchCOM a thread of its own: StartScanning builds the pair, GetScanError relays its
 * errors, and the destructor ends both.
 */
#include "ManageScanningCOM.h"

#include "Globals.h"
#include "SearchCOM.h"

#include <QThread>

ManageScanningCOM::ManageScanningCOM(QObject *parent) : QObject(parent) {}

ManageScanningCOM::~ManageScanningCOM()
{
    if (!thread)
        return;
    if (scanner)
        scanner->SetSearchState(true);
    // quit() ends only the event loop and cannot interrupt a running slot, so wait() lasts until
    // that slot has returned.
    thread->quit();
    thread->wait();
    // The thread's own deferred deletion would need this thread's event loop; it may not run again.
    delete thread;
}

void ManageScanningCOM::StartScanning(std::shared_ptr<const PortLister> lister)
{
    if (scanner || thread)
        return;
    scanner = new SearchCOM(std::move(lister));
    thread = new QThread;
    scanner->moveToThread(thread);
    connect(thread, &QThread::finished, scanner.data(), &QObject::deleteLater);
    connect(scanner.data(), &SearchCOM::PostError, this, &ManageScanningCOM::GetScanError);
    thread->start(QThread::InheritPriority);
}

SearchCOM *ManageScanningCOM::GetSearchCOM() const
{
    return scanner.data();
}

void ManageScanningCOM::GetScanError(QString checkedPort)
{
    // The signal crosses threads and is queued, so the choice may have changed since it was
    // emitted.
    if (checkedPort == CurrentPortName())
        emit PostError();
}
