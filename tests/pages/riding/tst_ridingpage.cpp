// The riding-feel page on its own: reply decoding, sensor support and the absorbed torque-limit
// answer, the write payloads with their guards, validation, and the coupling of edits, sliders and
// charts as a user types (QTest::keyClicks, so that textEdited fires).
#include "RidingRig.h"

#include "Globals.h"
#include "RidingTables.h"

#include <QSignalSpy>
#include <QtCharts/QSplineSeries>
#include <QtTest>
#include <cmath>

using ridingtest::FillFromDemoBike;
using ridingtest::Hex;
using ridingtest::Rig;

namespace {
// The four C1 answers of the demo bike.
const char *TorqueLimit = "66 0E 9A 01 52 00 99 09"; // over 4.50, under 0.50, offset 0.10, full 3.00
// Each pair of bytes is a 16-bit count, low byte first, and 4095 counts are 5.0: 0x0A3D = 2621,
// and 2621 * 5 / 4095 = 3.20. Its over limit differs from the 4.50 of TorqueLimit, so a test that
// sends both can tell from the edit which answer was taken.
const char *OtherTorqueLimit = "3D 0A 7A 04 00 00 00 00"; // over 3.20, under 1.40

// Found by type through the object tree, so a LineEditLimit added to the page later joins these
// checks by itself. The order is that of the tree, not of the tables; callers that compare lists
// have to sort first.
QStringList AllEdits(const Rig &r)
{
    QStringList out;
    for (LineEditLimit *e : r.page.findChildren<LineEditLimit *>())
        out << e->objectName();
    return out;
}

// The text goes in at the cursor and nothing is cleared first, so two calls build one text: "1.02"
// and then "00" give "1.0200". Tests use this to stop just before a text is complete.
void Type(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    QTest::keyClicks(edit, text);
}

// Empties the edit with a key rather than clear(), so that the deletion too counts as an edit by
// the user. The page thus sees the empty text and each partial one on the way. With an empty text
// only the deletion happens.
void Retype(QLineEdit *edit, const QString &text)
{
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

// The write of each group, as its button calls it.
const char *WriteSlotOf(Riding::Group group)
{
    // There is no default, so that a compiler can warn when a group is added without its slot.
    // Voltage leaves the switch for the return below, which also gives the function a value on
    // that path.
    switch (group) {
    case Riding::Group::Torque: return "TorqueWriteClicked";
    case Riding::Group::Riding: return "RidingWriteClicked";
    case Riding::Group::Throttle: return "ThrottleWriteClicked";
    case Riding::Group::Brake: return "BrakeLWriteClicked";
    case Riding::Group::Voltage: break;
    }
    return "VoltageWriteBtnClicked";
}

// An edit's payload fields with the group and command that write them, found in the write tables.
struct Carried {
    // The two pointers refer to entries of the write tables, not to copies, so those entries must
    // outlive the Carried.
    Riding::Group group;
    const Riding::WriteCommand *command;
    const Riding::PayloadField *field;
};
// Goes through all five groups, because an edit may be carried by more than one field. The result
// is in group, command and field order, and empty if no write carries the edit, which
// limitsFitTheirFields treats as a failure.
QList<Carried> CarriedBy(Riding::EditOf edit)
{
    QList<Carried> out;
    for (Riding::Group g : {Riding::Group::Torque, Riding::Group::Riding, Riding::Group::Throttle, Riding::Group::Brake,
                            Riding::Group::Voltage})
        for (const Riding::WriteCommand &c : Riding::GroupWrites(g))
            for (const Riding::PayloadField &f : c.fields)
                if (f.edit == edit)
                    out.append({g, &c, &f});
    return out;
}

// A limit as the edit shows it.
QString LimitText(const Riding::LimitRow &row, double value)
{
    // The text has to have the form the edit itself would hold, since it is encoded and typed from
    // here: 3.2 with two decimals is "3.20", and an integer limit of 255 is "255" with no point.
    return row.decimals == Riding::IntegerLimit ? QString::number(qRound64(value)) : QString::number(value, 'f', row.decimals);
}
} // namespace

// Each private slot is a test, and a slot ending in _data supplies the rows of the test it is
// named after. A test builds its own Rig, so no page state passes from one to the next; what is
// global is put back in cleanup.
class TestRidingPage : public QObject
{
    Q_OBJECT
private slots:
    // QTest calls this after each test and each data row, also after a failed one. The rows that
    // set BravikMode leave it set, so without this step the mode would leak into whatever runs
    // next.
    void cleanup()
    {
        ResetProcessValues();
        Seams::ResetAll();
    }

    void initialState()
    {
        Rig r;
        QVERIFY(!r.ui.torque_write_btn->isEnabled());
        // C2 is the exception: its Write button is enabled before anything was read, and a reset
        // returns it to this state. The other four wait for a read or a sensor answer.
        QVERIFY(r.ui.riding_write_btn->isEnabled());
        QVERIFY(!r.ui.throttle_write_btn->isEnabled());
        QVERIFY(!r.ui.throttle_write_btn_2->isEnabled());
        QVERIFY(!r.ui.voltage_write_btn->isEnabled());
        // Every edit has its limits: empty is red.
        for (const QString &name : AllEdits(r))
            QVERIFY2(r.Red(name), qPrintable(name));
        // The tool tip is the range in force, written with the edit's own number of decimals, so
        // it also shows which limits an edit was given.
        QCOMPARE(r.Edit("voltageGain1Edit")->toolTip(), QString("0.0~25.5"));
        QCOMPARE(r.Edit("voltagePoint1Edit")->toolTip(), QString("20.0~60.0"));
        QCOMPARE(r.Edit("torque_overlimit_edit")->toolTip(), QString("3.20~5.00"));
        // Building the page must not talk to the controller; the first request comes from
        // EnterPage.
        QVERIFY(r.sent.isEmpty());

        // A page that is not loaded asks for the sensors only. The groups' values are left to an
        // explicit read.
        r.page.EnterPage();
        QCOMPARE(r.sent, QStringList{"InitialSNRInput"});
        r.page.SetBrakeGroupVisible(false);
        // isHidden looks at the widget's own hide flag, so the check holds whether or not the page
        // is on the screen. isVisible would also depend on the parents.
        QVERIFY(r.ui.throttleWidget_2->isHidden());
        r.page.SetBrakeGroupVisible(true);
        QVERIFY(!r.ui.throttleWidget_2->isHidden());
    }

    // Each answer's bytes as the edits show them. Every row runs twice: as the first controller's
    // answer, and in the second-controller mode as the second controller's (identifier + 0x1000),
    // which the router hands to this page in that mode and which must read the same.
    void decoding_data()
    {
        QTest::addColumn<bool>("second");
        QTest::addColumn<quint32>("id");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QStringList>("expected"); // objectName=text
        // The second row keeps data and expected texts and changes only the mode and the
        // identifier: 0x1A6 becomes 0x11A6.
        const auto row = [](const char *name, quint32 id, const QByteArray &data, const QStringList &expected) {
            QTest::addRow("%s", name) << false << id << data << expected;
            QTest::addRow("%s, second controller", name) << true << id + 0x1000u << data << expected;
        };
        // Counts are 16 bits, low byte first. The last four bytes are zero, and the edits then
        // read "0.00" instead of staying empty.
        row("torque limit", 0x1A6u, Hex(OtherTorqueLimit),
            {"torque_overlimit_edit=3.20", "torque_underlimit_edit=1.40", "torque_offset_edit=0.00",
             "torque_fullrange_edit=0.00"});
        row("torque limit, demo bike", 0x1A6u, Hex(TorqueLimit),
            {"torque_overlimit_edit=4.50", "torque_underlimit_edit=0.50", "torque_offset_edit=0.10",
             "torque_fullrange_edit=3.00"});
        // 0x0D70 = 3440 gives 4.20, 0x028F = 655 gives 0.80, 0x00A4 = 164 gives 0.20 and 0x0999 =
        // 2457 gives 3.00, each times 5 / 4095.
        row("throttle limit", 0x1A0u, Hex("70 0D 8F 02 A4 00 99 09"),
            {"throttle_overlimit_edit=4.20", "throttle_underlimit_edit=0.80", "throttle_offset_edit=0.20",
             "throttle_full_edit=3.00"});
        row("brake limit", 0x210u, Hex("70 0D 8F 02 A4 00 99 09"),
            {"throttle_overlimit_edit_2=4.20", "throttle_underlimit_edit_2=0.80", "throttle_offset_edit_2=0.20",
             "throttle_full_edit_2=3.00"});
        // The gain is the sixth byte alone. The 0C before it must reach no edit, which the
        // comparison of all edits proves; 255 is the largest value the byte holds.
        row("torque gain 255", 0x1A7u, Hex("00 00 00 00 0C FF"), {"torque_signalgain_edit=255"});
        row("throttle gain", 0x1A1u, Hex("00 00 00 00 00 64"), {"throttle_gain_edit=100"});
        row("brake gain", 0x211u, Hex("E1 02 00 00 00 32"), {"throttle_gain_edit_2=50"});
        // 0x03B6 = 950, in tenths.
        row("filter ratio", 0x1F8u, Hex("B6 03"), {"torque_filterratio_edit=95.0"});
        // A single byte in tenths: 0x32 = 50 is 5.0. The motor delay below is two bytes in
        // thousandths, 0x00C8 = 200.
        row("start speed 5.0", 0x171u, Hex("32"), {"riding_startspeed_edit=5.0"});
        row("motor delay", 0x16Fu, Hex("C8 00"), {"riding_motordelay_edit=0.200"});
        // Three scales in one answer: 0x2EE0 = 12000 ten-thousandths, 0x0023 = 35 ten-thousandths
        // and 0x0073 = 115 hundredths.
        row("riding fade", 0x16Bu, Hex("E0 2E 23 00 73 00"),
            {"riding_fadedivisor_edit=1.2000", "riding_fadetime_edit=0.0035", "riding_fadeswitch_edit=1.15"});
        // 0x047E = 1150 is the same 1.15 that the riding fade sends as 115. The two switch fields
        // must not share a scale.
        row("throttle divisor, switch in thousandths", 0x21Au, Hex("04 29 7E 04"),
            {"throttle_divisor_Edit=1.0500", "throttle_switch_Edit=1.15"});
        // All five values are in tenths, the points in two bytes and the rest in one. The texts
        // drop a trailing zero: 480 shows as "48", 481 as "48.1" and 0x1E = 30 as "3".
        row("voltage 480 and 481 counts", 0x175u, Hex("E0 01 E1 01 0A FF 1E"),
            {"voltagePoint1Edit=48", "voltagePoint2Edit=48.1", "voltageGain1Edit=1", "voltageGain2Edit=25.5",
             "voltageCurrentEdit=3"});
        // The data would be a valid limit answer, so only the identifier can keep it out of the
        // edits.
        row("unknown identifier", 0x215u, Hex("70 0D 8F 02 A4 00 99 09"), {});
    }
    void decoding()
    {
        QFETCH(bool, second);
        QFETCH(quint32, id);
        QFETCH(QByteArray, data);
        QFETCH(QStringList, expected);
        // Set before the Rig is built, so that the page has the mode from its construction on.
        BravikMode = second;
        Rig r;
        // The texts are recorded before the answer, so that the row's list is exact: an edit that
        // changes without being listed fails the row just as a listed one that does not.
        QStringList before;
        for (const QString &name : AllEdits(r))
            before << name + "=" + r.Text(name);
        r.page.GetResoveByte(ReplyRecord::Make(id, data));
        QStringList changed;
        for (const QString &name : AllEdits(r)) {
            const QString now = name + "=" + r.Text(name);
            if (!before.contains(now))
                changed << now;
        }
        // The edits come in tree order and the rows in the order of the answer's fields, so both
        // are sorted.
        changed.sort();
        expected.sort();
        QCOMPARE(changed, expected);
        QVERIFY(r.sent.isEmpty());
    }

    // The decoders also move the handles, sliders and charts.
    void decodingMovesTheSliders()
    {
        Rig r;
        // The marker must come first, since the window's two handles are placed relative to it
        // when the limit answer is decoded. 0x028F in the third and fourth byte is 655 counts,
        // about 0.80.
        r.Reply(0x1A8, "00 00 8F 02"); // marker 655 counts
        const float marker = 655 * 5.0f / 4095.0f;
        QCOMPARE(r.ui.torque_rangeslider->GetMarkerValue(), marker);
        r.Reply(0x1A6, TorqueLimit);
        RangeSlider *s = r.ui.torque_rangeslider;
        // The handles take the unrounded value, 4.5006 for 3686 counts, while the edit shows 4.50.
        QCOMPARE(s->SliderValue(2), float(3686 * 5.0 / 4095.0));
        QCOMPARE(s->SliderValue(1), float(410 * 5.0 / 4095.0));
        const double offset = 82 * 5.0 / 4095.0, full = 2457 * 5.0 / 4095.0;
        // Offset and full range are distances, not positions: handle 3 stands at 0.7998 + 0.1001 =
        // 0.8999 and handle 4 a further 3.0 up, at 3.8999.
        QCOMPARE(s->SliderValue(3), float(double(marker) + offset));
        QCOMPARE(s->SliderValue(4), float(double(marker) + offset + full));
        // The ranges hold the handles in order. The over limit moves between 3.2 and 5.0 and the
        // under limit stops at 1.4. The window's start lies between the marker and marker + full,
        // its end between marker + offset and the top of the scale.
        QCOMPARE(s->SliderMax(2), 5.0f);
        QCOMPARE(s->SliderMin(2), 3.2f);
        QCOMPARE(s->SliderMax(1), 1.4f);
        QCOMPARE(s->SliderMin(3), marker);
        QCOMPARE(s->SliderMax(3), float(double(marker) + full));
        QCOMPARE(s->SliderMin(4), float(double(marker) + offset));
        QCOMPARE(s->SliderMax(4), 5.0f);

        r.Reply(0x1F8, "B6 03");
        // The bar has its own scale: filterRatioTyping has 170 for 90.0 and 969 for 99.9, and 95.0
        // lies between them at 573.
        QCOMPARE(r.ui.torque_filter_bar->value(), 573);
        // Moving the bar writes the edit back, so the position has to convert to the same text
        // again. A rounding slip either way would show here as 94.9 or 95.1.
        QCOMPARE(r.Text("torque_filterratio_edit"), QString("95.0"));
        r.Reply(0x16B, "E0 2E 23 00 73 00");
        // The sliders are integers in the unit of the edit's last decimal: 1.2000 is 12000, 0.0035
        // is 35 and 1.15 is 115.
        QCOMPARE(r.ui.riding_divisor_slider->value(), 12000);
        QCOMPARE(r.ui.riding_fadetime_slider->value(), 35);
        QCOMPARE(r.ui.riding_switch_slider->value(), 115);
        QCOMPARE(r.ui.riding_fade_chartview->FadeSwitch(), 1.15);
        r.Reply(0x21A, "04 29 7E 04");
        QCOMPARE(r.ui.throttle_fade_slider->value(), 10500);
    }

    // Before any marker the window stands at offset and offset + full; a marker beyond the scale
    // hides it until the next limit answer.
    void markerBeyondTheScale()
    {
        Rig r;
        RangeSlider *s = r.ui.throttle_rangeslider;
        r.Reply(0x1A0, "70 0D 8F 02 A4 00 99 09");
        QCOMPARE(s->SliderValue(3), float(164 * 5.0 / 4095.0));
        // (164 + 2457) counts are about 3.20. The tolerance allows for the rounding of a sum made
        // in float.
        QVERIFY(qAbs(s->SliderValue(4) - float((164 + 2457) * 5.0 / 4095.0)) < 1e-6f);

        // 0x1000 = 4096 counts come to 5.0012, just above the scale's end at 5.0. The marker alone
        // changes nothing visible yet; the limit answer after it applies the rule.
        r.Reply(0x1A2, "00 00 00 10"); // 4096 counts
        r.Reply(0x1A0, "70 0D 8F 02 A4 00 99 09");
        QCOMPARE(r.Text("throttle_offset_edit"), QString("not support"));
        QCOMPARE(r.Text("throttle_full_edit"), QString("not support"));
        QVERIFY(!r.Edit("throttle_offset_edit")->isEnabled());
        QVERIFY(!s->SliderShown(3) && !s->SliderShown(4));
        // Only offset and full range depend on the marker, so the over and under limits are still
        // decoded.
        QCOMPARE(r.Text("throttle_overlimit_edit"), QString("4.20"));

        r.Reply(0x1A2, "00 00 FF 0F"); // 4095 counts: exactly 5.0, still present
        // A valid marker does not bring the handles back by itself. They return with the next
        // limit answer, which has the offset and full range to place them.
        QVERIFY(!s->SliderShown(3));
        r.Reply(0x1A0, "70 0D 8F 02 A4 00 99 09");
        QVERIFY(s->SliderShown(3) && s->SliderShown(4));
        // The "not support" text has to be replaced and the edit released again, red mark
        // included, or C1's counterpart here would stay unusable after one bad marker.
        QCOMPARE(r.Text("throttle_offset_edit"), QString("0.20"));
        QVERIFY(r.Edit("throttle_offset_edit")->isEnabled());
        QVERIFY(!r.Red("throttle_offset_edit"));
    }

    // A record is four identifier bytes, high byte first, followed by the data. A record too short
    // for its identifier must be dropped before any of its bytes is used.
    void shortRecordsAreIgnored()
    {
        Rig r;
        r.page.GetResoveByte(QByteArray());
        // Identifier 0x1A6 with seven data bytes, one short of the eight that the four limits
        // need. None of the four may be filled, not even those whose bytes are there.
        r.page.GetResoveByte(Hex("00 00 01 A6 66 0E 9A 01 52 00 99"));
        // A sensor answer without data must not be read as zeros, which would disable the groups.
        r.page.GetResoveByte(Hex("00 00 01 AF"));
        QVERIFY(r.Text("torque_overlimit_edit").isEmpty());
        QVERIFY(!r.page.IsThrottleDisabled());
    }

    // A full read: one of the two torque-limit answers fills C1 (the second), all Write buttons end
    // enabled. The answers are handled after the read has returned, as the queued router delivers them.
    void fullReadAbsorbsOneTorqueLimit()
    {
        Rig r;
        r.page.ReadAllGroups();
        QCOMPARE(r.sent.size(), 18);
        // The limits are asked once for C1 and once for C2, whose own read includes the same
        // request. That is why two answers come and one has to be skipped.
        QCOMPARE(r.sent.count("InitialTSLimit"), 2);
        QVERIFY(r.page.IsLoaded());
        QVERIFY(r.page.IsSkippingNextTSLimit());
        // The torque group may be written only once the sensor answer has confirmed the sensor, so
        // its button lags behind the read.
        QVERIFY(!r.ui.torque_write_btn->isEnabled());

        r.Reply(0x1AF, "01 04 01 02");
        QVERIFY(r.ui.torque_write_btn->isEnabled());
        QVERIFY(!r.page.IsReadPending());
        // A marker between the sensor answer and the limits must not use up the skip.
        r.Reply(0x1A8, "00 00 8F 02");
        // The two limit answers carry different values, so an edit still empty here shows that the
        // first was skipped, and 4.50 below that the second was decoded.
        r.Reply(0x1A6, OtherTorqueLimit); // absorbed
        QVERIFY(r.Text("torque_overlimit_edit").isEmpty());
        QVERIFY(!r.page.IsSkippingNextTSLimit());
        r.Reply(0x1A6, TorqueLimit);
        QCOMPARE(r.Text("torque_overlimit_edit"), QString("4.50"));
        for (QPushButton *b : {r.ui.torque_write_btn, r.ui.riding_write_btn, r.ui.throttle_write_btn,
                               r.ui.throttle_write_btn_2, r.ui.voltage_write_btn})
            QVERIFY(b->isEnabled());
    }

    // Without a torque sensor the C1 and C2 edits read "not support" but for the start speed.
    void fullReadWithoutTorqueSensor()
    {
        Rig r;
        r.page.ReadAllGroups();
        // The second byte is 00 here, against 04 in the answers with a torque sensor.
        r.Reply(0x1AF, "01 00 01 02");
        QVERIFY(r.page.IsTorqueDisabled());
        for (const char *name : {"torque_overlimit_edit", "torque_filterratio_edit", "torque_signalgain_edit",
                                 "riding_motordelay_edit", "riding_fadedivisor_edit", "riding_fadetime_edit",
                                 "riding_fadeswitch_edit"}) {
            QCOMPARE(r.Text(name), QString("not support"));
            // Read-only matters beyond typing: the check before a write passes over a read-only
            // "not support" edit, which lets the rest of the group be sent.
            QVERIFY(r.Edit(name)->isReadOnly());
            QVERIFY(!r.Edit(name)->isEnabled());
        }
        QVERIFY(r.Text("riding_startspeed_edit").isEmpty());
        QVERIFY(!r.Edit("riding_startspeed_edit")->isReadOnly());
        QVERIFY(!r.ui.torque_write_btn->isEnabled());
        QVERIFY(!r.ui.torque_filter_bar->isEnabled());
        QVERIFY(!r.ui.riding_divisor_slider->isEnabled());
        QVERIFY(!r.ui.riding_fadetime_slider->isEnabled());
        QVERIFY(!r.ui.riding_switch_slider->isEnabled());
        QVERIFY(!r.ui.torque_rangeslider->IsSliderEnabled());

        // Two answers, because one alone could have been skipped by the full read's rule and would
        // prove nothing about the unsupported group.
        r.Reply(0x1A6, TorqueLimit);
        r.Reply(0x1A6, TorqueLimit);
        r.Reply(0x1F8, "B6 03");
        r.Reply(0x16F, "C8 00");
        r.Reply(0x16B, "E0 2E 23 00 73 00");
        QCOMPARE(r.Text("torque_overlimit_edit"), QString("not support"));
        QCOMPARE(r.Text("riding_fadetime_edit"), QString("not support"));
        // Dropped before the absorption rule: the flag waits for a supported answer.
        QVERIFY(r.page.IsSkippingNextTSLimit());
        // The marker is taken even without support, unlike the limits.
        r.Reply(0x1A8, "00 00 8F 02");
        QCOMPARE(r.ui.torque_rangeslider->GetMarkerValue(), 655 * 5.0f / 4095.0f);
        r.Reply(0x171, "14");
        QCOMPARE(r.Text("riding_startspeed_edit"), QString("2.0"));

        // A C2 write still sends the start speed, and only it.
        r.sent.clear();
        // 0x14 = 20 is the 2.0 just read, and 71 the guard in the last byte. The other C2 commands
        // have a "not support" text to encode and are left out, with no error box.
        r.page.RidingWriteClicked();
        QCOMPARE(r.boxes.boxes.size(), 0);
        QCOMPARE(r.Writes(), QStringList{"InitialWRMotorStartSpeed:14 00 00 00 00 00 00 71"});
    }

    // The rows differ only in the fourth byte, the brake kind. Only 2 counts as supported; 3 is
    // there to show that the rule is equality and not a minimum.
    void brakeKind_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("supported");
        QTest::addRow("kind 2") << Hex("01 04 01 02") << true;
        QTest::addRow("kind 1") << Hex("01 04 01 01") << false;
        QTest::addRow("kind 3") << Hex("01 04 01 03") << false;
        QTest::addRow("kind 0") << Hex("01 04 01 00") << false;
    }
    void brakeKind()
    {
        QFETCH(QByteArray, answer);
        QFETCH(bool, supported);
        Rig r;
        r.page.BrakeLReadClicked();
        QCOMPARE(r.sent, (QStringList{"InitialSNRInput", "InitialBrakeRValue2", "InitialBrakeRLimit", "InitialBrakeRValue1"}));
        // The read itself enables the button, ahead of any answer. The sensor answer then takes it
        // away if the kind is not supported.
        QVERIFY(r.ui.throttle_write_btn_2->isEnabled());
        r.page.GetResoveByte(ReplyRecord::Make(0x1AF, answer));
        QCOMPARE(r.page.IsBrakeDisabled(), !supported);
        QCOMPARE(r.Text("throttle_overlimit_edit_2") == "not support", !supported);
        QCOMPARE(r.ui.throttle_write_btn_2->isEnabled(), supported);
        QCOMPARE(r.ui.throttle_rangeslider_2->IsSliderEnabled(), supported);
        // The brake marker is ignored while its group is unsupported.
        r.Reply(0x212, "00 00 E1 02");
        // 0x02E1 = 737 counts would be 0.90, so a marker above zero means that the answer was
        // used.
        QCOMPARE(r.ui.throttle_rangeslider_2->GetMarkerValue() > 0.0f, supported);
    }

    // A C2 read while the torque sensor is there: its torque-limit answer leaves C1 as it was.
    void ridingReadKeepsTorqueWindow()
    {
        Rig r;
        // A full read with both limit answers first, to fill C1 and to spend the skip that the
        // full read had set. The C2 read below therefore has to set its own.
        r.page.ReadAllGroups();
        r.Reply(0x1AF, "01 04 01 02");
        r.Reply(0x1A6, TorqueLimit);
        r.Reply(0x1A6, TorqueLimit);
        QCOMPARE(r.Text("torque_overlimit_edit"), QString("4.50"));
        r.sent.clear();
        r.page.RidingReadClicked();
        // The order is part of the check: the sensors are asked first, so that support is known
        // before the C2 answers arrive.
        QCOMPARE(r.sent, (QStringList{"InitialSNRInput", "InitialMotorStartSpeed", "InitialMotorDelay", "InitialTSValue2",
                                      "InitialTSLimit", "InitialRidingFade"}));
        r.Reply(0x1AF, "01 04 01 02");
        r.Reply(0x1A6, OtherTorqueLimit);
        // Decoded, the answer would have put 3.20 here.
        QCOMPARE(r.Text("torque_overlimit_edit"), QString("4.50"));
        // The C2 edits were emptied for the new answers; C1 kept its texts.
        QVERIFY(r.Text("riding_fadetime_edit").isEmpty());
    }

    void enterPageWithoutThrottle()
    {
        Rig r;
        r.page.EnterPage();
        QCOMPARE(r.sent, QStringList{"InitialSNRInput"});
        r.Reply(0x1AF, "00 04 00 02");
        QVERIFY(r.page.IsThrottleDisabled());
        // The fade edits of C3 belong to the throttle group too and are marked together with its
        // limits.
        for (const char *name : {"throttle_overlimit_edit", "throttle_switch_Edit", "throttle_divisor_Edit"})
            QCOMPARE(r.Text(name), QString("not support"));
        QVERIFY(!r.ui.throttle_write_btn->isEnabled());
        // C1 and C2 stay as they are: no read of theirs was pending.
        QVERIFY(r.Text("torque_overlimit_edit").isEmpty());
        QVERIFY(!r.Edit("torque_overlimit_edit")->isReadOnly());
        r.Reply(0x1A0, "70 0D 8F 02 A4 00 99 09");
        // The limit answer must not overwrite the mark, or the group would look usable without its
        // sensor.
        QCOMPARE(r.Text("throttle_overlimit_edit"), QString("not support"));
        // The throttle marker is taken all the same.
        r.Reply(0x1A2, "00 00 B8 02");
        // 0x02B8 = 696 counts are about 0.85.
        QVERIFY(r.ui.throttle_rangeslider->GetMarkerValue() > 0.8f);

        // Loaded, the page asks nothing on entering.
        r.page.ReadAllGroups();
        r.sent.clear();
        r.page.EnterPage();
        QVERIFY(r.sent.isEmpty());
    }

    void resetAfterNotSupport()
    {
        Rig r;
        r.page.ReadAllGroups();
        r.Reply(0x1AF, "00 00 00 00");
        // Gives the start speed a real text, so that the reset is seen to clear both kinds of
        // content: values and "not support".
        r.Reply(0x171, "14");
        r.page.ResetPage();
        QVERIFY(!r.page.IsLoaded());
        for (const QString &name : AllEdits(r)) {
            QVERIFY2(r.Text(name).isEmpty(), qPrintable(name));
            // Read-only and disabled states have to be undone as well as the texts. Each edit is
            // then empty and red, as on a new page.
            QVERIFY(!r.Edit(name)->isReadOnly());
            QVERIFY(r.Edit(name)->isEnabled());
            QVERIFY(r.Red(name));
        }
        QVERIFY(!r.ui.voltage_write_btn->isEnabled());
        QVERIFY(r.ui.riding_write_btn->isEnabled());
        // The disabled flags hold until the next sensor answer.
        QVERIFY(r.page.IsThrottleDisabled());
        // The kept flag still drops the throttle answer. The edit stays empty because the reset
        // removed the mark and only a sensor answer sets it again.
        r.Reply(0x1A0, "70 0D 8F 02 A4 00 99 09");
        QVERIFY(r.Text("throttle_overlimit_edit").isEmpty());
    }

    // Each group's payloads, with the guard in byte 7, from the edits' texts. Every row runs twice:
    // in the second-controller mode the same payloads go out under the names with "-BRAVIK".
    void payloads_data()
    {
        QTest::addColumn<bool>("second");
        QTest::addColumn<QString>("slot");
        QTest::addColumn<QStringList>("texts"); // objectName=text
        QTest::addColumn<QStringList>("writes");
        // A write is recorded as name, colon, payload. The suffix goes between the name and the
        // colon, and the payload is carried over unchanged.
        const auto row = [](const char *name, const QString &slot, const QStringList &texts,
                            const QStringList &writes) {
            QTest::addRow("%s", name) << false << slot << texts << writes;
            QStringList suffixed;
            for (const QString &w : writes)
                suffixed << w.section(':', 0, 0) + "-BRAVIK:" + w.section(':', 1);
            QTest::addRow("%s, second controller", name) << true << slot << texts << suffixed;
        };
        // Limits are cut down to whole counts: 3.20 * 4095 / 5 = 2620.8 becomes 2620 = 0x0A3C, and
        // 0.10 gives 81.9 and so 0x51. An answer's 3.20 may thus go back one count lower. The
        // filter ratio, 950 = 0x03B6, has a guard of its own, 75 instead of 71.
        row("C1", "TorqueWriteClicked",
            {"torque_overlimit_edit=3.20", "torque_underlimit_edit=1.40", "torque_offset_edit=0.10",
             "torque_fullrange_edit=3.00", "torque_signalgain_edit=255", "torque_filterratio_edit=95.0"},
            {"InitialWRTSLimit1:3c 0a 7a 04 00 00 00 71", "InitialWRTSLimit2:51 00 99 09 ff 00 00 71",
             "InitialWRTSFilterSetting:b6 03 00 00 00 00 00 75"});
        // One field that does not convert drops its whole command: InitialWRTSLimit2 is missing,
        // and the gain with it. The others still go out. 5.00 is 4095 = 0x0FFF, the top of the
        // scale, and 99.9 is 999 = 0x03E7.
        row("C1 with the window unsupported", "TorqueWriteClicked",
            {"torque_overlimit_edit=5.00", "torque_underlimit_edit=0.00", "torque_offset_edit=not support",
             "torque_fullrange_edit=not support", "torque_signalgain_edit=0", "torque_filterratio_edit=99.9"},
            {"InitialWRTSLimit1:ff 0f 00 00 00 00 00 71", "InitialWRTSFilterSetting:e7 03 00 00 00 00 00 75"});
        // 1.15 * 100 falls just short of 115 in binary floating point, so cutting off would send
        // 114 = 0x72. Rounding sends 0x73. 1.0200 is 10200 = 0x27D8.
        row("C2: fade rounds to nearest", "RidingWriteClicked",
            {"riding_startspeed_edit=5.0", "riding_motordelay_edit=0.200", "riding_fadedivisor_edit=1.0200",
             "riding_fadetime_edit=0.0035", "riding_fadeswitch_edit=1.15"},
            {"InitialWRMotorStartSpeed:32 00 00 00 00 00 00 71", "InitialWRMotorDelay:c8 00 00 00 00 00 00 71",
             "InitialWRRidingFade:d8 27 23 00 73 00 00 71"});
        // 10010 is 0x271A; one unit low would be 0x2719. The switch goes out in thousandths, 1150
        // = 0x047E, as it is read.
        row("C3: 1.0010 is 10010", "ThrottleWriteClicked",
            {"throttle_overlimit_edit=4.20", "throttle_underlimit_edit=0.80", "throttle_offset_edit=0.20",
             "throttle_full_edit=3.00", "throttle_gain_edit=100", "throttle_divisor_Edit=1.0010",
             "throttle_switch_Edit=1.15"},
            {"InitialWRThrottleLimit1:6f 0d 8f 02 00 00 00 71", "InitialWRThrottleLimit2:a3 00 99 09 64 00 00 71",
             "InitialWRThrottleDivisor:1a 27 7e 04 00 00 00 71"});
        // Values that do not fall on a whole count: 0.29 gives 237.51 and is sent as 237 = 0xED,
        // 1.22 gives 999.18 and is sent as 999 = 0x03E7.
        row("C4", "BrakeLWriteClicked",
            {"throttle_overlimit_edit_2=3.20", "throttle_underlimit_edit_2=0.29", "throttle_offset_edit_2=1.22",
             "throttle_full_edit_2=0.00", "throttle_gain_edit_2=7"},
            {"InitialWRBrakeRLimit1:3c 0a ed 00 00 00 00 71", "InitialWRBrakeRLimit2:e7 03 00 00 07 00 00 71"});
        // Point 2 is set first because its value becomes the lower limit of point 1. The payload
        // has point 1 first: 520 = 0x0208, then 480 = 0x01E0. A text without decimals, "48", is
        // accepted like "48.0".
        row("C5", "VoltageWriteBtnClicked",
            {"voltagePoint2Edit=48", "voltagePoint1Edit=52.0", "voltageGain1Edit=1.0", "voltageGain2Edit=25.5",
             "voltageCurrentEdit=3"},
            {"InitialWRVoltageRegulation:08 02 e0 01 0a ff 1e 71"});
    }
    void payloads()
    {
        QFETCH(bool, second);
        QFETCH(QString, slot);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, writes);
        BravikMode = second;
        Rig r;
        for (const QString &t : texts)
            r.Edit(t.section('=', 0, 0))->setText(t.section('=', 1));
        // A "not support" edit that is not read-only (the unsupported window) passes the check.
        QVERIFY(QMetaObject::invokeMethod(&r.page, qPrintable(slot), Q_ARG(bool, false)));
        QCOMPARE(r.boxes.Texts(), QStringList());
        QCOMPARE(r.Writes(), writes);
    }

    // The writers themselves skip what does not convert and try the next command.
    void writersSkipWhatDoesNotConvert()
    {
        // The writers are called directly, past the validation that the buttons run first, so they
        // must cope with any text themselves.
        Rig r;
        r.Edit("voltagePoint1Edit")->setText("52.0");
        r.Edit("voltagePoint2Edit")->setText("48.0");
        r.Edit("voltageGain1Edit")->setText("1.0");
        r.Edit("voltageGain2Edit")->setText("2.0");
        r.page.WriteVoltageGroup(); // the current is empty
        QVERIFY(r.sent.isEmpty());

        // Qt converts "nan" and "inf" to doubles without an error, so a successful conversion is
        // not enough; such values have to be held back as well.
        r.Edit("torque_overlimit_edit")->setText("nan");
        r.Edit("torque_underlimit_edit")->setText("1.00");
        r.Edit("torque_offset_edit")->setText("0.10");
        r.Edit("torque_fullrange_edit")->setText("3.00");
        r.Edit("torque_signalgain_edit")->setText("x");
        r.Edit("torque_filterratio_edit")->setText("inf");
        r.page.WriteTorqueGroup();
        // The first command falls to "nan" and the third to "inf". The second is still sent, and
        // the gain "x" does not hold it back but goes out as 00.
        QCOMPARE(r.Writes(), QStringList{"InitialWRTSLimit2:51 00 99 09 00 00 00 71"});
    }

    // Table-wide, from the limit and write tables: each edit's limits, encoded as the write that
    // carries the edit encodes them, fit the payload field they are written into; the upper limit
    // goes out whole in that field; the first value past either limit is red and its group's write
    // sends nothing.
    void limitsFitTheirFields_data()
    {
        QTest::addColumn<int>("row");
        Rig r;
        // The rows come from the limit table, so a new entry is tested without a change here. Only
        // the index is passed, as an int needs no registration as a data type.
        for (int i = 0; i < Riding::Limits().size(); ++i)
            QTest::newRow(qPrintable((r.ui.*Riding::Limits().at(i).edit)->objectName())) << i;
    }
    void limitsFitTheirFields()
    {
        QFETCH(int, row);
        const Riding::LimitRow &limit = Riding::Limits().at(row);
        const QList<Carried> carried = CarriedBy(limit.edit);
        // Without this check an edit missing from the write tables would pass the loop below
        // without a single comparison.
        QVERIFY2(!carried.isEmpty(), "an edit with limits that no write carries");
        for (const Carried &c : carried)
            for (double value : {limit.min, limit.max}) {
                // The limit is encoded from its text, as a typed value would be, so that rounding
                // to the edit's decimals is part of what is tested.
                const std::optional<qint64> encoded = Riding::EncodeField(*c.field, LimitText(limit, value));
                QVERIFY(encoded);
                // A field of n bytes holds 0 to 256^n - 1. For the one-byte gain 255 fits, while
                // 256 would lose its ninth bit and arrive as 0.
                QVERIFY2(*encoded >= 0 && *encoded < (qint64(1) << (8 * c.field->width)),
                         qPrintable(QString("%1 encodes as %2, beyond its %3-byte field of %4")
                                        .arg(LimitText(limit, value)).arg(*encoded).arg(c.field->width).arg(c.command->command)));
            }

        Rig r;
        // The group is checked as a whole before a write, so all its other edits need valid
        // values; otherwise the write would be refused for a reason unrelated to this limit.
        FillFromDemoBike(r);
        LineEditLimit *edit = r.ui.*limit.edit;
        // One unit of the last decimal shown, the smallest step that can be typed past a limit:
        // 0.01 for two decimals, 1 for an integer.
        const double step = limit.decimals == Riding::IntegerLimit ? 1.0 : std::pow(10.0, -limit.decimals);
        // Point 2 may not lie above point 1: at point 2's upper limit, point 1 stands there too.
        if (limit.edit == &Riding::Form::voltagePoint2Edit)
            r.ui.voltagePoint1Edit->setText(LimitText(limit, limit.max));
        edit->setText(LimitText(limit, limit.max));
        for (const Carried &c : carried) {
            r.sent.clear();
            QVERIFY(QMetaObject::invokeMethod(&r.page, WriteSlotOf(c.group), Q_ARG(bool, false)));
            QString sent;
            // A group may send several commands; only the payload of the one that carries this
            // edit is wanted.
            for (const QString &w : r.Writes())
                if (w.section(':', 0, 0) == QLatin1String(c.command->command))
                    sent = w.section(':', 1);
            // If the write was refused, the message shows the texts of the boxes, which name the
            // group at fault.
            QVERIFY2(!sent.isEmpty(), qPrintable(r.boxes.Texts().join(", ")));
            const QByteArray payload = Hex(sent.toLatin1().replace(' ', ""));
            qint64 written = 0;
            // Low byte first, so the bytes are joined from the last to the first: 3c 0a gives 0x0A
            // and then 0x0A3C.
            for (int i = c.field->width - 1; i >= 0; --i)
                written = written << 8 | quint8(payload.at(c.field->offset + i));
            QCOMPARE(written, *Riding::EncodeField(*c.field, edit->text()));
        }
        // Both sides are tried, since a value below the minimum could wrap in an unsigned field
        // just as one above the maximum does.
        for (double past : {limit.max + step, limit.min - step}) {
            edit->setText(LimitText(limit, past));
            QVERIFY2(r.Red(edit->objectName()), qPrintable(edit->text()));
            r.sent.clear();
            r.boxes.boxes.clear();
            // One group is enough here: the limits belong to the edit, not to the command that
            // carries it.
            QVERIFY(QMetaObject::invokeMethod(&r.page, WriteSlotOf(carried.first().group), Q_ARG(bool, false)));
            QCOMPARE(r.Writes(), QStringList());
            QCOMPARE(r.boxes.Titles(), QStringList{"Error"});
        }
    }

    void invalidGroupSendsNothing_data()
    {
        QTest::addColumn<QString>("slot");
        QTest::addColumn<QString>("message");
        QTest::addRow("C1") << "TorqueWriteClicked" << "Torque has error value";
        QTest::addRow("C2") << "RidingWriteClicked" << "Riding has error value";
        QTest::addRow("C3") << "ThrottleWriteClicked" << "Throttle has error value";
        QTest::addRow("C4") << "BrakeLWriteClicked" << "Brake has error value";
        QTest::addRow("C5") << "VoltageWriteBtnClicked" << "Voltage has error value";
    }
    void invalidGroupSendsNothing()
    {
        QFETCH(QString, slot);
        QFETCH(QString, message);
        Rig r;
        // The read leaves the edits empty and the answer marks all sensors as present, so no edit
        // escapes the check by being read-only.
        r.page.ReadAllGroups();
        r.Reply(0x1AF, "01 04 01 02");
        r.sent.clear();
        QVERIFY(QMetaObject::invokeMethod(&r.page, qPrintable(slot), Q_ARG(bool, false)));
        QVERIFY(r.sent.isEmpty());
        QCOMPARE(r.boxes.Titles(), QStringList{"Error"});
        QCOMPARE(r.boxes.Texts(), QStringList{message});
        QVERIFY(r.boxes.boxes.at(0).hasParent);
        // A click on Write has to be answered by a visible refusal over the page's own window,
        // with nothing to choose.
        QCOMPARE(r.boxes.boxes.at(0).icon, QMessageBox::Warning);
        QCOMPARE(r.boxes.boxes.at(0).buttons, QStringList{"OK"});
    }

    // Write all checks every group as its Write button does: one box, nothing sent. Valid, it writes
    // C1 to C5 without touching any button.
    void writeAll()
    {
        Rig r;
        const QStringList texts = {
            "torque_overlimit_edit=4.50", "torque_underlimit_edit=0.50", "torque_offset_edit=0.10",
            "torque_fullrange_edit=3.00", "torque_signalgain_edit=100", "torque_filterratio_edit=95.0",
            "riding_startspeed_edit=2.0", "riding_motordelay_edit=0.200", "riding_fadedivisor_edit=1.2000",
            "riding_fadetime_edit=0.0035", "riding_fadeswitch_edit=1.15", "throttle_overlimit_edit=4.20",
            "throttle_underlimit_edit=0.80", "throttle_offset_edit=0.20", "throttle_full_edit=3.00",
            "throttle_gain_edit=100", "throttle_divisor_Edit=1.0500", "throttle_switch_Edit=1.15",
            "throttle_overlimit_edit_2=4.20", "throttle_underlimit_edit_2=0.80", "throttle_offset_edit_2=0.20",
            "throttle_full_edit_2=3.00", "throttle_gain_edit_2=100", "voltagePoint2Edit=48.0",
            "voltagePoint1Edit=52.0", "voltageGain1Edit=1.0", "voltageGain2Edit=2.0", "voltageCurrentEdit=3.0"};
        for (const QString &t : texts)
            r.Edit(t.section('=', 0, 0))->setText(t.section('=', 1));
        // Two groups are made invalid in different ways, one by range and one by an empty text.
        // Both must appear in the one box, in the order of the groups.
        r.Edit("throttle_gain_edit_2")->setText("256"); // would wrap to 0 in its byte
        r.Edit("riding_startspeed_edit")->setText("");
        r.page.WriteAllGroups();
        // The valid groups are held back too: a partial write would leave the controller with a
        // mix of old and new settings.
        QVERIFY(r.sent.isEmpty());
        QCOMPARE(r.boxes.Titles(), QStringList{"Error"});
        QCOMPARE(r.boxes.Texts(), QStringList{"Riding has error value\nBrake has error value"});

        r.boxes.boxes.clear();
        r.Edit("throttle_gain_edit_2")->setText("255");
        r.Edit("riding_startspeed_edit")->setText("2.0");
        // The button is disabled on a new page, so it is enabled by hand to see whether Write all
        // changes it.
        r.ui.torque_write_btn->setEnabled(true);
        r.page.WriteAllGroups();
        QVERIFY(r.boxes.boxes.isEmpty());
        QStringList names;
        for (const QString &w : r.Writes())
            names << w.section(':', 0, 0);
        // Groups follow one another from C1 to C5 and the commands keep their order within each,
        // twelve in all.
        QCOMPARE(names, (QStringList{"InitialWRTSLimit1", "InitialWRTSLimit2", "InitialWRTSFilterSetting",
                                     "InitialWRMotorStartSpeed", "InitialWRMotorDelay", "InitialWRRidingFade",
                                     "InitialWRThrottleLimit1", "InitialWRThrottleLimit2", "InitialWRThrottleDivisor",
                                     "InitialWRBrakeRLimit1", "InitialWRBrakeRLimit2", "InitialWRVoltageRegulation"}));
        QVERIFY(r.ui.torque_write_btn->isEnabled());
    }

    // Without a write guard nothing is sent and the missing setting is named.
    void missingGuard_data()
    {
        QTest::addColumn<QString>("without");
        QTest::addColumn<QString>("slot");
        QTest::addRow("general, C2") << "write_general" << "RidingWriteClicked";
        QTest::addRow("filter ratio, C1") << "write_filter_ratio" << "TorqueWriteClicked";
        // Only C1's filter command needs this guard, yet no other command of any group may go out
        // either. The guards have to be looked up before the first send.
        QTest::addRow("filter ratio, write all") << "write_filter_ratio" << "WriteAllGroups";
    }
    void missingGuard()
    {
        QFETCH(QString, without);
        QFETCH(QString, slot);
        // The settings lack just the one guard named by the row, so the message has only that name
        // to give.
        Rig r(testsupport::SettingsWithout(without));
        for (const char *t : {"torque_overlimit_edit=4.50", "torque_underlimit_edit=0.50", "torque_offset_edit=0.10",
                              "torque_fullrange_edit=3.00", "torque_signalgain_edit=100", "torque_filterratio_edit=95.0",
                              "riding_startspeed_edit=2.0", "riding_motordelay_edit=0.200",
                              "riding_fadedivisor_edit=1.2000", "riding_fadetime_edit=0.0035",
                              "riding_fadeswitch_edit=1.15"}) {
            const QString s = QString::fromLatin1(t);
            r.Edit(s.section('=', 0, 0))->setText(s.section('=', 1));
        }
        // C3 to C5 unsupported (read-only), so that Write all passes its check.
        r.page.EnableThrottleGroup(false);
        r.page.EnableBrakeGroup(false);
        // 25 lies within the range of all five edits, and two equal points are allowed, since
        // point 1 only may not be lower than point 2.
        for (const char *name : {"voltagePoint2Edit", "voltagePoint1Edit", "voltageGain1Edit", "voltageGain2Edit",
                                 "voltageCurrentEdit"})
            r.Edit(name)->setText("25");
        r.ui.torque_write_btn->setEnabled(true);
        // WriteAllGroups is called directly because it takes no click argument, unlike the slots
        // of the buttons.
        if (slot == "WriteAllGroups")
            r.page.WriteAllGroups();
        else
            QVERIFY(QMetaObject::invokeMethod(&r.page, qPrintable(slot), Q_ARG(bool, false)));
        QVERIFY(r.sent.isEmpty());
        QCOMPARE(r.boxes.Titles(), QStringList{"Error"});
        QVERIFY2(r.boxes.Texts().at(0).contains(without), qPrintable(r.boxes.Texts().at(0)));
        // A write that did not take place leaves its button enabled, so that it can be tried
        // again.
        QVERIFY(r.ui.torque_write_btn->isEnabled());
    }

    void writeButtonsAfterSuccess()
    {
        Rig r;
        for (const char *name : {"voltagePoint2Edit", "voltagePoint1Edit", "voltageGain1Edit", "voltageGain2Edit",
                                 "voltageCurrentEdit"})
            r.Edit(name)->setText("25");
        r.ui.voltage_write_btn->setEnabled(true);
        r.page.VoltageWriteBtnClicked();
        QCOMPARE(r.Writes().size(), 1);
        // A successful C5 write disables its button, whereas the C2 button checked below stays
        // enabled.
        QVERIFY(!r.ui.voltage_write_btn->isEnabled());
        for (const char *name : {"riding_startspeed_edit", "riding_motordelay_edit", "riding_fadedivisor_edit",
                                 "riding_fadetime_edit", "riding_fadeswitch_edit"})
            r.Edit(name)->setText(QString(name) == "riding_fadedivisor_edit" ? "1.5000" : "0.001");
        r.page.RidingWriteClicked();
        // The count runs on from the C5 write: one command from there and three from C2.
        QCOMPARE(r.Writes().size(), 4);
        QVERIFY(r.ui.riding_write_btn->isEnabled());
    }

    // CheckAllGroups asks less than the check before a write: "1" lies below the 3.20 minimum of
    // the torque over limit and is still accepted here. What counts is that the text is a finite
    // number.
    void checkAllGroups()
    {
        Rig r;
        QVERIFY(!r.page.CheckAllGroups());
        for (const char *name : {"torque_overlimit_edit", "torque_underlimit_edit", "torque_offset_edit",
                                 "torque_fullrange_edit", "torque_filterratio_edit", "riding_startspeed_edit",
                                 "riding_motordelay_edit", "riding_fadedivisor_edit", "riding_fadetime_edit",
                                 "riding_fadeswitch_edit", "throttle_overlimit_edit", "throttle_underlimit_edit",
                                 "throttle_offset_edit", "throttle_full_edit", "throttle_divisor_Edit",
                                 "throttle_switch_Edit"})
            r.Edit(name)->setText("1");
        // Gains, C4 and C5 are not looked at.
        QVERIFY(r.page.CheckAllGroups());
        // "nan" converts without an error and must still be refused, as in the writers.
        r.Edit("throttle_switch_Edit")->setText("nan");
        QVERIFY(!r.page.CheckAllGroups());
    }

    // --- coupling, typed ----------------------------------------------------------------------

    // A divisor text moves its slider only when complete (6 characters); past the range the slider
    // stops at its end and its chart rewrites the edit.
    void divisorTyping()
    {
        Rig r;
        r.ui.riding_divisor_slider->setValue(15000);
        QLineEdit *edit = r.Edit("riding_fadedivisor_edit");
        QCOMPARE(edit->text(), QString("1.5000"));
        // clear() does not count as typing, so the slider keeps 15000 and the next check can tell
        // whether the partial text moved it.
        edit->clear();
        Type(edit, "1.02");
        QCOMPARE(r.ui.riding_divisor_slider->value(), 15000);
        // Completes the text to six characters, 1.0200, and the slider follows to 10200.
        Type(edit, "00");
        QCOMPARE(edit->text(), QString("1.0200"));
        QCOMPARE(r.ui.riding_divisor_slider->value(), 10200);
        QVERIFY(!r.Red("riding_fadedivisor_edit"));
        QCOMPARE(r.ui.riding_diviaor_chartview->Curve()->at(2).x(), 99.0);

        // 2.5000 is red, puts the slider at its maximum, and the chart's answer writes 2.0000.
        edit->clear();
        Type(edit, "2.5000");
        // The slider cannot go to 25000 and stops at 20000. Its change runs on through the chart
        // to the edit, which replaces the red text by a valid one.
        QCOMPARE(r.ui.riding_divisor_slider->value(), 20000);
        QCOMPARE(edit->text(), QString("2.0000"));
        QVERIFY(!r.Red("riding_fadedivisor_edit"));

        // The throttle divisor: 1.0010 is 10010, not one unit low.
        QLineEdit *throttle = r.Edit("throttle_divisor_Edit");
        // Cutting off after the multiplication by 10000 could give 10009, so the conversion has to
        // round.
        Type(throttle, "1.0010");
        QCOMPARE(r.ui.throttle_fade_slider->value(), 10010);
        Retype(throttle, "1.2345");
        QCOMPARE(r.ui.throttle_fade_slider->value(), 12345);
        // The other direction: the slider writes the edit with all four decimals, which makes it a
        // complete text.
        r.ui.throttle_fade_slider->setValue(19990);
        QCOMPARE(throttle->text(), QString("1.9990"));
    }

    void fadeTyping()
    {
        Rig r;
        r.ui.riding_fadetime_slider->setValue(35);
        QCOMPARE(r.Text("riding_fadetime_edit"), QString("0.0035"));
        QCOMPARE(r.ui.riding_fade_chartview->FadeTime(), 0.0035);
        // Five of the six characters, so the slider stays at 35; the "9" completes 0.0029 and
        // moves it to 29.
        Retype(r.Edit("riding_fadetime_edit"), "0.002");
        QCOMPARE(r.ui.riding_fadetime_slider->value(), 35);
        Type(r.Edit("riding_fadetime_edit"), "9");
        QCOMPARE(r.ui.riding_fadetime_slider->value(), 29);

        r.ui.riding_switch_slider->setValue(250);
        QCOMPARE(r.Text("riding_fadeswitch_edit"), QString("2.50"));
        // The switch has two decimals, so its text is complete at four characters instead of six.
        Retype(r.Edit("riding_fadeswitch_edit"), "1.1");
        QCOMPARE(r.ui.riding_switch_slider->value(), 250);
        Type(r.Edit("riding_fadeswitch_edit"), "5");
        QCOMPARE(r.ui.riding_switch_slider->value(), 115);
        QCOMPARE(r.ui.riding_fade_chartview->FadeSwitch(), 1.15);

        // Past the slider's end: the slider stops there and the edit shows its end, valid.
        Retype(r.Edit("riding_fadetime_edit"), "0.0090");
        QCOMPARE(r.ui.riding_fadetime_slider->value(), 50);
        QCOMPARE(r.Text("riding_fadetime_edit"), QString("0.0050"));
        QVERIFY(!r.Red("riding_fadetime_edit"));
    }

    void filterRatioTyping()
    {
        Rig r;
        // The two ends of the bar, 99.9 and 90.0.
        r.ui.torque_filter_bar->setValue(969);
        QCOMPARE(r.Text("torque_filterratio_edit"), QString("99.9"));
        r.ui.torque_filter_bar->setValue(170);
        QCOMPARE(r.Text("torque_filterratio_edit"), QString("90.0"));
        // The position is a whole number and the edit is rewritten from it, so 597 has to convert
        // back to 95.3 or the text would change under the user's hands.
        Retype(r.Edit("torque_filterratio_edit"), "95.3");
        QCOMPARE(r.ui.torque_filter_bar->value(), 597);
        QCOMPARE(r.Text("torque_filterratio_edit"), QString("95.3"));
        // 85.0 is below the bar's lower end. The bar stops at 170 and the edit follows it to 90.0,
        // as at the upper end of the divisor.
        Retype(r.Edit("torque_filterratio_edit"), "85.0");
        QCOMPARE(r.ui.torque_filter_bar->value(), 170);
        QCOMPARE(r.Text("torque_filterratio_edit"), QString("90.0"));
        QVERIFY(!r.Red("torque_filterratio_edit"));
        // Moves the bar off its lower end. A slider signals only a changed value, so if it stood
        // at 170 already, the answer below would cause no change and nothing would correct the
        // 0.0.
        r.ui.torque_filter_bar->setValue(597);

        // An answer below 90.0: the edit shows 0.0 at first, the bar stops at 170 and its chart
        // writes 90.0.
        r.Reply(0x1F8, "00 00");
        QCOMPARE(r.ui.torque_filter_bar->value(), 170);
        QCOMPARE(r.Text("torque_filterratio_edit"), QString("90.0"));
    }

    // Typed limits move the handles only at four characters; the handles write the edits back.
    void rangeSliderTyping()
    {
        Rig r;
        RangeSlider *s = r.ui.torque_rangeslider;
        r.Reply(0x1A8, "00 00 47 01"); // marker 0.40 (327 counts = 0.3993)
        // Puts the marker at exactly 0.40 instead of 0.3993, so that the sums below come out even.
        s->SetMarkerValue(0.40f);
        r.Reply(0x1A6, TorqueLimit);
        QSignalSpy handle2(s, &RangeSlider::PostSlider2ValueChanged);
        // Three characters are not yet a complete limit, and the spy shows that handle 2 did not
        // move on the way. The fourth character moves it once.
        Retype(r.Edit("torque_overlimit_edit"), "4.2");
        QCOMPARE(handle2.count(), 0);
        Type(r.Edit("torque_overlimit_edit"), "0");
        QCOMPARE(handle2.count(), 1);
        QCOMPARE(s->SliderValue(2), 4.2f);

        Retype(r.Edit("torque_offset_edit"), "0.60");
        // The offset is counted from the marker: 0.40 + 0.60 = 1.0.
        QVERIFY(qAbs(s->SliderValue(3) - 1.0f) < 1e-6f);
        QCOMPARE(r.Text("torque_offset_edit"), QString("0.60"));
        // The full range is the distance between the two window handles, so it is derived again
        // whenever handle 3 moves.
        QCOMPARE(r.Text("torque_fullrange_edit"), QString::number(s->GetSlider4Value() - s->SliderValue(3), 'f', 2));

        Retype(r.Edit("torque_fullrange_edit"), "2.00");
        // The full range is counted from handle 3: 1.0 + 2.00 = 3.0.
        QVERIFY(qAbs(s->GetSlider4Value() - 3.0f) < 1e-6f);
        QCOMPARE(r.Text("torque_fullrange_edit"), QString("2.00"));

        // A drag of handle 3 to 0.70 with the marker at 0.40.
        s->SetSlider3Value(0.70f);
        emit s->PostSlider3ValueChanged(0.70f);
        QCOMPARE(r.Text("torque_offset_edit"), QString("0.30"));
        QCOMPARE(r.Text("torque_fullrange_edit"), QString::number(s->GetSlider4Value() - 0.70f, 'f', 2));
        // Handle 1 writes the under limit directly, with no marker involved and rounded to two
        // decimals.
        emit s->PostSlider1ValueChanged(1.234f);
        QCOMPARE(r.Text("torque_underlimit_edit"), QString("1.23"));

        // The same rules serve C3 and C4.
        emit r.ui.throttle_rangeslider_2->PostSlider2ValueChanged(3.5f);
        QCOMPARE(r.Text("throttle_overlimit_edit_2"), QString("3.50"));
        // No marker and no offset are set in C3, so the position of handle 4 is the full range
        // itself.
        emit r.ui.throttle_rangeslider->PostSlider4ValueChanged(3.0f);
        QCOMPARE(r.Text("throttle_full_edit"), QString("3.00"));
    }

    // Point 1 may not lie below point 2.
    void voltagePoints()
    {
        Rig r;
        // A valid point 2 becomes the lower limit of point 1, here 48.0 in place of 20.0, so the
        // 45.0 typed next is red although it lies within the original range.
        Type(r.Edit("voltagePoint2Edit"), "48.0");
        Type(r.Edit("voltagePoint1Edit"), "45.0");
        QVERIFY(r.Red("voltagePoint1Edit"));
        QCOMPARE(r.Edit("voltagePoint1Edit")->toolTip(), QString("48.0~60.0"));
        // Lowering point 2 has to check point 1 again: its text is still 45.0 and turns valid
        // without being touched.
        Retype(r.Edit("voltagePoint2Edit"), "40.0");
        QVERIFY(!r.Red("voltagePoint1Edit"));
        QCOMPARE(r.Edit("voltagePoint1Edit")->toolTip(), QString("40.0~60.0"));

        // An empty or red point 2 leaves point 1's limits as they were.
        Retype(r.Edit("voltagePoint2Edit"), "");
        QCOMPARE(r.Edit("voltagePoint1Edit")->toolTip(), QString("40.0~60.0"));
        // 61.0 is above the maximum of 60.0. Taken over as a lower limit it would leave point 1
        // with no valid value at all.
        r.Edit("voltagePoint2Edit")->setText("61.0");
        QVERIFY(r.Red("voltagePoint2Edit"));
        QCOMPARE(r.Edit("voltagePoint1Edit")->toolTip(), QString("40.0~60.0"));
        QVERIFY(!r.Red("voltagePoint1Edit"));
    }
};

// The page consists of widgets, so the tests need a QApplication, which this macro creates when Qt
// Widgets is in use. The moc output is included below because a class with Q_OBJECT is declared in
// this source and not in a header.
QTEST_MAIN(TestRidingPage)
#include "tst_ridingpage.moc"
