#pragma once
// Reply routers: every checked frame from the adapter ends here and is handed to its receivers by
// signal, chosen by the adapter's command code and the CAN identifier (RoutingTable.h). The router
// also holds the queue of a firmware transfer or display update, which the transfer sequencing drives.

#include "RoutingTable.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>

class DispatchOwner;
class QTimer;

class BaseDispatch : public QObject
{
    Q_OBJECT
public:
    BaseDispatch(QObject *parent, DispatchOwner *owner);

    // Frame builders of the transfer and display update.
    virtual QByteArray CreateChunkFrame(QByteArray chunk);
    virtual QByteArray CreateSegmentFrame(QByteArray chunk, int &toggle, bool last);
    virtual QByteArray CreateExtendedFrame(int code, int sequence, QByteArray data);

    // The second-controller gate: byte equals normal outside that mode, shifted inside it.
    static bool CheckIdByte(quint8 byte, quint8 normal, quint8 shifted);

    bool HasQueuedFrames() const { return !frames.isEmpty(); }

    // A transfer that ends without the target's own verdict reports these 8 bytes through
    // PostUpdateFinishState: byte 0 the reason, byte 1 0xFF (the page reads any byte 1 but 0x00 as
    // a failure), bytes 4 to 7 the detail (an SDO abort code as received).
    enum TransferFailure : quint8 {
        FailSdoAbort = 0x80,     // the node aborted the SDO transfer
        FailToggle = 0x81,       // a segment answer carried the wrong toggle
        FailNoTarget = 0x82,     // this adapter has no target for the update kind
        FailBadImage = 0x83,     // an in-system-programming image without its length word
        FailNoAnswer = 0x84,     // a step got no answer within its time; byte 4 tells which step
        FailGaveUp = 0x85,       // the display gave the update up (its state 0x15)
    };
    static QByteArray FailureState(quint8 reason, const QByteArray &detail = QByteArray());

    // Answers of the raw transfer, by the last identifier byte relative to the target's base.
    enum class RawAnswer { None, Resend, Next, Finished };
    template <size_t N> static RawAnswer ClassifyRawAnswer(quint8 last, const quint8 (&bases)[N])
    {
        for (quint8 base : bases) {
            if (last == quint8(base - 1))
                return RawAnswer::Resend;
            if (last == quint8(base + 1))
                return RawAnswer::Next;
            if (last == quint8(base + 3))
                return RawAnswer::Finished;
        }
        return RawAnswer::None;
    }

    // Largest display image: its 16-bit sequence numbers count 65,536 frames of 6 bytes.
    static constexpr int MaxDisplayImage = 65536 * 6;

    // How long a raw target may take to answer its erase (from the hand-over of the image), to
    // answer a frame, and to give its verdict after the finish command (it checks and stores the
    // image first). The erase limit is longer than the update page's own watch of the erase, so
    // that with the page present its message comes first; without it the transfer still ends.
    static constexpr int RawEraseMs = 20000;
    static constexpr int RawAnswerMs = 5000;
    static constexpr int RawVerdictMs = 30000;

    // The erase answer (the target's first re-send) reports a failed erase with 1 in data byte 1.
    static bool EraseFailed(const QByteArray &data) { return data.size() > 1 && quint8(data.at(1)) == 1; }

    // While a transfer or display update has frames queued, its answers (a hundred a second and
    // more) tell the window's answer watch at most once per this long: the 5000 ms watch sees the
    // adapter answer, and the transfer pays for one signal a second instead of one per frame.
    static constexpr int QueuedAnswerSignMs = 1000;

    // Caps the time limit of every step at ms (0: each step's own limit) and restarts the clock of
    // a step that is waiting, so that a stalled transfer can be ended without waiting it out.
    Q_INVOKABLE void LimitStepTime(int ms);

signals:
    void PostCancleCaculateProtocalTimeOut();
    void PostToConnectStatus();
    void PostToMainWindow(QByteArray byte);
    void PostToUpdateWidget(QByteArray data);
    void PostToServiceWidget(QByteArray data, QByteArray full);
    void PostUpdateDataByteToView(bool isFinsh);
    void PostVelkUpdateToView(QString statu, QByteArray data);
    void PostToBasicSetting(QByteArray byte);
    void PostToBikeAssistance(QByteArray byte);
    void PostToRidingFeeling(QByteArray byte);
    void PostDongleFWToWidget(QByteArray byte);
    void PostUpdateFinishState(QByteArray data);
    // The router ended a transfer or display update without the target's own verdict (an answer
    // missing in time, an abort, a display that gave up): why, in a sentence. An erase answered
    // with its error status ends the transfer silently: that answer reaches the page itself.
    void PostTransferFailed(QString reason);

public slots:
    virtual void GetResolve(QByteArray data) = 0;
    virtual void GetUpdateByteFromWidget(QByteArray byte) = 0;
    virtual void GetVelkUpdate(QByteArray firmwaresize, QByteArray byte);
    // The update page ended its run: the image and every step of its transfer or display update
    // are dropped, silently, so that nothing of it goes out any more.
    void EndTransfer();

protected:
    // A frame came in: PostToConnectStatus for every frame while nothing is queued, at most once
    // per QueuedAnswerSignMs while something is.
    void SignAnswer();

    // Hooks of the transfer and display-update sequencing, called by GetResolve at the points where
    // the frame belongs to a transfer; the routing around them is complete without them.
    virtual void HandleFinishUpdate(QByteArray idBytes, QByteArray dataBytes);
    virtual void SendNextIspFrame();
    // True when the frame is one of the in-system-programming answers; such a frame is finished there.
    virtual bool HandleIspAnswer();
    virtual void HandleVelkUpdate(QByteArray frame);

    // Starts a transfer of the current update kind: the previous one is dropped, and the transfer
    // belongs to the update page's run under way (UpdateRunNumber).
    void BeginTransfer(int kind);
    // False, with the transfer dropped, once the page has ended the run the transfer belongs to;
    // checked before every frame of a transfer goes out.
    bool TransferStillWanted();

    // The raw scheme's answers, shared by both adapters; data are the answer's 8 data bytes and
    // finishMethod is the finish command's full name. A transfer must be prepared: stray answers
    // do nothing. Until the erase has been answered with success, only that answer counts; a
    // finished answer ends the transfer (true returned) only once the first frame has gone out.
    bool StepRawTransfer(RawAnswer answer, const QByteArray &data, const QString &finishMethod);
    bool RawTransferPrepared() const { return transferActive && !ispArmed && !displayMode; }
    // Raises the progress bar by one step once index has passed the next threshold.
    void ReportProgress(qint32 index);
    // Back to idle: queue, counters and every transfer flag cleared (the display mode is left alone).
    void ClearTransfer();
    // Ends a transfer that cannot run or go on: the failure to the page, then idle.
    void FailTransfer(quint8 reason, const QByteArray &detail, const QString &why);
    // Writes the head of the queue and removes it; false (nothing written) on an empty queue.
    bool WriteQueueHead();
    // Writes a frame of the run the router holds (see DispatchOwner::WriteRunFrame).
    void WriteRunFrame(const QByteArray &frame);

    // The step clock: a transfer step that waits for an answer starts it; the answer moves the
    // transfer on (and restarts or stops it); running out ends the transfer as failed.
    void AwaitAnswer(int ms);
    void StopStepClock();
    // The clock ran out. Here: a raw transfer; the new adapter adds its own sequences.
    virtual void StepTimedOut();

    // Emits the reply to every receiver in the mask, each with its own copy.
    //   record: ReplyRecord; full: the whole frame; mainRecord: the main-window record; data: 8 bytes.
    void Deliver(quint8 receivers, const QByteArray &record, const QByteArray &full,
                 const QByteArray &mainRecord, const QByteArray &data);

    DispatchOwner *owner;
    QByteArray commandBytes;
    QByteArray idBytes;
    QByteArray dataBytes;
    QByteArray ispLength;
    bool transferActive = false;
    qint32 sentIndex = 0;
    qint32 frameCount = 0;
    QList<QByteArray> frames;
    float progressStep = 0.06f;
    bool ispArmed = false;
    bool bootSwitchSent = false;
    bool displayMode = false;
    QByteArray displayImage;
    // The update kind the current transfer was prepared for.
    int preparedKind = -1;
    // The update page's run the transfer belongs to (UpdateRunNumber at the hand-over).
    quint32 preparedRun = 0;
    // Where a raw transfer stands: the erase awaited, frames going out, the verdict awaited.
    enum class RawStep : quint8 { Erase, Sending, Finishing };
    RawStep rawStep = RawStep::Erase;

private:
    QElapsedTimer lastAnswerSign;
    QTimer *stepClock;
    int stepLimitMs = 0;   // the waiting step's own limit
    int stepCapMs = 0;     // LimitStepTime
};
