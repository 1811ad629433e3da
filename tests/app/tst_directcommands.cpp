// The main window's direct commands, record values, protocol jumps, controller toggles, driving-
// current presets, the answers it hands the hidden-functions dialog and the key sequence in the
// open File menu; offline, by the signals that leave the window.
#include "AnimationContent.h"
#include "AppTestSupport.h"
#include "BaseContentWidgets.h"
#include "CombineKey.h"
#include "Globals.h"
#include "LineEditLimit.h"
#include "MainWindow.h"
#include "RecordDialog.h"
#include "ReplyRecord.h"
#include "SecretDialog.h"
#include "ShellTestSupport.h"
#include "TempWorkDir.h"

#include <QKeyEvent>
#include <QMenu>
#include <QRadioButton>
#include <QStackedWidget>
#include <QtTest>

using apptest::BoxRecorder;
using apptest::ContentOf;
using apptest::Hex;
using apptest::MainRecord;
using testsupport::TempWorkDir;

namespace {
// Gives null when the window has no action of that name, so a misspelt name shows up as a null
// pointer and not as a failed trigger.
QAction *action(const MainWindow &w, const QString &name) { return w.findChild<QAction *>(name); }

// Everything the window emits toward the protocol object, in order: "Name" or "Name:HEX".
struct Sent {
    QStringList commands;
    QList<int> pauses;
    // The lambdas hold this, so a Sent has to stay where it was built and cannot be copied or
    // moved. It records what is emitted after its construction; anything the window sent earlier
    // is not in the lists.
    explicit Sent(MainWindow &w)
    {
        QObject::connect(&w, &MainWindow::PostWriteByteWithStr, [this](QString name) { commands << name; });
        // The parameter is written as upper-case hex, two digits a byte, so an eight-byte payload
        // appears as sixteen digits after the colon.
        QObject::connect(&w, &MainWindow::PostWriteWithStrOneParam, [this](QString name, QByteArray p) {
            commands << name + ':' + QString::fromLatin1(p.toHex().toUpper());
        });
        // Pauses are noted and not waited for. The tests can therefore check the length and number
        // of the gaps between commands without spending that time.
        Seams::SetPauseFunction([this](int ms) { pauses << ms; });
    }
};

// A window over a fresh working directory and installation (all codes present unless left out).
struct Bench {
    TempWorkDir wd;
    // The settings have to be loaded before a MainWindow is built on them, so each test creates
    // its Bench first. The names in without are left out of the installation.
    explicit Bench(const QStringList &without = {}, int level = 1)
    {
        ok = wd.isValid()
            && apptest::LoadSettings(wd.filePath("torvane.ini"), apptest::Installation(level, QString(), without));
    }
    // A constructor cannot end the calling test, so the outcome is kept here and each test checks
    // it before going on.
    bool ok = false;
};
} // namespace

// Each test sets up the folder and settings, then the window, then the recorders, and finally
// triggers an action or hands in a record. No port is opened: what would go to the controller is
// read from the window's or the page's signals.
class TestDirectCommands : public shelltest::WindowTestCase
{
    Q_OBJECT
private slots:
    // direct_marker is 5A in the test installation: it is data byte 7 of every light, indicator
    // and horn command.
    void commands_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("bravik");
        QTest::addColumn<QString>("statusTip");   // of JumpProtocalKVO
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<QList<int>>("pauses");
        const QList<int> none;
        // A single pause of 10 ms. Most rows without a payload expect it, while the light,
        // indicator and horn rows expect none.
        const QList<int> one = {10};
        // The payload is eight bytes: the first is the state, here 01 for on, the next six are
        // zero and the last is the marker 5A.
        QTest::newRow("head light on") << "actionHead_Light_On" << false << "" << QStringList{"InitialWRHeadLightControl:010000000000005A"} << none;
        // With BravikMode set, the command name gains the suffix -BRAVIK and the payload stays the
        // same.
        QTest::newRow("head light on, 2nd") << "actionHead_Light_On" << true << "" << QStringList{"InitialWRHeadLightControl-BRAVIK:010000000000005A"} << none;
        QTest::newRow("head light off") << "actionHead_Light_Off" << false << "" << QStringList{"InitialWRHeadLightControl:000000000000005A"} << none;
        QTest::newRow("tail light on") << "actionTail_Light_On" << false << "" << QStringList{"InitialWRTailLightControl:010000000000005A"} << none;
        QTest::newRow("tail light off, 2nd") << "actionTail_Light_Off" << true << "" << QStringList{"InitialWRTailLightControl-BRAVIK:000000000000005A"} << none;
        // The four indicator rows differ in the first byte alone: 00 off, 01 right, 02 left, 03
        // for the flashers.
        QTest::newRow("indicators off") << "action_DL_OFF" << false << "" << QStringList{"InitialWRDayLightControl:000000000000005A"} << none;
        QTest::newRow("right signal") << "action_DL_Right_signal" << false << "" << QStringList{"InitialWRDayLightControl:010000000000005A"} << none;
        QTest::newRow("left signal") << "action_DL_Left_signal" << false << "" << QStringList{"InitialWRDayLightControl:020000000000005A"} << none;
        QTest::newRow("emergency flashers") << "action_DL_Emergency_flashers" << false << "" << QStringList{"InitialWRDayLightControl:030000000000005A"} << none;
        QTest::newRow("horn on") << "actionHorn_On" << false << "" << QStringList{"InitialWRHornControl:010000000000005A"} << none;
        QTest::newRow("horn off, 2nd") << "actionHorn_Off" << true << "" << QStringList{"InitialWRHornControl-BRAVIK:000000000000005A"} << none;
        QTest::newRow("wake up") << "actionWake_up" << false << "" << QStringList{"InitialMCWakeupByte"} << one;
        QTest::newRow("wake up, 2nd") << "actionWake_up" << true << "" << QStringList{"InitialMCWakeupByte-BRAVIK"} << one;
        QTest::newRow("shut down") << "actionShut_down" << false << "" << QStringList{"InitialMCShutDownByte"} << one;
        QTest::newRow("unlock") << "actionUnlock" << false << "" << QStringList{"InitialMCUnlockByte"} << one;
        QTest::newRow("lock, 2nd") << "actionLock" << true << "" << QStringList{"InitialMCLockByte-BRAVIK"} << one;
        QTest::newRow("ship mode") << "actionShip_mode" << false << "" << QStringList{"InitialRDBMSShipMode"} << one;
        // One click sends two commands, the maximum values before the error memory, with a pause
        // of 10 ms for each.
        QTest::newRow("record clear") << "actionClear" << false << ""
                                      << QStringList{"InitialClearMaxValue", "InitialClearErrorMemory"} << QList<int>{10, 10};
        QTest::newRow("record clear, 2nd") << "actionClear" << true << ""
                                           << QStringList{"InitialClearMaxValue-BRAVIK", "InitialClearErrorMemory-BRAVIK"}
                                           << QList<int>{10, 10};
        // The jumps never carry the second controller's suffix.
        QTest::newRow("jump, 2nd") << "actionJumpProtocal" << true << "" << QStringList{"JumpToProtocal"} << one;
        QTest::newRow("Velk jump, 2nd") << "actionJunpVelk" << true << "" << QStringList{"JUMPVELK"} << none;
        // This action takes its target from its status tip. KVO gives the plain jump, Cadmer gives
        // two commands with the byte 02 as the second one's parameter, and an empty tip sends
        // nothing.
        QTest::newRow("KVO jump") << "actionJumpProtocalKVO" << false << "KVO" << QStringList{"JumpToProtocal"} << one;
        QTest::newRow("Cadmer jump, 2nd") << "actionJumpProtocalKVO" << true << "Cadmer"
                                          << QStringList{"InitialEnterQuveProtocal", "SetBaudRate:02"} << QList<int>{10, 10};
        QTest::newRow("jump target unset") << "actionJumpProtocalKVO" << false << "" << QStringList() << none;
    }
    void commands()
    {
        QFETCH(QString, action);
        QFETCH(bool, bravik);
        QFETCH(QString, statusTip);
        QFETCH(QStringList, sent);
        QFETCH(QList<int>, pauses);
        Bench b;
        QVERIFY(b.ok);
        MainWindow w;
        // The fetched QString named action hides the helper inside this function, so the leading
        // :: is needed to reach it.
        QAction *a = ::action(w, action);
        QVERIFY2(a, qPrintable(action));
        a->setVisible(true);   // a hidden action is disabled and would not trigger
        a->setStatusTip(statusTip);
        Sent out(w);
        BoxRecorder boxes;
        // BravikMode is a global and outlives the window, so every row sets it explicitly and does
        // not inherit the value of the row before.
        BravikMode = bravik;
        a->trigger();
        QCOMPARE(out.commands, sent);
        QCOMPARE(out.pauses, pauses);
        // Holds for the row with no jump target too: it sends nothing and shows no message either.
        QVERIFY(boxes.boxes.isEmpty());
    }

    void recordValuesSendsFiveReadsThenShowsTheDialog()
    {
        Bench b;
        QVERIFY(b.ok);
        MainWindow w;
        Sent out(w);
        bool shown = false;
        // The dialog runs its own event loop inside trigger(), so the check has to be queued
        // beforehand. The zero timer fires in that loop, notes that the dialog is visible and
        // rejects it; without the reject, trigger() would not return.
        QTimer::singleShot(0, w.GetRecordDialog(), [&] {
            shown = w.GetRecordDialog()->isVisible();
            w.GetRecordDialog()->reject();
        });
        BravikMode = true;
        action(w, "actionValues")->trigger();
        QVERIFY(shown);
        // The dialog opens after the reads: two for the maximum values, then three for the error
        // memory, each with its own 10 ms pause.
        QCOMPARE(out.commands, (QStringList{"InitialMaxValue1-BRAVIK", "InitialMaxValue2-BRAVIK", "InitialErrorMemory1-BRAVIK",
                                            "InitialErrorMemory2-BRAVIK", "InitialErrorMemory3-BRAVIK"}));
        QCOMPARE(out.pauses, (QList<int>{10, 10, 10, 10, 10}));
    }

    void missingSettingSendsNothingAndNamesIt_data()
    {
        // missing is the name taken out of the installation, and key is the section and name that
        // the error text must contain.
        QTest::addColumn<QString>("missing");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("action");
        QTest::newRow("marker of the lights") << "direct_marker" << "guards/direct_marker" << "actionHead_Light_On";
        QTest::newRow("wake guard") << "wake" << "guards/wake" << "actionWake_up";
        QTest::newRow("unlock code") << "unlock_code" << "access/unlock_code" << "actionUnlock";
        // Neither clear goes out when the second could not.
        QTest::newRow("error memory guard") << "error_memory" << "guards/error_memory" << "actionClear";
        QTest::newRow("jump tag") << "jump_tag" << "guards/jump_tag" << "actionJumpProtocal";
    }
    void missingSettingSendsNothingAndNamesIt()
    {
        QFETCH(QString, missing);
        QFETCH(QString, key);
        QFETCH(QString, action);
        Bench b({missing});
        QVERIFY(b.ok);
        MainWindow w;
        QAction *a = ::action(w, action);
        a->setVisible(true);
        Sent out(w);
        BoxRecorder boxes;
        a->trigger();
        // An empty list is required even for the two-command clear, so both commands must be found
        // possible before the first one leaves.
        QCOMPARE(out.commands, QStringList());
        // Exactly one box may appear. If the list were empty, this comparison would end the test
        // before boxes[0] is read below.
        QCOMPARE(boxes.Titles(), QStringList{"Error"});
        QVERIFY2(boxes.boxes[0].text.contains(key), qPrintable(boxes.boxes[0].text));
    }

    void controllerToggles()
    {
        Bench b;
        QVERIFY(b.ok);
        MainWindow w;
        QAction *first = action(w, "actionNormal");
        QAction *second = action(w, "actionBravik");
        first->setVisible(true);
        second->setVisible(true);
        // Gives the pair a known start, with the first controller chosen, before the second is
        // triggered.
        first->setChecked(true);
        Sent out(w);
        second->trigger();
        QVERIFY(second->isChecked() && !first->isChecked() && BravikMode);
        // Clicking the checked one keeps it checked.
        second->trigger();
        // Triggering a lone checkable action twice would uncheck it. Here the pair must keep
        // exactly one checked, and BravikMode must still agree with it.
        QVERIFY(second->isChecked() && !first->isChecked() && BravikMode);
        first->trigger();
        QVERIFY(first->isChecked() && !second->isChecked() && !BravikMode);
        first->trigger();
        QVERIFY(first->isChecked() && !second->isChecked() && !BravikMode);
        // Switching controllers changes the names of later commands but sends nothing itself.
        QCOMPARE(out.commands, QStringList());
    }

    void presetFile_data()
    {
        QTest::addColumn<QByteArray>("before");   // "<none>": no file
        QTest::addColumn<QString>("checked");
        // Without a file the window starts at 1A and writes iPH=1 itself, with no line end.
        QTest::newRow("missing file created") << QByteArray("<none>") << "action1A_iPH";
        QTest::newRow("five") << QByteArray("iPH=5") << "action5A_iPH";
        QTest::newRow("blank after = still five") << QByteArray("iPH= 5\n") << "action5A_iPH";
        // With a blank before the equals sign the 5 is not taken over: 1A is the checked one, and
        // the file still keeps its text.
        QTest::newRow("blank before = checks nothing") << QByteArray("iPH =5\n") << "action1A_iPH";
    }
    void presetFile()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, checked);
        Bench b;
        QVERIFY(b.ok);
        if (before != "<none>")
            QVERIFY(b.wd.write("config.cnf", before));
        // The window reads the preset while it is constructed, so the file has to be in place
        // before this line.
        MainWindow w;
        QVERIFY(action(w, checked)->isChecked());
        // Only the missing file is written at start. An existing one must keep its exact bytes,
        // blanks included, so reading does not tidy it.
        if (before == "<none>")
            QCOMPARE(ContentOf(b.wd.filePath("config.cnf")), QByteArray("iPH=1"));
        else
            QCOMPARE(ContentOf(b.wd.filePath("config.cnf")), before);
    }

    void choosingAPresetRewritesTheFile()
    {
        Bench b;
        QVERIFY(b.ok);
        QVERIFY(b.wd.write("config.cnf", "iPH=1\nother=2"));
        MainWindow w;
        Sent out(w);
        action(w, "action3A_iPH")->trigger();
        // The iPH line is replaced and the other line is carried over. The file started without a
        // final line end and is written back with one.
        QCOMPARE(ContentOf(b.wd.filePath("config.cnf")), QByteArray("iPH=3\nother=2\n"));
        QVERIFY(action(w, "action3A_iPH")->isChecked() && !action(w, "action1A_iPH")->isChecked());
        // Choosing the checked preset again must leave the same bytes, so no second line end piles
        // up, and the action must not lose its check.
        action(w, "action3A_iPH")->trigger();
        QCOMPARE(ContentOf(b.wd.filePath("config.cnf")), QByteArray("iPH=3\nother=2\n"));
        QCOMPARE(out.commands, QStringList());
    }

    void answersReachTheHiddenDialog()
    {
        Bench b;
        QVERIFY(b.ok);
        MainWindow w;
        SecretDialog *d = w.GetSecretDialog();
        auto *current = d->findChild<LineEditLimit *>("currentEdit");
        // The first data byte, 0x32, is 50 in decimal and appears as such in the edit. The dialog
        // is filled while it is hidden.
        w.GetResultByte(MainRecord(0x1224, Hex("32 00 00 00 00 00 00 00")));
        QCOMPARE(current->text(), QString("50"));
        QCOMPARE(current->styleSheet(), QString());
        // The byte E0 is 224, and the text 14.0 is a sixteenth of it. The same record also checks
        // MFRadio.
        w.GetResultByte(MainRecord(0x1E5, Hex("00 00 E0 00 01 00 00 00")));
        QCOMPARE(d->findChild<QLineEdit *>("MFLineEdit")->text(), QString("14.0"));
        QVERIFY(d->findChild<QRadioButton *>("MFRadio")->isChecked());
        // 08 becomes 0.5000, again a sixteenth, but with four decimals.
        w.GetResultByte(MainRecord(0x1E7, Hex("00 00 08 00 00 00 00 00")));
        QCOMPARE(d->findChild<QLineEdit *>("pwmLineEdit")->text(), QString("0.5000"));
        // The odometer type and CAN setting are taken only while the File menu is open.
        w.GetResultByte(MainRecord(0x1D9, Hex("01 00 00 00 00 00 00 00")));
        w.GetResultByte(MainRecord(0x149, Hex("00 04 00 00 00 00 00 00")));
        QVERIFY(!d->findChild<QRadioButton *>("mcuODORadio")->isChecked());
        QVERIFY(!d->findChild<QRadioButton *>("radio1M")->isChecked());
        // Called directly in place of opening a real popup; from here on the window takes the two
        // records that it ignored above.
        w.MenuShow();
        // 0x11D9 is the earlier 0x1D9 with 0x1000 added, and the record is accepted in this form
        // as well.
        w.GetResultByte(MainRecord(0x11D9, Hex("01 00 00 00 00 00 00 00")));
        w.GetResultByte(MainRecord(0x149, Hex("00 04 00 00 00 00 00 00")));
        QVERIFY(d->findChild<QRadioButton *>("mcuODORadio")->isChecked());
        QVERIFY(d->findChild<QRadioButton *>("radio1M")->isChecked());
    }

    // The ten keys released in the open File menu send the two reads on the current page; the
    // dialog opens at the first timer tick that finds the menu open.
    void keySequenceInTheFileMenuOpensTheDialog()
    {
        Bench b;
        QVERIFY(b.ok);
        MainWindow w;
        // The two reads leave through the page that is current in the stack, not through the
        // window's own signals, so the test listens to that page.
        auto *page = qobject_cast<BaseContentWidgets *>(w.GetAnimationContent()->GetStackedWidget()->currentWidget());
        QVERIFY(page);
        QStringList pageSent;
        connect(page, &BaseContentWidgets::PostWriteWithStr, this, [&](QString name) { pageSent << name; });
        QList<int> pauses;
        Seams::SetPauseFunction([&](int ms) { pauses << ms; });
        QMenu *menu = w.findChild<QMenu *>("menuFile");

        auto type = [&](const QList<int> &keys) {
            for (int key : keys) {
                // Each key is sent as press and release, as a keyboard would. Four keys later give
                // position 4, so the press is not counted a second time.
                QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
                QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
                QCoreApplication::sendEvent(menu, &press);
                QCoreApplication::sendEvent(menu, &release);
            }
        };
        const QList<int> keys = {Qt::Key_A, Qt::Key_B, Qt::Key_C, Qt::Key_D, Qt::Key_E,
                                 Qt::Key_F, Qt::Key_G, Qt::Key_H, Qt::Key_I, Qt::Key_J};
        // With the menu closed the keys never reach the detector.
        type(keys);
        QCOMPARE(w.GetCombineKey()->Position(), 0);
        QCOMPARE(pageSent, QStringList());

        w.MenuShow();
        // Stopping after four keys shows that the menu passes them on one by one; the remaining
        // six continue from position 4.
        type(keys.mid(0, 4));
        QCOMPARE(w.GetCombineKey()->Position(), 4);
        type(keys.mid(4));
        QCOMPARE(pageSent, (QStringList{"InitialODOType", "InitialCANSetting"}));
        // One pause of 100 ms covers both reads.
        QCOMPARE(pauses, QList<int>{100});

        // The menu closed before the tick: nothing opens; the next tick with the menu open does.
        w.MenuHide();
        // The tick is called by hand, so the test does not depend on the timer's interval. With
        // the menu closed it opens nothing but keeps the request for a later tick.
        w.ODOTypeTimeout();
        QVERIFY(!w.GetSecretDialog()->isVisible());
        w.MenuShow();
        bool shown = false;
        // Queued before the tick because the dialog blocks inside ODOTypeTimeout; the callback
        // runs in the dialog's event loop and closes it again.
        QTimer::singleShot(0, w.GetSecretDialog(), [&] {
            shown = w.GetSecretDialog()->isVisible();
            w.GetSecretDialog()->reject();
        });
        w.ODOTypeTimeout();
        QVERIFY(shown);
    }
};

// The window, its menu and its dialogs are widgets, so this test needs the full application object
// and not the one without a GUI.
QTEST_MAIN(TestDirectCommands)
#include "tst_directcommands.moc"
