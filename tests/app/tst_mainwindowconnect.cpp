// The main window against the adapter simulator on a pty, offscreen: Connect with either adapter
// generation (the new one after the probe's time-out), Disconnect, the answer watch, an unplugged
// adapter, and how each protocol object is wired to the window and the pages.
#include "AnimationContent.h"
#include "BaseProtocal.h"
#include "BasicSettingWidget.h"
#include "Dongle.h"
#include "Globals.h"
#include "MainWindow.h"
#include "ManageProtocal.h"
#include "SecretDialog.h"
#include "SerialSettings.h"
#include "ServiceWidget.h"
#include "DialogScripts.h"
#include "ShellTestSupport.h"
#include "SimFixture.h"
#include "SimWire.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QThread>
#include <QtTest>

#include <functional>

using sim::CaptureKind;
using sim::Generation;
using testsupport::SimFixture;
using testsupport::TempWorkDir;

namespace {
QAction *action(const MainWindow &w, const char *name) { return w.findChild<QAction *>(QLatin1String(name)); }
QString statusText(const MainWindow &w) { return w.findChild<QLineEdit *>("statusEdit")->text(); }

// The bus commands (adapter command 0x10) the simulator received, as identifiers.
QList<quint32> busCommandIds(SimFixture &f)
{
    QList<quint32> ids;
    for (const sim::WireFrame &w : f.BusCommands())
        ids << w.id;
    return ids;
}

// True when the value never turns true within ms: what may not happen, watched for a while.
template <typename Fn> bool never(Fn &&fn, int ms) { return !QTest::qWaitFor(fn, ms); }

// Records on which thread the queued slot calls to an object are delivered.
class MetaCallWatch : public QObject
{
public:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MetaCall)
            threads << QThread::currentThread();
        return false;
    }
    QList<QThread *> threads;
};

// One test's world: a working directory, the simulator on its pty, the installation file listing
// that pty, and "serial.dat" naming it, as a user who chose the port before would have.
struct Bench {
    TempWorkDir wd;
    SimFixture f;
    explicit Bench(Generation g, int level = 1) : f(g)
    {
        ok = wd.isValid() && f.ok() && shelltest::LoadInstallation(wd, level, f.portName())
            && SaveSerialSetting(shelltest::SettingsFor(f.portName(), 0x03));
    }
    bool ok = false;
};
} // namespace

class TestMainWindowConnect : public QObject
{
    Q_OBJECT
private:
    // Start-up until the scanner has offered Connect (no port is chosen yet, so its first cycle
    // reports an error, which the policy turns into Connect enabled).
    static bool waitForConnectOffered(const MainWindow &w)
    {
        return QTest::qWaitFor([&] { return action(w, "actionConnect")->isEnabled(); }, 8000);
    }

private slots:
    void initTestCase() { shelltest::QuietOpacityWarnings(); }
    void init() { ResetProcessValues(); }

    // The old adapter answers the probe: the connection stays on it.
    void connectOldGeneration()
    {
        Bench b(Generation::Old);
        QVERIFY2(b.ok, qPrintable(b.f.error()));
        MainWindow w;
        QVERIFY(waitForConnectOffered(w));

        // A generation learnt from the bike before does not carry over to this connection.
        ControllerGenerationR = true;
        action(w, "actionConnect")->trigger();
        QVERIFY(!ControllerGenerationR);
        QTRY_VERIFY(action(w, "actionDisconnect")->isEnabled());
        QVERIFY(!action(w, "actionConnect")->isEnabled());
        QVERIFY(w.IsConnected());
        QCOMPARE(w.GetDongle()->GetProtocalName(), QStringLiteral("Old Dongle"));
        QCOMPARE(CurrentPortName(), b.f.portName());
        QVERIFY(w.GetAnimationContent()->GetStackedWidget()->isEnabled());
        // The probe was answered: after the probe window there is still no switch.
        QVERIFY(never([&] { return w.GetDongle()->GetProtocalName() != QLatin1String("Old Dongle"); }, 1300));
        QVERIFY(action(w, "actionDisconnect")->isEnabled());
        // The old adapter has no bit-rate answer.
        QCOMPARE(statusText(w), QStringLiteral("Baud rate: Not Connect"));
        // The probe's answer counts as an answer.
        QCOMPARE(w.GetStateIconPath(), QStringLiteral(":/Image/LOGO4"));
    }

    // The new adapter ignores the old probe: after the probe window the window switches once, sets
    // the CAN bit rate and shows the adapter's answer.
    void connectNewGeneration()
    {
        Bench b(Generation::New);
        QVERIFY2(b.ok, qPrintable(b.f.error()));
        MainWindow w;
        QVERIFY(waitForConnectOffered(w));

        action(w, "actionConnect")->trigger();
        QTRY_VERIFY(action(w, "actionDisconnect")->isEnabled());
        QTRY_COMPARE_WITH_TIMEOUT(w.GetDongle()->GetProtocalName(), QStringLiteral("New Dongle"), 8000);
        QTRY_COMPARE(statusText(w), QStringLiteral("Baud rate: 500K BPS"));
        QCOMPARE(action(w, "actionBaudrate")->iconText(), QStringLiteral("Baud rate: 500K BPS"));
        QCOMPARE(CurrentCanBaudText(), QStringLiteral("500K BPS"));
        QCOMPARE(b.f.sim().CanBitRateCode(), 3);
        QVERIFY(action(w, "actionDisconnect")->isEnabled());
        QVERIFY(!action(w, "actionConnect")->isEnabled());
        QCOMPARE(w.GetStateIconPath(), QStringLiteral(":/Image/LOGO4"));

        // After the switch a page's command reaches the new protocol object only, and once; so do
        // the window's own commands and the hidden-functions dialog's. Each is followed by a
        // marker from the window: once the marker is in, a second copy would be in too.
        const auto onceThenMarker = [&](const std::function<void()> &send) {
            b.f.sim().ClearCapture();
            send();
            w.SendCommand(QStringLiteral("InitialCANSetting"));
            if (!QTest::qWaitFor([&] { return busCommandIds(b.f).contains(0x149u); }, 20000))
                return false;
            return busCommandIds(b.f) == QList<quint32>{0x190u, 0x149u};
        };
        QVERIFY(onceThenMarker([&] { w.GetAnimationContent()->GetServiceWidget()->SendCommand(QStringLiteral("InitialMaxValue1")); }));
        QVERIFY(onceThenMarker([&] { w.SendCommand(QStringLiteral("InitialMaxValue1")); }));
        QVERIFY(onceThenMarker([&] { w.GetSecretDialog()->SendCommand(QStringLiteral("InitialMaxValue1")); }));
    }

    void disconnect()
    {
        Bench b(Generation::New);
        QVERIFY2(b.ok, qPrintable(b.f.error()));
        MainWindow w;
        QVERIFY(waitForConnectOffered(w));
        action(w, "actionConnect")->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(statusText(w), QStringLiteral("Baud rate: 500K BPS"), 8000);

        action(w, "actionDisconnect")->trigger();
        QTRY_COMPARE(statusText(w), QStringLiteral("Not connect"));
        QVERIFY(action(w, "actionConnect")->isEnabled());
        QVERIFY(!action(w, "actionDisconnect")->isEnabled());
        QVERIFY(!w.IsConnected());
        QCOMPARE(action(w, "actionBaudrate")->iconText(), QStringLiteral("Baud rate: Not Connect"));
        QVERIFY(!w.GetAnimationContent()->GetStackedWidget()->isEnabled());

        // And Connect works again.
        action(w, "actionConnect")->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(statusText(w), QStringLiteral("Baud rate: 500K BPS"), 8000);
        QVERIFY(action(w, "actionDisconnect")->isEnabled());
    }

    // Disconnect while Connect still waits for the new protocol object's Initial: the port is never
    // opened and the adapter sees nothing.
    void disconnectBeforeTheObjectIsReady()
    {
        Bench b(Generation::Old);
        QVERIFY2(b.ok, qPrintable(b.f.error()));
        MainWindow w;
        QVERIFY(waitForConnectOffered(w));
        QSignalSpy ready(w.GetDongle(), &Dongle::PostProtocalReady);
        action(w, "actionConnect")->trigger();
        w.DisconnectionClicked(false);
        QVERIFY(ready.wait(Dongle::InitialWaitMs + 5000));
        QVERIFY(never([&] { return action(w, "actionDisconnect")->isEnabled(); }, 2000));
        QCOMPARE(b.f.sim().Count(CaptureKind::Received), 0);
        QVERIFY(!w.IsConnected());
    }

    // 5000 ms without a frame turns the icon to "silent"; the next frame turns it back.
    void answerWatch()
    {
        Bench b(Generation::New);
        QVERIFY2(b.ok, qPrintable(b.f.error()));
        MainWindow w;
        QAction *version = action(w, "actionversion");
        QVERIFY(shelltest::IconIs(version, QStringLiteral(":/Image/LOGO5")));
        QVERIFY(waitForConnectOffered(w));
        action(w, "actionConnect")->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(statusText(w), QStringLiteral("Baud rate: 500K BPS"), 8000);
        QCOMPARE(w.GetStateIconPath(), QStringLiteral(":/Image/LOGO4"));
        QVERIFY(shelltest::IconIs(version, QStringLiteral(":/Image/LOGO4")));

        // The simulator stays silent: nothing is polled at level 1 without a shown service page.
        QTRY_COMPARE_WITH_TIMEOUT(w.GetStateIconPath(), QStringLiteral(":/Image/LOGO5"), MainWindow::AnswerWatchMs + 1500);
        QVERIFY(shelltest::IconIs(version, QStringLiteral(":/Image/LOGO5")));
        QVERIFY(w.IsConnected());

        b.f.sim().SendBusFrame(0x180, QByteArray(8, '\0'));
        QTRY_COMPARE(w.GetStateIconPath(), QStringLiteral(":/Image/LOGO4"));
        QVERIFY(shelltest::IconIs(version, QStringLiteral(":/Image/LOGO4")));
    }

    // Pulling the adapter out: the scanner misses the port and the window shows the loss and says
    // so, once.
    void unplug()
    {
        Bench b(Generation::New);
        QVERIFY2(b.ok, qPrintable(b.f.error()));
        testsupport::BoxRecorder boxes;
        MainWindow w;
        QVERIFY(waitForConnectOffered(w));
        action(w, "actionConnect")->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(statusText(w), QStringLiteral("Baud rate: 500K BPS"), 8000);

        b.f.sim().Unplug();
        QTRY_COMPARE_WITH_TIMEOUT(statusText(w), QStringLiteral("Not connect"), 8000);
        QVERIFY(action(w, "actionConnect")->isEnabled());
        QVERIFY(!action(w, "actionDisconnect")->isEnabled());
        QVERIFY(!w.IsConnected());
        QVERIFY(!w.GetAnimationContent()->GetStackedWidget()->isEnabled());
        // It stays so while the adapter is away (the scanner repeats its report), told once.
        QVERIFY(never([&] { return statusText(w) != QLatin1String("Not connect") || boxes.boxes.size() > 1; }, 2500));
        const QString gone = "The adapter on port " + b.f.portName()
            + " is gone (unplugged, or its port was removed), so the connection is closed. Plug the adapter in "
              "again, then Connect.";
        QCOMPARE(boxes.Titles(), QStringList{"Error"});
        QCOMPARE(boxes.Texts(), QStringList{gone});

        // Connect without the adapter fails cleanly, and says which port and why.
        QSignalSpy errors(w.GetDongle(), &Dongle::PostConnectError);
        action(w, "actionConnect")->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(errors.count() >= 1, 20000);
        QVERIFY(never([&] { return action(w, "actionDisconnect")->isEnabled(); }, 1500));
        QCOMPARE(statusText(w), QStringLiteral("Not connect"));
        QCOMPARE(boxes.Titles(), (QStringList{"Error", "Error"}));
        QCOMPARE(boxes.Texts(), (QStringList{gone, "The port " + b.f.portName() + " could not be opened: No such file or directory."}));
    }

    // A Connect that cannot open a port tells the user which port and why: a "serial.dat" left
    // naming a simulator's link that is gone, a port the user may not open, no port at all.
    void connectThatCannotOpenSaysWhy_data()
    {
        QTest::addColumn<QString>("port");     // the port "serial.dat" names ("<none>": no file)
        QTest::addColumn<QString>("text");
        QTest::newRow("a link that is gone") << "gone/ttyTorvaneSim"
                                             << "The port %1 could not be opened: No such file or directory.";
        QTest::newRow("a file that is no port") << "plain.txt" << "The port %1 could not be opened: %2.";
        QTest::newRow("no port chosen") << "<none>"
                                        << "No port is chosen: choose the adapter's port under Setting and press "
                                           "Apply, then Connect.";
    }
    void connectThatCannotOpenSaysWhy()
    {
        QFETCH(QString, port);
        QFETCH(QString, text);
        TempWorkDir wd;
        QVERIFY(wd.isValid() && shelltest::LoadInstallation(wd, 1));
        QVERIFY(wd.write("plain.txt", "not a port"));
        const QString path = wd.filePath(port);
        if (port != QLatin1String("<none>"))
            QVERIFY(SaveSerialSetting(shelltest::SettingsFor(path, 0x03)));
        testsupport::BoxRecorder boxes;
        MainWindow w;
        QVERIFY(waitForConnectOffered(w));
        action(w, "actionConnect")->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(boxes.Titles(), QStringList{"Error"}, 8000);
        QVERIFY(!action(w, "actionDisconnect")->isEnabled());
        QTRY_VERIFY(action(w, "actionConnect")->isEnabled());
        QCOMPARE(statusText(w), QStringLiteral("Not connect"));
        const QString told = boxes.Texts().value(0);
        if (port == QLatin1String("plain.txt")) {
            // The system's reason, whatever its words: not empty, after the port.
            const QString head = QStringLiteral("The port %1 could not be opened: ").arg(path);
            QVERIFY2(told.startsWith(head) && told.size() > head.size() + 1 && told.endsWith('.'), qPrintable(told));
        } else {
            QCOMPARE(told, text.arg(path));
        }
    }

    // A protocol object whose Initial never reports finished is a failed connect: the port is not
    // opened, the window shows the disconnected state and the user is told why.
    void initialWaitTimesOut()
    {
        Bench b(Generation::Old);
        QVERIFY2(b.ok, qPrintable(b.f.error()));
        testsupport::BoxRecorder boxes;
        MainWindow w;
        QVERIFY(waitForConnectOffered(w));
        w.GetDongle()->SetInitialSeen([](BaseProtocal *) { return false; });
        QSignalSpy errors(w.GetDongle(), &Dongle::PostConnectError);

        action(w, "actionConnect")->trigger();
        // The window goes on meanwhile: the wait is a timer, not a block.
        QVERIFY(w.GetDongle()->GetProtocalManager()->GetProtocal());
        QCOMPARE(errors.count(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(boxes.Titles(), QStringList{"Error"}, Dongle::InitialWaitMs + 10000);
        QVERIFY(errors.count() >= 1);
        QCOMPARE(boxes.Texts().value(0),
                 "The connection could not be set up: the program's connection worker did not get ready within 3 "
                 "seconds, so the port was not opened. Connect again; if this comes back, restart the program.");
        QVERIFY(never([&] { return action(w, "actionDisconnect")->isEnabled(); }, 500));
        QVERIFY(action(w, "actionConnect")->isEnabled());
        QCOMPARE(b.f.sim().Count(CaptureKind::Received), 0);
        QCOMPARE(CurrentPortName(), QStringLiteral("-1"));
    }

    // The previous connection's worker is still busy when Connect is clicked again: the new one
    // starts once it has ended. Busy for longer than the new object's Initial or the adapter's
    // answer may take, it still connects, since those waits count from the new thread's start and
    // the port's opening. Busy for longer than the wait for its end, the connect fails with a box
    // saying so, the adapter sees nothing of it, and the next Connect works.
    void busyPreviousWorker_data()
    {
        QTest::addColumn<int>("generation");
        QTest::addColumn<int>("busyMs");
        QTest::addColumn<int>("endWaitMs");
        QTest::addColumn<bool>("connects");
        const int longest = qMax(int(Dongle::InitialWaitMs), int(MainWindow::ConnectAnswerMs)) + 1500;
        QTest::newRow("old adapter, busy past the Initial and answer waits")
            << int(Generation::Old) << longest << int(Dongle::PreviousEndWaitMs) << true;
        QTest::newRow("new adapter, busy past the Initial and answer waits")
            << int(Generation::New) << longest << int(Dongle::PreviousEndWaitMs) << true;
        QTest::newRow("old adapter, busy past the end wait") << int(Generation::Old) << 3000 << 1000 << false;
    }
    void busyPreviousWorker()
    {
        QFETCH(int, generation);
        QFETCH(int, busyMs);
        QFETCH(int, endWaitMs);
        QFETCH(bool, connects);
        Bench b{Generation(generation)};
        QVERIFY2(b.ok, qPrintable(b.f.error()));
        testsupport::BoxRecorder boxes;
        MainWindow w;
        QVERIFY(waitForConnectOffered(w));
        w.GetDongle()->SetPreviousEndWaitMs(endWaitMs);
        action(w, "actionConnect")->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(action(w, "actionDisconnect")->isEnabled(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(w.GetStateIconPath() == QLatin1String(":/Image/LOGO4"), 10000);
        action(w, "actionDisconnect")->trigger();
        QTRY_VERIFY(action(w, "actionConnect")->isEnabled());

        // The worker is inside a slot that takes busyMs, as a slow port call would be.
        BaseProtocal *previous = w.GetDongle()->GetProtocalManager()->GetProtocal();
        const QPointer<QThread> previousThread = previous->thread();
        QAtomicInt busy = 0;
        QMetaObject::invokeMethod(previous, [&busy, busyMs] { busy = 1; QThread::msleep(busyMs); }, Qt::QueuedConnection);
        QTRY_VERIFY(busy.loadAcquire() == 1);
        QSignalSpy errors(w.GetDongle(), &Dongle::PostConnectError);
        action(w, "actionConnect")->trigger();

        if (connects) {
            const QString name = Generation(generation) == Generation::Old ? QStringLiteral("Old Dongle")
                                                                           : QStringLiteral("New Dongle");
            QTRY_VERIFY_WITH_TIMEOUT(action(w, "actionDisconnect")->isEnabled(), busyMs + 10000);
            QTRY_COMPARE_WITH_TIMEOUT(w.GetDongle()->GetProtocalName(), name, 10000);
            QTRY_VERIFY_WITH_TIMEOUT(w.GetDongle()->IsProtocalReady(), 10000);
            // Past the probe and the answer watch of the generation it ends on: it stays.
            QVERIFY(never([&] { return !boxes.boxes.isEmpty() || !w.IsConnected(); }, 1000 + MainWindow::ConnectAnswerMs + 1500));
            QCOMPARE(errors.count(), 0);
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(boxes.Titles(), QStringList{"Error"}, busyMs + 10000);
        QCOMPARE(boxes.Texts().value(0),
                 "The connection could not be set up: the previous connection did not end within 1 seconds, so the "
                 "port was not opened. Wait a moment and Connect again; if this comes back, restart the program.");
        QCOMPARE(errors.count(), 1);
        QVERIFY(action(w, "actionConnect")->isEnabled());
        QVERIFY(!action(w, "actionDisconnect")->isEnabled());
        // Once the previous worker has gone, the object given up on stays unwired and the adapter
        // hears nothing of that connect.
        QTRY_VERIFY_WITH_TIMEOUT(previousThread.isNull(), busyMs + 10000);
        const int heard = b.f.sim().Count(CaptureKind::Received);
        QVERIFY(never([&] { return w.GetDongle()->IsProtocalReady() || b.f.sim().Count(CaptureKind::Received) != heard; }, 1000));
        QVERIFY(!w.IsConnected());

        action(w, "actionConnect")->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(action(w, "actionDisconnect")->isEnabled(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(b.f.sim().Count(CaptureKind::Received) > heard, 10000);
        QCOMPARE(boxes.boxes.size(), 1);
    }

    // At level 0 the basic-settings page is stacked and wired: a reply routed to it arrives on the
    // GUI thread. At level 1 it is not stacked and gets nothing. At both levels every table row is
    // made.
    void pageRowsFollowTheStack_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("calls");
        QTest::newRow("level 0") << 0 << 1;
        QTest::newRow("level 1") << 1 << 0;
    }

    void pageRowsFollowTheStack()
    {
        QFETCH(int, level);
        QFETCH(int, calls);
        Bench b(Generation::New, level);
        QVERIFY2(b.ok, qPrintable(b.f.error()));
        MainWindow w;
        QVERIFY(waitForConnectOffered(w));
        action(w, "actionConnect")->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(statusText(w), QStringLiteral("Baud rate: 500K BPS"), 8000);
        // Every row of the facade's table found its signal and slot on the real window and pages.
        QVERIFY2(w.GetDongle()->GetUnmadeRows().isEmpty(), qPrintable(w.GetDongle()->GetUnmadeRows().join('\n')));

        // A service-page frame behind it is the marker: the queued calls reach the GUI thread in
        // the order the router made them.
        MetaCallWatch watch;
        MetaCallWatch marker;
        BasicSettingWidget *basic = w.GetAnimationContent()->GetBasicSettingWidget();
        ServiceWidget *service = w.GetAnimationContent()->GetServiceWidget();
        basic->installEventFilter(&watch);
        service->installEventFilter(&marker);
        b.f.sim().SendBusFrame(0x122, QByteArray::fromHex("0102030405060708"));
        b.f.sim().SendBusFrame(0x180, QByteArray(8, '\0'));
        QTRY_VERIFY_WITH_TIMEOUT(!marker.threads.isEmpty(), 20000);
        basic->removeEventFilter(&watch);
        service->removeEventFilter(&marker);
        QCOMPARE(watch.threads.size(), calls);
        for (QThread *t : watch.threads)
            QCOMPARE(t, QThread::currentThread());

        // The page's own commands go out only when it is stacked; the window's marker follows them.
        b.f.sim().ClearCapture();
        basic->SendCommand(QStringLiteral("InitialMaxValue1"));
        w.SendCommand(QStringLiteral("InitialCANSetting"));
        QTRY_VERIFY_WITH_TIMEOUT(busCommandIds(b.f).contains(0x149u), 20000);
        QCOMPARE(busCommandIds(b.f).count(0x190u), calls);
    }
};

QTEST_MAIN(TestMainWindowConnect)
#include "tst_mainwindowconnect.moc"
