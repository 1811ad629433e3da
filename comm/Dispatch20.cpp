#include "Dispatch20.h"

#include "ByteHelpers.h"
#include "DispatchOwner.h"
#include "Frames.h"
#include "Globals.h"
#include "InstallSettings.h"
#include "NamedCommand.h"
#include "ReplyRecord.h"

#include <iterator>

namespace {
quint8 at(const QByteArray &f, int i)
{
    return quint8(f[i]);
}

// SDO answers that fetch the next in-system-programming segment.
bool isIspSegmentAnswer(const QByteArray &f)
{
    const quint32 id = Frames::ReadBigEndian32(f, 4);
    if (at(f, 6) == 0x05 && (at(f, 7) == 0xF2 || at(f, 7) == 0xF6))
        return true;
    if (id == 0x582 && (at(f, 8) == 0x20 || at(f, 8) == 0x30))
        return true;
    static const QByteArray initiated = QByteArray::fromHex("60501F0100000000");
    return (id == 0x582 || id == 0x5F6) && f.mid(8, 8) == initiated;
}

// The raw targets' bases: each answers with base - 1 (re-send), base + 1 (next) or base + 3 (finished)
// in the last identifier byte.
constexpr quint8 rawBases[] = {0x07, 0x17, 0x47, 0x57, 0x77, 0x87, 0x97};

// Transfer answers of the raw scheme; only identifier bytes 2 and 3 count.
bool isTransferAnswer(const QByteArray &f)
{
    return at(f, 6) == 0x00 && BaseDispatch::ClassifyRawAnswer(at(f, 7), rawBases) != BaseDispatch::RawAnswer::None;
}

// --- firmware transfer --------------------------------------------------------------------------

// The raw target byte of each update kind (the last identifier byte of its chunk frames); 0 where
// the kind is not updated by raw chunks.
constexpr quint8 rawTargetByKind[] = {
    0x07,          // 0 motor controller
    0x47,          // 1 battery
    0xE2,          // 2 the adapter itself, which also takes command code 0xE2
    0x57,          // 3 BLE module
    0x77,          // 4 display
    0x87,          // 5 other node
    0x97,          // 6 Q4Q node
    0x00, 0x00, 0x00,   // 7 to 9: in-system programming
    0x17,          // 10 battery (old)
    0x00,          // 11 Velk display: its own update protocol
    0x00,          // 12 in-system programming
    0x87,          // 13 second battery
};

quint8 rawTarget(int kind)
{
    return kind >= 0 && kind < int(std::size(rawTargetByKind)) ? rawTargetByKind[kind] : 0x00;
}

// The kinds updated by in-system programming, as bits for the answer table.
enum IspKindBit : quint8 { K7 = 0x01, K8 = 0x02, K9 = 0x04, K12 = 0x08 };

struct IspKind {
    int kind;
    IspKindBit bit;
    quint8 node;                  // SDO node of the download (requests to 0x600 + node)
    const char *switchCommand;    // sent when the transfer is prepared
    const char *switchParameter;  // hex; nullptr: a command without parameter
    const char *reboot;           // full method name of the NMT reset after the last segment
};

const IspKind ispKinds[] = {
    {UpdateIspK9, K7, 0x72, "InitialISPSwitch2Bootloader", nullptr, "InitialISPReboot20"},
    {UpdateIsp2, K8, 0x02, "InitialISPDravoCheck", "4000200900000000", "InitialISPDravoReboot20"},
    {UpdateIspK47, K9, 0x76, "InitialISPZellK47Switch2Bootloader", nullptr, "InitialISPK47Reboot20"},
    {UpdateIspPask, K12, 0x72, "InitialISPSwitch2Bootloader", nullptr, "InitialISPReboot20"},
};

const IspKind *findIsp(int kind)
{
    for (const IspKind &k : ispKinds)
        if (k.kind == kind)
            return &k;
    return nullptr;
}

// The answer table of in-system programming: boot-up (eight zero bytes), heartbeat (05 operational,
// 7F pre-operational) and SDO answers, tested in this order; a matching row finishes the frame, and
// acts only when its gate and its condition hold. The handshake rows drive the boot-loader switch
// up to the length announcement, so they act only for the kinds they belong to and only until the
// first segment is out: a node that merely shows up on the bus is never told to stop its
// application, and a heartbeat during the download never restarts it.
enum class Gate : quint8 {
    Any,         // whatever runs
    Handshake,   // an in-system programming of the row's kinds is armed and no segment has gone out
    Armed,       // an in-system programming of the row's kinds is armed
};
enum class Condition : quint8 { None, BootSwitchSent, ArmedAndSwitchSent, TransferActive, IspKindSelected };
enum class Action : quint8 { Nothing, Send, Fail };
enum class Param : quint8 {
    None,
    Fixed,      // the row's parameter
    MakerTag,   // 23 01 50 01 and the maker tag: the boot-loader switch request once more
    Length,     // 21 50 1F 01 and the image length: initiate download to 0x1F50 sub-index 1
};

struct IspAnswerRow {
    quint32 id;
    const char *data;   // hex, compared from data byte 0 on; fewer than 8 bytes compare a prefix
    int notByte4;       // -1, or a value data byte 4 must not have
    Gate gate;
    quint8 kinds;
    Condition condition;
    Action action;
    const char *command;
    Param param;
    const char *parameter;   // hex, for Param::Fixed
};

constexpr const char *Zeros = "0000000000000000";
constexpr const char *Operational = "0500000000000000";

const IspAnswerRow ispAnswerRows[] = {
    // id    data                 not4  gate             kinds     condition                        action          command                              param            parameter
    {0x582, "6001500100000000",  -1,   Gate::Any,       0,        Condition::None,                 Action::Nothing, nullptr,                             Param::None,     nullptr},
    {0x586, "6001500100000000",  -1,   Gate::Any,       0,        Condition::None,                 Action::Nothing, nullptr,                             Param::None,     nullptr},
    {0x772, Zeros,               -1,   Gate::Handshake, K7 | K12, Condition::BootSwitchSent,       Action::Send,    "InitialISPEnterOperational",        Param::None,     nullptr},
    {0x776, Zeros,               -1,   Gate::Handshake, K9,       Condition::BootSwitchSent,       Action::Send,    "InitialISPZell47EnterOperational",  Param::None,     nullptr},
    {0x762, Zeros,               -1,   Gate::Handshake, K8,       Condition::BootSwitchSent,       Action::Send,    "InitialISPDravoEnterOperational",   Param::None,     nullptr},
    {0x772, Operational,         -1,   Gate::Handshake, K7 | K12, Condition::ArmedAndSwitchSent,   Action::Send,    "InitialISPTransferLength",          Param::Length,   nullptr},
    {0x776, Operational,         -1,   Gate::Handshake, K9,       Condition::ArmedAndSwitchSent,   Action::Send,    "InitialISPZellK47TransferLength",   Param::Length,   nullptr},
    {0x702, Operational,         -1,   Gate::Handshake, K8,       Condition::TransferActive,       Action::Send,    "InitialISPDravoCheck",              Param::Fixed,    "4000200900000000"},
    {0x706, Operational,         -1,   Gate::Handshake, K9,       Condition::TransferActive,       Action::Send,    "InitialISPZellK47Check",            Param::MakerTag, nullptr},
    {0x702, "7F00000000000000",  -1,   Gate::Handshake, K8,       Condition::None,                 Action::Send,    "InitialISPDravoCheck",              Param::Fixed,    "4000200900000000"},
    {0x582, "4F002009",          0x02, Gate::Handshake, K8,       Condition::None,                 Action::Send,    "InitialISPDravoSwitch2Bootloader",  Param::None,     nullptr},
    {0x582, "4F00200902000000",  -1,   Gate::Handshake, K8,       Condition::None,                 Action::Send,    "InitialISPDravoCheck",              Param::Fixed,    "40511F0100000000"},
    {0x582, "4F511F0100000000",  -1,   Gate::Handshake, K8,       Condition::TransferActive,       Action::Send,    "InitialISPDravoCheck",              Param::Fixed,    "40571F0100000000"},
    {0x582, "4F571F0100000000",  -1,   Gate::Handshake, K8,       Condition::None,                 Action::Send,    "InitialISPDravoCheck",              Param::Fixed,    "2F511F0103000000"},
    {0x582, "60511F0100000000",  -1,   Gate::Any,       0,        Condition::None,                 Action::Nothing, nullptr,                             Param::None,     nullptr},
    {0x5F6, "60501F0100000000",  -1,   Gate::Any,       0,        Condition::None,                 Action::Nothing, nullptr,                             Param::None,     nullptr},
    {0x582, "4F571F0102000000",  -1,   Gate::Handshake, K8,       Condition::None,                 Action::Send,    "InitialISPDravoCheck",              Param::Length,   nullptr},
    {0x702, Zeros,               -1,   Gate::Any,       0,        Condition::IspKindSelected,      Action::Send,    "InitialISPNormal",                  Param::None,     nullptr},
    {0x706, Zeros,               -1,   Gate::Any,       0,        Condition::None,                 Action::Send,    "InitialISPZellNormal",              Param::None,     nullptr},
    // SDO aborts of the application nodes (the boot loaders' arrive with the segment answers)
    {0x582, "80",                -1,   Gate::Armed,     K7 | K8 | K12, Condition::None,            Action::Fail,    nullptr,                             Param::None,     nullptr},
    {0x586, "80",                -1,   Gate::Armed,     K9,       Condition::None,                 Action::Fail,    nullptr,                             Param::None,     nullptr},
};

// The identifier of a display-update frame of the given code.
quint32 displayIdentifier(int code)
{
    return 0x17860000u + quint32(code & 0xFF) * 0x200u;
}

QByteArray bigEndian32(quint32 v)
{
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char(v >> (24 - 8 * i));
    return b;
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
    const quint32 id = Frames::ReadBigEndian32(f, 4);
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

// --- frame builders -------------------------------------------------------------------------------

QByteArray Dispatch20::CreateChunkFrame(QByteArray chunk)
{
    const int kind = UpdateTargetKind;
    const quint8 target = rawTarget(kind);
    if (target == 0x00)
        return QByteArray();
    QByteArray f = Frames::Envelope(Frames::Length20, kind == UpdateDongle ? 0xE2 : 0x10);
    f[2] = 0x01;
    f[7] = char(target);
    // A short last chunk goes out padded with zero bytes.
    f.replace(8, 8, Frames::Fit(chunk, 8));
    f[16] = 0x08;
    Frames::Seal(f);
    return f;
}

QByteArray Dispatch20::CreateSegmentFrame(QByteArray chunk, int &toggle, bool last)
{
    const IspKind *isp = findIsp(UpdateTargetKind);
    if (!isp || chunk.isEmpty())
        return QByteArray();
    const QByteArray bytes = chunk.left(7);
    QByteArray f = Frames::Envelope(Frames::Length20, 0x10);
    f[6] = 0x06;
    f[7] = char(isp->node);
    // SDO download segment: toggle in bit 4, unused bytes in bits 3 to 1, last segment in bit 0.
    f[8] = char(((toggle & 1) << 4) | ((7 - bytes.size()) << 1) | (last ? 1 : 0));
    f.replace(9, 7, Frames::Fit(bytes, 7));
    f[16] = 0x08;
    Frames::Seal(f);
    toggle = toggle ? 0 : 1;
    return f;
}

QByteArray Dispatch20::CreateExtendedFrame(int code, int sequence, QByteArray data)
{
    QByteArray f = Frames::Envelope(Frames::Length20, 0x10);
    f[2] = 0x01;
    f.replace(4, 4, bigEndian32(displayIdentifier(code)));
    QByteArray d = Frames::Fit(data, 8);
    if (code == 7) {
        d[0] = char(sequence & 0xFF);
        d[1] = char((sequence >> 8) & 0xFF);
    }
    f.replace(8, 8, d);
    f[16] = 0x08;
    Frames::Seal(f);
    return f;
}

// --- firmware transfer ------------------------------------------------------------------------------

void Dispatch20::GetUpdateByteFromWidget(QByteArray byte)
{
    const int kind = UpdateTargetKind;
    displayMode = false;
    ClearTransfer();
    progressStep = 0.06f;
    preparedKind = kind;
    transferActive = true;
    if (findIsp(kind))
        PrepareIsp(byte);
    else
        PrepareRaw(byte);
}

void Dispatch20::PrepareRaw(const QByteArray &image)
{
    if (rawTarget(preparedKind) == 0x00) {
        FailTransfer(FailNoTarget, QByteArray(),
                     QStringLiteral("Update kind %1 has no raw transfer target; nothing was sent.").arg(preparedKind));
        return;
    }
    for (int p = 0; p < image.size(); p += 8)
        frames.append(CreateChunkFrame(image.mid(p, 8)));
    frameCount = frames.size();
    // Nothing goes out yet: the target's re-send answer to the erase fetches the first frame.
}

void Dispatch20::PrepareIsp(const QByteArray &image)
{
    if (image.size() < 4) {
        FailTransfer(FailBadImage, QByteArray(),
                     QStringLiteral("The in-system-programming image has no length word; nothing was sent."));
        return;
    }
    const IspKind *isp = findIsp(preparedKind);
    ispLength = image.right(4);
    const QByteArray body = image.left(image.size() - 4);
    int toggle = 0;
    for (int p = 0; p < body.size(); p += 7)
        frames.append(CreateSegmentFrame(body.mid(p, 7), toggle, p + 7 >= body.size()));
    frameCount = frames.size();
    ispArmed = true;
    if (owner) {
        if (isp->switchParameter)
            owner->WriteByteWithStrOneParameter(QString::fromLatin1(isp->switchCommand),
                                                QByteArray::fromHex(isp->switchParameter));
        else
            owner->WriteByteWithStr(QString::fromLatin1(isp->switchCommand));
    }
    bootSwitchSent = true;
}

void Dispatch20::HandleFinishUpdate(QByteArray id, QByteArray data)
{
    if (id.size() < 4)
        return;
    const RawAnswer answer = ClassifyRawAnswer(quint8(id.at(3)), rawBases);
    if (answer != RawAnswer::Finished) {
        StepRawTransfer(answer, QStringLiteral("InitialFinishUpdate20"));
        return;
    }
    if (!RawTransferPrepared())
        return;
    ClearTransfer();
    emit PostUpdateFinishState(data);
}

void Dispatch20::SendNextIspFrame()
{
    if (!ispArmed)
        return;
    const quint8 command = dataBytes.isEmpty() ? 0x00 : quint8(dataBytes.at(0));
    if (command == 0x80) {
        FailTransfer(FailSdoAbort, dataBytes.mid(4, 4),
                     QStringLiteral("The boot loader aborted the download after %1 of %2 segments.").arg(sentIndex).arg(frameCount));
        return;
    }
    // A segment answer carries the toggle of the segment it answers; any other means the two
    // sides disagree on what was received.
    if (sentIndex > 0 && (command & 0xE0) == 0x20 && ((command >> 4) & 1) != ((sentIndex - 1) & 1)) {
        FailTransfer(FailToggle, QByteArray(),
                     QStringLiteral("Segment %1 was answered with the wrong toggle; the download is stopped.").arg(sentIndex));
        return;
    }
    if (sentIndex < frameCount) {
        if (owner)
            owner->WriteByte(frames.at(sentIndex));
        ReportProgress(sentIndex);
        ++sentIndex;
        return;
    }
    const IspKind *isp = findIsp(preparedKind);
    const QByteArray reboot = BuildFrameByMethod(QString::fromLatin1(isp ? isp->reboot : "InitialISPDravoReboot20"));
    if (owner && !reboot.isEmpty())
        owner->WriteByte(reboot);
    ClearTransfer();
    emit PostUpdateDataByteToView(true);
}

bool Dispatch20::HandleIspAnswer()
{
    if (idBytes.size() < 4 || dataBytes.size() < 8)
        return false;
    const quint32 id = Frames::ReadBigEndian32(idBytes, 0);
    const IspKind *armed = ispArmed ? findIsp(preparedKind) : nullptr;
    for (const IspAnswerRow &row : ispAnswerRows) {
        if (row.id != id || !dataBytes.startsWith(QByteArray::fromHex(row.data)))
            continue;
        if (row.notByte4 >= 0 && quint8(dataBytes.at(4)) == row.notByte4)
            continue;

        bool acts = true;
        switch (row.gate) {
        case Gate::Any:
            break;
        case Gate::Handshake:
            acts = armed && IspHandshakeOpen() && (row.kinds & armed->bit);
            break;
        case Gate::Armed:
            acts = armed && (row.kinds & armed->bit);
            break;
        }
        switch (row.condition) {
        case Condition::None:
            break;
        case Condition::BootSwitchSent:
            acts = acts && bootSwitchSent;
            break;
        case Condition::ArmedAndSwitchSent:
            acts = acts && ispArmed && bootSwitchSent;
            break;
        case Condition::TransferActive:
            acts = acts && transferActive;
            break;
        case Condition::IspKindSelected:
            acts = acts && findIsp(UpdateTargetKind) != nullptr;
            break;
        }
        if (!acts || row.action == Action::Nothing)
            return true;
        if (row.action == Action::Fail) {
            FailTransfer(FailSdoAbort, dataBytes.mid(4, 4),
                         QStringLiteral("Node 0x%1 aborted an SDO request; the update is stopped.").arg(id & 0x7F, 2, 16, QLatin1Char('0')));
            return true;
        }

        const QString command = QString::fromLatin1(row.command);
        QByteArray parameter;
        switch (row.param) {
        case Param::None:
            if (owner)
                owner->WriteByteWithStr(command);
            return true;
        case Param::Fixed:
            parameter = QByteArray::fromHex(row.parameter);
            break;
        case Param::MakerTag: {
            const auto tag = InstallSettings::Instance().Require(Setting::MakerTag);
            if (!tag)
                return true;
            parameter = QByteArray::fromHex("23015001") + *tag;
            break;
        }
        case Param::Length:
            parameter = QByteArray::fromHex("21501F01") + ispLength;
            break;
        }
        if (owner)
            owner->WriteByteWithStrOneParameter(command, parameter);
        return true;
    }
    return false;
}

// --- display update ---------------------------------------------------------------------------------

void Dispatch20::GetVelkUpdate(QByteArray firmwaresize, QByteArray byte)
{
    if (byte.size() > MaxDisplayImage) {
        emit PostVelkUpdateToView(QStringLiteral("Image too large: %1 bytes; the display takes at most %2 bytes. Nothing was sent.")
                                      .arg(byte.size())
                                      .arg(MaxDisplayImage),
                                  QByteArray());
        return;
    }
    const InstallSettings &settings = InstallSettings::Instance();
    const auto startMarker = settings.Require(Setting::DisplayStartMarker);
    const auto endMarker = settings.Require(Setting::DisplayEndMarker);
    if (!startMarker || !endMarker) {
        emit PostVelkUpdateToView(settings.MissingMessage(startMarker ? Setting::DisplayEndMarker : Setting::DisplayStartMarker),
                                  QByteArray());
        return;
    }

    // A display update ends whatever transfer was prepared or armed.
    ClearTransfer();
    displayImage = byte;
    displayMode = true;
    frames.append(CreateExtendedFrame(3, 0, *startMarker));
    frames.append(CreateExtendedFrame(5, 0, firmwaresize));
    int n = 0;
    for (int i = 0; i < byte.size(); i += 6, ++n)
        frames.append(CreateExtendedFrame(7, n, QByteArray(2, '\0') + byte.mid(i, 6)));
    frames.append(CreateExtendedFrame(4, 0, *endMarker));
    emit PostVelkUpdateToView(QStringLiteral("Start"), bigEndian32(quint32(n)));
    WriteQueueHead();
}

void Dispatch20::HandleVelkUpdate(QByteArray f)
{
    if (f.size() < 16 || at(f, 4) != 0x17 || at(f, 5) != 0x86)
        return;
    const QByteArray data = f.mid(8, 8);
    if (at(f, 6) == 0x02 && at(f, 7) == 0x00) {
        switch (quint8(data.at(0))) {
        case 0x00:
            emit PostVelkUpdateToView(QStringLiteral("Waiting"), f);
            if (!frames.isEmpty()) {
                emit PostVelkUpdateToView(QStringLiteral("Start Update"), frames.first());
                WriteQueueHead();
            }
            break;
        case 0x01:
            emit PostVelkUpdateToView(QStringLiteral("Erasing"), QByteArray());
            break;
        case 0x03:
            emit PostVelkUpdateToView(QStringLiteral("Validating"), QByteArray());
            break;
        case 0x04:
            emit PostVelkUpdateToView(QStringLiteral("Updated"), QByteArray());
            WriteQueueHead();
            emit PostVelkUpdateToView(QStringLiteral("EXIT"), QByteArray());
            displayMode = false;
            break;
        case 0x15:
            // The display gave up: the rest of the queue will never be asked for.
            displayMode = false;
            frames.clear();
            break;
        default:
            break;
        }
        return;
    }
    if (at(f, 6) == 0x0C && at(f, 7) == 0x00) {
        ++sentIndex;
        if (sentIndex % 600 == 0)
            emit PostVelkUpdateToView(QStringLiteral("Chunk"), data.left(2));
        // The end frame waits for the display's state 4.
        if (frames.size() > 1)
            WriteQueueHead();
    }
}
