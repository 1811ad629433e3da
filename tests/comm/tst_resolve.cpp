/*
 * Checks the adapter frame code from both ends: the builders in Frames must give exact bytes, and
 * the deframers Resolve20 and Resolve24 must find such frames again in a stream that is cut into
 * pieces or mixed with garbage. Builder output is also the deframers' input, so the fixed bytes of
 * builders() anchor the rest. A deframer is fed through GetRecvByte(), reports a frame through the
 * PostToDispatch signal and keeps the unfinished tail, which Pending() counts. That tail carries
 * over between calls, so each deframing test creates its own deframer.
 */
#include "Frames.h"
#include "Resolve.h"

#include <QtTest>

// fromHex() skips characters that are no hex digits, so a mistyped digit changes or shortens the
// result instead of failing here.
static QByteArray hex(const char *text) { return QByteArray::fromHex(QByteArray(text).replace(' ', "")); }

class TestResolve : public QObject
{
    Q_OBJECT
private slots:
    // The frames of read command 0x149, byte for byte.
    void builders_data()
    {
        QTest::addColumn<QByteArray>("built");
        QTest::addColumn<QByteArray>("expected");
        // Byte 18 is the low byte of the sum of bytes 0 to 17: EA + 10 + 01 + 01 + 49 + 08 = 14D,
        // so 4D. The end byte 90 is not part of it.
        QTest::newRow("Frame20") << Frames::InitialCanFrame20(hex("00000149"))
                                 << hex("EA 10 01 00 00 00 01 49 00 00 00 00 00 00 00 00 08 00 4D 90");
        // The identifier goes in low byte first here, and the sum sits at byte 22: EA + 10 + 49 +
        // 01 = 144, so 44.
        QTest::newRow("Frame24") << Frames::InitialCanFrame24(hex("49010000"))
                                 << hex("EA 10 00 00 49 01 00 00" "0000000000000000000000000000" "44 90");
        // This form has no start byte, sum or end byte; 0x80 is set in the first identifier byte,
        // which the unmarked ISP form below leaves at 0.
        QTest::newRow("Frame12") << Frames::InitialCanFrame12(hex("00000149"))
                                 << hex("80 00 01 49 00 00 00 00 00 00 00 00");
        QTest::newRow("ISP Frame20 standard id")
            << Frames::InitialIspFrame20(hex("00000000"), hex("0172000000000000"))
            << hex("EA 10 00 00 00 00 00 00 01 72 00 00 00 00 00 00 08 00 75 90");
        QTest::newRow("ISP Frame12 unmarked")
            << Frames::InitialIspFrame12(hex("00000672"), hex("2150"))
            << hex("00 00 06 72 21 50 00 00 00 00 00 00");
        // One data byte is filled up to eight, but byte 16 stays 08; the sum grows by the added
        // 01, from 4D to 4E.
        QTest::newRow("short data padded") << Frames::InitialCanFrame20(hex("00000149"), hex("01"))
                                           << hex("EA 10 01 00 00 00 01 49 01 00 00 00 00 00 00 00 08 00 4E 90");
    }
    void builders()
    {
        QFETCH(QByteArray, built);
        QFETCH(QByteArray, expected);
        QCOMPARE(built.toHex(' '), expected.toHex(' '));
    }

    // Each row: chunks fed in order -> frames expected out, and bytes left buffered.
    void deframe_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<QList<QByteArray>>("chunks");
        QTest::addColumn<QList<QByteArray>>("frames");
        QTest::addColumn<int>("pending");

        const QByteArray a = Frames::InitialCanFrame20(hex("00000149"));
        const QByteArray b = Frames::InitialCanFrame20(hex("00000288"), hex("0102030405060708"));
        const QByteArray c = Frames::InitialCanFrame20(hex("0000018A"));
        const QByteArray old = Frames::InitialCanFrame24(hex("49010000"));
        QByteArray badSum = a;
        badSum[18] = char(badSum[18] + 1);
        // The sum does not cover byte 19, so only the check of the end byte can turn this copy
        // away.
        QByteArray noEnd = a;
        noEnd[19] = 0x00;

        QTest::newRow("split 7 + 13") << 20 << QList<QByteArray>{a.left(7), a.mid(7)} << QList<QByteArray>{a} << 0;
        QTest::newRow("garbage before") << 20 << QList<QByteArray>{hex("01 02 03") + a} << QList<QByteArray>{a} << 0;
        QTest::newRow("two frames and part of a third")
            << 20 << QList<QByteArray>{a + b + c.left(5)} << QList<QByteArray>{a, b} << 5;
        QTest::newRow("bad checksum dropped whole")
            << 20 << QList<QByteArray>{badSum + b} << QList<QByteArray>{b} << 0;
        // A checked block with a wrong sum whose second half starts a frame that the following bytes
        // complete: the block goes whole, and the start of that frame with it.
        const QByteArray inner = Frames::InitialCanFrame20(hex("0000018A"), hex("00 90"));   // 0x90 at byte 9
        const QByteArray straddling = a.left(10) + inner.left(10);   // EA at 0, 90 at 19, sum 00 instead of CB
        // The ten bytes left hold no start byte, yet they stay buffered, being fewer than a frame.
        QTest::newRow("bad block hides a frame start") << 20 << QList<QByteArray>{straddling, inner.mid(10)} << QList<QByteArray>{} << 10;
        QTest::newRow("bad block hides a frame start, then a frame")
            << 20 << QList<QByteArray>{straddling + inner.mid(10) + b} << QList<QByteArray>{b} << 0;
        const QByteArray inner24 = Frames::InitialCanFrame24(hex("8A010000"), hex("00 00 00 90"));   // 0x90 at byte 11
        QTest::newRow("old adapter: bad block hides a frame start")
            << 24 << QList<QByteArray>{old.left(12) + inner24.left(12), inner24.mid(12)} << QList<QByteArray>{} << 12;
        QTest::newRow("misplaced end costs one byte")
            << 20 << QList<QByteArray>{noEnd + b} << QList<QByteArray>{b} << 0;
        // A stray EA may cost only itself. The first one finds 00 at index 19, where its end byte
        // would be; dropping 20 bytes there would take most of the real frame, which starts at
        // index 4.
        QTest::newRow("start bytes inside garbage")
            << 20 << QList<QByteArray>{hex("EA EA 00 EA") + a} << QList<QByteArray>{a} << 0;
        QTest::newRow("byte at a time")
            << 20 << [&] { QList<QByteArray> l; for (char ch : a + b) l << QByteArray(1, ch); return l; }()
            << QList<QByteArray>{a, b} << 0;
        QTest::newRow("old adapter frame") << 24 << QList<QByteArray>{hex("55") + old} << QList<QByteArray>{old} << 0;
        // From offset 0 the byte at 23 is 00, byte 3 of the second frame, so the search moves on
        // to the EA at 20. The 20 bytes from there are too few for a 24-byte frame.
        QTest::newRow("new frame not taken by old deframer")
            << 24 << QList<QByteArray>{a + a} << QList<QByteArray>{} << 20;
    }
    void deframe()
    {
        QFETCH(int, length);
        QFETCH(QList<QByteArray>, chunks);
        QFETCH(QList<QByteArray>, frames);
        QFETCH(int, pending);

        Resolve20 r20;
        Resolve24 r24;
        // The cast gives both branches the type BaseResolve, so r refers to r20 or r24 itself and
        // nothing is copied.
        BaseResolve &r = length == 20 ? static_cast<BaseResolve &>(r20) : r24;
        QSignalSpy spy(&r, &BaseResolve::PostToDispatch);
        for (const QByteArray &chunk : chunks)
            r.GetRecvByte(chunk);
        // A wrong count ends the test here, so spy.at(i) below stays in range.
        QCOMPARE(spy.count(), frames.size());
        for (int i = 0; i < frames.size(); ++i)
            QCOMPARE(spy.at(i).at(0).toByteArray().toHex(' '), frames.at(i).toHex(' '));
        QCOMPARE(r.Pending(), pending);
        if (!frames.isEmpty())
            QCOMPARE(r.LastFrame(), frames.last());
    }

    // A split frame is emitted only once the read that completes it arrives.
    void splitEmitsAfterSecondRead()
    {
        Resolve20 r;
        QSignalSpy spy(&r, &BaseResolve::PostToDispatch);
        const QByteArray a = Frames::InitialCanFrame20(hex("00000149"));
        r.GetRecvByte(a.left(7));
        // deframe() counts only after the last chunk; this check between the two reads is what
        // fixes the moment of the signal.
        QCOMPARE(spy.count(), 0);
        r.GetRecvByte(a.mid(7));
        QCOMPARE(spy.count(), 1);
    }

    // A megabyte of garbage leaves no more than a frame's worth buffered, whatever the pattern.
    void garbageDoesNotAccumulate()
    {
        Resolve20 r;
        QSignalSpy spy(&r, &BaseResolve::PostToDispatch);
        QByteArray junk(1 << 20, char(0xEA));
        // EA stays at two of three places, and a 90 can only come from i. Where a 90 lies 19 bytes
        // after an EA, the sum comes to 19 while its place holds EA, so no block of the junk
        // passes as a frame.
        for (int i = 0; i < junk.size(); i += 3)
            junk[i] = char(i);
        r.GetRecvByte(junk);
        QVERIFY(r.Pending() < 20);
        // What is left of the junk stands before this frame and must not swallow it. A count of 1
        // also shows that the junk itself gave no frame.
        r.GetRecvByte(Frames::InitialCanFrame20(hex("00000149")));
        QCOMPARE(spy.count(), 1);
    }
};

// The class is declared in a .cpp, so its moc output has to be included after it.
QTEST_GUILESS_MAIN(TestResolve)
#include "tst_resolve.moc"
