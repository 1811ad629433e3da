#pragma once
// InnerServiceBase: the common base of the two inner service pages that ServiceWidget hosts side by
// side (InnerServiceNormal for the first controller, the master battery and the display;
// InnerServiceBravik for the second controller and the extension battery). Not a content page: the
// host drives it, and its commands leave through its own signals, which the host forwards.
//
// The base holds what both pages share: the two twins of the page base (clear trip, read
// configuration data), the live-value timer switch, the error-table lookups and the decoder of a
// battery fault record.
//
// The pages' commands go through the paced sender (PacedSender.h) like every page's: each is a
// step of a job, the object that owns it there, so that the host can drop one job (the live-value
// reads when it stops the timer) and let the technician's own commands go out whole.

#include "BaseContentWidgets.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QWidget>

class QTimer;

class InnerServiceBase : public QWidget
{
    Q_OBJECT
public:
    explicit InnerServiceBase(QWidget *parent = nullptr);
    ~InnerServiceBase() override;

    // The gap the device needs after most commands, as for every page.
    static constexpr int CommandGapMs = BaseContentWidgets::CommandGapMs;

    QString GetName() const { return name; }

    // The live-value timer switch: (re)starts the timer with the interval or stops it, and with it
    // the reads of a tick still to go out; nothing before InitWidget has made the timer.
    void SetStateTimer(bool start, int interval);

    virtual void InitWidget() = 0;
    virtual void ClearView() = 0;
    virtual void ClearTrip();
    virtual void ReadConfigData();
    virtual void SetJumpButtonVisible(bool visible) = 0;
    virtual void GetResoveByteFull(QByteArray byte, QByteArray fullbyte) = 0;
    // The texts of a controller error code. Callers hand in fresh strings: an edition without a
    // table of its own leaves them as they are.
    virtual void GetErrorText(int code, QString &name, QString &releasing, QString &handling);
    // The texts of a battery fault bit; releasing and handling are always empty.
    virtual void GetBMSErrorText(int bit, QString &name, QString &releasing, QString &handling);
    virtual void SetControlAreaEnabled(bool enabled);
    virtual void SetBatteryGroup(bool dualBms);
    virtual void ExportFaultLog();
    // Time ("yyyy-MM-dd hh:mm:ss"), type (two hex digits) and cell number of an 8-byte fault
    // record; an empty list for a record shorter than 8 bytes (ServiceDecoding::FaultRecord).
    virtual QStringList DecodeFaultRecord(QByteArray record);

signals:
    // The commands, which the host hands on. Private: only QueueCommand's step emits them, at the
    // command's turn in the paced sender.
    void PostWriteByte(QByteArray byte, QPrivateSignal);
    void PostWriteWithStr(QString str, QPrivateSignal);
    void PostWriteWithStrOneParam(QString str, QByteArray para1, QPrivateSignal);
    void PostReConnectWithDongle(QString funcName, QByteArray byte, QPrivateSignal);
    void PostStartByteUnit(QString str);
    void PostStartADCList();
    void PostStopADCList();
    void PostFaultNumber(int num);
    void PostCurrentFaultIndex(int index);
    void PostCurrentFaultState(QString state);

public slots:
    virtual void GetResoveByte(QByteArray byte) = 0;
    virtual void GetDongleFWByte(QByteArray byte);
    virtual void GetUpdateFinishState(QByteArray data);
    virtual void CheckStateTimeout();

protected:
    // Queues the command, under the name given, as a step of job: at its turn it leaves through
    // this page's write signals, then gapMs passes before the next command of anyone.
    void QueueCommand(QObject *job, const QString &command, const QByteArray &param, int gapMs);

    QString name;
    QByteArray currentAssistLevel;
    QString mcErrorList;
    QString bmsErrorList;
    QTimer *stateTimer = nullptr;
    // The job of the live-value reads in the paced sender.
    QObject *liveReads = nullptr;
};
