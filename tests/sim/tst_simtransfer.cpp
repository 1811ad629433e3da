// The simulator's transfer targets on their own: frames written by hand to the pty, answers read
// back. They must catch the mistakes a program could make, not only follow a good one.

#include "DisplayNode.h"
#include "IspNode.h"
#include "RawTarget.h"
#include "SimFixture.h"
#include "SimWire.h"

#include <QtTest>

using namespace sim;
using testsupport::SimFixture;

namespace {
QByteArray hex(const char *text) { return QByteArray::fromHex(QByteArray(text).replace(' ', "")); }

// A frame from the program to the new adapter: command 0x10, format, identifier most significant first.
QByteArray pc(quint32 id, const QByteArray &data, quint8 format = 0x00, quint8 command = 0x10)
{
    QByteArray body(2, '\0');
    body[0] = char(format);
    for (int i = 0; i < 4; ++i)
        body += char(id >> (24 - 8 * i));
    body += data.leftJustified(8, '\0', true);
    body += hex("08 00");
    return Envelope(Generation::New, command, body);
}

// The next frame from the simulator, decoded; an empty frame when none came.
WireFrame next(QSerialPort &port, int timeoutMs = 1000)
{
    const QByteArray raw = SimFixture::Receive(port, 20, timeoutMs);
    return raw.size() == 20 ? Decode(Generation::New, raw) : WireFrame();
}

// Frames until one with the identifier and first data byte comes; false when none does.
bool await(QSerialPort &port, quint32 id, quint8 first)
{
    for (int i = 0; i < 20; ++i) {
        const WireFrame f = next(port);
        if (f.raw.isEmpty())
            return false;
        if (f.id == id && quint8(f.data.at(0)) == first)
            return true;
    }
    return false;
}
} // namespace

class TestSimTransfer : public QObject
{
    Q_OBJECT
private slots:
    // The boot loader checks the program's side of the download: each mistake is an SDO abort
    // with its CANopen code, and the download never counts as complete.
    void bootLoaderAborts_data()
    {
        QTest::addColumn<QByteArrayList>("requests");   // after the switch, the NMT start and the initiate of 8 bytes
        QTest::addColumn<QByteArray>("abort");          // the answer's data
        QTest::newRow("first segment with toggle 1") << QByteArrayList{hex("10 01 02 03 04 05 06 07")} << hex("80 50 1F 01 00 00 03 05");
        QTest::newRow("toggle not alternated") << QByteArrayList{hex("00 01 02 03 04 05 06 07"), hex("00 08")}
                                               << hex("80 50 1F 01 00 00 03 05");
        QTest::newRow("fewer bytes than announced") << QByteArrayList{hex("01 01 02 03 04 05 06 07")}
                                                    << hex("80 50 1F 01 10 00 07 06");
    }
    void bootLoaderAborts()
    {
        QFETCH(QByteArrayList, requests);
        QFETCH(QByteArray, abort);
        SimFixture f(Generation::New);
        QVERIFY2(f.ok(), qPrintable(f.error()));
        IspNode::Options o;
        o.makerTag = "TAG1";
        o.heartbeatMs = 0;
        auto node = std::make_shared<IspNode>(7, o);
        f.sim().AddTransferTarget(node);
        auto port = f.OpenPort();
        QVERIFY(port);

        QVERIFY(SimFixture::Send(*port, pc(0x602, hex("23 01 50 01") + "TAG1")));
        QCOMPARE(next(*port).data, hex("60 01 50 01 00 00 00 00"));
        const WireFrame bootUp = next(*port);   // the boot loader announces itself
        QCOMPARE(bootUp.id, 0x772u);
        QCOMPARE(bootUp.data, QByteArray(8, '\0'));
        QVERIFY(SimFixture::Send(*port, pc(0x000, hex("01 72"))));
        QVERIFY(SimFixture::Send(*port, pc(0x672, hex("21 50 1F 01 08 00 00 00"))));
        QCOMPARE(next(*port).data, hex("60 50 1F 01 00 00 00 00"));
        QByteArray last;
        for (const QByteArray &r : requests) {
            QVERIFY(SimFixture::Send(*port, pc(0x672, r)));
            const WireFrame a = next(*port);
            QCOMPARE(a.id, 0x5F2u);
            last = a.data;
        }
        QCOMPARE(last, abort);
        QVERIFY(!node->DownloadComplete());
        QCOMPARE(node->Aborts(), 1);
    }

    // A wrong maker tag is refused and the application keeps running.
    void wrongTagRefused()
    {
        SimFixture f(Generation::New);
        QVERIFY2(f.ok(), qPrintable(f.error()));
        IspNode::Options o;
        o.makerTag = "TAG1";
        auto node = std::make_shared<IspNode>(9, o);
        f.sim().AddTransferTarget(node);
        auto port = f.OpenPort();
        QVERIFY(port);
        QVERIFY(SimFixture::Send(*port, pc(0x606, hex("23 01 50 01") + "NOPE")));
        QCOMPARE(next(*port).data, hex("80 01 50 01 20 00 00 08"));
        // A second request answered: the node has done all it will do with the first.
        QVERIFY(SimFixture::Send(*port, pc(0x606, hex("40 00 10 00"))));
        QCOMPARE(next(*port).data, hex("80 00 10 00 00 00 02 06"));
        QCOMPARE(node->CurrentMode(), IspNode::Mode::Application);
    }

    // The device beats by itself: pre-operational until NMT starts it, operational after.
    void heartbeats()
    {
        SimFixture f(Generation::New);
        QVERIFY2(f.ok(), qPrintable(f.error()));
        IspNode::Options o;
        o.heartbeatMs = 20;
        auto node = std::make_shared<IspNode>(8, o);
        f.sim().AddTransferTarget(node);
        auto port = f.OpenPort();
        QVERIFY(port);
        QVERIFY(SimFixture::Send(*port, pc(0x602, hex("2F 51 1F 01 00"))));   // stop the application
        QCOMPARE(next(*port).data, hex("60 51 1F 01 00 00 00 00"));
        QCOMPARE(next(*port).id, 0x762u);                                    // boot loader boot-up
        QVERIFY(await(*port, 0x702, 0x7F));
        QVERIFY(SimFixture::Send(*port, pc(0x000, hex("01 62"))));
        QVERIFY(await(*port, 0x702, 0x05));
        QCOMPARE(node->CurrentMode(), IspNode::Mode::BootOperational);
    }

    // The raw target takes chunks only once its erase is answered, and fails an image that is not
    // the expected one.
    void rawTargetVerdict()
    {
        SimFixture f(Generation::New);
        QVERIFY2(f.ok(), qPrintable(f.error()));
        auto target = std::make_shared<RawTarget>(Generation::New, 0);
        target->SetExpectedImage(hex("01 02 03"));
        f.sim().AddTransferTarget(target);
        auto port = f.OpenPort();
        QVERIFY(port);
        QVERIFY(SimFixture::Send(*port, pc(0x07, hex("01 02 03"), 0x01)));   // before the erase: ignored
        QVERIFY(SimFixture::Send(*port, pc(0x05, hex("00"), 0x01)));
        QCOMPARE(next(*port).id, 0x06u);
        QCOMPARE(target->DataFrames(), 0);
        QVERIFY(SimFixture::Send(*port, pc(0x07, hex("01 02 04"), 0x01)));
        QCOMPARE(next(*port).id, 0x08u);
        QVERIFY(SimFixture::Send(*port, pc(0x09, QByteArray(), 0x01)));
        const WireFrame finished = next(*port);
        QCOMPARE(finished.id, 0x0Au);
        QCOMPARE(quint8(finished.data.at(1)), quint8(0x01));
        QVERIFY(!target->Passed());
    }

    // The display ignores a start with the wrong marker and counts sequence numbers out of order.
    void displayChecks()
    {
        SimFixture f(Generation::New);
        QVERIFY2(f.ok(), qPrintable(f.error()));
        auto display = std::make_shared<DisplayNode>(DisplayNode::Options{hex("01 02 03 04 05 06 07 08"), hex("08 07 06 05 04 03 02 01"), 1, 1});
        f.sim().AddTransferTarget(display);
        auto port = f.OpenPort();
        QVERIFY(port);
        QVERIFY(SimFixture::Send(*port, pc(0x17860600, hex("FF"), 0x01)));
        QVERIFY(next(*port, 100).raw.isEmpty());
        QVERIFY(SimFixture::Send(*port, pc(0x17860600, hex("01 02 03 04 05 06 07 08"), 0x01)));
        QCOMPARE(next(*port).data.at(0), '\0');   // state 0
        QVERIFY(SimFixture::Send(*port, pc(0x17860A00, hex("0C 00 00 00"), 0x01)));
        QCOMPARE(quint8(next(*port).data.at(0)), quint8(0x01));   // erasing
        QCOMPARE(next(*port).id, 0x17860C00u);
        QVERIFY(SimFixture::Send(*port, pc(0x17860E00, hex("01 00 AA BB CC DD EE FF"), 0x01)));
        QCOMPARE(next(*port).id, 0x17860C00u);
        QCOMPARE(display->SequenceErrors(), 1);
    }
};

QTEST_GUILESS_MAIN(TestSimTransfer)
#include "tst_simtransfer.moc"
