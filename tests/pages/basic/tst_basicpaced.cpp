// The basic-settings page on the simulated bike with its gaps on the paced sender's timers (no pause
// seam): the frames the bike receives for the reads, the writes and an auto-learn, handed to the
// adapter and written to the port with no gap shorter than the page's pause (10 ms after a command, a
// second where the page waits one) and received in that order (see CompareEachStep); replies
// that arrive while a sequence goes out decoded only after it has gone out, in their order; and a
// page reset inside a running sequence or a second's wait, after which nothing more of the job
// reaches the bike.
#include "BasicSimRig.h"
#include "PacedCommands.h"
#include "PacedSender.h"

#include <QEvent>
#include <QMessageBox>
#include <QtTest>

using basictest::Gaps;
using basictest::Hex;
using basictest::IdOf;
using basictest::OnTheBus;
using basictest::SimRig;
using basictest::WaitMs;
using namespace BasicTables;
using Paced = testsupport::SimFixture::Paced;

namespace {
constexpr int Gap = BaseContentWidgets::CommandGapMs;
constexpr int Second = BasicSettingWidget::StepPauseMs;
// A whole auto-learn takes some seconds of the page's own waits.
constexpr int RunWaitMs = 30000;

PacedSender &paced() { return PacedSender::Instance(); }
bool Idle() { return !paced().Busy(); }

// A sequence as the bike must receive it, built from the page's tables; `emitted` counts what the
// page hands to the adapter, the commands kept off the bus included.
struct Expected {
    QList<Paced> frames;
    int emitted = 0;

    void Add(const QString &name, int gapAfter = 0)
    {
        ++emitted;
        if (OnTheBus(name))
            frames << Paced{IdOf(name), gapAfter};
        else if (!frames.isEmpty())
            frames.last().gapAfterMs += gapAfter;
    }
    void AddRead(Group group)
    {
        for (const QString &name : Groups().at(group).readList)
            Add(name, Gap);
    }
    void AddWrite(Group group)
    {
        for (const WriteCommand &command : Writes(group))
            Add(QLatin1String(command.name), Gap);
    }
    // The motor-parameter chain after the Ls request: each answer asks for the next parameter, Ke's
    // ends it with the service mode's exit and, a second later, the hall table.
    void AddChainAfterLs()
    {
        for (int i = 0; i < 3; ++i)
            Add(QLatin1String(MotorParameterCommand), Gap);
        Add(QStringLiteral("InitialExitTestCode"), Second);
        Add(QStringLiteral("InitialHallTable"));
    }
};

// Where a sequence starts: in the commands handed to the adapter, in the port's writes and in the
// bike's capture.
struct Mark {
    int handed;
    int written;
    int bus;
};
Mark MarkNow(const SimRig &rig)
{
    return {int(rig.handed.size()), rig.writes.size(), int(rig.f.BusCommandsTimed().size())};
}
// The bike has the whole sequence, and the worker thread has noted writing it.
bool AllArrived(const SimRig &rig, Mark from, const QList<Paced> &wanted)
{
    return rig.f.BusCommandsTimed().size() - from.bus >= wanted.size() && rig.writes.size() - from.written >= wanted.size();
}
// Empty when the page handed the sequence over and the port wrote it with its gaps, and the bike got
// it in order (the shared rule: testsupport::ComparePacedEachStep).
QString CompareEachStep(const SimRig &rig, Mark from, const QList<Paced> &wanted)
{
    return testsupport::ComparePacedEachStep(rig.handed, from.handed, rig.writes.BusCommands(), from.written,
                                             rig.f.BusCommandsTimed(), from.bus, wanted);
}

// The bus identifiers of what the page emitted ("Name" or "Name HEX"), as the bike must get them.
QList<quint32> IdsOf(const QStringList &sent)
{
    QList<quint32> ids;
    for (const QString &s : sent)
        if (OnTheBus(s.section(' ', 0, 0)))
            ids << IdOf(s.section(' ', 0, 0));
    return ids;
}
QList<quint32> BusIds(const SimRig &rig)
{
    QList<quint32> ids;
    for (const sim::WireFrame &w : rig.f.BusCommands())
        ids << w.id;
    return ids;
}

// Calls back when a widget turns enabled.
struct EnableWatch : QObject {
    std::function<void()> enabled;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::EnabledChange && static_cast<QWidget *>(watched)->isEnabled())
            enabled();
        return false;
    }
};
} // namespace

class TestBasicPaced : public QObject
{
    Q_OBJECT
private slots:
    void init() { ResetProcessValues(); }
    void cleanup()
    {
        paced().CancelAll();
        paced().SetPaused(false);
        QVERIFY(QTest::qWaitFor(Idle, WaitMs));
        ResetProcessValues();
    }

    // Read all and the group reads: every command with at least its gap, the motor-parameter chain
    // after them with its second before the hall table. While a read goes out, its answers arrive
    // but none is decoded before its last command has gone out; the group's Write button turns on
    // only then. The version answer, sent first, is decoded before the motor parameters, so a
    // generation-R controller's Kt and Ke show as floats on a fresh connection.
    void readsArePaced_data()
    {
        QTest::addColumn<QString>("read");
        QTest::addColumn<QString>("write"); // the Write button the read turns on
        QTest::newRow("Read all") << "all" << "motor_write_Btn";
        QTest::newRow("A1 read") << "A1" << "bike_write_Btn";
        QTest::newRow("A2 read and the motor-parameter chain") << "A2" << "motor_write_Btn";
        QTest::newRow("A5 read") << "A5" << "out_write_btn";
    }
    void readsArePaced()
    {
        QFETCH(QString, read);
        QFETCH(QString, write);
        SimRig rig(sim::Generation::New, Gaps::Real);
        QVERIFY(rig.Connect());
        QVERIFY(!ControllerGenerationR);

        Expected e;
        const bool chain = read == "all" || read == "A2";
        if (read == "all") {
            e.Add("Initial10FByte", Gap);
            e.AddRead(A1);
            e.AddRead(A2);
            e.Add(QLatin1String(MotorParameterCommand), Gap);
            for (Group group : {A3, A4, A5, A6})
                e.AddRead(group);
            e.Add("InitialHallTable", Gap);
        } else if (read == "A1") {
            e.AddRead(A1);
        } else if (read == "A2") {
            e.Add("Initial10FByte", Gap);
            e.AddRead(A2);
            e.Add(QLatin1String(MotorParameterCommand));
        } else {
            e.AddRead(A5);
        }
        const int sequence = e.emitted;
        if (chain)
            e.AddChainAfterLs();

        // What the page had handed out when the first answer arrived, when the first field changed
        // and when the Write button turned on.
        int sentAtFirstArrival = -1;
        int sentAtFirstDecode = -1;
        int sentAtWriteOn = -1;
        QObject::connect(rig.protocal->GetDispatch(), &BaseDispatch::PostToBasicSetting, &rig.page, [&](QByteArray) {
            if (sentAtFirstArrival < 0)
                sentAtFirstArrival = rig.sent.size();
        });
        for (QLineEdit *edit : rig.page.findChildren<QLineEdit *>())
            QObject::connect(edit, &QLineEdit::textChanged, &rig.page, [&] {
                if (sentAtFirstDecode < 0)
                    sentAtFirstDecode = rig.sent.size();
            });
        EnableWatch watch;
        watch.enabled = [&] {
            if (sentAtWriteOn < 0)
                sentAtWriteOn = rig.sent.size();
        };
        rig.button(write)->installEventFilter(&watch);

        // After the first command the rest waits until the first answer is in, so that an answer
        // always arrives while the read is still going out, however late a loaded machine lets the
        // bike answer. The pause only lengthens a gap.
        QObject pauser;
        const auto pauseAfterFirst = [&] {
            if (rig.sent.size() == 1)
                paced().SetPaused(true);
        };
        QObject::connect(&rig.page, &BaseContentWidgets::PostWriteWithStr, &pauser, pauseAfterFirst);
        QObject::connect(&rig.page, &BaseContentWidgets::PostWriteWithStrOneParam, &pauser, pauseAfterFirst);

        const Mark from = MarkNow(rig);
        if (read == "all")
            rig.page.ReadAllGroups();
        else if (read == "A1")
            rig.page.BikeSettingReadClicked(false);
        else if (read == "A2")
            rig.page.MotorSettingClicked(false);
        else
            rig.page.OutputSourceSettingClicked(false);
        // The call hands the sequence over and returns: the rest goes out on the sender's timer.
        QVERIFY(rig.sent.size() < sequence);
        QVERIFY(!rig.button(write)->isEnabled());
        QVERIFY(QTest::qWaitFor([&] { return sentAtFirstArrival >= 0; }, WaitMs));
        paced().SetPaused(false);

        QVERIFY(QTest::qWaitFor(
            [&] { return AllArrived(rig, from, e.frames) && Idle(); }, WaitMs));
        const QString mismatch = CompareEachStep(rig, from, e.frames);
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));

        QVERIFY2(sentAtFirstArrival >= 0 && sentAtFirstArrival < sequence,
                 qPrintable(QString("first answer arrived with %1 of %2 sent").arg(sentAtFirstArrival).arg(sequence)));
        QCOMPARE(sentAtFirstDecode, sequence);
        QCOMPARE(sentAtWriteOn, sequence);
        if (chain) {
            QVERIFY(ControllerGenerationR);
            QCOMPARE(rig.text("motor_Kt_Edit"), QString("0.8000000"));
            QCOMPARE(rig.text("motor_Ke_Edit"), QString("0.0352000"));
            QCOMPARE(rig.status(), QString("LS: 0.0001250\nRS: 0.0850000\nKt: 0.8000000\nKe: 0.0352000"));
        }
        if (read == "all") {
            QTRY_VERIFY_WITH_TIMEOUT(rig.text("autolearn_6_edit") == "1", WaitMs);
            QVERIFY(rig.page.CheckAllGroups());
        }
    }

    // The unit and the assistance numbers are taken from the first answers after an A1 read, once,
    // also when the read was asked twice before any answer; later answers change nothing.
    void pendingAnswersTakenOnce_data()
    {
        QTest::addColumn<int>("reads");
        QTest::newRow("one read") << 1;
        QTest::newRow("two reads before any answer") << 2;
    }
    void pendingAnswersTakenOnce()
    {
        QFETCH(int, reads);
        SimRig rig(sim::Generation::New, Gaps::Real);
        QVERIFY(rig.Connect());
        int units = 0;
        int assists = 0;
        QObject::connect(rig.protocal->GetDispatch(), &BaseDispatch::PostToBasicSetting, &rig.page, [&](QByteArray r) {
            units += ReplyRecord::IsEither(ReplyRecord::Identifier(r), 0x18A);
            assists += ReplyRecord::IsEither(ReplyRecord::Identifier(r), 0x15F);
        });
        rig.apply({"bike_unit_mile_Radio"});
        for (int i = 0; i < reads; ++i)
            rig.page.BikeSettingReadClicked(false);
        QTRY_VERIFY_WITH_TIMEOUT(assists == reads && units > 0 && Idle(), WaitMs);
        QVERIFY(rig.radio("bike_unit_km_Radio")->isChecked());
        QCOMPARE(rig.text("bike_assistance_Edit"), QString("5"));
        QCOMPARE(rig.text("bike_regeneration_Edit"), QString("3"));

        rig.apply({"bike_unit_mile_Radio", "bike_assistance_Edit=1"});
        const int unitsBefore = units;
        rig.page.SendCommand("InitialRDAssistSetting");
        QTRY_VERIFY_WITH_TIMEOUT(assists == reads + 1 && units > unitsBefore, WaitMs);
        QVERIFY(rig.radio("bike_unit_mile_Radio")->isChecked());
        QCOMPARE(rig.text("bike_assistance_Edit"), QString("1"));
    }

    // Write all, a group's write and the default setting: every command with at least its gap. The
    // payloads are the fields at the call: a field changed while the commands still go out is not
    // what they carry.
    void writesArePaced_data()
    {
        QTest::addColumn<QString>("write");
        QTest::addColumn<QString>("later"); // a field changed as soon as the call has returned
        QTest::addColumn<uint>("id");       // the bike's stored value that shows what was written
        QTest::addColumn<QString>("stored");
        QTest::newRow("Write all") << "all" << "snr_crank_poles_Edit=24" << 0x1ABu << "3C 00 01 0C 01 0A 00 00";
        QTest::newRow("A5 write") << "A5" << "out_horn_duty_Edit=60" << 0x1C6u << "00 32 00 00 00 00 00 00";
        QTest::newRow("default setting") << "default" << "" << 0x130u << "BC 02 00 00 00 00 00 00";
    }
    void writesArePaced()
    {
        QFETCH(QString, write);
        QFETCH(QString, later);
        QFETCH(uint, id);
        QFETCH(QString, stored);
        SimRig rig(sim::Generation::New, Gaps::Real);
        QVERIFY(rig.Connect());
        rig.apply(basictest::ValidFill());
        rig.apply({"bike_wheel_Edit=650"});
        if (write == "default") {
            // The wheel is changed first, so that the restored default shows. The sender is idle
            // a moment before the worker has written its last frames: the sequence below is marked
            // once they are all out.
            Expected wheel;
            wheel.AddWrite(A1);
            const Mark first = MarkNow(rig);
            rig.page.BikeSettingWriteClicked(false);
            QVERIFY(QTest::qWaitFor([&] { return AllArrived(rig, first, wheel.frames) && Idle(); }, WaitMs));
            QTRY_COMPARE_WITH_TIMEOUT(rig.f.sim().Value(0x130).left(2), Hex("8A02"), WaitMs);
        }

        Expected e;
        const Mark from = MarkNow(rig);
        if (write == "all") {
            for (Group group : {A1, A2, A3, A4, A5, A6})
                e.AddWrite(group);
            rig.page.WriteAllGroups();
        } else if (write == "A5") {
            e.AddWrite(A5);
            rig.page.OutputSettingWriteClicked(false);
        } else {
            e.Add("InitialRoot", Gap);
            e.Add("InitialDefaultValue");
            rig.page.DefaultSettingClicked(false);
        }
        QVERIFY(rig.boxes.Unmatched().isEmpty());
        QVERIFY(!Idle());
        if (!later.isEmpty())
            rig.apply({later});

        QVERIFY(QTest::qWaitFor(
            [&] { return AllArrived(rig, from, e.frames) && Idle(); }, WaitMs));
        const QString mismatch = CompareEachStep(rig, from, e.frames);
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
        QTRY_COMPARE_WITH_TIMEOUT(basictest::HexOf(rig.f.sim().Value(id)), stored, WaitMs);
    }

    // A group's Write clicked while its Read still goes out: the writes go out behind the reads,
    // with the fields as they were at the click, and the Write button ends disabled (the read turns
    // it on once its commands have gone out, the write after it turns it off).
    void writeClickedWhileReadGoesOut()
    {
        SimRig rig(sim::Generation::New, Gaps::Real);
        QVERIFY(rig.Connect());
        rig.apply(basictest::ValidFill());
        rig.apply({"bike_wheel_Edit=650"});
        Expected e;
        e.AddRead(A1);
        e.AddWrite(A1);
        const Mark from = MarkNow(rig);
        rig.page.BikeSettingReadClicked(false);
        rig.page.BikeSettingWriteClicked(false);
        QVERIFY(!rig.button("bike_write_Btn")->isEnabled());
        QVERIFY(QTest::qWaitFor([&] { return AllArrived(rig, from, e.frames) && Idle(); }, WaitMs));
        const QString mismatch = CompareEachStep(rig, from, e.frames);
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
        QCOMPARE(rig.f.sim().Value(0x130).left(2), Hex("8A02"));
        QVERIFY(!rig.button("bike_write_Btn")->isEnabled());
        // The read's answers, decoded after both went out, show what the bike held before the write.
        QCOMPARE(rig.text("bike_wheel_Edit"), QString("700"));
    }

    // A whole auto-learn on the bike: the second after the service mode's entry and before each
    // stage, the second after each exit, the motor-parameter chain and the second before the hall
    // table; a stage's result that arrives during a second's wait is decoded after it.
    void autolearnIsPaced()
    {
        SimRig rig(sim::Generation::New, Gaps::Real);
        rig.StagesAnswerAfter(30);
        QVERIFY(rig.Connect());
        rig.boxes.Answer(QMessageBox::Apply);
        rig.boxes.Answer("Confirm");
        const Mark from = MarkNow(rig);
        rig.page.StartAutolearn(false);
        QTRY_VERIFY_WITH_TIMEOUT(rig.page.IsAutolearnActive(), WaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(rig.text("autolearn_6_edit") == "1" && Idle(), RunWaitMs);

        const QList<Paced> wanted = {
            {0x10F, 0},              // the version answer opens the safety box
            {0x201, 0},              // the G1G2 answer enters the service mode
            {0x601, Second},         // a second in service mode before the first stage
            {0x1FD, Second},         // stage 1 answers; a second before stage 2
            {0x1FD, 0},              // stage 2, and at once the exit
            {0x003, Second + Second},// the exit's second; stage 2's result, then a second before stage 3
            {0x1FD, 0},              // stage 3, and the exit
            {0x003, Second},         // stage 3's result after the exit's second: the Ls request
            {0x271, 0},              // and the exit
            {0x003, Second},         // the Ls answer after the exit's second: Rs, Kt, Ke
            {0x271, Gap},
            {0x271, Gap},
            {0x271, Gap},
            {0x003, Second},         // Ke's exit, a second before the hall table
            {0x1FB, 0},
        };
        QVERIFY(AllArrived(rig, from, wanted));
        const QString mismatch = CompareEachStep(rig, from, wanted);
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
        QCOMPARE(rig.StagesAsked(), (QList<int>{3, 1, 4}));
        QCOMPARE(rig.status(), QString("Autolearn start\nSuccess\nStart Second Autolearn\nSuccess\n"
                                       "Start Third Autolearn\nSuccess\nDetect complated\nLS: 0.0001280\n"
                                       "RS: 0.0870000\nKt: 0.8100000\nKe: 0.0355000"));
        QVERIFY(!rig.page.IsAutolearnActive());
        QVERIFY(rig.boxes.Unmatched().isEmpty());
    }

    // A page reset inside a running read or a second's wait of the motor-parameter chain or the
    // auto-learn: nothing more of it reaches the bike (a hall-table read after the reset is the
    // next and last frame it gets), and no wait of the auto-learn runs on.
    void resetDropsTheRest_data()
    {
        QTest::addColumn<QString>("job");
        QTest::addColumn<int>("wrongStage");  // a stage that fails (answers != 0) or never answers; 0 none
        QTest::addColumn<bool>("answers");
        QTest::addColumn<QString>("resetWhen"); // "sent N": N commands handed out; "sent Name": the last one
                                               // handed out; "log Text": the log shows the text
        QTest::addColumn<bool>("wayOut");       // the reset ends a run in test mode: its exit goes out
        QTest::newRow("Read all going out") << "read all" << 0 << true << "sent 8" << false;
        QTest::newRow("chain: the second before the hall table")
            << "A2 read" << 0 << true << "sent InitialExitTestCode" << false;
        QTest::newRow("auto-learn: the second in service mode")
            << "auto-learn" << 0 << true << "sent InitialEnterTestCode" << true;
        QTest::newRow("auto-learn: the second before stage 2")
            << "auto-learn" << 0 << true << "log Start Second Autolearn" << true;
        QTest::newRow("auto-learn: the second before stage 3")
            << "auto-learn" << 0 << true << "log Start Third Autolearn" << true;
        QTest::newRow("auto-learn: the second before the hall table, stage 2 failed")
            << "auto-learn" << 1 << true << "log Hall: " << false;
        QTest::newRow("auto-learn: the second before the hall table, stage 1 timed out")
            << "auto-learn" << 3 << false << "timeout" << false;
    }
    void resetDropsTheRest()
    {
        QFETCH(QString, job);
        QFETCH(int, wrongStage);
        QFETCH(bool, answers);
        QFETCH(QString, resetWhen);
        QFETCH(bool, wayOut);
        SimRig rig(sim::Generation::New, Gaps::Real);
        sim::Scenario scenario = rig.f.sim().CurrentScenario();
        for (sim::AutolearnStage &stage : scenario.autolearn)
            stage.delayMs = 30;
        if (wrongStage) {
            sim::AutolearnStage &wrong = scenario.autolearn[wrongStage];
            wrong.answers = answers;
            wrong.answer = Hex("0102030405060708");
            wrong.values.clear();
        }
        rig.f.sim().SetScenario(scenario);
        QVERIFY(rig.Connect());
        rig.boxes.Answer(QMessageBox::Apply);
        rig.boxes.Answer("Confirm");

        if (job == "read all")
            rig.page.ReadAllGroups();
        else if (job == "A2 read")
            rig.page.MotorSettingClicked(false);
        else
            rig.page.StartAutolearn(false);
        const QString what = resetWhen.section(' ', 1);
        bool reached = false;
        if (resetWhen.startsWith("sent ")) {
            bool isCount = false;
            const int count = what.toInt(&isCount);
            reached = QTest::qWaitFor(
                [&] {
                    return isCount ? rig.sent.size() >= count
                                   : !rig.sent.isEmpty() && rig.sent.last().section(' ', 0, 0) == what;
                },
                RunWaitMs);
        } else if (resetWhen.startsWith("log ")) {
            reached = QTest::qWaitFor([&] { return rig.status().contains(what); }, RunWaitMs);
        } else {
            // The stage asked, the page waits for its result: the wait runs out as its timer would.
            reached = QTest::qWaitFor([&] { return rig.StagesAsked() == QList<int>{3} && Idle(); }, RunWaitMs);
            if (reached)
                rig.page.AutolearnTimeout();
        }
        QVERIFY2(reached, qPrintable(resetWhen));
        // Inside a gap: something of the job is still to come.
        QVERIFY(!Idle());
        const QStringList before = rig.sent;
        rig.page.ResetPage();
        QCOMPARE(basictest::RunningTimers(rig.page), QList<int>());

        // The gap that was running ends as it would (and a run in test mode gets its exit, once);
        // then a marker read goes out, the last frame.
        QVERIFY(QTest::qWaitFor(Idle, WaitMs));
        rig.page.AutolearnReadClicked(false);
        const QStringList after = before + (wayOut ? QStringList{"InitialExitTestCode"} : QStringList())
                                  + QStringList{"InitialHallTable"};
        QCOMPARE(rig.sent, after);
        QTRY_COMPARE_WITH_TIMEOUT(BusIds(rig), IdsOf(rig.sent), WaitMs);
        // The marker's own gap passes; nothing is left to go out, whatever the stage still answers.
        QVERIFY(QTest::qWaitFor(Idle, WaitMs));
        QCOMPARE(rig.sent, after);
        QVERIFY(!rig.page.IsAutolearnActive());
    }
};

QTEST_MAIN(TestBasicPaced)
#include "tst_basicpaced.moc"
