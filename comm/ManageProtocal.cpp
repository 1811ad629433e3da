#include "ManageProtocal.h"

#include "BaseContentWidgetsPtr.h"
#include "Protocal20.h"
#include "Protocal24.h"

#include <QThread>

ManageProtocal::ManageProtocal(QObject *parent) : QObject(parent)
{
    // The polling-unit signals carry page pointers to the worker thread.
    RegisterBaseContentWidgetsMetaType();
}

ManageProtocal::~ManageProtocal()
{
    RetireThread();
    // The program ends: every worker thread is waited for. Every slot of a protocol object returns
    // within about a second, so these waits end. The thread objects go now, since their deferred
    // deletion needs an event loop that may not run again.
    for (const QPointer<QThread> &t : qAsConst(retiring)) {
        if (!t)
            continue;
        t->wait();
        delete t.data();
    }
}

void ManageProtocal::RetireThread()
{
    if (!thread)
        return;
    QThread *old = thread;
    BaseProtocal *object = protocal.data();
    thread = nullptr;
    protocal.clear();
    if (object)
        disconnect(this, nullptr, object, nullptr);
    if (old == waiting) {
        // Never started: nothing runs in it.
        waiting = nullptr;
        delete object;
        delete old;
        return;
    }
    retiring.removeAll(QPointer<QThread>());
    retiring.append(old);
    connect(old, &QThread::finished, old, &QObject::deleteLater);
    if (old->isFinished())
        return;
    ++ending;
    // Reported on this thread once the old one has ended (its object let go of the port then).
    connect(old, &QThread::finished, this, [this] {
        --ending;
        StartWaiting();
    });
    old->quit();
}

void ManageProtocal::StartWaiting()
{
    if (ending > 0 || !waiting)
        return;
    QThread *next = waiting;
    waiting = nullptr;
    next->start(QThread::InheritPriority);
    emit PostProtocalStarted();
}

void ManageProtocal::CreateProtocal(int kind)
{
    RetireThread();

    BaseProtocal *object = nullptr;
    if (kind == NewAdapter)
        object = new Protocal20;
    else if (kind == OldAdapter)
        object = new Protocal24;
    if (!object)
        return;

    thread = new QThread;
    protocal = object;
    object->moveToThread(thread);
    connect(thread, &QThread::finished, object, &QObject::deleteLater);
    connect(thread, &QThread::finished, object, &BaseProtocal::ReleaseProtocal);
    connect(this, &ManageProtocal::PostInitial, object, &BaseProtocal::Initial);
    connect(this, &ManageProtocal::PostConnect, object, &BaseProtocal::Connect);
    connect(this, &ManageProtocal::PostDisConnect, object, &BaseProtocal::DisConnect);
    // Initial waits in the new thread's queue until the thread runs.
    emit PostInitial();
    waiting = thread;
    StartWaiting();
}

BaseProtocal *ManageProtocal::GetProtocal() const
{
    return protocal.data();
}
