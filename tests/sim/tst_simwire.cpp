// The simulator's own frame encoder and splitter against documented byte-exact frames, so
// that the simulator and the program are each held to the documentation rather than to each other.

#include "SimWire.h"

#include <QtTest>

using namespace sim;

// Spaces only group the bytes for reading. fromHex() skips characters that are not hex digits, so
// a typing mistake gives a shorter or shifted frame rather than an error.
static QByteArray hex(const char *text) { return QByteArray::fromHex(QByteArray(text).replace(' ', "")); }

// Test columns travel through Qt's metatype system, which has to know Generation before
// addColumn() and QFETCH use it.
Q_DECLARE_METATYPE(sim::Generation)

class TestSimWire : public QObject
{
    Q_OBJECT
private slots:
    // Frames the simulator sends.
    void encode_data()
    {
        // The expected frames are written out in full, sum included. The byte before the closing
        // 90 is the low byte of the sum of all bytes before it, EA included: in the first row EA +
        // 20 + 03 = 10D, which gives 0D.
        QTest::addColumn<QByteArray>("built");
        QTest::addColumn<QByteArray>("expected");
        // SetBaudRate code 03, the answer echoes it.
        QTest::newRow("new bit-rate answer") << Envelope(Generation::New, 0x20, hex("0000 00000000 03"))
                                             << hex("EA 20 00 00 00 00 00 00 03 00 00 00 00 00 00 00 00 00 0D 90");
        // 0xF1 with FF FF FF FF in bytes 4-7.
        QTest::newRow("old probe answer") << Envelope(Generation::Old, 0xF1, hex("0000 FFFFFFFF"))
                                          << hex("EA F1 00 00 FF FF FF FF" "0000000000000000 000000000000" "D7 90");
        QTest::newRow("new bus frame, id most significant first, command 11")
            << BusFrame(Generation::New, 0x149, hex("0103"))
            << hex("EA 11 01 00 00 00 01 49 01 03 00 00 00 00 00 00 08 00 52 90");
        QTest::newRow("new bus frame, standard identifier")
            << BusFrame(Generation::New, 0x5F2, hex("6050 1F01"), 0x00)
            << hex("EA 11 00 00 00 00 05 F2 60 50 1F 01 00 00 00 00 08 00 CA 90");
        // Identifier 0x149 stands in bytes 4 to 7 as 49 01 00 00, where the new generation has 00
        // 00 01 49. The data starts at byte 8 in both, but the old frame has six more zero bytes
        // before its sum, 24 bytes in all.
        QTest::newRow("old bus frame, id least significant first, command 20")
            << BusFrame(Generation::Old, 0x149, hex("0103"))
            << hex("EA 20 00 00 49 01 00 00 01 03 00 00 00 00 00 00" "000000000000" "58 90");
        QTest::newRow("old firmware answer F3, data at byte 8")
            << Envelope(Generation::Old, 0xF3, hex("000000000000 0102030405060708"))
            << hex("EA F3 00 00 00 00 00 00 01 02 03 04 05 06 07 08" "000000000000" "01 90");
    }
    void encode()
    {
        QFETCH(QByteArray, built);
        QFETCH(QByteArray, expected);
        // Compared as hex text so that a failure prints readable bytes.
        QCOMPARE(Hex(built), Hex(expected));
    }

    // Frames the program sends, decoded.
    void decode_data()
    {
        QTest::addColumn<Generation>("generation");
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("format");
        QTest::addColumn<quint32>("id");
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("Frame20 read 0x149") << Generation::New << hex("EA 10 01 00 00 00 01 49 00 00 00 00 00 00 00 00 08 00 4D 90")
                                            << 0x10 << 1 << quint32(0x149) << QByteArray(8, '\0');
        // This frame holds the same identifier as the row above in the other byte order, so
        // decoding with the wrong generation would give 0x49010000.
        QTest::newRow("Frame24 read 0x149") << Generation::Old << hex("EA 10 00 00 49 01 00 00" "0000000000000000000000000000" "44 90")
                                            << 0x10 << 0 << quint32(0x149) << QByteArray(8, '\0');
        QTest::newRow("Frame20 write 0x1C2") << Generation::New << hex("EA 10 01 00 00 00 01 C2 01 00 00 00 00 00 00 00 08 00 C7 90")
                                             << 0x10 << 1 << quint32(0x1C2) << hex("0100000000000000");
        // The documentation prints 6D as this frame's sum; the bytes add up to 75 (as tests/comm/tst_resolve has it).
        QTest::newRow("Frame20 ISP NMT, standard id") << Generation::New << hex("EA 10 00 00 00 00 00 00 01 72 00 00 00 00 00 00 08 00 75 90")
                                                      << 0x10 << 0 << quint32(0) << hex("0172000000000000");
    }
    void decode()
    {
        QFETCH(Generation, generation);
        QFETCH(QByteArray, frame);
        FrameSplitter s(generation);
        const auto pieces = s.Feed(frame);
        // QCOMPARE leaves the function on failure, so pieces[0] is read only when there is exactly
        // one piece.
        QCOMPARE(pieces.size(), 1);
        QCOMPARE(int(pieces[0].kind), int(FrameSplitter::Kind::Frame));
        const WireFrame f = Decode(generation, pieces[0].bytes);
        // QTEST looks up the expected value by column name and needs the same type as the column,
        // hence the casts to int.
        QTEST(int(f.command), "command");
        QTEST(int(f.format), "format");
        QTEST(f.id, "id");
        QTEST(f.data, "data");
    }

    // The splitter reports what it throws away; rows: chunks in, pieces out as "kind:hex".
    void split_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<QList<QByteArray>>("chunks");
        QTest::addColumn<QStringList>("pieces");
        QTest::addColumn<int>("pending");
        const QByteArray a = hex("EA 10 01 00 00 00 01 49 00 00 00 00 00 00 00 00 08 00 4D 90");
        QByteArray bad = a;
        // Byte 18 is the sum. Raising it from 4D to 4E leaves the length, the start and the
        // closing 90 right, so only the sum check can reject the frame.
        bad[18] = char(0x4E);
        // The old probe has 24 bytes with its 90 at byte 23. A 20-byte frame would need 90 at byte
        // 19, where this has 00. The new splitter therefore gives up 5 bytes as one junk piece and
        // keeps the other 19, one too few for a frame.
        const QByteArray probe = hex("EA F0" "0000000000000000000000000000000000000000" "DA 90");
        // The first 7 bytes must yield no piece; the frame comes out once the other 13 arrive.
        QTest::newRow("split over two reads") << 20 << QList<QByteArray>{a.left(7), a.mid(7)} << QStringList{"F:" + Hex(a)} << 0;
        QTest::newRow("junk first") << 20 << QList<QByteArray>{hex("01 02") + a} << QStringList{"J:01 02", "F:" + Hex(a)} << 0;
        QTest::newRow("bad sum reported whole, next frame kept")
            << 20 << QList<QByteArray>{bad + a} << QStringList{"B:" + Hex(bad), "F:" + Hex(a)} << 0;
        // The old probe reaching a new adapter: no 20-byte frame in it, 19 bytes wait for more.
        QTest::newRow("24-byte probe on a new adapter") << 20 << QList<QByteArray>{probe} << QStringList{"J:EA F0 00 00 00"} << 19;
        QTest::newRow("old adapter takes the probe") << 24 << QList<QByteArray>{probe} << QStringList{"F:" + Hex(probe)} << 0;
    }
    void split()
    {
        QFETCH(int, length);
        QFETCH(QList<QByteArray>, chunks);
        // One splitter serves all chunks of a row, since the bytes it holds between calls are part
        // of what is tested. A length other than 20 selects the old generation.
        FrameSplitter s(length == 20 ? Generation::New : Generation::Old);
        QStringList got;
        for (const QByteArray &c : chunks)
            for (const auto &p : s.Feed(c))
                got << QStringLiteral("%1:%2").arg(p.kind == FrameSplitter::Kind::Frame ? "F" : p.kind == FrameSplitter::Kind::BadSum ? "B" : "J", Hex(p.bytes));
        QTEST(got, "pieces");
        // Bytes still held back have not been reported as any piece, so they are checked apart
        // from the list.
        QTEST(s.Pending(), "pending");
    }
};

QTEST_GUILESS_MAIN(TestSimWire)
#include "tst_simwire.moc"
