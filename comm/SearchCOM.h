#pragma once
// The port scanner: lists the serial ports once a second on its own thread, reports the list and
// reports an error when there is no port or the chosen port is missing.

#include "PortLister.h"

#include <QMutex>
#include <QObject>
#include <QStringList>
#include <QWaitCondition>
#include <atomic>
#include <memory>

class SearchCOM : public QObject
{
    Q_OBJECT
public:
    // The USB serial number of the adapter's ports, for the adapter-only filter.
    static QString AdapterSerialNumber() { return QStringLiteral("00000QUVECAN"); }

    explicit SearchCOM(std::shared_ptr<const PortLister> lister = nullptr, QObject *parent = nullptr);

    // The pause before each cycle (one second; tests shorten it).
    void SetCycleInterval(int ms) { intervalMs = ms; }

signals:
    void PostAvailableComList(QStringList name);
    // The cycle's error, with the chosen port name it was computed against, so that the receiver can
    // drop an error that a newer choice has overtaken.
    void PostError(QString checkedPort);

public slots:
    // Called directly from the GUI thread (the loop holds the scanner thread). true also wakes a
    // sleeping cycle, so that a close is quick.
    void SetSearchState(bool isStop);
    void StartSearchCOM();

private:
    // One cycle after the pause; false when the stop flag ended it.
    void RunCycle();
    // Waits up to the interval; true when woken by the stop flag.
    bool Pause();

    QStringList lastList;
    std::atomic<bool> stop{false};
    std::shared_ptr<const PortLister> lister;
    int intervalMs = 1000;
    QMutex pauseLock;
    QWaitCondition wake;
};
