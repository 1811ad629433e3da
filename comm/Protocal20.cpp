/*
 * Runs the serial link to the adapter that speaks 20-byte frames. Initial has to come first: it
 * gives the base class its deframer and dispatcher, then ties the port's readyRead to GetRecv.
 * Connect opens the port and at once sends the stored CAN bit rate. Named commands meet in
 * SendByName, which builds the frame, redirects it to the second controller if asked, and writes
 * it, while WriteByte sends a finished frame as it is.
 */
#include "Protocal20.h"

#include "ByteHelpers.h"
#include "Dispatch20.h"
#include "Frames.h"
#include "Globals.h"
#include "NamedCommand.h"
#include "Resolve.h"
#include "SerialSettings.h"

#include <QSerialPort>
#include <QThread>

Protocal20::Protocal20(QObject *parent) : BaseProtocal(QStringLiteral("New Dongle"), parent) {}

QString Protocal20::CanBaudLabel(const QString &code)
{
    static const char *const labels[][2] = {
        {"00", "100K BPS"}, {"01", "125K BPS"}, {"02", "250K BPS"}, {"03", "500K BPS"}, {"04", "1M BPS"}};
    for (const auto &row : labels)
        if (code == QLatin1String(row[0]))
            return QString::fromLatin1(row[1]);
    return QStringLiteral("UnKnow");
}

// Works in place on the identifier's two low bytes. Identifier 0x285 (02 85) becomes 02 A5, and
// 0x18A (01 8A) becomes 11 8A. A frame of the wrong length is left untouched.
bool Protocal20::ShiftToSecondController(QByteArray &f)
{
    if (f.size() != Frames::Length20)
        return false;
    const quint8 b6 = quint8(f[6]);
    const quint8 b7 = quint8(f[7]);
    if (b6 == 0x02 && b7 >= 0x80 && b7 <= 0x9F)
        f[7] = char(quint8(b7 + 0x20));
    else
        f[6] = char(quint8(b6 + 0x10));
    // The sum covers bytes 0 to 17, so it must be taken after the identifier has changed; with the
    // old sum the frame would fail a check like the one in BaseResolve.
    f[18] = CalculateSum8(f.left(18)).at(0);
    return true;
}

void Protocal20::Initial()
{
    WriteDebugLog(1, QStringLiteral("Protocal20"));
    InitialWith(new Resolve20(this), new Dispatch20(this, this));
    connect(port, &QSerialPort::readyRead, this, &Protocal20::GetRecv);
}

void Protocal20::Connect(bool)
{
    if (!OpenWithCurrentSettings(&Protocal20::CanBaudLabel))
        return;
    WriteByteWithStrOneParameter(QStringLiteral("SetBaudRate"), CurrentSerialSetting().canBaudCode);
}

void Protocal20::SeeUnframed(const QByteArray &bytes)
{
    // An old adapter that answers its probe only after the probe's window answers here, in its own
    // frames: its answer tells the window to go back to it.
    if (!olderFrames) {
        // Created on the first stray bytes and kept, so an answer split over several deliveries
        // can still be pieced together in its buffer.
        olderFrames = new Resolve24(this);
        connect(olderFrames, &BaseResolve::PostToDispatch, this, [this](QByteArray frame) {
            if (Frames::IsOldProbeAnswer(frame))
                emit PostProbeAnsweredLate();
        });
    }
    olderFrames->GetRecvByte(bytes);
}

void Protocal20::SendByName(const QString &str, const QByteArray *parameter, const QString &prefix)
{
    // "SetBaudRate" becomes method "SetBaudRate20"; a name with "-BRAVIK" loses that part, gets
    // the same suffix and is marked for shifting. Another word after the dash ends the call with
    // nothing sent.
    const QStringList parts = str.split(QLatin1Char('-'), Qt::KeepEmptyParts);
    bool shift = false;
    QString method;
    if (parts.size() == 1) {
        method = str + QLatin1String("20");
    } else if (parts.at(1) == QLatin1String("BRAVIK")) {
        method = parts.at(0) + QLatin1String("20");
        shift = true;
    } else {
        return;
    }
    QByteArray frame = parameter ? BuildFrameByMethod(method, *parameter) : BuildFrameByMethod(method);
    if (frame.isEmpty() || !port)
        return;
    // The shift comes after building because the builders are asked for the plain method name and
    // know nothing of the second controller.
    if (shift) {
        if (!ShiftToSecondController(frame))
            return;
    } else if (!prefix.isEmpty() && DebugLogWanted(2)) {
        WriteDebugLog(2, FrameTraceLine(prefix, frame));
    }
    WriteToPort(frame, true);
}

void Protocal20::WriteByteWithStr(QString str)
{
    // Read commands the new adapter's devices do not answer.
    if (str == QLatin1String("InitialRDPeriodicalFrame") || str == QLatin1String("InitialRDWarrning"))
        return;
    SendByName(str, nullptr, QStringLiteral("SendWithStr: "));
}

void Protocal20::WriteByteWithStrOneParameter(QString str, QByteArray para1)
{
    SendByName(str, &para1, QStringLiteral("SendWithStrOneParam: "));
}

void Protocal20::WriteByte(QByteArray byte)
{
    if (!port)
        return;
    if (DebugLogWanted(2))
        WriteDebugLog(2, FrameTraceLine(QStringLiteral("Send: "), byte));
    WriteToPort(byte, true);
}

// Blocks the calling thread for about a second in all. With a command name it sends that command
// on the reopened port; with an empty name it disconnects instead. If the port can't be reopened,
// neither happens.
void Protocal20::ReConnectWithDongle(QString funcName, QByteArray byte)
{
    if (!port)
        return;
    if (port->isOpen())
        port->close();
    // The adapter needs a moment after an update before it takes the port again.
    QThread::msleep(500);
    if (!port->open(QIODevice::ReadWrite))
        return;
    QThread::msleep(500);
    if (funcName.isEmpty()) {
        DisConnect();
        return;
    }
    SendByName(funcName, &byte, QString());
}

void Protocal20::GetRecv()
{
    ReadPortIntoResolve();
}
