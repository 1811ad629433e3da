/*
 * Simulates a CANopen node that can leave its application for a boot loader and take an image by
 * SDO download. HandleFrame sorts frames into NMT commands and SDO requests, and the current mode
 * decides whether ApplicationRequest or BootRequest answers. The application accepts a switch
 * request, EnterBootLoader follows after a delay, the image arrives through Segment, and an NMT
 * reset leads back to the application. Delayed steps take the lock themselves when they run; the
 * private methods they and HandleFrame call expect it to be held.
 */
#include "IspNode.h"

namespace sim {

// What differs between the kinds. For kind 8 the boot loader shares SDO node 0x02 with the
// application, so only the mode tells whose request it is, while NMT start goes to 0x62.
struct IspNode::Profile {
    int kind;
    quint8 application;   // the application's node
    quint8 bootNmt;       // the node id the boot loader boots up as and NMT starts
    quint8 bootSdo;       // the boot loader's SDO server and heartbeat node
    bool controlObjects;  // switch by 0x2000 / 0x1F51 (kind 8) rather than by 0x5001
};

namespace {

const IspNode::Profile profiles[] = {
    // kind, application, boot NMT, boot SDO, control objects
    {7, 0x02, 0x72, 0x72, false},
    {12, 0x02, 0x72, 0x72, false},
    {9, 0x06, 0x76, 0x76, false},
    {8, 0x02, 0x62, 0x02, true},
};

const IspNode::Profile *findProfile(int kind)
{
    for (const IspNode::Profile &p : profiles)
        if (p.kind == kind)
            return &p;
    return nullptr;
}

quint8 at(const QByteArray &b, int i) { return i < b.size() ? quint8(b.at(i)) : 0; }

quint32 le32(const QByteArray &b, int from)
{
    return quint32(at(b, from)) | quint32(at(b, from + 1)) << 8 | quint32(at(b, from + 2)) << 16 | quint32(at(b, from + 3)) << 24;
}

// True when the SDO request addresses index.sub (bytes 1 and 2 the index, least significant first).
bool addresses(const QByteArray &d, quint16 index, quint8 sub)
{
    return at(d, 1) == (index & 0xFF) && at(d, 2) == (index >> 8) && at(d, 3) == sub;
}

QByteArray sdo(const char *hex) { return QByteArray::fromHex(hex); }

const QByteArray zeros(8, '\0');

} // namespace

// An unlisted kind leaves profile null, and HandleFrame then declines every frame; Supports tells
// beforehand.
IspNode::IspNode(int k, const Options &o) : kind(k), options(o), profile(findProfile(k)) {}

bool IspNode::Supports(int k) { return findProfile(k) != nullptr; }

QString IspNode::Name() const { return QStringLiteral("CANopen node kind %1").arg(kind); }

IspNode::Mode IspNode::CurrentMode() const { return Locked(mode); }

quint32 IspNode::AnnouncedSize() const { return Locked(announced); }

bool IspNode::DownloadComplete() const { return Locked(complete); }

bool IspNode::ApplicationStarted() const { return Locked(started); }

int IspNode::Resets() const { return Locked(resets); }

int IspNode::Aborts() const { return Locked(aborts); }

bool IspNode::HandleFrame(const WireFrame &f, SimContext &c)
{
    if (!profile || c.generation() != Generation::New || f.command != 0x10 || f.format != 0x00)
        return false;
    QMutexLocker l(&lock);
    if (f.id == 0x000) {
        const quint8 node = at(f.data, 1);
        if (node != profile->application && node != profile->bootNmt && node != profile->bootSdo)
            return false;
        Nmt(c, at(f.data, 0), node);
        return true;
    }
    const bool toApplication = f.id == 0x600u + profile->application;
    const bool toBoot = f.id == 0x600u + profile->bootSdo;
    if (!toApplication && !toBoot)
        return false;
    // A request to the side that is not running gets only a log entry, so the sender sees silence
    // rather than an abort.
    if (toBoot && InBoot())
        BootRequest(c, f.data);
    else if (toApplication && !InBoot() && mode != Mode::Resetting)
        ApplicationRequest(c, f.data);
    else
        Event(c, QStringLiteral("SDO request to 0x%1 unanswered while %2").arg(f.id, 0, 16).arg(int(mode)));
    return true;
}

void IspNode::PowerOn(SimContext &c)
{
    QMutexLocker l(&lock);
    mode = Mode::ApplicationPreOperational;
    Event(c, QStringLiteral("power on"));
    BootUp(c, profile->application);
    StartHeartbeat(c, profile->application, 0x7F);
}

// Start works only from the matching pre-operational mode. Reset is taken at the boot loader's SDO
// node: 0x72 for kind 7, 0x02 for kind 8.
void IspNode::Nmt(SimContext &c, quint8 command, quint8 node)
{
    if (command == 0x01 && node == profile->bootNmt && mode == Mode::BootPreOperational) {
        mode = Mode::BootOperational;
        // The running heartbeat reads this state at each beat, so it needs no restart.
        heartbeatState = 0x05;
        Event(c, QStringLiteral("boot loader started"));
    } else if (command == 0x01 && node == profile->application && mode == Mode::ApplicationPreOperational) {
        mode = Mode::ApplicationOperational;
        started = true;
        heartbeatState = 0x05;
        Event(c, QStringLiteral("application started"));
    } else if (command == 0x81 && node == profile->bootSdo && mode != Mode::Resetting) {
        // Silences the heartbeat and drops any download for the length of the reboot. An
        // EnterBootLoader that comes due meanwhile sees the changed mode and does nothing.
        StopHeartbeat();
        downloading = false;
        mode = Mode::Resetting;
        ++resets;
        Event(c, QStringLiteral("reset"));
        c.After(options.rebootMs, [this](SimContext &ctx) {
            QMutexLocker l(&lock);
            mode = Mode::ApplicationPreOperational;
            BootUp(ctx, profile->application);
            StartHeartbeat(ctx, profile->application, 0x7F);
        });
    } else {
        Event(c, QStringLiteral("NMT %1 for node 0x%2 ignored").arg(command, 2, 16, QLatin1Char('0')).arg(node, 2, 16, QLatin1Char('0')));
    }
}

void IspNode::ApplicationRequest(SimContext &c, const QByteArray &d)
{
    const quint8 node = profile->application;
    // Without control objects the only request known is the write to 0x5001.01, and a configured
    // maker tag must match its four data bytes.
    if (!profile->controlObjects) {
        if (at(d, 0) == 0x23 && addresses(d, 0x5001, 0x01)) {
            if (!options.makerTag.isEmpty() && d.mid(4, 4) != options.makerTag)
                return Abort(c, 0, node, d, 0x08000020);
            Sdo(c, 0, node, sdo("6001500100000000"));
            return SwitchToBootLoader(c);
        }
        return Abort(c, 0, node, d, 0x06020000);
    }
    if (at(d, 0) == 0x40 && addresses(d, 0x2000, 0x09))
        return Sdo(c, 0, node, sdo("4F00200901000000"));
    if (at(d, 0) == 0x2F && addresses(d, 0x1F51, 0x01) && at(d, 4) == 0x00) {
        Sdo(c, 0, node, sdo("60511F0100000000"));
        return SwitchToBootLoader(c);
    }
    Abort(c, 0, node, d, 0x06020000);
}

void IspNode::SwitchToBootLoader(SimContext &c)
{
    // A repeated request is confirmed again but starts no second timer.
    if (mode == Mode::Switching)
        return;
    mode = Mode::Switching;
    c.After(options.switchMs, [this](SimContext &ctx) {
        QMutexLocker l(&lock);
        EnterBootLoader(ctx);
    });
}

void IspNode::EnterBootLoader(SimContext &c)
{
    // A reset during the delay has changed the mode, and this late callback must not pull the node
    // into the boot loader.
    if (mode != Mode::Switching)
        return;
    StopHeartbeat();
    mode = Mode::BootPreOperational;
    flashStatus = 0x00;
    Event(c, QStringLiteral("boot loader up"));
    BootUp(c, profile->bootNmt);
    StartHeartbeat(c, profile->bootSdo, 0x7F);
}

void IspNode::BootRequest(SimContext &c, const QByteArray &d)
{
    const quint8 node = profile->bootSdo;
    const quint8 command = at(d, 0);
    // The top three bits at 0 mark a download segment, which carries no index and so is sorted out
    // before the object lookups.
    if ((command & 0xE0) == 0x00)
        return Segment(c, d);
    // Any other request ends a running download; segments that still follow are aborted until a
    // new download starts.
    if (downloading) {
        downloading = false;
        Event(c, QStringLiteral("download interrupted by another request"));
    }
    if (command == 0x21 && addresses(d, 0x1F50, 0x01)) {
        Restart();
        downloading = true;
        complete = false;
        announced = le32(d, 4);
        expectedToggle = 0;
        Event(c, QStringLiteral("download of %1 bytes").arg(announced));
        return Sdo(c, 0, node, sdo("60501F0100000000"));
    }
    if (profile->controlObjects) {
        if (command == 0x40 && addresses(d, 0x2000, 0x09))
            return Sdo(c, 0, node, sdo("4F00200902000000"));
        if (command == 0x40 && addresses(d, 0x1F51, 0x01))
            return Sdo(c, 0, node, sdo("4F511F0100000000"));
        if (command == 0x40 && addresses(d, 0x1F57, 0x01))
            return Sdo(c, 0, node, sdo("4F571F01") + char(flashStatus) + QByteArray(3, '\0'));
        if (command == 0x2F && addresses(d, 0x1F51, 0x01) && at(d, 4) == 0x03) {
            // A later read of 0x1F57.01 returns this status, until the boot loader is entered
            // again and sets it back to 0x00.
            flashStatus = 0x02;
            Event(c, QStringLiteral("flash cleared"));
            return Sdo(c, 0, node, sdo("60511F0100000000"));
        }
    }
    Abort(c, 0, node, d, 0x06020000);
}

void IspNode::Segment(SimContext &c, const QByteArray &d)
{
    const quint8 node = profile->bootSdo;
    // Segments carry no index, so Abort is given a made-up request naming 0x1F50.01 to copy from.
    if (!downloading)
        return Abort(c, 0, node, sdo("00501F01"), 0x05040001);
    const quint8 command = at(d, 0);
    const int n = CountDataFrame();
    if (n == faults.abortAtSegment) {
        downloading = false;
        return Abort(c, n, node, sdo("00501F01"), 0x08000020);
    }
    const int toggle = (command >> 4) & 1;
    if (toggle != expectedToggle) {
        downloading = false;
        Event(c, QStringLiteral("segment %1 with toggle %2, %3 expected").arg(n).arg(toggle).arg(expectedToggle));
        return Abort(c, n, node, sdo("00501F01"), 0x05030000);
    }
    // Bits 1 to 3 count the unused bytes. Command 0x1B has toggle 1, 5 unused bytes and the
    // last-segment bit, so 7 - 5 = 2 bytes are taken.
    QByteArray bytes = d.mid(1, 7 - ((command >> 1) & 0x07));
    if (n == faults.corruptDataAt && !bytes.isEmpty()) {
        bytes[0] = char(bytes.at(0) ^ 0xFF);
        Event(c, QStringLiteral("segment %1 kept corrupted").arg(n));
    }
    image += bytes;
    expectedToggle ^= 1;
    if (command & 0x01) {
        downloading = false;
        // Only the length is compared, so an image with a corrupted segment still completes.
        if (quint32(image.size()) != announced) {
            Event(c, QStringLiteral("%1 bytes received, %2 announced").arg(image.size()).arg(announced));
            return Abort(c, n, node, sdo("00501F01"), 0x06070010);
        }
        complete = true;
        Event(c, QStringLiteral("download complete"));
    }
    // The fault alters only the answer: for toggle 1 it sends 0x20 instead of 0x30, while
    // expectedToggle has already moved on as usual.
    const int answered = n == faults.wrongToggleAtSegment ? toggle ^ 1 : toggle;
    Sdo(c, n, node, QByteArray(1, char(0x20 | (answered << 4))) + QByteArray(7, '\0'));
}

void IspNode::Sdo(SimContext &c, int frame, quint8 node, const QByteArray &data)
{
    Reply(c, frame, BusFrame(Generation::New, 0x580u + node, data, 0x00));
}

void IspNode::BootUp(SimContext &c, quint8 node)
{
    Reply(c, 0, BusFrame(Generation::New, 0x700u + node, zeros, 0x00));
}

// Doubles each answer when repeatAnswers is set; heartbeats call Answer directly and are not
// doubled.
void IspNode::Reply(SimContext &c, int frame, const QByteArray &wireFrame)
{
    Answer(c, frame, wireFrame);
    if (options.repeatAnswers)
        Answer(c, frame, wireFrame);
}

void IspNode::Abort(SimContext &c, int frame, quint8 node, const QByteArray &request, quint32 code)
{
    ++aborts;
    Event(c, QStringLiteral("SDO abort %1").arg(code, 8, 16, QLatin1Char('0')));
    // Byte 0 is 0x80, then come the request's index and subindex, then the code, least significant
    // byte first: 0x06020000 goes out as 00 00 02 06.
    QByteArray data(1, char(0x80));
    data += request.mid(1, 3);
    for (int i = 0; i < 4; ++i)
        data += char(code >> (8 * i));
    Sdo(c, frame, node, data);
}

void IspNode::StartHeartbeat(SimContext &c, quint8 node, quint8 state)
{
    heartbeatNode = node;
    heartbeatState = state;
    // A new number retires the earlier chain of timers: its next callback sees the mismatch and
    // ends without scheduling another. Otherwise two chains would beat side by side.
    const int generation = ++heartbeatGeneration;
    if (options.heartbeatMs > 0)
        ScheduleHeartbeat(c, generation);
}

// Cancels no timer; the pending one finds its number outdated and sends nothing.
void IspNode::StopHeartbeat() { ++heartbeatGeneration; }

void IspNode::ScheduleHeartbeat(SimContext &c, int generation)
{
    c.After(options.heartbeatMs, [this, generation](SimContext &ctx) {
        QMutexLocker l(&lock);
        if (generation != heartbeatGeneration)
            return;
        QByteArray beat(8, '\0');
        beat[0] = char(heartbeatState);
        Answer(ctx, 0, BusFrame(Generation::New, 0x700u + heartbeatNode, beat, 0x00));
        ScheduleHeartbeat(ctx, generation);
    });
}

} // namespace sim
