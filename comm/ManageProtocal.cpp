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
    EndThread();
}

void ManageProtocal::EndThread()
{
    if (!thread)
        return;
    // Every slot of a protocol object returns within about a second, so this wait ends.
    thread->quit();
    thread->wait();
    // The protocol object went with the thread's finish; the thread object itself goes now, since
    // its deferred deletion needs an event loop that may not run again.
    delete thread;
    thread = nullptr;
    protocal.clear();
}

void ManageProtocal::CreateProtocal(int kind)
{
    EndThread();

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
    thread->start(QThread::InheritPriority);
    emit PostInitial();
}

BaseProtocal *ManageProtocal::GetProtocal() const
{
    return protocal.data();
}
