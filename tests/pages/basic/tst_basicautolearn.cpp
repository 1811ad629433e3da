// The hall-table auto-learn driven by hand-made answers and timer expiries: what each answer sends
// and logs, the boxes it opens, and the safety rules: the run is active only from the confirmation to
// its end, answers outside it start or advance nothing, the fast-spin box defaults to "Stop", a reset
// ends the run and the motor-parameter chain, and a G1G2 answer taken by the update page is no reason
// to skip the service mode.
#include "BasicPageRig.h"
#include "Globals.h"
#include "PacedSender.h"

#include <QtTest>

using basictest::Hex;
using basictest::PageRig;

namespace {
const QByteArray Success = Hex("00");
const QByteArray Failure = Hex("0102030405060708");
const QByteArray VersionR = QByteArray("R48V2403");

// Starts a run that waits for the result of the given stage (1 to 3), through the version answer,
// the safety box and a G1G2 answer; the sent commands and the log are cleared.
void runTo(PageRig &rig, int stage)
{
    rig.page.StartAutolearn(false);
    rig.boxes.Answer(QMessageBox::Apply);
    rig.feed(0x10F, VersionR);
    rig.feed(0x201, QByteArray("G1G2"));
    if (stage >= 2)
        rig.feed(0x1FD, Success);
    if (stage >= 3) {
        rig.boxes.Answer("Confirm");
        rig.feed(0x1FD, Success);
    }
    rig.sent.clear();
    rig.pauses.clear();
    rig.find<QTextEdit>("autolearn_status_text")->clear();
}
} // namespace

class TestBasicAutolearn : public QObject
{
    Q_OBJECT
private slots:
    void init() { ResetProcessValues(); }
    void cleanup() { ResetProcessValues(); }

    // The run step by step, as the controller answers it: commands, pauses, timers, boxes and log.
    void runStepByStep()
    {
        PageRig rig;
        rig.page.StartAutolearn(false);
        QCOMPARE(rig.sent, QStringList{"Initial10FByte"});
        QCOMPARE(basictest::RunningTimers(rig.page), QList<int>{1000});
        QVERIFY(!rig.page.IsAutolearnActive());

        rig.boxes.Answer(QMessageBox::Apply);
        rig.feed(0x10F, VersionR);
        QVERIFY(ControllerGenerationR);
        QCOMPARE(rig.titles(), QStringList{"Auto learn warning"});
        QVERIFY(rig.boxes.boxes[0].text.startsWith("<font size=3>During the process,motor will turn."));
        QCOMPARE(rig.boxes.boxes[0].buttons.size(), 2);
        QVERIFY(!rig.boxes.boxes[0].hasParent);
        QVERIFY(rig.page.IsAutolearnActive());
        QCOMPARE(rig.sent, (QStringList{"Initial10FByte", "InitialAskG1G2"}));
        QCOMPARE(basictest::RunningTimers(rig.page), QList<int>{500});
        QCOMPARE(rig.status(), QString("Autolearn start"));

        rig.sent.clear();
        rig.feed(0x201, QByteArray("G1G2"));
        QCOMPARE(rig.sent, (QStringList{"InitialEnterTestCode", "InitialAutolearn 03 00 00 00"}));
        QCOMPARE(rig.pauses, QList<int>{1000});
        QCOMPARE(basictest::RunningTimers(rig.page), QList<int>{120000});

        rig.sent.clear();
        rig.pauses.clear();
        rig.feed(0x1FD, Success);
        QCOMPARE(rig.sent, (QStringList{"InitialAutolearn 01 00 00 00", "InitialExitTestCode"}));
        QCOMPARE(rig.pauses, (QList<int>{1000, 1000}));
        QCOMPARE(basictest::RunningTimers(rig.page), QList<int>{120000});

        rig.sent.clear();
        rig.boxes.Answer("Confirm");
        rig.feed(0x1FD, Success);
        QCOMPARE(rig.titles().size(), 2);
        QCOMPARE(rig.boxes.boxes[1].title, QString("Auto learn warning"));
        QStringList buttons = rig.boxes.boxes[1].buttons;
        buttons.sort();
        QCOMPARE(buttons, (QStringList{"Confirm", "Stop"}));
        QVERIFY(rig.boxes.boxes[1].text.contains("the motor will spin fast"));
        QCOMPARE(rig.sent, (QStringList{"InitialAutolearn 04 00 00 00", "InitialExitTestCode"}));

        rig.sent.clear();
        rig.feed(0x1FD, Success);
        QVERIFY(!rig.page.IsAutolearnActive());
        QCOMPARE(basictest::RunningTimers(rig.page), QList<int>());
        QCOMPARE(rig.sent, (QStringList{"InitialRWMOTORParameter 00 03 01 72 00 00 00 00", "InitialExitTestCode"}));

        rig.sent.clear();
        for (const char *answer : {"000301006F120339", "000300007B14AE3D", "00030300CDCC4C3F", "00030200E02D103D"})
            rig.feed(0x271, Hex(answer));
        QCOMPARE(rig.sent, (QStringList{"InitialRWMOTORParameter 00 03 00 72 00 00 00 00",
                                        "InitialRWMOTORParameter 00 03 03 72 00 00 00 00",
                                        "InitialRWMOTORParameter 00 03 02 72 00 00 00 00", "InitialExitTestCode",
                                        "InitialHallTable"}));
        rig.feed(0x1FB, Hex("01030206040500"));
        QCOMPARE(rig.status(), QString("Autolearn start\nSuccess\nStart Second Autolearn\nSuccess\n"
                                       "Start Third Autolearn\nSuccess\nDetect complated\nLS: 0.0001250\n"
                                       "RS: 0.0850000\nKt: 0.8000000\nKe: 0.0352000"));
        const QString mismatch = basictest::Mismatch(
            rig, {"motor_Kt_Edit=0.8000000", "motor_Ke_Edit=0.0352000", "autolearn_1_edit=1", "autolearn_6_edit=5",
                  "autolearn_backward_radio"});
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
        QVERIFY(rig.boxes.Unmatched().isEmpty());
    }

    // A failed stage logs the answer and ends the run: no further stage; after the second stage the
    // hall table is read.
    void failedStages_data()
    {
        QTest::addColumn<int>("stage");
        QTest::addColumn<QString>("log");
        QTest::addColumn<QStringList>("sent");
        QTest::newRow("first") << 1 << "Error\nLs/Rs: 0102030405060708" << QStringList{"InitialExitTestCode"};
        QTest::newRow("second") << 2 << "Error\nHall: 0102030405060708"
                                << QStringList{"InitialHallTable", "InitialExitTestCode"};
        QTest::newRow("third") << 3 << "Error\nKe/Kt: 0102030405060708" << QStringList{"InitialExitTestCode"};
    }
    void failedStages()
    {
        QFETCH(int, stage);
        QFETCH(QString, log);
        QFETCH(QStringList, sent);
        PageRig rig;
        runTo(rig, stage);
        rig.feed(0x1FD, Failure);
        QCOMPARE(rig.status(), log);
        QCOMPARE(rig.sent, sent);
        QVERIFY(!rig.page.IsAutolearnActive());
        QCOMPARE(basictest::RunningTimers(rig.page), QList<int>());
        // Nothing moves on afterwards.
        rig.sent.clear();
        rig.feed(0x1FD, Success);
        rig.feed(0x602, Success);
        QCOMPARE(rig.sent, QStringList());
    }

    // No result within 120 s: exit, hall table, "Auto learn timeout"; a result after that is late.
    void stageTimesOut()
    {
        PageRig rig;
        runTo(rig, 2);
        QCOMPARE(basictest::RunningTimers(rig.page), QList<int>{120000});
        rig.page.AutolearnTimeout();
        QCOMPARE(rig.sent, (QStringList{"InitialExitTestCode", "InitialHallTable"}));
        QCOMPARE(rig.pauses, QList<int>{1000});
        QCOMPARE(rig.status(), QString("Auto learn timeout"));
        QVERIFY(!rig.page.IsAutolearnActive());
        QCOMPARE(basictest::RunningTimers(rig.page), QList<int>());
        rig.sent.clear();
        const int boxes = rig.boxes.boxes.size();
        rig.feed(0x1FD, Success);
        QCOMPARE(rig.sent, QStringList());
        QCOMPARE(rig.boxes.boxes.size(), boxes);
        QCOMPARE(rig.status(), QString("Auto learn timeout"));
    }

    // Answers that would start or advance a stage do nothing outside an active run, or when no
    // stage result is awaited.
    void unaskedAnswersChangeNothing_data()
    {
        QTest::addColumn<QString>("when");
        QTest::newRow("no run") << "none";
        QTest::newRow("version answered, box cancelled") << "cancelled";
        QTest::newRow("run stopped at the fast-spin box") << "stopped";
        QTest::newRow("run finished") << "finished";
    }
    void unaskedAnswersChangeNothing()
    {
        QFETCH(QString, when);
        PageRig rig;
        if (when == "cancelled") {
            rig.page.StartAutolearn(false);
            rig.boxes.Answer(QMessageBox::Cancel);
            rig.feed(0x10F, VersionR);
        } else if (when == "stopped") {
            runTo(rig, 2);
            rig.boxes.Answer("Stop");
            rig.feed(0x1FD, Success);
        } else if (when == "finished") {
            runTo(rig, 3);
            rig.feed(0x1FD, Success);
        }
        QVERIFY(!rig.page.IsAutolearnActive());
        rig.sent.clear();
        const QString log = rig.status();
        const int boxes = rig.boxes.boxes.size();
        rig.feed(0x1FD, Success);
        rig.feed(0x11FD, Success);
        rig.feed(0x602, Success);
        rig.feed(0x201, QByteArray("G1G2"));
        rig.page.CheckG1();
        rig.page.AutolearnTimeout();
        QCOMPARE(rig.sent, QStringList());
        QCOMPARE(rig.status(), log);
        QCOMPARE(rig.boxes.boxes.size(), boxes);
        QCOMPARE(basictest::RunningTimers(rig.page), QList<int>());
    }

    // A stage result that arrives while the fast-spin box is open is no answer to a stage.
    void successDuringTheFastSpinBoxIsIgnored()
    {
        PageRig rig;
        runTo(rig, 2);
        int nested = 0;
        Seams::SetMessageBoxRunner([&](QMessageBox &box) -> QAbstractButton * {
            ++nested;
            rig.feed(0x1FD, Success); // delivered by the box's event loop
            for (QAbstractButton *b : box.buttons())
                if (b->text() == "Confirm")
                    return b;
            return nullptr;
        });
        rig.feed(0x1FD, Success);
        QCOMPARE(nested, 1);
        QCOMPARE(rig.sent, (QStringList{"InitialAutolearn 04 00 00 00", "InitialExitTestCode"}));
    }

    // The box before the fast spin: Enter and Escape stop; "Stop" reads the parameters back.
    void fastSpinBoxDefaultsToStop()
    {
        PageRig rig;
        runTo(rig, 2);
        QString defaultButton;
        QString escapeButton;
        Seams::SetMessageBoxRunner([&](QMessageBox &box) -> QAbstractButton * {
            defaultButton = box.defaultButton() ? box.defaultButton()->text() : QString();
            escapeButton = box.escapeButton() ? box.escapeButton()->text() : QString();
            return box.escapeButton();
        });
        rig.feed(0x1FD, Success);
        QCOMPARE(defaultButton, QString("Stop"));
        QCOMPARE(escapeButton, QString("Stop"));
        QCOMPARE(rig.status(), QString("Success\nStop Autolearn\nDetect complated"));
        QCOMPARE(rig.sent, (QStringList{"InitialRWMOTORParameter 00 03 01 72 00 00 00 00", "InitialExitTestCode"}));
        QVERIFY(!rig.page.IsAutolearnActive());
    }

    // The safety box's Enter does not start the motor either.
    void safetyBoxDefaultsToCancel()
    {
        PageRig rig;
        QString defaultButton;
        Seams::SetMessageBoxRunner([&](QMessageBox &box) -> QAbstractButton * {
            defaultButton = box.defaultButton() ? box.defaultButton()->text() : QString();
            return box.escapeButton();
        });
        rig.page.StartAutolearn(false);
        rig.page.Check10FTimeout();
        QCOMPARE(defaultButton, QString("Cancel"));
        QVERIFY(!rig.page.IsAutolearnActive());
        QCOMPARE(rig.sent, QStringList{"Initial10FByte"});
    }

    // A page reset ends the run and says so; the stage's late result gets the service mode's exit,
    // once, and moves nothing on.
    void pageResetEndsTheRun()
    {
        PageRig rig;
        runTo(rig, 2);
        rig.page.ResetPage();
        QVERIFY(!rig.page.IsAutolearnActive());
        QCOMPARE(basictest::RunningTimers(rig.page), QList<int>());
        QCOMPARE(rig.status(), QString("Auto learn stopped by a page reset"));
        rig.feed(0x1FD, Success);
        QCOMPARE(rig.sent, QStringList{"InitialExitTestCode"});
        rig.feed(0x1FD, Success);
        rig.feed(0x602, Success);
        QCOMPARE(rig.sent, QStringList{"InitialExitTestCode"});
        // A reset with nothing running says nothing.
        rig.page.ResetPage();
        QCOMPARE(rig.status(), QString());
    }

    // A reset in the middle of the motor-parameter chain, started by the A2 read or by Read all,
    // ends it. Another group's read then lets answers in again; the old chain's late answer, whether
    // it comes while that read goes out (kept behind it) or after, asks for nothing more and
    // fills neither Kt nor Ke.
    void pageResetEndsTheMotorChain_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("answered"); // chain answers in before the reset: Ls, Rs, Kt, Ke in turn
        QTest::addColumn<bool>("held");
        static const char *const awaited[] = {"Ls", "Rs", "Kt", "Ke"};
        for (const char *start : {"A2 read", "Read all"})
            for (int answered = 0; answered < 4; ++answered)
                for (const bool held : {false, true})
                    QTest::addRow("%s, %s awaited, late answer %s", start, awaited[answered],
                                  held ? "while the read goes out" : "after the read")
                        << QString::fromLatin1(start) << answered << held;
    }
    void pageResetEndsTheMotorChain()
    {
        QFETCH(QString, start);
        QFETCH(int, answered);
        QFETCH(bool, held);
        // Ls, Rs, Kt and Ke as a generation-R controller answers them, and the requests for them.
        static const char *const answers[] = {"000301006F120339", "000300007B14AE3D", "00030300CDCC4C3F", "00030200E02D103D"};
        static const char *const requests[] = {"01", "00", "03", "02"};
        PageRig rig;
        if (start == "A2 read")
            rig.page.MotorSettingClicked(false);
        else
            rig.page.ReadAllGroups();
        rig.feed(0x10F, VersionR);
        for (int i = 0; i < answered; ++i)
            rig.feed(0x271, Hex(answers[i]));
        QVERIFY(rig.sent.contains(QStringLiteral("InitialRWMOTORParameter 00 03 %1 72 00 00 00 00").arg(requests[answered])));
        if (answered == 3)
            QCOMPARE(rig.text("motor_Kt_Edit"), QString("0.8000000"));

        rig.page.ResetPage();
        rig.sent.clear();
        PacedSender &paced = PacedSender::Instance();
        paced.SetPaused(held);
        rig.page.CurrentSettingClicked(false);
        QCOMPARE(paced.Busy(), held);
        rig.feed(0x271, Hex(answers[answered]));
        paced.SetPaused(false);
        QTRY_VERIFY(!paced.Busy());

        QCOMPARE(rig.sent, BasicTables::Groups().at(BasicTables::A3).readList);
        QCOMPARE(rig.text("motor_Kt_Edit"), QString());
        QCOMPARE(rig.text("motor_Ke_Edit"), QString());
        QCOMPARE(rig.status(), QString());
    }

    // A reset while the version is asked for: no safety box afterwards.
    void pageResetCancelsAStart()
    {
        PageRig rig;
        rig.page.StartAutolearn(false);
        rig.page.ResetPage();
        QCOMPARE(basictest::RunningTimers(rig.page), QList<int>());
        QCOMPARE(rig.status(), QString("Auto learn stopped by a page reset"));
        rig.feed(0x10F, VersionR);
        QVERIFY(rig.boxes.boxes.isEmpty());
    }

    // A reset while the fast-spin box is open: the box's answer starts nothing.
    void pageResetDuringTheFastSpinBox()
    {
        PageRig rig;
        runTo(rig, 2);
        Seams::SetMessageBoxRunner([&](QMessageBox &box) -> QAbstractButton * {
            rig.page.ResetPage();
            for (QAbstractButton *b : box.buttons())
                if (b->text() == "Confirm")
                    return b;
            return nullptr;
        });
        rig.feed(0x1FD, Success);
        QCOMPARE(rig.sent, QStringList{"InitialExitTestCode"});
        QVERIFY(!rig.page.IsAutolearnActive());
    }

    // No G1G2 answer from the controller: the run goes on without the service mode and never
    // sends its exit.
    void controllerWithoutG1G2()
    {
        PageRig rig;
        rig.page.StartAutolearn(false);
        rig.boxes.Answer(QMessageBox::Apply);
        rig.page.Check10FTimeout();
        QVERIFY(!ControllerGenerationR);
        rig.page.CheckG1();
        rig.boxes.Answer("Confirm");
        rig.feed(0x1FD, Success);
        rig.feed(0x1FD, Success);
        rig.feed(0x1FD, Success);
        for (const char *answer : {"0003010000001000", "0003000000001000", "0003030000001000", "0003020000001000"})
            rig.feed(0x271, Hex(answer));
        QVERIFY(!rig.sent.contains("InitialEnterTestCode"));
        QVERIFY(!rig.sent.contains("InitialExitTestCode"));
        QVERIFY(rig.sent.contains("InitialAutolearn 04 00 00 00"));
        QCOMPARE(rig.sent.last(), QString("InitialHallTable"));
        QCOMPARE(rig.text("motor_Kt_Edit"), QString("1"));
        // A G1G2 answer after the wait has run out changes nothing.
        rig.sent.clear();
        rig.feed(0x201, QByteArray("G1G2"));
        QCOMPARE(rig.sent, QStringList());
    }

    // While the update page holds the G1G2 answer for itself, the run waits for its own answer
    // (asking again once the update page has its own) or gives up with a message; it never takes
    // the road of a controller without G1G2.
    void updatePageHoldsTheG1G2Answer()
    {
        PageRig rig;
        UpdatePageReplyPending = true;
        rig.page.StartAutolearn(false);
        rig.boxes.Answer(QMessageBox::Apply);
        rig.feed(0x10F, VersionR);
        QCOMPARE(rig.sent, (QStringList{"Initial10FByte", "InitialAskG1G2"}));
        rig.page.CheckG1(); // still held by the update page: wait
        QCOMPARE(rig.sent.size(), 2);
        QCOMPARE(basictest::RunningTimers(rig.page), QList<int>{500});
        UpdatePageReplyPending = false; // the router gave that answer to the update page
        rig.page.CheckG1();
        QCOMPARE(rig.sent.mid(2), QStringList{"InitialAskG1G2"});
        rig.feed(0x201, QByteArray("G1G2"));
        QCOMPARE(rig.sent.mid(3), (QStringList{"InitialEnterTestCode", "InitialAutolearn 03 00 00 00"}));
        QVERIFY(rig.page.IsAutolearnActive());
    }
    // The router may hand the answer to the update page, and clear its flag, as soon as the
    // question has left: the flag counts as it was when the question went out.
    void updatePageTakesTheAnswerAtOnce()
    {
        PageRig rig;
        UpdatePageReplyPending = true;
        QObject::connect(&rig.page, &BaseContentWidgets::PostWriteWithStr, [](QString name) {
            if (name == "InitialAskG1G2")
                UpdatePageReplyPending = false;
        });
        rig.page.StartAutolearn(false);
        rig.boxes.Answer(QMessageBox::Apply);
        rig.feed(0x10F, VersionR);
        rig.page.CheckG1();
        QCOMPARE(rig.sent, (QStringList{"Initial10FByte", "InitialAskG1G2", "InitialAskG1G2"}));
        QVERIFY(rig.page.IsAutolearnActive());
    }
    void updatePageKeepsTheG1G2Answer()
    {
        PageRig rig;
        UpdatePageReplyPending = true;
        rig.page.StartAutolearn(false);
        rig.boxes.Answer(QMessageBox::Apply);
        rig.feed(0x10F, VersionR);
        for (int i = 0; i <= BasicSettingWidget::MaxG1G2Retries; ++i)
            rig.page.CheckG1();
        QVERIFY(!rig.page.IsAutolearnActive());
        QCOMPARE(basictest::RunningTimers(rig.page), QList<int>());
        QCOMPARE(rig.status(), QString("Autolearn start\nAuto learn stopped: the G1G2 answer went to the update page"));
        QCOMPARE(rig.sent, (QStringList{"Initial10FByte", "InitialAskG1G2"}));
    }

    // The second stage runs in the chosen direction; 0x602 restarts it the same way.
    void backwardDirection()
    {
        PageRig rig;
        rig.radio("autolearn_backward_radio")->setChecked(true);
        runTo(rig, 1);
        rig.feed(0x1FD, Success);
        QCOMPARE(rig.sent.first(), QString("InitialAutolearn 02 00 00 00"));
        rig.sent.clear();
        rig.feed(0x602, Hex("00"));
        QCOMPARE(rig.sent, QStringList{"InitialAutolearn 02 00 00 00"});
        QCOMPARE(basictest::RunningTimers(rig.page), QList<int>{120000});
    }

    // While a run is active: a second start is refused, and the reads do not disturb its stages.
    void runIsNotDisturbed()
    {
        PageRig rig;
        runTo(rig, 1);
        rig.page.StartAutolearn(false);
        QCOMPARE(rig.sent, QStringList());
        QCOMPARE(rig.status(), QString("Auto learn is running"));
        rig.page.ReadAllGroups();
        rig.page.MotorSettingClicked(false);
        for (const QString &s : rig.sent)
            QVERIFY2(!s.startsWith("InitialRWMOTORParameter"), qPrintable(s));
        rig.sent.clear();
        rig.feed(0x1FD, Success);
        QCOMPARE(rig.sent.first(), QString("InitialAutolearn 01 00 00 00"));
    }

    // Every setting the run needs is there before anything is sent.
    void missingSettings_data()
    {
        QTest::addColumn<QString>("missing");
        QTest::newRow("autolearn guard") << "autolearn";
        QTest::newRow("test guard") << "test";
        QTest::newRow("maker tag") << "maker_tag";
        QTest::newRow("motor guard") << "write_motor";
    }
    void missingSettings()
    {
        QFETCH(QString, missing);
        PageRig rig(testsupport::SettingsWithout(missing));
        rig.page.StartAutolearn(false);
        QCOMPARE(rig.sent, QStringList());
        QCOMPARE(rig.titles(), QStringList{"Error"});
        QVERIFY2(rig.boxes.boxes[0].text.contains(missing), qPrintable(rig.boxes.boxes[0].text));
        QCOMPARE(basictest::RunningTimers(rig.page), QList<int>());
    }

    // A version answer after the wait has run out opens no second box.
    void lateVersionAnswerIsIgnored()
    {
        PageRig rig;
        rig.page.StartAutolearn(false);
        rig.boxes.Answer(QMessageBox::Cancel);
        rig.page.Check10FTimeout();
        rig.feed(0x10F, VersionR);
        QCOMPARE(rig.titles(), QStringList{"Auto learn warning"});
        QVERIFY(!ControllerGenerationR);
    }
};

QTEST_MAIN(TestBasicAutolearn)
#include "tst_basicautolearn.moc"
