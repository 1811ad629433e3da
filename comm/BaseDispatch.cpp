/*
 * Runs a firmware transfer as a state machine fed by the target's answers, and hands replies to
 * their receivers by signal. BeginTransfer clears the old state and ties the new transfer to the
 * current UpdateRunNumber. StepRawTransfer then sends one queued frame per accepted answer and
 * restarts the single-shot step clock through AwaitAnswer. A finished answer, a failed erase,
 * FailTransfer and EndTransfer all lead through ClearTransfer, which stops that clock. The empty
 * virtual methods are defaults for adapters without those sequences.
 */
#include "BaseDispatch.h"

#include "DispatchOwner.h"
#include "Frames.h"
#include "Globals.h"
#include "NamedCommand.h"

#include <QDebug>
#include <QTimer>

BaseDispatch::BaseDispatch(QObject *parent, DispatchOwner *o) : QObject(parent), owner(o), stepClock(new QTimer(this))
{
    stepClock->setSingleShot(true);
    connect(stepClock, &QTimer::timeout, this, &BaseDispatch::StepTimedOut);
}

QByteArray BaseDispatch::CreateChunkFrame(QByteArray)
{
    return {};
}

QByteArray BaseDispatch::CreateSegmentFrame(QByteArray, int &, bool)
{
    return {};
}

QByteArray BaseDispatch::CreateExtendedFrame(int, int, QByteArray)
{
    return {};
}

bool BaseDispatch::CheckIdByte(quint8 byte, quint8 normal, quint8 shifted)
{
    const bool second = BravikMode;
    return second ? byte == shifted : byte == normal;
}

void BaseDispatch::SignAnswer()
{
    // An invalid timer means nothing has been signalled yet, so the first answer gets through even
    // with frames queued.
    if (!frames.isEmpty() && lastAnswerSign.isValid() && lastAnswerSign.elapsed() < QueuedAnswerSignMs)
        return;
    lastAnswerSign.start();
    emit PostToConnectStatus();
}

void BaseDispatch::GetVelkUpdate(QByteArray, QByteArray) {}

void BaseDispatch::HandleFinishUpdate(QByteArray, QByteArray) {}

void BaseDispatch::SendNextIspFrame() {}

bool BaseDispatch::HandleIspAnswer()
{
    return false;
}

void BaseDispatch::HandleVelkUpdate(QByteArray) {}

QByteArray BaseDispatch::FailureState(quint8 reason, const QByteArray &detail)
{
    // Bytes 2 and 3 stay zero: reason 0x84 gives 84 FF 00 00, followed by the fitted detail.
    QByteArray state(8, '\0');
    state[0] = char(reason);
    state[1] = char(0xFF);
    state.replace(4, 4, Frames::Fit(detail, 4));
    return state;
}

void BaseDispatch::BeginTransfer(int kind)
{
    // Must come first, because it resets transferActive and preparedKind. It also empties the
    // queue and stops the clock, so the caller fills frames and frameCount and starts the wait
    // after this method.
    ClearTransfer();
    progressStep = 0.06f;
    preparedKind = kind;
    preparedRun = UpdateRunNumber;
    rawStep = RawStep::Erase;
    transferActive = true;
}

bool BaseDispatch::TransferStillWanted()
{
    if (UpdateRunNumber == preparedRun)
        return true;
    EndTransfer();
    return false;
}

void BaseDispatch::EndTransfer()
{
    displayMode = false;
    displayImage.clear();
    ClearTransfer();
}

bool BaseDispatch::StepRawTransfer(RawAnswer answer, const QByteArray &data, const QString &finishMethod)
{
    if (!RawTransferPrepared() || !TransferStillWanted())
        return false;
    if (rawStep == RawStep::Erase) {
        // The first frame goes out only on the target's word that its flash is erased; anything
        // else before that answers nothing this router has sent.
        if (answer != RawAnswer::Resend)
            return false;
        // The same answer reaches the update page, which reports the failed erase itself.
        if (EraseFailed(data)) {
            ClearTransfer();
            return false;
        }
        if (frames.isEmpty()) {
            FailTransfer(FailBadImage, QByteArray(), QStringLiteral("The image is empty; no data frame was sent."));
            return false;
        }
        // The answer here is a Resend and sentIndex is still 0, so the switch below sends the
        // first frame by the ordinary resend path.
        rawStep = RawStep::Sending;
    }
    switch (answer) {
    case RawAnswer::Next:
        ++sentIndex;
        // With three frames, the erase answer sends index 0 and the next two answers send 1 and 2.
        // The third Next raises sentIndex to 3, which starts the finish step.
        if (frameCount <= sentIndex) {
            // Sent again for a late next answer: the target may have missed the first one.
            const QByteArray finish = BuildFrameByMethod(finishMethod);
            if (!finish.isEmpty())
                WriteRunFrame(finish);
            rawStep = RawStep::Finishing;
            AwaitAnswer(RawVerdictMs);
            emit PostUpdateDataByteToView(true);
        } else {
            WriteRunFrame(frames.at(sentIndex));
            AwaitAnswer(RawAnswerMs);
            ReportProgress(sentIndex);
        }
        return false;
    case RawAnswer::Resend:
        // In the finish step sentIndex is past the end of the queue, so a resend request writes
        // nothing and leaves the verdict clock running.
        if (sentIndex >= 0 && sentIndex < frames.size()) {
            WriteRunFrame(frames.at(sentIndex));
            AwaitAnswer(RawAnswerMs);
        }
        return false;
    case RawAnswer::Finished:
        ClearTransfer();
        return true;
    case RawAnswer::None:
        break;
    }
    return false;
}

void BaseDispatch::ReportProgress(qint32 index)
{
    // Single precision on purpose: the page counts on exactly these steps.
    const float threshold = float(frameCount) * progressStep;
    // With 110 frames the first threshold is about 6.6, passed at index 7, and the second about
    // 13.2, passed at index 14. One call raises at most one step, however far index has moved.
    if (float(index) > threshold) {
        progressStep += 0.06f;
        emit PostUpdateDataByteToView(false);
    }
}

void BaseDispatch::ClearTransfer()
{
    StopStepClock();
    frames.clear();
    sentIndex = 0;
    frameCount = 0;
    ispLength.clear();
    transferActive = false;
    ispArmed = false;
    bootSwitchSent = false;
    preparedKind = -1;
}

void BaseDispatch::FailTransfer(quint8 reason, const QByteArray &detail, const QString &why)
{
    qWarning().noquote() << why;
    // Cleared before the signals go out, so a directly connected slot finds the router idle and a
    // transfer it starts is not wiped afterwards.
    ClearTransfer();
    emit PostUpdateFinishState(FailureState(reason, detail));
    emit PostTransferFailed(why);
}

void BaseDispatch::LimitStepTime(int ms)
{
    stepCapMs = qMax(0, ms);
    // Restarts from the step's own limit, not the capped one: a 30000 ms step capped at 50 waits
    // 50 ms, and a later cap of 0 gives it 30000 ms again.
    if (stepClock->isActive())
        AwaitAnswer(stepLimitMs);
}

void BaseDispatch::AwaitAnswer(int ms)
{
    stepLimitMs = ms;
    stepClock->start(stepCapMs > 0 ? qMin(ms, stepCapMs) : ms);
}

void BaseDispatch::StopStepClock()
{
    stepClock->stop();
}

void BaseDispatch::StepTimedOut()
{
    if (!RawTransferPrepared())
        return;
    if (rawStep == RawStep::Erase) {
        FailTransfer(FailNoAnswer, QByteArray(1, char(0x1F)),
                     QStringLiteral("The device did not answer the erase in time; no data frame was sent."));
        return;
    }
    // sentIndex counts from 0, so index 4 of 10 is reported as frame 5 of 10. Once it reaches
    // frameCount, the verdict is what was missing.
    const QString why = sentIndex < frameCount
        ? QStringLiteral("The target did not answer frame %1 of %2 in time; the update is stopped.").arg(sentIndex + 1).arg(frameCount)
        : QStringLiteral("The target gave no verdict on the image in time; the update is stopped.");
    FailTransfer(FailNoAnswer, QByteArray(1, char(sentIndex < frameCount ? 0x20 : 0x21)), why);
}

bool BaseDispatch::WriteQueueHead()
{
    if (frames.isEmpty())
        return false;
    // Removing the head shifts the remaining frames, whereas StepRawTransfer indexes an intact
    // queue by sentIndex; one transfer must not use both.
    WriteRunFrame(frames.takeFirst());
    return true;
}

void BaseDispatch::WriteRunFrame(const QByteArray &frame)
{
    if (owner)
        owner->WriteRunFrame(frame, preparedRun);
}

void BaseDispatch::Deliver(quint8 receivers, const QByteArray &record, const QByteArray &full,
                           const QByteArray &mainRecord, const QByteArray &data)
{
    using namespace Routing;
    // Each bit is tested on its own, so a mask of Update and Basic emits two signals, in the order
    // below, and a mask of 0 emits none.
    if (receivers & Service)
        emit PostToServiceWidget(record, full);
    if (receivers & Update)
        emit PostToUpdateWidget(record);
    if (receivers & Basic)
        emit PostToBasicSetting(record);
    if (receivers & Assistance)
        emit PostToBikeAssistance(record);
    if (receivers & Riding)
        emit PostToRidingFeeling(record);
    if (receivers & MainWindow)
        emit PostToMainWindow(mainRecord);
    if (receivers & DongleFirmware)
        emit PostDongleFWToWidget(data);
}
