// The deframers of both adapter generations, fed the adapter's byte stream in pieces.
//
// Input: byte 0 chooses the generation (bit 0) and whether the receiver feeds the next piece from
// inside the frame signal, as a receiver may (bit 1); byte 1 seeds the piece lengths; the rest is
// the stream.
// Invariants: every frame handed on is well formed; the frames are those of a plain byte-by-byte
// reading of the whole stream, however it was cut into pieces; fewer than one frame's bytes stay
// buffered after each call, and never more than that reading leaves.

#include "FuzzSupport.h"
#include "Resolve.h"

#include <QList>

#include <memory>

namespace {

struct Reference {
    QList<QByteArray> frames;
    int pending = 0;
};

// The deframing rule read literally: look at the front of the buffer; a start byte with the end
// byte one frame later and the right sum is a frame; a wrong sum drops the whole block; anything
// else drops one byte.
Reference ReadLiterally(const QByteArray &stream, int L)
{
    Reference r;
    int pos = 0;
    while (stream.size() - pos >= L) {
        const QByteArray block = stream.mid(pos, L);
        if (quint8(block.at(0)) != 0xEA || quint8(block.at(L - 1)) != 0x90) {
            ++pos;
        } else if (fuzz::Sum8(block, L - 2) == quint8(block.at(L - 2))) {
            r.frames << block;
            pos += L;
        } else {
            pos += L;
        }
    }
    r.pending = stream.size() - pos;
    return r;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::EnsureApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input in(data, size);
    const quint8 mode = in.Byte();
    quint32 seed = in.Byte();
    const QByteArray stream = in.Rest();

    const bool old = mode & 1;
    const bool feedFromSignal = mode & 2;
    std::unique_ptr<BaseResolve> resolve;
    if (old)
        resolve.reset(new Resolve24);
    else
        resolve.reset(new Resolve20);
    const int L = resolve->FrameLength();

    // Piece lengths 0 to 2L + 2 from a small generator, so one seed byte gives many cuts.
    QList<QByteArray> pieces;
    for (int pos = 0; pos < stream.size();) {
        seed = seed * 1103515245u + 12345u;
        const int n = int((seed >> 16) % quint32(2 * L + 3));
        pieces << stream.mid(pos, n);
        pos += n;
    }

    QList<QByteArray> frames;
    int next = 0;
    QObject::connect(resolve.get(), &BaseResolve::PostToDispatch, [&](QByteArray frame) {
        FUZZ_CHECK(fuzz::IsWellFormedFrame(frame, L), QStringLiteral("frame handed on: %1").arg(QString::fromLatin1(frame.toHex(' '))));
        FUZZ_CHECK(resolve->LastFrame() == frame, QStringLiteral("LastFrame differs from the frame handed on"));
        frames << frame;
        if (feedFromSignal && next < pieces.size())
            resolve->GetRecvByte(pieces.at(next++));
    });
    while (next < pieces.size()) {
        resolve->GetRecvByte(pieces.at(next++));
        FUZZ_CHECK(resolve->Pending() >= 0 && resolve->Pending() < L,
                   QStringLiteral("%1 bytes left buffered").arg(resolve->Pending()));
    }

    const Reference expected = ReadLiterally(stream, L);
    FUZZ_CHECK(frames == expected.frames,
               QStringLiteral("%1 frames handed on, %2 in the stream").arg(frames.size()).arg(expected.frames.size()));
    // Garbage without a start byte may go before a whole frame's worth has come, so the deframer
    // can hold fewer bytes than the literal reading, never more.
    FUZZ_CHECK(resolve->Pending() <= expected.pending,
               QStringLiteral("%1 bytes left, at most %2 expected").arg(resolve->Pending()).arg(expected.pending));
    return 0;
}
