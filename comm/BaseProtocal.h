#pragma once
// The connection to one adapter generation. Lives on its own worker thread with its serial port,
// deframer, router, probe timer and polling units; everything reaches it by queued signals.

#include "BaseContentWidgetsPtr.h"
#include "DispatchOwner.h"
#include "SerialInfoStruct.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QSemaphore>
#include <QString>

class BaseDispatch;
class BaseResolve;
class QSerialPort;
class QTimer;
class WriteByteUnit;

class BaseProtocal : public QObject, public DispatchOwner
{
    Q_OBJECT
public:
    explicit BaseProtocal(QString name, QObject *parent = nullptr);
    ~BaseProtocal() override;

    // The router; null before Initial. Read from another thread only after WaitInitialised.
    BaseDispatch *GetDispatch() const { return dispatch; }
    QString GetName() const { return name; }

    // Bounded wait, from any other thread, until Initial has run; false when the time ran out.
    bool WaitInitialised(int timeoutMs);

    // Units, for inspection on the worker thread (tests).
    QList<WriteByteUnit *> Units() const { return units; }

    // Every frame the protocol objects write to their ports, kept only while a test asks for it:
    // the gaps between commands are checked where they are made.
    struct WrittenFrame {
        qint64 ns = 0;         // steady clock: its bytes were in the port's descriptor (queued: handed over)
        QByteArray bytes;
        bool queued = false;   // the descriptor took it only in part: QSerialPort writes the rest later
    };
    // True keeps the record (from empty when it was off) until as many calls with false; any thread.
    static void KeepWriteRecord(bool on);
    static QList<WrittenFrame> WriteRecord();

signals:
    void PostConnectSuccess();
    void PostConnectError();
    void PostToChangeProtocal();
    // Emitted as the last step of Initial.
    void PostInitialFinished();
    // A connect could not save the settings to "serial.dat": the text to show the user.
    void PostSettingsNotSaved(QString text);
    // A connect could not open the port: the text to show the user (the port and the reason).
    void PostPortNotOpened(QString text);
    // Bytes came from the port since it opened, and none of them has made a frame yet: the connect
    // watch tells an adapter that answers in a way the program cannot read from a silent one.
    void PostUnframedBytes(int count);
    // The old adapter's probe answer came after its window, when the switch to the new adapter was
    // already asked for: the adapter is an old one that answers slowly.
    void PostProbeAnsweredLate();

public slots:
    virtual void Initial() = 0;
    virtual void Connect(bool check) = 0;
    virtual void DisConnect();
    virtual void ReConnectWithDongle(QString funcName, QByteArray byte) = 0;
    void WriteByte(QByteArray byte) override = 0;
    void WriteByteWithStr(QString str) override = 0;
    void WriteByteWithStrOneParameter(QString str, QByteArray para1) override = 0;
    void WriteRunFrame(QByteArray frame, quint32 run) override;
    virtual void GetProtocalTimeOut();
    virtual void CancelCaculateProtocalTime();
    virtual void AppendByteUnit(QString name, BaseContentWidgets *widget, int interval);
    virtual void StartByteUnit(QString name, BaseContentWidgets *widget);
    virtual void StopByteUnit(QString name, BaseContentWidgets *widget);
    virtual void StopAllByteUnitWithWidget(BaseContentWidgets *widget);
    virtual void ChangeByteUnitInterval(QString name, BaseContentWidgets *widget, int interval);
    virtual void RemoveByteUnitAt(QString name, BaseContentWidgets *widget);
    virtual void RemoveAllByteUnit();
    virtual void ReleaseProtocal();
    // The frame written last wants ms before the next one reaches the port (the gap the program's
    // paced sender leaves after a command), or ms more when a gap was already asked for after it. It
    // is kept here, where the port is written: a frame that comes sooner, because this thread ran
    // late with the one before, waits on a timer.
    void KeepGap(int ms);

protected:
    // Initial's shared part: port, deframer, router and probe timer, as children; the subclass makes
    // the deframer and router of its generation.
    void InitialWith(BaseResolve *resolve, BaseDispatch *dispatch);
    // Connect's shared part up to and including the open: settings (loaded from "serial.dat" while no
    // port is chosen), open, save, PostConnectSuccess or PostConnectError. False when the open failed.
    bool OpenWithCurrentSettings(QString (*canBaudLabel)(const QString &code));
    // Passes everything the port has to the deframer; until a frame has come since the port opened,
    // reports what made none and shows it to SeeUnframed.
    void ReadPortIntoResolve();
    // Bytes that made no frame of this generation, before any did since the port opened.
    virtual void SeeUnframed(const QByteArray &bytes);
    // Writes bytes to the port (flush: QSerialPort is told to push out what it still holds): at
    // once, or, while a gap is being kept, in order once it has passed.
    void WriteToPort(const QByteArray &bytes, bool flush);
    WriteByteUnit *FindUnit(const QString &name, BaseContentWidgets *widget) const;

    QString name;
    QSerialPort *port = nullptr;
    BaseResolve *resolve = nullptr;
    BaseDispatch *dispatch = nullptr;
    QTimer *protocolTimer = nullptr;
    QList<WriteByteUnit *> units;

private:
    void WriteNow(const QByteArray &bytes, bool flush);
    void WriteHeld();
    // The connection ends: what a gap still holds back is not written any more.
    void DropHeldWrites();

    QSemaphore initialised;
    // A frame has come since the port opened.
    bool framedSinceOpen = false;
    // The probe's window ran out unanswered; an answer after it is a late one.
    bool probeRanOut = false;
    // Frames held back by a gap, in order, each with the gap it leaves after itself.
    struct HeldWrite {
        QByteArray bytes;
        bool flush = false;
        int gapAfterMs = 0;
        quint32 run = 0; // the update run the frame belongs to, 0 for none
    };
    QList<HeldWrite> held;
    QElapsedTimer clock;
    qint64 lastWriteNs = 0;
    qint64 nextWriteNs = 0;
    QTimer *gapTimer = nullptr;
    // The run of the frame being written (WriteRunFrame), 0 otherwise.
    quint32 runOfWrite = 0;
};
