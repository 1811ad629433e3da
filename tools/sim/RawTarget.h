#pragma once
// A device updated by the raw byte transfer: it takes the erase, answers it with re-send once
// erased, stores each chunk and answers next, and answers the finish command with finished and
// its verdict. One target plays one update kind on one adapter generation.
//
// New adapter, kind with base B (0x07 motor controller, 0x47 battery, 0x57 BLE, 0x77 display,
// 0x87 other and second battery, 0x97 Q4Q, 0x17 old battery): CAN frames with extended identifiers
// 0x000000(B-2) erase, 0x000000B chunk (8 bytes), 0x000000(B+2) finish; answers B-1 re-send,
// B+1 next, B+3 finished. The adapter itself (kind 2): commands E0 erase, E2 chunk, E4 finish,
// answered with adapter commands E1 re-send, E3 next, E5 finished carrying the identifier
// 0x00000006 / 08 / 0A.
// Old adapter: command E0 erase, E2 chunk (16 bytes from byte 6, target byte in byte 2), E4 finish
// (finish byte in byte 4, target number in byte 8). Targets 0x07 and 0x87 answer as CAN frames from
// the bus, the others through the adapter's E1 / E3 / E5, identifier T-1 / T+1 / T+3.
//
// Finished carries 00 in data byte 1 for a pass, 01 for a fail: the image must be the expected one
// (SetExpectedImage) followed by zero padding up to the chunk size, or, with none set, not empty.

#include "TransferFaults.h"

namespace sim {

class RawTarget : public TransferTargetBase
{
public:
    // kind: 0 to 6, 10 and 13 on the new adapter; 0 to 5 on the old one.
    RawTarget(Generation generation, int kind, int eraseMs = 10);
    static bool Supports(Generation generation, int kind);

    QString Name() const override;
    bool HandleFrame(const WireFrame &frame, SimContext &context) override;

    void SetExpectedImage(const QByteArray &expected);
    int ChunkSize() const { return gen == Generation::New ? 8 : 16; }
    int Erases() const;
    int Finishes() const;
    // The verdict of the last finish; false before any.
    bool Passed() const;

    struct Profile;

private:
    enum class Reply { Resend, Next, Finished };
    void Erase(SimContext &c);
    void Chunk(SimContext &c, const QByteArray &bytes);
    void Finish(SimContext &c);
    void Send(SimContext &c, int frame, Reply reply, const QByteArray &data);
    bool Verdict() const;

    Generation gen;
    int kind;
    int eraseMs;
    const Profile *profile;
    QByteArray expected;
    bool erased = false;
    int erases = 0;
    int finishes = 0;
    bool passed = false;
};

} // namespace sim
