// BaseContentWidgets: SendCommand, ClearTrip, ReadConfigData, CheckLineEditsValid.
#include "BaseContentWidgets.h"
#include "DialogScripts.h"
#include "Globals.h"
#include "InstallationFile.h"
#include "LineEditLimit.h"
#include "PacedSender.h"
#include "Seams.h"
#include "TempWorkDir.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QMetaType>
#include <QSignalSpy>
#include <QtTest>

namespace {
// A page with empty hooks that notes which answers it handled and which commands were withheld, so
// the tests see the behaviour of the base class itself.
class TestPage : public BaseContentWidgets
{
    Q_OBJECT
public:
    using BaseContentWidgets::BaseContentWidgets;
    void InitPage() override {}
    void ResetPage() override {}
    void SetDongle(BaseDongle *d) override { dongle = d; }
    void EnterPage() override {}
    void LeavePage() override {}
    QStringList handled;
    QStringList withheld;
    void CommandWithheld(const QString &name) override { withheld << name; }
public slots:
    void GetResoveByte(QByteArray byte) override
    {
        // An answer that arrives too early is kept as a closure that calls this slot again with
        // its own copy of the bytes. A true result means it was kept, so nothing may be recorded
        // yet.
        if (HoldReply([this, byte] { GetResoveByte(byte); }))
            return;
        // Reached only for answers that were not held back, so the list shows what the page really
        // processed, in order.
        handled << QString::fromLatin1(byte);
    }
};

// An edit with this style sheet counts as red: checkLineEditsValid sets it by hand on an edit that
// has no limit of its own.
const QString Red = QStringLiteral("background-color: rgb(255, 0, 0)");
} // namespace

// One object serves all test functions and data rows, so what a test leaves in the member or in
// process-wide values reaches the next one unless init or cleanup takes it away.
class TestBaseContentWidgets : public QObject
{
    Q_OBJECT
private slots:
    // The gaps the paced sender would wait are recorded, not waited: every command goes out in
    // the call that queues it.
    void init()
    {
        gaps.clear();
        Seams::SetPauseFunction([this](int ms) { gaps << ms; });
    }

    // QtTest runs this after each function and data row, also when a failed check has returned
    // early, so the process-wide values and the pause function that captures this object do not
    // depend on a test reaching its end.
    void cleanup()
    {
        ResetProcessValues();
        Seams::ResetAll();
    }

    // A page that was never given a name, dongle or groups: the group check passes when there is
    // nothing to check.
    void construction()
    {
        TestPage page;
        QCOMPARE(page.GetName(), QString());
        QVERIFY(page.GetDongle() == nullptr);
        QVERIFY(page.CheckAllGroups());
    }

    // (second-controller mode, name, parameter, reconnect) -> (signal, name, parameter)
    void sendCommand_data()
    {
        QTest::addColumn<bool>("bravik");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("param");
        QTest::addColumn<bool>("reconnect");
        QTest::addColumn<QString>("signal");
        QTest::addColumn<QString>("sentName");
        QTest::addColumn<QByteArray>("sentParam");

        const QByteArray eight = QByteArray::fromHex("0102030405060708");
        const QByteArray six = QByteArray::fromHex("A1B2C3D4E5F6");
        QTest::newRow("plain read") << false << "InitialRDBMSHealth" << QByteArray() << false << "str" << "InitialRDBMSHealth" << QByteArray();
        QTest::newRow("bravik read gets suffix") << true << "InitialRDBMSHealth" << QByteArray() << false << "str" << "InitialRDBMSHealth-BRAVIK" << QByteArray();
        QTest::newRow("bravik already suffixed") << true << "InitialRDBMSHealth-BRAVIK" << QByteArray() << false << "str" << "InitialRDBMSHealth-BRAVIK" << QByteArray();
        // The marker counts at the front of the name as well as at the end, so no second one is
        // added.
        QTest::newRow("BRAVIK anywhere") << true << "BRAVIKInitialX" << QByteArray() << false << "str" << "BRAVIKInitialX" << QByteArray();
        // The search for the marker respects case: the lower-case form is not recognised, and the
        // name ends up with both.
        QTest::newRow("lower-case bravik gets suffix") << true << "InitialX-bravik" << QByteArray() << false << "str" << "InitialX-bravik-BRAVIK" << QByteArray();
        QTest::newRow("clear mode never changes") << false << "InitialX-bravik" << QByteArray() << false << "str" << "InitialX-bravik" << QByteArray();
        QTest::newRow("write with 8 bytes") << false << "InitialWRTSLimit1" << eight << false << "param" << "InitialWRTSLimit1" << eight;
        QTest::newRow("bravik write with 8 bytes") << true << "InitialWRTSLimit1" << eight << false << "param" << "InitialWRTSLimit1-BRAVIK" << eight;
        QTest::newRow("reconnect with parameter") << false << "InitialEraserByte" << six << true << "reconnect" << "InitialEraserByte" << six;
        QTest::newRow("bravik reconnect") << true << "InitialEraserByte" << six << true << "reconnect" << "InitialEraserByte-BRAVIK" << six;
        // The reconnect flag alone is not enough: with no parameter the command takes the same
        // signal as a read.
        QTest::newRow("reconnect without parameter is a plain write") << false << "Initial10FByte" << QByteArray() << true << "str" << "Initial10FByte" << QByteArray();
        // QByteArray("") is empty but not null, unlike QByteArray(); both rows expect the same
        // signal, so emptiness decides and not nullness.
        QTest::newRow("reconnect with empty non-null parameter") << false << "Initial10FByte" << QByteArray("") << true << "str" << "Initial10FByte" << QByteArray();
    }

    // Each row expects exactly one of three signals, with the name as it leaves the page.
    void sendCommand()
    {
        QFETCH(bool, bravik);
        QFETCH(QString, name);
        QFETCH(QByteArray, param);
        QFETCH(bool, reconnect);
        QFETCH(QString, signal);
        QFETCH(QString, sentName);
        QFETCH(QByteArray, sentParam);

        // Set before the command is queued, because the mode decides whether the name gets its
        // suffix.
        BravikMode = bravik;
        TestPage page;
        QSignalSpy bytes(&page, &BaseContentWidgets::PostWriteByte);
        QSignalSpy str(&page, &BaseContentWidgets::PostWriteWithStr);
        QSignalSpy withParam(&page, &BaseContentWidgets::PostWriteWithStrOneParam);
        QSignalSpy reconnectSpy(&page, &BaseContentWidgets::PostReConnectWithDongle);
        // With the pause function from init nothing is waited for, so the spies can be read right
        // after this call without running the event loop.
        page.SendCommand(name, param, reconnect);

        QCOMPARE(bytes.count(), 0);
        QCOMPARE(str.count(), signal == "str" ? 1 : 0);
        QCOMPARE(withParam.count(), signal == "param" ? 1 : 0);
        QCOMPARE(reconnectSpy.count(), signal == "reconnect" ? 1 : 0);
        // The counts above have shown that the chosen spy holds one emission; a failed count
        // returns from the test, so at(0) below is within range.
        QSignalSpy &spy = signal == "str" ? str : signal == "param" ? withParam : reconnectSpy;
        QCOMPARE(spy.at(0).at(0).toString(), sentName);
        // PostWriteWithStr carries the name alone, so reading a second argument from it would go
        // past the end of the list.
        if (signal != "str")
            QCOMPARE(spy.at(0).at(1).toByteArray(), sentParam);
    }

    // Clear trip needs the "clear" guard: with it the command goes out unsuffixed, then the box;
    // without it nothing goes out and the box names the setting instead of claiming a clear.
    void clearTrip_data()
    {
        QTest::addColumn<bool>("bravik");
        QTest::addColumn<bool>("guard");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("icon");
        QTest::newRow("first controller") << false << true << "Clear" << "Clear trip" << int(QMessageBox::Information);
        // The second controller gets the same box as the first, and the body expects the same
        // unsuffixed command for both.
        QTest::newRow("second controller") << true << true << "Clear" << "Clear trip" << int(QMessageBox::Information);
        QTest::newRow("guard missing") << false << false << "Error" << "\"guards/clear\" is missing"
                                       << int(QMessageBox::Warning);
    }

    void clearTrip()
    {
        QFETCH(bool, bravik);
        QFETCH(bool, guard);
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(int, icon);
        // Declared before the settings are loaded, since their file is written into this folder.
        testsupport::TempWorkDir wd;
        QVERIFY(testsupport::LoadSettings(wd.filePath("torvane.ini"),
                                          guard ? testsupport::AllSettings() : testsupport::SettingsWithout("clear")));
        BravikMode = bravik;
        TestPage page;
        testsupport::BoxRecorder boxes;
        QStringList sent;
        // Stays -1 when no command goes out, which keeps that case apart from "sent before any
        // box", which gives 0.
        int boxesBeforeSend = -1;
        // The signal is emitted inside ClearTrip, so the number of boxes at that moment tells
        // which of the two came first.
        connect(&page, &BaseContentWidgets::PostWriteWithStr, [&](const QString &name) {
            sent << name;
            boxesBeforeSend = boxes.boxes.size();
        });
        page.ClearTrip();
        // Put back before the checks, because a failing check leaves the function at once.
        BravikMode = false;
        QCOMPARE(sent, guard ? QStringList{"InitialClearTrip"} : QStringList());
        // Paced like every command: the next one waits the device's gap.
        QCOMPARE(gaps, guard ? QList<int>{BaseContentWidgets::CommandGapMs} : QList<int>());
        // Zero boxes at the time of sending means the command went out ahead of the message.
        if (guard)
            QCOMPARE(boxesBeforeSend, 0);
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes.at(0).title, title);
        // Only a part of the text is compared; on failure the whole text is printed.
        QVERIFY2(boxes.boxes.at(0).text.contains(text), qPrintable(boxes.boxes.at(0).text));
        QCOMPARE(int(boxes.boxes.at(0).icon), icon);
        QCOMPARE(boxes.boxes.at(0).buttons, QStringList{"OK"});
    }

    // The name goes out unsuffixed although the second-controller mode is on, unlike the reads
    // sent through SendCommand, and it is paced with one gap.
    void readConfigData()
    {
        BravikMode = true;
        TestPage page;
        QSignalSpy str(&page, &BaseContentWidgets::PostWriteWithStr);
        QSignalSpy other(&page, &BaseContentWidgets::PostWriteWithStrOneParam);
        page.ReadConfigData();
        QCOMPARE(str.count(), 1);
        QCOMPARE(str.at(0).at(0).toString(), QString("InitialReadConfigData"));
        QCOMPARE(other.count(), 0);
        QCOMPARE(gaps, QList<int>{BaseContentWidgets::CommandGapMs});
    }

    // The default bodies must cope with a null pointer, an empty name and an all-zero state, and
    // emit neither command signal.
    void baseBodiesSendNothing()
    {
        TestPage page;
        QSignalSpy str(&page, &BaseContentWidgets::PostWriteWithStr);
        QSignalSpy withParam(&page, &BaseContentWidgets::PostWriteWithStrOneParam);
        page.GetConfigData(nullptr, QString());
        page.SetConfigData("{}");
        page.WriteAllGroups();
        page.ReadAllGroups();
        page.GetUpdateDataByteToView(true);
        page.GetDongleFWByte(QByteArray(8, 1));
        page.GetUpdateFinishState(QByteArray(8, 0));
        QCOMPARE(str.count() + withParam.count(), 0);
    }

    // The second argument true looks for red edits only; false also fails on empty ones. The steps
    // share one container, so each check depends on the state left by those before it.
    void checkLineEditsValid()
    {
        TestPage page;
        QWidget container;
        QVERIFY(page.CheckLineEditsValid(&container, false)); // no line edits
        QVERIFY(page.CheckLineEditsValid(&container, true));

        auto *a = new QLineEdit(&container);
        auto *b = new LineEditLimit(&container);
        b->SetIntLimit(0, 9, true);
        // Passes through text that is no number and back to empty: if red stayed behind, the
        // red-only check below would fail.
        b->setText("x");
        b->setText(""); // plain, empty
        QVERIFY(page.CheckLineEditsValid(&container, true));   // all empty, none red
        QVERIFY(!page.CheckLineEditsValid(&container, false)); // empty fails

        a->setText("1");
        b->setText("2");
        QVERIFY(page.CheckLineEditsValid(&container, false));

        // 22 lies above the limit of 9 set earlier, so the edit turns red, while 2 and 3 are
        // within 0 to 9.
        b->setText("22"); // red
        QVERIFY(!page.CheckLineEditsValid(&container, true));
        b->setReadOnly(true); // a read-only red edit does not count
        QVERIFY(page.CheckLineEditsValid(&container, true));
        b->setReadOnly(false);
        b->setEnabled(false); // a disabled red edit counts
        QVERIFY(!page.CheckLineEditsValid(&container, true));
        // The edit is still disabled here; a value in range clears its red all the same, so the
        // next check passes.
        b->setText("3");
        QVERIFY(page.CheckLineEditsValid(&container, false));

        // A red edit inside a group box is a grandchild: not seen.
        auto *group = new QGroupBox(&container);
        // Left empty as well as red, so it would fail either mode if it were seen from the outer
        // container. With the group as the container it is a direct child and does fail.
        auto *inner = new QLineEdit(group);
        inner->setStyleSheet(Red);
        QVERIFY(page.CheckLineEditsValid(&container, false));
        QVERIFY(!page.CheckLineEditsValid(group, true));

        // Read-only empty edit with onlyRed false does not count either.
        auto *ro = new QLineEdit(&container);
        ro->setReadOnly(true);
        QVERIFY(page.CheckLineEditsValid(&container, false));
        // No container at all counts as valid, like one without edits.
        QVERIFY(page.CheckLineEditsValid(nullptr, false));
    }

    // A reset while the connection is being set up (the sender paused, the page's own steps all that
    // keeps it busy) drops the answers kept for the page unhandled: none is handed on as its steps go.
    void resetWhilePausedDropsKeptAnswers()
    {
        // Takes back the pause function set by init, so the sender runs with its own timing here
        // instead of finishing in the call that queues.
        Seams::ResetAll();
        TestPage page;
        // Paused before anything is queued: the step then stays pending, and the answer below
        // arrives while the page is still busy.
        PacedSender::Instance().SetPaused(true);
        page.SendPaced("InitialRDAssistSetting");
        page.GetResoveByte("early answer");
        QVERIFY(page.handled.isEmpty());
        // Must come before the pause is lifted, otherwise the pending step would run and the kept
        // answer could be handed on.
        page.DropPaced();
        PacedSender::Instance().SetPaused(false);
        QVERIFY(QTest::qWaitFor([] { return !PacedSender::Instance().Busy(); }, 5000));
        // Runs the event loop a little longer, so that an answer handed on late would still show
        // up in the list.
        QTest::qWait(20);
        QCOMPARE(page.handled, QStringList());
        // Asked again, the page takes its answers.
        page.SendCommand("InitialRDAssistSetting");
        page.GetResoveByte("answer");
        // Polls, because the answer may be held until the step of this command is done.
        QTRY_COMPARE(page.handled, QStringList{"answer"});
    }

    // While an update holds the bus, a page's command is dropped at its turn and the page is told,
    // so that a chain of questions does not wait for an answer that cannot come.
    void withheldCommandIsTold()
    {
        TestPage page;
        // Stands for the update: the bus is reserved and released with the same object.
        QObject run;
        QSignalSpy str(&page, &BaseContentWidgets::PostWriteWithStr);
        PacedSender::Instance().ReserveBus(&run);
        page.SendCommand("InitialRDAssistSetting");
        // Released only after the first command had its turn, so that one is withheld and the
        // second goes out.
        PacedSender::Instance().ReleaseBus(&run);
        page.SendCommand("InitialRDTorqueSetting");
        QCOMPARE(page.withheld, QStringList{"InitialRDAssistSetting"});
        QCOMPARE(str.count(), 1);
        QCOMPARE(str.at(0).at(0).toString(), QString("InitialRDTorqueSetting"));
    }

    // The lookup by name gives UnknownType unless the pointer type was registered under exactly
    // this text.
    void pagePointerMetatype()
    {
        TestPage page;
        QVERIFY(QMetaType::type("BaseContentWidgets*") != QMetaType::UnknownType);
        QCOMPARE(PageNameOf(&page), QString()); // the page name, empty for this page
    }

private:
    // The pauses asked for since init, in milliseconds and in order.
    QList<int> gaps;
};

// Widgets need an application object, which this main creates. The moc file is included because
// classes with Q_OBJECT are defined in this source file.
QTEST_MAIN(TestBaseContentWidgets)
#include "tst_basecontentwidgets.moc"
