/*
 * Simulates a display that takes an image, as a state machine driven by HandleFrame. A valid start
 * frame resets the transfer, the size frame fixes how many six-byte frames are due, and reaching
 * that number triggers Validate, after which the end frame is accepted. Delayed steps run as
 * callbacks through SimContext::After and take the lock themselves, while SendState, Acknowledge
 * and Validate rely on their caller holding it.
 */
#include "DisplayNode.h"

namespace sim {

namespace {
constexpr quint32 Base = 0x17860000;
// Code 7, image data, gives 0x17860E00.
quint32 idOf(int code) { return Base + quint32(code) * 0x200; }
quint8 at(const QByteArray &b, int i) { return i < b.size() ? quint8(b.at(i)) : 0; }
} // namespace

DisplayNode::DisplayNode(const Options &o) : options(o) {}

quint32 DisplayNode::AnnouncedSize() const { return Locked(size); }

QList<int> DisplayNode::Sequences() const { return Locked(sequences); }

int DisplayNode::SequenceErrors() const { return Locked(sequenceErrors); }

bool DisplayNode::Ended() const { return Locked(ended); }

bool DisplayNode::GaveUp() const { return Locked(gaveUp); }

bool DisplayNode::HandleFrame(const WireFrame &f, SimContext &c)
{
    // Past this check every frame returns true, even one that is then ignored.
    if (c.generation() != Generation::New || f.command != 0x10 || f.format != 0x01 || (f.id & 0xFFFF0000u) != Base)
        return false;
    QMutexLocker l(&lock);
    if (f.id == idOf(3)) {
        if (f.data != options.startMarker) {
            Event(c, QStringLiteral("start frame with a wrong marker: ignored"));
            return true;
        }
        Restart();
        started = true;
        size = 0;
        expectedFrames = 0;
        sequences.clear();
        sequenceErrors = 0;
        updated = ended = gaveUp = false;
        Event(c, QStringLiteral("start"));
        SendState(c, 0x00);
    } else if (f.id == idOf(5) && started) {
        size = quint32(at(f.data, 0)) | quint32(at(f.data, 1)) << 8 | quint32(at(f.data, 2)) << 16 | quint32(at(f.data, 3)) << 24;
        // Rounds up: 13 bytes need (13 + 5) / 6 = 3 frames, the last with one image byte and five
        // of padding that Validate cuts off.
        expectedFrames = int((size + 5) / 6);
        image.clear();
        Event(c, QStringLiteral("size %1").arg(size));
        SendState(c, 0x01);
        c.After(options.eraseMs, [this](SimContext &ctx) {
            QMutexLocker l(&lock);
            Acknowledge(ctx, 0);
            // An empty image has no last frame to trigger validation, so it starts here.
            if (expectedFrames == 0)
                Validate(ctx);
        });
    } else if (gaveUp) {
        Event(c, QStringLiteral("frame 0x%1 after giving up: ignored").arg(f.id, 8, 16, QLatin1Char('0')));
    } else if (f.id == idOf(7) && started) {
        const int n = CountDataFrame();
        if (options.giveUpAtFrame > 0 && n == options.giveUpAtFrame) {
            gaveUp = true;
            Event(c, QStringLiteral("gives up at image frame %1").arg(n));
            SendState(c, 0x15);
            return true;
        }
        const int sequence = at(f.data, 0) | at(f.data, 1) << 8;
        // The number due is the count of frames received so far. If 0, 1, 1, 2 arrive, the
        // repeated 1 is an error and so is the 2, because 3 is due by then.
        if (sequence != sequences.size()) {
            ++sequenceErrors;
            Event(c, QStringLiteral("sequence %1 where %2 was due").arg(sequence).arg(sequences.size()));
        }
        sequences << sequence;
        QByteArray bytes = f.data.mid(2, 6);
        if (n == faults.corruptDataAt)
            bytes[0] = char(bytes.at(0) ^ 0xFF);
        // The sequence number, not the order of arrival, decides the place: number 2 goes to
        // offset 12, and a gap before it is filled with zeros.
        const int offset = sequence * 6;
        if (image.size() < offset + 6)
            image.append(QByteArray(offset + 6 - image.size(), '\0'));
        image.replace(offset, 6, bytes);
        Acknowledge(c, n);
        if (sequences.size() == expectedFrames)
            Validate(c);
    } else if (f.id == idOf(4) && updated) {
        if (f.data != options.endMarker) {
            Event(c, QStringLiteral("end frame with a wrong marker: ignored"));
            return true;
        }
        ended = true;
        Event(c, QStringLiteral("end"));
    } else {
        Event(c, QStringLiteral("frame 0x%1 out of turn: ignored").arg(f.id, 8, 16, QLatin1Char('0')));
    }
    return true;
}

// Two timers in a row: with validateMs 10, state 3 goes out after 10 ms and state 4 after 20. Only
// then does updated let HandleFrame take an end frame.
void DisplayNode::Validate(SimContext &c)
{
    image.truncate(int(size));
    c.After(options.validateMs, [this](SimContext &ctx) {
        QMutexLocker l(&lock);
        SendState(ctx, 0x03);
        ctx.After(options.validateMs, [this](SimContext &ctx2) {
            QMutexLocker l2(&lock);
            updated = true;
            SendState(ctx2, 0x04);
        });
    });
}

void DisplayNode::SendState(SimContext &c, quint8 state)
{
    QByteArray data(8, '\0');
    data[0] = char(state);
    Answer(c, 0, BusFrame(Generation::New, idOf(1), data, 0x01));
}

void DisplayNode::Acknowledge(SimContext &c, int frame)
{
    QByteArray data(8, '\0');
    const int received = sequences.size();
    // 300 frames received go out as 2C 01.
    data[0] = char(received & 0xFF);
    data[1] = char((received >> 8) & 0xFF);
    Answer(c, frame, BusFrame(Generation::New, idOf(6), data, 0x01));
}

} // namespace sim
