#pragma once
// Records what a router emits, in order, as short texts ("S <record hex>", "M <record hex>"), and
// what it writes through its owner. The owner here stands in for the protocol object's write slots.
// RouterRig puts the three together for a test that routes one frame and looks at both.

#include "BaseDispatch.h"
#include "DispatchOwner.h"

#include <QObject>
#include <QStringList>

inline QString Hex(const QByteArray &b) { return QString::fromLatin1(b.toHex().toUpper()); }
inline QByteArray Bytes(const char *text) { return QByteArray::fromHex(QByteArray(text).replace(' ', "")); }

class RecordingOwner : public DispatchOwner
{
public:
    void WriteByte(QByteArray byte) override { writes << QStringLiteral("frame ") + Hex(byte); }
    void WriteByteWithStr(QString str) override { writes << str; }
    void WriteByteWithStrOneParameter(QString str, QByteArray para1) override { writes << str + QLatin1Char(' ') + Hex(para1); }
    QStringList writes;
};

class RouterRecorder : public QObject
{
    Q_OBJECT
public:
    explicit RouterRecorder(BaseDispatch *d)
    {
        connect(d, &BaseDispatch::PostCancleCaculateProtocalTimeOut, this, [this] { log << QStringLiteral("Cancel"); });
        connect(d, &BaseDispatch::PostToConnectStatus, this, [this] { ++status; });
        connect(d, &BaseDispatch::PostToMainWindow, this, [this](QByteArray b) { log << "M " + Hex(b); });
        connect(d, &BaseDispatch::PostToUpdateWidget, this, [this](QByteArray b) { log << "U " + Hex(b); });
        connect(d, &BaseDispatch::PostToServiceWidget, this, [this](QByteArray b, QByteArray full) {
            log << "S " + Hex(b);
            if (full != frame)
                ++wrongFullFrames;
        });
        connect(d, &BaseDispatch::PostToBasicSetting, this, [this](QByteArray b) { log << "B " + Hex(b); });
        connect(d, &BaseDispatch::PostToBikeAssistance, this, [this](QByteArray b) { log << "A " + Hex(b); });
        connect(d, &BaseDispatch::PostToRidingFeeling, this, [this](QByteArray b) { log << "R " + Hex(b); });
        connect(d, &BaseDispatch::PostDongleFWToWidget, this, [this](QByteArray b) { log << "FW " + Hex(b); });
        connect(d, &BaseDispatch::PostUpdateFinishState, this, [this](QByteArray b) { log << "Finish " + Hex(b); });
        connect(d, &BaseDispatch::PostTransferFailed, this, [this](QString why) { log << "Failed " + why; });
        connect(d, &BaseDispatch::PostUpdateDataByteToView, this, [this](bool b) { log << QStringLiteral("Progress %1").arg(b); });
        connect(d, &BaseDispatch::PostVelkUpdateToView, this, [this](QString s, QByteArray b) { log << "Velk " + s + " " + Hex(b); });
    }

    QByteArray frame;       // the frame being routed, to compare the service page's second argument
    QStringList log;
    int status = 0;
    int wrongFullFrames = 0;
};

// A router of either adapter over a recording owner, its emissions recorded.
template <typename Router> struct RouterRig {
    RecordingOwner owner;
    Router router{nullptr, &owner};
    RouterRecorder rec{&router};

    // Routes one frame; the recorder compares the service page's full frame against it.
    void Route(const QByteArray &f)
    {
        rec.frame = f;
        router.GetResolve(f);
    }
};
