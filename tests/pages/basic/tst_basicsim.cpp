// The basic-settings page against the simulated bike (BasicSimRig.h), with its gaps shortened.
// Reads fill the page, writes change the bike's memory, the bike's periodic speed frame shows the
// unit and the odometer, the default setting restores it.
#include "BasicSimRig.h"

#include <QMessageBox>
#include <QtTest>

using basictest::Hex;
using basictest::SimRig;
using basictest::WaitMs;
using sim::CaptureKind;
using sim::Generation;

class TestBasicSim : public QObject
{
    Q_OBJECT
private slots:
    void init() { ResetProcessValues(); }
    void cleanup() { ResetProcessValues(); }

    // Read all fills every group from the demo bike, with Kt and Ke by the generation the last
    // version answer gave; every group can then be written as read.
    void readAllFillsEveryGroup_data()
    {
        QTest::addColumn<int>("generation");
        QTest::newRow("new adapter") << int(Generation::New);
        QTest::newRow("old adapter") << int(Generation::Old);
    }
    void readAllFillsEveryGroup()
    {
        QFETCH(int, generation);
        SimRig rig{Generation(generation)};
        QVERIFY(rig.Connect());
        rig.radio("bike_unit_mile_Radio")->setChecked(true);
        rig.page.ReadAllGroups();
        QVERIFY(rig.WaitForReadAll());
        // The bike's speed frame sets the unit (on the new adapter only its periodic frame: the
        // request is not sent there).
        QTRY_VERIFY_WITH_TIMEOUT(rig.radio("bike_unit_km_Radio")->isChecked(), WaitMs);
        const QStringList shown = {
            "bike_wheel_Edit=700", "bike_speed_Edit=25", "bike_assistance_Edit=5", "bike_AssistanceDefaultEdit=2",
            "bike_regeneration_Edit=3", "motor_number_Edit=16", "motor_gear_Edit=4.3", "motor_speed_Edit=1",
            "motor_Rs_Edit=0.085", "motor_Ls_Edit=0.000125", "voltage_over_limit_Edit=54.6", "voltage_re_over_Edit=52",
            "voltage_under_limit_Edit=39", "voltage_re_under_Edit=42", "voltage_under_trigger_Edit=2.5",
            "voltage_battery_Edit=18", "voltage_phase_Edit=45", "voltage_regeneration_Edit=5",
            "tem_motor_over_temp_Edit=130", "tem_mcu_red_ratio_Edit=50", "out_walk_time_out_Edit=6",
            "out_boost_speed_Edit=25", "out_horn_duty_Edit=50", "out_tail2_Edit=100", "out_head_Edit=80",
            "directionalLightNF_Edit=3", "directionalLightFF_Edit=1.5", "snr_crank_sensor_Edit=1",
            "snr_crank_poles_Edit=12", "cadenceRPMEdit=10", "snr_brake_Edit=10", "autolearn_1_edit=5",
            "autolearn_6_edit=1"};
        for (const QString &s : shown)
            QCOMPARE(s.section('=', 0, 0) + "=" + rig.text(s.section('=', 0, 0)), s);
        QVERIFY(rig.radio("bike_judge_enable_Radio")->isChecked());
        QVERIFY(rig.radio("out_head_enable_Radio")->isChecked());
        QVERIFY(rig.radio("out_bms_eb_Radio")->isChecked());
        QVERIFY(rig.radio("snr_torque_bafang_Radio")->isChecked());
        QVERIFY(rig.radio("snr_brake_enable_analog")->isChecked());
        QVERIFY(rig.radio("autolearn_forward_radio")->isChecked());
        QCOMPARE(rig.edit("snr_brake_Edit")->toolTip(), QString("0~45"));
        QVERIFY(rig.page.CheckAllGroups());
        if (Generation(generation) == Generation::New)
            QVERIFY(!rig.Received().contains(0x18A));
        // The version answer came first, on either adapter: the generation-R controller's parameters
        // are floats, never its counts of 2^-20 (Kt "1012.8", Ke "977.011").
        QVERIFY(ControllerGenerationR);
        QCOMPARE(rig.text("motor_Kt_Edit"), QString("0.8000000"));
        QCOMPARE(rig.text("motor_Ke_Edit"), QString("0.0352000"));
        QCOMPARE(rig.status(), QString("LS: 0.0001250\nRS: 0.0850000\nKt: 0.8000000\nKe: 0.0352000"));
    }

    // Changing one field of a group and writing the group changes the bike's memory; the group's
    // Read shows the new value. The second controller's twins alike.
    void writeAndReadBack_data()
    {
        QTest::addColumn<bool>("second");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("write");
        QTest::addColumn<QString>("read");
        QTest::addColumn<uint>("id");    // the bike's stored answer that changes
        QTest::addColumn<QString>("stored");
        for (const bool second : {false, true}) {
            const QString tag = second ? " (second controller)" : "";
            QTest::newRow(qPrintable("A1 wheel" + tag))
                << second << "bike_wheel_Edit=650" << "BikeSettingWriteClicked" << "BikeSettingReadClicked" << 0x130u
                << "8A 02 00 00 00 00 00 00";
            QTest::newRow(qPrintable("A2 gear" + tag))
                << second << "motor_gear_Edit=5.2" << "MotorSettingWriteClicked" << "MotorSettingClicked" << 0x1E0u
                << "10 00 00 00 34 01 00 00";
            QTest::newRow(qPrintable("A3 phase current" + tag))
                << second << "voltage_phase_Edit=40.5" << "CurrentSettingWriteClicked" << "CurrentSettingClicked"
                << 0x134u << "08 07 D2 0F F4 01 00 00";
            QTest::newRow(qPrintable("A4 motor over temperature" + tag))
                << second << "tem_motor_over_temp_Edit=140" << "TemperatureSettingWriteClicked"
                << "TemperatureSettingClicked" << 0x13Au << "8C 6E 32 5A 50 32 00 00";
            QTest::newRow(qPrintable("A5 horn duty" + tag))
                << second << "out_horn_duty_Edit=60" << "OutputSettingWriteClicked" << "OutputSourceSettingClicked"
                << 0x1C6u << "00 3C 00 00 00 00 00 00";
            QTest::newRow(qPrintable("A6 crank poles" + tag))
                << second << "snr_crank_poles_Edit=24" << "SnrSettingWriteClicked" << "SnrSettingClicked" << 0x1ABu
                << "3C 00 01 18 01 0A 00 00";
        }
    }
    void writeAndReadBack()
    {
        QFETCH(bool, second);
        QFETCH(QString, field);
        QFETCH(QString, write);
        QFETCH(QString, read);
        QFETCH(uint, id);
        QFETCH(QString, stored);
        SimRig rig;
        QVERIFY(rig.Connect());
        BravikMode = second;
        const quint32 storedId = second ? ReplyRecord::SecondForm(id) : id;
        const QByteArray before = rig.f.sim().Value(storedId);
        const QByteArray motorBefore = rig.f.sim().Value(second ? 0x11E2 : 0x1E2);
        const QString name = field.section('=', 0, 0);
        const QString value = field.section('=', 1);
        QVERIFY(QMetaObject::invokeMethod(&rig.page, qPrintable(read), Q_ARG(bool, false)));
        QTRY_VERIFY_WITH_TIMEOUT(!rig.text(name).isEmpty(), WaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(rig.page.CheckLineEditsValid(rig.edit(name)->parentWidget(), false), WaitMs);
        QVERIFY(rig.text(name) != value);
        rig.apply({field});
        QVERIFY(QMetaObject::invokeMethod(&rig.page, qPrintable(write), Q_ARG(bool, false)));
        QTRY_VERIFY_WITH_TIMEOUT(rig.f.sim().Value(storedId) != before, WaitMs);
        QCOMPARE(basictest::HexOf(rig.f.sim().Value(storedId)), stored);
        // Rs and Ls go back as the counts they were read as.
        QCOMPARE(rig.f.sim().Value(second ? 0x11E2 : 0x1E2), motorBefore);
        rig.edit(name)->setText(QString());
        QVERIFY(QMetaObject::invokeMethod(&rig.page, qPrintable(read), Q_ARG(bool, false)));
        QTRY_COMPARE_WITH_TIMEOUT(rig.text(name), value, WaitMs);
        if (second)
            QVERIFY(!rig.Received().contains(id)); // nothing went to the first controller's identifier
    }

    // The unit and the odometer written here show in the bike's periodic speed frame.
    void unitAndOdometerShowInTheSpeedFrame()
    {
        SimRig rig;
        QVERIFY(rig.Connect());
        rig.page.ReadAllGroups();
        QVERIFY(rig.WaitForReadAll());
        rig.apply({"bike_unit_mile_Radio"});
        rig.page.BikeSettingWriteClicked(false);
        QTRY_VERIFY_WITH_TIMEOUT(quint8(rig.f.sim().Value(0x18A).at(7)) & 0x20, WaitMs);
        // A speed frame the bike sent before it took the write may still be on its way; once one
        // with the new unit has reached the page, every frame after it has the new unit too.
        bool mileSeen = false;
        QObject::connect(rig.protocal->GetDispatch(), &BaseDispatch::PostToBasicSetting, &rig.page, [&mileSeen](QByteArray r) {
            mileSeen = mileSeen || (ReplyRecord::Identifier(r) == 0x18A && (quint8(ReplyRecord::Data(r).at(7)) & 0x20));
        });
        QTRY_VERIFY_WITH_TIMEOUT(mileSeen, WaitMs);
        // The next A1 read takes the unit from the next speed frame.
        rig.radio("bike_unit_km_Radio")->setChecked(true);
        rig.page.BikeSettingReadClicked(false);
        QTRY_VERIFY_WITH_TIMEOUT(rig.radio("bike_unit_mile_Radio")->isChecked(), WaitMs);

        rig.apply({"odo_Edit=4321"});
        rig.page.BikeODOWriteClicked(false);
        QCOMPARE(rig.titles(), QStringList{"Warning"});
        QTRY_COMPARE_WITH_TIMEOUT(rig.f.sim().Value(0x18A).mid(4, 2), Hex("E110"), WaitMs);
    }

    // The default setting sends the root code and the defaults command; the bike restores its
    // values, and the next read shows them.
    void defaultSettingRestoresTheBike()
    {
        SimRig rig;
        QVERIFY(rig.Connect());
        rig.page.ReadAllGroups();
        QVERIFY(rig.WaitForReadAll());
        rig.apply({"bike_wheel_Edit=650"});
        rig.page.BikeSettingWriteClicked(false);
        QTRY_COMPARE_WITH_TIMEOUT(rig.f.sim().Value(0x130).left(2), Hex("8A02"), WaitMs);
        rig.page.DefaultSettingClicked(false);
        QTRY_VERIFY_WITH_TIMEOUT(rig.Received().contains(0x1F7), WaitMs);
        const QList<quint32> ids = rig.Received();
        QCOMPARE(ids.indexOf(0x1F1) + 1, ids.indexOf(0x1F7));
        QTRY_COMPARE_WITH_TIMEOUT(rig.f.sim().Value(0x130).left(2), Hex("BC02"), WaitMs);
        rig.page.BikeSettingReadClicked(false);
        QTRY_COMPARE_WITH_TIMEOUT(rig.text("bike_wheel_Edit"), QString("700"), WaitMs);
    }

    // The whole auto-learn on the bike: the three stages with the technician's confirmations, the
    // service mode around them, the measured motor parameters and hall table read back into the page.
    // Also while the update page holds the G1G2 answer for itself, and on the old adapter, which hands
    // the version answer to the page as well: the generation-R controller's floats on both.
    void autolearnRunsOnTheBike_data()
    {
        QTest::addColumn<int>("generation");
        QTest::addColumn<bool>("updatePageWaits");
        QTest::addColumn<QString>("kt");
        QTest::newRow("new adapter") << int(Generation::New) << false << "0.8100000";
        QTest::newRow("update page waits for its G1G2 answer") << int(Generation::New) << true << "0.8100000";
        QTest::newRow("old adapter") << int(Generation::Old) << false << "0.8100000";
    }
    void autolearnRunsOnTheBike()
    {
        QFETCH(int, generation);
        QFETCH(bool, updatePageWaits);
        QFETCH(QString, kt);
        SimRig rig{Generation(generation)};
        rig.StagesAnswerAfter(30);
        QVERIFY(rig.Connect());
        UpdatePageReplyPending = updatePageWaits;
        rig.boxes.Answer(QMessageBox::Apply);
        rig.boxes.Answer("Confirm");
        rig.page.StartAutolearn(false);
        QTRY_VERIFY_WITH_TIMEOUT(rig.page.IsAutolearnActive(), WaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!rig.page.IsAutolearnActive(), WaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(rig.text("autolearn_6_edit"), QString("1"), WaitMs);
        QVERIFY(rig.boxes.Unmatched().isEmpty());
        QCOMPARE(rig.titles(), (QStringList{"Auto learn warning", "Auto learn warning"}));
        QCOMPARE(rig.text("motor_Kt_Edit"), kt);
        QStringList log = rig.status().split('\n');
        QCOMPARE(log.mid(0, 7), (QStringList{"Autolearn start", "Success", "Start Second Autolearn", "Success",
                                             "Start Third Autolearn", "Success", "Detect complated"}));
        QCOMPARE(log.size(), 11);

        // What the bike was told, in order: stage codes 3, 1, 4 behind the auto-learn guard.
        const QList<quint32> relevant = {0x10F, 0x201, 0x601, 0x1FD, 0x003, 0x271, 0x1FB};
        QList<quint32> ids;
        QList<int> stages;
        for (const QByteArray &raw : rig.f.sim().Frames(CaptureKind::Received)) {
            const sim::WireFrame frame = sim::Decode(rig.f.sim().generation(), raw);
            if (!relevant.contains(frame.id))
                continue;
            ids << frame.id;
            if (frame.id == 0x1FD) {
                QCOMPARE(frame.data.left(4), Hex("A5A6A7A8"));
                stages << quint8(frame.data.at(4));
            }
        }
        QList<quint32> expected = {0x10F, 0x201};
        if (updatePageWaits)
            expected << 0x201;
        expected << 0x601 << 0x1FD << 0x1FD << 0x003 << 0x1FD << 0x003 << 0x271 << 0x003 << 0x271 << 0x271 << 0x271
                 << 0x003 << 0x1FB;
        QCOMPARE(ids, expected);
        QCOMPARE(stages, (QList<int>{3, 1, 4}));
    }

    // A stage that fails, or never answers, ends the run on the bike: the page logs it, the bike
    // gets the service mode's exit (and, after the hall-table stage or a time-out, the hall-table
    // read) and no further stage, and nothing reads back parameters as if the learn were done. The
    // page's wait for a stage is two minutes; a silent stage is timed out by calling the expiry
    // the way its timer does, once the bike has the request.
    void autolearnStageGoesWrongOnTheBike_data()
    {
        QTest::addColumn<int>("stage"); // the code of the stage that goes wrong
        QTest::addColumn<bool>("answers");
        QTest::addColumn<QString>("log");
        QTest::addColumn<QList<int>>("stages");
        QTest::addColumn<QList<uint>>("ids"); // what the bike receives of the run, in order
        QTest::newRow("first stage fails")
            << 3 << true << "Autolearn start\nError\nLs/Rs: 0102030405060708" << QList<int>{3}
            << QList<uint>{0x10F, 0x201, 0x601, 0x1FD, 0x003};
        QTest::newRow("second stage fails")
            << 1 << true << "Autolearn start\nSuccess\nStart Second Autolearn\nError\nHall: 0102030405060708"
            << QList<int>{3, 1} << QList<uint>{0x10F, 0x201, 0x601, 0x1FD, 0x1FD, 0x003, 0x1FB, 0x003};
        QTest::newRow("third stage fails")
            << 4 << true
            << "Autolearn start\nSuccess\nStart Second Autolearn\nSuccess\nStart Third Autolearn\nError\n"
               "Ke/Kt: 0102030405060708"
            << QList<int>{3, 1, 4} << QList<uint>{0x10F, 0x201, 0x601, 0x1FD, 0x1FD, 0x003, 0x1FD, 0x003, 0x003};
        QTest::newRow("second stage never answers")
            << 1 << false << "Auto learn timeout" << QList<int>{3, 1}
            << QList<uint>{0x10F, 0x201, 0x601, 0x1FD, 0x1FD, 0x003, 0x003, 0x1FB};
    }
    void autolearnStageGoesWrongOnTheBike()
    {
        QFETCH(int, stage);
        QFETCH(bool, answers);
        QFETCH(QString, log);
        QFETCH(QList<int>, stages);
        QFETCH(QList<uint>, ids);
        SimRig rig;
        sim::Scenario scenario = rig.f.sim().CurrentScenario();
        for (sim::AutolearnStage &s : scenario.autolearn)
            s.delayMs = 30;
        QVERIFY(scenario.autolearn.contains(stage));
        sim::AutolearnStage &wrong = scenario.autolearn[stage];
        wrong.answers = answers;
        wrong.answer = Hex("0102030405060708");
        wrong.values.clear(); // a failed stage measured nothing
        rig.f.sim().SetScenario(scenario);
        QVERIFY(rig.Connect());
        rig.boxes.Answer(QMessageBox::Apply);
        if (stages.contains(4))
            rig.boxes.Answer("Confirm");
        rig.page.StartAutolearn(false);
        QTRY_VERIFY_WITH_TIMEOUT(rig.page.IsAutolearnActive(), WaitMs);
        if (!answers) {
            QTRY_COMPARE_WITH_TIMEOUT(rig.StagesAsked(), stages, WaitMs);
            QVERIFY(rig.page.IsAutolearnActive());
            rig.page.AutolearnTimeout();
        }
        QTRY_COMPARE_WITH_TIMEOUT(rig.status(), log, WaitMs);
        QVERIFY(!rig.page.IsAutolearnActive());
        // A hall-table read after the end comes last on the wire: anything the run still sent
        // has reached the bike before it.
        rig.page.AutolearnReadClicked(false);
        QTRY_COMPARE_WITH_TIMEOUT(rig.AutolearnTraffic(), ids + QList<uint>{0x1FB}, WaitMs);
        QCOMPARE(rig.StagesAsked(), stages);
        QCOMPARE(rig.status(), log);
        QVERIFY(rig.text("motor_Kt_Edit").isEmpty());
        QVERIFY(rig.text("motor_Ke_Edit").isEmpty());
        QCOMPARE(rig.titles().size(), stages.contains(4) ? 2 : 1);
        QVERIFY(rig.boxes.Unmatched().isEmpty());
    }

    // A refused write sends nothing: the next command that does go out is the first the bike sees.
    void refusedWriteSendsNothing()
    {
        SimRig rig;
        QVERIFY(rig.Connect());
        rig.page.ReadAllGroups();
        QVERIFY(rig.WaitForReadAll());
        rig.apply({"voltage_phase_Edit=200"});
        const int before = rig.Received().size();
        rig.page.CurrentSettingWriteClicked(false);
        QCOMPARE(rig.titles(), QStringList{"Error"});
        QCOMPARE(rig.boxes.boxes[0].text, QString("Current setting has error value"));
        rig.page.AutolearnReadClicked(false);
        QTRY_COMPARE_WITH_TIMEOUT(rig.Received().size(), before + 1, WaitMs);
        QCOMPARE(rig.Received().last(), quint32(0x1FB));
    }
};

QTEST_MAIN(TestBasicSim)
#include "tst_basicsim.moc"
