// Section "A" of the configuration file: what the page hands over when a file is saved, a save
// loaded back through a real file into a fresh page, and what a load does with missing keys, wrong
// types and a file without the section.
#include "BasicPageRig.h"
#include "ConfigHandOver.h"
#include "Globals.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QtTest>

using basictest::PageRig;
using basictest::ValidFill;

namespace {
// Stands in for the receiver of the page's configuration. Each callback appends its letter, so
// comparing the list with A alone fails on a missing, repeated or foreign section; only the bytes
// of section A are kept.
struct HandOver : ConfigHandOver {
    QStringList sections;
    QByteArray basic;
    void GetBasicSettingConfig(QByteArray json) override
    {
        sections << "A";
        basic = json;
    }
    void GetBikeAssistanceConfig(QByteArray) override { sections << "B"; }
    void GetRidingFeelingConfig(QByteArray) override { sections << "C"; }
};

// Every field of the form: edit texts, radio and check states.
QStringList formState(const PageRig &rig)
{
    // Built as plain strings and sorted at the end, so two pages can be compared as lists whatever
    // order their child widgets are found in. Colours, placeholders and the Write buttons are not
    // recorded here.
    QStringList state;
    for (QLineEdit *e : rig.page.findChildren<QLineEdit *>())
        state << e->objectName() + "=" + e->text() + (e->isEnabled() ? "" : " (off)");
    for (QRadioButton *r : rig.page.findChildren<QRadioButton *>())
        state << r->objectName() + (r->isChecked() ? " on" : " off");
    state << QString("check ") + (rig.find<QCheckBox>("bike_AssistanceDefaultCheck")->isChecked() ? "on" : "off");
    state.sort();
    return state;
}

// A failing QVERIFY2 returns from this helper only. The test is marked as failed, but the caller
// runs on, so nothing after a call may rely on its having passed.
void verifyShown(const PageRig &rig, const QStringList &expected)
{
    const QString mismatch = basictest::Mismatch(rig, expected);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
}
} // namespace

class TestBasicJson : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this before each test function and again before each data row, so one row's
    // process-wide values do not carry into the next.
    void init() { ResetProcessValues(); }

    // Saved, written to a file with the other sections, and loaded into a fresh page: every field,
    // radio, the check box with its empty disabled edit, the torque and the direction come back.
    void saveAndLoadThroughAFile()
    {
        PageRig saved;
        saved.apply(ValidFill());
        // Applied after the valid fill, so these entries win where both set a field: the wheel
        // ends as 901, not 700.
        saved.apply({"check+", "bike_unit_mile_Radio", "snr_torque_thun_Radio", "autolearn_backward_radio",
                     "out_bms_ec_Radio", "out_reverse_via_Radio", "snr_brake_cancommend_radio", "cadenceS2Radio",
                     "snr_dc_enable_Radio", "motor_Kt_Edit=0.8000000", "motor_Ke_Edit=0.0352000", "autolearn_1_edit=5",
                     "autolearn_6_edit=1", "bike_wheel_Edit=901"});
        HandOver handOver;
        // The page calls back into handOver during this call, so the result can be read on the
        // next line.
        saved.page.GetConfigData(&handOver, QString());
        QCOMPARE(handOver.sections, QStringList{"A"});
        const QJsonObject section = QJsonDocument::fromJson(handOver.basic).object();
        // QJsonObject returns its keys sorted, so this compares the set of groups and not the
        // order in which they were inserted.
        QCOMPARE(section.keys(), (QStringList{"A1", "A2", "A3", "A4", "A5", "A6", "A7"}));
        // The keys that are easy to get wrong, and the value forms.
        QCOMPARE(section["A1"].toObject()["Assistance Default"].toString(), QString("0xAA"));
        QCOMPARE(section["A1"].toObject()["Wheel diameter"].toString(), QString("901")); // red, saved as it stands
        // toInt() gives 0 for a missing key or a string, so the expected 1 also shows that the
        // index is stored as a number.
        QCOMPARE(section["A1"].toObject()["Unit of length"].toInt(), 1);
        // The same key stands in two groups with different values, 25 in A1 and 6 in A5, so a
        // mix-up between the groups would show.
        QCOMPARE(section["A1"].toObject()["Speed limit"].toString(), QString("25"));
        QCOMPARE(section["A5"].toObject()["Speed limit"].toString(), QString("6"));
        QCOMPARE(section["A5"].toObject()["Boot assist"].toInt(), 0);
        QCOMPARE(section["A5"].toObject()["Day light"].toInt(), 0);
        QCOMPARE(section["A5"].toObject()["Reverse assist"].toInt(), 2);
        QCOMPARE(section["A2"].toObject()["Number of poles"].toString(), QString("16"));
        QCOMPARE(section["A6"].toObject()["Number of poles"].toString(), QString("12"));
        QCOMPARE(section["A6"].toObject()["Torque"].toInt(), 5);
        QCOMPARE(section["A6"].toObject()["DC Power"].toInt(), 1);
        // Unlike the unit index, the direction counts from 1: forward is 1 and backward 2, which
        // leaves 0 free to mean no choice.
        QCOMPARE(section["A7"].toObject()["Autolearn Direction"].toInt(), 2);
        QCOMPARE(section["A7"].toObject().size(), 7);

        // The section is put beside others, so the load has to pick A out of a whole file.
        QJsonObject file{{"A", section}, {"B", QJsonObject{{"B1", QJsonObject()}}}, {"Version", QJsonObject()}};
        QSaveFile out(saved.wd.filePath("bike.json"));
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(QJsonDocument(file).toJson(QJsonDocument::Indented));
        // QSaveFile writes to a temporary file and puts it under its final name only here; the
        // read below depends on this commit.
        QVERIFY(out.commit());
        QFile in(saved.wd.filePath("bike.json"));
        QVERIFY(in.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(in.readAll());

        PageRig loaded;
        loaded.page.SetConfigData(text);
        QStringList want = formState(saved);
        QStringList got = formState(loaded);
        // The procedure row is not saved and the reverse-assist placeholders are the form's own.
        QCOMPARE(got, want);
        // Checks what formState leaves out: the Write buttons are on, the wheel is judged again
        // and shown red, and the brake current has its range of 0 to 45.
        verifyShown(loaded, {"writes:on", "bike_wheel_Edit:red", "bike_AssistanceDefaultEdit:off", "check",
                             "snr_brake_Edit~0~45"});
        // A load only fills the form: no command goes to the bike and no message box opens.
        QVERIFY(loaded.sent.isEmpty());
        QVERIFY(loaded.boxes.boxes.isEmpty());
    }

    // One load each: the page before (fields set by the row), the file's text, what the page shows.
    void loads_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("shown");
        // Each of the four radios added here is expected to stay chosen in some rows and to give
        // way to another in others.
        const QStringList filled = ValidFill() + QStringList{"bike_unit_mile_Radio", "snr_torque_tmm4_Radio",
                                                             "autolearn_backward_radio", "out_horn_via_Radio"};
        QTest::newRow("no section A: nothing changes, Write buttons stay off")
            << filled << R"({"B": {"B1": {}}, "Version": {}})"
            << QStringList{"bike_wheel_Edit=700", "bike_unit_mile_Radio", "writes:off"};
        QTest::newRow("not JSON") << filled << R"({"A": )" << QStringList{"bike_wheel_Edit=700", "writes:off"};
        QTest::newRow("empty text") << filled << "" << QStringList{"bike_wheel_Edit=700", "writes:off"};
        QTest::newRow("section A not an object") << filled << R"({"A": 3})"
                                                 << QStringList{"bike_wheel_Edit=700", "writes:off"};
        // The difference to keep: an absent group leaves its fields alone, while a key missing
        // from a group that is present empties its edit. So the wheel stays 700 but the MCU limit
        // is cleared.
        QTest::newRow("a group that is absent keeps its fields")
            << filled << R"({"A": {"A4": {"Motor over temp limit": "140"}}})"
            << QStringList{"tem_motor_over_temp_Edit=140", "tem_mcu_over_temp_Edit=", "bike_wheel_Edit=700",
                           "bike_unit_mile_Radio", "writes:on"};
        // The number 700 is not converted to text. The edit becomes empty and therefore red, while
        // the speed limit, given as a string, is taken.
        QTest::newRow("a number where a text belongs empties the edit")
            << filled << R"({"A": {"A1": {"Wheel diameter": 700, "Speed limit": "26.1"}}})"
            << QStringList{"bike_wheel_Edit=", "bike_wheel_Edit:red", "bike_speed_Edit=26.1",
                           "bike_assistance_Edit=", "bike_unit_mile_Radio", "bike_judge_disable_Radio"};
        // Three unusable indexes: "1" is a string, 1.5 is not whole, and 5 selects no walk-assist
        // radio.
        QTest::newRow("radio rows keep their choice when the index is missing or of the wrong type")
            << filled << R"({"A": {"A1": {"Unit of length": "1"}, "A5": {"Horn": 1.5, "Walk assist": 5}}})"
            << QStringList{"bike_unit_mile_Radio", "out_horn_via_Radio", "out_walk_disable_Radio"};
        // 1.0 counts as whole, because JSON has a single number type.
        QTest::newRow("radio rows take a whole index")
            << filled << R"({"A": {"A1": {"Unit of length": 0}, "A5": {"Horn": 1.0, "BMS communication": 2}}})"
            << QStringList{"bike_unit_km_Radio", "out_horn_enable_Radio", "out_bms_ec_Radio"};
        QTest::newRow("torque 2 is disable") << filled << R"({"A": {"A6": {"Torque": 2}}})"
                                             << QStringList{"snr_torque_disable_Radio"};
        QTest::newRow("torque 7, or no torque, keeps the radio")
            << filled << R"({"A": {"A6": {"Torque": 7}}})" << QStringList{"snr_torque_tmm4_Radio"};
        QTest::newRow("direction 0 or missing keeps the radio")
            << filled << R"({"A": {"A7": {"Autolearn Direction": 0, "Hall table 1": "6"}}})"
            << QStringList{"autolearn_backward_radio", "autolearn_1_edit=6", "autolearn_2_edit="};
        QTest::newRow("direction 1") << filled << R"({"A": {"A7": {"Autolearn Direction": 1}}})"
                                     << QStringList{"autolearn_forward_radio"};
        // The value 0xAA ticks the box instead of appearing as text. The edit is then empty and
        // disabled, and is not marked red for being empty.
        QTest::newRow("last turn-on level")
            << filled << R"({"A": {"A1": {"Assistance Default": "0xAA"}}})"
            << QStringList{"check", "bike_AssistanceDefaultEdit=", "bike_AssistanceDefaultEdit:off",
                           "bike_AssistanceDefaultEdit:plain"};
        QTest::newRow("a level")
            << (filled + QStringList{"check+"}) << R"({"A": {"A1": {"Assistance Default": "4"}}})"
            << QStringList{"!check", "bike_AssistanceDefaultEdit=4", "bike_AssistanceDefaultEdit:on"};
        // Unlike a radio row, the check box does not keep its state when the key is missing: it is
        // cleared and the edit enabled again.
        QTest::newRow("no level")
            << (filled + QStringList{"check+"}) << R"({"A": {"A1": {}}})"
            << QStringList{"!check", "bike_AssistanceDefaultEdit=", "bike_AssistanceDefaultEdit:on"};
        // With no phase current on the page or in the file the upper limit is 0, so 5 is red,
        // while the 0 of the next row is accepted.
        QTest::newRow("brake current without a known phase current")
            << QStringList() << R"({"A": {"A6": {"Brake regen ratio": "3", "Brake regeneration phase current": "5"}}})"
            << QStringList{"snr_brake_Edit~0~0", "snr_brake_Edit=5", "snr_brake_Edit:red", "writes:on"};
        QTest::newRow("brake current 0 without a known phase current")
            << QStringList() << R"({"A": {"A6": {"Brake regeneration phase current": "0"}}})"
            << QStringList{"snr_brake_Edit~0~0", "snr_brake_Edit:plain"};
        // 20 fits the page's old phase current of 45, but the file brings 10.99, which is cut to a
        // limit of 10. Judging the brake current before the new phase current is in place would
        // leave it plain.
        QTest::newRow("the shown brake current is judged by the file's phase current")
            << QStringList{"voltage_phase_Edit=45", "snr_brake_Edit=20"}
            << R"({"A": {"A3": {"Phase current limit": "10.99"}, "A6": {"Brake regeneration phase current": "20"}}})"
            << QStringList{"snr_brake_Edit~0~10", "snr_brake_Edit=20", "snr_brake_Edit:red", "voltage_phase_Edit=10.99"};
        // Loading does not clamp or reject: 200 stays and turns red. The text "not support"
        // switches its edit off and is not judged as a number.
        QTest::newRow("out of range and not support are loaded as they stand")
            << filled << R"({"A": {"A4": {"Motor over temp limit": "200", "MCU over temp limit": "not support"}}})"
            << QStringList{"tem_motor_over_temp_Edit=200", "tem_motor_over_temp_Edit:red",
                           "tem_mcu_over_temp_Edit=not support", "tem_mcu_over_temp_Edit:off",
                           "tem_mcu_over_temp_Edit:plain"};
    }
    void loads()
    {
        QFETCH(QStringList, before);
        QFETCH(QString, file);
        QFETCH(QStringList, shown);
        PageRig rig;
        // The fields are set before the load, so a row can tell a value that was kept from one
        // that was emptied.
        rig.apply(before);
        rig.page.SetConfigData(file);
        verifyShown(rig, shown);
        QVERIFY(rig.sent.isEmpty());
        QVERIFY(rig.boxes.boxes.isEmpty());
    }

    // A loaded file can be written: the values go out as loaded.
    void loadedValuesAreWritten()
    {
        PageRig rig;
        HandOver handOver;
        PageRig source;
        source.apply(ValidFill());
        source.page.GetConfigData(&handOver, QString());
        // The handed-over bytes are already a complete JSON object, so they are placed after the
        // key without quotes.
        rig.page.SetConfigData("{\"A\": " + QString::fromUtf8(handOver.basic) + "}");
        QVERIFY(rig.page.CheckAllGroups());
        rig.page.WriteAllGroups();
        // Also guards the next line: a failed comparison returns, so first() is not called on an
        // empty list.
        QCOMPARE(rig.sent.size(), 26);
        // The wheel of 700 is 0x02BC and goes out low byte first, as BC 02.
        QCOMPARE(rig.sent.first(), QString("InitialWRWheel BC 02 00 00 00 00 00 71"));
    }
};

// The page consists of widgets, which need the QApplication this macro creates. The moc file is
// included below because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestBasicJson)
#include "tst_basicjson.moc"
