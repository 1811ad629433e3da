// Section "C" of the configuration file: saved from the page, written to a real file, read back
// into a fresh page; and the malformed and partial sections a hand-edited or foreign file brings.
#include "RidingRig.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using ridingtest::FillFromDemoBike;
using ridingtest::HandOver;
using ridingtest::Rig;

namespace {
// Runs the page's own save path and parses what it hands over. Unless exactly one section arrives,
// the result is an empty object, so a caller fails on its next comparison of keys or values
// instead of reading a stale or doubled section.
QJsonObject SectionOf(Rig &r)
{
    HandOver handOver;
    r.page.GetConfigData(&handOver, QString());
    if (handOver.riding.size() != 1)
        return {};
    return QJsonDocument::fromJson(handOver.riding.at(0)).object();
}

// Wraps a section the way SetConfigData() expects to find it, under the key "C" of a root object.
// The tests that alter a section and then load it come through here.
QString FileText(const QJsonObject &section)
{
    QJsonObject root;
    root.insert("C", section);
    return QString::fromUtf8(QJsonDocument(root).toJson());
}

// Takes a snapshot of the edits keyed by object name. The map sorts by key, so two snapshots
// compare equal whatever order findChildren() returns, and a failed comparison covers all edits of
// the page at once. The names have to be unique, since a second edit with the same name would
// replace the first.
QMap<QString, QString> Texts(const Rig &r)
{
    QMap<QString, QString> out;
    for (LineEditLimit *e : r.page.findChildren<LineEditLimit *>())
        out.insert(e->objectName(), e->text());
    return out;
}
} // namespace

// Saving and loading are tested against separate Rig objects: one page is filled and saved,
// another one loads. A value that reaches the second page can therefore have come only through the
// section text.
class TestRidingConfig : public QObject
{
    Q_OBJECT
private slots:
    // QTest calls this after each test function and each data row, also after a failed check, so
    // one case cannot leave its Seams state to the next.
    void cleanup() { Seams::ResetAll(); }

    // Pins the section's format: its objects, their keys and the type of the values. These key
    // texts are what a saved file is read by, so renaming one here and in the page makes files
    // saved earlier lose that value on loading.
    void layoutOfTheSection()
    {
        Rig r;
        const QJsonObject c = SectionOf(r);
        // QJsonObject::keys() returns the keys sorted, so the expected lists are in alphabetical
        // order, not in the order of the form. A new key has to be added at its sorted place.
        QCOMPARE(c.keys(), (QStringList{"C1", "C2", "C3", "C4", "C5", "CC"}));
        QCOMPARE(c.value("CC").toObject().keys(), (QStringList{"BrakeDisable", "ThrottleDisable", "TorqueDisable"}));
        QCOMPARE(c.value("C1").toObject().keys(), (QStringList{"Filter ratio", "Full range", "Offset", "Over limit",
                                                              "Signal gain", "Torque Low point", "Under limit"}));
        QCOMPARE(c.value("C2").toObject().keys(),
                 (QStringList{"Fade divisor", "Fade switch", "Fade time", "Motor delay", "Start speed"}));
        QCOMPARE(c.value("C3").toObject().keys(),
                 (QStringList{"Full range", "Offset", "Over limit", "Signal gain", "Throttle Fade Divisor",
                              "Throttle Fade Switch", "Throttle Low point", "Under limit"}));
        QCOMPARE(c.value("C4").toObject().keys(), (QStringList{"Brake L Low Point", "Full range", "Offset", "Over limit",
                                                              "Signal gain", "Under limit"}));
        QCOMPARE(c.value("C5").toObject().keys(), (QStringList{"Minimum Current", "Point Gain1", "Point Gain2",
                                                              "Voltage Point1", "Voltage Point2"}));
        // A page never read: empty texts, markers 0, flags "0"; every value a string.
        for (const QString &object : c.keys()) {
            const QJsonObject o = c.value(object).toObject();
            for (const QString &key : o.keys()) {
                // This check has to come before toString(), which returns an empty string for a
                // number or a bool and would let such a value pass as an empty text.
                QVERIFY(o.value(key).isString());
                const QString v = o.value(key).toString();
                // "Low" picks out the three marker keys: "Torque Low point", "Throttle Low point"
                // and "Brake L Low Point". The comparison is case-sensitive, so keys with a
                // lower-case "low" would not match.
                if (object == "CC" || key.contains("Low"))
                    QCOMPARE(v, QString("0"));
                else
                    QCOMPARE(v, QString());
            }
        }
        // Saving reads the page and sends no command.
        QVERIFY(r.sent.isEmpty());
    }

    // Saved from the demo bike, through a real file, into a fresh page: every edit, marker, slider
    // and chart as it was.
    void roundTripThroughAFile()
    {
        Rig a;
        FillFromDemoBike(a);
        const QJsonObject section = SectionOf(a);
        // The marker is saved with six decimals, more than the edits show, which is what lets it
        // come back within the 1e-5 demanded further down.
        QCOMPARE(section.value("C1").toObject().value("Torque Low point").toString(), QString("0.799756"));
        QCOMPARE(section.value("C2").toObject().value("Fade time").toString(), QString("0.0035"));
        QCOMPARE(section.value("C5").toObject().value("Voltage Point1").toString(), QString("52"));

        const QString path = a.wd.filePath("bike.json");
        {
            // The inner scope destroys the QFile, which flushes and closes it. Without that, the
            // reading below could find an empty or partial file.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(FileText(section).toUtf8());
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());

        Rig b;
        b.page.SetConfigData(text);
        // A successful load sets both flags. withoutSectionNothingChanges() checks the reverse:
        // text without a usable section leaves both unset.
        QVERIFY(b.page.IsLoaded());
        QVERIFY(b.page.IsSkippingNextTSLimit());
        QCOMPARE(Texts(b), Texts(a));
        // Pointers to members let one loop body take the same slider from both forms, so the two
        // sides cannot be mixed up.
        for (RangeSlider *Ui::RidingFeelingWidget::*slider : {&Ui::RidingFeelingWidget::torque_rangeslider,
                                                             &Ui::RidingFeelingWidget::throttle_rangeslider,
                                                             &Ui::RidingFeelingWidget::throttle_rangeslider_2}) {
            RangeSlider *sa = a.ui.*slider;
            RangeSlider *sb = b.ui.*slider;
            QVERIFY(qAbs(sa->GetMarkerValue() - sb->GetMarkerValue()) < 1e-5f);
            for (int h = 1; h <= 4; ++h) {
                // The handles are rebuilt from saved texts such as "0.30" and "2.00", and two
                // decimals can lose up to 0.005. The tolerance leaves room for that plus float
                // error, while the marker, saved more finely, is held to 1e-5.
                QVERIFY2(qAbs(sa->SliderValue(h) - sb->SliderValue(h)) < 0.006f, qPrintable(sa->objectName()));
                QVERIFY(qAbs(sa->SliderMin(h) - sb->SliderMin(h)) < 0.006f);
                QVERIFY(qAbs(sa->SliderMax(h) - sb->SliderMax(h)) < 0.006f);
                QCOMPARE(sb->SliderShown(h), true);
            }
        }
        QCOMPARE(b.ui.torque_filter_bar->value(), a.ui.torque_filter_bar->value());
        // Slider positions are the values scaled to integers: a divisor of 1.2000 is 12000, a fade
        // time of 0.0035 is 35, a switch time of 1.15 is 115 and a throttle divisor of 1.0500 is
        // 10500.
        QCOMPARE(b.ui.riding_divisor_slider->value(), 12000);
        QCOMPARE(b.ui.riding_fadetime_slider->value(), 35);
        QCOMPARE(b.ui.riding_switch_slider->value(), 115);
        QCOMPARE(b.ui.throttle_fade_slider->value(), 10500);
        // Loading enables the write buttons of all five groups, so values from a file can be
        // written without a read first.
        for (QPushButton *button : {b.ui.torque_write_btn, b.ui.riding_write_btn, b.ui.throttle_write_btn,
                                    b.ui.throttle_write_btn_2, b.ui.voltage_write_btn})
            QVERIFY(button->isEnabled());
        // Loaded from a file, the page asks nothing on entering.
        b.page.EnterPage();
        // Nothing was cleared since the Rig was built, so this covers SetConfigData() as well as
        // EnterPage().
        QVERIFY(b.sent.isEmpty());
        QVERIFY(b.boxes.boxes.isEmpty());
    }

    // A value loaded with more decimals than its edit shows is written as the page's rule for its
    // write says: the riding-fade write rounds to the nearest unit, every other write cuts after a
    // tiny epsilon. The rest of the section is the demo bike's, saved from a page.
    void loadedDecimalsAreWrittenByThePagesRule_data()
    {
        QTest::addColumn<QString>("object");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("slot");
        QTest::addColumn<QString>("write"); // the command with its payload as sent
        // 1.157 is 115.7 hundredths and rounds to 116, hex 74; in the next row 1.154 rounds to
        // 115, hex 73. The value is sent low byte first, so these two payloads differ in one byte.
        QTest::addRow("fade switch rounds up") << "C2" << "Fade switch" << "1.157" << "RidingWriteClicked"
                                               << "InitialWRRidingFade:e0 2e 23 00 74 00 00 71";
        QTest::addRow("fade switch rounds down") << "C2" << "Fade switch" << "1.154" << "RidingWriteClicked"
                                                 << "InitialWRRidingFade:e0 2e 23 00 73 00 00 71";
        // 0.00355 is 35.5 units of 0.0001 and becomes 36, hex 24, instead of the demo bike's 35,
        // hex 23. The divisor row works the same way: 12000.5 becomes 12001, which turns the low
        // byte from e0 into e1.
        QTest::addRow("fade time rounds up") << "C2" << "Fade time" << "0.00355" << "RidingWriteClicked"
                                             << "InitialWRRidingFade:e0 2e 24 00 73 00 00 71";
        QTest::addRow("fade divisor rounds up") << "C2" << "Fade divisor" << "1.20005" << "RidingWriteClicked"
                                                << "InitialWRRidingFade:e1 2e 23 00 73 00 00 71";
        // 0.2009 is 200.9 thousandths and is cut to 200, hex c8; rounding would send c9. The
        // throttle row cuts 1150.9 to 1150, sent as 7e 04, where rounding would give 7f 04.
        QTest::addRow("motor delay is cut") << "C2" << "Motor delay" << "0.2009" << "RidingWriteClicked"
                                            << "InitialWRMotorDelay:c8 00 00 00 00 00 00 71";
        QTest::addRow("throttle switch is cut") << "C3" << "Throttle Fade Switch" << "1.1509" << "ThrottleWriteClicked"
                                                << "InitialWRThrottleDivisor:04 29 7e 04 00 00 00 71";
    }
    void loadedDecimalsAreWrittenByThePagesRule()
    {
        QFETCH(QString, object);
        QFETCH(QString, key);
        QFETCH(QString, text);
        QFETCH(QString, slot);
        QFETCH(QString, write);
        Rig a;
        FillFromDemoBike(a);
        QJsonObject section = SectionOf(a);
        QJsonObject o = section.value(object).toObject();
        // Guards the row itself: with a misspelled key, insert() would add an unknown entry and
        // the page would load the demo value unchanged.
        QVERIFY(o.contains(key));
        o.insert(key, text);
        section.insert(object, o);
        Rig b;
        b.page.SetConfigData(FileText(section));
        // Drops anything recorded up to now, so that the writes looked at below come from the
        // click.
        b.sent.clear();
        // The slot is called by name through the meta-object system, as a button's clicked(bool)
        // would reach it. The call returns false when no slot matches the name and argument, so a
        // typo in a row fails here.
        QVERIFY(QMetaObject::invokeMethod(&b.page, qPrintable(slot), Q_ARG(bool, false)));
        // One click can send several writes: RidingWriteClicked is expected to send the fade write
        // in some rows and the motor delay in another. So the list is searched, and a failure
        // prints the writes together with the message boxes shown.
        QVERIFY2(b.Writes().contains(write), qPrintable(b.Writes().join(", ") + b.boxes.Texts().join(", ")));
    }

    // A page saved without a throttle loads back with C3 read-only.
    void missingThrottleTravels()
    {
        Rig a;
        FillFromDemoBike(a, "00 04 01 02");
        const QJsonObject section = SectionOf(a);
        // The missing throttle travels twice, as the flag "1" in CC and as the text "not support"
        // in place of the C3 values.
        QCOMPARE(section.value("CC").toObject().value("ThrottleDisable").toString(), QString("1"));
        QCOMPARE(section.value("C3").toObject().value("Over limit").toString(), QString("not support"));
        Rig b;
        b.page.SetConfigData(FileText(section));
        for (const char *name : {"throttle_overlimit_edit", "throttle_offset_edit", "throttle_divisor_Edit"}) {
            QCOMPARE(b.Text(name), QString("not support"));
            QVERIFY(b.Edit(name)->isReadOnly());
        }
        QVERIFY(!b.ui.throttle_rangeslider->IsSliderEnabled());
        // The page's own flags stay as its controller reported them.
        QVERIFY(!b.page.IsThrottleDisabled());
    }

    // Partial and malformed sections: a value that is missing, not a string or not a number leaves
    // its edit empty (red), never a valid-looking 0.00; a member that is not an object is absent.
    void malformed_data()
    {
        QTest::addColumn<QByteArray>("section");
        QTest::addColumn<QStringList>("checks"); // objectName=text, red:objectName, or a named check
        // malformed() first puts "preset" into every edit. An expected empty text thus proves that
        // the page cleared the edit, and an expected "preset" proves that it did not touch it.
        QTest::addRow("missing keys") << QByteArray(R"({"C1": {"Over limit": "4.50"}})")
                                      << QStringList{"torque_overlimit_edit=4.50", "torque_underlimit_edit=",
                                                     "torque_offset_edit=", "torque_fullrange_edit=",
                                                     "torque_filterratio_edit=", "red:torque_offset_edit",
                                                     "red:torque_filterratio_edit", "torque_signalgain_edit="};
        QTest::addRow("numbers instead of strings")
            << QByteArray(R"({"C1": {"Over limit": 4.5, "Offset": 0.3, "Full range": 2, "Torque Low point": "0.4",
                              "Filter ratio": 95}})")
            << QStringList{"torque_overlimit_edit=", "torque_offset_edit=", "torque_fullrange_edit=",
                           "torque_filterratio_edit=", "red:torque_fullrange_edit"};
        // "nan" and "inf" are accepted by Qt's number parsing, yet they have to end as empty
        // edits. "9e99" and "1e10" are finite, so their text stays and turns red, while the fade
        // slider sits at its lower end 10010 rather than jumping to 20000.
        QTest::addRow("not numbers") << QByteArray(R"({"C3": {"Offset": "nan", "Full range": "inf", "Over limit": "9e99",
                                                     "Throttle Fade Divisor": "1e10"}})")
                                     << QStringList{"throttle_offset_edit=", "throttle_full_edit=",
                                                    "throttle_overlimit_edit=9e99", "red:throttle_overlimit_edit",
                                                    "throttle_divisor_Edit=1e10", "red:throttle_divisor_Edit",
                                                    "slider:throttle_fade_slider=10010"};
        // A marker of 5.5 lies past the 5.00 end of the range, so the window has no base to stand
        // on: offset and full range become "not support" and handles 3 and 4 disappear, though
        // both texts were valid numbers.
        QTest::addRow("marker beyond the scale")
            << QByteArray(R"({"C1": {"Torque Low point": "5.5", "Offset": "0.30", "Full range": "2.00"}})")
            << QStringList{"torque_offset_edit=not support", "torque_fullrange_edit=not support", "hidden:torque_rangeslider"};
        // One unsupported half takes the other along: the full range of 1.00 is replaced too,
        // because handle 4 cannot be placed without the offset.
        QTest::addRow("brake offset not supported, marker 0.4")
            << QByteArray(R"({"C4": {"Brake L Low Point": "0.4", "Offset": "not support", "Full range": "1.00"}})")
            << QStringList{"throttle_offset_edit_2=not support", "throttle_full_edit_2=not support",
                           "hidden:throttle_rangeslider_2"};
        QTest::addRow("torque window saved as not support, marker 0.4")
            << QByteArray(R"({"C1": {"Torque Low point": "0.4", "Offset": "not support", "Full range": "not support"}})")
            << QStringList{"torque_offset_edit=not support", "torque_fullrange_edit=not support",
                           "hidden:torque_rangeslider"};
        // Offset and full range add up from the marker: handle 3 is 0.4 + 0.3 = 0.70 and handle 4
        // is 0.70 + 2 = 2.70. An offset smaller than the marker is therefore valid. The edits show
        // both values with two decimals.
        QTest::addRow("offset 0.3 over marker 0.4")
            << QByteArray(R"({"C1": {"Torque Low point": "0.4", "Offset": "0.3", "Full range": "2"}})")
            << QStringList{"torque_offset_edit=0.30", "torque_fullrange_edit=2.00", "handle3:torque_rangeslider=0.70",
                           "handle4:torque_rangeslider=2.70"};
        QTest::addRow("filter ratio not supported") << QByteArray(R"({"C1": {"Filter ratio": "not support"}})")
                                                    << QStringList{"torque_filterratio_edit=not support",
                                                                   "disabled:torque_filter_bar"};
        QTest::addRow("filter ratio") << QByteArray(R"({"C1": {"Filter ratio": "95.3"}})")
                                      << QStringList{"torque_filterratio_edit=95.3", "slider:torque_filter_bar=597"};
        QTest::addRow("fade settings follow") << QByteArray(R"({"C2": {"Fade divisor": "1.0200", "Fade time": "0.0035",
                                                            "Fade switch": "2.50", "Start speed": "2.0"}})")
                                              << QStringList{"riding_startspeed_edit=2.0", "riding_motordelay_edit=",
                                                             "slider:riding_divisor_slider=10200",
                                                             "slider:riding_fadetime_slider=35",
                                                             "slider:riding_switch_slider=250"};
        // Point 1 is the high one. With point 2 loaded as 48.0, the allowed range of point 1
        // starts there, so 45.0 keeps its text but turns red.
        QTest::addRow("point 2 before point 1") << QByteArray(R"({"C5": {"Voltage Point1": "45.0", "Voltage Point2": "48.0"}})")
                                                << QStringList{"voltagePoint1Edit=45.0", "red:voltagePoint1Edit",
                                                               "tip:voltagePoint1Edit=48.0~60.0", "voltageGain1Edit="};
        // C1, CC and C5 are present with the wrong type and C3 is not there at all; both cases
        // leave the edits untouched.
        QTest::addRow("members that are not objects") << QByteArray(R"({"C1": "4.50", "CC": [1], "C5": null})")
                                                      << QStringList{"torque_overlimit_edit=preset",
                                                                     "voltagePoint1Edit=preset",
                                                                     "throttle_overlimit_edit=preset"};
        QTest::addRow("flags: JSON true and text 1")
            << QByteArray(R"({"CC": {"ThrottleDisable": true, "TorqueDisable": "0", "BrakeDisable": "1"}})")
            << QStringList{"throttle_overlimit_edit=not support", "throttle_overlimit_edit_2=not support",
                           "torque_overlimit_edit=preset"};
        // Neither the number 1 nor the text "true" yields "not support". The edits end empty here,
        // unlike the torque edit in the row above, whose flag "0" leaves the preset text.
        QTest::addRow("flags: other values count as not set")
            << QByteArray(R"({"CC": {"ThrottleDisable": 1, "BrakeDisable": "true"}})")
            << QStringList{"throttle_overlimit_edit=", "throttle_overlimit_edit_2="};
    }
    void malformed()
    {
        QFETCH(QByteArray, section);
        QFETCH(QStringList, checks);
        Rig r;
        for (LineEditLimit *e : r.page.findChildren<LineEditLimit *>())
            e->setText("preset");
        const QJsonObject c = QJsonDocument::fromJson(section).object();
        // A typo in a row's raw JSON would parse to an empty object and the checks would then test
        // the wrong thing, so the row fails at once.
        QVERIFY(!c.isEmpty());
        r.page.SetConfigData(FileText(c));
        QVERIFY(r.page.IsLoaded());
        for (const QString &check : checks) {
            // The text before the first '=' names the check and everything after it is the
            // expected value. Checks without '=', such as "red:", get an empty value and do not
            // use it.
            const QString what = check.section('=', 0, 0);
            const QString value = check.section('=', 1);
            if (what.startsWith("red:")) {
                QVERIFY2(r.Red(what.mid(4)), qPrintable(check));
            } else if (what.startsWith("hidden:")) {
                auto *s = r.page.findChild<RangeSlider *>(what.mid(7));
                QVERIFY2(!s->SliderShown(3) && !s->SliderShown(4), qPrintable(check));
            } else if (what.startsWith("handle")) {
                // "handle3:torque_rangeslider" gives the slider name after the colon and the
                // handle number from the single character at index 6.
                auto *s = r.page.findChild<RangeSlider *>(what.section(':', 1));
                const int handle = what.mid(6, 1).toInt();
                QVERIFY2(qAbs(s->SliderValue(handle) - value.toFloat()) < 1e-5f, qPrintable(check));
            } else if (what.startsWith("slider:")) {
                QCOMPARE(r.page.findChild<QSlider *>(what.mid(7))->value(), value.toInt());
            } else if (what.startsWith("disabled:")) {
                QVERIFY2(!r.page.findChild<QWidget *>(what.mid(9))->isEnabled(), qPrintable(check));
            } else if (what.startsWith("tip:")) {
                QCOMPARE(r.Edit(what.mid(4))->toolTip(), value);
            } else {
                QCOMPARE(r.Text(what), value);
            }
        }
        // Bad values show up in the edits alone: loading them sends no command and opens no
        // message box.
        QVERIFY(r.sent.isEmpty());
        QVERIFY(r.boxes.boxes.isEmpty());
    }

    // A text that is no JSON object, or has no section "C", changes nothing on this page.
    void withoutSectionNothingChanges_data()
    {
        // The rows fail at successive stages: text that does not parse, a root that is an array
        // even though it holds a "C", a root without "C", and a "C" that is not an object.
        QTest::addColumn<QString>("text");
        QTest::addRow("empty") << QString();
        QTest::addRow("not JSON") << QString("{\"C\": {");
        QTest::addRow("array") << QString("[{\"C\": {}}]");
        QTest::addRow("no section") << QString("{\"A\": {\"A1\": {}}}");
        QTest::addRow("section not an object") << QString("{\"C\": \"x\"}");
    }
    void withoutSectionNothingChanges()
    {
        QFETCH(QString, text);
        Rig r;
        // A known text makes a stray clearing of the edits visible; the form starts with empty
        // edits, where it would go unnoticed.
        r.Edit("torque_overlimit_edit")->setText("4.50");
        r.page.SetConfigData(text);
        QVERIFY(!r.page.IsLoaded());
        QVERIFY(!r.page.IsSkippingNextTSLimit());
        QVERIFY(!r.ui.torque_write_btn->isEnabled());
        QVERIFY(!r.ui.voltage_write_btn->isEnabled());
        QCOMPARE(r.Text("torque_overlimit_edit"), QString("4.50"));
        r.page.EnterPage();
        // Without a load the page still asks for its data on entering, where
        // roundTripThroughAFile() expects silence. Exactly one entry also shows that
        // SetConfigData() sent nothing.
        QCOMPARE(r.sent, QStringList{"InitialSNRInput"});
    }
};

QTEST_MAIN(TestRidingConfig)
#include "tst_ridingconfig.moc"
