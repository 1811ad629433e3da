// The riding-feel page against the simulated bike, through the real serial-port code: "Read all"
// fills C1 to C5 from the demo bike; a handle dragged and its group written changes the bike's
// memory, and reading again shows it; a red field blocks its group and "Write all".
#include "RidingRig.h"

#include "BaseDispatch.h"
#include "BaseProtocal.h"
#include "Globals.h"
#include "ManageProtocal.h"
#include "SerialSettings.h"
#include "SimConnection.h"
#include "SimFixture.h"
#include "SimWire.h"

#include <QMouseEvent>
#include <QtTest>

using ridingtest::Hex;
using ridingtest::Rig;
using testsupport::SimFixture;

namespace {
// The page on a connection as the adapter facade wires it: commands out to the protocol object on
// its worker thread, the router's riding-feel records back, queued.
struct Bench {
    Rig rig;
    SimFixture sim;
    testsupport::SimConnection connection;

    explicit Bench(sim::Generation generation)
        : sim(generation, SimFixture::DemoScenarioPath())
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
        return connection.Connect(old, 5000);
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
};

QTEST_MAIN(TestRidingSim)
#include "tst_ridingsim.moc"
