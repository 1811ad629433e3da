#pragma once
// A polling unit: re-sends one read command at a fixed interval while its page wants live values.
// Lives on the worker thread as a child of the protocol object.

#include "BaseContentWidgetsPtr.h"

#include <QObject>
#include <QString>

class BaseProtocal;
class QTimer;

class WriteByteUnit : public QObject
{
    Q_OBJECT
public:
    WriteByteUnit(QString name, BaseContentWidgets *page, BaseProtocal *protocal);

    void SetInterval(int ms);   // a running timer restarts with the new interval
    void Start();
    void Stop();
    QString GetName() const { return name; }
    BaseContentWidgets *GetWidget() const { return page; }
    bool IsRunning() const;
    int Interval() const;

signals:
    void PostWriteByte(QString funcName);

public slots:
    void TimeOut();

private:
    QTimer *timer;
    BaseContentWidgets *page;
    QString name;
};
