#pragma once
// What a router needs of its protocol object: the three write operations, called directly on the
// worker thread while it drives a transfer or answers a boot-up.

#include <QByteArray>
#include <QString>

class DispatchOwner
{
public:
    virtual ~DispatchOwner() = default;
    virtual void WriteByte(QByteArray byte) = 0;
    virtual void WriteByteWithStr(QString str) = 0;
    virtual void WriteByteWithStrOneParameter(QString str, QByteArray para1) = 0;
};
