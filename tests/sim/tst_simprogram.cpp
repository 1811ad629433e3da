// The standalone torvane-sim: starts on its link with a scenario, answers, writes its capture file,
// unplugs on SIGUSR1 and ends cleanly on SIGTERM and SIGINT.

#include "SimFixture.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

using testsupport::SimFixture;

class TestSimProgram : public QObject
{
    Q_OBJECT

    bool startSim(QProcess &p, const QStringList &args, const QString &link)
    {
        p.setProgram(QStringLiteral(TORVANE_SIM_BINARY));
        p.setArguments(args);
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start();
        // A started process may not have made its link yet, so the link is polled too. Each poll
        // builds a new QFileInfo because an existing one may keep cached file state.
        return p.waitForStarted(15000) && QTest::qWaitFor([&] { return QFileInfo(link).isSymLink(); }, 15000);
    }

    // p must still be running: processId() is 0 otherwise, and kill() with 0 signals the test's
    // own process group. A process that dies of the signal's default action reports CrashExit, so
    // NormalExit with code 0 shows that the simulator handled the signal and left by itself.
    bool stop(QProcess &p, int sig)
    {
        ::kill(pid_t(p.processId()), sig);
        return p.waitForFinished(15000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

private slots:
    void runsAScenarioAndEndsCleanly_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
    }
    void runsAScenarioAndEndsCleanly()
    {
        QFETCH(int, signal);
        // Declared before p, so when a failed check returns early p is destroyed first: its
        // destructor kills the simulator before the directory is removed.
        QTemporaryDir dir;
        const QString link = dir.filePath(QStringLiteral("ttyProgramSim"));
        const QString capture = dir.filePath(QStringLiteral("capture.txt"));
        QProcess p;
        QVERIFY(startSim(p, {"--generation", "new", "--link", link, "--scenario", SimFixture::DemoScenarioPath(),
                             "--capture", capture}, link));

        QSerialPort port(link);
        QVERIFY2(port.open(QIODevice::ReadWrite), qPrintable(port.errorString()));
        // InitialCANSetting; the demo bike answers CAN code 3.
        QVERIFY(SimFixture::Send(port, QByteArray::fromHex("EA100100000001490000000000000000 08004D90")));
        const QByteArray got = SimFixture::Receive(port, 20, 2000);
        QCOMPARE(got.mid(0, 10).toHex(' '), QByteArray("ea 11 01 00 00 00 01 49 00 03"));
        port.close();

        // stop() returns only after the process has ended, so the link and the capture file are
        // checked in their final state.
        QVERIFY(stop(p, signal));
        QVERIFY(!QFileInfo::exists(link));
        QFile f(capture);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        // RX and TX are from the simulator's side: RX is the frame sent above, TX its answer.
        QVERIFY2(text.contains(QStringLiteral("RX      EA 10 01 00 00 00 01 49")) && text.contains(QStringLiteral("TX      EA 11 01 00 00 00 01 49"))
                     && text.contains(QStringLiteral("NOTE    stopped")),
                 qPrintable(text));
    }

    void sigusr1Unplugs()
    {
        QTemporaryDir dir;
        const QString link = dir.filePath(QStringLiteral("ttyProgramSim2"));
        QProcess p;
        QVERIFY(startSim(p, {"--generation", "old", "--link", link}, link));
        ::kill(pid_t(p.processId()), SIGUSR1);
        // kill() returns before the simulator has acted on the signal, so the change is awaited.
        QVERIFY(QTest::qWaitFor([&] { return !QFileInfo(link).isSymLink(); }, 15000));
        ::kill(pid_t(p.processId()), SIGUSR2);
        // The same process must bring the link back at the same path.
        QVERIFY(QTest::qWaitFor([&] { return QFileInfo(link).isSymLink(); }, 15000));
        QVERIFY(stop(p, SIGTERM));
    }

    void refusesBadArguments_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("no link") << QStringList{"--generation", "new"};
        QTest::newRow("bad generation") << QStringList{"--generation", "middle", "--link", "/tmp/x"};
        QTest::newRow("missing scenario") << QStringList{"--link", "/tmp/x", "--scenario", "/nonexistent.json"};
        QTest::newRow("bad knob") << QStringList{"--link", "/tmp/x", "--drop-every", "often"};
    }
    void refusesBadArguments()
    {
        QFETCH(QStringList, args);
        QProcess p;
        p.setProgram(QStringLiteral(TORVANE_SIM_BINARY));
        p.setArguments(args);
        p.start();
        // startSim() does not fit here because it waits for a link. If the arguments were accepted
        // and the simulator kept running, this wait would time out and fail the test.
        QVERIFY(p.waitForFinished(15000));
        QCOMPARE(p.exitCode(), 2);
    }
};

QTEST_GUILESS_MAIN(TestSimProgram)
#include "tst_simprogram.moc"
