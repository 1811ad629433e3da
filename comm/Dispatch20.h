#pragma once
// The new adapter's router (20-byte frames; identifier most significant byte first).

#include "BaseDispatch.h"

class Dispatch20 : public BaseDispatch
{
    Q_OBJECT
public:
    Dispatch20(QObject *parent, DispatchOwner *owner);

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

private:
    void RouteByIdentifier(const QByteArray &frame);
    void PrepareIsp(const QByteArray &image);
    void PrepareRaw(const QByteArray &image);
    // The handshake before the download: armed for an in-system-programming kind, no segment sent yet.
    bool IspHandshakeOpen() const { return ispArmed && sentIndex == 0; }
};
