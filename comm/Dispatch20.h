#pragma once
// The new adapter's router (20-byte frames; identifier most significant byte first).

#include "BaseDispatch.h"

class Dispatch20 : public BaseDispatch
{
    Q_OBJECT
public:
    Dispatch20(QObject *parent, DispatchOwner *owner);

public slots:
    void GetResolve(QByteArray data) override;
    void GetUpdateByteFromWidget(QByteArray byte) override;

private:
    void RouteByIdentifier(const QByteArray &frame);
};
