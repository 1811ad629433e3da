#pragma once
// What a router needs of its protocol object: the three write operations, called directly on the
// worker thread while it drives a transfer or answers a boot-up.

#include <QByteArray>
#include <QtGlobal>
#include <QString>

class DispatchOwner
{
public:
    virtual ~DispatchOwner() = default;
    virtual void WriteByte(QByteArray byte) = 0;
    virtual void WriteByteWithStr(QString str) = 0;
    virtual void WriteByteWithStrOneParameter(QString str, QByteArray para1) = 0;
    // A frame of the update run numbered run (UpdateRunNumber when the router took the image): as
    // WriteByte, except that a frame still waiting at the port when that run ends is not written.
    virtual void WriteRunFrame(QByteArray frame, quint32 run)
    {
        Q_UNUSED(run)
        WriteByte(frame);
    }
};
