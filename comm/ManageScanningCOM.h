#pragma once
// Owns the port scanner and its thread.

#include "PortLister.h"

#include <QObject>
#include <QPointer>
#include <memory>

class QThread;
class SearchCOM;

class ManageScanningCOM : public QObject
{
    Q_OBJECT
public:
    explicit ManageScanningCOM(QObject *parent = nullptr);
    ~ManageScanningCOM() override;

    // Creates the scanner and its thread once and starts the thread; the loop itself starts on the
    // scanner's StartSearchCOM. A lister replaces the system's (tests).
    void StartScanning(std::shared_ptr<const PortLister> lister = nullptr);
    SearchCOM *GetSearchCOM() const;

signals:
    // The scanner's error, passed on only while the port it was computed against is still the chosen
    // one: an error from a cycle that read an older choice must not undo a newer successful connect.
    void PostError();

private slots:
    void GetScanError(QString checkedPort);

private:
    QPointer<SearchCOM> scanner;
    QThread *thread = nullptr;
};
