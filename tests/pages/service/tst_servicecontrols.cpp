// The service page's controls against the simulated bike: one table of (page, installation, preset
// file, reported level, control, answer) -> the frames the simulator receives and the boxes shown.
// Catches a wrong guard or byte, a level that does not wrap, a preset read wrongly, a test that
// starts without the technician's Apply, and a command sent although its setting is missing.
// Then RPM recording and the e-mail report, which need no bike.

#include "DialogScripts.h"
#include "InnerServiceBravik.h"
#include "InnerServiceNormal.h"
#include "InstallationFile.h"
#include "Seams.h"
#include "ServiceRig.h"
#include "ServiceTestSupport.h"
#include "TempWorkDir.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using namespace servicetest;
using testsupport::SimFixture;

namespace {
// Upper limit in milliseconds for the polling checks. They go on as soon as their condition holds,
// so a generous value costs time only when a test fails.
constexpr int Wait = 8000;

// Identifiers of the commands the controls send (both controllers) and of the marker.
const QList<quint32> controlIds = {0x13E, 0x113E, 0x1F1, 0x11F1, 0x1F6, 0x11F6, 0x000, 0x149,
                                   0x186, 0x1A7, 0x1A1, 0x1AB, 0x181, 0x180, 0x182, 0x211, 0x216, 0x184};
// Written the way commands() formats received frames: the identifier in lower-case hex with at
// least three digits, then the data bytes separated by blanks.
const QString marker = "149 00 00 00 00 00 00 00 00";
const QString root = "1f1 31 32 33 34 23 35 00 00";    // root code "1234#5"
// The two value bytes are hundredths of an ampere, low byte first: 3 A is 300 = 0x012C and is
// written "2c 01". Two zero bytes fill the frame up to eight.
QString Iq(const char *value) { return QString("1f6 49 51 54 47 %1 00 00").arg(value); } // tag "IQTG"
} // namespace

class TestServiceControls : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        ResetProcessValues();
        // Pauses become empty calls, so the tests don't spend real time in them.
        Seams::SetPauseFunction([](int) {});
        // One test object serves the whole run, so sounds noted by an earlier row have to be
        // dropped here.
        sounds.clear();
        Seams::SetSoundPlayer([this](const QString &path) { sounds << path; });
    }
    // The sound player set in init() captures this object, so the replacements are removed again
    // after each test.
    void cleanup() { Seams::ResetAll(); }

    void commands_data()
    {
        QTest::addColumn<bool>("dual");
        QTest::addColumn<QStringList>("without");   // installation settings left out
        QTest::addColumn<QString>("configCnf");     // null: no file
        QTest::addColumn<int>("level");             // reported assistance level byte; -1: the demo's 3
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("answer");        // the button that closes the box, if one comes
        QTest::addColumn<QStringList>("frames");    // received after the control, marker last
        QTest::addColumn<QStringList>("boxes");     // titles

        // Stands both for no setting left out and for no box expected.
        const QStringList none;
        // The first data byte is the new level: 3 - 1 = 2.
        QTest::newRow("minus at level 3") << false << none << QString() << -1 << "minus" << "" << QStringList{"13e 02 00 00 00 00 00 00 76", marker} << none;
        // 0 - 1 = -1 is sent as the byte 0xFF.
        QTest::newRow("minus at level 0 wraps") << false << none << QString() << 0 << "minus" << "" << QStringList{"13e ff 00 00 00 00 00 00 76", marker} << none;
        // The reported 0xFF is read as a signed byte, so the level is -1, and one step up gives 0.
        QTest::newRow("plus at level -1 wraps") << false << none << QString() << 0xFF << "plus" << "" << QStringList{"13e 00 00 00 00 00 00 00 76", marker} << none;
        QTest::newRow("plus at level 5, no upper bound") << false << none << QString() << 5 << "plus" << "" << QStringList{"13e 06 00 00 00 00 00 00 76", marker} << none;
        // The marker arrives alone: a missing setting must stop the command before anything is
        // sent, and the user gets an error box instead.
        QTest::newRow("assistance without its marker") << false << QStringList{"assist_marker"} << QString() << -1 << "plus" << "" << QStringList{marker} << QStringList{"Error"};
        // Without a preset the current is 0x0064 = 100, which is 1 A. The root code goes out once
        // and first, followed by the IQ frame three times.
        QTest::newRow("test on, no preset file") << false << none << QString() << -1 << "test on" << "Apply"
                                                 << QStringList{root, Iq("64 00"), Iq("64 00"), Iq("64 00"), marker} << QStringList{"Warning"};
        QTest::newRow("test on, 3 A") << false << none << QString("iPH=3") << -1 << "test on" << "Apply"
                                      << QStringList{root, Iq("2c 01"), Iq("2c 01"), Iq("2c 01"), marker} << QStringList{"Warning"};
        // The second line replaces the first, and the blank after the equals sign is ignored: 5 A
        // is 500 = 0x01F4, sent as "f4 01".
        QTest::newRow("test on, last preset wins, blanks removed") << false << none << QString("iPH=3\niPH= 5") << -1 << "test on" << "Apply"
                                                                   << QStringList{root, Iq("f4 01"), Iq("f4 01"), Iq("f4 01"), marker} << QStringList{"Warning"};
        // A blank before the equals sign makes the key a different one, so the 1 A default applies
        // instead of 5 A.
        QTest::newRow("test on, key with a blank not read") << false << none << QString("iPH =5") << -1 << "test on" << "Apply"
                                                            << QStringList{root, Iq("64 00"), Iq("64 00"), Iq("64 00"), marker} << QStringList{"Warning"};
        QTest::newRow("test on, cancelled") << false << none << QString() << -1 << "test on" << "Cancel" << QStringList{marker} << QStringList{"Warning"};
        // The error box is the only one expected, so a missing setting has to be noticed before
        // the technician is asked to confirm.
        QTest::newRow("test on without the IQ tag") << false << QStringList{"iq_tag"} << QString() << -1 << "test on" << "" << QStringList{marker} << QStringList{"Error"};
        QTest::newRow("test on without the root code") << false << QStringList{"root_code"} << QString() << -1 << "test on" << "" << QStringList{marker} << QStringList{"Error"};
        // The preset of 5 A must have no influence here: switching off sends a current of zero,
        // and does so without a warning box.
        QTest::newRow("test off, no question") << false << none << QString("iPH=5") << -1 << "test off" << ""
                                               << QStringList{root, Iq("00 00"), Iq("00 00"), Iq("00 00"), marker} << none;
        // One pass asks for each of the ten values once, in this order and with empty data.
        QTest::newRow("select all, one tick")
            << false << none << QString() << -1 << "select all" << ""
            << QStringList{"186 00 00 00 00 00 00 00 00", "1a7 00 00 00 00 00 00 00 00", "1a1 00 00 00 00 00 00 00 00",
                           "1ab 00 00 00 00 00 00 00 00", "181 00 00 00 00 00 00 00 00", "180 00 00 00 00 00 00 00 00",
                           "182 00 00 00 00 00 00 00 00", "211 00 00 00 00 00 00 00 00", "216 00 00 00 00 00 00 00 00",
                           "184 00 00 00 00 00 00 00 00", marker}
            << none;
        QTest::newRow("unit switch sends nothing") << false << none << QString() << -1 << "unit" << "" << QStringList{marker} << none;
        QTest::newRow("jump") << false << none << QString() << -1 << "jump" << "" << QStringList{"000 54 41 47 54 41 47 31 32", marker} << none;
        QTest::newRow("jump without its tag") << false << QStringList{"jump_tag"} << QString() << -1 << "jump" << "" << QStringList{marker} << QStringList{"Error"};
        // The dual page talks to the second controller, except for the jump.
        QTest::newRow("dual: minus") << true << none << QString() << -1 << "minus" << "" << QStringList{"113e 02 00 00 00 00 00 00 76", marker} << none;
        // The dual page's identifiers are the normal ones plus 0x1000, for example 0x1F6 becomes
        // 0x11F6. The data bytes are the same as on the normal page.
        QTest::newRow("dual: test off") << true << none << QString() << -1 << "test off" << ""
                                        << QStringList{"11f1 31 32 33 34 23 35 00 00", "11f6 49 51 54 47 00 00 00 00",
                                                       "11f6 49 51 54 47 00 00 00 00", "11f6 49 51 54 47 00 00 00 00", marker}
                                        << none;
        QTest::newRow("dual: jump unsuffixed") << true << none << QString() << -1 << "jump" << "" << QStringList{"000 54 41 47 54 41 47 31 32", marker} << none;
    }
    // Prepares settings, files and simulator, connects the page, operates one control and then
    // sends a marker. What the simulator received up to the marker is compared with the row,
    // followed by the boxes and, for the test switch, the sound and the simulated motor.
    void commands()
    {
        QFETCH(bool, dual);
        QFETCH(QStringList, without);
        QFETCH(QString, configCnf);
        QFETCH(int, level);
        QFETCH(QString, control);
        QFETCH(QString, answer);
        QFETCH(QStringList, frames);
        QFETCH(QStringList, boxes);

        testsupport::TempWorkDir wd;
        QVERIFY(testsupport::LoadSettings(wd.filePath("torvane.ini"), testsupport::SettingsWithout(without)));
        // A null string means that no file exists, while an empty but non-null one would create an
        // empty file.
        if (!configCnf.isNull())
            QVERIFY(wd.write("config.cnf", configCnf.toLocal8Bit()));
        // Written before the service widget is created, so that its set-up finds the options for
        // the dual page.
        if (dual)
            QVERIFY(wd.write(OptionsFile::FileName, OptionsWith(true, true)));
        SimFixture f(sim::Generation::New, SimFixture::DemoScenarioPath());
        QVERIFY2(f.ok(), qPrintable(f.error()));
        SetCurrentSelection(SettingsFor(f.portName()), f.portName());
        const quint32 speedId = dual ? 0x118A : 0x18A;
        // Replaces just the level byte and keeps the rest of the demo's speed frame. This happens
        // before connecting, so the page doesn't see the demo's level first.
        if (level >= 0) {
            QByteArray speed = f.sim().Value(speedId);
            speed[6] = char(level);
            f.sim().SetValue(speedId, speed);
        }

        // Declared after the simulator and before the rig, so destruction runs in the order rig,
        // widget, simulator.
        ServiceWidget service;
        service.InitPage();
        // The dual page's class derives from the normal one, so the code below can use the same
        // child names and slots for both.
        InnerServiceNormal *page = dual ? static_cast<InnerServiceNormal *>(service.DualPage()) : service.NormalPage();
        QVERIFY(page);
        Rig rig;
        QVERIFY(rig.Connect(ManageProtocal::NewAdapter, service));
        QTRY_COMPARE_WITH_TIMEOUT(rig.connected, 1, Wait);
        // The level the controller reports arrives with its periodic speed frame.
        const QString shown = QString::number(level < 0 ? 3 : qint8(level));
        // The buttons step from the reported level, so a click before it is shown could send a
        // value other than the row's.
        QTRY_COMPARE_WITH_TIMEOUT(Text(page, "label_assistance"), shown, Wait);
        // Traffic from connecting is already in the list. Counting from here keeps it out of the
        // comparison.
        const int before = f.BusCommands().size();

        // The slots run inside click(), so the recorder and its answer must be ready before the
        // control is operated.
        testsupport::BoxRecorder recorder;
        if (!answer.isEmpty())
            recorder.Answer(answer);
        if (control == "minus")
            Child<QPushButton>(page, "btn_minusAssistance")->click();
        else if (control == "plus")
            Child<QPushButton>(page, "btn_plusAssistance")->click();
        else if (control == "test on")
            Child<QCheckBox>(page, "checkNoload")->click();
        else if (control == "test off") {
            // setChecked() does not emit clicked(), so this prepares the "on" state without
            // starting a test. The click that follows toggles the box back and takes the "off"
            // path.
            Child<QCheckBox>(page, "checkNoload")->setChecked(true);
            Child<QCheckBox>(page, "checkNoload")->click();
        } else if (control == "select all") {
            Child<QCheckBox>(page, "changeAllCheck")->click();
            // Calls the periodic check directly, so the row doesn't depend on when a timer fires.
            page->CheckStateTimeout();
        } else if (control == "unit") {
            Child<QPushButton>(page, "btn_rightUnit")->click();
            QCOMPARE(Text(page, "label_currentunit"), QString("English"));
            // The label changes at once, but the value gets its new unit when the speed is next
            // displayed, hence the wait.
            QTRY_VERIFY_WITH_TIMEOUT(Text(page, "line_motorSpeed").endsWith(" mile/h"), Wait);
        } else if (control == "jump") {
            Child<QPushButton>(page, "jumpQuveBtn")->click();
        }
        // Once the marker has arrived, commands queued before it have arrived too. This lets rows
        // that expect nothing to be sent be checked without a fixed delay.
        service.SendCommandAsNamed("InitialCANSetting"); // the marker, behind everything the controls queued

        QTRY_VERIFY_WITH_TIMEOUT(CommandsFor(f, {0x149}).size() == 1, Wait);
        QStringList received;
        const QList<sim::WireFrame> all = f.BusCommands();
        // Frames with identifiers missing from controlIds are skipped, which keeps background
        // traffic out. A new control's identifier has to be added there, or its frames would go
        // unnoticed.
        for (int i = before; i < all.size(); ++i)
            if (controlIds.contains(all[i].id))
                received << QString("%1 %2").arg(all[i].id, 3, 16, QLatin1Char('0')).arg(QString(all[i].data.toHex(' ')));
        // Order and repetition count as well, so a frame sent twice or too early fails the row.
        QCOMPARE(received, frames);
        QCOMPARE(recorder.Titles(), boxes);
        // A box that no scripted answer fits fails the row, even if its title is the expected one.
        QVERIFY(recorder.Unmatched().isEmpty());

        if (control == "test on") {
            const bool applied = answer == "Apply";
            // The box stays ticked only after Apply. Cancelling or a missing setting has to take
            // the tick back, or the page would show a test that is not running.
            QCOMPARE(Child<QCheckBox>(page, "checkNoload")->isChecked(), applied);
            // A row with an answer is one where the warning was asked. It has to come with exactly
            // one warning sound.
            if (!answer.isEmpty()) {
                QCOMPARE(sounds, QStringList{Seams::WarningSoundPath()});
                QVERIFY(recorder.boxes[0].text.startsWith("<font size=3>During the process,motor will turn."));
                QCOMPARE(recorder.boxes[0].buttons.size(), 2);
                QVERIFY(!recorder.boxes[0].hasParent);
            }
            if (applied) { // the simulated motor turns at the IQ value
                // frames[1] is the first IQ frame. Dropping its first four characters leaves the
                // data bytes, of which bytes 4 and 5 are the current: "1f6 49 51 54 47 2c 01 00
                // 00" gives 2c 01. The simulator must show the same two bytes as bytes 2 and 3 of
                // 0x184.
                const QByteArray iq = QByteArray::fromHex(frames[1].mid(4).toLatin1()).mid(4, 2);
                QTRY_COMPARE_WITH_TIMEOUT(f.sim().Value(0x184).mid(2, 2).toHex(' '), iq.toHex(' '), Wait);
            }
        }
        // The error text must name the setting that was left out, so that the user knows what to
        // add to the installation file.
        if (boxes == QStringList{"Error"})
            QVERIFY(recorder.boxes[0].text.contains(without.first()));
    }

    // While the test runs the page asks for the units of the values whose boxes are checked.
    void testOnStartsUnitsOfCheckedValues()
    {
        testsupport::TempWorkDir wd;
        QVERIFY(testsupport::LoadSettings(wd.filePath("torvane.ini"), testsupport::AllSettings()));
        for (bool dual : {false, true}) {
            InnerServiceNormal normal;
            InnerServiceBravik bravik;
            // One pointer serves both pages, which are created anew in each round so that no ticks
            // carry over.
            InnerServiceNormal *page = dual ? &bravik : &normal;
            page->InitWidget();
            for (const char *c : {"check_motorRPM", "check_mosfetT", "check_MCUT"})
                Child<QCheckBox>(page, c)->setChecked(true);
            // The spy is created after the boxes are ticked and before the test starts, so it
            // counts just the requests that the start causes.
            QSignalSpy units(page, &InnerServiceBase::PostStartByteUnit);
            testsupport::BoxRecorder recorder;
            recorder.Answer(QMessageBox::Apply);
            Child<QCheckBox>(page, "checkNoload")->click();
            const QString s = dual ? "-BRAVIK" : "";
            // Three ticked values lead to two requests: values delivered by the same unit must not
            // start it twice.
            QCOMPARE(units.size(), 2);
            QCOMPARE(units.at(0).at(0).toString(), "InitialRDRealTimeDatan" + s);
            QCOMPARE(units.at(1).at(0).toString(), "InitialRDMCUTemperature" + s);
        }
    }

    // Drives the recording slot through its four endings: nothing recorded, save cancelled, write
    // failed and file saved. The text may be dropped only after a successful save or by a new
    // recording.
    void rpmRecording()
    {
        testsupport::TempWorkDir wd;
        InnerServiceNormal page;
        page.InitWidget();
        auto *button = Child<QPushButton>(&page, "saveRPMBtn");
        QVERIFY(button->isHidden()); // nothing in the page shows it; the slot is driven directly
        Child<QCheckBox>(&page, "check_motorRPM")->setChecked(true);
        // This recorder lives until the end of the test and its lists grow, so later checks look
        // at the last entry.
        testsupport::BoxRecorder boxes;

        // Nothing recorded: "No Data".
        page.StartSaveRPMClicked(true);
        QCOMPARE(button->text(), QString("Stop"));
        page.StartSaveRPMClicked(true);
        QCOMPARE(boxes.Texts(), QStringList{"No Data"});
        QCOMPARE(button->text(), QString("Start"));

        // Starts a recording and leaves it running, so the caller has to call the slot once more
        // to stop and save. Speeds are low byte first: 5E 01 is 0x015E = 350 RPM and B4 00 is 180
        // RPM. The middle frame arrives while the value is unticked. The tick is restored at the
        // end for the next use.
        auto record = [&] {
            page.StartSaveRPMClicked(true);
            page.GetResoveByteFull(Record(0x184, Data("00 00 5E 01")), Frame(Carrier::New));
            Child<QCheckBox>(&page, "check_motorRPM")->setChecked(false);
            page.GetResoveByteFull(Record(0x184, Data("00 00 01 00")), Frame(Carrier::New)); // not logged
            Child<QCheckBox>(&page, "check_motorRPM")->setChecked(true);
            page.GetResoveByteFull(Record(0x184, Data("00 00 B4 00")), Frame(Carrier::NewStandard));
        };
        // Anchored at both ends, so exactly two lines are accepted. A third line from the unticked
        // frame, or text left from an earlier recording, would fail the match.
        const QRegularExpression lines("^\\d\\d:\\d\\d:\\d\\d,350 RPM\n\\d\\d:\\d\\d:\\d\\d,180 RPM\n$");

        // Cancelled: nothing written, the text kept.
        record();
        {
            // An empty file name is what a cancelled file dialog returns.
            testsupport::FileDialogScript dialogs({QString()});
            page.StartSaveRPMClicked(true);
            QCOMPARE(dialogs.requests.size(), 1);
            QCOMPARE(dialogs.requests[0].caption, QString("Save File"));
            QCOMPARE(dialogs.requests[0].directory, QString("*"));
            QCOMPARE(dialogs.requests[0].filter, QString("Files (*.csv)"));
        }
        QVERIFY2(lines.match(page.RpmRecordText()).hasMatch(), qPrintable(page.RpmRecordText()));

        // A write that fails is reported and the text kept.
        {
            // The folder "missing" does not exist in the temporary directory, so the file cannot
            // be opened for writing.
            testsupport::FileDialogScript dialogs({wd.filePath("missing/rpm.csv")});
            // The text kept after the cancelled save must be gone once this recording starts, or
            // four lines would be found below.
            record();
            page.StartSaveRPMClicked(true);
        }
        QCOMPARE(boxes.Titles().last(), QString("Issue"));
        QVERIFY(boxes.Texts().last().startsWith("Save failed"));
        QVERIFY(lines.match(page.RpmRecordText()).hasMatch());

        // Saved: the file holds the lines, the text is emptied.
        {
            testsupport::FileDialogScript dialogs({wd.filePath("rpm.csv")});
            record();
            page.StartSaveRPMClicked(true);
        }
        // Read back from disk, because an emptied text alone would not prove that the lines were
        // written.
        QFile file(wd.filePath("rpm.csv"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(lines.match(QString::fromLocal8Bit(file.readAll())).hasMatch());
        QCOMPARE(page.RpmRecordText(), QString());
        QCOMPARE(button->text(), QString("Start"));
    }

    void report_data()
    {
        QTest::addColumn<QString>("recipient"); // null: the setting is missing
        QTest::addColumn<QString>("url");
        QTest::newRow("plain") << "service@example.invalid"
                               << "mailto:?to=service@example.invalid&subject=Error%20report&body=";
        // The plus sign must arrive as %2B, since a bare one in a query can be read as a blank.
        // The @ and the dots stay as they are.
        QTest::newRow("plus and dots") << "first.last+bike@mail.example.invalid"
                                       << "mailto:?to=first.last%2Bbike@mail.example.invalid&subject=Error%20report&body=";
        QTest::newRow("missing") << QString() << QString();
    }
    void report()
    {
        QFETCH(QString, recipient);
        QFETCH(QString, url);
        testsupport::TempWorkDir wd;
        // The standard recipient is taken out first, so the row's own value is the only one, or
        // there is none at all.
        QStringList lines = testsupport::SettingsWithout("recipient");
        if (!recipient.isNull())
            lines << "[report]" << "recipient=" + recipient;
        QVERIFY(testsupport::LoadSettings(wd.filePath("torvane.ini"), lines));
        // Catches the address the page opens, so no mail program is started.
        testsupport::UrlRecorder urls;
        testsupport::BoxRecorder boxes;
        InnerServiceBravik page; // one body for both pages
        page.InitWidget();
        Child<QPushButton>(&page, "btn_emailReport")->click();
        if (recipient.isNull()) {
            QVERIFY(urls.urls.isEmpty());
            QCOMPARE(boxes.Titles(), QStringList{"Error"});
            QVERIFY(boxes.Texts().at(0).contains("recipient"));
        } else {
            QCOMPARE(urls.urls.size(), 1);
            // Compared in fully encoded form. A decoded form could hide whether the plus and the
            // blank in the subject were escaped.
            QCOMPARE(urls.urls[0].toString(QUrl::FullyEncoded), url);
            QVERIFY(boxes.boxes.isEmpty());
        }
    }

    void reportWithoutMailProgram()
    {
        testsupport::TempWorkDir wd;
        QVERIFY(testsupport::LoadSettings(wd.filePath("torvane.ini"), testsupport::AllSettings()));
        testsupport::UrlRecorder urls;
        // Makes opening the address fail, as on a system without a mail program. The page must try
        // once and then tell the user.
        urls.SetAccepted(false);
        testsupport::BoxRecorder boxes;
        InnerServiceNormal page;
        page.InitWidget();
        Child<QPushButton>(&page, "btn_emailReport")->click();
        QCOMPARE(urls.urls.size(), 1);
        QCOMPARE(boxes.Titles(), QStringList{"Issue"});
    }

private:
    // Paths passed to the sound player that init() installs, in the order they were played.
    QStringList sounds;
};

QTEST_MAIN(TestServiceControls)
#include "tst_servicecontrols.moc"
