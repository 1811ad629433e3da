#pragma once
// The old adapter's router (24-byte frames; identifier least significant byte first, reversed for
// the receivers). No second-controller mode and no display update.

#include "BaseDispatch.h"

class Dispatch24 : public BaseDispatch
{
    Q_OBJECT
public:
    Dispatch24(QObject *parent, DispatchOwner *owner);

    QByteArray CreateChunkFrame(QByteArray chunk) override;

public slots:
    void GetResolve(QByteArray data) override;
    void GetUpdateByteFromWidget(QByteArray byte) override;

protected:
    void HandleFinishUpdate(QByteArray idBytes, QByteArray dataBytes) override;
};
