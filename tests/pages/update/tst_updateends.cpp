// An update run has one end, whoever ends it, on the simulated bike through the whole program:
// the page's watch, the erase's error status, a stall, the adapter unplugged, a reset of the page,
// Disconnect, a display that gives up. After each, the device sees nothing more of the run: no
// data frame reaches it afterwards, even when it goes on asking for frames. A start with the second
// controller chosen sends nothing, and answers meant for another moment (a finish while the erase
// is awaited, another page's G1G2 answer during the probe) change nothing.
//
// One test function per way of ending, registered as separate tests so that they run side by side.
#include "Globals.h"
#include "PacedCommands.h"
#include "RawTarget.h"
#include "TransferFaults.h"
#include "InnerServiceNormal.h"
#include "ServiceWidget.h"
#include "UpdateSimSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QMenu>
#include <QTimer>
#include <QLineEdit>
#include <QtTest>

using sim::Generation;
using updatesim::Bench;
using updatesim::Encrypted;
using updatesim::Image;

namespace {
// A byte-level run of one kind on one adapter.
struct Kind {
    Generation generation = Generation::New;
    const char *radio = "";
    QString file;
    QByteArray image;            // as loaded; a ".m2_bin" file holds it encrypted with the installation's key
    quint8 nextAnswer = 0;       // the target's CAN answer "next frame"; 0: it answers through the adapter
    QString errorText;           // what a failed run of the kind says
    // A data frame of the transfer, as the simulator decodes it.
    bool (*isData)(const sim::WireFrame &) = nullptr;
};

bool newChunkTo(const sim::WireFrame &w, quint8 base) { return w.command == 0x10 && w.format == 0x01 && w.id == base; }
template <quint8 Base> bool newChunk(const sim::WireFrame &w) { return newChunkTo(w, Base); }
bool adapterChunk(const sim::WireFrame &w) { return w.command == 0xE2; }

// The kinds the tables run: every answer road of the byte-level transfer on both adapters (CAN
// answers of the target, answers through the adapter's own commands).
Kind battery(Generation g, int size = 1003)
{
    return {g, "BMSRadio", "pack.bms_bin", Image(size), quint8(g == Generation::New ? 0x48 : 0), "Battery Update error",
            g == Generation::New ? newChunk<0x47> : adapterChunk};
}
Kind other(Generation g, int size)
{
    return {g, "OtherRadio", "node.or_bin", Image(size), 0x88, "Other Update error",
            g == Generation::New ? newChunk<0x87> : adapterChunk};
}

void kindRows()
{
    QTest::addColumn<int>("row");
    const char *const names[] = {"new: 1 battery", "new: 0 motor controller", "new: 2 the adapter itself", "new: 4 display",
                                 "old: 0 motor controller", "old: 1 battery"};
    for (int i = 0; i < 6; ++i)
        QTest::newRow(names[i]) << i;
}

Kind kindOfRow(int row)
{
    switch (row) {
    case 0:
        return battery(Generation::New);
    case 1:
        // The demo controller answers the probe as generation R and the G1G2 question: an
        // encrypted image of a generation-R layout with its hardware type and client number.
        return {Generation::New, "MCURadio", "motor.m2_bin", Image(40960, 40936), 0x08, "MCU Update error", newChunk<0x07>};
    case 2:
        return {Generation::New, "DongleRadio", "switch.dg_bin", Image(5000, 192, "02010007"), 0, "Dongle Update error",
                adapterChunk};
    case 3:
        return {Generation::New, "DisplayRadio", "hmi.dp_bin", Image(100), 0x78, "Display Update error", newChunk<0x77>};
    case 4:
        return {Generation::Old, "MCURadio", "motor.m2_bin", Image(40960, 40936), 0x08, "MCU Update error", adapterChunk};
    default:
        return battery(Generation::Old);
    }
}

// The ways a run is ended in the middle of its transfer.
enum class End { Stall, Unplug, Reset, Disconnect };
} // namespace
Q_DECLARE_METATYPE(End)

class TestUpdateEnds : public QObject
{
    Q_OBJECT

    // The program on the kind's adapter, its target on the simulator; the kind chosen and loaded.
    std::shared_ptr<sim::RawTarget> Prepare(Bench &b, const Kind &k, int eraseMs = 10, const QList<int> &flags = {})
    {
        if (!b.Build(k.generation, flags) || !b.Connect())
            return nullptr;
        b.Choose(k.radio);
        auto target = std::make_shared<sim::RawTarget>(k.generation, UpdateTargetKind.load(), eraseMs);
        b.f->sim().AddTransferTarget(target);
        // The installation's key exists once the program is built.
        if (!b.Load(k.file, k.file.endsWith("m2_bin") ? Encrypted(k.image) : k.image))
            return nullptr;
        return target;
    }

    // On the update page of a connected program: the kind chosen, a target that expects the image,
    // the image loaded.
    std::shared_ptr<sim::RawTarget> ChooseAndLoad(Bench &b, const Kind &k)
    {
        if (!b.ShowPage<UpdateWidget>())
            return nullptr;
        b.Choose(k.radio);
        auto target = std::make_shared<sim::RawTarget>(k.generation, UpdateTargetKind.load(), 10);
        target->SetExpectedImage(k.image);
        b.f->sim().AddTransferTarget(target);
        return b.Load(k.file, k.image) ? target : nullptr;
    }

    int DataFrames(const Bench &b, const Kind &k) const { return b.Received(k.isData); }

    // A fresh connection after the old one ended.
    void Reconnect(Bench &b)
    {
        if (b.Connected())
            b.Action("actionDisconnect")->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(b.Disconnected(), 8000);
        QVERIFY(b.Connect());
    }

    // The target asks for the next frame, as a device that missed the end would.
    void AskForMore(Bench &b, const Kind &k)
    {
        if (k.nextAnswer)
            b.f->sim().SendBusFrame(k.nextAnswer, QByteArray(8, '\0'));
    }

private slots:
    void init() { ResetProcessValues(); }
    void cleanup() { Seams::ResetAll(); }

    // The device erases for longer than the page watches the erase: the page says so, and when
    // the device then asks for the first frame it gets none.
    void slowErase_data() { kindRows(); }
    void slowErase()
    {
        QFETCH(int, row);
        const Kind k = kindOfRow(row);
        Bench b;
        auto target = Prepare(b, k, 6000);
        QVERIFY(target);
        UpdateTables::RunTimes times;
        times.watch = 2500;
        b.page->SetRunTimes(times);
        b.Start();
        QVERIFY(b.WaitEnd());
        QCOMPARE(b.boxes.Texts(), QStringList{k.errorText});
        QCOMPARE(target->Erases(), 1);
        // The device's re-send answer, the first frame asked for: nothing of the run follows.
        QVERIFY(QTest::qWaitFor([&] { return target->Events().contains(QStringLiteral("erase answered")); }, b.RunWaitMs));
        QVERIFY(b.Settle());
        QCOMPARE(DataFrames(b, k), 0);
        QCOMPARE(target->Finishes(), 0);
        QCOMPARE(b.boxes.boxes.size(), 1);
    }

    // The device answers the erase with its error status: the page says so and nothing is sent.
    void eraseError_data() { kindRows(); }
    void eraseError()
    {
        QFETCH(int, row);
        const Kind k = kindOfRow(row);
        Bench b;
        auto target = Prepare(b, k);
        QVERIFY(target);
        sim::TransferFaults faults;
        faults.eraseFailed = 1;
        target->SetFaults(faults);
        b.Start();
        QVERIFY(b.WaitEnd());
        QCOMPARE(b.boxes.Texts(), QStringList{"Eraser Error"});
        QVERIFY(b.Settle());
        QVERIFY(target->Events().contains(QStringLiteral("erase answered: failed")));
        QCOMPARE(DataFrames(b, k), 0);
        QCOMPARE(target->Finishes(), 0);
        QVERIFY(b.Get("StartUpdateBtn")->isEnabled());
    }

    // A run ended in the middle of its transfer sends nothing more, whatever the target answers, and
    // the page says the device is left half-written, also once a new connection is up. The end of
    // the connection (Disconnect, after its question, or the adapter unplugged) is told once, by the
    // window, naming the update; nothing blames the device.
    void endInTheMiddle_data()
    {
        QTest::addColumn<int>("generation");
        QTest::addColumn<End>("end");
        QTest::addColumn<QStringList>("boxes");   // what each box shown starts with, in order
        QTest::addColumn<QString>("why");         // why the run stopped, in the page's half-written line
        const QString cut = QStringLiteral("Update of the Other stopped: the connection ended.");
        for (const Generation g : {Generation::New, Generation::Old}) {
            const char *const adapter = g == Generation::New ? "new" : "old";
            const QString stalled = QStringLiteral("Other Update error: The target did not answer frame 40");
            QTest::addRow("%s: the target stalls", adapter) << int(g) << End::Stall << QStringList{stalled} << stalled;
            QTest::addRow("%s: the adapter is unplugged", adapter)
                << int(g) << End::Unplug << QStringList{"The adapter on port"} << "the connection to the adapter ended";
            QTest::addRow("%s: the page is reset", adapter) << int(g) << End::Reset << QStringList() << "the page was reset";
            QTest::addRow("%s: Disconnect", adapter)
                << int(g) << End::Disconnect << QStringList{"An update is running: quit anyway?", cut}
                << "the connection to the adapter ended";
        }
    }
    void endInTheMiddle()
    {
        QFETCH(int, generation);
        QFETCH(End, end);
        QFETCH(QStringList, boxes);
        QFETCH(QString, why);
        // The other node answers as CAN frames on both adapters, so that the test can ask for more.
        const Kind k = other(Generation(generation), 256 * 1024);
        Bench b;
        auto target = Prepare(b, k);
        QVERIFY(target);
        if (end == End::Stall) {
            sim::TransferFaults faults;
            faults.dropAnswerAt = 40;
            target->SetFaults(faults);
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("did not answer frame 40 of"));
        }
        b.Start();
        QVERIFY(QTest::qWaitFor([&] { return target->DataFrames() >= 20; }, b.RunWaitMs));
        switch (end) {
        case End::Stall:
            // Capped once the withheld answer is the one awaited: capped sooner, a loaded machine's
            // slow answer to an earlier frame would end the run there.
            QVERIFY(QTest::qWaitFor([&] { return target->DataFrames() >= 40; }, b.RunWaitMs));
            b.LimitRouterWaits(300);
            break;
        case End::Unplug:
            b.f->sim().Unplug();
            break;
        case End::Reset:
            b.page->ResetPage();
            break;
        case End::Disconnect:
            b.boxes.Answer(QMessageBox::Yes);
            b.Action("actionDisconnect")->trigger();
            break;
        }
        QVERIFY(b.WaitEnd());
        if (end == End::Unplug)
            QTRY_VERIFY_WITH_TIMEOUT(!b.boxes.boxes.isEmpty(), 8000);
        QCOMPARE(b.boxes.boxes.size(), boxes.size());
        for (int i = 0; i < boxes.size(); ++i)
            QVERIFY2(b.boxes.boxes.at(i).text.startsWith(boxes.at(i)), qPrintable(b.boxes.boxes.at(i).text));
        if (end == End::Unplug)
            QVERIFY2(b.boxes.boxes.at(0).text.endsWith("\n\nUpdate of the Other stopped: the connection ended."),
                     qPrintable(b.boxes.boxes.at(0).text));
        const auto halfWritten = [&] {
            const QString text = b.page->HalfWrittenText();
            return text.startsWith("Other: the update stopped before its end (" + why)
                   && text.endsWith("). The device is left half-written and must be updated again before the bike is used.");
        };
        QVERIFY2(halfWritten(), qPrintable(b.page->HalfWrittenText()));
        if (end == End::Unplug)
            QVERIFY(b.f->sim().Replug());
        if (end == End::Unplug || end == End::Disconnect)
            Reconnect(b);
        // The new connection reset the page; the device is still half-written.
        QVERIFY(halfWritten());
        QVERIFY(b.Get("halfWrittenLabel")->isVisible());
        QVERIFY(b.Settle());
        const int frames = DataFrames(b, k);
        QVERIFY(frames < 256 * 1024 / (k.generation == Generation::New ? 8 : 16));
        // The target goes on asking for frames: none comes.
        AskForMore(b, k);
        AskForMore(b, k);
        QVERIFY(b.Settle());
        QCOMPARE(DataFrames(b, k), frames);
        QCOMPARE(target->Finishes(), 0);
        QCOMPARE(b.boxes.boxes.size(), boxes.size());
    }

    // Closing the window or Disconnect in the middle of a transfer asks first, in the same words,
    // naming what is at stake. Cancel keeps the window, the connection and the run, which goes on to
    // its success. Yes ends the run with the click: the target, asking on, gets nothing more; after
    // Disconnect the one line names the update, the page keeps its half-written note, and the status
    // line says there is no connection, even where a page change held during the run had put its
    // word there.
    void askBeforeAbandoningRun_data()
    {
        QTest::addColumn<bool>("close");
        QTest::addColumn<bool>("yes");
        QTest::newRow("close: cancel") << true << false;
        QTest::newRow("close: quit anyway") << true << true;
        QTest::newRow("Disconnect: cancel") << false << false;
        QTest::newRow("Disconnect: yes") << false << true;
    }
    void askBeforeAbandoningRun()
    {
        QFETCH(bool, close);
        QFETCH(bool, yes);
        const Kind k = other(Generation::New, yes ? 256 * 1024 : 16 * 1024);
        Bench b;
        auto target = Prepare(b, k);
        QVERIFY(target);
        target->SetExpectedImage(k.image);
        testsupport::PortWrites writes(k.generation);
        const auto written = [&] {
            int n = 0;
            for (const testsupport::SimFixture::TimedFrame &t : writes.BusCommands())
                n += k.isData(t.frame) ? 1 : 0;
            return n;
        };
        const QString statusBefore = b.StatusText();
        b.Start();
        QVERIFY(QTest::qWaitFor([&] { return target->DataFrames() >= 20; }, b.RunWaitMs));
        QVERIFY(!b.ShowPage<ServiceWidget>());
        QCOMPARE(b.StatusText(), QString("An update is running: the other pages open once it has ended."));
        b.boxes.Answer(yes ? QMessageBox::Yes : QMessageBox::Cancel);
        if (close)
            QCOMPARE(b.w->close(), yes);
        else
            b.Action("actionDisconnect")->trigger();
        QCOMPARE(b.boxes.Titles().value(0), QString("Update running"));
        QVERIFY2(b.boxes.boxes.at(0).text.startsWith("An update is running: quit anyway?")
                     && b.boxes.boxes.at(0).text.contains("half-written"),
                 qPrintable(b.boxes.boxes.at(0).text));
        if (!yes) {
            QVERIFY(b.w->isVisible());
            QVERIFY(b.Connected());
            QVERIFY(b.WaitEnd());
            QCOMPARE(b.boxes.Texts().mid(1), QStringList{updatesim::SuccessBox});
            QVERIFY(target->Passed());
            QCOMPARE(b.StatusText(), statusBefore);
            QCOMPARE(b.page->HalfWrittenText(), QString());
            return;
        }
        QVERIFY(!b.page->RunActive());
        QCOMPARE(b.w->isVisible(), !close);
        QTRY_VERIFY_WITH_TIMEOUT(b.Disconnected(), 8000);
        // Everything written before the port closed reaches the target; then nothing more comes,
        // though it asks on.
        const int frames = written();
        QTRY_COMPARE_WITH_TIMEOUT(DataFrames(b, k), frames, 15000);
        AskForMore(b, k);
        AskForMore(b, k);
        QVERIFY(!QTest::qWaitFor([&] { return DataFrames(b, k) > frames || written() > frames; }, 2000));
        QCOMPARE(target->Finishes(), 0);
        if (close) {
            QCOMPARE(b.boxes.boxes.size(), 1);
            return;
        }
        QCOMPARE(b.boxes.Texts().mid(1), QStringList{"Update of the Other stopped: the connection ended."});
        QVERIFY(b.page->HalfWrittenText().startsWith("Other: the update stopped before its end"));
        QCOMPARE(b.StatusText(), QString("Not connect"));
    }

    // The actions a run holds: disabled while it runs, back as they were after it, and triggered
    // anyway (a shortcut, a script) they do nothing: no box, no dialog, no page reset, and the
    // bike gets the run's frames alone.
    void actionsHeldDuringRun()
    {
        struct Held {
            const char *action;
            const char *menu;   // the menu that holds it; empty: the toolbar
        };
        const Held held[] = {
            {"actioneraser", ""}, {"actionSetting", ""}, {"actionJumpProtocal", ""}, {"actionJumpProtocalKVO", ""},
            {"actionJunpVelk", ""}, {"actionLoad_from_file", "menuFile"}, {"actionSave_to_file", "menuFile"},
            {"actionRead_all", "menuFile"}, {"actionWrite_all", "menuFile"}, {"actionCLear_trip", "menuFile"},
            {"actionRead_config_data", "menuFile"}, {"actionHead_Light_On", "menuCommand"},
            {"action_DL_Left_signal", "menuCommand"}, {"actionHorn_On", "menuCommand"},
            {"actionWake_up", "menuCommand"}, {"actionShut_down", "menuCommand"}, {"actionUnlock", "menuCommand"},
            {"actionLock", "menuCommand"}, {"actionShip_mode", "menuCommand"}, {"actionValues", "menuRecord"},
            {"actionClear", "menuRecord"},
        };
        const Kind k = other(Generation::New, 32 * 1024);
        Bench b;
        // At level 0 the File menu's device actions are offered; the options show the jump actions.
        QVERIFY(b.Build(k.generation, {OptionsFile::IspPask, OptionsFile::JumpKvo}, 0) && b.Connect());
        auto target = ChooseAndLoad(b, k);
        QVERIFY(target);
        QVERIFY(b.SettleAll());
        const auto offered = [&](const Held &h) {
            QAction *action = b.Action(h.action);
            auto *menu = *h.menu ? b.w->findChild<QMenu *>(QLatin1String(h.menu)) : nullptr;
            return action->isEnabled() && (!menu || menu->isEnabled());
        };
        QMap<QString, bool> before;
        for (const Held &h : held) {
            QVERIFY2(b.Action(h.action), h.action);
            before[h.action] = offered(h);
        }
        testsupport::FileDialogScript dialogs;
        b.Start();
        QVERIFY(QTest::qWaitFor([&] { return target->DataFrames() >= 20; }, b.RunWaitMs));
        const int triggered = b.f->BusCommands().size();
        // A modal dialog that opened all the same is closed, so that the fault shows as a failure.
        QTimer closer;
        QStringList dialogsShown;
        connect(&closer, &QTimer::timeout, [&] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                dialogsShown << modal->objectName();
                modal->close();
            }
        });
        closer.start(200);
        // Read at the run's end itself: after a successful update the adapter restarts, and the
        // connection ends a second later.
        QMap<QString, bool> afterRun;
        connect(b.page, &UpdateWidget::PostRunActive, &closer, [&](bool active) {
            if (!active)
                for (const Held &h : held)
                    afterRun[h.action] = offered(h);
        });
        for (const Held &h : held) {
            QVERIFY2(!offered(h), h.action);
            b.Action(h.action)->trigger();
            QVERIFY2(b.page->RunActive(), h.action);
        }
        QVERIFY(b.WaitEnd());
        QVERIFY(target->Passed());
        for (const Held &h : held)
            QVERIFY2(afterRun.value(h.action) == before.value(h.action), h.action);
        QTRY_VERIFY_WITH_TIMEOUT(b.Disconnected(), 15000);
        QCOMPARE(b.boxes.Texts(), QStringList{updatesim::SuccessBox});
        QVERIFY(dialogs.requests.isEmpty());
        QCOMPARE(dialogsShown, QStringList());
        // From the first trigger on, the bike got the run's frames and, last, its finish: nothing of
        // the actions, during the run or after it.
        const QList<sim::WireFrame> during = b.f->BusCommands().mid(triggered);
        QStringList others;
        for (int i = 0; i < during.size() - 1; ++i)
            if (!k.isData(during.at(i)))
                others << QString::number(during.at(i).id, 16);
        QVERIFY2(others.isEmpty(), qPrintable(others.join(' ')));
        QCOMPARE(target->Finishes(), 1);
    }

    // A page change asked for during a run waits for its end, with a word in the status line:
    // the service page, whose live values were ticked before, sends nothing, so that only the
    // run's own frames reach the bike, and the end of the run is told on the update page.
    // Afterwards the page changes as asked.
    void pageChangeWaitsForTheRun()
    {
        const Kind k = other(Generation::New, 16 * 1024);
        Bench b;
        QVERIFY(b.Build(k.generation) && b.Connect());
        auto *service = b.ShowPage<ServiceWidget>();
        QVERIFY(service);
        service->NormalPage()->findChild<QCheckBox *>("changeAllCheck")->click();
        auto target = ChooseAndLoad(b, k);
        QVERIFY(target);
        QVERIFY(b.Settle());
        QWidget *shownAtBox = nullptr;
        Seams::SetMessageBoxRunner([&](QMessageBox &) -> QAbstractButton * {
            shownAtBox = b.Stack()->currentWidget();
            return nullptr;
        });
        b.Start();
        QVERIFY(QTest::qWaitFor([&] { return target->DataFrames() >= 20; }, b.RunWaitMs));
        const int clicked = b.f->BusCommands().size();
        const QString statusBefore = b.w->findChild<QLineEdit *>("statusEdit")->text();
        QWidget *shown = b.ShowPage(b.Stack()->indexOf(service));
        QCOMPARE(shown, b.page);
        QCOMPARE(b.w->findChild<QLineEdit *>("statusEdit")->text(),
                 QString("An update is running: the other pages open once it has ended."));
        QVERIFY(b.WaitEnd());
        QVERIFY(target->Passed());
        QCOMPARE(shownAtBox, b.page);
        QCOMPARE(b.w->findChild<QLineEdit *>("statusEdit")->text(), statusBefore);
        // From the click to the run's end the bike got the transfer's frames and, last, its finish.
        const QList<sim::WireFrame> during = b.f->BusCommands().mid(clicked);
        QStringList others;
        for (int i = 0; i < during.size() - 1; ++i)
            if (!k.isData(during.at(i)))
                others << QString::number(during.at(i).id, 16);
        QVERIFY2(others.isEmpty(), qPrintable(others.join(' ')));
        QCOMPARE(target->Finishes(), 1); // the last frame
        QCOMPARE(b.ShowPage(b.Stack()->indexOf(service)), service);
    }

    // With the second controller chosen the page refuses to start and nothing goes out: the
    // transfer frames exist for the first controller only.
    void secondController_data()
    {
        QTest::addColumn<int>("generation");
        QTest::newRow("new adapter") << int(Generation::New);
        QTest::newRow("old adapter") << int(Generation::Old);
    }
    void secondController()
    {
        QFETCH(int, generation);
        // The dual-controller option hides the other node's radio.
        const Kind k = battery(Generation(generation), 200);
        Bench b;
        auto target = Prepare(b, k, 10, {OptionsFile::DualControl});
        QVERIFY(target);
        // Chosen once the connection has settled: showing the pages chooses "1st" again.
        QVERIFY(b.Settle());
        QAction *second = b.Action("actionBravik");
        QVERIFY(second && second->isVisible());
        second->trigger();
        QVERIFY(BravikMode);
        const int received = b.f->sim().Frames(sim::CaptureKind::Received).size();
        b.Start();
        QCOMPARE(b.boxes.boxes.size(), 1);
        QVERIFY2(b.boxes.boxes.at(0).text.contains("first controller only"), qPrintable(b.boxes.boxes.at(0).text));
        QVERIFY(!b.page->RunActive());
        QVERIFY(b.Settle());
        // The settling frame alone.
        QCOMPARE(b.f->sim().Frames(sim::CaptureKind::Received).size(), received + 1);
        QCOMPARE(target->Erases(), 0);
    }

    // A finished answer while the erase is still awaited means nothing to the page or the router:
    // the run goes on with the erase answer and succeeds.
    void finishDuringErase_data()
    {
        QTest::addColumn<int>("generation");
        QTest::newRow("new adapter") << int(Generation::New);
        QTest::newRow("old adapter") << int(Generation::Old);
    }
    void finishDuringErase()
    {
        QFETCH(int, generation);
        const Kind k = other(Generation(generation), 200);
        Bench b;
        auto target = Prepare(b, k, 3000);
        QVERIFY(target);
        target->SetExpectedImage(Image(200));
        b.Start();
        QVERIFY(QTest::qWaitFor([&] { return target->Erases() == 1; }, b.RunWaitMs));
        b.f->sim().SendBusFrame(0x8A, QByteArray(8, '\0'));
        QVERIFY(b.WaitEnd());
        QCOMPARE(b.boxes.Texts(), QStringList{updatesim::SuccessBox});
        QVERIFY(target->Passed());
        QCOMPARE(target->Finishes(), 1);
    }

    // A whole run of the demo controller with the real waits: the commands as the page emits them and
    // as the port writes them, with the 200 ms after each wake-up, and in the same order at the device.
    void pacedRun()
    {
        const Kind k = kindOfRow(1);
        Bench b;
        auto target = Prepare(b, k);
        QVERIFY(target);
        target->SetExpectedImage(k.image);
        testsupport::EmittedCommands emitted(b.page);
        testsupport::PortWrites writes(b.f->sim().generation());
        const int before = b.f->BusCommandsTimed().size();
        b.Start();
        QVERIFY(b.WaitEnd());
        QCOMPARE(b.boxes.Texts(), QStringList{updatesim::SuccessBox});
        using testsupport::CommandId;
        const QList<testsupport::SimFixture::Paced> wanted = {
            {CommandId("Initial10FByte"), 0}, {CommandId("InitialMCWakeup"), 200}, {CommandId("InitialAskG1G2"), 0},
            {CommandId("InitialMCWakeup"), 200}, {CommandId("ReadFWVersion"), 0},
        };
        const QString differs = testsupport::ComparePacedEachStep(emitted, 0, writes, 0, *b.f, before, wanted);
        QVERIFY2(differs.isEmpty(), qPrintable(differs));
    }

    // Start pressed while a 1.7 s sequence is still going out: the run's questions wait behind it,
    // and each wait counts from when its question has left, so the probe's answer still tells the
    // controller's generation (unanswered, the image would have the other generation's layout) and
    // the run succeeds.
    void waitsCountFromTheirQuestion()
    {
        const Kind k = kindOfRow(1);
        Bench b;
        auto target = Prepare(b, k);
        QVERIFY(target);
        target->SetExpectedImage(k.image);
        QObject sequence;
        for (int i = 0; i < 170; ++i)
            PacedSender::Instance().Queue(&sequence, {}, 10);
        const int before = b.f->BusCommands().size();
        b.Start();
        QVERIFY(b.WaitEnd());
        QCOMPARE(b.boxes.Texts(), QStringList{updatesim::SuccessBox});
        QVERIFY(target->Passed());
        QVERIFY(ControllerGenerationR);
        // The probe went out behind the sequence, and once.
        QCOMPARE(b.f->BusCommands().mid(before).first().id, testsupport::CommandId("Initial10FByte"));
    }

    // The basic-settings page's G1G2 answer arrives while the update probes the controller: it
    // stays that page's, and the update's own question gets its answer.
    void g1g2OfAnotherPageDuringProbe()
    {
        Bench b;
        QVERIFY(b.Build(Generation::New));
        QVERIFY(b.Connect());
        // Unanswered, the probe takes its whole second; the image then has the other generation's layout.
        b.f->sim().RemoveValue(0x10F);
        const QByteArray plain = Image(30000, 29992);
        auto target = std::make_shared<sim::RawTarget>(Generation::New, 0);
        target->SetExpectedImage(plain);
        b.f->sim().AddTransferTarget(target);
        QVERIFY(b.Load("motor.m2_bin", Encrypted(plain)));
        QList<QByteArray> toBasic;
        connect(b.Router(), &BaseDispatch::PostToBasicSetting, this, [&](QByteArray r) {
            if (ReplyRecord::Identifier(r) == 0x201)
                toBasic << r;
        });
        b.Start();
        b.f->sim().SendBusFrame(0x201, "G1G2");
        QTRY_COMPARE(toBasic.size(), 1);
        QVERIFY(b.WaitEnd());
        QCOMPARE(b.boxes.Texts(), QStringList{updatesim::SuccessBox});
        QVERIFY(target->Passed());
    }
};

QTEST_MAIN(TestUpdateEnds)
#include "tst_updateends.moc"
