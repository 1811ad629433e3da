/*
 * Holds the table that says which receivers get the reply of which CAN identifier, and turns it
 * into two hash lookups. The new adapter's lookup takes each row as written and adds the
 * second-controller identifiers. The old adapter's lookup starts from the same rows without gates
 * or twins, then applies its list of differences. A change to a row therefore reaches both
 * adapters unless a difference overrides it.
 */
#include "RoutingTable.h"

#include "ReplyRecord.h"

namespace Routing {

namespace {
// One-letter aliases keep the rows readable as a table; they are flags, so S | U names two
// receivers.
constexpr quint8 S = Service, U = Update, B = Basic, A = Assistance, R = Riding, M = MainWindow;
constexpr Gate NoGate{0x00, 0x00};
// The digit is the identifier's byte 2 in normal form, and the second value is that byte plus
// 0x10: 0x18A carries 0x01 and its twin 0x118A carries 0x11. A row's gate must match the byte 2 of
// its identifiers, or its gated receivers get nothing.
constexpr Gate G1{0x01, 0x11};
constexpr Gate G2{0x02, 0x12};
constexpr Gate G3{0x03, 0x13};
constexpr Gate G6{0x06, 0x16};
} // namespace

const QVector<Row> &NewAdapterRows()
{
    // identifiers (normal form) | second form | gate | always | gated | rule
    static const QVector<Row> rows = {
        {{0x100, 0x113, 0x114, 0x117, 0x180, 0x181, 0x182, 0x184, 0x186, 0x1B1, 0x302}, Twin::Byte2, NoGate, S, 0, Special::None},
        {{0x282, 0x283, 0x284, 0x285, 0x290, 0x295, 0x296, 0x297, 0x29C}, Twin::LowByte, NoGate, S, 0, Special::None},
        {{0x280}, Twin::LowByte, NoGate, S | U, 0, Special::None},
        {{0x18A}, Twin::Byte2, G1, S, B, Special::None},
        {{0x110}, Twin::Byte2, G1, S, U | M, Special::None},
        {{0x301}, Twin::Byte2, G3, S, U, Special::None},
        {{0x1AB}, Twin::Byte2, G1, S, B | R, Special::None},
        {{0x1A1, 0x1A7}, Twin::Byte2, G1, S, R, Special::None},
        {{0x211, 0x216}, Twin::Byte2, G2, S, R, Special::None},
        {{0x10F}, Twin::Byte2, G1, 0, B | A | U | S, Special::None},
        {{0x15F}, Twin::Byte2, G1, 0, B | A, Special::NonEmptyLength},
        {{0x132, 0x134, 0x140, 0x1AD}, Twin::Byte2, G1, 0, B | A, Special::None},
        {{0x1AF}, Twin::Byte2, G1, 0, B | A | R, Special::None},
        {{0x122, 0x130, 0x136, 0x137, 0x13A, 0x144, 0x173, 0x1C0, 0x1C3, 0x1C6, 0x1C9, 0x1CD, 0x1D0, 0x1D6, 0x1E0,
          0x1E2, 0x1FB, 0x1FD}, Twin::Byte2, G1, 0, B, Special::None},
        {{0x271}, Twin::Byte2, G2, 0, B, Special::None},
        {{0x602}, Twin::Byte2, G6, 0, B, Special::None},
        {{0x150, 0x153, 0x154, 0x155, 0x156, 0x157, 0x159, 0x15D, 0x169, 0x187, 0x1DE}, Twin::Byte2, G1, 0, A, Special::None},
        {{0x16B, 0x16F, 0x171, 0x175, 0x1A0, 0x1A2, 0x1A6, 0x1A8, 0x1F8}, Twin::Byte2, G1, 0, R, Special::None},
        {{0x210, 0x212, 0x215, 0x217, 0x21A}, Twin::Byte2, G2, 0, R, Special::None},
        {{0x125}, Twin::Byte2, G1, 0, U, Special::None},
        {{0x201}, Twin::Byte2, G2, 0, B, Special::UpdatePending},
        {{0x11A, 0x149, 0x190, 0x191, 0x196, 0x197, 0x198, 0x1D9, 0x1E5, 0x1E7}, Twin::Byte2, G1, 0, M, Special::None},
        {{0x224}, Twin::Byte2, G2, 0, M, Special::None},
        {{0xFFFFFFFF}, Twin::None, NoGate, DongleFirmware, 0, Special::None},
    };
    return rows;
}

// An entry replaces the whole receiver set rather than adding to it. The shared row would give
// 0x301 the set S | U, and the entry here leaves U alone. That is why 0x201 has to name B again
// next to U.
const QVector<OldDifference> &OldAdapterDifferences()
{
    static const QVector<OldDifference> rows = {
        // not routed
        {0x159, 0}, {0x175, 0}, {0x190, 0}, {0x191, 0}, {0x196, 0}, {0x197, 0}, {0x198, 0},
        {0x295, 0}, {0x296, 0}, {0x297, 0}, {0x29C, 0}, {0x302, 0},
        {0xFFFFFFFF, 0},   // the adapter's firmware version comes with command code 0xF3 instead
        // other receivers
        {0x301, U},
        {0x1A1, R},
        {0x1A7, R},
        {0x201, U | B},    // both, every time; the pending flag is not used
        {0x15F, B | A},    // whatever the data length
    };
    return rows;
}

// Byte2 and LowByte give the same result here, because SecondForm picks the shift from the
// identifier's range. None must be caught first: 0xFFFFFFFF plus 0x1000 would wrap round to 0xFFF.
quint32 TwinOf(quint32 id, Twin twin)
{
    // The column names the rule; the rule itself has its one home with the reply record.
    return twin == Twin::None ? id : ReplyRecord::SecondForm(id);
}

const QHash<quint32, Route> &NewAdapterRoutes()
{
    // A function-local static is filled on the first call, and C++ makes later or concurrent
    // callers wait for that one build.
    static const QHash<quint32, Route> routes = [] {
        QHash<quint32, Route> h;
        for (const Row &row : NewAdapterRows()) {
            const Route route{row.always, row.gated, row.gate, row.special};
            for (quint32 id : row.ids) {
                // insert overwrites, so an identifier listed in two rows would keep only the later
                // row's route.
                h.insert(id, route);
                // The twin gets its own key with the same route, so 0x18A and 0x118A are both
                // found by a plain lookup and share one gate.
                if (row.twin != Twin::None)
                    h.insert(TwinOf(id, row.twin), route);
            }
        }
        return h;
    }();
    return routes;
}

const QHash<quint32, Route> &OldAdapterRoutes()
{
    static const QHash<quint32, Route> routes = [] {
        QHash<quint32, Route> h;
        // Without a gate the two receiver columns merge: 0x18A, with S always and B gated, goes to
        // S | B every time.
        for (const Row &row : NewAdapterRows())
            for (quint32 id : row.ids)
                h.insert(id, Route{quint8(row.always | row.gated), 0, NoGate, Special::None});
        // The differences must come after the shared rows, since they remove or overwrite what
        // those rows inserted.
        for (const OldDifference &d : OldAdapterDifferences()) {
            if (d.receivers == 0)
                h.remove(d.id);
            else
                h.insert(d.id, Route{d.receivers, 0, NoGate, Special::None});
        }
        return h;
    }();
    return routes;
}

} // namespace Routing
