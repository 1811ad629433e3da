// The jobs that span several answers end with the connection that carried them, and two jobs that
// hold the device in a mode never run side by side: the whole window against the simulated demo
// bike, counted at the simulator. Save to file cut by Disconnect says so once and leaves nothing
// for the next connection; an update does not start beside the auto-learn or the no-load test; an
// auto-learn cut short by a reset sends its exit from test mode once, and one cut by Disconnect
// sends nothing on the next connection; a page's chain of questions is dropped, not left waiting,
// while an update holds the bus.
//
// One test function per job, registered as separate tests so that they run side by side.
#include "BasicSettingWidget.h"
#include "Catalogue.h"
#include "InnerServiceNormal.h"
#include "PacedCommands.h"
#include "RawTarget.h"
#include "RunningJobs.h"
#include "ServiceWidget.h"
#include "TransferFaults.h"
#include "UpdateSimSupport.h"

#include <QCheckBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextEdit>
#include <QtTest>

using sim::Generation;
using testsupport::CommandId;
using updatesim::Bench;
using updatesim::Image;

namespace {
QJsonObject VersionOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object().value("Version").toObject();
}

// How often the bike got a command since the from-th.
int Got(const Bench &b, int from, const char *command)
{
    return b.BusIdsFrom(from).count(CommandId(QLatin1String(command)));
}

// The program at level 0 on the new adapter, connected, with nothing of its own still going out;
// the auto-learn's first stage takes stageMs.
bool Ready(Bench &b, int stageMs = 1500)
{
    if (!b.Build(Generation::New, {}, 0))
        return false;
    sim::Scenario scenario = b.f->sim().CurrentScenario();
    scenario.autolearn[3].delayMs = stageMs;
    b.f->sim().SetScenario(scenario);
    return b.Connect() && b.SettleAll();
}

// The battery chosen and its image loaded on the update page, with a target that takes it.
std::shared_ptr<sim::RawTarget> PrepareBattery(Bench &b)
{
    if (!b.ShowPage<UpdateWidget>())
        return nullptr;
    b.Choose("BMSRadio");
    auto target = std::make_shared<sim::RawTarget>(Generation::New, UpdateTargetKind.load());
    const QByteArray image = Image(4000);
    target->SetExpectedImage(image);
    b.f->sim().AddTransferTarget(target);
    return b.Load("pack.bms_bin", image) ? target : nullptr;
}

// The demo controller chosen and an image of its generation loaded, encrypted as it takes them: its
// run asks the controller's version.
std::shared_ptr<sim::RawTarget> PrepareController(Bench &b)
{
    if (!b.ShowPage<UpdateWidget>())
        return nullptr;
    b.Choose("MCURadio");
    auto target = std::make_shared<sim::RawTarget>(Generation::New, UpdateTargetKind.load());
    const QByteArray image = Image(40960, 40936);
    target->SetExpectedImage(image);
    b.f->sim().AddTransferTarget(target);
    return b.Load("motor.m2_bin", updatesim::Encrypted(image)) ? target : nullptr;
}

// "Auto learn" on the basic page, confirmed; returns once the first stage has reached the bike in
// test mode.
BasicSettingWidget *StartAutolearn(Bench &b)
{
    auto *basic = b.ShowPage<BasicSettingWidget>();
    if (!basic)
        return nullptr;
    const int from = b.f->BusCommands().size();
    b.boxes.Answer(QMessageBox::Apply);
    basic->findChild<QPushButton *>("autolearn_btn")->click();
    const bool inStage = QTest::qWaitFor(
        [&] { return Got(b, from, "InitialEnterTestCode") == 1 && Got(b, from, "InitialAutolearn") == 1; }, 15000);
    return inStage && basic->IsAutolearnActive() ? basic : nullptr;
}

QString StatusOf(const BasicSettingWidget *basic)
{
    return basic->findChild<QTextEdit *>("autolearn_status_text")->toPlainText();
}
} // namespace

class TestJobEnds : public QObject
{
    Q_OBJECT
private slots:
    void init() { ResetProcessValues(); }
    void cleanup() { Seams::ResetAll(); }

    // Save to file, then Disconnect before the save has its versions: its question already asked
    // (the controller slow to answer) or still queued behind a sequence. The one line says so; no
    // box blames the adapter afterwards, and no Save dialog opens by itself, neither while
    // disconnected nor on the next connection when the version is answered again (the service
    // page polls it; an update asks it). A later Save writes the real versions.
    void saveCutByTheEnd_data()
    {
        QTest::addColumn<QString>("when");
        QTest::addColumn<QString>("after");
        for (const char *when : {"asked", "queued"})
            for (const char *after : {"disconnected", "service page", "update"})
                QTest::addRow("%s, then %s", when, after) << when << after;
    }
    void saveCutByTheEnd()
    {
        QFETCH(QString, when);
        QFETCH(QString, after);
        Bench b;
        QVERIFY(Ready(b));
        const QByteArray controllerVersion = b.f->sim().Value(0x110);
        testsupport::FileDialogScript dialogs;
        QObject sequence;
        const int from = b.f->BusCommands().size();
        if (when == "asked") {
            b.f->sim().RemoveValue(0x110);
            b.Action("actionSave_to_file")->trigger();
            QVERIFY(QTest::qWaitFor([&] { return Got(b, from, "ReadFWVersion") == 1; }, 10000));
        } else {
            for (int i = 0; i < 170; ++i)
                PacedSender::Instance().Queue(&sequence, {}, 10);
            b.Action("actionSave_to_file")->trigger();
            QVERIFY(PacedSender::Instance().HasSteps(b.w.get()));
        }
        QVERIFY(b.w->IsSaving());
        b.Action("actionDisconnect")->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(b.Disconnected(), 8000);
        const QStringList cutLine{"Save to file stopped: the connection ended."};
        QCOMPARE(b.boxes.Texts(), cutLine);
        QVERIFY(!b.w->IsSaving());
        QCOMPARE(RunningJobs::Instance().Names(), QStringList());
        // Longer than both of the save's waits (1 s and 2 s).
        QVERIFY(!QTest::qWaitFor([&] { return b.boxes.boxes.size() > 1 || !dialogs.requests.isEmpty(); }, 3500));
        b.f->sim().SetValue(0x110, controllerVersion);

        QStringList boxes = cutLine;
        if (after != "disconnected") {
            QVERIFY(b.Connect());
            const int reconnected = b.f->BusCommands().size();
            if (after == "service page") {
                QVERIFY(b.ShowPage<ServiceWidget>());
                QVERIFY(QTest::qWaitFor([&] { return Got(b, reconnected, "ReadFWVersion") >= 2; }, 15000));
                QVERIFY(b.SettleAll());
            } else {
                auto target = PrepareController(b);
                QVERIFY(target);
                b.Start();
                QVERIFY(b.WaitEnd());
                QVERIFY(target->Passed());
                QVERIFY(Got(b, reconnected, "ReadFWVersion") >= 1);
                boxes << updatesim::SuccessBox;
                // The adapter restarts after an update: the connection ends.
                QTRY_VERIFY_WITH_TIMEOUT(b.Disconnected(), 15000);
            }
            QVERIFY(!QTest::qWaitFor([&] { return b.boxes.boxes.size() > boxes.size() || !dialogs.requests.isEmpty(); },
                                     3500));
            QCOMPARE(b.boxes.Texts(), boxes);
        }
        if (!b.Connected())
            QVERIFY(b.Connect());
        QVERIFY(b.SettleAll());
        const QString path = b.wd.filePath("bike.json");
        testsupport::FileDialogScript save({path});
        b.Action("actionSave_to_file")->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(path), 20000);
        QCOMPARE(save.requests.size(), 1);
        const QJsonObject version = VersionOf(path);
        QCOMPARE(version.value("FW version").toString(), QString("01.02.03.15"));
        QCOMPARE(version.value("Switch version").toString(), QString("02.01.00.05"));
        QCOMPARE(b.boxes.Texts(), boxes);
    }

    // An update does not start while a job holds the device in a mode (the auto-learn's test mode,
    // the no-load test's turning motor): the message names the job, and nothing of the update
    // reaches the bike.
    void updateRefusedBesideAMode_data()
    {
        QTest::addColumn<QString>("holder");
        QTest::newRow("auto-learn") << "Auto learn";
        QTest::newRow("no-load test") << "No load RPM test";
    }
    void updateRefusedBesideAMode()
    {
        QFETCH(QString, holder);
        Bench b;
        // The stage outlasts the test: the auto-learn stays in test mode throughout.
        QVERIFY(Ready(b, 60000));
        auto target = PrepareBattery(b);
        QVERIFY(target);
        if (holder == "Auto learn") {
            QVERIFY(StartAutolearn(b));
        } else {
            auto *service = b.ShowPage<ServiceWidget>();
            QVERIFY(service);
            const int asked = b.f->BusCommands().size();
            b.boxes.Answer(QMessageBox::Apply);
            service->NormalPage()->findChild<QCheckBox *>("checkNoload")->click();
            QVERIFY(service->NormalPage()->findChild<QCheckBox *>("checkNoload")->isChecked());
            // The motor turns once the test's commands are all at the bike.
            QVERIFY(QTest::qWaitFor([&] { return Got(b, asked, "InitialIQCommand") == 3; }, 15000));
        }
        // Back on the update page: the service page's polling has stopped once the bike has settled.
        QVERIFY(b.ShowPage<UpdateWidget>());
        QVERIFY(b.SettleAll());
        b.boxes.boxes.clear();
        const int from = b.f->BusCommands().size();
        b.Start();
        QVERIFY(!b.page->RunActive());
        QCOMPARE(b.boxes.boxes.size(), 1);
        QVERIFY2(b.boxes.boxes.at(0).text.startsWith(QStringLiteral("The update was not started: \"%1\" is running").arg(holder)),
                 qPrintable(b.boxes.boxes.at(0).text));
        QVERIFY(b.Settle());
        QStringList got;
        for (quint32 id : b.BusIdsFrom(from))
            got << QString::number(id, 16);
        // The settle marker alone.
        QVERIFY2(b.BusIdsFrom(from) == QList<quint32>{CommandId("InitialMCWakeup")}, qPrintable(got.join(' ')));
        QCOMPARE(target->Erases(), 0);
        QCOMPARE(RunningJobs::Instance().ModeHeldBy(), holder);
    }

    // The auto-learn cut short while its first stage runs in test mode. A reset of the page (as the
    // page stack does) or the eraser sends the exit from test mode, once, and the page says the run
    // ended; the stage's late result starts nothing. Disconnect sends nothing more: on the next
    // connection neither the exit nor the hall-table read goes out when the late result arrives.
    void autolearnCutShort_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("page reset") << "reset";
        QTest::newRow("eraser") << "eraser";
        QTest::newRow("Disconnect") << "disconnect";
    }
    void autolearnCutShort()
    {
        QFETCH(QString, how);
        Bench b;
        QVERIFY(Ready(b, 3000));
        BasicSettingWidget *basic = StartAutolearn(b);
        QVERIFY(basic);
        const int from = b.f->BusCommands().size();
        const int answered = b.f->sim().Frames(sim::CaptureKind::Sent).size();
        if (how == "reset")
            basic->ResetPage();
        else if (how == "eraser")
            b.Action("actioneraser")->trigger();
        else
            b.Action("actionDisconnect")->trigger();
        QVERIFY(!basic->IsAutolearnActive());
        QVERIFY(!RunningJobs::Instance().Names().contains("Auto learn"));
        if (how == "disconnect") {
            QCOMPARE(b.boxes.Texts().mid(1), QStringList{"Auto learn stopped: the connection ended."});
            QVERIFY(StatusOf(basic).contains("Auto learn stopped: the connection ended"));
            QTRY_VERIFY_WITH_TIMEOUT(b.Disconnected(), 8000);
            QVERIFY(b.Connect());
        } else {
            QCOMPARE(StatusOf(basic), QString("Auto learn stopped by a page reset"));
        }
        // The stage's result comes when its time is up, to whichever connection is open then.
        QVERIFY(QTest::qWaitFor(
            [&] {
                const QList<QByteArray> sent = b.f->sim().Frames(sim::CaptureKind::Sent);
                for (int i = answered; i < sent.size(); ++i)
                    if (sim::Decode(Generation::New, sent.at(i)).id == 0x1FD)
                        return true;
                return false;
            },
            15000));
        QVERIFY(b.SettleAll());
        QCOMPARE(Got(b, from, "InitialExitTestCode"), how == "disconnect" ? 0 : 1);
        QCOMPARE(Got(b, from, "InitialHallTable"), 0);
        QCOMPARE(Got(b, from, "InitialAutolearn"), 0);
        QVERIFY(!basic->IsAutolearnActive());
    }

    // A page's chain of questions while an update holds the bus: the A2 read's motor-parameter
    // chain has its first answer during the run. The next question is dropped, never sent between
    // the run's frames nor after them, and the chain ends (the page says so) instead of waiting: a
    // late answer of that question after the run carries nothing on.
    void chainDroppedWhileRunHoldsTheBus()
    {
        Bench b;
        QVERIFY(Ready(b));
        auto target = PrepareBattery(b);
        QVERIFY(target);
        // The run ends early, keeping the connection: the erase is refused.
        sim::TransferFaults faults;
        faults.eraseFailed = 1;
        target->SetFaults(faults);
        auto *basic = b.ShowPage<BasicSettingWidget>();
        QVERIFY(basic);
        const int from = b.f->BusCommands().size();
        // The read goes out paced; Start is pressed while it still does.
        basic->findChild<QPushButton *>("motor_read_Btn")->click();
        QVERIFY(PacedSender::Instance().Busy());
        QVERIFY(b.ShowPage<UpdateWidget>());
        b.Start();
        QVERIFY(b.page->RunActive());
        QVERIFY(b.WaitEnd());
        QCOMPARE(b.boxes.Texts(), QStringList{"Eraser Error"});
        QCOMPARE(target->Erases(), 1);
        QVERIFY(b.SettleAll());
        QCOMPARE(Got(b, from, "InitialRWMOTORParameter"), 1);   // the first question, before the run
        QVERIFY2(StatusOf(basic).contains("LS: "), qPrintable(StatusOf(basic)));
        QVERIFY2(StatusOf(basic).contains("Motor parameter read stopped: an update holds the bus"), qPrintable(StatusOf(basic)));
        // The dropped question's answer, late: the chain has ended, and asks nothing more.
        b.f->sim().SendBusFrame(0x271, b.f->sim().Value(0x271, 0));
        QVERIFY(b.SettleAll());
        QCOMPARE(Got(b, from, "InitialRWMOTORParameter"), 1);
        QVERIFY(!StatusOf(basic).contains("RS: "));
    }
};

QTEST_MAIN(TestJobEnds)
#include "tst_jobends.moc"
