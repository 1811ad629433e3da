// The Bike assistance page against the simulated bike, through the real protocol object, router
// and serial port: "Read all" fills B1 to B4 and the editor's chart, a dragged zone and changed B1
// values reach the bike's memory and read back, and groups the bike does not support are neither
// shown nor written. With the real gaps: "Read all" and "Write all" reach the bike 10 ms apart, the
// support answers that arrive while a read is still going out follow the support rule, and a reset
// stops a sequence.
#include "AssistanceChartView.h"
#include "AssistanceTestSupport.h"
#include "BaseDispatch.h"
#include "BaseProtocal.h"
#include "Globals.h"
#include "ManageProtocal.h"
#include "PacedCommands.h"
#include "PacedSender.h"
#include "SerialSettings.h"
#include "SimConnection.h"
#include "SimFixture.h"
#include "SimWire.h"
#include "TempWorkDir.h"

#include <QApplication>
#include <QMouseEvent>
#include <QtCharts/QChart>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
#include <QtTest>

using namespace assisttest;
using sim::CaptureKind;
using sim::Generation;
using testsupport::SimFixture;
using EditTexts = QMap<QString, QString>;

namespace {

constexpr int WaitMs = 10000;
constexpr int GapMs = 10;

using testsupport::CommandId;

QList<SimFixture::Paced> Paced(const QStringList &commands)
{
    QList<SimFixture::Paced> out;
    for (const QString &command : commands)
        out << SimFixture::Paced{CommandId(command), GapMs};
    return out;
}

bool Idle() { return QTest::qWaitFor([] { return !PacedSender::Instance().Busy(); }, WaitMs); }

// The page wired to a connected protocol object as the adapter facade wires it, with the answers
// routed to it counted.
struct Bike {
    testsupport::TempWorkDir wd;
    SimFixture sim;
    testsupport::PortWrites writes{Generation::New};
    testsupport::SimConnection connection;
    PageFixture page{testsupport::AllSettings()};
    int records = 0;
    // The identifiers of the answers that arrived while the paced sender was still sending.
    QList<quint32> arrivedWhileSending;

    explicit Bike(const EditTexts &values = {})
        : sim(Generation::New, SimFixture::DemoScenarioPath())
    {
        Seams::SetPauseFunction(nullptr); // the real 10 ms between commands
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            sim.sim().SetValue(it.key().toUInt(nullptr, 16), Hex(qPrintable(it.value())));
    }
    bool Connect()
    {
        if (!sim.ok())
            return false;
        SetCurrentSelection(testsupport::SettingsFor(sim.portName(), 0x02), sim.portName());
        BaseProtocal *p = connection.Create(ManageProtocal::NewAdapter);
        if (!p)
            return false;
        testsupport::ConnectCommands(page.page.get(), p);
        QObject::connect(p->GetDispatch(), &BaseDispatch::PostToBikeAssistance, page.page.get(),
                         &BikeAssistanceWidget::GetResoveByte);
        QObject::connect(p->GetDispatch(), &BaseDispatch::PostToBikeAssistance, page.page.get(), [this](QByteArray record) {
            ++records;
            if (PacedSender::Instance().Busy())
                arrivedWhileSending << (ReplyRecord::Identifier(record) & 0xFFF);
        });
        return connection.Connect(false, WaitMs);
    }
    // Until `count` answers more than `before` have arrived and every one of them has been handled
    // (answers that arrive while commands still go out are handled once the sender is idle).
    bool Answered(int before, int count)
    {
        return QTest::qWaitFor([&] { return records == before + count && !PacedSender::Instance().Busy(); }, WaitMs);
    }
    // Enters the page and reads all, each time until every answer has been handled.
    bool EnterAndReadAll()
    {
        const int before = records;
        page.page->EnterPage();
        if (!Answered(before, 4))
            return false;
        page.page->ReadAllGroups();
        return Answered(before, 4 + 16);
    }
    // Sends a marker after everything queued and waits until the bike has it: what the bike has
    // not received by then was never sent (the port keeps the order of writes).
    bool Settle()
    {
        if (!Idle())
            return false;
        const int before = sim.BusCommands().size();
        page.page->SendCommand("Initial10FByte");
        return QTest::qWaitFor([&] {
            const QList<sim::WireFrame> received = sim.BusCommands();
            return received.size() > before && received.last().id == 0x10F;
        }, WaitMs);
    }
    // The identifiers of every bus frame the bike received.
    QList<quint32> Received() const
    {
        QList<quint32> ids;
        for (const sim::WireFrame &w : sim.BusCommands())
            ids << w.id;
        return ids;
    }
};

// The demo bike as the page shows it after "Read all". Its ratios are all non-zero, so every
// regeneration current is locked, showing the bike's value.
const EditTexts DemoTexts = {
    {"mode1iphLimit", "20"}, {"mode2iphLimit", "25"}, {"mode3iphLimit", "30"}, {"mode4iphLimit", "35"}, {"mode5iphLimit", "40"},
    {"speedLimit1Edit", "25"}, {"speedLimit2Edit", "25"}, {"speedLimit3Edit", "25"}, {"speedLimit4Edit", "25"}, {"speedLimit5Edit", "25"},
    {"regen_soc_edit", "90"}, {"regen_voltage_edit", "54"},
    {"regen_mode1_edit", "1"}, {"regen_mode2_edit", "2"}, {"regen_mode3_edit", "3"}, {"regen_mode4_edit", "4"}, {"regen_mode5_edit", "5"},
    {"mode1RegEdit", "1"}, {"mode2RegEdit", "2"}, {"mode3RegEdit", "3"}, {"mode4RegEdit", "4"}, {"mode5RegEdit", "5"},
    {"remain_time_edit", "300"}, {"remain_distance_edit", "100"}, {"remain_mode1_edit", "400"}, {"remain_mode2_edit", "300"},
    {"remain_mode3_edit", "200"}, {"remain_mode4_edit", "100"},
    {"lineEdit", "5"}, {"lineEdit_2", "25"}, {"lineEdit_3", "15"}, {"lineEdit_4", "10"}, {"lineEdit_5", "25"},
};

} // namespace

class TestBikeAssistanceSim : public QObject
{
    Q_OBJECT
private slots:
    void init() { ResetProcessValues(); }
    void cleanup() { Seams::ResetAll(); }

    void readAllFillsThePage()
    {
        Bike bike;
        QVERIFY2(bike.sim.ok(), qPrintable(bike.sim.error()));
        QVERIFY(bike.Connect());
        QVERIFY(bike.EnterAndReadAll());
        for (auto it = DemoTexts.cbegin(); it != DemoTexts.cend(); ++it)
            QVERIFY2(bike.page.Text(it.key()) == it.value(), qPrintable(it.key() + ": " + bike.page.Text(it.key())));
        for (int m = 1; m <= 5; ++m)
            QVERIFY(!bike.page.Edit(QString("mode%1RegEdit").arg(m))->isEnabled());
        QVERIFY(bike.page.page->CheckAllGroups());

        // The chart follows the bike's curve and its 25 km/h speed limit.
        QtCharts::QChart *chart = bike.page.Unit()->GetChartView()->chart();
        auto *axisX = static_cast<QtCharts::QValueAxis *>(chart->axes(Qt::Horizontal).first());
        QCOMPARE(axisX->max(), 25.0);
        auto *zone3 = static_cast<QtCharts::QLineSeries *>(chart->series().at(2));
        QCOMPARE(zone3->points(), (QList<QPointF>{{26, 250}, {25, 250}}));
        auto *zone1 = static_cast<QtCharts::QLineSeries *>(chart->series().at(0));
        QCOMPARE(zone1->points(), (QList<QPointF>{{0, 150}, {5, 150}}));
        QVERIFY(bike.page.BoxTexts().isEmpty());
    }

    void dragWriteAndReadBack()
    {
        Bike bike;
        QVERIFY2(bike.sim.ok(), qPrintable(bike.sim.error()));
        QVERIFY(bike.Connect());
        bike.page.page->resize(1000, 900);
        bike.page.page->show();
        QVERIFY(QTest::qWaitForWindowExposed(bike.page.page.get()));
        QVERIFY(bike.EnterAndReadAll());
        QTRY_COMPARE_WITH_TIMEOUT(bike.page.Text("lineEdit_4"), QString("10"), WaitMs);

        // Drag zone 2 up three steps with the mouse (left button held), then write the editor.
        AssistanceChartView *view = bike.page.Unit()->GetChartView();
        QtCharts::QChart *chart = view->chart();
        QPoint p = view->mapFromScene(chart->mapToScene(chart->mapToPosition(QPointF(15, 100))));
        const auto send = [&](QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held) {
            QMouseEvent e(type, p, view->viewport()->mapToGlobal(p), button, held, Qt::NoModifier);
            QApplication::sendEvent(view->viewport(), &e);
        };
        send(QEvent::MouseMove, Qt::NoButton, Qt::NoButton);
        send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
        for (int i = 0; i < 3; ++i) {
            p -= QPoint(0, 6);
            send(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton);
        }
        send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
        QCOMPARE(bike.page.Text("lineEdit_4"), QString("13"));
        bike.page.Unit()->findChild<QPushButton *>("pushButton_2")->click();

        // B1: a new phase current limit for mode 1 and speed limit for mode 3.
        bike.page.Set("mode1iphLimit", "22");
        bike.page.Set("speedLimit3Edit", "30");
        bike.page.page->AssistanceReadBtnClicked(false);
        QVERIFY(bike.Answered(20, 6));
        bike.page.Set("mode1iphLimit", "22"); // the read answered with the old values
        bike.page.Set("speedLimit3Edit", "30");
        bike.page.Button("assistanceWriteBtn")->click();
        QVERIFY(bike.page.BoxTexts().isEmpty());

        QTRY_COMPARE_WITH_TIMEOUT(bike.sim.sim().Value(0x150).toHex(' '), QByteArray("05 19 96 00 82 00 fa 00"), WaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(bike.sim.sim().Value(0x155).toHex(' '), QByteArray("05 19 1e 24 2d 1e 00 00"), WaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(bike.sim.sim().Value(0x159).toHex(' '), QByteArray("16 19 1e 23 28 00 00 00"), WaitMs);
        QCOMPARE(bike.sim.sim().Value(0x153).toHex(' '), QByteArray("05 19 0a 0c 0f 19 00 00")); // the others as they were

        // A fresh page reads them back.
        bike.page.page->ResetPage();
        const int before = bike.records;
        bike.page.page->ReadAllGroups();
        QVERIFY(bike.Answered(before, 16));
        QCOMPARE(bike.page.Text("lineEdit_4"), QString("13"));
        QCOMPARE(bike.page.Text("mode1iphLimit"), QString("22"));
        QCOMPARE(bike.page.Text("speedLimit3Edit"), QString("30"));
        auto *zone2 = static_cast<QtCharts::QLineSeries *>(chart->series().at(1));
        QCOMPARE(zone2->at(0).y(), 130.0);
    }

    void unsupportedGroupsNotWritten()
    {
        // A bike without regeneration and remaining-range data.
        Bike bike({{"15F", "05 00"}, {"1AD", "00"}});
        QVERIFY2(bike.sim.ok(), qPrintable(bike.sim.error()));
        QVERIFY(bike.Connect());
        QVERIFY(bike.EnterAndReadAll());
        for (const char *name : {"regen_soc_edit", "regen_mode3_edit", "mode2RegEdit", "remain_time_edit", "remain_mode4_edit"}) {
            QCOMPARE(bike.page.Text(name), QString("not support"));
            QVERIFY(!bike.page.Edit(name)->isEnabled());
        }
        QCOMPARE(bike.page.Text("mode1iphLimit"), QString("20"));
        QCOMPARE(bike.page.Text("lineEdit_5"), QString("25"));

        bike.sim.sim().ClearCapture();
        bike.page.page->WriteAllGroups();
        QVERIFY(bike.page.BoxTexts().isEmpty());
        // Unit (2 frames) and B1 (10 frames) only: a marker sent afterwards is the 13th frame.
        bike.page.page->SendCommand("Initial10FByte");
        QVERIFY(QTest::qWaitFor([&] { return bike.Received().contains(0x10F); }, WaitMs));
        const QList<quint32> ids = bike.Received();
        QCOMPARE(ids.size(), 13);
        QCOMPARE(ids.last(), 0x10Fu);
        for (quint32 id : {0x1DFu, 0x16Au, 0x15Eu, 0x188u})
            QVERIFY2(!ids.contains(id), qPrintable(QString::number(id, 16)));
        QCOMPARE(ids.count(0x15A), 5);
        QCOMPARE(ids.count(0x158), 5);
        QCOMPARE(bike.sim.sim().Value(0x187).toHex(' '), QByteArray("2c 01 0a 14 1e 28 64 00"));
        QCOMPARE(bike.sim.sim().Value(0x15D).toHex(' '), QByteArray("01 02 03 04 05 00 00 00"));
    }

    // "Read all" and "Write all" leave the page with at least 10 ms after each command, 20 ms after
    // the editor's second frame (the page's gap, then the editor's own), on the sender's timer while
    // the window goes on; the bike receives them in that order (PacedCommands.h: where the gaps are
    // checked, and why).
    void readAndWriteAllKeepTheirGaps_data()
    {
        QTest::addColumn<bool>("write");
        QTest::addRow("read all") << false;
        QTest::addRow("write all") << true;
    }
    void readAndWriteAllKeepTheirGaps()
    {
        QFETCH(bool, write);
        Bike bike;
        QVERIFY2(bike.sim.ok(), qPrintable(bike.sim.error()));
        QVERIFY(bike.Connect());
        QVERIFY(bike.EnterAndReadAll());

        QList<SimFixture::Paced> wanted;
        if (write) {
            wanted = {{CommandId("InitialWRTorqueTuneSetting1"), GapMs}, {CommandId("InitialWRTorqueTuneSetting2"), 2 * GapMs}};
            const AssistanceTables::TextOf text = [&](const QString &edit) { return bike.page.Text(edit); };
            QStringList commands;
            for (const AssistanceTables::ModeRow &row : AssistanceTables::Modes())
                commands << AssistanceTables::IphLimitFrame(row, text).command;
            for (const AssistanceTables::ModeRow &row : AssistanceTables::Modes())
                commands << AssistanceTables::BasicModeFrame(row, QByteArray(AssistanceTables::ModeCacheLength, char(row.mode)), text).command;
            for (const auto &frame : AssistanceTables::RegenerationFrames(text) + AssistanceTables::RemainingFrames(text))
                commands << frame.command;
            wanted << Paced(commands);
        } else {
            wanted = Paced(AssistanceTables::ReadAllCommands());
        }

        const int from = bike.sim.BusCommandsTimed().size();
        const int written = bike.writes.size();
        testsupport::EmittedCommands emitted(bike.page.page.get());
        write ? bike.page.page->WriteAllGroups() : bike.page.page->ReadAllGroups();
        QVERIFY(bike.page.BoxTexts().isEmpty());
        // Handed over, not sent: the rest goes out on the sender's timer.
        QVERIFY(PacedSender::Instance().Busy());
        QVERIFY(bike.Settle());
        const QString differs = testsupport::ComparePacedEachStep(emitted, 0, bike.writes, written, bike.sim, from, wanted);
        QVERIFY2(differs.isEmpty(), qPrintable(differs));
    }

    // The support rule with answers arriving while the read still goes out. "Read all" on a bike
    // without B3 and B4: only the first support answer handled (B2's) is applied, the page being
    // loaded by then, so B3 and B4 show the bike's values. A group read on the loaded page applies its
    // own verdict; its Write button, enabled once the reads have gone out, ends as the verdict says.
    void supportRuleWhileSending_data()
    {
        QTest::addColumn<QString>("group");        // read after "Read all": "", "B3" or "B4"
        QTest::addColumn<bool>("supported");       // what the bike says of B3 and B4
        QTest::addColumn<QStringList>("texts");    // edit=text after everything has been handled
        QTest::addColumn<QString>("writeButton");  // the group's Write button ...
        QTest::addColumn<bool>("enabled");         // ... and its state at the end
        QTest::addRow("read all, B3 and B4 unsupported")
            << "" << false << QStringList{"regen_soc_edit=90", "remain_time_edit=300", "lineEdit_3=15"} << "" << false;
        QTest::addRow("B3 read, unsupported")
            << "B3" << false << QStringList{"regen_soc_edit=not support", "remain_time_edit=300"} << "regen_write_btn" << false;
        QTest::addRow("B3 read, supported")
            << "B3" << true << QStringList{"regen_soc_edit=90", "mode1RegEdit=1"} << "regen_write_btn" << true;
        QTest::addRow("B4 read, unsupported")
            << "B4" << false << QStringList{"remain_time_edit=not support", "regen_soc_edit=90"} << "remain_write_btn" << false;
        QTest::addRow("B4 read, supported")
            << "B4" << true << QStringList{"remain_time_edit=300", "remain_mode4_edit=100"} << "remain_write_btn" << true;
    }
    void supportRuleWhileSending()
    {
        QFETCH(QString, group);
        QFETCH(bool, supported);
        QFETCH(QStringList, texts);
        QFETCH(QString, writeButton);
        QFETCH(bool, enabled);
        Bike bike(supported ? EditTexts{} : EditTexts{{"15F", "05 00"}, {"1AD", "00"}});
        QVERIFY2(bike.sim.ok(), qPrintable(bike.sim.error()));
        QVERIFY(bike.Connect());

        bike.page.page->ReadAllGroups();
        QVERIFY(bike.Answered(0, 16));
        // The three support answers came while the read was still going out.
        for (quint32 id : {0x1AFu, 0x15Fu, 0x1ADu})
            QVERIFY2(bike.arrivedWhileSending.contains(id), qPrintable(QString::number(id, 16)));
        if (group == "B3") {
            bike.page.page->RegenReadBtn(false);
            QVERIFY(bike.Answered(16, AssistanceTables::RegenerationReads().size()));
        } else if (group == "B4") {
            bike.page.page->RemainingReadBtn(false);
            QVERIFY(bike.Answered(16, AssistanceTables::RemainingReads().size()));
        }
        for (const QString &t : texts)
            QVERIFY2(bike.page.Text(t.section('=', 0, 0)) == t.section('=', 1), qPrintable(t + ": " + bike.page.Text(t.section('=', 0, 0))));
        if (!writeButton.isEmpty())
            QCOMPARE(bike.page.Button(writeButton)->isEnabled(), enabled);
        QVERIFY(bike.page.BoxTexts().isEmpty());
    }

    // A reset during a sequence, or the end of the connection (which drops every step still to
    // come), ends it: what had gone out arrives, nothing more of it does.
    void resetStopsTheSequence_data()
    {
        QTest::addColumn<bool>("write");
        QTest::addColumn<bool>("connectionEnds");
        QTest::addRow("read all, reset") << false << false;
        QTest::addRow("write all, reset") << true << false;
        QTest::addRow("write all, connection ends") << true << true;
    }
    void resetStopsTheSequence()
    {
        QFETCH(bool, write);
        QFETCH(bool, connectionEnds);
        Bike bike;
        QVERIFY2(bike.sim.ok(), qPrintable(bike.sim.error()));
        QVERIFY(bike.Connect());
        QVERIFY(bike.EnterAndReadAll());

        const int from = bike.sim.BusCommands().size();
        const int sentBefore = bike.page.sent.size();
        write ? bike.page.page->WriteAllGroups() : bike.page.page->ReadAllGroups();
        QVERIFY(QTest::qWaitFor([&] { return bike.page.sent.size() >= sentBefore + 3; }, WaitMs));
        connectionEnds ? PacedSender::Instance().CancelAll() : bike.page.page->ResetPage();
        const int sent = bike.page.sent.size() - sentBefore;
        QVERIFY2(sent < (write ? 2 + 10 + 3 + 1 : 16), qPrintable(QString::number(sent)));

        QVERIFY(bike.Settle());
        QCOMPARE(bike.page.sent.size() - sentBefore, sent + 1);
        QCOMPARE(bike.sim.BusCommands().size() - from, sent + 1);
    }
};

QTEST_MAIN(TestBikeAssistanceSim)
#include "tst_bikeassistancesim.moc"
