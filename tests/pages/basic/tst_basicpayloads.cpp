// What each group's Write puts on the wire: the frames' names and 8 data bytes for chosen field
// contents (guards: general 71, motor 72), the 10 ms between them, and the scaled decimals that a
// plain cut would lose a unit on (5.1 A -> 510, 0.000249 -> 249, gear 4.3 -> 43).
#include "BasicPageRig.h"

#include <QtTest>

using basictest::PageRig;

// Drives the page's write slots through a rig that records frames, pauses and message boxes
// instead of using a bus. A data row names a slot, the fields to change and the exact frames
// expected, and one test body runs the rows. Later tests cover an unchecked radio row, the order
// of a full write, and the requests and commands that are not group writes. Each run builds its
// own rig, so recorded frames and queued box answers do not carry over between rows.
class TestBasicPayloads : public QObject
{
    Q_OBJECT
private slots:
    // A row lists just the fields that differ from the valid fill that writes() applies first, so
    // bytes with no matching field in the row come from that fill. Multi-byte numbers go low byte
    // first: wheel 700 is 0x02BC and appears as BC 02.
    void writes_data()
    {
        // The slot is looked up by its text at run time, so renaming a slot breaks the row when it
        // runs, not when it compiles. An entry in fields is "name=value" for an edit and a bare
        // name for a radio.
        QTest::addColumn<QString>("slot");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QStringList>("frames");

        // Speed is sent in tenths, so 25.0 becomes 250, FA 00. With "check-" the default
        // assistance level is the number in its edit, here 02.
        QTest::newRow("A1 worked example")
            << "BikeSettingWriteClicked"
            << QStringList{"bike_wheel_Edit=700", "bike_unit_km_Radio", "bike_speed_Edit=25.0", "bike_assistance_Edit=5",
                           "bike_regeneration_Edit=3", "bike_AssistanceDefaultEdit=2", "check-", "bike_judge_enable_Radio"}
            << QStringList{"InitialWRWheel BC 02 00 00 00 00 00 71", "InitialWRUnitSetting 00 00 00 00 00 00 00 71",
                           "InitialWRSpeedLimit FA 00 0A 00 00 00 00 71", "InitialWRAssistSetting 05 03 00 00 00 00 00 71",
                           "InitialWRAssistDefault 02 00 00 00 00 00 00 71",
                           "InitialWROnLoadJudgeLimit 01 00 00 00 00 00 00 71"};
        // With "check+" the edit's level is not sent; AA takes its place. Speed 26.1 becomes 261,
        // 0x0105, which shows the carry into the second byte.
        QTest::newRow("A1 mile, level of the last turn-on, no-load judge off")
            << "BikeSettingWriteClicked"
            << QStringList{"bike_unit_mile_Radio", "bike_speed_Edit=26.1", "check+", "bike_judge_disable_Radio"}
            << QStringList{"InitialWRWheel BC 02 00 00 00 00 00 71", "InitialWRUnitSetting 01 00 00 00 00 00 00 71",
                           "InitialWRSpeedLimit 05 01 0A 00 00 00 00 71", "InitialWRAssistSetting 05 03 00 00 00 00 00 71",
                           "InitialWRAssistDefault AA 00 00 00 00 00 00 71",
                           "InitialWROnLoadJudgeLimit 00 00 00 00 00 00 00 71"};
        // Rs and Ls as a read leaves them come back as the same counts.
        QTest::newRow("A2 read values written back")
            << "MotorSettingWriteClicked"
            << QStringList{"motor_number_Edit=16", "motor_gear_Edit=4.3", "motor_speed_Edit=1", "motor_Rs_Edit=0.085",
                           "motor_Ls_Edit=0.000249"}
            << QStringList{"InitialWRMotorBasicSetting 10 00 00 00 2B 01 00 72", "InitialWRLs F9 00 00 00 00 00 00 72",
                           "InitialWRRs 08 4C 01 00 00 00 00 72"};
        // Exponent notation must be accepted, since small numbers may be shown that way: 1.2e-05
        // in millionths is 12, 0C. The motor number and gear bytes are those of the fill.
        QTest::newRow("A2 Ls 0.000125, Rs 1.2e-05")
            << "MotorSettingWriteClicked" << QStringList{"motor_Ls_Edit=0.000125", "motor_Rs_Edit=1.2e-05"}
            << QStringList{"InitialWRMotorBasicSetting 10 00 00 00 2B 01 00 72", "InitialWRLs 7D 00 00 00 00 00 00 72",
                           "InitialWRRs 0C 00 00 00 00 00 00 72"};
        // Volts and amperes go out in hundredths, the trigger time in thousandths: 54.6 is 5460,
        // 0x1554, and 2.5 is 2500, 0x09C4.
        QTest::newRow("A3 volts, seconds, 5.1 A")
            << "CurrentSettingWriteClicked"
            << QStringList{"voltage_over_limit_Edit=54.6", "voltage_re_over_Edit=52", "voltage_under_limit_Edit=39",
                           "voltage_re_under_Edit=42", "voltage_under_trigger_Edit=2.5", "voltage_battery_Edit=18",
                           "voltage_phase_Edit=45", "voltage_regeneration_Edit=5.1"}
            << QStringList{"InitialWRVoltageOverLimit 54 15 50 14 00 00 00 71",
                           "InitialWRVoltageUnderLimit 3C 0F 68 10 C4 09 00 71",
                           "InitialWRCurrentLimit 08 07 94 11 FE 01 00 71"};
        // In binary floating point 4.35 * 100 falls just below 435, so the scaling has to round to
        // give B3 01. The 0.001 trigger is the smallest step and must arrive as 1, not 0.
        QTest::newRow("A3 2.3 and 4.35 keep their last unit")
            << "CurrentSettingWriteClicked"
            << QStringList{"voltage_battery_Edit=110", "voltage_phase_Edit=7.3", "voltage_regeneration_Edit=4.35",
                           "voltage_under_trigger_Edit=0.001"}
            << QStringList{"InitialWRVoltageOverLimit 54 15 50 14 00 00 00 71",
                           "InitialWRVoltageUnderLimit 3C 0F 68 10 01 00 00 71",
                           "InitialWRCurrentLimit F8 2A DA 02 B3 01 00 71"};
        // The 0 ratio has to reach the third byte of the second frame as 00; a zero is a value
        // here, not an empty field.
        QTest::newRow("A4")
            << "TemperatureSettingWriteClicked"
            << QStringList{"tem_motor_over_temp_Edit=150", "tem_mcu_red_ratio_Edit=0"}
            << QStringList{"InitialWRLimitTempMotor 96 6E 32 00 00 00 00 71", "InitialWRLimitTempMcu 5A 50 00 00 00 00 00 71"};
        // In the source frame disable is 0, enable is 1 and via is 2, one byte per row in the
        // order listed. Boost speed 25.5 becomes 255, FF, the most its single byte holds.
        QTest::newRow("A5 rows and values")
            << "OutputSettingWriteClicked"
            << QStringList{"out_head_enable_Radio", "out_day_via_Radio", "out_horn_disable_Radio", "out_tail_enable_Radio",
                           "out_walk_enable_Radio", "out_boost_disable_Radio", "out_reverse_via_Radio",
                           "out_bms_ec_Radio", "out_boost_speed_Edit=25.5"}
            << QStringList{"InitialWROutputSource 01 02 00 01 01 00 02 71", "InitialWRWalkModeSetting 3C 3C 00 00 00 00 00 71",
                           "InitialWRBoostModeSetting 1E FF 00 00 00 00 00 71", "InitialWRHornSetting 32 00 00 00 00 00 00 71",
                           "InitialWRTailLightSetting 1E 64 00 00 00 00 00 71", "InitialWRHeadLightSetting 50 00 00 00 00 00 00 71",
                           "InitialWRDayLightSetting 03 0F 00 00 00 00 00 71", "InitialWRBMSCommunication 02 00 00 00 00 00 00 71"};
        // The first frame carries the throttle, torque, crank and brake codes in that order, 02 05
        // 02 03. The S2 choice shows as 01 in the fourth byte of the speed sensor frame.
        QTest::newRow("A6 rows, codes and sensors")
            << "SnrSettingWriteClicked"
            << QStringList{"snr_throttle_advanced_Radio", "snr_torque_thun_Radio", "snr_crank_via_Radio",
                           "snr_brake_cancommend_radio", "cadenceS2Radio", "snr_regen_enable_Radio", "snr_dc_enable_Radio"}
            << QStringList{"InitialWRSNrInput 02 05 02 03 00 00 00 71", "InitialWRSpeedSensorValue 01 0C 0A 01 00 00 00 71",
                           "InitialWRAutoRegen 01 03 E8 03 00 00 00 71", "InitialWRDCInput 01 00 00 00 00 00 00 71"};
        QTest::newRow("A6 torque with cadence, S1 first")
            << "SnrSettingWriteClicked" << QStringList{"snr_torque_tmm4_Radio", "cadenceS1Radio"}
            << QStringList{"InitialWRSNrInput 00 03 00 00 00 00 00 71", "InitialWRSpeedSensorValue 01 0C 0A 00 00 00 00 71",
                           "InitialWRAutoRegen 00 03 E8 03 00 00 00 71", "InitialWRDCInput 00 00 00 00 00 00 00 71"};
        QTest::newRow("A6 torque disable gives code 0")
            << "SnrSettingWriteClicked" << QStringList{"snr_torque_reserver_Radio", "snr_torque_disable_Radio"}
            << QStringList{"InitialWRSNrInput 00 00 00 00 00 00 00 71", "InitialWRSpeedSensorValue 01 0C 0A 00 00 00 00 71",
                           "InitialWRAutoRegen 00 03 E8 03 00 00 00 71", "InitialWRDCInput 00 00 00 00 00 00 00 71"};
        QTest::newRow("A9 odometer 1234 km")
            << "BikeODOWriteClicked" << QStringList{"odo_Edit=1234"}
            << QStringList{"InitialBikeODO D2 04 00 00 00 00 00 71"};
    }
    // The fill must come before the row's fields, or it would overwrite them. Comparing the whole
    // list also catches an extra, missing or reordered frame.
    void writes()
    {
        QFETCH(QString, slot);
        QFETCH(QStringList, fields);
        QFETCH(QStringList, frames);
        PageRig rig;
        rig.apply(basictest::ValidFill());
        rig.apply(fields);
        QVERIFY(QMetaObject::invokeMethod(&rig.page, qPrintable(slot), Q_ARG(bool, false)));
        QCOMPARE(rig.sent, frames);
        // A pause is recorded after each frame, the last included, so the count equals the number
        // of frames. The odometer row is left out of this check.
        if (slot != "BikeODOWriteClicked")
            QCOMPARE(rig.pauses, QList<int>(QVector<int>(frames.size(), 10).toList()));
        // A group write with valid fields opens no box; the odometer write asks first, and with no
        // answer queued the rig lets it go ahead.
        QCOMPARE(rig.titles(), slot == "BikeODOWriteClicked" ? QStringList{"Warning"} : QStringList());
    }

    // A group with no radio of a row checked writes index 0 for the row.
    void uncheckedRowWritesZero()
    {
        // Mile is checked first because it would write 01; the 00 expected below can then come
        // only from the row being unchecked.
        PageRig rig;
        rig.apply(basictest::ValidFill());
        rig.apply({"bike_unit_mile_Radio"});
        QButtonGroup *unit = rig.radio("bike_unit_mile_Radio")->group();
        // An exclusive QButtonGroup does not let its checked button be unchecked, so exclusivity
        // has to go before setChecked(false).
        unit->setExclusive(false);
        rig.radio("bike_unit_mile_Radio")->setChecked(false);
        rig.page.BikeSettingWriteClicked(false);
        // The unit frame is the second of the group. value() gives an empty string if it was not
        // sent, so the comparison fails instead of reading out of range.
        QCOMPARE(rig.sent.value(1), QString("InitialWRUnitSetting 00 00 00 00 00 00 00 71"));
    }

    // Write all: the six groups in order, 10 ms apart, and then every Write button is off.
    void writeAllSendsTheSixGroupsInOrder()
    {
        PageRig rig;
        rig.apply(basictest::ValidFill());
        rig.page.ReadAllGroups();
        // Drops whatever the read recorded, so the list below holds the write alone.
        rig.sent.clear();
        rig.page.WriteAllGroups();
        QStringList names;
        // Keeps the text before the first space, the frame's name; the payloads are covered by the
        // rows above.
        for (const QString &s : rig.sent)
            names << s.section(' ', 0, 0);
        QCOMPARE(names, (QStringList{"InitialWRWheel", "InitialWRUnitSetting", "InitialWRSpeedLimit", "InitialWRAssistSetting",
                                     "InitialWRAssistDefault", "InitialWROnLoadJudgeLimit", "InitialWRMotorBasicSetting",
                                     "InitialWRLs", "InitialWRRs", "InitialWRVoltageOverLimit", "InitialWRVoltageUnderLimit",
                                     "InitialWRCurrentLimit", "InitialWRLimitTempMotor", "InitialWRLimitTempMcu",
                                     "InitialWROutputSource", "InitialWRWalkModeSetting", "InitialWRBoostModeSetting",
                                     "InitialWRHornSetting", "InitialWRTailLightSetting", "InitialWRHeadLightSetting",
                                     "InitialWRDayLightSetting", "InitialWRBMSCommunication", "InitialWRSNrInput",
                                     "InitialWRSpeedSensorValue", "InitialWRAutoRegen", "InitialWRDCInput"}));
        // The message argument names the button that is still enabled, which a bare check in a
        // loop would not tell.
        for (const char *write : {"bike_write_Btn", "motor_write_Btn", "voltage_write_Btn", "tem_write_Btn",
                                  "out_write_btn", "snr_write_Btn"})
            QVERIFY2(!rig.button(write)->isEnabled(), write);
    }

    // The motor-parameter request and the default setting's two commands.
    void requestsAndControls()
    {
        PageRig rig;
        rig.page.MotorSettingClicked(false);
        QCOMPARE(rig.sent, (QStringList{"Initial10FByte", "InitialMotorBasicSetting", "InitialRsLs",
                                        "InitialRWMOTORParameter 00 03 01 72 00 00 00 00"}));
        // Four requests give three pauses: unlike a group write, nothing is recorded after the
        // last one.
        QCOMPARE(rig.pauses, (QList<int>{10, 10, 10}));
        rig.sent.clear();
        rig.pauses.clear();
        rig.page.DefaultSettingClicked(false);
        QCOMPARE(rig.sent, (QStringList{"InitialRoot", "InitialDefaultValue"}));
        QCOMPARE(rig.pauses, QList<int>{10});
        QCOMPARE(rig.boxes.boxes.size(), 1);
        QCOMPARE(rig.boxes.boxes[0].title, QString("Default setting"));
        QCOMPARE(rig.boxes.boxes[0].text,
                 QString("<font size=3>Warning! the controller would be reseted if proceeding.</font>"));
        rig.sent.clear();
        // Two answers are queued because two boxes follow, one for the default setting and one for
        // the odometer. Cancel must stop both, so the list cleared above stays empty even with 5
        // in the odometer field.
        rig.boxes.Answer(QMessageBox::Cancel);
        rig.boxes.Answer(QMessageBox::Cancel);
        rig.page.DefaultSettingClicked(false);
        rig.apply({"odo_Edit=5"});
        rig.page.BikeODOWriteClicked(false);
        QCOMPARE(rig.sent, QStringList());
    }
};

// Supplies main() with the application object that widgets need before they are created. The moc
// include after it is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestBasicPayloads)
#include "tst_basicpayloads.moc"
