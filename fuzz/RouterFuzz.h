#pragma once
// The routers fed whole frames, as the deframer hands them on, in every transfer state. Shared by
// fuzz_router20 and fuzz_router24.
//
// Input: byte 0 sets the second-controller mode (bit 0) and the update-page flag (bit 1); byte 1
// the update kind (-1 to 14); then events, each chosen by one byte:
//   0-9   a frame: the next L-3 input bytes become frame bytes 1..L-3 (start, sum and end byte
//         are set, as the deframer only passes checked frames)
//   10    a transfer prepared: an image of the length in the next two bytes (modulo 1024)
//   11    a display update (new adapter): four size bytes, then an image as for 10
//   12    the waiting step's time runs out
//   13    a frame of the wrong length (next byte), which the router must drop
//   14    the second-controller mode switched
//   15    a new update kind (next byte)
// Invariants: every record has its layout's length and carries the frame's identifier and data;
// the service page's whole frame is the frame routed; every frame the router writes is a well-formed
// frame of its generation; every command it asks for by name exists for its generation; a finish
// state has 8 bytes; progress steps stay within one bar per transfer.

#include "BaseDispatch.h"
#include "DispatchOwner.h"
#include "Frames.h"
#include "FuzzSupport.h"
#include "Globals.h"
#include "InvokeProtocal.h"
#include "NamedCommand.h"
#include "ReplyRecord.h"

namespace routerfuzz {

inline QString Hex(const QByteArray &b) { return QString::fromLatin1(b.toHex(' ')); }

class CheckingOwner : public DispatchOwner
{
public:
    CheckingOwner(int length, const char *suffix) : length(length), suffix(QLatin1String(suffix)) {}
    void WriteByte(QByteArray byte) override
    {
        FUZZ_CHECK(fuzz::IsWellFormedFrame(byte, length), QStringLiteral("written: %1").arg(Hex(byte)));
        ++writes;
    }
    void WriteByteWithStr(QString str) override
    {
        const QByteArray frame = BuildFrameByMethod(str + suffix);
        FUZZ_CHECK(fuzz::IsWellFormedFrame(frame, length), QStringLiteral("command %1 builds %2").arg(str, Hex(frame)));
        ++writes;
    }
    void WriteByteWithStrOneParameter(QString str, QByteArray para1) override
    {
        const QByteArray frame = BuildFrameByMethod(str + suffix, para1);
        FUZZ_CHECK(fuzz::IsWellFormedFrame(frame, length),
                   QStringLiteral("command %1 (%2) builds %3").arg(str, Hex(para1), Hex(frame)));
        ++writes;
    }
    int length;
    QString suffix;
    int writes = 0;
};

// Opens the protected step-clock hook: a test cannot wait out the real clock, so the input says
// when it runs out.
template <typename Dispatch> class Exposed : public Dispatch
{
public:
    using Dispatch::Dispatch;
    void RunOutOfTime() { this->StepTimedOut(); }
};

inline QByteArray Pattern(int size, quint8 seed)
{
    QByteArray b(size, '\0');
    char *p = b.data();
    for (int i = 0; i < size; ++i)
        p[i] = char(seed + i * 7);
    return b;
}

// Sets start byte, sum and end byte.
inline QByteArray Sealed(const QByteArray &body, int L)
{
    QByteArray f = Frames::Fit(QByteArray(1, char(0xEA)) + body, L);
    f[L - 1] = char(0x90);
    f[L - 2] = char(fuzz::Sum8(f, L - 2));
    return f;
}

template <typename Dispatch> void Run(const uint8_t *data, size_t size, int L, const char *suffix, bool newAdapter)
{
    fuzz::Input in(data, size);
    ResetProcessValues();
    const quint8 flags = in.Byte();
    BravikMode = flags & 1;
    UpdatePageReplyPending = flags & 2;
    UpdateTargetKind = int(in.Byte() % 16) - 1;

    CheckingOwner owner(L, suffix);
    Exposed<Dispatch> router(nullptr, &owner);
    QByteArray current;
    int progressSinceStart = 0;

    auto checkRecord = [&](const QByteArray &record, const char *to) {
        FUZZ_CHECK(record.size() == ReplyRecord::Length, QStringLiteral("%1 record of %2 bytes").arg(QLatin1String(to)).arg(record.size()));
        FUZZ_CHECK(record.mid(4, 8) == current.mid(8, 8), QStringLiteral("%1 record data %2 from frame %3").arg(QLatin1String(to), Hex(record), Hex(current)));
        const QByteArray id = newAdapter ? current.mid(4, 4) : Frames::Reversed(current.mid(4, 4));
        FUZZ_CHECK(record.left(4) == id, QStringLiteral("%1 record identifier %2 from frame %3").arg(QLatin1String(to), Hex(record), Hex(current)));
    };
    QObject::connect(&router, &BaseDispatch::PostToServiceWidget, [&](QByteArray record, QByteArray full) {
        checkRecord(record, "service");
        FUZZ_CHECK(full == current, QStringLiteral("service got the whole frame %1 for %2").arg(Hex(full), Hex(current)));
    });
    QObject::connect(&router, &BaseDispatch::PostToBasicSetting, [&](QByteArray r) { checkRecord(r, "basic"); });
    QObject::connect(&router, &BaseDispatch::PostToBikeAssistance, [&](QByteArray r) { checkRecord(r, "assistance"); });
    QObject::connect(&router, &BaseDispatch::PostToRidingFeeling, [&](QByteArray r) { checkRecord(r, "riding"); });
    QObject::connect(&router, &BaseDispatch::PostToUpdateWidget, [&](QByteArray r) {
        FUZZ_CHECK(r.size() == ReplyRecord::Length || r.size() == ReplyRecord::AdapterAnswerLength,
                   QStringLiteral("update record %1").arg(Hex(r)));
    });
    QObject::connect(&router, &BaseDispatch::PostToMainWindow, [&](QByteArray r) {
        FUZZ_CHECK(r.size() == ReplyRecord::MainWindowLength, QStringLiteral("main-window record %1").arg(Hex(r)));
        FUZZ_CHECK(r.mid(6, 8) == current.mid(8, 8), QStringLiteral("main-window data %1 from %2").arg(Hex(r), Hex(current)));
    });
    QObject::connect(&router, &BaseDispatch::PostDongleFWToWidget, [&](QByteArray r) {
        FUZZ_CHECK(r.size() == 8, QStringLiteral("adapter firmware %1").arg(Hex(r)));
    });
    QObject::connect(&router, &BaseDispatch::PostUpdateFinishState, [&](QByteArray r) {
        FUZZ_CHECK(r.size() == 8, QStringLiteral("finish state %1").arg(Hex(r)));
    });
    QObject::connect(&router, &BaseDispatch::PostUpdateDataByteToView, [&](bool finished) {
        if (!finished)
            FUZZ_CHECK(++progressSinceStart <= 17, QStringLiteral("%1 progress steps in one transfer").arg(progressSinceStart));
    });
    QObject::connect(&router, &BaseDispatch::PostVelkUpdateToView, [&](QString status, QByteArray) {
        FUZZ_CHECK(!status.isEmpty(), QStringLiteral("display update status without text"));
    });

    for (int events = 0; !in.AtEnd() && events < 4096; ++events) {
        const int op = in.Below(16);
        if (op < 10) {
            current = Sealed(in.Take(L - 3), L);
            router.GetResolve(current);
        } else if (op == 10) {
            progressSinceStart = 0;
            router.GetUpdateByteFromWidget(Pattern(in.Word() % 1024, in.Byte()));
        } else if (op == 11) {
            if (newAdapter) {
                progressSinceStart = 0;
                const QByteArray sizeBytes = in.Take(4);
                router.GetVelkUpdate(sizeBytes, Pattern(in.Word() % 1024, 0x5A));
            }
        } else if (op == 12) {
            router.RunOutOfTime();
        } else if (op == 13) {
            current = in.Take(in.Below(2 * L));
            if (current.size() != L) {
                const int before = owner.writes;
                router.GetResolve(current);
                FUZZ_CHECK(owner.writes == before, QStringLiteral("a frame of %1 bytes made the router write").arg(current.size()));
            }
        } else if (op == 14) {
            BravikMode = !BravikMode;
        } else {
            UpdateTargetKind = int(in.Byte() % 16) - 1;
        }
    }
}

} // namespace routerfuzz
