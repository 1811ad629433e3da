#pragma once
// The new adapter's router (20-byte frames; identifier most significant byte first).

#include "BaseDispatch.h"

class Dispatch20 : public BaseDispatch
{
    Q_OBJECT
public:
    Dispatch20(QObject *parent, DispatchOwner *owner);

    // The steps of an in-system programming, each waiting for one answer (tables in Dispatch20.cpp).
    enum class IspStep : quint8 {
        SwitchSent = 1,     // switch to the boot loader sent: its boot-up awaited
        SwitchRepeated,     // the switch asked once more of an application still running: boot-up awaited
        BootLoaderStarted,  // NMT start sent, or the flash cleared: the boot loader's heartbeat awaited
        Identify,           // application or boot loader? (0x2000 sub 9) asked
        ProgramControl,     // 0x1F51 asked
        FlashStatus,        // 0x1F57 asked
        FlashClearing,      // 03 written to 0x1F51: its confirmation awaited
        LengthAnnounced,    // download initiated with the image length: the answer awaited
        Downloading,        // a segment sent: its answer awaited
    };
    // The display update's steps.
    enum class DisplayStep : quint8 {
        Starting,     // start frame sent: the display's state 0 awaited
        Sending,      // size and image frames go out, one per acknowledgement
        Validating,   // only the end frame is left: state 4 awaited
    };
    struct IspKind;
    struct IspTransition;

    QByteArray CreateChunkFrame(QByteArray chunk) override;
    QByteArray CreateSegmentFrame(QByteArray chunk, int &toggle, bool last) override;
    QByteArray CreateExtendedFrame(int code, int sequence, QByteArray data) override;

public slots:
    void GetResolve(QByteArray data) override;
    void GetUpdateByteFromWidget(QByteArray byte) override;
    void GetVelkUpdate(QByteArray firmwaresize, QByteArray byte) override;

protected:
    void HandleFinishUpdate(QByteArray idBytes, QByteArray dataBytes) override;
    void SendNextIspFrame() override;
    bool HandleIspAnswer() override;
    void HandleVelkUpdate(QByteArray frame) override;
    void StepTimedOut() override;

private:
    void RouteByIdentifier(const QByteArray &frame);
    void PrepareIsp(const QByteArray &image);
    void PrepareRaw(const QByteArray &image);
    // The kind of the armed in-system programming; null when none is armed.
    const IspKind *ArmedIsp() const;
    void EnterIspStep(IspStep step);
    void TakeIspStep(const IspTransition &transition);
    void SendSegmentOrReboot(const IspKind &isp);
    void EnterDisplayStep(DisplayStep step);
    // The display stopped answering: the update ends as failed.
    void FailDisplayUpdate();

    IspStep ispStep = IspStep::SwitchSent;   // meaningful while ispArmed
    DisplayStep displayStep = DisplayStep::Starting;   // meaningful while displayMode
};
