#include "Dispatch24.h"

#include "DispatchOwner.h"
#include "Frames.h"
#include "ReplyRecord.h"

namespace {
quint8 at(const QByteArray &f, int i)
{
    return quint8(f[i]);
}

bool isProbeAnswerIdentifier(const QByteArray &id)
{
    static const QByteArray accepted[] = {QByteArray::fromHex("FFFFFFFF"), QByteArray::fromHex("0000FFFF"),
                                          QByteArray::fromHex("FFFF0000")};
    for (const QByteArray &a : accepted)
        if (id == a)
            return true;
    return false;
}

// The old adapter's transfer answers: identifier bytes in the adapter's order, low byte first.
bool isTransferAnswer(const QByteArray &f)
{
    if (at(f, 5) != 0x00)
        return false;
    switch (at(f, 4)) {
    case 0x06: case 0x08: case 0x0A: case 0x86: case 0x88: case 0x8A:
        return true;
    default:
        return false;
    }
}
} // namespace

Dispatch24::Dispatch24(QObject *parent, DispatchOwner *owner) : BaseDispatch(parent, owner)
{
    frames.clear();
    sentIndex = 0;
    frameCount = 0;
}

void Dispatch24::GetResolve(QByteArray f)
{
    if (f.size() != Frames::Length24)
        return;
    if (frames.isEmpty())
        emit PostToConnectStatus();

    commandBytes = f.mid(1, 1);
    idBytes = f.mid(4, 4);
    dataBytes = f.mid(8, 8);
    const quint8 command = at(f, 1);

    if (command == 0xF1 && isProbeAnswerIdentifier(idBytes)) {
        emit PostCancleCaculateProtocalTimeOut();
        return;
    }
    if (command == 0xE1 || command == 0xE3 || command == 0xE5) {
        HandleFinishUpdate(idBytes, dataBytes);
        // Transfer answers keep the adapter's byte order; the update page reads both orders.
        emit PostToUpdateWidget(idBytes + dataBytes);
        return;
    }
    if (command != 0x20) {
        if (command == 0xF3)
            emit PostDongleFWToWidget(dataBytes);
        return;
    }
    if (isTransferAnswer(f)) {
        HandleFinishUpdate(idBytes, dataBytes);
        emit PostToUpdateWidget(idBytes + dataBytes);
        return;
    }

    const QByteArray id = Frames::Reversed(idBytes);
    const quint32 value = ReplyRecord::BigEndian32(id, 0);
    // A controller's boot loader or application coming up (boot-up or heartbeat): start it.
    if (value == 0x702 || value == 0x706) {
        if (owner)
            owner->WriteByteWithStr(value == 0x702 ? QStringLiteral("InitialISPNormal")
                                                   : QStringLiteral("InitialISPZellNormal"));
        return;
    }

    const auto &routes = Routing::OldAdapterRoutes();
    const auto it = routes.constFind(value);
    if (it == routes.constEnd())
        return;
    // The main window reads the new adapter's record; 0x11 there marks a CAN frame received, so the
    // window never takes it for the bit-rate answer (0x20, the old adapter's own code for CAN frames).
    Deliver(it->always, ReplyRecord::Make(id, dataBytes), f,
            ReplyRecord::MakeMainWindow(0x11, at(f, 2), id, dataBytes), dataBytes);
}

void Dispatch24::GetUpdateByteFromWidget(QByteArray)
{
    // The transfer sequencing prepares the queue here.
}
