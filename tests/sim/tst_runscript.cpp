// run.sh's choice of installation file and port. With the simulator it makes build/run/torvane.ini
// from the demo file once (user level 0, made-up guards that the simulator checks) and keeps the
// user's edits later; with TORVANE_PORT it hands the program the user's own file, never the demo
// file, and the port through "serial.dat". One run at a time per folder: a second start beside an
// open one refuses and leaves it alone, and a killed run blocks nothing. A stand-in program
// (runprobe) reports what it was given and writes one setting with the file's guard.

#include "SerialSettings.h"
#include "SimConnection.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace {

struct Run {
    int exitCode = -1;
    QMap<QString, QString> report;   // the probe's key=value lines
    QString output;                  // everything run.sh and the probe wrote
};

// Starts run.sh without setup and build, with the probe as the program, in `runDir`.
void startScript(QProcess &p, const QString &runDir, const QMap<QString, QString> &env)
{
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"TORVANE_PORT", "TORVANE_INI", "TORVANE_SIM_ARGS", "TORVANE_SIM_SCENARIO", "TORVANE_SIM_GENERATION",
                             "TORVANE_PROBE_HOLD"})
        e.remove(QString::fromLatin1(name));
    e.insert("TORVANE_SKIP_SETUP", "1");
    e.insert("TORVANE_BUILD_DIR", TORVANE_BUILD);
    e.insert("TORVANE_RUN_DIR", runDir);
    e.insert("TORVANE_PROGRAM", TORVANE_RUN_PROBE);
    // The probe needs no screen: a display name keeps run.sh from starting a virtual one.
    e.insert("DISPLAY", "probe:0");
    for (auto it = env.begin(); it != env.end(); ++it)
        e.insert(it.key(), it.value());
    p.setProcessEnvironment(e);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start("bash", {TORVANE_RUN_SCRIPT});
}

// The probe's key=value lines in what run.sh and the probe wrote.
QMap<QString, QString> Report(const QString &output)
{
    QMap<QString, QString> report;
    for (const QString &line : output.split('\n')) {
        const int eq = line.indexOf('=');
        if (eq > 0 && !line.startsWith("run.sh"))
            report.insert(line.left(eq), line.mid(eq + 1));
    }
    return report;
}

Run runScript(const QString &runDir, const QMap<QString, QString> &env)
{
    QProcess p;
    startScript(p, runDir, env);
    Run r;
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        r.output = "run.sh did not finish";
        return r;
    }
    r.exitCode = p.exitCode();
    r.output = QString::fromLocal8Bit(p.readAll());
    r.report = Report(r.output);
    return r;
}

// A run whose program stays open, as a window does, until its input ends; "again" on its input
// repeats the probe's exchange through the port opened anew.
struct OpenRun {
    QProcess p;
    QString output;

    explicit OpenRun(const QString &runDir) { startScript(p, runDir, {{"TORVANE_PROBE_HOLD", "1"}}); }
    ~OpenRun()
    {
        if (p.state() != QProcess::NotRunning) {
            p.closeWriteChannel();
            if (!p.waitForFinished(30000))
                p.kill();
        }
    }
    // Waits until the probe has reported `key`.
    bool WaitFor(const QString &key)
    {
        const QDeadlineTimer deadline(60000);
        while (!Report(output).contains(key)) {
            if (p.state() == QProcess::NotRunning || deadline.hasExpired())
                return false;
            p.waitForReadyRead(int(deadline.remainingTime()));
            output += QString::fromLocal8Bit(p.readAll());
        }
        return true;
    }
    QString Value(const QString &key) const { return Report(output).value(key); }
};

// The simulators that serve the port link in `runDir`, by process id.
QList<qint64> SimulatorsIn(const QString &runDir)
{
    QList<qint64> found;
    const QByteArray link = QDir(runDir).filePath("ttyTorvaneSim").toLocal8Bit();
    for (const QString &entry : QDir("/proc").entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        QFile cmdline("/proc/" + entry + "/cmdline");
        if (!number || !cmdline.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> args = cmdline.readAll().split('\0');
        if (!args.isEmpty() && args.first().endsWith("torvane-sim") && args.contains(link))
            found << pid;
    }
    return found;
}

int Count(const QByteArray &text, const QByteArray &what)
{
    int n = 0;
    for (int at = text.indexOf(what); at >= 0; at = text.indexOf(what, at + 1))
        ++n;
    return n;
}

QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

class TestRunScript : public QObject
{
    Q_OBJECT
private slots:
    // First start: the demo installation at level 0, the demo key pair, and a write with the
    // made-up guard that the simulator takes. Later starts keep the user's edits: a guard changed
    // there is the one the simulator checks too.
    void simulatorUsesTheDemoInstallation()
    {
        QTemporaryDir dir;
        const QString ini = dir.filePath("torvane.ini");
        Run r = runScript(dir.path(), {});
        QVERIFY2(r.exitCode == 0, qPrintable(r.output));
        QCOMPARE(r.report.value("ini"), ini);
        QCOMPARE(r.report.value("level"), QString("0"));
        QCOMPARE(QFileInfo(r.report.value("cwd")).canonicalFilePath(), QFileInfo(dir.path()).canonicalFilePath());
        QVERIFY2(r.report.value("wheel") == "2003", qPrintable(r.output));
        // Connect opens the simulator's port without a choice made first.
        QCOMPARE(r.report.value("dat_port"), dir.filePath("ttyTorvaneSim"));
        QCOMPARE(r.report.value("dat_baud"), QString("115200"));
        QCOMPARE(r.report.value("dat_can"), QString("03"));
        QFile capture(dir.filePath("sim-capture.txt"));
        QVERIFY(capture.open(QIODevice::ReadOnly));
        QVERIFY(capture.readAll().contains("0x131 InitialWRWheel"));
        const QFileInfo key(dir.filePath("demo-keys/firmware_private.pem"));
        QVERIFY(key.exists());
        QCOMPARE(key.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther), QFile::Permissions());
        QVERIFY(QFileInfo::exists(dir.filePath("demo-keys/firmware_public.pem")));

        QFile f(ini);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QByteArray text = f.readAll();
        f.close();
        QVERIFY(text.contains("extra=" + dir.filePath("ttyTorvaneSim").toUtf8() + ":00000QUVECAN"));
        QVERIFY(text.contains("write_general=E5"));
        text.replace("write_general=E5", "write_general=E0");
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        f.close();

        r = runScript(dir.path(), {});
        QVERIFY2(r.exitCode == 0, qPrintable(r.output));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY2(f.readAll().contains("write_general=E0"), "run.sh overwrote the edited installation file");
        // The probe writes with E0 now, and the simulator checks E0: the write is taken again.
        QCOMPARE(r.report.value("wheel"), QString("2003"));
    }

    // Each start writes a demo firmware image for every kind the simulated bike takes, named after
    // the kind, for the adapter generation of that start: the old adapter cannot carry the
    // display's, the extension battery's or its own update, and an image left from a start with the
    // new adapter goes.
    void simulatorMakesTheDemoImages()
    {
        QTemporaryDir dir;
        const auto images = [&] {
            return QDir(dir.filePath("demo-images")).entryList(QDir::Files, QDir::Name);
        };
        Run r = runScript(dir.path(), {});
        QVERIFY2(r.exitCode == 0, qPrintable(r.output));
        QVERIFY2(!r.output.contains("not every demo firmware image"), qPrintable(r.output));
        QCOMPARE(images(), (QStringList{"adapter.dg_bin", "battery.bms_bin", "ble.m2_bin", "display.dp_bin",
                                        "extension-battery.bms_bin", "motor-controller.m2_bin"}));
        r = runScript(dir.path(), {{"TORVANE_SIM_GENERATION", "old"}});
        QVERIFY2(r.exitCode == 0, qPrintable(r.output));
        QCOMPARE(images(), (QStringList{"battery.bms_bin", "ble.m2_bin", "motor-controller.m2_bin"}));
    }

    // A real adapter: the user's own file (TORVANE_INI, else the one beside the program), never the
    // demo file, no simulator, and a word when the file is missing.
    void portUsesTheUsersOwnFile()
    {
        QTemporaryDir dir;
        QTemporaryDir build;   // a build with no torvane.ini beside the program
        Run r = runScript(dir.path(), {{"TORVANE_PORT", "/dev/null"}, {"TORVANE_BUILD_DIR", build.path()}});
        QVERIFY2(r.exitCode == 0, qPrintable(r.output));
        QCOMPARE(r.report.value("ini"), build.filePath("app/torvane.ini"));
        QCOMPARE(r.report.value("exists"), QString("no"));
        QCOMPARE(r.report.value("level"), QString("1"));
        QVERIFY2(r.output.contains("no installation file at " + build.filePath("app/torvane.ini")), qPrintable(r.output));
        QVERIFY(!QFileInfo::exists(dir.filePath("torvane.ini")));
        QVERIFY(!QFileInfo::exists(dir.filePath("sim-capture.txt")));
        QVERIFY(!QFileInfo::exists(dir.filePath("demo-keys")));

        const QString own = dir.filePath("mine.ini");
        QFile f(own);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[app]\nuser_level=1\n");
        f.close();
        r = runScript(dir.path(), {{"TORVANE_PORT", "/dev/null"}, {"TORVANE_INI", own}});
        QVERIFY2(r.exitCode == 0, qPrintable(r.output));
        QCOMPARE(r.report.value("ini"), own);
        QCOMPARE(r.report.value("exists"), QString("yes"));
        QVERIFY(!r.output.contains("no installation file"));
        QVERIFY(!QFileInfo::exists(dir.filePath("torvane.ini")));
    }

    // TORVANE_PORT reaches the program through "serial.dat" in its working directory, the file that
    // Connect opens and Setting shows: a file left by a simulator run no longer names the
    // simulator's link, and the line and CAN bit-rate settings stored in it stay; without a whole
    // file, those of the simulator (115200 8N1, 500 kbit/s). Nothing of the simulator starts.
    void portReachesTheProgram_data()
    {
        QTest::addColumn<QByteArray>("before");   // serial.dat before the run ("<none>": no file)
        QTest::addColumn<QString>("port");
        QTest::addColumn<int>("baud");
        QTest::addColumn<QByteArray>("can");

        SerialInfoStruct simulatorRun = testsupport::SettingsFor("/tmp/old/build/run/ttyTorvaneSim", 0x02);
        simulatorRun.baudRate = 57600;
        SerialInfoStruct nullName = testsupport::SettingsFor(QString(), 0x04);
        const QByteArray whole = EncodeSerialSetting(simulatorRun);
        QTest::newRow("left by a simulator run") << whole << "/dev/ttyS0" << 57600 << QByteArray("\x02");
        QTest::newRow("no file") << QByteArray("<none>") << "/dev/ttyUSB0" << 115200 << QByteArray("\x03");
        QTest::newRow("cut short") << whole.left(whole.size() - 3) << "/dev/ttyUSB0" << 115200 << QByteArray("\x03");
        QTest::newRow("null port name") << EncodeSerialSetting(nullName) << "/dev/ttyACM1" << 115200 << QByteArray("\x04");
        QTest::newRow("a long name") << whole << "/dev/serial/by-id/usb-QUVE_CAN_adapter_00000QUVECAN-if00" << 57600
                                     << QByteArray("\x02");
    }
    void portReachesTheProgram()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, port);
        QFETCH(int, baud);
        QFETCH(QByteArray, can);
        QTemporaryDir dir;
        const QString own = dir.filePath("mine.ini");
        QFile ini(own);
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[app]\nuser_level=1\n");
        ini.close();
        if (before != "<none>") {
            QFile dat(dir.filePath("serial.dat"));
            QVERIFY(dat.open(QIODevice::WriteOnly));
            dat.write(before);
        }

        const Run r = runScript(dir.path(), {{"TORVANE_PORT", port}, {"TORVANE_INI", own}});
        QVERIFY2(r.exitCode == 0, qPrintable(r.output));
        // What the program's own reader finds there, and so what Connect opens.
        QCOMPARE(r.report.value("dat_port"), port);
        QCOMPARE(r.report.value("dat_baud"), QString::number(baud));
        QCOMPARE(r.report.value("dat_can"), QString::fromLatin1(can.toHex().toUpper()));
        SerialInfoStruct expected = testsupport::SettingsFor(port, can.at(0));
        expected.baudRate = baud;
        QFile dat(dir.filePath("serial.dat"));
        QVERIFY(dat.open(QIODevice::ReadOnly));
        QCOMPARE(dat.readAll().toHex(' '), EncodeSerialSetting(expected).toHex(' '));
        QVERIFY(!QFileInfo::exists(dir.filePath("serial.dat.tmp")));
        // No simulator: no link, no capture, no demo installation or keys.
        QVERIFY(!QFileInfo(dir.filePath("ttyTorvaneSim")).isSymLink());
        QVERIFY(!QFileInfo::exists(dir.filePath("sim-capture.txt")));
        QVERIFY(!QFileInfo::exists(dir.filePath("torvane.ini")));
        QVERIFY(!QFileInfo::exists(dir.filePath("demo-keys")));
    }

    // A second start in the folder of an open run refuses at once and names that run's port and
    // window, whether it would start a simulator or use a port of its own: the first run keeps its
    // port link, its capture and its connection settings, and goes on talking to its simulator. A
    // start in another folder runs beside it, fully apart; once the first run has ended, its
    // folder takes a new start.
    void secondStartRefuses_data()
    {
        QTest::addColumn<bool>("ownPort");
        QTest::newRow("with the simulator") << false;
        QTest::newRow("with a port of its own") << true;
    }
    void secondStartRefuses()
    {
        QFETCH(bool, ownPort);
        QTemporaryDir dir;
        const QString link = dir.filePath("ttyTorvaneSim");
        OpenRun first(dir.path());
        QVERIFY2(first.WaitFor("wheel"), qPrintable(first.output));
        QCOMPARE(first.Value("wheel"), QString("2003"));
        const QString target = QFileInfo(link).symLinkTarget();
        QVERIFY(!target.isEmpty());
        const QByteArray settings = ReadAll(dir.filePath("serial.dat"));

        const Run second = runScript(dir.path(), ownPort ? QMap<QString, QString>{{"TORVANE_PORT", "/dev/null"}}
                                                         : QMap<QString, QString>{});
        QCOMPARE(second.exitCode, 1);
        const QStringList lines = second.output.split('\n', Qt::SkipEmptyParts);
        QVERIFY2(lines.size() == 2 && lines.at(0).startsWith("run.sh: refused: " + dir.path() + " is in use"),
                 qPrintable(second.output));
        QVERIFY2(lines.at(0).contains("its Torvane window is on display probe:0, on the port " + link + "."),
                 qPrintable(second.output));
        QVERIFY2(lines.at(1).contains("TORVANE_RUN_DIR="), qPrintable(second.output));
        QVERIFY(second.report.isEmpty());   // no program started
        QCOMPARE(QFileInfo(link).symLinkTarget(), target);
        QCOMPARE(ReadAll(dir.filePath("serial.dat")), settings);

        QTemporaryDir elsewhere;
        const Run apart = runScript(elsewhere.path(), {});
        QVERIFY2(apart.exitCode == 0 && apart.report.value("wheel") == "2003", qPrintable(apart.output));
        QCOMPARE(apart.report.value("dat_port"), elsewhere.filePath("ttyTorvaneSim"));

        first.p.write("again\n");
        QVERIFY2(first.WaitFor("again"), qPrintable(first.output));
        QCOMPARE(first.Value("again"), QString("2003"));
        first.p.closeWriteChannel();
        QVERIFY(first.p.waitForFinished(30000));
        QCOMPARE(first.p.exitCode(), 0);
        // Both writes in the first run's capture: nothing started it afresh.
        QCOMPARE(Count(ReadAll(dir.filePath("sim-capture.txt")), "0x131 InitialWRWheel"), 2);

        const Run next = runScript(dir.path(), {});
        QVERIFY2(next.exitCode == 0 && next.report.value("wheel") == "2003", qPrintable(next.output));
    }

    // run.sh killed outright while its window is open leaves no lock: the next start goes ahead,
    // stops the simulator that the killed run left on the folder's port, and brings its own.
    void killedRunBlocksNothing()
    {
        QTemporaryDir dir;
        {
            OpenRun first(dir.path());
            QVERIFY2(first.WaitFor("wheel"), qPrintable(first.output));
            const QList<qint64> simulators = SimulatorsIn(dir.path());
            QCOMPARE(simulators.size(), 1);
            QCOMPARE(::kill(pid_t(first.p.processId()), SIGKILL), 0);
            QVERIFY(first.p.waitForFinished(30000));
            QCOMPARE(SimulatorsIn(dir.path()), simulators);   // left behind

            const Run next = runScript(dir.path(), {});
            QVERIFY2(next.exitCode == 0 && next.report.value("wheel") == "2003", qPrintable(next.output));
            QVERIFY2(next.output.contains(QStringLiteral("run.sh: stopping the simulator (pid %1) that a killed run left on %2")
                                              .arg(simulators.first())
                                              .arg(dir.filePath("ttyTorvaneSim"))),
                     qPrintable(next.output));
        }
        QTRY_VERIFY_WITH_TIMEOUT(SimulatorsIn(dir.path()).isEmpty(), 10000);
    }
};

QTEST_GUILESS_MAIN(TestRunScript)
#include "tst_runscript.moc"
