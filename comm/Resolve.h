#pragma once
// Deframers: cut the adapter's byte stream into checked frames of one fixed length.

#include <QByteArray>
#include <QObject>

class BaseResolve : public QObject
{
    Q_OBJECT
public:
    explicit BaseResolve(int frameLength, QObject *parent = nullptr);

    // Appends what the port delivered and emits every whole, checked frame in arrival order.
    virtual void GetRecvByte(QByteArray data);

    QByteArray LastFrame() const { return lastFrame; }
    int FrameLength() const { return frameLength; }
    // Bytes received but not yet consumed.
    int Pending() const { return buffer.size() - readPos; }
    // Whole, checked frames emitted so far.
    quint64 FramesFound() const { return framesFound; }

signals:
    void PostToDispatch(QByteArray data);

protected:
    QByteArray buffer;
    QByteArray lastFrame;
    int frameLength;

private:
    // Consumed bytes stay in front of readPos until the next compaction, so that skipping garbage
    // costs one step per byte instead of a copy of the rest of the buffer.
    int readPos = 0;
    quint64 framesFound = 0;
};

class Resolve20 : public BaseResolve
{
    Q_OBJECT
public:
    explicit Resolve20(QObject *parent = nullptr) : BaseResolve(20, parent) {}
};

class Resolve24 : public BaseResolve
{
    Q_OBJECT
public:
    explicit Resolve24(QObject *parent = nullptr) : BaseResolve(24, parent) {}
};
