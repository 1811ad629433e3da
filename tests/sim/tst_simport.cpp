// The simulator as the program meets it: through a QSerialPort opened on its pty. Requests are
// built here by hand  (or copied from documented worked examples), not with the
// simulator's encoder or the program's builders.

#include "SimFixture.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QSignalSpy>
#include <QtTest>

using namespace sim;
using testsupport::SimFixture;

// Starts a simulator, opens its pty as a serial port and compares the raw bytes that come back.
// request() and answer() build frames for either generation, seal() finishes them with the sum,
// and bike() gives the simulator a few known values. A test sets up a SimFixture, opens the port,
// and sends through exchange() or SimFixture::Send. Where silence, faults or timing matter, it
// also consults the simulator's capture, which records what was taken in, sent or dropped. The
// declaration here lets a Generation be used as a column of a test table.
Q_DECLARE_METATYPE(sim::Generation)

namespace {

QByteArray hex(const char *text) { return QByteArray::fromHex(QByteArray(text).replace(' ', "")); }

// Fills in the last two bytes: the sum of everything before them, cut to eight bits, and the end
// byte 90. For the probe, EA + F0 = 1DA, so the sum byte is DA. The frame must already have its
// full length, and whatever stands in those two places is overwritten. It works on a copy, which
// sumOk() relies on.
QByteArray seal(QByteArray f)
{
    unsigned sum = 0;
    for (int i = 0; i < f.size() - 2; ++i)
        sum += quint8(f.at(i));
    f[f.size() - 2] = char(sum);
    f[f.size() - 1] = char(0x90);
    return f;
}

// Frame20: EA cmd fmt 00 | id most significant first | data | 08 00 | sum | 90
QByteArray frame20(quint8 command, quint32 id, const QByteArray &data)
{
    // Starts from zeros, so data shorter than eight bytes is padded. That is why hex("0103") is
    // enough for an answer with eight data bytes.
    QByteArray f(20, '\0');
    f[0] = char(0xEA);
    f[1] = char(command);
    f[2] = 0x01;
    // The shift runs 24, 16, 8, 0: identifier 0x149 becomes 00 00 01 49.
    for (int i = 0; i < 4; ++i)
        f[4 + i] = char(id >> (24 - 8 * i));
    // The limit of eight keeps longer data from running into the 08 at byte 16.
    for (int i = 0; i < data.size() && i < 8; ++i)
        f[8 + i] = data.at(i);
    // Set before sealing, because it counts in the sum. A read of 0x149 adds up to EA + 10 + 01 +
    // 01 + 49 + 08 = 14D, which gives the 4D in the table below.
    f[16] = 0x08;
    return seal(f);
}

// Frame24: EA cmd 00 00 | id least significant first | data | 00 x 6 | sum | 90
QByteArray frame24(quint8 command, quint32 id, const QByteArray &data)
{
    QByteArray f(24, '\0');
    f[0] = char(0xEA);
    f[1] = char(command);
    // The opposite order to frame20(): 0x149 becomes 49 01 00 00.
    for (int i = 0; i < 4; ++i)
        f[4 + i] = char(id >> (8 * i));
    for (int i = 0; i < data.size() && i < 8; ++i)
        f[8 + i] = data.at(i);
    return seal(f);
}

// The command is 0x10 in both generations; only the frame around it differs.
QByteArray request(Generation g, quint32 id, const QByteArray &data = QByteArray())
{
    return g == Generation::New ? frame20(0x10, id, data) : frame24(0x10, id, data);
}

// Answers differ in the command too: 0x11 in the new generation, 0x20 in the old. In the new one,
// 0x20 is the bit-rate command.
QByteArray answer(Generation g, quint32 id, const QByteArray &data)
{
    return g == Generation::New ? frame20(0x11, id, data) : frame24(0x20, id, data);
}

// Sealing a good frame again changes nothing, so equality means that both the sum and the end byte
// are right.
bool sumOk(const QByteArray &f)
{
    return seal(f) == f;
}

// The values differ on purpose: 0x149 and 0x1149 have 03 and 04 in byte 1, so an answer from the
// wrong controller is noticed. 0x130 has a value that the write test replaces.
Scenario bike()
{
    Scenario s;
    s.adapterFirmware = hex("0102030405060708");
    s.values.insert(ValueKey(0x149), hex("0103000000000000"));
    s.values.insert(ValueKey(0x1149), hex("0104000000000000"));
    s.values.insert(ValueKey(0x2A0), hex("4331303230333034"));
    s.values.insert(ValueKey(0x130), hex("BC02000000000000"));
    return s;
}

} // namespace

class TestSimPort : public QObject
{
    Q_OBJECT

    // Sends `bytes` and returns what comes back: `expect` bytes, or, when nothing is expected,
    // whatever arrives within 100 ms after the simulator has taken the bytes in.
    QByteArray exchange(SimFixture &f, QSerialPort &port, const QByteArray &bytes, int expect)
    {
        // Taken before sending, so input that arrives at once still counts as new. All three kinds
        // are added up because the bytes may turn out to be a frame, a bad frame or junk.
        const int seen = f.sim().Count(CaptureKind::Received) + f.sim().Count(CaptureKind::BadFrame) + f.sim().Count(CaptureKind::Junk);
        // This text is neither empty nor a frame, so a failed send can't pass for the silence some
        // tests expect.
        if (!SimFixture::Send(port, bytes))
            return "send failed";
        if (expect > 0)
            return SimFixture::ReceiveAndSettle(port, expect);
        (void)QTest::qWaitFor([&] {
            // Silence means something only once the simulator has taken the bytes in, so this
            // waits for the count to rise, for a second at most. The listening time starts after
            // that.
            return f.sim().Count(CaptureKind::Received) + f.sim().Count(CaptureKind::BadFrame) + f.sim().Count(CaptureKind::Junk) > seen;
        }, 1000);
        return SimFixture::ReceiveFor(port, 100);
    }

private slots:
    void adapterAndBike_data()
    {
        QTest::addColumn<Generation>("generation");
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<QByteArray>("expected");
        // Neighbouring literals join into one, so the run of 40 digits is 20 zero bytes and the
        // probe has 24 bytes, the old frame length.
        const QByteArray probe = hex("EA F0" "0000000000000000000000000000000000000000" "DA 90");
        const QByteArray bitRate3 = hex("EA 20 00 00 00 00 00 00 03 00 00 00 00 00 00 00 00 00 0D 90");
        const auto New = Generation::New;
        const auto Old = Generation::Old;

        QTest::newRow("old: probe answered with F1, identifier FF FF FF FF")
            << Old << probe << hex("EA F1 00 00 FF FF FF FF" "0000000000000000000000000000" "D7 90");
        QTest::newRow("new: probe not answered") << New << probe << QByteArray();
        // The answer equals the request byte for byte. The code is in byte 8, and EA + 20 + 03 =
        // 10D gives the sum 0D.
        QTest::newRow("new: bit rate answered with command 20 and its code") << New << bitRate3 << bitRate3;
        QTest::newRow("old: has no bit-rate command") << Old << bitRate3 << QByteArray();
        QTest::newRow("new: adapter firmware on FFFFFFFF")
            << New << request(New, 0xFFFFFFFF) << hex("EA 11 01 00 FF FF FF FF 01 02 03 04 05 06 07 08 08 00 24 90");
        // Firmware has a command of its own here instead of the identifier FFFFFFFF, and the
        // answer's identifier bytes are zero.
        QTest::newRow("old: adapter firmware F2 answered with F3")
            << Old << hex("EA F2" "0000000000000000000000000000000000000000" "DC 90")
            << hex("EA F3 00 00 00 00 00 00 01 02 03 04 05 06 07 08 00 00 00 00 00 00 01 90");
        // Written out in full rather than built by frame20(), so a mistake in the helper can't
        // hide in both the request and the expectation.
        QTest::newRow("new: read 0x149 answered on 0x149")
            << New << hex("EA 10 01 00 00 00 01 49 00 00 00 00 00 00 00 00 08 00 4D 90")
            << hex("EA 11 01 00 00 00 01 49 01 03 00 00 00 00 00 00 08 00 52 90");
        QTest::newRow("old: read 0x149 answered little-endian")
            << Old << hex("EA 10 00 00 49 01 00 00" "0000000000000000000000000000" "44 90")
            << hex("EA 20 00 00 49 01 00 00 01 03 00 00 00 00 00 00 00 00 00 00 00 00 58 90");
        QTest::newRow("new: second controller answers on 0x1149")
            << New << request(New, 0x1149) << answer(New, 0x1149, hex("0104000000000000"));
        QTest::newRow("new: extension battery answers on 0x2A0")
            << New << request(New, 0x2A0) << answer(New, 0x2A0, hex("4331303230333034"));
        QTest::newRow("new: unknown command not answered") << New << request(New, 0x1FF) << QByteArray();
        // The right sum is 4D. With 4E everything else in the frame is still valid, so only the
        // sum can be the reason for the silence.
        QTest::newRow("new: bad sum not answered")
            << New << hex("EA 10 01 00 00 00 01 49 00 00 00 00 00 00 00 00 08 00 4E 90") << QByteArray();
        QTest::newRow("old: bad sum not answered")
            << Old << hex("EA 10 00 00 49 01 00 00" "0000000000000000000000000000" "45 90") << QByteArray();
    }
    void adapterAndBike()
    {
        QFETCH(Generation, generation);
        QFETCH(QByteArray, sent);
        QFETCH(QByteArray, expected);
        SimFixture f(generation, bike());
        QVERIFY2(f.ok(), qPrintable(f.error()));
        auto port = f.OpenPort();
        QVERIFY(port);
        // An expected size of 0 selects the branch of exchange() that waits for silence.
        const QByteArray got = exchange(f, *port, sent, expected.size());
        // Compared as spaced hex so that a failure can be read byte by byte. The capture is
        // printed only then, to show the simulator's side as well.
        if (got.toHex(' ') != expected.toHex(' '))
            f.PrintCapture();
        QCOMPARE(got.toHex(' '), expected.toHex(' '));
    }

    void setBaudRateIsRemembered()
    {
        SimFixture f(Generation::New, bike());
        auto port = f.OpenPort();
        QVERIFY(port);
        // -1 stands for no bit rate set yet.
        QCOMPARE(f.sim().CanBitRateCode(), -1);
        // The last two zero bytes are places for seal() to fill. Waiting for the 20-byte answer
        // makes sure that the command has been handled before the code is read.
        QVERIFY(!exchange(f, *port, seal(hex("EA 20 00 00 00 00 00 00 04 00 00 00 00 00 00 00 00 00 00 00")), 20).isEmpty());
        QCOMPARE(f.sim().CanBitRateCode(), 4);
    }

    void probeIdentifierIsConfigurable()
    {
        SimFixture f(Generation::Old, bike());
        f.sim().SetProbeAnswerId(hex("FFFF0000"));
        auto port = f.OpenPort();
        QVERIFY(port);
        const QByteArray got = exchange(f, *port, hex("EA F0" "0000000000000000000000000000000000000000" "DA 90"), 24);
        // In the 24-byte frame the identifier takes bytes 4 to 7.
        QCOMPARE(got.mid(4, 4), hex("FFFF0000"));
        QVERIFY(sumOk(got));
    }

    // A frame with a bad sum is counted and logged, never answered, and costs the next frame nothing.
    void badSumCountedAndSkipped()
    {
        SimFixture f(Generation::New, bike());
        auto port = f.OpenPort();
        QVERIFY(port);
        QByteArray bad = request(Generation::New, 0x149);
        // Byte 18 of the 20-byte frame is the sum. Raising it by one always makes it wrong, even
        // when it wraps around.
        bad[18] = char(bad.at(18) + 1);
        // Both frames go out in one write, so the simulator has to find the start of the good one
        // right behind the bad one.
        const QByteArray got = exchange(f, *port, bad + request(Generation::New, 0x149), 20);
        QCOMPARE(got, answer(Generation::New, 0x149, hex("0103")));
        QCOMPARE(f.sim().BadFrameCount(), 1);
        QVERIFY(f.CaptureLines().filter(QStringLiteral("RX-BAD")).size() == 1);
    }

    // A write stores its data where its paired read finds it (InitialWRWheel 0x131 -> InitialAskWheel 0x130).
    void writeThenPairedRead_data()
    {
        QTest::addColumn<Generation>("generation");
        QTest::newRow("new") << Generation::New;
        QTest::newRow("old") << Generation::Old;
    }
    void writeThenPairedRead()
    {
        QFETCH(Generation, generation);
        SimFixture f(generation, bike());
        auto port = f.OpenPort();
        QVERIFY(port);
        const int length = FrameLength(generation);
        // 20 03 replaces the stored BC 02, that is 800 instead of 700. The 11 in byte 7 is the
        // guard and must not come back in the read below. With 0 expected bytes, exchange()
        // returns only after waiting for the write to be taken in.
        QVERIFY(exchange(f, *port, request(generation, 0x131, hex("2003000000000011")), 0).isEmpty());
        const QByteArray got = exchange(f, *port, request(generation, 0x130), length);
        QCOMPARE(got.toHex(' '), answer(generation, 0x130, hex("2003000000000000")).toHex(' '));
    }

    // Fault knobs, each on four reads of 0x149 sent at once.
    void dropEveryNth()
    {
        Faults faults;
        faults.dropEvery = 2;
        SimFixture f(Generation::New, bike(), faults);
        auto port = f.OpenPort();
        QVERIFY(port);
        const QByteArray r = request(Generation::New, 0x149);
        QVERIFY(SimFixture::Send(*port, r + r + r + r));
        // A dropped answer leaves nothing to read on the port, so the capture has to tell when
        // both drops have happened.
        QVERIFY(f.WaitForCapture(CaptureKind::Dropped, 2));
        // The four answers would be identical, so this shows how many got through, not which ones.
        QCOMPARE(SimFixture::ReceiveAndSettle(*port, 40), answer(Generation::New, 0x149, hex("0103")).repeated(2));
        QCOMPARE(f.sim().Count(CaptureKind::Sent), 2);
    }

    void corruptEveryNth()
    {
        Faults faults;
        faults.corruptEvery = 2;
        SimFixture f(Generation::New, bike(), faults);
        auto port = f.OpenPort();
        QVERIFY(port);
        const QByteArray r = request(Generation::New, 0x149);
        QVERIFY(SimFixture::Send(*port, r + r + r + r));
        const QByteArray got = SimFixture::Receive(*port, 80);
        QCOMPARE(got.size(), 80);
        const QByteArray good = answer(Generation::New, 0x149, hex("0103"));
        // Answers 1 and 3, at bytes 0 and 40, stay whole. Answers 2 and 4, at 20 and 60, are the
        // damaged ones.
        QCOMPARE(got.mid(0, 20), good);
        QCOMPARE(got.mid(40, 20), good);
        for (int at : {20, 60}) {
            const QByteArray bad = got.mid(at, 20);
            QVERIFY(!sumOk(bad));
            // The byte is inverted, 01 to FE, and the sum is left as it was, which is what makes
            // the frame bad.
            QCOMPARE(quint8(bad.at(8)), quint8(0x01 ^ 0xFF));   // the first data byte, by default
        }
    }

    void duplicateAnswers()
    {
        Faults faults;
        faults.duplicateEvery = 1;
        SimFixture f(Generation::New, bike(), faults);
        auto port = f.OpenPort();
        QVERIFY(port);
        const QByteArray r = request(Generation::New, 0x149);
        QVERIFY(SimFixture::Send(*port, r + r));
        // With every answer doubled, two requests give four frames of 20 bytes.
        QCOMPARE(SimFixture::ReceiveAndSettle(*port, 80), answer(Generation::New, 0x149, hex("0103")).repeated(4));
    }

    void fixedDelay()
    {
        Faults faults;
        faults.delayMs = 200;
        SimFixture f(Generation::New, bike(), faults);
        auto port = f.OpenPort();
        QVERIFY(port);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(SimFixture::Send(*port, request(Generation::New, 0x149)));
        // Nothing may arrive in the first 100 ms, half of the delay. The next line then waits for
        // the answer itself.
        QVERIFY(SimFixture::Receive(*port, 20, 100).isEmpty());
        QCOMPARE(SimFixture::Receive(*port, 20), answer(Generation::New, 0x149, hex("0103")));
        // The clock started before the send, so the full delay lies within it. 190 instead of 200
        // leaves some room for timer granularity.
        QVERIFY2(clock.elapsed() >= 190, qPrintable(QString::number(clock.elapsed())));
    }

    void randomDelay()
    {
        Faults faults;
        faults.delayMs = 30;
        faults.jitterMs = 60;
        // A fixed seed makes the random part the same in every run.
        faults.seed = 7;
        SimFixture f(Generation::New, bike(), faults);
        auto port = f.OpenPort();
        QVERIFY(port);
        // The next request goes out only after the previous answer has arrived. Received and sent
        // entries therefore alternate, and entry i of one list belongs to entry i of the other.
        for (int i = 0; i < 4; ++i) {
            QVERIFY(SimFixture::Send(*port, request(Generation::New, 0x149)));
            QCOMPARE(SimFixture::Receive(*port, 20).size(), 20);
        }
        // Each delay as the simulator kept it, from its reading the request to its writing the
        // answer (noted just after the write): the test's own reading of the answer may run late.
        QVERIFY(f.WaitForCapture(CaptureKind::Sent, 4));
        QList<qint64> read;
        QList<qint64> written;
        for (const CaptureEntry &e : f.sim().CaptureEntries()) {
            if (e.kind == CaptureKind::Received)
                read << e.usec;
            else if (e.kind == CaptureKind::Sent)
                written << e.usec;
        }
        QCOMPARE(read.size(), 4);
        QCOMPARE(written.size(), 4);
        for (int i = 0; i < 4; ++i) {
            const qint64 ms = (written.at(i) - read.at(i)) / 1000;
            // The lower bound is the fixed 30 ms less a little for rounding. The upper one is far
            // above 30 + 60, so a busy machine doesn't fail the test.
            QVERIFY2(ms >= 28 && ms < 400, qPrintable(QString::number(ms)));
        }
    }

    void silentAfterN()
    {
        Faults faults;
        faults.silentAfter = 2;
        SimFixture f(Generation::New, bike(), faults);
        auto port = f.OpenPort();
        QVERIFY(port);
        const QByteArray r = request(Generation::New, 0x149);
        QVERIFY(SimFixture::Send(*port, r + r + r));
        // The third request must have been read by the simulator; otherwise the missing answer
        // would prove nothing.
        QVERIFY(f.WaitForCapture(CaptureKind::Received, 3));
        QCOMPARE(SimFixture::ReceiveAndSettle(*port, 40), answer(Generation::New, 0x149, hex("0103")).repeated(2));
        // The start of the silence is noted once in the capture.
        QVERIFY(f.CaptureLines().filter(QStringLiteral("silent after 2 frames")).size() == 1);
    }

    // Knobs changed while running take effect at the next frame.
    void faultsChangedWhileRunning()
    {
        SimFixture f(Generation::New, bike());
        auto port = f.OpenPort();
        QVERIFY(port);
        // Shows that the link works before the fault is set, so the silence afterwards must come
        // from the fault.
        QCOMPARE(exchange(f, *port, request(Generation::New, 0x149), 20).size(), 20);
        Faults faults;
        faults.dropEvery = 1;
        f.sim().SetFaults(faults);
        QVERIFY(exchange(f, *port, request(Generation::New, 0x149), 0).isEmpty());
    }

    // The unplugged adapter: the port sees an error, the link is gone; plugged in again, it answers.
    void unplugIsAnErrorOnThePort()
    {
        SimFixture f(Generation::New, bike());
        auto port = f.OpenPort();
        QVERIFY(port);
        qRegisterMetaType<QSerialPort::SerialPortError>();
        // Attached before the adapter is pulled, so the signal can't be missed.
        QSignalSpy errors(port.get(), &QSerialPort::errorOccurred);
        f.sim().Unplug();
        QVERIFY(!f.sim().IsPlugged());
        // The error arrives through the event loop, so it has to be waited for.
        QVERIFY(QTest::qWaitFor([&] { return port->error() != QSerialPort::NoError; }, 2000));
        // The read fails with EIO once the master is gone; Qt 5.15 reports that as ReadError.
        QVERIFY2(port->error() == QSerialPort::ReadError || port->error() == QSerialPort::ResourceError,
                 qPrintable(port->errorString()));
        QVERIFY(!errors.isEmpty());
        QVERIFY(!QFileInfo::exists(f.portName()));

        // The dead port is closed first; a port that has lost its master doesn't recover, so a new
        // one is opened after Replug().
        port.reset();
        QVERIFY(f.sim().Replug());
        auto again = f.OpenPort();
        QVERIFY(again);
        QCOMPARE(exchange(f, *again, request(Generation::New, 0x149), 20), answer(Generation::New, 0x149, hex("0103")));
    }

    // The program closes and reopens the port on a generation switch: the adapter stays.
    void closeAndReopenKeepsTheAdapter()
    {
        SimFixture f(Generation::New, bike());
        {
            // Leaving this block destroys the port and so closes it, as the program does on a
            // switch.
            auto port = f.OpenPort();
            QVERIFY(port);
            QCOMPARE(exchange(f, *port, request(Generation::New, 0x149), 20).size(), 20);
        }
        auto port = f.OpenPort();
        QVERIFY(port);
        QCOMPARE(exchange(f, *port, request(Generation::New, 0x149), 20), answer(Generation::New, 0x149, hex("0103")));
        QVERIFY(f.sim().IsPlugged());
    }

    void severalInstancesAtOnce()
    {
        SimFixture a(Generation::Old, bike());
        SimFixture b(Generation::New, bike());
        QVERIFY(a.ok() && b.ok());
        QVERIFY(a.portName() != b.portName());
        auto pa = a.OpenPort();
        auto pb = b.OpenPort();
        QVERIFY(pa && pb);
        // Both requests are under way before either answer is read, and the two instances use
        // different generations, so a mix-up would change the length or layout of an answer.
        QVERIFY(SimFixture::Send(*pa, request(Generation::Old, 0x149)));
        QVERIFY(SimFixture::Send(*pb, request(Generation::New, 0x149)));
        QCOMPARE(SimFixture::Receive(*pa, 24), answer(Generation::Old, 0x149, hex("0103")));
        QCOMPARE(SimFixture::Receive(*pb, 20), answer(Generation::New, 0x149, hex("0103")));
    }

    // A transfer target sees frames before the bike and answers through the fault knobs.
    void transferTargetTakesItsFrames()
    {
        class EchoTarget : public TransferTarget
        {
        public:
            QString Name() const override { return QStringLiteral("echo 0x007"); }
            // The return value decides who gets the frame: true keeps it from the bike, false
            // passes it on. The target has to refuse whatever isn't its own, or the bike would
            // fall silent.
            bool HandleFrame(const WireFrame &frame, SimContext &context) override
            {
                if (frame.command != 0x10 || frame.id != 0x007)
                    return false;
                context.SendBus(0x008, frame.data);
                return true;
            }
        };
        SimFixture f(Generation::New, bike());
        f.sim().AddTransferTarget(std::make_shared<EchoTarget>());
        auto port = f.OpenPort();
        QVERIFY(port);
        QCOMPARE(exchange(f, *port, request(Generation::New, 0x007, hex("0102")), 20), answer(Generation::New, 0x008, hex("0102")));
        // The target refuses 0x149, so the bike must still answer it.
        QCOMPARE(exchange(f, *port, request(Generation::New, 0x149), 20), answer(Generation::New, 0x149, hex("0103")));
    }

    // Frames the bus sends by itself go out only while a program has the port open.
    void periodicFrames()
    {
        Scenario s = bike();
        // The schedule holds only the identifier and the interval in milliseconds; the data sent
        // is the value stored here.
        s.values.insert(ValueKey(0x18A), hex("FD007B00D2040300"));
        s.periodic.append({0x18A, 40});
        SimFixture f(Generation::New, s);
        // 150 ms is more than three intervals of 40 ms, so frames would show up if a closed port
        // didn't hold them back.
        QVERIFY(!QTest::qWaitFor([&] { return f.sim().Count(CaptureKind::Sent) > 0; }, 150));
        auto port = f.OpenPort();
        QVERIFY(port);
        // 60 bytes are three whole frames, which shows that the sending repeats.
        const QByteArray got = SimFixture::Receive(*port, 60);
        QCOMPARE(got, answer(Generation::New, 0x18A, hex("FD007B00D2040300")).repeated(3));
    }

    void captureLines()
    {
        SimFixture f(Generation::New, bike());
        auto port = f.OpenPort();
        QVERIFY(port);
        QCOMPARE(exchange(f, *port, request(Generation::New, 0x149), 20).size(), 20);
        const QStringList lines = f.CaptureLines();
        // A line has a time with three decimals, the direction, the bytes in hex and, for a
        // request, the command's name at the end.
        const QStringList rx = lines.filter(QRegularExpression(QStringLiteral("^ *\\d+\\.\\d{3} RX +EA 10 01 00 00 00 01 49 .* InitialCANSetting$")));
        const QStringList tx = lines.filter(QRegularExpression(QStringLiteral("^ *\\d+\\.\\d{3} TX +EA 11 01 00 00 00 01 49 01 03")));
        // Exactly one line each way: a frame must not be logged twice. On failure the whole
        // capture is shown.
        QVERIFY2(rx.size() == 1 && tx.size() == 1, qPrintable(lines.join('\n')));
    }
};

// The pty and QSerialPort need an event loop but no GUI, which a QCoreApplication provides.
QTEST_GUILESS_MAIN(TestSimPort)
#include "tst_simport.moc"
