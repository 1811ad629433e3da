#include "Dispatch24.h"

#include "DispatchOwner.h"
#include "Frames.h"
#include "Globals.h"
#include "ReplyRecord.h"

#include <iterator>

namespace {
quint8 at(const QByteArray &f, int i)
{
    return quint8(f[i]);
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
// The old adapter's target bytes: chunk frames carry them in byte 2, and the targets answer with
// target - 1 (re-send), target + 1 (next) or target + 3 (finished) in the low identifier byte.
constexpr quint8 targetBases[] = {0x07, 0x17, 0x27, 0x37, 0x87};

// The target byte of each update kind; the old adapter knows kinds 0 to 5 only.
constexpr quint8 targetByKind[] = {
    0x07,   // 0 motor controller
    0x17,   // 1 battery
    0x27,   // 2 the adapter itself
    0x37,   // 3 BLE module
    0x37,   // 4 display
    0x87,   // 5 other node
};

quint8 targetByte(int kind)
{
    return kind >= 0 && kind < int(std::size(targetByKind)) ? targetByKind[kind] : 0x00;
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
    SignAnswer();

    commandBytes = f.mid(1, 1);
    idBytes = f.mid(4, 4);
    dataBytes = f.mid(8, 8);
    const quint8 command = at(f, 1);

    if (Frames::IsOldProbeAnswer(f)) {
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
    const quint32 value = Frames::ReadBigEndian32(id, 0);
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

QByteArray Dispatch24::CreateChunkFrame(QByteArray chunk)
{
    const quint8 target = targetByte(UpdateTargetKind);
    if (target == 0x00)
        return QByteArray();
    QByteArray f = Frames::Envelope(Frames::Length24, 0xE2);
    f[2] = char(target);
    // A short last chunk goes out padded with zero bytes.
    f.replace(6, 16, Frames::Fit(chunk, 16));
    Frames::Seal(f);
    return f;
}

void Dispatch24::GetUpdateByteFromWidget(QByteArray byte)
{
    const int kind = UpdateTargetKind;
    BeginTransfer(kind);
    if (targetByte(kind) == 0x00) {
        // Chunks without a target byte would reach no device, or the wrong one.
        FailTransfer(FailNoTarget, QByteArray(),
                     QStringLiteral("The old adapter has no transfer target for update kind %1; nothing was sent.").arg(kind));
        return;
    }
    for (int p = 0; p < byte.size(); p += 16)
        frames.append(CreateChunkFrame(byte.mid(p, 16)));
    frameCount = frames.size();
    // Nothing goes out yet: the target's re-send answer to the erase fetches the first frame.
    AwaitAnswer(RawEraseMs);
}

void Dispatch24::HandleFinishUpdate(QByteArray id, QByteArray data)
{
    if (id.isEmpty())
        return;
    // The identifier stands least significant byte first: its first byte is the answer. A
    // finished answer gives no signal: the page reads the end from the answer record itself.
    StepRawTransfer(ClassifyRawAnswer(quint8(id.at(0)), targetBases), data, QStringLiteral("InitialFinishUpdate24"));
}
