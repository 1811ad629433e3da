// The demo bike (tools/sim/scenarios/demo.json) must be a bike the pages accept as it stands: a value
// outside an edit's range turns the edit red and blocks "read all, edit, write" of its group. Each
// row decodes one demo value the way the page that shows it does and states the range of its edit.

#include "BikeModel.h"
#include "Scenario.h"
#include "SimCommands.h"
#include "SimFixture.h"

#include <QtTest>

using namespace sim;

namespace {

// Reads the demo scenario and checks its stored bytes as the numbers a user would see. The first
// test takes a table of fields, given by identifier, byte offset, kind and scale, and holds both
// controllers' copies against the limits of the edit. The second compares fields with each other,
// and the third checks which frames are broadcast and which error bits they carry. The bytes come
// from demo(), which loads the file anew on every call, and most become numbers through decode().
// For Volts the scale is fixed, and the row's own scale is not used.
enum Kind { U8, U16, Volts };   // Volts: 12-bit counts of a 5 V signal, as the riding-feel page shows them

// Loads the demo file or ends the whole run with the parser's message. QVERIFY can't be used here:
// it returns without a value, which a function that returns a Scenario doesn't allow. Nor would
// the other checks mean anything without the file.
Scenario demo()
{
    Scenario s;
    QString error;
    if (!LoadScenario(testsupport::SimFixture::DemoScenarioPath(), &s, &error))
        qFatal("%s", qPrintable(error));
    return s;
}

// Turns one field into the number shown. Two-byte kinds have the low byte first: BC 02 is 0xBC +
// 256 * 2 = 700, and a scale of 0.1 makes that 70. The caller sees to it that the offset, and the
// byte after it for U16 and Volts, lies within the value, since at() does not accept an index past
// the end.
double decode(const QByteArray &v, int offset, Kind kind, double scale)
{
    // The casts matter where char is signed: without them 0xBC would count as -68 instead of 188.
    const double raw = kind == U8 ? quint8(v.at(offset)) : quint8(v.at(offset)) + 256.0 * quint8(v.at(offset + 1));
    // The full 4095 counts are 5 V, so 819 counts give 1 V.
    return kind == Volts ? raw * 5.0 / 4095.0 : raw * scale;
}

} // namespace

class TestSimDemo : public QObject
{
    Q_OBJECT
private slots:
    void valueWithinItsEdit_data()
    {
        QTest::addColumn<quint32>("id");
        QTest::addColumn<int>("offset");
        // The kind travels as an int, because Kind is not registered as a metatype and a column
        // needs one. valueWithinItsEdit() casts it back.
        QTest::addColumn<int>("kind");
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("min");
        QTest::addColumn<double>("max");
        // The rows go through a struct so that limits can be written as 1 or 204: initialising a
        // double member converts them, while streaming an int into a double column would stop the
        // test.
        struct Row {
            const char *name;
            quint32 id;
            int offset;
            Kind kind;
            double scale, min, max;
        };
        // The limits are in the unit shown, after scaling, not in raw counts. "A3 over voltage"
        // with scale 0.01 and limits 30 to 90 therefore accepts raw values from 3000 to 9000. The
        // offset counts bytes within the eight-byte value, so a two-byte field can start at 6 at
        // the latest.
        const Row rows[] = {
            // Basic setting
            {"A1 wheel", 0x130, 0, U16, 1, 204, 900},
            {"A1 speed limit", 0x132, 0, U16, 0.1, 0, 100},
            {"A1 assistance levels", 0x15F, 0, U8, 1, 1, 5},
            {"A1 regeneration levels", 0x15F, 1, U8, 1, 0, 5},
            {"A1 default assistance", 0x122, 0, U8, 1, 0, 5},
            {"A2 poles", 0x1E0, 0, U16, 1, 0, 100},
            {"A2 gear", 0x1E0, 4, U8, 0.1, 1, 25},
            {"A2 speed sensors", 0x1E0, 5, U8, 1, 0, 100},
            {"A3 over voltage", 0x136, 0, U16, 0.01, 30, 90},
            {"A3 over voltage recovery", 0x136, 2, U16, 0.01, 25, 89.5},
            {"A3 under voltage", 0x137, 0, U16, 0.01, 20, 50},
            {"A3 under voltage recovery", 0x137, 2, U16, 0.01, 20.5, 55},
            {"A3 under-voltage trigger", 0x137, 4, U16, 0.001, 0, 60},
            {"A3 battery current", 0x134, 0, U16, 0.01, 5, 110},
            {"A3 phase current", 0x134, 2, U16, 0.01, 7, 150},
            {"A3 regeneration current", 0x134, 4, U16, 0.01, 0.5, 75},
            {"A4 motor over temperature", 0x13A, 0, U8, 1, 110, 150},
            {"A4 motor reduction temperature", 0x13A, 1, U8, 1, 80, 140},
            {"A4 motor reduction ratio", 0x13A, 2, U8, 1, 0, 70},
            {"A4 controller over temperature", 0x13A, 3, U8, 1, 90, 130},
            {"A4 controller reduction temperature", 0x13A, 4, U8, 1, 70, 130},
            {"A4 controller reduction ratio", 0x13A, 5, U8, 1, 0, 50},
            {"A5 walk time out", 0x1CD, 0, U8, 0.1, 0, 25.5},
            {"A5 walk speed", 0x1CD, 2, U8, 0.1, 0, 25.5},
            {"A5 boost time out", 0x1D0, 0, U8, 0.1, 0, 25.5},
            {"A5 boost speed", 0x1D0, 2, U8, 0.1, 0, 25.5},
            {"A5 horn duty", 0x1C6, 1, U8, 1, 0, 100},
            {"A5 tail light", 0x1C9, 1, U8, 1, 0, 100},
            {"A5 tail light braking", 0x1C9, 2, U8, 1, 0, 100},
            {"A5 head light", 0x1C0, 1, U8, 1, 0, 100},
            {"A5 direction light flashes", 0x1C3, 1, U8, 1, 0, 100},
            {"A5 direction light frequency", 0x1C3, 2, U8, 0.1, 0.2, 5.0},
            {"A6 crank sensors", 0x1AB, 2, U8, 1, 1, 2},
            {"A6 crank poles", 0x1AB, 3, U8, 1, 0, 255},
            {"A6 cadence start", 0x1AB, 5, U8, 1, 0, 250},
            {"A6 brake regeneration ratio", 0x140, 1, U8, 1, 1, 5},
            {"A9 odometer", 0x18A, 4, U16, 1, 0, 9999},
            // Bike assistance
            {"B1 mode 1 phase current", 0x159, 0, U8, 1, 5, 150},
            {"B1 mode 5 phase current", 0x159, 4, U8, 1, 5, 150},
            {"B1 mode 1 speed limit", 0x153, 5, U8, 1, 0, 100},
            {"B1 mode 5 speed limit", 0x157, 5, U8, 1, 0, 100},
            {"B2 point 1", 0x150, 0, U8, 1, 0, 99},
            {"B2 point 2", 0x150, 1, U8, 1, 0, 99},
            {"B2 zone 1 gain", 0x150, 2, U16, 0.1, 0, 40},
            {"B2 zone 2 gain", 0x150, 4, U16, 0.1, 0, 40},
            {"B2 zone 3 gain", 0x150, 6, U16, 0.1, 0, 40},
            {"B3 workable SOC", 0x1DE, 0, U8, 0.5, 0, 95},
            {"B3 workable voltage", 0x1DE, 2, U16, 0.01, 30, 90},
            {"B3 mode 1 ratio", 0x169, 0, U8, 1, 0, 5},
            {"B3 mode 5 ratio", 0x169, 4, U8, 1, 0, 5},
            {"B4 time", 0x187, 0, U16, 1, 0, 300},
            {"B4 distance", 0x187, 6, U8, 1, 0, 199},
            {"B4 mode 1 ratio", 0x187, 5, U8, 10, 100, 1000},
            {"B4 mode 4 ratio", 0x187, 2, U8, 10, 100, 1000},
            // Riding feeling
            {"C1 over limit", 0x1A6, 0, Volts, 1, 3.2, 5.0},
            {"C1 under limit", 0x1A6, 2, Volts, 1, 0, 1.4},
            {"C1 offset", 0x1A6, 4, Volts, 1, 0.01, 1.22},
            {"C1 full range", 0x1A6, 6, Volts, 1, 0, 5.0},
            {"C1 signal gain", 0x1A7, 5, U8, 1, 0, 255},
            {"C1 filter ratio", 0x1F8, 0, U16, 0.1, 90, 99.9},
            {"C2 start speed", 0x171, 0, U8, 0.1, 0, 5.0},
            {"C2 motor delay", 0x16F, 0, U16, 0.001, 0, 0.5},
            {"C2 fade divisor", 0x16B, 0, U16, 0.0001, 1.02, 2.0},
            {"C2 fade time", 0x16B, 2, U16, 0.0001, 0, 0.005},
            {"C2 fade switch", 0x16B, 4, U16, 0.01, 0, 5.0},
            {"C3 over limit", 0x1A0, 0, Volts, 1, 3.2, 5.0},
            {"C3 under limit", 0x1A0, 2, Volts, 1, 0, 1.4},
            {"C3 offset", 0x1A0, 4, Volts, 1, 0.01, 1.22},
            {"C3 full range", 0x1A0, 6, Volts, 1, 0, 5.0},
            {"C3 gain", 0x1A1, 5, U8, 1, 0, 255},
            {"C3 divisor", 0x21A, 0, U16, 0.0001, 1.001, 2.0},
            {"C3 switch", 0x21A, 2, U16, 0.001, 0, 3.0},
            {"C4 over limit", 0x210, 0, Volts, 1, 3.2, 5.0},
            {"C4 under limit", 0x210, 2, Volts, 1, 0, 1.4},
            {"C4 offset", 0x210, 4, Volts, 1, 0.01, 1.22},
            {"C4 full range", 0x210, 6, Volts, 1, 0, 5.0},
            {"C4 gain", 0x211, 5, U8, 1, 0, 255},
            {"C5 point 1", 0x175, 0, U16, 0.1, 20, 60},
            {"C5 point 2", 0x175, 2, U16, 0.1, 20, 60},
            {"C5 gain 1", 0x175, 4, U8, 0.1, 0, 25.5},
            {"C5 gain 2", 0x175, 5, U8, 0.1, 0, 25.5},
            {"C5 current", 0x175, 6, U8, 0.1, 0, 25.5},
        };
        for (const Row &r : rows)
            QTest::newRow(r.name) << r.id << r.offset << int(r.kind) << r.scale << r.min << r.max;
    }
    // The second controller's copy is checked too: the pages read it in the "2nd" mode.
    void valueWithinItsEdit()
    {
        QFETCH(quint32, id);
        QFETCH(int, offset);
        QFETCH(int, kind);
        QFETCH(double, scale);
        QFETCH(double, min);
        QFETCH(double, max);
        const Scenario s = demo();
        // The same field is checked under the identifier and its second form, for example 0x130
        // and 0x1130, with the same offset, scale and limits.
        for (quint32 form : {id, InForm(id, true)}) {
            const QByteArray v = s.values.value(ValueKey(form));
            // A key that isn't stored gives an empty array. Stopping here keeps decode() from
            // indexing it and names the identifier that has no value.
            QVERIFY2(v.size() == 8, qPrintable(QStringLiteral("no value for 0x%1").arg(form, 0, 16)));
            const double x = decode(v, offset, Kind(kind), scale);
            // Scaling by 0.1 or 0.01 is not exact in binary: 3 * 0.1 comes out slightly above 0.3.
            // The small margin lets a value that sits on its limit pass, and is far smaller than
            // one raw step of the finest scale, 0.0001.
            QVERIFY2(x >= min - 1e-9 && x <= max + 1e-9,
                     qPrintable(QStringLiteral("0x%1: %2 outside %3..%4").arg(form, 0, 16).arg(x).arg(min).arg(max)));
        }
    }

    // What the pages compare between values, and what makes each optional group supported.
    void valuesAgreeWithEachOther()
    {
        const Scenario s = demo();
        const auto v = [&](quint32 id) { return s.values.value(ValueKey(id)); };
        // The fraction is cut off, so 55.9 A would count as 55. The limit used below is therefore
        // never above the stored one.
        const int phase = int(decode(v(0x134), 2, U16, 0.01));
        QVERIFY2(decode(v(0x140), 2, U16, 0.01) <= phase, "brake regeneration current above the phase current limit");
        // 0x15D has one byte for each of the five modes, in whole amperes, so these are compared
        // without scaling.
        for (int mode = 0; mode < 5; ++mode)
            QVERIFY2(quint8(v(0x15D).at(mode)) <= phase, "regeneration current above the phase current limit");
        // Point 1 is the higher voltage of the two; equal points are accepted.
        QVERIFY2(decode(v(0x175), 0, U16, 0.1) >= decode(v(0x175), 2, U16, 0.1), "voltage point 1 below point 2");
        // Each pair names the value with the signal limits and the value with the marker that
        // belongs to it, for the three signals of C1, C3 and C4.
        for (const auto &[limit, marker] : {std::pair<quint32, quint32>{0x1A6, 0x1A8}, {0x1A0, 0x1A2}, {0x210, 0x212}}) {
            // The three parts add up on one signal line and must stay within its 5 V. As counts,
            // 100 + 1000 + 2000 = 3100, or about 3.79 V, would pass; a sum above 4095 would not.
            const double top = decode(v(marker), 2, Volts, 1) + decode(v(limit), 4, Volts, 1) + decode(v(limit), 6, Volts, 1);
            QVERIFY2(top <= 5.0, qPrintable(QStringLiteral("0x%1: marker + offset + full range beyond 5 V").arg(limit, 0, 16)));
        }
        // 0x1AF describes the fitted parts one byte at a time: byte 0 the throttle, byte 1 the
        // torque sensor, byte 3 the kind of brake.
        QVERIFY2(quint8(v(0x1AF).at(0)) != 0, "no throttle: C3 unsupported");
        QVERIFY2(quint8(v(0x1AF).at(1)) != 0, "no torque sensor: B2, C1 and C2 unsupported");
        QCOMPARE(int(quint8(v(0x1AF).at(3))), 2);   // the brake kind that C4 serves
        QVERIFY2(quint8(v(0x15F).at(1)) != 0, "no regeneration levels: B3 unsupported");
        QVERIFY2(quint8(v(0x1AD).at(0)) != 0, "no battery protocol: B4 unsupported");
        QCOMPARE(QString::fromLatin1(v(0x10F).left(1)), QStringLiteral("R"));

        // The fault-log export runs only on battery firmware whose version text ends in "C".
        QVERIFY(v(0x280).endsWith('C'));
        // This looks at the last of the stored bytes. A version text shorter than eight characters
        // is filled up with zeros and would fail, even if its text ended in C.
        QVERIFY(s.values.value(ValueKey(0x2A0)).endsWith('C'));
        // A full log: every record the count announces, with a last batch shorter than four.
        const int count = int(decode(v(0x295), 0, U16, 1));
        // Records are fetched four at a time. A count of 10, for example, gives batches of 4, 4
        // and 2, so both a further request and a short last batch occur.
        QVERIFY(count > 4 && count % 4 != 0);
        for (int i = 0; i < count; ++i) {
            // 0x2B7 is 0x297 shifted by 0x20: the extension battery needs its own copy of the
            // records under the same indices.
            QVERIFY2(s.values.contains(ValueKey(0x297, i)), qPrintable(QStringLiteral("fault record %1").arg(i)));
            QVERIFY2(s.values.contains(ValueKey(0x2B7, i)), qPrintable(QStringLiteral("extension fault record %1").arg(i)));
        }
        // Indices start at 0, so the one equal to the count is the first beyond the log. A record
        // there would contradict the announced number.
        QVERIFY(!s.values.contains(ValueKey(0x297, count)));
    }

    // One active controller error, one battery error, a quiet second controller, each broadcast.
    void errorsAndLiveFramesAreBroadcast()
    {
        const Scenario s = demo();
        QSet<quint32> periodic;
        for (const Periodic &p : s.periodic)
            periodic.insert(p.id);
        // Four identifiers, each with its second form: shifted by 0x1000 for the controllers and
        // by 0x20 for the batteries.
        for (quint32 id : {0x18Au, 0x118Au, 0x283u, 0x2A3u, 0x100u, 0x1100u, 0x284u, 0x2A4u})
            QVERIFY2(periodic.contains(id), qPrintable(QStringLiteral("0x%1 is not broadcast").arg(id, 0, 16)));
        // Counts the set bits in the first bytes of a value: 02 00 00 00 gives 1, 03 00 00 00
        // gives 2. The bytes after those are ignored.
        const auto bits = [&](quint32 id, int bytes) {
            const QByteArray v = s.values.value(ValueKey(id));
            int n = 0;
            for (int i = 0; i < bytes; ++i)
                n += qPopulationCount(quint8(v.at(i)));
            return n;
        };
        QCOMPARE(quint8(s.values.value(ValueKey(0x100)).at(0)) & 1, 0);   // bit 0 would mean "nothing to show"
        // With bit 0 known to be clear from the check above, the one bit counted in these four
        // bytes must be an error.
        QCOMPARE(bits(0x100, 4), 1);
        QCOMPARE(bits(0x284, 2), 1);
        // The two kinds of node are quiet in different ways: a controller sets bit 0, while a
        // battery, checked next, has no bit set in its first two bytes.
        QCOMPARE(quint8(s.values.value(ValueKey(0x1100)).at(0)) & 1, 1);
        QCOMPARE(bits(0x2A4, 2), 0);
    }
};

// No GUI is started, since the checks read a file and compare numbers.
QTEST_GUILESS_MAIN(TestSimDemo)
#include "tst_simdemo.moc"
