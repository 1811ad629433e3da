// Every update kind end to end on the simulated bike, through the page: the technician chooses the
// kind and the file and presses Start; the page probes, wakes, asks, reads, hands the image to the
// router and erases, the router transfers, the simulator's target reassembles the image. The image
// must arrive byte for byte, the page must show the success text, the adapter must be left as the
// kind's road leaves it (the new adapter disconnects after a byte-level run, the old one stays),
// and a new Connect must work.
//
// One test function per group of kinds, registered as separate tests so that they run side by side.
#include "DisplayNode.h"
#include "FirmwareImage.h"
#include "Globals.h"
#include "IspNode.h"
#include "RawTarget.h"
#include "UpdateSimSupport.h"

#include <QtTest>

using sim::Generation;
using updatesim::Bench;
using updatesim::Encrypted;
using updatesim::Image;

namespace {
// A run of one kind: the file the technician loads, and what reaches the device.
struct Pair {
    QList<int> flags;
    const char *radio;
    QString file;
    QByteArray plain;       // the image as loaded (encrypted into the file for ".m2_bin")
    QByteArray delivered;   // what the device must hold
};
} // namespace
Q_DECLARE_METATYPE(Pair)

class TestUpdateSim : public QObject
{
    Q_OBJECT

    // The run, and the adapter state and the new Connect after it.
    void Run(Bench &b, const Pair &pair)
    {
        b.Choose(pair.radio);
        const QByteArray file = pair.file.endsWith("m2_bin") ? Encrypted(pair.plain) : pair.plain;
        QVERIFY(!file.isEmpty());
        QVERIFY(b.Load(pair.file, file));
        b.Start();
        QVERIFY(b.page->RunActive());
        const bool done = b.WaitEnd();
        if (!done || (!b.boxes.boxes.isEmpty() && b.boxes.boxes.last().text != updatesim::SuccessBox))
            b.f->PrintCapture();
        QVERIFY2(done, qPrintable(b.Log()));
    }

    void ConnectAgain(Bench &b, bool staysConnected)
    {
        if (staysConnected) {
            // Still connected: the page's Start works again at once; then a new Connect.
            QTest::qWait(300);
            QVERIFY(b.Connected());
            QVERIFY(b.Get("StartUpdateBtn")->isEnabled());
            b.Action("actionDisconnect")->trigger();
        }
        QTRY_VERIFY_WITH_TIMEOUT(b.Disconnected(), 8000);
        QVERIFY(b.Connect());
    }

    // Byte-level transfers on the new adapter: every raw kind, in three groups.
    static void rawNewRows(const QList<int> &kinds)
    {
        QTest::addColumn<Pair>("pair");
        // The demo controller answers the probe as generation R and answers the G1G2 question: it
        // takes encrypted images of a generation-R layout, with its own hardware type and client
        // number (01.02.03.15).
        const QByteArray controller = Image(40960, 40936);
        const QByteArray adapter = Image(5000, 192, "02010007");
        const QByteArray ble = Image(40960, 40952);
        const QByteArray pack = Image(1003);
        const QByteArray hmi = Image(100);
        const QByteArray other = Image(64);
        const QByteArray q4q = Image(77);
        const QMap<int, QPair<const char *, Pair>> rows = {
            {0, {"0 motor controller", Pair{{}, "MCURadio", "motor.m2_bin", controller, controller}}},
            {1, {"1 battery", Pair{{}, "BMSRadio", "pack.bms_bin", pack, pack + QByteArray(5, '\0')}}},
            {2, {"2 the adapter itself", Pair{{}, "DongleRadio", "switch.dg_bin", adapter, FirmwareImage::AdapterImage(adapter)}}},
            {3, {"3 BLE module", Pair{{}, "BLERadio", "ble.m2_bin", ble, ble}}},
            {4, {"4 display", Pair{{}, "DisplayRadio", "hmi.dp_bin", hmi, hmi + QByteArray(4, '\0')}}},
            {5, {"5 other node", Pair{{}, "OtherRadio", "node.or_bin", other, other}}},
            {6, {"6 Q4Q node", Pair{{}, "Q4QRadio", "q4q.bin", q4q, q4q}}},
            {10, {"10 old battery", Pair{{OptionsFile::OldBms}, "BMSRadio", "old.bms_bin", pack, pack + QByteArray(5, '\0')}}},
            {13, {"13 second battery", Pair{{OptionsFile::DualBms}, "BMS2Radio", "second.bms_bin", pack, pack + QByteArray(5, '\0')}}},
        };
        for (int kind : kinds)
            QTest::newRow(rows.value(kind).first) << rows.value(kind).second;
    }
    void rawNewRun()
    {
        QFETCH(Pair, pair);
        Bench b;
        QVERIFY(b.Build(Generation::New, pair.flags));
        QVERIFY(b.Connect());
        const int kind = [&] {
            b.Choose(pair.radio);
            return UpdateTargetKind.load();
        }();
        auto target = std::make_shared<sim::RawTarget>(Generation::New, kind);
        target->SetExpectedImage(pair.delivered);
        b.f->sim().AddTransferTarget(target);

        Run(b, pair);
        QCOMPARE(target->Image().left(pair.delivered.size()), pair.delivered);
        QVERIFY(target->Passed());   // and zero bytes after it up to the last chunk's end
        QVERIFY(b.Log().contains("====Success===="));
        QCOMPARE(b.boxes.Texts(), QStringList{updatesim::SuccessBox});
        // The new adapter disconnects after a byte-level run.
        ConnectAgain(b, false);
    }
private slots:
    void init() { ResetProcessValues(); }
    void cleanup() { Seams::ResetAll(); }

    void rawNewControllers_data() { rawNewRows({0, 2, 3, 6}); }
    void rawNewControllers() { rawNewRun(); }
    void rawNewBatteries_data() { rawNewRows({1, 10, 13}); }
    void rawNewBatteries() { rawNewRun(); }
    void rawNewNodes_data() { rawNewRows({4, 5}); }
    void rawNewNodes() { rawNewRun(); }

    // In-system programming on the new adapter: the boot loader holds the image.
    void ispNew_data()
    {
        QTest::addColumn<Pair>("pair");
        const QByteArray body = Image(300);
        QTest::newRow("7 ISP (K9)") << Pair{{OptionsFile::IspK9K47}, "ispRadio", "k9.bin", body, body};
        QTest::newRow("8 ISP 2") << Pair{{OptionsFile::Isp2}, "ispDravoRadio", "isp2.bin", body, body};
        QTest::newRow("9 ISP (K47)") << Pair{{OptionsFile::IspK9K47}, "ispZell47Radio", "k47.bin", body, body};
        QTest::newRow("12 ISP (pask)") << Pair{{OptionsFile::IspPask}, "paskRadio", "pask.bin", body, body};
    }
    void ispNew()
    {
        QFETCH(Pair, pair);
        Bench b;
        QVERIFY(b.Build(Generation::New, pair.flags));
        QVERIFY(b.Connect());
        b.Choose(pair.radio);
        sim::IspNode::Options o;
        o.makerTag = updatesim::MakerTag;
        o.heartbeatMs = 20;
        auto node = std::make_shared<sim::IspNode>(UpdateTargetKind.load(), o);
        b.f->sim().AddTransferTarget(node);

        Run(b, pair);
        QVERIFY(b.Log().endsWith("====Finish===="));
        QVERIFY(b.boxes.boxes.isEmpty());
        QTRY_VERIFY(node->ApplicationStarted());
        QVERIFY(node->DownloadComplete());
        QCOMPARE(node->Image(), pair.delivered);
        QCOMPARE(node->AnnouncedSize(), quint32(pair.delivered.size()));
        ConnectAgain(b, true);
    }

    // The Velk display on the new adapter.
    void velkNew()
    {
        Bench b;
        QVERIFY(b.Build(Generation::New, {OptionsFile::VelkDisplay}));
        QVERIFY(b.Connect());
        auto display = std::make_shared<sim::DisplayNode>(sim::DisplayNode::Options{updatesim::DisplayStart, updatesim::DisplayEnd});
        b.f->sim().AddTransferTarget(display);
        const QByteArray image = Image(4003);
        Run(b, Pair{{OptionsFile::VelkDisplay}, "velkRadio", "hmi.bin", image, image});
        QVERIFY(display->Ended());
        QCOMPARE(display->Image().left(image.size()), image);
        QCOMPARE(display->AnnouncedSize(), quint32(image.size()));
        QCOMPARE(display->SequenceErrors(), 0);
        QVERIFY(b.Log().endsWith("EXIT"));
        QCOMPARE(b.Get<QProgressBar>("progressBar")->value(), 668);   // 4003 bytes in 668 frames of 6
        QVERIFY(b.boxes.boxes.isEmpty());
        ConnectAgain(b, true);
    }

    // Byte-level transfers on the old adapter: the kinds it carries. The probe's answer never
    // reaches the page there, so the controller counts as not of generation R.
    void rawOld_data()
    {
        QTest::addColumn<Pair>("pair");
        // The old adapter routes the probe answer too: the demo controller's generation-R layout.
        const QByteArray controller = Image(40960, 40936);
        QTest::newRow("0 motor controller") << Pair{{}, "MCURadio", "motor.m2_bin", controller, controller};
        const QByteArray pack = Image(1003);
        QTest::newRow("1 battery") << Pair{{}, "BMSRadio", "pack.bms_bin", pack, pack + QByteArray(5, '\0')};
        const QByteArray ble = Image(40960, 40952);
        QTest::newRow("3 BLE module") << Pair{{}, "BLERadio", "ble.m2_bin", ble, ble};
        const QByteArray hmi = Image(100);
        QTest::newRow("4 display") << Pair{{}, "DisplayRadio", "hmi.dp_bin", hmi, hmi + QByteArray(4, '\0')};
        const QByteArray other = Image(64);
        QTest::newRow("5 other node") << Pair{{}, "OtherRadio", "node.or_bin", other, other};
    }
    void rawOld()
    {
        QFETCH(Pair, pair);
        Bench b;
        QVERIFY(b.Build(Generation::Old, pair.flags));
        QVERIFY(b.Connect());
        b.Choose(pair.radio);
        auto target = std::make_shared<sim::RawTarget>(Generation::Old, UpdateTargetKind.load());
        target->SetExpectedImage(pair.delivered);
        b.f->sim().AddTransferTarget(target);

        Run(b, pair);
        QCOMPARE(target->Image().left(pair.delivered.size()), pair.delivered);
        QVERIFY(target->Passed());
        QVERIFY(b.Log().contains("====Success===="));
        QCOMPARE(b.boxes.Texts(), QStringList{updatesim::SuccessBox});
        // The old adapter stays connected.
        ConnectAgain(b, true);
    }
};

QTEST_MAIN(TestUpdateSim)
#include "tst_updatesim.moc"
