// What the main window tells of the adapter, against the simulator on a pty: the answer icon during
// a slowed firmware transfer, Connect to an adapter that never answers (either generation), to an
// old adapter that answers its probe only after the probe's second, to an adapter whose answers
// make no frame the program can read, and a connected port that the port scanner cannot see (not
// named under [ports] extra, or hidden by the adapter-only filter). Every message is recorded
// through the message-box seam, text and count.
#include "AnimationContent.h"
#include "AppTestSupport.h"
#include "BaseDispatch.h"
#include "BaseProtocal.h"
#include "Dongle.h"
#include "Globals.h"
#include "MainWindow.h"
#include "ManageProtocal.h"
#include "RawTarget.h"
#include "ShellTestSupport.h"
#include "SimFixture.h"
#include "UpdateWidget.h"

#include <QAction>
#include <QLineEdit>
#include <QRadioButton>
#include <QStackedWidget>
#include <QtTest>

using sim::Generation;
using testsupport::SimFixture;
using testsupport::TempWorkDir;

namespace {
const QString Answering = QStringLiteral(":/Image/LOGO4");
const QString Silent = QStringLiteral(":/Image/LOGO5");

// True when the value never turns true within ms: what may not happen, watched for a while.
template <typename Fn> bool never(Fn &&fn, int ms) { return !QTest::qWaitFor(fn, ms); }

// A working directory, the simulator with its faults, the installation (its pty under
// [ports] extra, or not) and "serial.dat" naming the pty; the window built on them.
struct Bench {
    TempWorkDir wd;
    SimFixture f;
    testsupport::BoxRecorder boxes;
    std::unique_ptr<MainWindow> w;
    bool ok = false;

    Bench(Generation g, const sim::Faults &faults, bool listed = true) : f(g, SimFixture::DemoScenarioPath(), faults)
    {
        ok = wd.isValid() && f.ok() && shelltest::LoadInstallation(wd, 1, listed ? f.portName() : QString())
            && SaveSerialSetting(shelltest::SettingsFor(f.portName(), 0x03));
        if (!ok)
            return;
        w = std::make_unique<MainWindow>();
        // No port is chosen before Connect: the scanner's first report offers Connect.
        ok = QTest::qWaitFor([&] { return Action("actionConnect")->isEnabled(); }, 8000);
    }
    QAction *Action(const char *name) const { return w->findChild<QAction *>(QLatin1String(name)); }
    QString Status() const { return w->findChild<QLineEdit *>(QStringLiteral("statusEdit"))->text(); }
    bool PagesShown() const { return w->GetAnimationContent()->GetStackedWidget()->isEnabled(); }
};
} // namespace

class TestAdapterWatch : public shelltest::WindowTestCase
{
    Q_OBJECT
private slots:
    // A flash slowed as run.sh slows it (every answer 10 ms late): the answers of the transfer keep
    // the icon on "answering" past the 5 s watch, all along.
    void iconDuringTransfer()
    {
        shelltest::SimWindow b;
        QVERIFY2(b.Start(1), qPrintable(b.f.error()));
        UpdateWidget *page = b.w->GetAnimationContent()->GetUpdateWidget();
        b.w->GetAnimationContent()->GetStackedWidget()->setCurrentWidget(page);
        page->EnterPage();
        auto target = std::make_shared<sim::RawTarget>(Generation::New, UpdateBattery);
        b.f.sim().AddTransferTarget(target);
        sim::Faults slow;
        slow.delayMs = 10;
        b.f.sim().SetFaults(slow);
        page->findChild<QRadioButton *>(QStringLiteral("BMSRadio"))->setChecked(true);
        page->TypeFromRadios();
        // 8192 frames: more than a minute at this pace, so the transfer outlasts the watch below.
        QByteArray image(64 * 1024, '\0');
        for (int i = 0; i < image.size(); ++i)
            image[i] = char(i * 7 + 3);
        QVERIFY(b.wd.write("pack.bms_bin", image));
        {
            apptest::FileDialogScript dialogs({b.wd.filePath("pack.bms_bin")});
            QTest::mousePress(page->findChild<QLineEdit *>(QStringLiteral("fileLine")), Qt::LeftButton);
            QVERIFY(!page->LoadedImage().isEmpty());
        }
        page->StartClicked(false);
        QVERIFY(QTest::qWaitFor([&] { return target->DataFrames() >= 1; }, shelltest::SimWindow::Wait));

        // Every change of the icon from here on is seen.
        QAction *version = b.Action("actionversion");
        bool silent = shelltest::IconIs(version, Silent);
        connect(version, &QAction::changed, this, [&] { silent = silent || shelltest::IconIs(version, Silent); });
        const int framesBefore = target->DataFrames();
        QVERIFY2(never([&] { return silent; }, MainWindow::AnswerWatchMs + 2000), "the icon showed a silent adapter");
        QVERIFY(page->RunActive());
        QVERIFY2(target->DataFrames() > framesBefore + 100, "the transfer did not go on meanwhile");
        QCOMPARE(b.w->GetStateIconPath(), Answering);
        QVERIFY(shelltest::IconIs(version, Answering));
        QVERIFY(b.boxes.boxes.isEmpty());
    }

    // Connect to a port whose adapter answers nothing (every answer withheld): the old adapter's
    // probe runs out, the new adapter's bit rate is not answered either, and a few seconds after
    // that the connection ends with a message naming the port, once. An adapter that answers is
    // left alone by the same watch.
    void silentAdapterIsNamed_data()
    {
        QTest::addColumn<int>("generation");
        QTest::addColumn<bool>("mute");
        QTest::newRow("old adapter, mute") << int(Generation::Old) << true;
        QTest::newRow("new adapter, mute") << int(Generation::New) << true;
        QTest::newRow("old adapter, answering") << int(Generation::Old) << false;
        QTest::newRow("new adapter, answering") << int(Generation::New) << false;
    }
    void silentAdapterIsNamed()
    {
        QFETCH(int, generation);
        QFETCH(bool, mute);
        sim::Faults faults;
        faults.dropEvery = mute ? 1 : 0;
        Bench b(Generation(generation), faults);
        QVERIFY2(b.ok, qPrintable(b.f.error()));

        b.Action("actionConnect")->trigger();
        QTRY_VERIFY(b.Action("actionDisconnect")->isEnabled());
        if (!mute) {
            // Past the old adapter's probe and the watch of the generation it ends on.
            QVERIFY(never([&] { return !b.boxes.boxes.isEmpty() || !b.w->IsConnected(); }, 1000 + MainWindow::ConnectAnswerMs + 1500));
            QCOMPARE(b.w->GetDongle()->GetProtocalName(),
                     Generation(generation) == Generation::Old ? QStringLiteral("Old Dongle") : QStringLiteral("New Dongle"));
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(b.boxes.Titles(), QStringList{"Error"}, 1000 + 2 * MainWindow::ConnectAnswerMs + 8000);
        QCOMPARE(b.boxes.Texts().value(0),
                 "No answer from the adapter on port " + b.f.portName()
                     + ": nothing came back within 3 seconds, so the connection is closed. Check that the bike is "
                       "switched on and the adapter is joined to it, and that "
                     + b.f.portName() + " is the adapter's port (Setting), then Connect again.");
        // It was asked in both generations before giving up.
        QCOMPARE(b.w->GetDongle()->GetProtocalName(), QStringLiteral("New Dongle"));
        QTRY_COMPARE(b.Status(), QStringLiteral("Not connect"));
        QVERIFY(!b.w->IsConnected());
        QVERIFY(b.Action("actionConnect")->isEnabled());
        QVERIFY(!b.Action("actionDisconnect")->isEnabled());
        QVERIFY(!b.PagesShown());
        QCOMPARE(b.Action("actionBaudrate")->iconText(), QStringLiteral("Baud rate: Not Connect"));
        // Said once; the closed port takes nothing more.
        const int received = b.f.sim().Count(sim::CaptureKind::Received);
        QVERIFY(never([&] { return b.boxes.boxes.size() > 1; }, 2500));
        QCOMPARE(b.f.sim().Count(sim::CaptureKind::Received), received);
    }

    // An old adapter that answers its probe only after the probe's second: its answer comes while the
    // program tries the new adapter, and the program goes back to the old one instead of calling it
    // silent. It stays connected past the watch, and its frames (the bike's periodic ones, as slow
    // as its answers) are read.
    void slowOldAdapterIsTaken_data()
    {
        QTest::addColumn<int>("delayMs");
        QTest::newRow("answers after 1200 ms") << 1200;
        QTest::newRow("answers after 2500 ms") << 2500;
    }
    void slowOldAdapterIsTaken()
    {
        QFETCH(int, delayMs);
        sim::Faults faults;
        faults.delayMs = delayMs;
        Bench b(Generation::Old, faults);
        QVERIFY2(b.ok, qPrintable(b.f.error()));
        Dongle *dongle = b.w->GetDongle();
        // Each protocol object as it comes up, and the frames the latest one's router reads.
        QStringList generations;
        int framesRead = 0;
        connect(dongle, &Dongle::PostProtocalReady, this, [&] {
            generations << dongle->GetProtocalName();
            framesRead = 0;
            if (BaseDispatch *router = dongle->GetProtocalManager()->GetProtocal()->GetDispatch())
                connect(router, &BaseDispatch::PostToConnectStatus, this, [&, n = generations.size()] {
                    framesRead += n == generations.size() ? 1 : 0;
                });
        });
        const auto probeAnswered = [&] {
            for (const QByteArray &frame : b.f.sim().Frames(sim::CaptureKind::Sent))
                if (quint8(frame.at(1)) == 0xF1)
                    return true;
            return false;
        };

        b.Action("actionConnect")->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(probeAnswered(), delayMs + 15000);
        // Past the new adapter's watch, wherever the answer found the program.
        QVERIFY2(never([&] { return !b.boxes.boxes.isEmpty() || !b.w->IsConnected(); }, MainWindow::ConnectAnswerMs + 2000),
                 qPrintable(generations.join(", ") + " | " + b.boxes.Texts().join('\n')));
        QCOMPARE(dongle->GetProtocalName(), QStringLiteral("Old Dongle"));
        QVERIFY(dongle->IsProtocalReady());
        QCOMPARE(generations.last(), QStringLiteral("Old Dongle"));
        QTRY_VERIFY_WITH_TIMEOUT(framesRead >= 2, delayMs + 15000);
        QVERIFY(b.PagesShown());
        QCOMPARE(b.w->GetStateIconPath(), Answering);
    }

    // An adapter whose answers make no frame of the generation in use: every answer with a wrong sum
    // (either generation), or an old adapter whose probe answer carries an identifier the program
    // does not take, so that it is tried as a new adapter and its frames are not read. The watch says
    // that it answers but not as expected, with the port and the bytes, never that nothing came back.
    void unreadableAdapterIsNamed_data()
    {
        QTest::addColumn<int>("generation");
        QTest::addColumn<QByteArray>("probeId");   // the old adapter's probe answer; empty: the one taken
        QTest::addColumn<int>("corruptEvery");
        QTest::newRow("old adapter, every answer damaged") << int(Generation::Old) << QByteArray() << 1;
        QTest::newRow("new adapter, every answer damaged") << int(Generation::New) << QByteArray() << 1;
        QTest::newRow("old adapter, a probe answer not taken") << int(Generation::Old) << QByteArray::fromHex("12345678") << 0;
    }
    void unreadableAdapterIsNamed()
    {
        QFETCH(int, generation);
        QFETCH(QByteArray, probeId);
        QFETCH(int, corruptEvery);
        sim::Faults faults;
        faults.corruptEvery = corruptEvery;
        Bench b(Generation(generation), faults);
        QVERIFY2(b.ok, qPrintable(b.f.error()));
        if (!probeId.isEmpty())
            b.f.sim().SetProbeAnswerId(probeId);

        b.Action("actionConnect")->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(b.boxes.Titles(), QStringList{"Error"}, 1000 + 2 * MainWindow::ConnectAnswerMs + 8000);
        const QString port = QRegularExpression::escape(b.f.portName());
        const QRegularExpression text(
            "^The adapter on port " + port + " answers, but not as the program expects: [1-9][0-9]* bytes came back and "
            "none of them made a frame of the adapter generation in use, so the connection is closed\\. This happens "
            "with an adapter of the older generation that answers too slowly, or with another device on that port\\. "
            "Check that " + port + " is the adapter's port \\(Setting\\) and that the adapter is joined to the bike "
            "and the bike is switched on, then Connect again\\.$");
        QVERIFY2(text.match(b.boxes.Texts().value(0)).hasMatch(), qPrintable(b.boxes.Texts().value(0)));
        QCOMPARE(b.w->GetDongle()->GetProtocalName(), QStringLiteral("New Dongle"));
        QTRY_COMPARE(b.Status(), QStringLiteral("Not connect"));
        QVERIFY(!b.w->IsConnected());
        QVERIFY(!b.PagesShown());
        QVERIFY(never([&] { return b.boxes.boxes.size() > 1; }, 1500));
    }

    // A port the scanner does not see is taken for a lost connection a moment after Connect: the
    // connection ends and the message says why and what to change, once.
    void unseenPortIsNamed_data()
    {
        QTest::addColumn<bool>("listed");   // the pty under [ports] extra
        QTest::addColumn<QString>("text");
        QTest::newRow("not under [ports] extra")
            << false
            << "The port %1 is not among the serial ports the system lists, so the connection to it cannot be "
               "watched and is closed. If %1 is the adapter's port (a pseudo-terminal or a link, for instance), name "
               "it under [ports] extra in the installation file %2, start the program again and Connect.";
        QTest::newRow("hidden by the adapter-only filter")
            << true
            << "The port %1 is hidden by the \"QUVE\" filter under Setting (its USB serial number is not the "
               "adapter's), so the connection to it is closed. Choose the adapter's port, or clear the filter, then "
               "Connect.";
    }
    void unseenPortIsNamed()
    {
        QFETCH(bool, listed);
        QFETCH(QString, text);
        Bench b(Generation::New, sim::Faults{}, listed);
        QVERIFY2(b.ok, qPrintable(b.f.error()));
        // The pty is listed with a serial number that is not the adapter's.
        AdapterPortFilter = listed;

        b.Action("actionConnect")->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(b.boxes.Titles(), QStringList{"Error"}, 10000);
        QCOMPARE(b.boxes.Texts().value(0), text.replace("%1", b.f.portName()).replace("%2", b.wd.filePath("torvane.ini")));
        QTRY_COMPARE(b.Status(), QStringLiteral("Not connect"));
        QVERIFY(!b.w->IsConnected());
        QVERIFY(!b.PagesShown());
        QVERIFY(b.Action("actionConnect")->isEnabled());
        // The scanner repeats its report every second: still one message. The port is closed: the
        // bike's periodic frames, sent while a client holds the port, stop.
        QVERIFY(never([&] { return b.boxes.boxes.size() > 1; }, 1000));
        const int sent = b.f.sim().Count(sim::CaptureKind::Sent);
        QVERIFY(never([&] { return b.boxes.boxes.size() > 1 || b.f.sim().Count(sim::CaptureKind::Sent) > sent; }, 2000));
    }
};

QTEST_MAIN(TestAdapterWatch)
#include "tst_adapterwatch.moc"
