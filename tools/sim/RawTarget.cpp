/*
 * Plays the device side of an erase, chunk, finish transfer for both adapter generations.
 * HandleFrame matches a frame against the profile of the target's kind and passes it to Erase,
 * Chunk or Finish, which answer through Send. The erase answer comes later from a timer, and
 * chunks count only after it has gone out as a success. Frame handling, the timer and the getters
 * share their state under one lock.
 */
#include "RawTarget.h"

namespace sim {

struct RawTarget::Profile {
    int kind;
    quint8 data;            // new: last identifier byte of the chunks; old: byte 2 of the E2 frames
    quint8 base;            // the answers: base - 1, base + 1, base + 3
    bool viaAdapter;        // answers as adapter commands E1 / E3 / E5 rather than CAN frames
    quint8 finishByte;      // old: byte 4 of the E4 frame
    quint8 finishNumber;    // old: byte 8 of the E4 frame
};

namespace {

// kind, data, base, via adapter, finish byte, finish number
const RawTarget::Profile newProfiles[] = {
    {0, 0x07, 0x07, false, 0, 0},
    {1, 0x47, 0x47, false, 0, 0},
    {2, 0xE2, 0x07, true, 0, 0},
    {3, 0x57, 0x57, false, 0, 0},
    {4, 0x77, 0x77, false, 0, 0},
    {5, 0x87, 0x87, false, 0, 0},
    {6, 0x97, 0x97, false, 0, 0},
    {10, 0x17, 0x17, false, 0, 0},
    {13, 0x87, 0x87, false, 0, 0},
};

// Kinds 3 and 4 have equal values here, so they look the same on the wire.
const RawTarget::Profile oldProfiles[] = {
    {0, 0x07, 0x07, false, 0x09, 0x00},
    {1, 0x17, 0x17, true, 0x19, 0x01},
    {2, 0x27, 0x27, true, 0x29, 0x02},
    {3, 0x37, 0x37, true, 0x39, 0x03},
    {4, 0x37, 0x37, true, 0x39, 0x03},
    {5, 0x87, 0x87, false, 0x09, 0x00},
};

const RawTarget::Profile *findProfile(Generation g, int kind)
{
    // A generic lambda, because the two tables are arrays of different lengths and so of different
    // types.
    const auto find = [kind](const auto &table) -> const RawTarget::Profile * {
        for (const RawTarget::Profile &p : table)
            if (p.kind == kind)
                return &p;
        return nullptr;
    };
    return g == Generation::New ? find(newProfiles) : find(oldProfiles);
}

// Without the cast, a byte such as 0xE2 would be negative where char is signed and never equal a
// quint8 from the profile.
quint8 at(const QByteArray &b, int i) { return quint8(b.at(i)); }

} // namespace

// An unsupported kind leaves the profile null; HandleFrame then declines every frame, so nothing
// further on has to test for it.
RawTarget::RawTarget(Generation g, int k, int erase)
    : gen(g), kind(k), eraseMs(erase), profile(findProfile(g, k))
{
}

bool RawTarget::Supports(Generation g, int k) { return findProfile(g, k) != nullptr; }

QString RawTarget::Name() const { return QStringLiteral("raw target kind %1").arg(kind); }

void RawTarget::SetExpectedImage(const QByteArray &e)
{
    QMutexLocker l(&lock);
    expected = e;
}

int RawTarget::Erases() const { return Locked(erases); }

int RawTarget::Finishes() const { return Locked(finishes); }

bool RawTarget::Passed() const { return Locked(passed); }

bool RawTarget::HandleFrame(const WireFrame &f, SimContext &c)
{
    if (!profile)
        return false;
    // Held while Erase, Chunk and Finish run, so these must not take it again.
    QMutexLocker l(&lock);
    if (gen == Generation::Old || profile->kind == 2) {
        switch (f.command) {
        case 0xE0:
            Erase(c);
            return true;
        case 0xE2:
            // Old kind 1 wants 0x17 in byte 2, while new kind 2 wants 0xE2 as the last identifier
            // byte. A chunk for another target is declined, not swallowed.
            if (gen == Generation::Old ? at(f.raw, 2) != profile->data : (f.id & 0xFF) != profile->data)
                return false;
            Chunk(c, gen == Generation::Old ? f.raw.mid(6, 16) : f.data);
            return true;
        case 0xE4:
            if (gen == Generation::Old && (at(f.raw, 4) != profile->finishByte || at(f.raw, 8) != profile->finishNumber))
                return false;
            Finish(c);
            return true;
        default:
            return false;
        }
    }
    if (f.command != 0x10 || f.format != 0x01 || (f.id >> 8) != 0)
        return false;
    const quint8 low = quint8(f.id);
    // With base 0x47, 0x45 erases, 0x47 carries a chunk and 0x49 finishes.
    if (low == quint8(profile->base - 2))
        Erase(c);
    else if (low == profile->data)
        Chunk(c, f.data);
    else if (low == quint8(profile->base + 2))
        Finish(c);
    else
        return false;
    return true;
}

void RawTarget::Erase(SimContext &c)
{
    Restart();
    // Cleared at once, so that chunks arriving during the erase delay are ignored.
    erased = false;
    passed = false;
    ++erases;
    Event(c, QStringLiteral("erase"));
    // Erasing takes a moment; the re-send answer then asks for the first chunk, or reports the
    // erase failed (data byte 1 = 1).
    c.After(eraseMs, [this](SimContext &ctx) {
        // The timer runs outside HandleFrame's lock scope and takes its own. The fault is read
        // here, so a change made during the delay still counts.
        QMutexLocker l(&lock);
        const bool failed = faults.eraseFailed != 0;
        erased = !failed;
        QByteArray status(8, '\0');
        status[1] = failed ? 0x01 : 0x00;
        Event(ctx, failed ? QStringLiteral("erase answered: failed") : QStringLiteral("erase answered"));
        Send(ctx, 0, Reply::Resend, status);
    });
}

void RawTarget::Chunk(SimContext &c, const QByteArray &bytes)
{
    if (!erased) {
        Event(c, QStringLiteral("chunk before the erase was answered: ignored"));
        return;
    }
    const int n = CountDataFrame();
    // A refused chunk is not stored; the sender has to send the same bytes again or the image will
    // lack them.
    if (n == faults.resendAt) {
        Event(c, QStringLiteral("chunk %1 refused: re-send asked").arg(n));
        Send(c, n, Reply::Resend, QByteArray(8, '\0'));
        return;
    }
    QByteArray kept = bytes;
    if (n == faults.corruptDataAt && !kept.isEmpty()) {
        // Flips every bit of the first byte, 0x12 becoming 0xED. The answer is still "next", so
        // the damage only shows in the verdict against an expected image.
        kept[0] = char(kept.at(0) ^ 0xFF);
        Event(c, QStringLiteral("chunk %1 kept corrupted").arg(n));
    }
    image += kept;
    Send(c, n, Reply::Next, QByteArray(8, '\0'));
}

void RawTarget::Finish(SimContext &c)
{
    ++finishes;
    passed = Verdict();
    Event(c, QStringLiteral("finish after %1 bytes: %2").arg(image.size()).arg(passed ? QStringLiteral("pass") : QStringLiteral("fail")));
    QByteArray result(8, '\0');
    result[1] = passed ? 0x00 : 0x01;
    Send(c, 0, Reply::Finished, result);
}

bool RawTarget::Verdict() const
{
    if (expected.isEmpty())
        return !image.isEmpty();
    const int size = ChunkSize();
    // Rounds up to whole chunks: 20 expected bytes need 24 with 8-byte chunks, so four zeros must
    // follow, and 32 with 16-byte chunks.
    const int padded = (expected.size() + size - 1) / size * size;
    return image.size() == padded && image.left(expected.size()) == expected
        && image.mid(expected.size()) == QByteArray(padded - expected.size(), '\0');
}

void RawTarget::Send(SimContext &c, int frame, Reply reply, const QByteArray &data)
{
    // With base 0x47 the answers are 0x46 re-send, 0x48 next and 0x4A finished.
    const int offset = reply == Reply::Resend ? -1 : reply == Reply::Next ? 1 : 3;
    const quint8 low = quint8(profile->base + offset);
    if (!profile->viaAdapter) {
        Answer(c, frame, BusFrame(gen, low, data, 0x01));
        return;
    }
    const quint8 command = reply == Reply::Resend ? 0xE1 : reply == Reply::Next ? 0xE3 : 0xE5;
    // For example, "next" from old kind 1 is command E3 with the body 00 00 18 00 00 00 and then
    // the data.
    QByteArray body;
    if (gen == Generation::New)   // from byte 2: format, 00, identifier (most significant first), data, length, 00
        body = QByteArray::fromHex("0100000000") + char(low) + data + QByteArray::fromHex("0800");
    else                          // from byte 2: 00 00, identifier (least significant first), data
        body = QByteArray(2, '\0') + char(low) + QByteArray(3, '\0') + data;
    Answer(c, frame, Envelope(gen, command, body));
}

} // namespace sim
