#include "Resolve.h"

#include <cstring>

BaseResolve::BaseResolve(int length, QObject *parent)
    : QObject(parent), frameLength(length)
{
}

void BaseResolve::GetRecvByte(QByteArray data)
{
    buffer.append(data);
    const int L = frameLength;
    const char *p = buffer.constData();
    int pos = readPos;
    int size = buffer.size();

    while (size - pos >= L) {
        if (quint8(p[pos]) != 0xEA) {
            // Slide to the next start byte in one step; equivalent to dropping bytes one by one.
            const void *next = std::memchr(p + pos, 0xEA, size_t(size - pos));
            pos = next ? int(static_cast<const char *>(next) - p) : size;
            continue;
        }
        if (quint8(p[pos + L - 1]) != 0x90) {
            ++pos;
            continue;
        }
        quint8 sum = 0;
        for (int i = 0; i < L - 2; ++i)
            sum = quint8(sum + quint8(p[pos + i]));
        if (sum == quint8(p[pos + L - 2])) {
            lastFrame = QByteArray(p + pos, L);
            const int consumedUpTo = pos + L;
            // A receiver may feed more bytes from inside the signal; keep our state consistent first.
            readPos = consumedUpTo;
            ++framesFound;
            emit PostToDispatch(lastFrame);
            p = buffer.constData();
            pos = readPos;
            size = buffer.size();
            continue;
        }
        // Wrong checksum: the whole block goes.
        pos += L;
    }
    readPos = pos;
    // Fewer than L bytes remain, so this copy is bounded by the frame length.
    buffer.remove(0, readPos);
    readPos = 0;
}
