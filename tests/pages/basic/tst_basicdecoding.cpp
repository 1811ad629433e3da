// What a reply record does to the page: the texts, radios, red marks and enabled states it leaves,
// for the first controller's identifier and for the second controller's twin alike.
#include "BasicPageRig.h"
#include "Globals.h"

#include <QtTest>

using basictest::Hex;
using basictest::PageRig;

namespace {
// An empty mismatch string means that the page matches. On a mismatch QVERIFY2 marks the test
// failed but, by default, returns from this helper alone, so the calling test runs on to its next
// line.
void verifyShown(const PageRig &rig, const QStringList &expected)
{
    const QString mismatch = basictest::Mismatch(rig, expected);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
}
} // namespace

// Each test builds its own rig, feeds raw answers by identifier and hex data, and then reads the
// widgets back. Multi-byte numbers in the data are little-endian: "BC02" is 0x02BC = 700.
class TestBasicDecoding : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this before each test and each data row. The controller state lives in
    // process-wide globals, so without the reset one row's controller generation could change how
    // the next row is decoded.
    void init() { ResetProcessValues(); }

    void records_data()
    {
        QTest::addColumn<uint>("id");
        QTest::addColumn<QString>("data");
        // The expectations are short strings: "name=text" for an edit's text, a suffix such as
        // ":red", ":plain", ":on" or ":off" for its state, a bare name for a checked button, and a
        // leading "!" for an unchecked one.
        QTest::addColumn<QStringList>("shown");

        QTest::newRow("wheel") << 0x130u << "BC02" << QStringList{"bike_wheel_Edit=700", "bike_wheel_Edit:plain"};
        // 0x0385 is 901. A value out of range is still shown, so the user sees what the controller
        // holds; only the red mark tells it apart.
        QTest::newRow("wheel beyond its range is red") << 0x130u << "8503" << QStringList{"bike_wheel_Edit=901", "bike_wheel_Edit:red"};
        // Speed is in tenths in the first two bytes: 0x00FA = 250 gives 25 with no trailing ".0",
        // and 0x0105 = 261 in the next row gives 26.1.
        QTest::newRow("speed 25") << 0x132u << "FA000A" << QStringList{"bike_speed_Edit=25"};
        QTest::newRow("speed 26.1") << 0x132u << "0501" << QStringList{"bike_speed_Edit=26.1"};
        QTest::newRow("no-load judge on") << 0x144u << "07" << QStringList{"bike_judge_enable_Radio"};
        QTest::newRow("no-load judge off") << 0x144u << "00" << QStringList{"bike_judge_disable_Radio"};
        QTest::newRow("assistance default 3")
            << 0x122u << "03" << QStringList{"bike_AssistanceDefaultEdit=3", "bike_AssistanceDefaultEdit:on", "!check"};
        // 0xAA is no level but the code for keeping the last one: the edit is emptied and
        // disabled, the check box is set, and the empty text must not turn red.
        QTest::newRow("assistance default of the last turn-on")
            << 0x122u << "AA"
            << QStringList{"bike_AssistanceDefaultEdit=", "bike_AssistanceDefaultEdit:off",
                           "bike_AssistanceDefaultEdit:plain", "check"};
        // The gear ratio is in tenths, so 0x2B = 43 shows as 4.3, while the 16 and the 1 are shown
        // unscaled.
        QTest::newRow("motor basics") << 0x1E0u << "100000002B01"
                                      << QStringList{"motor_number_Edit=16", "motor_gear_Edit=4.3", "motor_speed_Edit=1"};
        // Both values are 32-bit counts of one millionth: 0x7D = 125 gives 0.000125 and 0xC350 =
        // 50000 gives 0.05.
        QTest::newRow("Rs and Ls") << 0x1E2u << "7D00000050C30000"
                                   << QStringList{"motor_Rs_Edit=0.000125", "motor_Ls_Edit=0.05"};
        // 12 millionths is small enough for the number formatting to switch to an exponent, so the
        // edit has to live with text such as "1.2e-05".
        QTest::newRow("Rs in scientific form") << 0x1E2u << "0C000000" << QStringList{"motor_Rs_Edit=1.2e-05"};
        QTest::newRow("over voltage") << 0x136u << "54155014"
                                      << QStringList{"voltage_over_limit_Edit=54.6", "voltage_re_over_Edit=52"};
        // The scales differ within one record: the two limits are in hundredths (0x0F3C = 3900
        // gives 39, 0x1068 = 4200 gives 42), but the trigger is in thousandths (0x09C4 = 2500
        // gives 2.5).
        QTest::newRow("under voltage") << 0x137u << "3C0F6810C409"
                                       << QStringList{"voltage_under_limit_Edit=39", "voltage_re_under_Edit=42",
                                                      "voltage_under_trigger_Edit=2.5"};
        // All three are in hundredths: 0x0708 = 1800 gives 18, 0x3A98 = 15000 gives 150 and 0x01F4
        // = 500 gives 5.
        QTest::newRow("current limits")
            << 0x134u << "0807983AF401"
            << QStringList{"voltage_battery_Edit=18", "voltage_phase_Edit=150", "voltage_regeneration_Edit=5"};
        QTest::newRow("temperatures") << 0x13Au << "826E325A5032"
                                      << QStringList{"tem_motor_over_temp_Edit=130", "tem_motor_red_temp_Edit=110",
                                                     "tem_motor_red_power_Edit=50", "tem_mcu_over_temp_Edit=90",
                                                     "tem_mcu_red_power_Edit=80", "tem_mcu_red_ratio_Edit=50"};
        QTest::newRow("output sources, reverse 7 is disable")
            << 0x1D6u << "01020001010207"
            << QStringList{"out_head_enable_Radio", "out_day_via_Radio", "out_horn_disable_Radio", "out_tail_enable_Radio",
                           "out_walk_enable_Radio", "out_boost_via_Radio", "out_recerse_disable_Radio"};
        // Time and speed are both in tenths, so 0x3C = 60 shows as 6 in each edit.
        QTest::newRow("walk") << 0x1CDu << "3C003C" << QStringList{"out_walk_time_out_Edit=6", "out_walk_speed_limit_Edit=6"};
        QTest::newRow("boost") << 0x1D0u << "1E00FA" << QStringList{"out_boost_time_out_Edit=3", "out_boost_speed_Edit=25"};
        QTest::newRow("horn from d1") << 0x1C6u << "0932" << QStringList{"out_horn_duty_Edit=50"};
        QTest::newRow("tail") << 0x1C9u << "001E64" << QStringList{"out_tail1_Edit=30", "out_tail2_Edit=100"};
        QTest::newRow("head") << 0x1C0u << "0050" << QStringList{"out_head_Edit=80"};
        // The two edits scale differently: 3 is shown as it is, while 0x0F = 15 is in tenths and
        // shows as 1.5.
        QTest::newRow("direction light") << 0x1C3u << "00030F"
                                         << QStringList{"directionalLightNF_Edit=3", "directionalLightFF_Edit=1.5"};
        QTest::newRow("battery protocol") << 0x1ADu << "02" << QStringList{"out_bms_ec_Radio"};
        QTest::newRow("sensor inputs") << 0x1AFu << "02050203"
                                       << QStringList{"snr_throttle_advanced_Radio", "snr_torque_thun_Radio",
                                                      "snr_crank_via_Radio", "snr_brake_cancommend_radio"};
        QTest::newRow("torque code 2 is disable") << 0x1AFu << "0002" << QStringList{"snr_torque_disable_Radio"};
        QTest::newRow("speed sensor") << 0x1ABu << "3C0002100A1401"
                                      << QStringList{"snr_crank_sensor_Edit=2", "snr_crank_poles_Edit=16",
                                                     "cadenceRPMEdit=20", "cadenceS2Radio"};
        // 0x041A = 1050 hundredths gives 10.5. The fraction is neither rounded nor cut off to suit
        // the edit; the red mark reports it instead.
        QTest::newRow("brake regeneration 10.5 A is red in an integer edit")
            << 0x140u << "01031A04"
            << QStringList{"snr_regen_enable_Radio", "snr_ratio_Edit=3", "snr_brake_Edit=10.5", "snr_brake_Edit:red"};
        QTest::newRow("input DC") << 0x173u << "01" << QStringList{"snr_dc_enable_Radio"};
        // Six table entries come first, then the direction byte: 0 selects backward and, in the
        // next row, 1 selects forward.
        QTest::newRow("hall table") << 0x1FBu << "FF0406020301 00"
                                    << QStringList{"autolearn_1_edit=255", "autolearn_6_edit=1", "autolearn_backward_radio"};
        QTest::newRow("hall table forward") << 0x1FBu << "05040602030101"
                                            << QStringList{"autolearn_1_edit=5", "autolearn_forward_radio"};
    }
    void records()
    {
        QFETCH(uint, id);
        QFETCH(QString, data);
        QFETCH(QStringList, shown);
        // The second controller's identifiers lie 0x1000 above the first's, so 0x130 becomes
        // 0x1130. The rig is built anew for each, or the second pass could succeed on what the
        // first left behind.
        for (const quint32 twin : {0u, 0x1000u}) {
            PageRig rig;
            rig.feed(id + twin, Hex(data));
            verifyShown(rig, shown);
            // Showing an answer must neither send a command nor enable the write button.
            QVERIFY(rig.sent.isEmpty());
            QVERIFY(!rig.button("bike_write_Btn")->isEnabled());
        }
    }

    // A value that the row has no radio for leaves the row as it was.
    void unknownCodesChangeNothing()
    {
        PageRig rig;
        rig.apply({"snr_torque_tmm4_Radio", "snr_brake_enable_Radio"});
        // The torque and brake bytes, second and fourth, both carry the unknown code 9.
        rig.feed(0x1AF, Hex("00090009"));
        verifyShown(rig, {"snr_torque_tmm4_Radio", "snr_brake_enable_Radio"});
    }

    // The unit comes from the next speed frame after an A1 read, once; the numbers of assistance
    // from the next assistance answer, once.
    void unitAndAssistanceNeedARead()
    {
        PageRig rig;
        // The last byte differs from the later 0xDF in every bit: bit 5 set (0x20) means miles,
        // bit 5 clear means km. No read has been made yet, so km must stay.
        rig.feed(0x18A, Hex("FD007B00D2040320"));
        rig.feed(0x15F, Hex("0503"));
        verifyShown(rig, {"bike_unit_km_Radio", "bike_assistance_Edit=", "bike_regeneration_Edit="});
        rig.page.BikeSettingReadClicked(false);
        // Two reads still admit one answer only: permission is a flag, not a count, so the frames
        // with 0xDF and "0101" below are ignored.
        rig.page.BikeSettingReadClicked(false);
        rig.feed(0x118A, Hex("FD007B00D2040320"));
        rig.feed(0x115F, Hex("0402"));
        verifyShown(rig, {"bike_unit_mile_Radio", "bike_assistance_Edit=4", "bike_regeneration_Edit=2"});
        rig.feed(0x18A, Hex("FD007B00D20403DF"));
        rig.feed(0x15F, Hex("0101"));
        verifyShown(rig, {"bike_unit_mile_Radio", "bike_assistance_Edit=4"});
        // Reading all groups admits the next speed frame just as the A1 read does.
        rig.page.ReadAllGroups();
        rig.feed(0x18A, Hex("FD007B00D20403DF"));
        verifyShown(rig, {"bike_unit_km_Radio"});
    }

    // The phase current limit sets the brake regeneration current's range and tool tip, and the
    // shown current is judged against it at once.
    void phaseCurrentSetsTheBrakeCurrentRange_data()
    {
        QTest::addColumn<QString>("phase");  // d2..d3
        QTest::addColumn<QString>("brake");  // the shown brake current
        QTest::addColumn<QString>("tip");
        QTest::addColumn<bool>("red");
        QTest::newRow("150 A") << "983A" << "120" << "0~150" << false;
        // 0x13EB = 5099 hundredths is 50.99, and the limit is cut to 50, not rounded. The next row
        // proves it: 51 would pass if the limit were rounded up.
        QTest::newRow("50.99 A") << "EB13" << "50" << "0~50" << false;
        QTest::newRow("50.99 A, 51 shown") << "EB13" << "51" << "0~50" << true;
    }
    void phaseCurrentSetsTheBrakeCurrentRange()
    {
        QFETCH(QString, phase);
        QFETCH(QString, brake);
        QFETCH(QString, tip);
        QFETCH(bool, red);
        PageRig rig;
        QCOMPARE(rig.edit("snr_brake_Edit")->toolTip(), QString("0~10"));
        // 120 and 50 lie beyond the starting range 0~10, so they can end up plain only if the new
        // limit is applied to text already shown.
        rig.apply({"snr_brake_Edit=" + brake});
        rig.feed(0x134, Hex("0807" + phase + "F401"));
        QCOMPARE(rig.edit("snr_brake_Edit")->toolTip(), tip);
        QCOMPARE(rig.red("snr_brake_Edit"), red);
        QCOMPARE(rig.text("snr_brake_Edit"), brake);
    }

    // Kt and Ke arrive through the motor-parameter chain, as floats on a generation-R controller
    // and as 2^-20 counts otherwise; each answer asks for the next parameter.
    void motorParameterChain_data()
    {
        QTest::addColumn<char>("generation");
        QTest::addColumn<QString>("value"); // d4..d7 of every answer
        QTest::addColumn<QString>("text");
        QTest::newRow("generation R, float") << 'R' << "0000803F" << "1.0000000";
        // The bytes are the integer 0x00100000 = 2^20, which is exactly 1 after scaling; the float
        // row's bytes are 0x3F800000, which is 1.0.
        QTest::newRow("other generation, 2^-20 counts") << 'Q' << "00001000" << "1";
    }
    void motorParameterChain()
    {
        QFETCH(char, generation);
        QFETCH(QString, value);
        QFETCH(QString, text);
        PageRig rig;
        rig.page.MotorSettingClicked(false);
        // The version's first letter selects the number format, so this answer has to come before
        // the parameter values.
        rig.feed(0x10F, QByteArray(1, generation) + "48V2403");
        rig.sent.clear();
        rig.pauses.clear();
        // The third byte names the parameter, and the chain takes them in the fixed order 01, 00,
        // 03, 02, logged as LS, RS, Kt and Ke.
        rig.feed(0x271, Hex("00030100" + value));
        rig.feed(0x271, Hex("00030100" + value)); // a repeat: out of order, ignored
        rig.feed(0x1271, Hex("00030000" + value));
        rig.feed(0x271, Hex("00030300" + value));
        rig.feed(0x271, Hex("00030200" + value));
        QCOMPARE(rig.sent, (QStringList{"InitialRWMOTORParameter 00 03 00 72 00 00 00 00",
                                        "InitialRWMOTORParameter 00 03 03 72 00 00 00 00",
                                        "InitialRWMOTORParameter 00 03 02 72 00 00 00 00", "InitialExitTestCode",
                                        "InitialHallTable"}));
        QCOMPARE(rig.pauses, (QList<int>{10, 10, 10, 1000}));
        QCOMPARE(rig.text("motor_Kt_Edit"), text);
        QCOMPARE(rig.text("motor_Ke_Edit"), text);
        // arg() replaces every %1, so all four lines expect the same text.
        QCOMPARE(rig.status(), QString("LS: %1\nRS: %1\nKt: %1\nKe: %1").arg(text));
        // The chain has ended: a further answer changes nothing.
        rig.feed(0x271, Hex("00030100" + value));
        // Still the five commands from above: a late answer for the first parameter must not
        // restart the chain.
        QCOMPARE(rig.sent.size(), 5);
    }

    // A record shorter than 12 bytes, or of an identifier the page does not know, is dropped.
    void shortAndForeignRecordsAreIgnored()
    {
        PageRig rig;
        // One byte short of the 12 that a record needs, though the identifier and the wheel bytes
        // are valid.
        rig.page.GetResoveByte(ReplyRecord::Make(0x130, Hex("BC02")).left(11));
        rig.page.GetResoveByte(QByteArray());
        // 0x2130 checks that only the 0x1000 offset counts as a twin, and 0x131 that a
        // neighbouring identifier is not taken for the wheel.
        rig.feed(0x2130, Hex("BC02"));
        rig.feed(0x131, Hex("BC02"));
        QCOMPARE(rig.text("bike_wheel_Edit"), QString());
        // The same data in a full record is accepted, so the empty edit above came from the
        // dropping and not from bad data.
        rig.feed(0x130, Hex("BC02"));
        QCOMPARE(rig.text("bike_wheel_Edit"), QString("700"));
    }
};

QTEST_MAIN(TestBasicDecoding)
#include "tst_basicdecoding.moc"
