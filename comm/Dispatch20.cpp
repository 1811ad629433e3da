#include "Dispatch20.h"

#include "ByteHelpers.h"
#include "Frames.h"
#include "Globals.h"
#include "ReplyRecord.h"

namespace {
quint8 at(const QByteArray &f, int i)
{
    return quint8(f[i]);
}

// SDO answers that fetch the next in-system-programming segment.
bool isIspSegmentAnswer(const QByteArray &f)
{
    const quint32 id = ReplyRecord::BigEndian32(f, 4);
    if (at(f, 6) == 0x05 && (at(f, 7) == 0xF2 || at(f, 7) == 0xF6))
        return true;
    if (id == 0x582 && (at(f, 8) == 0x20 || at(f, 8) == 0x30))
        return true;
    static const QByteArray initiated = QByteArray::fromHex("60501F0100000000");
    return (id == 0x582 || id == 0x5F6) && f.mid(8, 8) == initiated;
}

// Transfer answers of the raw scheme: base - 1, base + 1 and base + 3 of each target base; only
// identifier bytes 2 and 3 count.
bool isTransferAnswer(const QByteArray &f)
{
    if (at(f, 6) != 0x00)
        return false;
    static const quint8 bases[] = {0x07, 0x17, 0x47, 0x57, 0x77, 0x87, 0x97};
    const quint8 low = at(f, 7);
    for (quint8 base : bases)
        if (low == base - 1 || low == base + 1 || low == base + 3)
            return true;
    return false;
}
} // namespace

Dispatch20::Dispatch20(QObject *parent, DispatchOwner *owner) : BaseDispatch(parent, owner)
{
    transferActive = false;
    ispArmed = false;
    bootSwitchSent = false;
    displayMode = false;
    frames.clear();
    sentIndex = 0;
    frameCount = 0;
}

void Dispatch20::GetResolve(QByteArray f)
{
    if (f.size() != Frames::Length20)
        return;
    if (frames.isEmpty())
        emit PostToConnectStatus();
    WriteDebugLog(2, FrameTraceLine(QStringLiteral("Recv: "), f));
    if (displayMode) {
        HandleVelkUpdate(f);
        return;
    }

    commandBytes = f.mid(1, 2);
    idBytes = f.mid(4, 4);
    dataBytes = f.mid(8, 8);
    const quint8 command = at(f, 1);
    const quint8 format = at(f, 2);

    // Adapter answers.
    switch (command) {
    case 0x29:
        if (at(f, 7) == 0x01) {
            emit PostCancleCaculateProtocalTimeOut();
            return;
        }
        break;
    case 0xE6:
    case 0x14:
        emit PostToUpdateWidget(ReplyRecord::MakeAdapterAnswer(command, format));
        return;
    case 0xE1:
    case 0xE3:
    case 0xE5:
        HandleFinishUpdate(idBytes, dataBytes);
        emit PostToUpdateWidget(ReplyRecord::Make(idBytes, dataBytes));
        return;
    case 0x20:
        emit PostToMainWindow(ReplyRecord::MakeMainWindow(command, format, idBytes, dataBytes));
        return;
    default:
        break;
    }

    if (format == 0x00 && command != 0x11)
        return;
    if (isIspSegmentAnswer(f)) {
        SendNextIspFrame();
        return;
    }
    if (command != 0x11)
        return;
    if (format == 0x01 && isTransferAnswer(f)) {
        HandleFinishUpdate(idBytes, dataBytes);
        emit PostToUpdateWidget(ReplyRecord::Make(idBytes, dataBytes));
        return;
    }
    if (HandleIspAnswer())
        return;
    RouteByIdentifier(f);
}

void Dispatch20::RouteByIdentifier(const QByteArray &f)
{
    using namespace Routing;
    const quint32 id = ReplyRecord::BigEndian32(f, 4);
    const auto &routes = NewAdapterRoutes();
    const auto it = routes.constFind(id);
    if (it == routes.constEnd())
        return;
    const Route &route = *it;

    const bool gateHolds = route.gate.IsNone() || CheckIdByte(at(f, 6), route.gate.normal, route.gate.shifted);
    quint8 gated = gateHolds ? route.gated : 0;
    switch (route.special) {
    case Special::NonEmptyLength:
        if (at(f, 16) == 0x00)
            gated = 0;
        break;
    case Special::UpdatePending: {
        // Every such frame uses up the flag, whether the gate held or not.
        const bool pending = UpdatePageReplyPending.exchange(false);
        if (gateHolds)
            gated = pending ? Update : Basic;
        break;
    }
    case Special::None:
        break;
    }
    Deliver(quint8(route.always | gated), ReplyRecord::Make(idBytes, dataBytes), f,
            ReplyRecord::MakeMainWindow(at(f, 1), at(f, 2), idBytes, dataBytes), dataBytes);
}

void Dispatch20::GetUpdateByteFromWidget(QByteArray)
{
    // The transfer sequencing prepares the queue here.
}
