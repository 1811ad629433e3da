/*
 * Runs the serial link to the adapter that speaks 24-byte frames. Initial must run before Connect,
 * since it supplies the deframer and dispatcher and hooks up the port's readyRead. Connect opens
 * the port and, on request, sends a probe and starts a timer for the answer. Named commands get
 * the suffix "24" and are dropped when no frame can be built for them.
 */
#include "Protocal24.h"

#include "ByteHelpers.h"
#include "Dispatch24.h"
#include "NamedCommand.h"
#include "Resolve.h"

#include <QSerialPort>
#include <QTimer>

Protocal24::Protocal24(QObject *parent) : BaseProtocal(QStringLiteral("Old Dongle"), parent) {}

QString Protocal24::CanBaudLabel(const QString &code)
{
    // The old adapter has no 1 Mbit/s entry.
    static const char *const labels[][2] = {{"00", "100K BPS"}, {"01", "125K BPS"}, {"02", "250K BPS"}, {"03", "500K BPS"}};
    for (const auto &row : labels)
        if (code == QLatin1String(row[0]))
            return QString::fromLatin1(row[1]);
    return QStringLiteral("UnKnow");
}

void Protocal24::Initial()
{
    WriteDebugLog(1, QStringLiteral("Protocal24"));
    InitialWith(new Resolve24(this), new Dispatch24(this, this));
    connect(port, &QSerialPort::readyRead, this, &Protocal24::GetRecv);
}

void Protocal24::Connect(bool check)
{
    if (!OpenWithCurrentSettings(&Protocal24::CanBaudLabel))
        return;
    if (!check)
        return;
    // This name is passed whole, without the "24" suffix that the named-command methods append.
    const QByteArray probe = BuildFrameByMethod(QStringLiteral("CheckOldPermission"));
    if (!probe.isEmpty())
        WriteToPort(probe, false);
    // The timer starts even when no probe frame was built, so the probe window runs out in either
    // case.
    protocolTimer->start(ProbeWindowMs);
}

void Protocal24::WriteByteWithStr(QString str)
{
    // A "-BRAVIK" name finds no builder: the old adapter has no second controller.
    const QByteArray frame = BuildFrameByMethod(str + QLatin1String("24"));
    if (!frame.isEmpty())
        WriteToPort(frame, false);
}

void Protocal24::WriteByteWithStrOneParameter(QString str, QByteArray para1)
{
    const QByteArray frame = BuildFrameByMethod(str + QLatin1String("24"), para1);
    if (!frame.isEmpty())
        WriteToPort(frame, false);
}

void Protocal24::WriteByte(QByteArray byte)
{
    WriteToPort(byte, false);
}

void Protocal24::ReConnectWithDongle(QString funcName, QByteArray byte)
{
    if (!port)
        return;
    // QSerialPort refuses to open a port that is already open, so it is closed first.
    if (port->isOpen())
        port->close();
    if (!port->open(QIODevice::ReadWrite))
        return;
    if (!funcName.isEmpty())
        WriteByteWithStrOneParameter(funcName, byte);
}

void Protocal24::GetRecv()
{
    ReadPortIntoResolve();
}
