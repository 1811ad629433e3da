#pragma once
// The Velk edition's display, updated over its own extended identifiers 0x17860000 + code x 0x200:
//   from the PC   3 start (the start marker), 5 size (4 bytes, least significant first),
//                 7 image data (sequence number in data bytes 0-1, least significant first, then
//                 6 image bytes), 4 end (the end marker);
//   to the PC     1 state report (state in data byte 0), 6 acknowledgement.
// The display answers the start with state 0, the size with state 1 and, once erased, an
// acknowledgement; each image frame with an acknowledgement carrying, in data bytes 0-1, the number
// of image frames received so far. After the last image frame it reports state 3, then state 4,
// and takes the end frame. Frames with a wrong marker are ignored; sequence numbers out of order are
// counted. A display that gives up (`giveUpAtFrame`) reports state 0x15 instead of acknowledging that
// image frame and ignores everything until the next start.

#include "TransferFaults.h"

#include <QList>

namespace sim {

class DisplayNode : public TransferTargetBase
{
public:
    struct Options {
        QByteArray startMarker;
        QByteArray endMarker;
        int eraseMs = 10;
        int validateMs = 10;
        int giveUpAtFrame = 0;   // image frame N (from 1) is answered with state 0x15; 0: never
    };
    explicit DisplayNode(const Options &options);

    QString Name() const override { return QStringLiteral("display"); }
    bool HandleFrame(const WireFrame &frame, SimContext &context) override;

    quint32 AnnouncedSize() const;
    QList<int> Sequences() const;    // the sequence numbers received, in order
    int SequenceErrors() const;
    bool Ended() const;              // the end frame came after state 4
    bool GaveUp() const;             // state 0x15 was reported

private:
    void SendState(SimContext &c, quint8 state);
    void Acknowledge(SimContext &c, int frame);
    // All image frames are in: state 3, then state 4.
    void Validate(SimContext &c);

    Options options;
    bool started = false;
    quint32 size = 0;
    int expectedFrames = 0;
    QList<int> sequences;
    int sequenceErrors = 0;
    bool updated = false;
    bool ended = false;
    bool gaveUp = false;
};

} // namespace sim
