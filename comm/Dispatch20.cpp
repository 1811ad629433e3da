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

// The kinds updated by in-system programming, as bits for the step table.
enum IspKindBit : quint8 { K7 = 0x01, K8 = 0x02, K9 = 0x04, K12 = 0x08 };

// What a step sends with its command.
enum class Param : quint8 {
    None,
    Fixed,      // the row's parameter
    MakerTag,   // 23 01 50 01 and the maker tag: the boot-loader switch request once more
    Length,     // 21 50 1F 01 and the image length: initiate download to 0x1F50 sub-index 1
};
} // namespace

using IspStep = Dispatch20::IspStep;

struct Dispatch20::IspKind {
    int kind;
    IspKindBit bit;
    quint8 node;                  // SDO node of the download (requests to 0x600 + node)
    quint32 applicationAnswers;   // SDO answers of the application that is switched over
    const char *switchCommand;    // sent when the transfer is prepared
    const char *switchParameter;  // hex; nullptr: a command without parameter
    IspStep firstStep;            // what the switch command waits for
    const char *reboot;           // full method name of the NMT reset after the last segment
};

struct Dispatch20::IspTransition {
    quint8 kinds;
    IspStep step;          // the step that waits for this answer
    quint32 id;
    const char *data;      // hex, compared from data byte 0 on; fewer than 8 bytes compare a prefix
    int notByte4;          // -1, or a value data byte 4 must not have
    const char *command;   // sent on the answer; nullptr: nothing
    Param param;
    const char *parameter; // hex, for Param::Fixed
    IspStep next;
};

namespace {
using IspKind = Dispatch20::IspKind;
using IspTransition = Dispatch20::IspTransition;

const IspKind ispKinds[] = {
    {UpdateIspK9, K7, 0x72, 0x582, "InitialISPSwitch2Bootloader", nullptr, IspStep::SwitchSent, "InitialISPReboot20"},
    {UpdateIsp2, K8, 0x02, 0x582, "InitialISPDravoCheck", "4000200900000000", IspStep::Identify, "InitialISPDravoReboot20"},
    {UpdateIspK47, K9, 0x76, 0x586, "InitialISPZellK47Switch2Bootloader", nullptr, IspStep::SwitchSent, "InitialISPK47Reboot20"},
    {UpdateIspPask, K12, 0x72, 0x582, "InitialISPSwitch2Bootloader", nullptr, IspStep::SwitchSent, "InitialISPReboot20"},
};

const IspKind *findIsp(int kind)
{
    for (const IspKind &k : ispKinds)
        if (k.kind == kind)
            return &k;
    return nullptr;
}

quint32 downloadAnswers(const IspKind &k)
{
    return 0x580u + k.node;
}

constexpr const char *Zeros = "0000000000000000";
constexpr const char *Operational = "0500000000000000";
constexpr const char *PreOperational = "7F00000000000000";

// The handshake of each kind, step by step up to the length announcement: in a step, only that
// step's answers count, and the first of them moves the transfer to the next step. The same
// heartbeat, boot-up or answer coming again then finds a later step and means nothing, so a node
// that beats every millisecond or repeats itself never gets a request twice.
const IspTransition ispTransitions[] = {
    // kinds    waiting step                  id      answer               not4   command                              param             parameter            next step
    // boot loader 0x72: switched by node 0x02, started, ready when it beats operational
    {K7 | K12,  IspStep::SwitchSent,           0x772,  Zeros,               -1,    "InitialISPEnterOperational",        Param::None,      nullptr,             IspStep::BootLoaderStarted},
    {K7 | K12,  IspStep::BootLoaderStarted,    0x772,  Operational,         -1,    "InitialISPTransferLength",          Param::Length,    nullptr,             IspStep::LengthAnnounced},
    // boot loader 0x76: switched by node 0x06, which is asked once more if it still beats operational
    {K9,        IspStep::SwitchSent,           0x706,  Operational,         -1,    "InitialISPZellK47Check",            Param::MakerTag,  nullptr,             IspStep::SwitchRepeated},
    {K9,        IspStep::SwitchSent,           0x776,  Zeros,               -1,    "InitialISPZell47EnterOperational",  Param::None,      nullptr,             IspStep::BootLoaderStarted},
    {K9,        IspStep::SwitchRepeated,       0x776,  Zeros,               -1,    "InitialISPZell47EnterOperational",  Param::None,      nullptr,             IspStep::BootLoaderStarted},
    {K9,        IspStep::BootLoaderStarted,    0x776,  Operational,         -1,    "InitialISPZellK47TransferLength",   Param::Length,    nullptr,             IspStep::LengthAnnounced},
    // node 0x02 in both roles: 0x2000 sub 9 tells the application (not 02) from the boot loader (02)
    {K8,        IspStep::Identify,             0x582,  "4F002009",          0x02,  "InitialISPDravoSwitch2Bootloader",  Param::None,      nullptr,             IspStep::SwitchSent},
    {K8,        IspStep::Identify,             0x582,  "4F00200902000000",  -1,    "InitialISPDravoCheck",              Param::Fixed,     "40511F0100000000",  IspStep::ProgramControl},
    {K8,        IspStep::SwitchSent,           0x762,  Zeros,               -1,    "InitialISPDravoEnterOperational",   Param::None,      nullptr,             IspStep::BootLoaderStarted},
    {K8,        IspStep::BootLoaderStarted,    0x702,  Operational,         -1,    "InitialISPDravoCheck",              Param::Fixed,     "4000200900000000",  IspStep::Identify},
    {K8,        IspStep::BootLoaderStarted,    0x702,  PreOperational,      -1,    "InitialISPDravoCheck",              Param::Fixed,     "4000200900000000",  IspStep::Identify},
    {K8,        IspStep::ProgramControl,       0x582,  "4F511F0100000000",  -1,    "InitialISPDravoCheck",              Param::Fixed,     "40571F0100000000",  IspStep::FlashStatus},
    {K8,        IspStep::FlashStatus,          0x582,  "4F571F0100000000",  -1,    "InitialISPDravoCheck",              Param::Fixed,     "2F511F0103000000",  IspStep::FlashClearing},
    {K8,        IspStep::FlashStatus,          0x582,  "4F571F0102000000",  -1,    "InitialISPDravoCheck",              Param::Length,    nullptr,             IspStep::LengthAnnounced},
    // cleared: the next heartbeat asks the whole way round again
    {K8,        IspStep::FlashClearing,        0x582,  "60511F0100000000",  -1,    nullptr,                             Param::None,      nullptr,             IspStep::BootLoaderStarted},
};

// How long each step waits for its answer, and what it waits for (for the log).
struct IspStepLimit {
    IspStep step;
    int ms;
    const char *awaits;
};

const IspStepLimit ispStepLimits[] = {
    {IspStep::SwitchSent, 10000, "the boot loader's boot-up"},
    {IspStep::SwitchRepeated, 10000, "the boot loader's boot-up"},
    {IspStep::BootLoaderStarted, 10000, "the boot loader's heartbeat"},
    {IspStep::Identify, 5000, "the answer to the mode query (0x2000 sub 9)"},
    {IspStep::ProgramControl, 5000, "the program control (0x1F51)"},
    {IspStep::FlashStatus, 5000, "the flash status (0x1F57)"},
    {IspStep::FlashClearing, 30000, "the flash to be cleared"},
    {IspStep::LengthAnnounced, 30000, "the answer to the length announcement"},
    {IspStep::Downloading, 5000, "a segment answer"},
};

const IspStepLimit &limitOf(IspStep step)
{
    for (const IspStepLimit &l : ispStepLimits)
        if (l.step == step)
            return l;
    return ispStepLimits[0];
}

// Every answer of in-system programming the router knows: the boot-ups, heartbeats and SDO answers
// of the nodes involved. Such a frame is finished here, whether or not it moves a step. The last
// two also act outside a transfer: an application coming up (after its update, or on its own) is
// started.
struct IspAnswer {
    quint32 id;
    const char *data;
    int notByte4;
    const char *startCommand;   // nullptr: nothing outside the steps
    bool onlyForIspKinds;       // start only while the update target is an in-system-programming kind
};

const IspAnswer ispAnswers[] = {
    {0x582, "6001500100000000", -1, nullptr, false},   // node 0x02 confirms the switch
    {0x586, "6001500100000000", -1, nullptr, false},   // node 0x06 confirms the switch
    {0x772, Zeros, -1, nullptr, false},
    {0x776, Zeros, -1, nullptr, false},
    {0x762, Zeros, -1, nullptr, false},
    {0x772, Operational, -1, nullptr, false},
    {0x776, Operational, -1, nullptr, false},
    {0x702, Operational, -1, nullptr, false},
    {0x706, Operational, -1, nullptr, false},
    {0x702, PreOperational, -1, nullptr, false},
    {0x582, "4F002009", 0x02, nullptr, false},
    {0x582, "4F00200902000000", -1, nullptr, false},
    {0x582, "4F511F0100000000", -1, nullptr, false},
    {0x582, "4F571F0100000000", -1, nullptr, false},
    {0x582, "60511F0100000000", -1, nullptr, false},
    {0x5F6, "60501F0100000000", -1, nullptr, false},
    {0x582, "4F571F0102000000", -1, nullptr, false},
    {0x702, Zeros, -1, "InitialISPNormal", true},
    {0x706, Zeros, -1, "InitialISPZellNormal", false},
};

bool matches(const QByteArray &data, const char *hex, int notByte4)
{
    if (!data.startsWith(QByteArray::fromHex(hex)))
        return false;
    return notByte4 < 0 || data.size() < 5 || quint8(data.at(4)) != notByte4;
}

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
    SignAnswer();
    if (DebugLogWanted(2))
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
    BeginTransfer(kind);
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
    AwaitAnswer(RawEraseMs);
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
    EnterIspStep(isp->firstStep);
}

void Dispatch20::HandleFinishUpdate(QByteArray id, QByteArray data)
{
    if (id.size() < 4)
        return;
    const RawAnswer answer = ClassifyRawAnswer(quint8(id.at(3)), rawBases);
    if (StepRawTransfer(answer, data, QStringLiteral("InitialFinishUpdate20")))
        emit PostUpdateFinishState(data);
}

const Dispatch20::IspKind *Dispatch20::ArmedIsp() const
{
    return ispArmed ? findIsp(preparedKind) : nullptr;
}

void Dispatch20::EnterIspStep(IspStep step)
{
    ispStep = step;
    AwaitAnswer(limitOf(step).ms);
}

void Dispatch20::SendNextIspFrame()
{
    const IspKind *isp = ArmedIsp();
    if (!isp || Frames::ReadBigEndian32(idBytes, 0) != downloadAnswers(*isp) || !TransferStillWanted())
        return;
    const quint8 command = quint8(dataBytes.at(0));
    if (command == 0x80) {
        FailTransfer(FailSdoAbort, dataBytes.mid(4, 4),
                     QStringLiteral("The boot loader aborted the download after %1 of %2 segments.").arg(sentIndex).arg(frameCount));
        return;
    }
    if (ispStep == IspStep::LengthAnnounced) {
        static const QByteArray initiated = QByteArray::fromHex("60501F0100000000");
        if (dataBytes != initiated)
            return;
        ispStep = IspStep::Downloading;
        SendSegmentOrReboot(*isp);
        return;
    }
    // Only segment answers move the download; a late initiate answer has been taken already.
    if (ispStep != IspStep::Downloading || (command & 0xE0) != 0x20)
        return;
    // A segment answer carries the toggle of the segment it answers. The other toggle on the
    // first segment means the two sides disagree; on a later one it is the answer to the segment
    // before, once more, and the answer that counts is still to come.
    if (((command >> 4) & 1) != ((sentIndex - 1) & 1)) {
        if (sentIndex == 1)
            FailTransfer(FailToggle, QByteArray(),
                         QStringLiteral("Segment 1 was answered with the wrong toggle; the download is stopped."));
        return;
    }
    SendSegmentOrReboot(*isp);
}

void Dispatch20::SendSegmentOrReboot(const IspKind &isp)
{
    if (sentIndex < frameCount) {
        WriteRunFrame(frames.at(sentIndex));
        ReportProgress(sentIndex);
        ++sentIndex;
        AwaitAnswer(limitOf(IspStep::Downloading).ms);
        return;
    }
    const QByteArray reboot = BuildFrameByMethod(QString::fromLatin1(isp.reboot));
    if (!reboot.isEmpty())
        WriteRunFrame(reboot);
    ClearTransfer();
    emit PostUpdateDataByteToView(true);
}

bool Dispatch20::HandleIspAnswer()
{
    if (idBytes.size() < 4 || dataBytes.size() < 8)
        return false;
    const quint32 id = Frames::ReadBigEndian32(idBytes, 0);
    const IspKind *isp = ArmedIsp();
    if (isp && TransferStillWanted()) {
        // An SDO abort of the application being switched over, or of node 0x02 in either role.
        if (quint8(dataBytes.at(0)) == 0x80 && (id == isp->applicationAnswers || id == downloadAnswers(*isp))) {
            FailTransfer(FailSdoAbort, dataBytes.mid(4, 4),
                         QStringLiteral("Node 0x%1 aborted an SDO request; the update is stopped.").arg(id & 0x7F, 2, 16, QLatin1Char('0')));
            return true;
        }
        for (const IspTransition &t : ispTransitions) {
            if ((t.kinds & isp->bit) && t.step == ispStep && t.id == id && matches(dataBytes, t.data, t.notByte4)) {
                TakeIspStep(t);
                return true;
            }
        }
    }
    for (const IspAnswer &a : ispAnswers) {
        if (a.id != id || !matches(dataBytes, a.data, a.notByte4))
            continue;
        if (a.startCommand && owner && (!a.onlyForIspKinds || findIsp(UpdateTargetKind)))
            owner->WriteByteWithStr(QString::fromLatin1(a.startCommand));
        return true;
    }
    return false;
}

void Dispatch20::TakeIspStep(const IspTransition &t)
{
    if (t.command) {
        const QString command = QString::fromLatin1(t.command);
        QByteArray parameter;
        switch (t.param) {
        case Param::None:
            break;
        case Param::Fixed:
            parameter = QByteArray::fromHex(t.parameter);
            break;
        case Param::MakerTag: {
            // Without the tag nothing can be sent: the step waits on, and its time runs out.
            const auto tag = InstallSettings::Instance().Require(Setting::MakerTag);
            if (!tag)
                return;
            parameter = QByteArray::fromHex("23015001") + *tag;
            break;
        }
        case Param::Length:
            parameter = QByteArray::fromHex("21501F01") + ispLength;
            break;
        }
        if (owner) {
            if (t.param == Param::None)
                owner->WriteByteWithStr(command);
            else
                owner->WriteByteWithStrOneParameter(command, parameter);
        }
    }
    EnterIspStep(t.next);
}

void Dispatch20::StepTimedOut()
{
    if (displayMode) {
        FailDisplayUpdate();
        return;
    }
    if (!ArmedIsp()) {
        BaseDispatch::StepTimedOut();
        return;
    }
    const IspStepLimit &limit = limitOf(ispStep);
    FailTransfer(FailNoAnswer, QByteArray(1, char(ispStep)),
                 ispStep == IspStep::Downloading
                     ? QStringLiteral("No answer to segment %1 of %2 in time; the update is stopped.").arg(sentIndex).arg(frameCount)
                     : QStringLiteral("The update waited in vain for %1; it is stopped.").arg(QLatin1String(limit.awaits)));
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
    preparedRun = UpdateRunNumber;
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
    EnterDisplayStep(DisplayStep::Starting);
}

namespace {
// How long the display may take: to report ready after the start frame, to erase before its first
// acknowledgement, to acknowledge an image frame, and to check the image before state 4.
constexpr int DisplayReadyMs = 10000;
constexpr int DisplayEraseMs = 60000;
constexpr int DisplayAckMs = 5000;
constexpr int DisplayValidateMs = 60000;
} // namespace

void Dispatch20::EnterDisplayStep(DisplayStep step)
{
    displayStep = step;
    AwaitAnswer(step == DisplayStep::Starting ? DisplayReadyMs : DisplayValidateMs);
}

void Dispatch20::FailDisplayUpdate()
{
    const char *const awaited[] = {"to report ready", "to acknowledge a frame", "to report the image updated"};
    const QString why = QStringLiteral("The display did not answer in time (%1); the update is stopped.")
                            .arg(QLatin1String(awaited[int(displayStep)]));
    emit PostVelkUpdateToView(why, QByteArray());
    displayMode = false;
    FailTransfer(FailNoAnswer, QByteArray(1, char(0x10 + int(displayStep))), why);
}

void Dispatch20::HandleVelkUpdate(QByteArray f)
{
    if (f.size() < 16 || at(f, 4) != 0x17 || at(f, 5) != 0x86 || !TransferStillWanted())
        return;
    const QByteArray data = f.mid(8, 8);
    if (at(f, 6) == 0x02 && at(f, 7) == 0x00) {
        switch (quint8(data.at(0))) {
        case 0x00:
            // Ready once: a repeated report must not send an image frame ahead of its acknowledgement.
            if (displayStep != DisplayStep::Starting)
                break;
            emit PostVelkUpdateToView(QStringLiteral("Waiting"), f);
            if (!frames.isEmpty()) {
                emit PostVelkUpdateToView(QStringLiteral("Start Update"), frames.first());
                WriteQueueHead();
            }
            // The size frame is out; the display erases before its first acknowledgement.
            displayStep = frames.size() > 1 ? DisplayStep::Sending : DisplayStep::Validating;
            AwaitAnswer(frames.size() > 1 ? DisplayEraseMs : DisplayValidateMs);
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
            StopStepClock();
            break;
        case 0x15:
            // The display gave up: the rest of the queue will never be asked for, and the page
            // hears of it now rather than when its own watch runs out.
            displayMode = false;
            FailTransfer(FailGaveUp, QByteArray(),
                         QStringLiteral("The display gave the update up after %1 image frames (its state 0x15).").arg(sentIndex));
            break;
        default:
            break;
        }
        return;
    }
    // Acknowledgements count from the size frame on; before it they answer nothing that was sent.
    if (at(f, 6) == 0x0C && at(f, 7) == 0x00 && displayStep != DisplayStep::Starting) {
        ++sentIndex;
        if (sentIndex % 600 == 0)
            emit PostVelkUpdateToView(QStringLiteral("Chunk"), data.left(2));
        // The end frame waits for the display's state 4.
        if (frames.size() > 1) {
            WriteQueueHead();
            if (frames.size() > 1)
                AwaitAnswer(DisplayAckMs);
            else
                EnterDisplayStep(DisplayStep::Validating);
        }
    }
}
