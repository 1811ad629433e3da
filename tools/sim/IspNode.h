#pragma once
// A CANopen device updated by in-system programming: its application, and the boot loader that
// takes the image as an SDO segmented download to object 0x1F50 sub-index 1. Standard identifiers
// (frame byte 2 = 0x00): NMT on 0x000, SDO requests on 0x600 + node, answers on 0x580 + node,
// boot-up (eight zero bytes) and heartbeat (05 operational, 7F pre-operational) on 0x700 + node.
//
//   kinds 7, 12: application node 0x02, boot loader node 0x72 (its own SDO server and heartbeat);
//                switch: expedited download of 23 01 50 01 + maker tag to 0x5001 sub 1 of 0x02.
//   kind 9:      application node 0x06, boot loader node 0x76; the same switch to 0x06.
//   kind 8:      node 0x02 in both roles; the application reports 01 and the boot loader 02 in
//                0x2000 sub 9; writing 00 to 0x1F51 (program control) stops the application; the
//                boot loader announces itself with a boot-up on 0x762, is started by NMT for
//                node 0x62, answers 0x1F51 (00) and 0x1F57 (flash status: 00, 02 once program
//                control 03 has cleared the flash) and beats on 0x702.
//
// The device sends its boot-ups and heartbeats by itself (every heartbeatMs, from the first period
// after each state change; 1 ms at the fastest). With repeatAnswers every SDO answer and boot-up
// goes out twice, the copy right behind the original, as a node that repeats itself would. The boot loader checks the toggle of every segment and the announced
// size, and answers an SDO abort on any mismatch: 0x05030000 wrong toggle, 0x05040001 segment
// without an initiated download, 0x06070010 size mismatch, 0x06020000 unknown object, 0x08000020
// wrong maker tag or the abortAtSegment knob. A request other than a segment during a download
// ends that download. An NMT reset of the boot loader restarts the application, which boots up
// pre-operational and counts as started once NMT starts it.

#include "TransferFaults.h"

namespace sim {

class IspNode : public TransferTargetBase
{
public:
    struct Options {
        QByteArray makerTag;    // the tag the switch must carry; empty: any
        int heartbeatMs = 50;   // 0: no heartbeats
        bool repeatAnswers = false;
        int switchMs = 10;      // application to boot loader
        int rebootMs = 10;      // boot loader reset to application boot-up
    };
    enum class Mode { Application, Switching, BootPreOperational, BootOperational, Resetting,
                      ApplicationPreOperational, ApplicationOperational };

    IspNode(int kind, const Options &options);
    static bool Supports(int kind);   // 7, 8, 9, 12

    QString Name() const override;
    bool HandleFrame(const WireFrame &frame, SimContext &context) override;

    // The application comes up by itself (power on): boot-up, then pre-operational heartbeats.
    void PowerOn(SimContext &context);

    Mode CurrentMode() const;
    quint32 AnnouncedSize() const;
    bool DownloadComplete() const;   // the last segment came and the size matched
    bool ApplicationStarted() const;  // NMT started the application after a reset
    int Resets() const;
    int Aborts() const;

    struct Profile;

private:
    void Nmt(SimContext &c, quint8 command, quint8 node);
    void ApplicationRequest(SimContext &c, const QByteArray &d);
    void BootRequest(SimContext &c, const QByteArray &d);
    void Segment(SimContext &c, const QByteArray &d);
    // The application hands over to the boot loader, which boots up after switchMs.
    void SwitchToBootLoader(SimContext &c);
    void EnterBootLoader(SimContext &c);
    void Sdo(SimContext &c, int frame, quint8 node, const QByteArray &data);
    void BootUp(SimContext &c, quint8 node);
    // An answer through the knobs, twice with repeatAnswers.
    void Reply(SimContext &c, int frame, const QByteArray &wireFrame);
    void Abort(SimContext &c, int frame, quint8 node, const QByteArray &request, quint32 code);
    void StartHeartbeat(SimContext &c, quint8 node, quint8 state);
    void StopHeartbeat();
    void ScheduleHeartbeat(SimContext &c, int generation);
    bool InBoot() const { return mode == Mode::BootPreOperational || mode == Mode::BootOperational; }

    int kind;
    Options options;
    const Profile *profile;
    Mode mode = Mode::Application;
    bool downloading = false;
    quint32 announced = 0;
    int expectedToggle = 0;
    bool complete = false;
    bool started = false;
    quint8 flashStatus = 0x00;
    int resets = 0;
    int aborts = 0;
    quint8 heartbeatNode = 0;
    quint8 heartbeatState = 0x7F;
    int heartbeatGeneration = 0;
};

} // namespace sim
