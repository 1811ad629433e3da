#pragma once
// Reply routers: every checked frame from the adapter ends here and is handed to its receivers by
// signal, chosen by the adapter's command code and the CAN identifier (RoutingTable.h). The router
// also holds the queue of a firmware transfer or display update, which the transfer sequencing drives.

#include "RoutingTable.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

class DispatchOwner;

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

public slots:
    virtual void GetResolve(QByteArray data) = 0;
    virtual void GetUpdateByteFromWidget(QByteArray byte) = 0;
    virtual void GetVelkUpdate(QByteArray firmwaresize, QByteArray byte);

protected:
    // Hooks of the transfer and display-update sequencing, called by GetResolve at the points where
    // the frame belongs to a transfer; the routing around them is complete without them.
    virtual void HandleFinishUpdate(QByteArray idBytes, QByteArray dataBytes);
    virtual void SendNextIspFrame();
    // True when the frame is one of the in-system-programming answers; such a frame is finished there.
    virtual bool HandleIspAnswer();
    virtual void HandleVelkUpdate(QByteArray frame);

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
};
