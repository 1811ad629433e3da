// The File menu's roads over the stacked pages: read all, write all, load and save with the
// "Version" section. Offline with the window's signals, and end to end on the simulator.
#include "AnimationContent.h"
#include "AppTestSupport.h"
#include "BaseContentWidgets.h"
#include "BaseProtocal.h"
#include "Dongle.h"
#include "Globals.h"
#include "MainWindow.h"
#include "ManageProtocal.h"
#include "ReplyRecord.h"
#include "SerialSettings.h"
#include "ShellTestSupport.h"
#include "SimFixture.h"
#include "SimWire.h"
#include "TempWorkDir.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStackedWidget>
#include <QTimer>
#include <QLineEdit>
#include <QtTest>

using apptest::BoxRecorder;
using apptest::ContentOf;
using apptest::Hex;
using apptest::MainRecord;
using apptest::FileDialogScript;
using testsupport::SimFixture;
using testsupport::TempWorkDir;

namespace {
// Callers use the result at once without a null check, so the name must match an action's object
// name exactly, capitals included, as in "actionWrite_all".
QAction *action(const MainWindow &w, const char *name) { return w.findChild<QAction *>(QLatin1String(name)); }

// A content page that logs what the window asks of it and sends one read and one write.
class RecordingPage : public BaseContentWidgets
{
public:
    // The page keeps only a pointer to the log, so several pages can write into one list and their
    // relative order shows. Each page gets its own two command names, which lets the simulator
    // test tell the pages apart by frame id.
    RecordingPage(const QString &tag, QStringList *log, QString read, QString write)
        : tag(tag), log(log), readCommand(std::move(read)), writeCommand(std::move(write))
    {
        name = tag;
    }
    void InitPage() override {}
    void ResetPage() override {}
    void SetDongle(BaseDongle *d) override { dongle = d; }
    void EnterPage() override {}
    void LeavePage() override {}
    void ReadAllGroups() override
    {
        *log << tag + ":read";
        SendCommand(readCommand);
    }
    void WriteAllGroups() override
    {
        *log << tag + ":write";
        // The eight bytes are only a filler payload: the tests check which commands go out and in
        // what order, not this data.
        SendCommand(writeCommand, Hex("0102030405060708"));
    }
    void SetConfigData(const QString &text) override
    {
        *log << tag + ":load";
        loadedText = text;
    }
    void GetConfigData(ConfigHandOver *window, const QString &) override
    {
        *log << tag + ":save";
        // Every page hands over its section through the same call. It ends up under "A" in the
        // saved file, which is why the save test expects exactly the keys "A" and "Version".
        window->GetBasicSettingConfig(section);
    }
    void GetResoveByte(QByteArray) override {}

    QString tag;
    QStringList *log;
    QString readCommand;
    QString writeCommand;
    // The degree sign is spelled as its two UTF-8 bytes. The literal is split before "C" because C
    // is a hex digit and would otherwise be read as part of the \xB0 escape. The non-ASCII
    // character also makes the save and load round trip check the encoding.
    QByteArray section = QByteArray("{\"A1\": {\"Wheel\": \"27.5\", \"Name\": \"Temp \xC2\xB0" "C\"}}");
    QString loadedText;
};

// Two recording pages in place of the window's own pages: the window's sequencing is seen alone,
// without what the real pages send, pause and warn about themselves.
struct Pages {
    // Must be declared in the struct that hands out its address: both pages write to this one
    // list, so an entry's position tells which page was called when.
    QStringList log;
    RecordingPage *first;
    RecordingPage *second;
    explicit Pages(MainWindow &w)
    {
        first = new RecordingPage("first", &log, "InitialAskWheel", "InitialWRHornSetting");
        second = new RecordingPage("second", &log, "InitialAskSpeedLimit", "InitialWRTailLightSetting");
        QStackedWidget *stack = w.GetAnimationContent()->GetStackedWidget();
        // Removing a widget moves the rest down, so index 0 is always the next one. removeWidget
        // does not delete the page, it only takes it out of the stack's order.
        while (stack->count() > 0)
            stack->removeWidget(stack->widget(0));
        // The stack takes ownership of the added pages, so this struct needs no destructor. The
        // order of adding is the page order that the tests expect.
        stack->addWidget(first);
        stack->addWidget(second);
    }
};

QJsonObject versionOf(const QString &path)
{
    // A missing or unreadable section gives an empty object, so the callers' comparisons then fail
    // on an empty string instead of crashing.
    return QJsonDocument::fromJson(ContentOf(path)).object().value("Version").toObject();
}
} // namespace

// Each test loads settings into a temporary folder, builds a real window and drives its File menu
// roads. Offline, most tests swap in the recording pages and call the window's answer and time-out
// slots by hand, so no device or real waiting is needed. The last test runs the same roads through
// a simulated adapter. A save is a chain: ask the controller, then the adapter, and only then open
// the dialog, collect the pages' sections and write the file.
class TestFileRoads : public shelltest::WindowTestCase
{
    Q_OBJECT
private slots:
    void readAllThenWriteAllInPageOrder()
    {
        TempWorkDir wd;
        QVERIFY(apptest::LoadSettings(wd.filePath("torvane.ini"), apptest::Installation(0)));
        MainWindow w;
        Pages pages(w);
        QList<int> pauses;
        // Set after the window is built, so only the pauses of the two roads are recorded, and
        // none of them costs real time.
        Seams::SetPauseFunction([&](int ms) { pauses << ms; });
        w.ReadAllClicked(false);
        QVERIFY(action(w, "actionWrite_all")->isEnabled());
        w.WriteAllClicked(false);
        // Every page is read before the first one is written; a window that finished one page
        // before starting the next would give "first:read", "first:write" and fail here.
        QCOMPARE(pages.log, (QStringList{"first:read", "second:read", "first:write", "second:write"}));
        // Write all is used up by one run: the read enabled it, the write disables it again.
        QVERIFY(!action(w, "actionWrite_all")->isEnabled());
        // One 10 ms pause after each stacked page's writes, none in the reads.
        const int stacked = w.GetAnimationContent()->GetStackedWidget()->count();
        // With the two recording pages the expected list is {10, 10}. A pause during the reads
        // would make the recorded list longer.
        QCOMPARE(pauses, QList<int>(QVector<int>(stacked, 10).toList()));
    }

    void loadHandsTheTextToEveryPageOnlyWhenItIsAConfiguration_data()
    {
        QTest::addColumn<QByteArray>("content");    // "<cancel>": the dialog is cancelled
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<QStringList>("boxes");
        QTest::newRow("configuration") << QByteArray("{\"A\": {\"A1\": {}}}") << true << QStringList();
        QTest::newRow("cancelled") << QByteArray("<cancel>") << false << QStringList();
        // An empty file is passed over silently, like a cancelled dialog, while broken JSON brings
        // up an error box.
        QTest::newRow("empty file") << QByteArray() << false << QStringList();
        QTest::newRow("not JSON") << QByteArray("{\"A\": ") << false << QStringList{"Error"};
        // Valid JSON, but the top level must be an object to count as a configuration.
        QTest::newRow("an array") << QByteArray("[1]") << false << QStringList{"Error"};
    }
    void loadHandsTheTextToEveryPageOnlyWhenItIsAConfiguration()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, loaded);
        QFETCH(QStringList, boxes);
        TempWorkDir wd;
        QVERIFY(apptest::LoadSettings(wd.filePath("torvane.ini"), apptest::Installation(0)));
        MainWindow w;
        Pages pages(w);
        // The marker keeps a cancelled dialog apart from an empty file, which both would otherwise
        // be an empty byte array. An empty path in the script below stands for the cancel.
        const bool cancel = content == "<cancel>";
        if (!cancel)
            QVERIFY(wd.write("in.json", content));
        FileDialogScript dialogs({cancel ? QString() : wd.filePath("in.json")});
        BoxRecorder recorder;
        QVERIFY(!action(w, "actionWrite_all")->isEnabled());
        w.LoadFromFileClicked(false);
        const QStringList expected = loaded ? QStringList{"first:load", "second:load"} : QStringList();
        QCOMPARE(pages.log, expected);
        if (loaded)
            QCOMPARE(pages.second->loadedText, QString::fromUtf8(content));
        QCOMPARE(recorder.Titles(), boxes);
        // Checked for every row: Write all was disabled before the click and is enabled
        // afterwards, also when the load was cancelled or refused.
        QVERIFY(action(w, "actionWrite_all")->isEnabled());
    }

    // The save road offline: the answers are handed to the window as the router would.
    void saveWritesVersionsAndThePagesSections_data()
    {
        QTest::addColumn<bool>("controllerAnswers");
        QTest::addColumn<QString>("fw");
        QTest::newRow("controller answers") << true << "01.02.03.04";
        // The text must match, letter for letter, what the window writes for a controller that
        // never answered.
        QTest::newRow("controller silent") << false << "Unknow";
    }
    void saveWritesVersionsAndThePagesSections()
    {
        QFETCH(bool, controllerAnswers);
        QFETCH(QString, fw);
        TempWorkDir wd;
        QVERIFY(apptest::LoadSettings(wd.filePath("torvane.ini"), apptest::Installation(0)));
        MainWindow w;
        Pages pages(w);
        QStringList sent;
        connect(&w, &MainWindow::PostWriteByteWithStr, this, [&](QString n) { sent << n; });
        QList<int> pauses;
        Seams::SetPauseFunction([&](int ms) { pauses << ms; });
        FileDialogScript dialogs({wd.filePath("saved.json")});
        BoxRecorder boxes;

        w.SaveToFileClicked(false);
        QVERIFY(w.IsSaving());
        // Only the controller is asked at first; the adapter's questions wait for its answer or
        // its time-out.
        QCOMPARE(sent, QStringList{"ReadFWVersion"});
        // Both branches stand in for events from outside, and both must lead to the same next
        // step, so a silent controller does not stop the save.
        if (controllerAnswers)
            w.GetResultByte(MainRecord(0x110, QByteArray("01020304")));
        else
            w.CheckFWTimout();
        QCOMPARE(sent, (QStringList{"ReadFWVersion", "InitialMCWakeup", "InitialCheckDongleFW"}));
        QCOMPARE(pauses, (QList<int>{200, 200, 200}));
        // A late controller answer or time-out does not ask the adapter again.
        w.GetResultByte(MainRecord(0x110, QByteArray("09090909")));
        w.CheckFWTimout();
        // Still the three commands from before: the step to the adapter is taken once per save.
        QCOMPARE(sent.size(), 3);

        // The adapter's answer is the last thing awaited. The dialog, the pages' sections and the
        // file are all done within this call, so the checks below need no waiting.
        w.GetDongleFWByte(QByteArray("01000105"));
        QVERIFY(!w.IsSaving());
        QCOMPARE(dialogs.requests.size(), 1);
        QCOMPARE(pages.log, (QStringList{"first:save", "second:save"}));
        const QJsonObject version = versionOf(wd.filePath("saved.json"));
        // This also shows that the late "09090909" did not replace the first result, be it the
        // version or the silent text.
        QCOMPARE(version.value("FW version").toString(), fw);
        QCOMPARE(version.value("Switch version").toString(), QString("01.00.01.05"));
        // A fixed text, so it has to change together with the version the program writes.
        QCOMPARE(version.value("Torvane version").toString(), QString("Torvane V1.0.61.1"));
        // QJsonObject returns its keys sorted, so this checks which sections exist, not their
        // order in the file.
        QCOMPARE(QJsonDocument::fromJson(ContentOf(wd.filePath("saved.json"))).object().keys(),
                 (QStringList{"A", "Version"}));
        // A second adapter answer opens no second dialog.
        w.GetDongleFWByte(QByteArray("01000105"));
        QCOMPARE(dialogs.requests.size(), 1);
        QVERIFY(boxes.boxes.isEmpty());
    }

    void silentAdapterEndsInNotSaved()
    {
        TempWorkDir wd;
        QVERIFY(apptest::LoadSettings(wd.filePath("torvane.ini"), apptest::Installation(0)));
        MainWindow w;
        Seams::SetPauseFunction([](int) {});
        FileDialogScript dialogs({wd.filePath("saved.json")});
        BoxRecorder boxes;
        w.SaveToFileClicked(false);
        w.GetResultByte(MainRecord(0x110, QByteArray("01020304")));
        // The wait is bounded by a running single-shot timer.
        bool bounded = false;
        // No event loop runs in this test, so the timer cannot fire by itself. The loop only
        // proves that one is armed with the right length, and the time-out is then called by hand.
        for (QTimer *t : w.findChildren<QTimer *>())
            bounded = bounded || (t->isActive() && t->isSingleShot() && t->interval() == MainWindow::DongleFwWaitMs);
        QVERIFY(bounded);
        w.CheckDongleFWTimeout();
        QVERIFY(!w.IsSaving());
        QCOMPARE(boxes.Titles(), QStringList{"Error"});
        QVERIFY(boxes.boxes[0].text.contains("not saved"));
        // A late answer saves nothing.
        w.GetDongleFWByte(QByteArray("01000105"));
        // The file name is asked for only after the adapter has answered, so a silent adapter
        // means the user never sees the dialog.
        QVERIFY(dialogs.requests.isEmpty());
        QVERIFY(!QFile::exists(wd.filePath("saved.json")));
    }

    void answersOutsideASaveAreIgnored()
    {
        TempWorkDir wd;
        QVERIFY(apptest::LoadSettings(wd.filePath("torvane.ini"), apptest::Installation(0)));
        MainWindow w;
        QStringList sent;
        connect(&w, &MainWindow::PostWriteByteWithStr, this, [&](QString n) { sent << n; });
        FileDialogScript dialogs({wd.filePath("saved.json")});
        // No save was started, so all four entry points must leave the window as it is: no command
        // sent and no dialog opened.
        w.GetResultByte(MainRecord(0x110, QByteArray("01020304")));
        w.CheckFWTimout();
        w.GetDongleFWByte(QByteArray("01000105"));
        w.CheckDongleFWTimeout();
        QCOMPARE(sent, QStringList());
        QVERIFY(dialogs.requests.isEmpty());
    }

    // End to end: the menu's roads reach the simulator in page order, and a file saved with the
    // simulator's versions loads back into the pages.
    void roadsOnTheSimulator_data()
    {
        QTest::addColumn<int>("generation");
        QTest::newRow("new adapter") << int(sim::Generation::New);
        QTest::newRow("old adapter") << int(sim::Generation::Old);
    }
    void roadsOnTheSimulator()
    {
        QFETCH(int, generation);
        TempWorkDir wd;
        // Declared before the window, so the simulator outlives it when the test ends.
        SimFixture f(sim::Generation(generation), SimFixture::DemoScenarioPath());
        QVERIFY2(f.ok(), qPrintable(f.error()));
        QVERIFY(apptest::LoadSettings(wd.filePath("torvane.ini"), apptest::Installation(0, f.portName())));
        // The port name goes into both the installation settings and the serial settings, before
        // the window is built.
        QVERIFY(SaveSerialSetting(shelltest::SettingsFor(f.portName(), 0x03)));
        MainWindow w;
        Pages pages(w);
        QVERIFY(QTest::qWaitFor([&] { return action(w, "actionConnect")->isEnabled(); }, 8000));
        action(w, "actionConnect")->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(action(w, "actionDisconnect")->isEnabled(), 5000);
        // The new adapter is open once it has answered the CAN bit rate.
        if (sim::Generation(generation) == sim::Generation::New)
            QTRY_COMPARE_WITH_TIMEOUT(w.findChild<QLineEdit *>(QStringLiteral("statusEdit"))->text(), QString("Baud rate: 500K BPS"), 5000);
        QVERIFY(w.GetDongle()->IsProtocalReady());
        // The test pages are not of a class the adapter facade knows; wire them as it wires pages.
        BaseProtocal *p = w.GetDongle()->GetProtocalManager()->GetProtocal();
        QVERIFY(p);
        for (RecordingPage *page : {pages.first, pages.second}) {
            // Reads travel over the signal without data and writes over the one with a parameter,
            // so both are needed. The protocol object is fetched only once the connection is
            // ready.
            connect(page, &BaseContentWidgets::PostWriteWithStr, p, &BaseProtocal::WriteByteWithStr);
            connect(page, &BaseContentWidgets::PostWriteWithStrOneParam, p, &BaseProtocal::WriteByteWithStrOneParameter);
        }

        QVERIFY(action(w, "actionRead_all")->isEnabled());
        action(w, "actionRead_all")->trigger();
        QVERIFY(action(w, "actionWrite_all")->isEnabled());
        action(w, "actionWrite_all")->trigger();
        QVERIFY(!action(w, "actionWrite_all")->isEnabled());
        // The ids in expected order: the two pages' reads (0x130, 0x132), then their writes
        // (0x1C7, 0x1CA).
        const QList<quint32> ours = {0x130, 0x132, 0x1C7, 0x1CA};
        QList<quint32> seen;
        QVERIFY(QTest::qWaitFor([&] {
            // Each poll walks the received frames from the start, so the list is emptied first or
            // earlier frames would be counted twice.
            seen.clear();
            for (const QByteArray &raw : f.sim().Frames(sim::CaptureKind::Received)) {
                const sim::WireFrame frame = sim::Decode(f.sim().generation(), raw);
                // Other traffic, such as the connection's own commands, is left out, so only the
                // order of the four page commands is compared.
                if (ours.contains(frame.id))
                    seen << frame.id;
            }
            // Waiting for at least four lets the exact comparison below report a repeated or
            // misplaced frame: a second 0x130 would give five entries and fail there.
            return seen.size() >= ours.size();
        }, 3000));
        QCOMPARE(seen, ours);

        const QString path = wd.filePath("bike.json");
        // Two dialogs are expected: the first path answers the save, the second the load of the
        // same file.
        FileDialogScript dialogs({path, path});
        BoxRecorder boxes;
        action(w, "actionSave_to_file")->trigger();
        // Here the versions come from real answers over the port, so the file appears some time
        // after the click.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(path), 5000);
        QVERIFY(!w.IsSaving());
        const QJsonObject version = versionOf(path);
        QCOMPARE(version.value("FW version").toString(), QString("01.02.03.15"));
        QCOMPARE(version.value("Switch version").toString(), QString("02.01.00.05"));

        // Drops the read, write and save entries so that only the load is compared.
        pages.log.clear();
        action(w, "actionLoad_from_file")->trigger();
        QCOMPARE(pages.log, (QStringList{"first:load", "second:load"}));
        const QJsonObject loaded = QJsonDocument::fromJson(pages.first->loadedText.toUtf8()).object();
        // Both sides are compared as parsed objects, so spacing and key order in the saved file do
        // not matter.
        QCOMPARE(loaded.value("A").toObject(), QJsonDocument::fromJson(pages.first->section).object());
        QCOMPARE(loaded.value("Version").toObject(), version);
        QVERIFY(boxes.boxes.isEmpty());
        action(w, "actionDisconnect")->trigger();
    }
};

// Supplies main() with an application object, which widgets need. The moc include after it is
// required because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestFileRoads)
#include "tst_fileroads.moc"
