// When the page lets a group be written: the form as InitPage leaves it, the limits of the edits
// (their tool tips say the same), the groups that a red or empty field blocks with their warning,
// the installation guards that a write needs, and what a reset puts back.
#include "BasicPageRig.h"
#include "BasicSettingTables.h"
#include "Globals.h"
#include "LineEditLimit.h"
#include "NumberText.h"
#include "ui_BasicSettingWidget.h"

#include <QtTest>
#include <cmath>


namespace {
// The page's form on its own: the tables name widgets through it.
struct Form {
    // Owns every widget that setupUi makes, so it has to outlive each use of the ui pointers.
    // Nothing here runs InitPage: the edits have no checks, and only their object names are of
    // use, to find the same widget in a PageRig's page.
    QWidget widget;
    Ui::BasicSettingWidget ui;
    Form() { ui.setupUi(&widget); }
};

// A write field that carries an edit, with the button whose click sends it.
struct Carried {
    // Points into the tables, as the next member does. CarriedBy keeps the addresses after its
    // loops end, so the tables must hand out references to storage that outlives the list.
    const BasicTables::WriteCommand *command;
    const BasicTables::Field *field;
    // Kept as an object name, not a pointer: the button found through a Form is another object
    // than the one in the page under test.
    QString button;
};
// Collects each write field whose edit accessor yields this very edit. The list can hold several
// entries, and it is empty when no write carries the edit, which limitsFitTheirFields treats as a
// failure.
QList<Carried> CarriedBy(const Form &f, const QLineEdit *edit)
{
    QList<Carried> out;
    const auto scan = [&](const BasicTables::WriteCommand &c, const QString &button) {
        // By reference, because the address of the element goes into the list; a copy would be
        // gone after its turn of the loop.
        for (const BasicTables::Field &field : c.fields)
            if (field.edit && field.edit(f.ui) == edit)
                out.append({&c, &field, button});
    };
    for (const BasicTables::GroupSpec &g : BasicTables::Groups())
        for (const BasicTables::WriteCommand &c : BasicTables::Writes(g.group))
            scan(c, g.write(f.ui)->objectName());
    // The odometer's write belongs to no group in the table, so it is scanned apart, under the
    // name of its own button. Left out, odo_Edit would look like an edit that no write carries.
    scan(BasicTables::OdometerWrite(), QStringLiteral("odo_write_btn"));
    return out;
}

// Writes a limit the way a user would type it. An integer limit is rounded and gets no decimal
// point, which a whole-number edit would refuse; others get fixed decimals, so 89.5 with two
// decimals becomes "89.50" and never an exponent form.
QString LimitText(const BasicTables::Limit &limit, double value)
{
    return limit.kind == BasicTables::Kind::Integer ? QString::number(qRound64(value))
                                                    : QString::number(value, 'f', limit.decimals);
}

// What the field carries for a text: the limit times the field's scale.
qint64 Encoded(const BasicTables::Field &field, const QString &text)
{
    using S = BasicTables::Source;
    // A text that does not read as a number gives -1, which the caller's "encoded >= 0" turns into
    // a failure. Starting from the text instead of the number puts the expectation through the
    // NumberText conversion, rounding included.
    if (field.source == S::Scaled)
        return NumberText::Scaled(text, field.scale).value_or(-1);
    // Sources other than Scaled need a whole number. A refused text stays negative after the
    // multiplication too, as long as the scale is positive.
    const qint64 n = NumberText::ReadInt(text).value_or(-1);
    return field.source == S::IntegerTimes ? n * qint64(field.scale) : n;
}
} // namespace

using basictest::PageRig;
using basictest::ValidFill;

// Each test builds a fresh PageRig, puts texts and choices into it with apply, triggers a read or
// write and then looks at two records: rig.sent, the commands that went out in order, and
// rig.boxes, the message boxes shown. A refusal is proved by both together: no command and exactly
// one "Error" box.
class TestBasicValidation : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and before each row of a data-driven one. The
    // process values are global, so one row must not start with what another left.
    void init() { ResetProcessValues(); }

    // After InitPage every limited edit is empty and red but the odometer, every group is
    // unwritable, the first radio of each row is checked, and the form has its widgets.
    void initPageLeavesEveryGroupUnwritable()
    {
        PageRig rig;
        const QList<LineEditLimit *> limited = rig.page.findChildren<LineEditLimit *>();
        // The totals here are pinned on purpose: a widget added to or removed from the form has to
        // be matched by a new number, and by a look at whether it needs a limit, an "Init" or a
        // "Write" mark.
        QCOMPARE(limited.size(), 38);
        // Compares two truth values, so it checks both directions: state 0 for every limited edit
        // except odo_Edit, and a state other than 0 for that one.
        for (LineEditLimit *e : limited)
            QVERIFY2((e->LimitState() == 0) == (e->objectName() != "odo_Edit"), qPrintable(e->objectName()));
        QCOMPARE(rig.page.findChildren<QRadioButton *>().size(), 53);
        QCOMPARE(rig.page.findChildren<QPushButton *>().size(), 16);
        int init = 0;
        int write = 0;
        // The status tip marks a widget's role. A true comparison adds 1, so the sum counts the
        // radios that a reset checks again.
        for (QRadioButton *r : rig.page.findChildren<QRadioButton *>())
            init += r->statusTip() == "Init";
        for (QPushButton *b : rig.page.findChildren<QPushButton *>()) {
            write += b->statusTip() == "Write";
            // Holds for all 16 buttons: the six marked "Write" start disabled and the other ten
            // enabled.
            QCOMPARE(b->isEnabled(), b->statusTip() != "Write");
        }
        QCOMPARE(init, 15);
        QCOMPARE(write, 6);
        for (const char *first : {"bike_unit_km_Radio", "out_recerse_disable_Radio", "snr_torque_disable_Radio",
                                  "cadenceS1Radio", "snr_dc_disable_Radio", "autolearn_forward_radio"})
            QVERIFY2(rig.radio(first)->isChecked(), first);
        QVERIFY(!rig.page.CheckAllGroups());
        // isHidden tells whether the widget itself was hidden. isVisible would also depend on
        // whether its parents are on the screen.
        QVERIFY(rig.radio("autolearn_1_radio")->isHidden());
        QVERIFY(!rig.edit("snr_brake_Edit")->isHidden());
        // A second InitPage changes nothing that the first built.
        rig.page.InitPage();
        // If the second call had built its button groups again, the page would now hold 38.
        QCOMPARE(rig.page.findChildren<QButtonGroup *>().size(), 19);
    }

    // Each tool tip shows the range the edit enforces (the flashing frequency's tip is ten times
    // its range): the bounds are valid, just outside them red.
    void limits_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("tip");
        QTest::addColumn<QStringList>("valid");
        QTest::addColumn<QStringList>("red");
        // "7e2" would be 700, well inside the range; it is red because a whole-number edit takes
        // no exponent.
        QTest::newRow("wheel") << "bike_wheel_Edit" << "204~900" << QStringList{"204", "900"} << QStringList{"203", "901", "7e2"};
        // 25.55 has one decimal more than the tip shows and is still valid: the tip's decimals do
        // not limit how many may be typed.
        QTest::newRow("speed") << "bike_speed_Edit" << "0.0~100.0" << QStringList{"0", "100", "25.55"}
                               << QStringList{"100.1", "-0.1", "nan", "inf"};
        QTest::newRow("assistance default") << "bike_AssistanceDefaultEdit" << "0~5" << QStringList{"0", "5", ""}
                                            << QStringList{"6"};
        // 25.01 would round to 25.0 at the tip's one decimal, so the row proves that the typed
        // value itself is compared with the bound.
        QTest::newRow("gear") << "motor_gear_Edit" << "1.0~25.0" << QStringList{"1", "25"} << QStringList{"0.9", "25.01"};
        QTest::newRow("recovery") << "voltage_re_over_Edit" << "25.00~89.50" << QStringList{"25", "89.5"}
                                  << QStringList{"89.51", ""};
        QTest::newRow("trigger") << "voltage_under_trigger_Edit" << "0.000~60.000" << QStringList{"0", "60"}
                                 << QStringList{"60.001"};
        // 1.5 lies inside the range and is red for its fraction alone.
        QTest::newRow("motor reducing ratio") << "tem_motor_red_power_Edit" << "0~70" << QStringList{"0", "70"}
                                              << QStringList{"71", "1.5"};
        // The edit takes 0.2 to 5 while the tip says 2~50. So 25 is red although the tip seems to
        // allow it, and 0.2 is valid although it seems too low.
        QTest::newRow("flashing frequency") << "directionalLightFF_Edit" << "2~50" << QStringList{"2.5", "5", "0.2"}
                                            << QStringList{"25", "0.1"};
        QTest::newRow("crank sensors") << "snr_crank_sensor_Edit" << "1~2" << QStringList{"1", "2"} << QStringList{"0", "3"};
        QTest::newRow("brake current at start") << "snr_brake_Edit" << "0~10" << QStringList{"0", "10"}
                                                << QStringList{"11", "10.5"};
        // An empty odometer is not red, yet its write is refused; invalidGroupsAreRefused has the
        // row for that.
        QTest::newRow("odometer") << "odo_Edit" << "0~9999" << QStringList{"0", "9999", ""} << QStringList{"10000"};
    }
    void limits()
    {
        QFETCH(QString, edit);
        QFETCH(QString, tip);
        QFETCH(QStringList, valid);
        QFETCH(QStringList, red);
        PageRig rig;
        QCOMPARE(rig.edit(edit)->toolTip(), tip);
        for (const QString &t : valid) {
            // Puts the edit in a bad state first, so that every valid text has to clear the red
            // itself. It also makes the empty text a real change: setText with the text already
            // there emits no textChanged.
            rig.edit(edit)->setText("x");
            rig.edit(edit)->setText(t);
            QVERIFY2(!rig.red(edit), qPrintable(t));
        }
        for (const QString &t : red) {
            // An edit whose range holds 1, such as the gear, is valid at this point and has to
            // turn red by the next text.
            rig.edit(edit)->setText("1");
            rig.edit(edit)->setText(t);
            QVERIFY2(rig.red(edit), qPrintable(t));
        }
    }

    // Table-wide, from the limit and write tables: each edit's limits times the scale of the write
    // field that carries the edit fit that field; the upper limit goes out whole in it; the first
    // value past either limit is red and its group's write sends nothing.
    void limitsFitTheirFields_data()
    {
        // The row carries an index into Limits(), which needs no metatype registration as a Limit
        // would. The tag is the edit's object name, so a failure names the edit at once.
        QTest::addColumn<int>("row");
        const Form f;
        for (int i = 0; i < BasicTables::Limits().size(); ++i)
            QTest::newRow(qPrintable(BasicTables::Limits().at(i).edit(f.ui)->objectName())) << i;
    }
    void limitsFitTheirFields()
    {
        QFETCH(int, row);
        const BasicTables::Limit &limit = BasicTables::Limits().at(row);
        const Form f;
        const QString name = limit.edit(f.ui)->objectName();
        // Found through the bare form; from here on the page's own widgets are reached by name.
        const QList<Carried> carried = CarriedBy(f, limit.edit(f.ui));
        QVERIFY2(!carried.isEmpty(), "an edit with limits that no write carries");
        for (const Carried &c : carried)
            for (double value : {limit.min, limit.max}) {
                const qint64 encoded = Encoded(*c.field, LimitText(limit, value));
                // A field of n bytes holds 0 to 2^(8n) - 1: one byte ends at 255, so a wheel limit
                // of 900 needs two. The lower bound also catches a limit text that did not
                // convert, since Encoded makes that negative.
                QVERIFY2(encoded >= 0 && encoded < (qint64(1) << (8 * c.field->width)),
                         qPrintable(QString("%1 encodes as %2, beyond its %3-byte field of %4")
                                        .arg(LimitText(limit, value)).arg(encoded).arg(c.field->width).arg(c.command->name)));
            }

        PageRig rig;
        // Makes every other field valid, so that what happens to the write depends on the edit
        // under test alone.
        rig.apply(ValidFill());
        rig.edit(name)->setText(LimitText(limit, limit.max));
        QVERIFY2(!rig.red(name), qPrintable(rig.text(name)));
        for (const Carried &c : carried) {
            // Drops what an earlier round sent; otherwise the search below could find an old frame
            // of the same command.
            rig.sent.clear();
            // Write buttons start disabled and click() does nothing on a disabled button, so
            // without this line nothing would be sent and the test would fail for the wrong
            // reason.
            rig.button(c.button)->setEnabled(true);
            rig.button(c.button)->click();
            QString sent;
            // Each entry is the command's name, a blank and the payload in hex. One click can send
            // several commands, so the one that carries this field is picked by name.
            for (const QString &s : rig.sent)
                if (s.section(' ', 0, 0) == QLatin1String(c.command->name))
                    sent = s.section(' ', 1);
            QVERIFY2(!sent.isEmpty(), qPrintable(rig.titles().join(", ")));
            const QByteArray payload = basictest::Hex(sent.remove(' '));
            qint64 written = 0;
            // The low byte comes first in the frame, so the bytes are gathered from the highest
            // address down. For 84 03 the value goes from 0 to 3 and then to 3 * 256 + 132 = 900.
            for (int i = c.field->width - 1; i >= 0; --i)
                written = written << 8 | quint8(payload.at(c.field->offset + i));
            QCOMPARE(written, Encoded(*c.field, rig.text(name)));
        }
        // The smallest step that LimitText can show: 1 for integers, 0.1 with one decimal, 0.001
        // with three. A smaller one could be rounded back onto the limit and would then be valid.
        const double step = limit.kind == BasicTables::Kind::Integer ? 1.0 : std::pow(10.0, -limit.decimals);
        // With a lower limit of 0 the second value is negative, so a minus sign is tried as well.
        for (double past : {limit.max + step, limit.min - step}) {
            rig.edit(name)->setText(LimitText(limit, past));
            QVERIFY2(rig.red(name), qPrintable(rig.text(name)));
            rig.sent.clear();
            rig.boxes.boxes.clear();
            // The click has to reach the page's check; a disabled button would send nothing either
            // and would hide a missing check.
            rig.button(carried.first().button)->setEnabled(true);
            rig.button(carried.first().button)->click();
            QCOMPARE(rig.sent, QStringList());
            QCOMPARE(rig.titles(), QStringList{"Error"});
        }
    }

    // A red or empty field refuses its group's write with the group's warning and sends nothing;
    // the Write button stays on. A field of another group does not matter.
    void invalidGroupsAreRefused_data()
    {
        // Slots are given by name and called through the meta-object, as are the actions of
        // missingGuardsAreNamedOnce.
        QTest::addColumn<QString>("slot");
        // "name=text" fills an edit, and nothing after the "=" empties it. An entry without "="
        // sets a check box or a radio.
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QString>("warning"); // empty: the write goes out
        QTest::newRow("wheel 900") << "BikeSettingWriteClicked" << QStringList{"bike_wheel_Edit=900"} << "";
        QTest::newRow("wheel 901") << "BikeSettingWriteClicked" << QStringList{"bike_wheel_Edit=901"}
                                   << "Bike setting has error value";
        QTest::newRow("assistance default empty while in use")
            << "BikeSettingWriteClicked" << QStringList{"bike_AssistanceDefaultEdit="} << "Bike setting has error value";
        // The same empty edit as in the row above, accepted once the check box is ticked: the
        // value is then not in use.
        QTest::newRow("assistance default empty, last turn-on level used")
            << "BikeSettingWriteClicked" << QStringList{"bike_AssistanceDefaultEdit=", "check+"} << "";
        QTest::newRow("Rs empty") << "MotorSettingWriteClicked" << QStringList{"motor_Rs_Edit="}
                                  << "Motor setting has error value";
        QTest::newRow("Ls not a number") << "MotorSettingWriteClicked" << QStringList{"motor_Ls_Edit=nan"}
                                         << "Motor setting has error value";
        // Unlike Rs, these two may stay empty without blocking the group's write.
        QTest::newRow("Kt and Ke empty") << "MotorSettingWriteClicked"
                                         << QStringList{"motor_Kt_Edit=", "motor_Ke_Edit="} << "";
        QTest::newRow("over voltage red") << "CurrentSettingWriteClicked" << QStringList{"voltage_over_limit_Edit=95"}
                                          << "Current setting has error value";
        QTest::newRow("another group red") << "CurrentSettingWriteClicked" << QStringList{"bike_wheel_Edit=1"} << "";
        QTest::newRow("temperature empty") << "TemperatureSettingWriteClicked" << QStringList{"tem_mcu_red_ratio_Edit="}
                                           << "Temperature setting has error value";
        // 25 lies within the tool tip's 2~50 but not within the edit's own range, which ends at 5.
        QTest::newRow("flashing frequency 25") << "OutputSettingWriteClicked"
                                               << QStringList{"directionalLightFF_Edit=25"}
                                               << "Output setting has error value";
        QTest::newRow("brake current beyond the phase current") << "SnrSettingWriteClicked"
                                                                << QStringList{"snr_brake_Edit=11"}
                                                                << "SNR setting has error value";
        // The edit is not red here; the write itself has to ask for a value.
        QTest::newRow("odometer empty") << "BikeODOWriteClicked" << QStringList{"odo_Edit="} << "Bike ODO has error value";
        QTest::newRow("odometer 10000") << "BikeODOWriteClicked" << QStringList{"odo_Edit=10000"}
                                        << "Bike ODO has error value";
    }
    void invalidGroupsAreRefused()
    {
        QFETCH(QString, slot);
        QFETCH(QStringList, fields);
        QFETCH(QString, warning);
        PageRig rig;
        rig.apply(ValidFill());
        // Brings the page to the state after a read, with the Write buttons on. The row's fields
        // are applied afterwards, on top of a form that is valid as a whole.
        rig.page.ReadAllGroups();
        rig.apply(fields);
        // Forgets the commands of the reads, so that whatever is found below comes from the write.
        rig.sent.clear();
        rig.boxes.boxes.clear();
        // invokeMethod returns false when no slot has this name and signature, so a misspelt row
        // fails instead of passing as a silent refusal.
        QVERIFY(QMetaObject::invokeMethod(&rig.page, qPrintable(slot), Q_ARG(bool, false)));
        if (warning.isEmpty()) {
            QVERIFY(!rig.sent.isEmpty());
            // Just "Error" is ruled out, since an accepted write may show a box of another title.
            QVERIFY(!rig.titles().contains("Error"));
        } else {
            QCOMPARE(rig.sent, QStringList());
            QCOMPARE(rig.boxes.boxes.size(), 1);
            QCOMPARE(rig.boxes.boxes[0].title, QString("Error"));
            QCOMPARE(rig.boxes.boxes[0].text, warning);
        }
    }

    // Write all asks all six groups; one invalid group sends nothing at all.
    void writeAllNeedsEveryGroup()
    {
        PageRig rig;
        rig.apply(ValidFill());
        // The starting point has to pass, or the failure after the next change would prove nothing
        // about the temperature.
        QVERIFY(rig.page.CheckAllGroups());
        // The odometer is made invalid together with the temperature and stays so to the end. Once
        // 110 replaces 100 the check passes again, which shows that the odometer is not asked.
        rig.apply({"tem_motor_over_temp_Edit=100", "odo_Edit=10000"});
        QVERIFY(!rig.page.CheckAllGroups());
        rig.page.WriteAllGroups();
        QCOMPARE(rig.sent, QStringList());
        QCOMPARE(rig.titles(), QStringList{"Error"});
        QCOMPARE(rig.boxes.boxes[0].text, QString("Some value error"));
        // The odometer is no part of it.
        rig.apply({"tem_motor_over_temp_Edit=110"});
        QVERIFY(rig.page.CheckAllGroups());
    }

    // A page disabled as a whole (while disconnected) still checks its edits: an invalid value does
    // not pass because every edit is disabled with the page.
    void disabledPageStillChecks()
    {
        PageRig rig;
        rig.apply(ValidFill());
        rig.apply({"tem_motor_over_temp_Edit=100"});
        // Disabling a parent makes isEnabled() false for all its children. A check that leaves out
        // edits by isEnabled() would therefore skip every one of them and let the 100 pass.
        rig.page.setEnabled(false);
        QVERIFY(!rig.page.CheckAllGroups());
        rig.apply({"tem_motor_over_temp_Edit=110"});
        QVERIFY(rig.page.CheckAllGroups());
    }

    // A missing installation guard: nothing is sent and the setting is named once, also by Write
    // all, whatever the number of groups that need it.
    void missingGuardsAreNamedOnce_data()
    {
        QTest::addColumn<QString>("missing");
        QTest::addColumn<QString>("action");
        // The full settings key that the box must name; empty means that the write goes out
        // without any box.
        QTest::addColumn<QString>("setting");
        QTest::newRow("general, A1") << "write_general" << "BikeSettingWriteClicked" << "guards/write_general";
        QTest::newRow("general, A2 still goes") << "write_general" << "MotorSettingWriteClicked" << "";
        QTest::newRow("motor, A2") << "write_motor" << "MotorSettingWriteClicked" << "guards/write_motor";
        // Reads leave out only the motor-parameter requests that carry the guard.
        QTest::newRow("motor, A2 read, rest still read") << "write_motor" << "MotorSettingClicked" << "guards/write_motor";
        QTest::newRow("motor, read all, rest still read") << "write_motor" << "ReadAllGroups" << "guards/write_motor";
        QTest::newRow("general, write all") << "write_general" << "WriteAllGroups" << "guards/write_general";
        QTest::newRow("motor, write all") << "write_motor" << "WriteAllGroups" << "guards/write_motor";
        QTest::newRow("general, odometer") << "write_general" << "BikeODOWriteClicked" << "guards/write_general";
        // The default setting depends on two entries, the root code and the defaults guard; each
        // is taken away in a row of its own.
        QTest::newRow("root code, default setting") << "root_code" << "DefaultSettingClicked" << "access/root_code";
        QTest::newRow("defaults guard, default setting") << "defaults" << "DefaultSettingClicked" << "guards/defaults";
    }
    void missingGuardsAreNamedOnce()
    {
        QFETCH(QString, missing);
        QFETCH(QString, action);
        QFETCH(QString, setting);
        PageRig rig(testsupport::SettingsWithout(missing));
        // All fields are valid, the odometer included, so a refusal can come from the missing
        // entry alone.
        rig.apply(ValidFill());
        rig.apply({"odo_Edit=12"});
        // The two actions for all groups are called directly, without the bool argument that the
        // button slots take.
        if (action == "ReadAllGroups")
            rig.page.ReadAllGroups();
        else if (action == "WriteAllGroups")
            rig.page.WriteAllGroups();
        else
            QVERIFY(QMetaObject::invokeMethod(&rig.page, qPrintable(action), Q_ARG(bool, false)));
        if (setting.isEmpty()) {
            QVERIFY(!rig.sent.isEmpty());
            QVERIFY(rig.boxes.boxes.isEmpty());
            return;
        }
        if (QString(QTest::currentDataTag()).endsWith("rest still read")) {
            // More than one command proves that the reads went on past the ones left out.
            QVERIFY(rig.sent.size() > 1);
            for (const QString &frame : rig.sent)
                QVERIFY2(!frame.startsWith(QLatin1String("InitialRWMOTORParameter")), qPrintable(frame));
            // The box says what was left out, not that nothing went.
            QVERIFY2(rig.boxes.boxes.size() == 1 && rig.boxes.boxes[0].text.contains("motor parameters")
                         && !rig.boxes.boxes[0].text.contains("nothing was sent"),
                     qPrintable(rig.boxes.boxes.value(0).text));
        } else {
            QCOMPARE(rig.sent, QStringList());
        }
        // Comparing the whole list is what proves "once": a second box, from another group with
        // the same need, would make it longer.
        QCOMPARE(rig.titles(), QStringList{"Error"});
        QVERIFY2(rig.boxes.boxes[0].text.contains(setting), qPrintable(rig.boxes.boxes[0].text));
    }

    // In the VELK edition the brake regeneration current is hidden but still counts.
    void velkEditionHidesTheBrakeCurrent()
    {
        // Set before the rig is built, as the page hides the widgets while it is being set up.
        ProductName = "Torvane_VELK";
        PageRig rig;
        QVERIFY(rig.edit("snr_brake_Edit")->isHidden());
        QVERIFY(rig.find<QLabel>("label_116")->isHidden());
        QVERIFY(rig.find<QLabel>("label_117")->isHidden());
        rig.apply(ValidFill());
        // The user cannot see this edit, but its empty text still blocks the SNR write.
        rig.apply({"snr_brake_Edit="});
        rig.page.SnrSettingWriteClicked(false);
        QCOMPARE(rig.titles(), QStringList{"Error"});
        // This name merely begins with the edition's name. The brake current shows again, so the
        // edition has to match as a whole and not as a prefix.
        ProductName = "Torvane_VELKX";
        PageRig other;
        QVERIFY(!other.edit("snr_brake_Edit")->isHidden());
    }

    // A reset empties every field, checks the "Init" radios, turns the Write buttons off and
    // leaves the rows without an "Init" radio and the other buttons as they were.
    void resetPutsTheFormBack()
    {
        PageRig rig;
        rig.apply(ValidFill());
        // Moves the choices away from their starting state, in rows with an "Init" radio and in
        // rows without one, so that a reset that does nothing is noticed.
        rig.apply({"check+", "snr_torque_thun_Radio", "snr_dc_enable_Radio", "cadenceS2Radio", "autolearn_backward_radio",
                   "out_bms_ec_Radio", "motor_Kt_Edit=1.0", "autolearn_3_edit=6", "odo_Edit=5"});
        // Turns the Write buttons on; otherwise finding one off after the reset would say nothing.
        rig.page.ReadAllGroups();
        rig.page.ResetPage();
        // Looks for QLineEdit, the base class, so edits without limits are covered too.
        for (QLineEdit *e : rig.page.findChildren<QLineEdit *>())
            QVERIFY2(e->text().isEmpty(), qPrintable(e->objectName()));
        for (const char *name : {"bike_wheel_Edit", "voltage_phase_Edit", "snr_brake_Edit"})
            QVERIFY2(rig.red(name), name);
        QVERIFY(!rig.red("odo_Edit"));
        QVERIFY(!rig.find<QCheckBox>("bike_AssistanceDefaultCheck")->isChecked());
        QVERIFY(rig.edit("bike_AssistanceDefaultEdit")->isEnabled());
        // The first two are "Init" radios that replace the choices made above. The last three
        // belong to rows without one and keep what was chosen.
        for (const char *radio : {"snr_torque_disable_Radio", "out_bms_disable_Radio", "snr_dc_enable_Radio",
                                  "cadenceS2Radio", "autolearn_backward_radio"})
            QVERIFY2(rig.radio(radio)->isChecked(), radio);
        QVERIFY(!rig.button("snr_write_Btn")->isEnabled());
        QVERIFY(rig.button("odo_write_btn")->isEnabled());
        QVERIFY(rig.button("autolearn_btn")->isEnabled());
        QVERIFY(!rig.page.CheckAllGroups());
    }

    // Read buttons enable their Write button when the reads have been sent, before any answer.
    void readsEnableTheirWriteButton_data()
    {
        QTest::addColumn<QString>("slot");
        // Empty for A7, which has no Write button to enable.
        QTest::addColumn<QString>("write");
        QTest::addColumn<QStringList>("sent");
        QTest::newRow("A1") << "BikeSettingReadClicked" << "bike_write_Btn"
                            << QStringList{"InitialAskWheel", "InitialAskSpeedLimit", "InitialRDPeriodicalFrame",
                                           "InitialRDAssistSetting", "InitialOnLoadJudgeLimit", "InitialRDAssistDefault"};
        QTest::newRow("A3") << "CurrentSettingClicked" << "voltage_write_Btn"
                            << QStringList{"InitialVoltageOverLimit", "InitialVoltageUnderLimit", "InitialCurrentLimit"};
        QTest::newRow("A4") << "TemperatureSettingClicked" << "tem_write_Btn" << QStringList{"InitialLimitTemp"};
        QTest::newRow("A5") << "OutputSourceSettingClicked" << "out_write_btn"
                            << QStringList{"InitialOutputSource", "InitialWalkModeSetting", "InitialBoostModeSetting",
                                           "InitialHornSetting", "InitialTailLightSetting", "InitialHeadLightSetting",
                                           "InitialDayLightSetting", "InitialBMSCommunication"};
        // "InitialCurrentLimit" is read here as well as in A3, which is why reading all groups
        // sends it twice.
        QTest::newRow("A6") << "SnrSettingClicked" << "snr_write_Btn"
                            << QStringList{"InitialCurrentLimit", "InitialSNRInput", "InitialRDSpeedSensor",
                                           "InitialAutoRegen", "InitialDCInput"};
        QTest::newRow("A7") << "AutolearnReadClicked" << "" << QStringList{"InitialHallTable"};
    }
    void readsEnableTheirWriteButton()
    {
        QFETCH(QString, slot);
        QFETCH(QString, write);
        QFETCH(QStringList, sent);
        // A new page has its Write buttons off, so an enabled one below is the work of this read.
        // No answer is fed in between.
        PageRig rig;
        QVERIFY(QMetaObject::invokeMethod(&rig.page, qPrintable(slot), Q_ARG(bool, false)));
        QCOMPARE(rig.sent, sent);
        if (!write.isEmpty())
            QVERIFY(rig.button(write)->isEnabled());
    }

    // Read all: the controller's version, every read of the page once in group order
    // ("InitialCurrentLimit" twice), the motor-parameter request after A2, the hall table last;
    // then the six Write buttons are on.
    void readAllSendsEveryRead()
    {
        PageRig rig;
        rig.page.ReadAllGroups();
        QCOMPARE(rig.sent,
                 (QStringList{"Initial10FByte", "InitialAskWheel", "InitialAskSpeedLimit", "InitialRDPeriodicalFrame", "InitialRDAssistSetting",
                              "InitialOnLoadJudgeLimit", "InitialRDAssistDefault", "InitialMotorBasicSetting", "InitialRsLs",
                              "InitialRWMOTORParameter 00 03 01 72 00 00 00 00", "InitialVoltageOverLimit",
                              "InitialVoltageUnderLimit", "InitialCurrentLimit", "InitialLimitTemp", "InitialOutputSource",
                              "InitialWalkModeSetting", "InitialBoostModeSetting", "InitialHornSetting",
                              "InitialTailLightSetting", "InitialHeadLightSetting", "InitialDayLightSetting",
                              "InitialBMSCommunication", "InitialCurrentLimit", "InitialSNRInput", "InitialRDSpeedSensor",
                              "InitialAutoRegen", "InitialDCInput", "InitialHallTable"}));
        // One pause for each command sent, 28 of each here.
        QCOMPARE(rig.pauses.size(), rig.sent.size());
        for (const char *write : {"bike_write_Btn", "motor_write_Btn", "voltage_write_Btn", "tem_write_Btn",
                                  "out_write_btn", "snr_write_Btn"})
            QVERIFY2(rig.button(write)->isEnabled(), write);
    }

    // In the dual-controller mode every command carries the suffix.
    void secondControllerCommandsCarryTheSuffix()
    {
        // Set before the page is built and put back before the comparison: QCOMPARE leaves the
        // function when it fails, and a reset after it would then be skipped.
        BravikMode = true;
        PageRig rig;
        rig.apply(ValidFill());
        rig.page.TemperatureSettingClicked(false);
        rig.page.TemperatureSettingWriteClicked(false);
        rig.page.DefaultSettingClicked(false);
        BravikMode = false;
        // The suffix goes between the command's name and its payload. The payload is in hex, so 82
        // 6E 32 are 130, 110 and 50.
        QCOMPARE(rig.sent, (QStringList{"InitialLimitTemp-BRAVIK", "InitialWRLimitTempMotor-BRAVIK 82 6E 32 00 00 00 00 71",
                                        "InitialWRLimitTempMcu-BRAVIK 5A 50 32 00 00 00 00 71", "InitialRoot-BRAVIK",
                                        "InitialDefaultValue-BRAVIK"}));
    }
};

// Widgets need a QApplication, which this macro creates when the program is linked with Qt
// Widgets.
QTEST_MAIN(TestBasicValidation)
#include "tst_basicvalidation.moc"
