// Deframer throughput on valid frames and on garbage, at three read sizes.
#include "Frames.h"
#include "Resolve.h"

#include <benchmark/benchmark.h>

static QByteArray validStream(int bytes)
{
    const QByteArray f = Frames::InitialCanFrame20(QByteArray::fromHex("00000149"),
                                                   QByteArray::fromHex("0102030405060708"));
    QByteArray s;
    s.reserve(bytes + f.size());
    while (s.size() < bytes)
        s += f;
    // Cut to whole frames, because the same chunk is fed again and again and a partial tail would
    // run into the next start. With 20-byte frames, 1024 bytes become 1020, or 51 frames.
    return s.left(bytes - bytes % f.size());
}

static QByteArray garbage(int bytes)
{
    // Plenty of start bytes, never a valid frame: the worst case for resynchronisation.
    QByteArray g(bytes, '\0');
    // A fixed seed gives the same bytes in every run, so results can be compared.
    quint32 x = 12345;
    for (int i = 0; i < bytes; ++i) {
        x = x * 1103515245u + 12345u;
        // The 0x7F mask keeps the filler below 0x80, so 0xEA occurs only at every fourth position.
        g[i] = (i % 4 == 0) ? char(0xEA) : char((x >> 16) & 0x7F);
    }
    return g;
}

static void run(benchmark::State &state, const QByteArray &chunk)
{
    // One deframer serves all iterations, so anything it holds after a chunk carries into the
    // next.
    Resolve20 r;
    qint64 frames = 0;
    QObject::connect(&r, &BaseResolve::PostToDispatch, [&frames](const QByteArray &) { ++frames; });
    for (auto _ : state)
        r.GetRecvByte(chunk);
    state.SetBytesProcessed(state.iterations() * chunk.size());
    state.counters["frames"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
    // The inverted rate is elapsed time divided by bytes: 1,000,000 bytes in 1 ms gives 1e-9 s per
    // byte.
    state.counters["ns_per_byte"] = benchmark::Counter(double(state.iterations() * chunk.size()),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

static void BM_ValidFrames(benchmark::State &state) { run(state, validStream(int(state.range(0)))); }
static void BM_Garbage(benchmark::State &state) { run(state, garbage(int(state.range(0)))); }

BENCHMARK(BM_ValidFrames)->Arg(1 << 10)->Arg(1 << 16)->Arg(1 << 20);
BENCHMARK(BM_Garbage)->Arg(1 << 10)->Arg(1 << 16)->Arg(1 << 20);
BENCHMARK_MAIN();
