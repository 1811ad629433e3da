// Update runs that go wrong on the simulated bike, through the page: a silent G1G2 question or
// version read, a late answer after the time-out, a transfer that stalls, an SDO abort, a damaged
// chunk, a display that gives up, the adapter unplugged halfway. Each time the page reports an
// error and never its success text, and the program stays usable: its controls come back, a new
// Connect works, and a run without the fault succeeds.
//
// One test function per fault, registered as separate tests so that they run side by side.
#include "BaseDispatch.h"
#include "BaseProtocal.h"
#include "DisplayNode.h"
#include "Globals.h"
#include "IspNode.h"
#include "ManageProtocal.h"
#include "RawTarget.h"
#include "ReplyRecord.h"
#include "SimWire.h"
#include "TransferFaults.h"
#include "UpdateSimSupport.h"

#include <QtTest>

using sim::Generation;
using updatesim::Bench;
using updatesim::Encrypted;
using updatesim::Image;

namespace {
// What the page shows when a run succeeds: a byte-level run, a display update. ("====Finish===="
// ends an in-system programming that succeeded; a byte-level run logs it when its last frame went
// out, before the device's verdict.)
const QString successTexts[] = {QStringLiteral("====Success===="), QStringLiteral("EXIT")};
} // namespace

class TestUpdateFaults : public QObject
{
    Q_OBJECT

    // The page reported the error, and none of its success texts.
    void ReportedError(Bench &b, const QString &text)
    {
        QVERIFY2(b.WaitEnd(), qPrintable(b.Log()));
        QCOMPARE(b.boxes.boxes.size(), 1);
        QVERIFY2(b.boxes.boxes.at(0).title == "Error" || b.boxes.boxes.at(0).title == "Warning",
                 qPrintable(b.boxes.boxes.at(0).title));
        QVERIFY2(b.boxes.boxes.at(0).text.startsWith(text), qPrintable(b.boxes.boxes.at(0).text));
        for (const QString &success : successTexts)
            QVERIFY2(!b.Log().contains(success), qPrintable(b.Log()));
        if (UpdateTargetKind == UpdateIspK9)
            QVERIFY2(!b.Log().contains("====Finish===="), qPrintable(b.Log()));
        // The run gave its controls back. Whether the page as a whole is enabled is the connection's
        // business: an unplugged adapter disables it as soon as the port reports the loss, which
        // may come before or after the run's own end.
        QVERIFY(b.Get("StartUpdateBtn")->isEnabledTo(b.page));
        QVERIFY(b.Get("fileLine")->isEnabledTo(b.page));
        b.boxes.boxes.clear();
    }

    // A fresh connection, whatever state the fault left the adapter in.
    void Reconnect(Bench &b)
    {
        if (b.Connected())
            b.Action("actionDisconnect")->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(b.Disconnected(), 8000);
        QVERIFY(b.Connect());
    }

private slots:
    void init() { ResetProcessValues(); }
    void cleanup() { Seams::ResetAll(); }

    // The controller does not answer the G1G2 question: an encrypted image is refused after the
    // question's time, nothing more is sent; the late answer then belongs to the basic-settings page.
    void silentG1G2()
    {
        Bench b;
        QVERIFY(b.Build(Generation::New));
        QVERIFY(b.Connect());
        b.f->sim().RemoveValue(0x201);
        QList<QByteArray> toBasic, toUpdate;
        BaseDispatch *router = b.Router();
        // The G1G2 answers each page receives (the bike also sends periodic frames).
        const auto g1g2 = [](QList<QByteArray> &list) {
            return [&list](QByteArray r) {
                if (ReplyRecord::Identifier(r) == 0x201)
                    list << r;
            };
        };
        connect(router, &BaseDispatch::PostToBasicSetting, this, g1g2(toBasic));
        connect(router, &BaseDispatch::PostToUpdateWidget, this, g1g2(toUpdate));
        const QByteArray plain = Image(40960, 40936);
        QVERIFY(b.Load("motor.m2_bin", Encrypted(plain)));
        b.Start();
        ReportedError(b, "Controller version does not match");
        QCOMPARE(b.boxes.boxes.size(), 0);
        QCOMPARE(b.SentTo(0x110), 0);   // no version read
        QCOMPARE(b.SentTo(0x05), 0);    // no erase
        QVERIFY(!UpdatePageReplyPending);

        // The late answer goes to the basic-settings page, not to the update page.
        toBasic.clear();
        toUpdate.clear();
        b.f->sim().SendBusFrame(0x201, "G1G2");
        QTRY_COMPARE(toBasic.size(), 1);
        QTest::qWait(100);
        QVERIFY(toUpdate.isEmpty());
        QVERIFY(b.boxes.boxes.isEmpty());
        QCOMPARE(b.SentTo(0x05), 0);

        // Answered again, the same file goes through.
        b.f->sim().SetValue(0x201, "G1G2");
        auto target = std::make_shared<sim::RawTarget>(Generation::New, 0);
        target->SetExpectedImage(plain);
        b.f->sim().AddTransferTarget(target);
        b.Start();
        QVERIFY(b.WaitEnd());
        QCOMPARE(b.boxes.Texts(), QStringList{updatesim::SuccessBox});
        QVERIFY(target->Passed());
    }

    // No version answer: "Can't load FW version"; a version answer after that starts nothing.
    void silentVersion()
    {
        Bench b;
        QVERIFY(b.Build(Generation::New));
        QVERIFY(b.Connect());
        b.f->sim().RemoveValue(0x110);
        b.Choose("Q4QRadio");
        QVERIFY(b.Load("q4q.bin", Image(64)));
        b.Start();
        ReportedError(b, "Can't load FW version");
        b.f->sim().SendBusFrame(0x110, "01020315");
        QTest::qWait(200);
        QCOMPARE(b.SentTo(0x95), 0);   // no erase
        QVERIFY(b.boxes.boxes.isEmpty());
        QVERIFY(!b.page->RunActive());
        Reconnect(b);
    }

    // The target stops answering halfway: the router gives up and the page says so, with the
    // router's reason.
    void stalledTransfer()
    {
        Bench b;
        QVERIFY(b.Build(Generation::New));
        QVERIFY(b.Connect());
        auto target = std::make_shared<sim::RawTarget>(Generation::New, 1);
        sim::TransferFaults faults;
        faults.silentFromFrame = 5;
        target->SetFaults(faults);
        b.f->sim().AddTransferTarget(target);
        b.Choose("BMSRadio");
        QVERIFY(b.Load("pack.bms_bin", Image(200)));
        b.Start();
        // Capped once the target has fallen silent: the erase before the frames is held up by the
        // reconnect road, and a loaded machine's slow answer to an earlier frame would end the run
        // there.
        QVERIFY(QTest::qWaitFor([&] { return target->DataFrames() >= 5; }, b.RunWaitMs));
        b.LimitRouterWaits(300);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("did not answer frame 5 of 25 in time"));
        ReportedError(b, "Battery Update error: The target did not answer frame 5 of 25 in time");
        QVERIFY(b.Log().contains("====UPDATE NG===="));
        QCOMPARE(target->Finishes(), 0);
        Reconnect(b);
    }

    // A chunk arrives damaged: the target's verdict fails, the page says so and reconnects; the
    // same file then goes through.
    void damagedChunk()
    {
        Bench b;
        QVERIFY(b.Build(Generation::New));
        QVERIFY(b.Connect());
        auto target = std::make_shared<sim::RawTarget>(Generation::New, 1);
        sim::TransferFaults faults;
        faults.corruptDataAt = 3;
        target->SetFaults(faults);
        const QByteArray pack = Image(200);
        target->SetExpectedImage(pack);
        b.f->sim().AddTransferTarget(target);
        b.Choose("BMSRadio");
        QVERIFY(b.Load("pack.bms_bin", pack));
        b.Start();
        ReportedError(b, "Battery Update error");
        QVERIFY(b.Log().contains("====UPDATE NG===="));
        QVERIFY(b.Log().contains("====Error===="));
        QVERIFY(!target->Passed());
        // The new adapter disconnects after the run's end, as after a success.
        QTRY_VERIFY_WITH_TIMEOUT(b.Disconnected(), 8000);
        QVERIFY(b.Connect());
        target->SetFaults(sim::TransferFaults{});
        b.Choose("BMSRadio");
        QVERIFY(b.Load("pack.bms_bin", pack));
        b.Start();
        QVERIFY(b.WaitEnd());
        QCOMPARE(b.boxes.Texts(), QStringList{updatesim::SuccessBox});
        QVERIFY(target->Passed());
    }

    // The boot loader aborts the download: the page reports it, the node's image is incomplete.
    void sdoAbort()
    {
        Bench b;
        QVERIFY(b.Build(Generation::New, {OptionsFile::IspK9K47}));
        QVERIFY(b.Connect());
        b.Choose("ispRadio");
        sim::IspNode::Options o;
        o.makerTag = updatesim::MakerTag;
        o.heartbeatMs = 20;
        auto node = std::make_shared<sim::IspNode>(7, o);
        sim::TransferFaults faults;
        faults.abortAtSegment = 4;
        node->SetFaults(faults);
        b.f->sim().AddTransferTarget(node);
        QVERIFY(b.Load("k9.bin", Image(300)));
        b.Start();
        ReportedError(b, "MCU Update error");
        QVERIFY(b.Log().contains("====UPDATE NG===="));
        QVERIFY(!node->DownloadComplete());
        Reconnect(b);
    }

    // The display gives up and says nothing more: the router tells the page at once, long before
    // the page's own watch (65 s) would.
    void displayGivesUp()
    {
        Bench b;
        QVERIFY(b.Build(Generation::New, {OptionsFile::VelkDisplay}));
        QVERIFY(b.Connect());
        sim::DisplayNode::Options o{updatesim::DisplayStart, updatesim::DisplayEnd};
        o.giveUpAtFrame = 20;
        auto display = std::make_shared<sim::DisplayNode>(o);
        b.f->sim().AddTransferTarget(display);
        b.Choose("velkRadio");
        QVERIFY(b.Load("hmi.bin", Image(600)));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("gave the update up"));
        b.Start();
        QVERIFY(QTest::qWaitFor([&] { return display->GaveUp(); }, b.RunWaitMs));
        QVERIFY(b.WaitEnd());
        ReportedError(b, "Display Update error: The display gave the update up after ");
        QVERIFY(display->GaveUp());
        QVERIFY(!display->Ended());
        Reconnect(b);
    }

    // The old adapter has no frame for the main-code read that the adapter's own update starts
    // with: the run ends after the read's time instead of waiting for ever, and nothing is erased.
    void adapterKindOnOldAdapter()
    {
        Bench b;
        QVERIFY(b.Build(Generation::Old));
        QVERIFY(b.Connect());
        b.Choose("DongleRadio");
        QVERIFY(b.Load("switch.dg_bin", Image(5000, 192, "02010007")));
        b.Start();
        ReportedError(b, "Can't load FW version");
        for (const QByteArray &raw : b.f->sim().Frames(sim::CaptureKind::Received))
            QVERIFY(sim::Decode(Generation::Old, raw).command != 0xE0);
        Reconnect(b);
    }

    // The adapter is unplugged halfway through a transfer, and plugged in again.
    void adapterUnplugged_data()
    {
        QTest::addColumn<int>("generation");
        QTest::newRow("new adapter") << int(Generation::New);
        QTest::newRow("old adapter") << int(Generation::Old);
    }
    void adapterUnplugged()
    {
        QFETCH(int, generation);
        Bench b;
        QVERIFY(b.Build(Generation(generation)));
        QVERIFY(b.Connect());
        auto target = std::make_shared<sim::RawTarget>(Generation(generation), 1);
        b.f->sim().AddTransferTarget(target);
        b.Choose("BMSRadio");
        // Large enough that the transfer is still going whenever this thread gets to the unplug: a
        // small image may be through before a loaded machine runs the next line, and the update
        // then rightly succeeds.
        QVERIFY(b.Load("pack.bms_bin", Image(256 * 1024)));
        b.Start();
        QVERIFY(QTest::qWaitFor([&] { return target->DataFrames() >= 20; }, b.RunWaitMs));
        b.f->sim().Unplug();
        // The run ends with the lost port, not from a watch; the window's box names it with the port.
        QVERIFY(b.WaitEnd());
        QTRY_VERIFY_WITH_TIMEOUT(!b.boxes.boxes.isEmpty(), 8000);
        QVERIFY2(b.boxes.boxes.at(0).text.endsWith("Update of the BMS stopped: the connection ended."),
                 qPrintable(b.boxes.boxes.at(0).text));
        ReportedError(b, "The adapter on port");
        QVERIFY(b.f->sim().Replug());
        Reconnect(b);
        QVERIFY(b.Get("StartUpdateBtn")->isEnabled());
    }
};

QTEST_MAIN(TestUpdateFaults)
#include "tst_updatefaults.moc"
