#include "BaseDispatch.h"

#include "DispatchOwner.h"
#include "Globals.h"

BaseDispatch::BaseDispatch(QObject *parent, DispatchOwner *o) : QObject(parent), owner(o) {}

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

void BaseDispatch::GetVelkUpdate(QByteArray, QByteArray) {}

void BaseDispatch::HandleFinishUpdate(QByteArray, QByteArray) {}

void BaseDispatch::SendNextIspFrame() {}

bool BaseDispatch::HandleIspAnswer()
{
    return false;
}

void BaseDispatch::HandleVelkUpdate(QByteArray) {}

void BaseDispatch::Deliver(quint8 receivers, const QByteArray &record, const QByteArray &full,
                           const QByteArray &mainRecord, const QByteArray &data)
{
    using namespace Routing;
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
