/*
 * Each timer tick emits the unit's name, which the protocol object takes as the command to write.
 */
#include "WriteByteUnit.h"

#include "BaseProtocal.h"

#include <QTimer>

WriteByteUnit::WriteByteUnit(QString n, BaseContentWidgets *p, BaseProtocal *protocal)
    : QObject(protocal), timer(new QTimer(this)), page(p), name(std::move(n))
{
    connect(timer, &QTimer::timeout, this, &WriteByteUnit::TimeOut);
    if (protocal)
        connect(this, &WriteByteUnit::PostWriteByte, protocal, &BaseProtocal::WriteByteWithStr);
}

void WriteByteUnit::SetInterval(int ms)
{
    timer->setInterval(ms);
}

void WriteByteUnit::Start()
{
    // Set the interval first: a new QTimer has interval 0 and would fire on every pass of the
    // event loop.
    timer->start();
}

void WriteByteUnit::Stop()
{
    timer->stop();
}

bool WriteByteUnit::IsRunning() const
{
    return timer->isActive();
}

int WriteByteUnit::Interval() const
{
    return timer->interval();
}

void WriteByteUnit::TimeOut()
{
    emit PostWriteByte(name);
}
