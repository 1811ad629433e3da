#pragma once
// Owns the current protocol object and its worker thread, and replaces both when the adapter
// generation changes.

#include <QList>
#include <QObject>
#include <QPointer>

class BaseProtocal;
class QThread;

class ManageProtocal : public QObject
{
    Q_OBJECT
public:
    enum Kind { NewAdapter = 0, OldAdapter = 1 };

    explicit ManageProtocal(QObject *parent = nullptr);
    ~ManageProtocal() override;

    // Builds a new thread and protocol object of the kind and starts Initial there; the previous
    // protocol object is cut off at once and its thread asked to end (it lets go of the port and
    // goes with it). Nothing here waits: when the previous thread is still running, the new one
    // starts once it has ended, so that the two never hold the port at once. Other kinds leave
    // the manager without a protocol object.
    void CreateProtocal(int kind);
    BaseProtocal *GetProtocal() const;
    // The current protocol object's thread has been started (it may still wait for an earlier one
    // to end, which is not counted as started).
    bool IsProtocalStarted() const { return thread && thread != waiting; }

signals:
    // The current protocol object's thread was started just now; its Initial runs next.
    void PostProtocalStarted();
    void PostInitial();
    void PostConnect(bool check);
    void PostDisConnect();

private:
    // Asks the current thread to end without waiting for it; it is deleted once it has ended. A
    // thread that never started goes at once, with its object.
    void RetireThread();
    // Starts the thread that waits for the ended ones, once none is left running.
    void StartWaiting();

    QPointer<BaseProtocal> protocal;
    QThread *thread = nullptr;
    // The current thread, not started yet because an earlier one is still ending.
    QThread *waiting = nullptr;
    // Threads asked to end whose end has not been reported yet.
    int ending = 0;
    // Threads asked to end; the manager's own end waits for them.
    QList<QPointer<QThread>> retiring;
};
