// The riding-feel page against the simulated bike, through the real serial-port code: "Read all"
// fills C1 to C5 from the demo bike; a handle dragged and its group written changes the bike's
// memory, and reading again shows it; a red field blocks its group and "Write all". With the real
// gaps: the reads and writes leave the page 10 ms apart (100 ms after a group read's sensor query),
// the answers that arrive while a read still goes out follow the torque-limit absorption and the
// sensor rules, and a reset stops a sequence.
#include "RidingRig.h"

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

#include <QMouseEvent>
#include <QtTest>

using ridingtest::Hex;
using ridingtest::Rig;
using testsupport::CommandId;
using testsupport::SimFixture;

namespace {
constexpr int WaitMs = 10000;

bool Idle() { return QTest::qWaitFor([] { return !PacedSender::Instance().Busy(); }, WaitMs); }

// Answers the torque-limit reads in turn from a list (the last one again once it is used up), so
// that the page shows which answer it took.
class TorqueLimitAnswers : public sim::TransferTarget
{
public:
    explicit TorqueLimitAnswers(QList<QByteArray> answers) : answers(std::move(answers)) {}
    QString Name() const override { return QStringLiteral("torque-limit answers"); }
    bool HandleFrame(const sim::WireFrame &frame, sim::SimContext &context) override
    {
        if (frame.command != 0x10 || (frame.id & 0xFFF) != 0x1A6)
            return false;
        context.SetValue(0x1A6, answers.at(qMin(asked++, answers.size() - 1)));
        return false; // the bike answers, with that value
    }

private:
    QList<QByteArray> answers;
    int asked = 0;
};
// The page on a connection as the adapter facade wires it: commands out to the protocol object on
// its worker thread, the router's riding-feel records back, queued.
struct Bench {
    Rig rig;
    SimFixture sim;
    testsupport::PortWrites writes;
    testsupport::SimConnection connection;
    int records = 0;
    // The identifiers of the answers that arrived while the paced sender was still sending.
    QList<quint32> arrivedWhileSending;
    // Hold the sender after each torque-limit read until its answer is in, so that the answer arrives
    // while the read still goes out however late a loaded machine lets the bike answer.
    bool holdForTorqueLimit = false;
    QObject holder;

    explicit Bench(sim::Generation generation)
        : sim(generation, SimFixture::DemoScenarioPath()), writes(generation)
    {
    }

    bool Start(QString *error)
    {
        if (!sim.ok()) {
            *error = sim.error();
            return false;
        }
        // The bike checks the same write guards that the installation gives the page.
        QHash<QString, QByteArray> guards;
        if (!sim::LoadGuards(rig.wd.filePath("torvane.ini"), &guards, error))
            return false;
        sim.sim().SetGuards(guards);
        if (!SaveSerialSetting(testsupport::SettingsFor(sim.portName()))) {
            *error = "serial.dat";
            return false;
        }
        const bool old = sim.sim().generation() == sim::Generation::Old;
        BaseProtocal *protocal = connection.Create(old ? ManageProtocal::OldAdapter : ManageProtocal::NewAdapter);
        if (!protocal) {
            *error = "no protocol object";
            return false;
        }
        testsupport::ConnectCommands(&rig.page, protocal);
        QObject::connect(protocal->GetDispatch(), &BaseDispatch::PostToRidingFeeling, &rig.page,
                         &RidingFeelingWidget::GetResoveByte);
        QObject::connect(protocal->GetDispatch(), &BaseDispatch::PostToRidingFeeling, &rig.page, [this](QByteArray record) {
            ++records;
            if (PacedSender::Instance().Busy())
                arrivedWhileSending << (ReplyRecord::Identifier(record) & 0xFFF);
            if (holdForTorqueLimit && (ReplyRecord::Identifier(record) & 0xFFF) == 0x1A6)
                PacedSender::Instance().SetPaused(false);
        });
        QObject::connect(&rig.page, &BaseContentWidgets::PostWriteWithStr, &holder, [this](const QString &name) {
            if (holdForTorqueLimit && name == QLatin1String("InitialTSLimit"))
                PacedSender::Instance().SetPaused(true);
        });
        return connection.Connect(old, WaitMs);
    }

    // Until `count` answers more than `before` have arrived and every one of them has been handled
    // (answers that arrive while commands still go out are handled once the sender is idle).
    bool Answered(int before, int count)
    {
        return QTest::qWaitFor([&] { return records == before + count && !PacedSender::Instance().Busy(); }, WaitMs);
    }

    // "Read all" with the real gaps, until every answer has been handled.
    bool ReadAll()
    {
        Seams::SetPauseFunction({});
        const int before = records;
        rig.page.ReadAllGroups();
        return Answered(before, Riding::ReadAllFirst().size() + Riding::ReadAllSecond().size());
    }

    // Sends a marker after everything queued and waits until the bike has it: what the bike has
    // not received by then was never sent (the port keeps the order of writes).
    bool Settle()
    {
        if (!Idle())
            return false;
        const int before = sim.BusCommands().size();
        rig.page.SendCommand("Initial10FByte");
        return QTest::qWaitFor([&] {
            const QList<sim::WireFrame> received = sim.BusCommands();
            return received.size() > before && received.last().id == 0x10F;
        }, WaitMs);
    }

    // The write commands that reached the bike, by identifier.
    QList<quint32> WritesReceived()
    {
        static const QList<quint32> writes = {0x1A9, 0x1AA, 0x1F9, 0x172, 0x170, 0x16C, 0x1A3,
                                              0x1A4, 0x21B, 0x213, 0x214, 0x176};
        QList<quint32> out;
        for (const QByteArray &raw : sim.sim().Frames(sim::CaptureKind::Received)) {
            const sim::WireFrame frame = sim::Decode(sim.sim().generation(), raw);
            if (writes.contains(frame.id & 0xFFF))
                out << frame.id;
        }
        return out;
    }
};

// What the demo bike's answers show, group by group.
const QStringList DemoTexts = {
    "torque_overlimit_edit=4.50", "torque_underlimit_edit=0.50", "torque_offset_edit=0.10",
    "torque_fullrange_edit=3.00", "torque_signalgain_edit=100", "torque_filterratio_edit=95.0",
    "riding_startspeed_edit=2.0", "riding_motordelay_edit=0.200", "riding_fadedivisor_edit=1.2000",
    "riding_fadetime_edit=0.0035", "riding_fadeswitch_edit=1.15", "throttle_overlimit_edit=4.20",
    "throttle_underlimit_edit=0.80", "throttle_offset_edit=0.20", "throttle_full_edit=3.00",
    "throttle_gain_edit=100", "throttle_divisor_Edit=1.0500", "throttle_switch_Edit=1.15",
    "throttle_overlimit_edit_2=4.20", "throttle_underlimit_edit_2=0.80", "throttle_offset_edit_2=0.20",
    "throttle_full_edit_2=3.00", "throttle_gain_edit_2=100", "voltagePoint1Edit=52", "voltagePoint2Edit=48",
    "voltageGain1Edit=1", "voltageGain2Edit=2", "voltageCurrentEdit=3"};

QStringList Mismatches(const Rig &r, const QStringList &expected)
{
    QStringList out;
    for (const QString &e : expected) {
        const QString name = e.section('=', 0, 0);
        if (r.Text(name) != e.section('=', 1) || r.Red(name))
            out << e + " (" + r.Text(name) + ")";
    }
    return out;
}

void Drag(RangeSlider *s, int handle, int dx)
{
    const QPointF o = s->SquareOrigin(s->SliderValue(handle));
    const QPoint at(int(std::ceil(o.x())) + 4, int(std::ceil(o.y())) + 4);
    const auto send = [s](QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent event(type, QPointF(pos), QPointF(s->mapToGlobal(pos)), button, held, Qt::NoModifier);
        QApplication::sendEvent(s, &event);
    };
    send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    for (int step = 1; step <= qAbs(dx); ++step)
        send(QEvent::MouseMove, at + QPoint(dx > 0 ? step : -step, 0), Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, at + QPoint(dx, 0), Qt::LeftButton, Qt::NoButton);
}
} // namespace

class TestRidingSim : public QObject
{
    Q_OBJECT
private slots:
    void init() { ResetProcessValues(); }
    void cleanup() { Seams::ResetAll(); }

    void readAllFillsThePage_data()
    {
        QTest::addColumn<int>("generation");
        QTest::addRow("new adapter") << int(sim::Generation::New);
        QTest::addRow("old adapter") << int(sim::Generation::Old);
    }
    void readAllFillsThePage()
    {
        QFETCH(int, generation);
        Bench b{sim::Generation(generation)};
        QString error;
        QVERIFY2(b.Start(&error), qPrintable(error));
        Rig &r = b.rig;
        // The real gaps, on the paced sender's timer: answers that arrive meanwhile are kept until the
        // read has gone out.
        Seams::SetPauseFunction({});
        r.page.ReadAllGroups();
        QStringList expected = DemoTexts;
        if (sim::Generation(generation) == sim::Generation::Old) {
            // The old adapter's router does not hand the voltage-regulation answer to this page.
            expected = expected.filter(QRegularExpression("^(?!voltage)"));
        }
        QVERIFY(QTest::qWaitFor([&] { return Mismatches(r, expected).isEmpty(); }, 8000));
        QCOMPARE(Mismatches(r, expected), QStringList());
        QCOMPARE(r.ui.torque_filter_bar->value(), 573);
        QCOMPARE(r.ui.riding_divisor_slider->value(), 12000);
        QCOMPARE(r.ui.throttle_fade_slider->value(), 10500);
        QVERIFY(qAbs(r.ui.torque_rangeslider->GetMarkerValue() - 0.8f) < 0.001f);
        QVERIFY(qAbs(r.ui.throttle_rangeslider->GetMarkerValue() - 0.85f) < 0.001f);
        QVERIFY(!r.page.IsSkippingNextTSLimit());
        for (QPushButton *button : {r.ui.torque_write_btn, r.ui.riding_write_btn, r.ui.throttle_write_btn,
                                    r.ui.throttle_write_btn_2, r.ui.voltage_write_btn})
            QVERIFY(button->isEnabled());
        QVERIFY(r.boxes.boxes.isEmpty());
    }

    // Drag the throttle's over-limit handle 20 pixels left, write C3, and read it back.
    void dragWriteAndReadBack()
    {
        Bench b{sim::Generation::New};
        QString error;
        QVERIFY2(b.Start(&error), qPrintable(error));
        Rig &r = b.rig;
        r.page.resize(1121, 805);
        r.page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&r.page));
        r.page.ReadAllGroups();
        QVERIFY(QTest::qWaitFor([&] { return Mismatches(r, DemoTexts).isEmpty(); }, 8000));

        Drag(r.ui.throttle_rangeslider, 2, -20);
        QCOMPARE(r.Text("throttle_overlimit_edit"), QString("4.00"));
        r.page.ThrottleWriteClicked();
        QVERIFY(r.boxes.boxes.isEmpty());
        QVERIFY(!r.ui.throttle_write_btn->isEnabled());
        // 4.00 V is 3276 counts; the under limit, the rest of the window and the divisor as read.
        QVERIFY(QTest::qWaitFor([&] { return b.sim.sim().Value(0x1A0) == Hex("CC 0C 8F 02 A3 00 99 09"); }, 5000));
        QCOMPARE(b.sim.sim().Value(0x1A0).toHex(' '), QByteArray("cc 0c 8f 02 a3 00 99 09"));
        QCOMPARE(b.sim.sim().Value(0x21A).left(4).toHex(' '), QByteArray("04 29 7e 04"));

        r.Edit("throttle_overlimit_edit")->clear();
        r.page.ThrottleReadClicked();
        QTRY_COMPARE_WITH_TIMEOUT(r.Text("throttle_overlimit_edit"), QString("4.00"), 5000);
        QCOMPARE(r.Text("throttle_offset_edit"), QString("0.20"));
        QVERIFY(r.ui.throttle_write_btn->isEnabled());

        // The fade switch through its slider: 2.50 s is 250 in the riding-fade write.
        r.ui.riding_switch_slider->setValue(250);
        QCOMPARE(r.Text("riding_fadeswitch_edit"), QString("2.50"));
        r.page.RidingWriteClicked();
        QVERIFY(QTest::qWaitFor([&] { return b.sim.sim().Value(0x16B).left(6) == Hex("E0 2E 23 00 FA 00"); }, 5000));
    }

    // A red field stops its group and Write all: nothing reaches the bike.
    void redFieldBlocksWrites()
    {
        Bench b{sim::Generation::New};
        QString error;
        QVERIFY2(b.Start(&error), qPrintable(error));
        Rig &r = b.rig;
        r.page.ReadAllGroups();
        QVERIFY(QTest::qWaitFor([&] { return Mismatches(r, DemoTexts).isEmpty(); }, 8000));

        r.Edit("riding_startspeed_edit")->setText("9.0");
        r.page.RidingWriteClicked();
        r.page.WriteAllGroups();
        QCOMPARE(r.boxes.Texts(), (QStringList{"Riding has error value", "Riding has error value"}));
        // A read sent afterwards arrives; no write went out before it.
        const int before = b.sim.sim().Count(sim::CaptureKind::Received);
        r.page.VoltageReadBtnClicked();
        QVERIFY(b.sim.WaitForCapture(sim::CaptureKind::Received, before + 1));
        QCOMPARE(b.WritesReceived(), QList<quint32>());

        // Valid again, Write all reaches the bike with all twelve writes.
        r.Edit("riding_startspeed_edit")->setText("3.0");
        r.page.WriteAllGroups();
        QVERIFY(QTest::qWaitFor([&] { return b.WritesReceived().size() == 12; }, 5000));
        QVERIFY(QTest::qWaitFor([&] { return b.sim.sim().Value(0x171).left(1) == Hex("1E"); }, 5000));
        QCOMPARE(r.boxes.boxes.size(), 2);
    }

    // "Read all", a group read and "Write all" leave the page in the page's order with at least
    // 10 ms after each command and 100 ms after a group read's sensor query, on the sender's timer
    // while the window goes on; the bike receives them in that order (PacedCommands.h: where the
    // gaps are checked, and why).
    void readsAndWritesKeepTheirGaps_data()
    {
        QTest::addColumn<QString>("job");
        QTest::addRow("read all") << "read all";
        QTest::addRow("C1 read") << "C1 read";
        QTest::addRow("write all") << "write all";
    }
    void readsAndWritesKeepTheirGaps()
    {
        QFETCH(QString, job);
        Bench b{sim::Generation::New};
        QString error;
        QVERIFY2(b.Start(&error), qPrintable(error));
        Rig &r = b.rig;
        QVERIFY(b.ReadAll());

        QList<SimFixture::Paced> wanted;
        if (job == "write all") {
            for (Riding::Group group : {Riding::Group::Torque, Riding::Group::Riding, Riding::Group::Throttle,
                                        Riding::Group::Brake, Riding::Group::Voltage})
                for (const Riding::WriteCommand &command : Riding::GroupWrites(group))
                    wanted << SimFixture::Paced{CommandId(command.command), Riding::PauseMs};
        } else {
            const QStringList commands = job == "read all" ? Riding::ReadAllFirst() + Riding::ReadAllSecond()
                                                           : Riding::GroupReads(Riding::Group::Torque);
            for (const QString &command : commands) {
                // A group read waits longer after its sensor query; "Read all" does not.
                const bool sensor = job == "C1 read" && command == QLatin1String(Riding::SensorCommand);
                wanted << SimFixture::Paced{CommandId(command), sensor ? Riding::SensorPauseMs : Riding::PauseMs};
            }
        }

        const int from = b.sim.BusCommandsTimed().size();
        const int written = b.writes.size();
        testsupport::EmittedCommands emitted(&r.page);
        if (job == "read all")
            r.page.ReadAllGroups();
        else if (job == "C1 read")
            r.page.TorqueReadClicked();
        else
            r.page.WriteAllGroups();
        QVERIFY(r.boxes.boxes.isEmpty());
        // Handed over, not sent: the rest goes out on the sender's timer.
        QVERIFY(PacedSender::Instance().Busy());
        QVERIFY(b.Settle());
        const QString differs = testsupport::ComparePacedEachStep(emitted, 0, b.writes, written, b.sim, from, wanted);
        QVERIFY2(differs.isEmpty(), qPrintable(differs));
    }

    // Of the two torque-limit answers of one full read exactly one fills C1, the second: the bike
    // answers each read of it with another value, and both answers arrive while the read still goes
    // out. A C2 read's torque-limit answer leaves C1 as it is.
    void torqueLimitAbsorbedOnce_data()
    {
        QTest::addColumn<bool>("ridingRead");    // a C2 read after the full read
        QTest::addColumn<QStringList>("shown");  // the texts the C1 over-limit edit took, in order
        QTest::addRow("read all") << false << QStringList{"4.50"};
        QTest::addRow("C2 read after it") << true << QStringList{};
    }
    void torqueLimitAbsorbedOnce()
    {
        QFETCH(bool, ridingRead);
        QFETCH(QStringList, shown);
        Bench b{sim::Generation::New};
        // 4.00 V, 4.50 V, then 3.60 V over limit; the rest of the window as the demo bike's.
        b.sim.sim().AddTransferTarget(std::make_shared<TorqueLimitAnswers>(
            QList<QByteArray>{Hex("CC 0C 9A 01 52 00 99 09"), Hex("66 0E 9A 01 52 00 99 09"), Hex("84 0B 9A 01 52 00 99 09")}));
        QString error;
        QVERIFY2(b.Start(&error), qPrintable(error));
        Rig &r = b.rig;
        QStringList taken;
        QObject::connect(r.ui.torque_overlimit_edit, &QLineEdit::textChanged, &r.page, [&](const QString &text) {
            if (!text.isEmpty())
                taken << text;
        });

        b.holdForTorqueLimit = true;
        const bool read = b.ReadAll();
        b.holdForTorqueLimit = false;
        PacedSender::Instance().SetPaused(false);
        QVERIFY(read);
        QCOMPARE(b.arrivedWhileSending.count(0x1A6), 2);
        if (ridingRead) {
            taken.clear();
            const int before = b.records;
            r.page.RidingReadClicked();
            QVERIFY(b.Answered(before, Riding::GroupReads(Riding::Group::Riding).size()));
        }
        QCOMPARE(taken, shown);
        QCOMPARE(r.Text("torque_overlimit_edit"), QString("4.50"));
        QVERIFY(!r.page.IsSkippingNextTSLimit());
        QVERIFY(r.ui.torque_write_btn->isEnabled());
    }

    // The sensor answer, arriving while a read still goes out, is handled after the read has gone
    // out: its verdict on C1, C3 and C4 stands over the Write buttons that the read enables once its
    // commands have gone out, and the answers of a missing sensor's group are dropped.
    void sensorRulesWhileSending_data()
    {
        QTest::addColumn<QString>("read");         // "all", or the group read after a full read
        QTest::addColumn<QByteArray>("sensors");   // the bike's answer to the sensor query
        QTest::addColumn<QStringList>("texts");    // edit=text afterwards
        QTest::addColumn<QString>("writeButton");
        QTest::addColumn<bool>("enabled");
        const QStringList demoC1 = {"torque_overlimit_edit=4.50", "riding_startspeed_edit=2.0"};
        QTest::addRow("read all, no throttle")
            << "all" << Hex("00 04 01 02") << (demoC1 + QStringList{"throttle_overlimit_edit=not support"})
            << "throttle_write_btn" << false;
        QTest::addRow("read all, no torque sensor")
            << "all" << Hex("01 00 01 02")
            << QStringList{"torque_overlimit_edit=not support", "riding_motordelay_edit=not support",
                           "riding_startspeed_edit=2.0", "throttle_overlimit_edit=4.20"}
            << "torque_write_btn" << false;
        QTest::addRow("read all, brake of another kind")
            << "all" << Hex("01 04 01 01") << (demoC1 + QStringList{"throttle_overlimit_edit_2=not support"})
            << "throttle_write_btn_2" << false;
        QTest::addRow("read all, every sensor")
            << "all" << Hex("01 04 01 02") << (demoC1 + QStringList{"throttle_overlimit_edit_2=4.20"})
            << "throttle_write_btn_2" << true;
        QTest::addRow("C3 read, no throttle")
            << "C3" << Hex("00 04 01 02") << QStringList{"throttle_overlimit_edit=not support", "torque_overlimit_edit=4.50"}
            << "throttle_write_btn" << false;
        QTest::addRow("C3 read, throttle")
            << "C3" << Hex("01 04 01 02") << QStringList{"throttle_overlimit_edit=4.20"} << "throttle_write_btn" << true;
        QTest::addRow("C4 read, brake of another kind")
            << "C4" << Hex("01 04 01 03") << QStringList{"throttle_overlimit_edit_2=not support", "throttle_overlimit_edit=4.20"}
            << "throttle_write_btn_2" << false;
        QTest::addRow("C1 read, no torque sensor")
            << "C1" << Hex("01 00 01 02") << QStringList{"torque_overlimit_edit=not support", "riding_startspeed_edit=2.0"}
            << "torque_write_btn" << false;
    }
    void sensorRulesWhileSending()
    {
        QFETCH(QString, read);
        QFETCH(QByteArray, sensors);
        QFETCH(QStringList, texts);
        QFETCH(QString, writeButton);
        QFETCH(bool, enabled);
        Bench b{sim::Generation::New};
        QString error;
        QVERIFY2(b.Start(&error), qPrintable(error));
        Rig &r = b.rig;

        if (read == "all") {
            b.sim.sim().SetValue(0x1AF, sensors);
            QVERIFY(b.ReadAll());
        } else {
            QVERIFY(b.ReadAll());
            b.sim.sim().SetValue(0x1AF, sensors);
            b.arrivedWhileSending.clear();
            const Riding::Group group = read == "C1" ? Riding::Group::Torque
                                        : read == "C3" ? Riding::Group::Throttle : Riding::Group::Brake;
            const int before = b.records;
            if (group == Riding::Group::Torque)
                r.page.TorqueReadClicked();
            else if (group == Riding::Group::Throttle)
                r.page.ThrottleReadClicked();
            else
                r.page.BrakeLReadClicked();
            QVERIFY(b.Answered(before, Riding::GroupReads(group).size()));
        }
        QVERIFY(b.arrivedWhileSending.contains(0x1AF));
        for (const QString &t : texts)
            QVERIFY2(r.Text(t.section('=', 0, 0)) == t.section('=', 1), qPrintable(t + ": " + r.Text(t.section('=', 0, 0))));
        QCOMPARE(r.page.findChild<QPushButton *>(writeButton)->isEnabled(), enabled);
        QVERIFY(r.boxes.boxes.isEmpty());
    }

    // A reset during a sequence, or the end of the connection (which drops every step still to
    // come), ends it: what had gone out arrives, nothing more of it does.
    void resetStopsTheSequence_data()
    {
        QTest::addColumn<bool>("write");
        QTest::addColumn<bool>("connectionEnds");
        QTest::addRow("read all, reset") << false << false;
        QTest::addRow("write all, reset") << true << false;
        QTest::addRow("read all, connection ends") << false << true;
    }
    void resetStopsTheSequence()
    {
        QFETCH(bool, write);
        QFETCH(bool, connectionEnds);
        Bench b{sim::Generation::New};
        QString error;
        QVERIFY2(b.Start(&error), qPrintable(error));
        Rig &r = b.rig;
        QVERIFY(b.ReadAll());

        const int from = b.sim.BusCommands().size();
        const int sentBefore = r.sent.size();
        write ? r.page.WriteAllGroups() : r.page.ReadAllGroups();
        QVERIFY(QTest::qWaitFor([&] { return r.sent.size() >= sentBefore + 3; }, WaitMs));
        connectionEnds ? PacedSender::Instance().CancelAll() : r.page.ResetPage();
        const int sent = r.sent.size() - sentBefore;
        QVERIFY2(sent < (write ? 12 : 18), qPrintable(QString::number(sent)));

        QVERIFY(b.Settle());
        QCOMPARE(r.sent.size() - sentBefore, sent + 1);
        QCOMPARE(b.sim.BusCommands().size() - from, sent + 1);
    }
};

QTEST_MAIN(TestRidingSim)
#include "tst_ridingsim.moc"
