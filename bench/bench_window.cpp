// The whole program at work against the simulated bike: the window built as the entry function
// builds it (user level 0, all five pages), connected to torvane-sim running as a process of its
// own, so that the CPU time and memory measured here are the program's alone.
//
// Tasks (--task, repeatable; default all of them in this order):
//   memory    resident memory after Connect, and after every page has been shown once
//   polling   the service page current for --seconds (default 60): the program's CPU time (all its
//             threads) as a share of one core, the GUI thread's lateness, repaints per second
//   readall   "Read all" on the basic-settings page: lateness and repaints until the answers stop
//   writeall  "Write all" after a "Read all" (so that every field holds a valid value): lateness
//             and repaints until the writes stop
//   autolearn the hall-table auto-learn of the basic-settings page against the demo bike (three
//             stages of 1.5 to 2 s), its boxes answered to go on: lateness and repaints of the run
//   update    a --update-kib (default 256) image to the simulator's raw target of update kind 5
//             ("other node") through the update page: lateness and repaints of the whole run
//   export    the battery fault-log export on the service page, of a log of --fault-records records
//             (default 1000; the demo battery's own ten are replaced)
// Lateness: a 10 ms precise timer on the GUI thread; how much later than due each tick came (a GUI
// thread held for 1 s shows as one tick about 990 ms late).
// Repaints: paint events per widget, counted in one-second windows; the busiest widgets are shown.
// Job: every task but memory and polling also times its job from the click to its end, and ends with
// one "result" line (max lateness, ticks later than 50 ms, the job's time). Where the end is a frame
// (Read all, Write all), it is the simulator's own time stamp of the job's last frame (its capture,
// related to the bench's clock when the simulator starts), so a blocked GUI thread cannot move the
// figure; where the end is shown (auto-learn, update, export), it is taken as the page shows it. The
// capture slows the simulator a little: the update runs on a simulator started without it.
//
// Run under X (xvfb-run) for the memory figures that matter; offscreen works for the rest. With
// TORVANE_BENCH_SCREENSHOTS=<folder> the memory task saves a picture of each page it shows.
// Figures only; nothing is asserted.

#include "SimConnection.h"
#include "AnimationContent.h"
#include "AnimationTitle.h"
#include "Dongle.h"
#include "ByteHelpers.h"
#include "Globals.h"
#include "InstallSettings.h"
#include "MainWindow.h"
#include "SerialSettings.h"
#include "Seams.h"
#include "Startup.h"
#include "UpdateWidget.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMouseEvent>
#include <QParallelAnimationGroup>
#include <QPointer>
#include <QProcess>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSequentialAnimationGroup>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <iterator>
#include <map>
#include <numeric>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

#ifndef TORVANE_SIM_PROGRAM
#error "TORVANE_SIM_PROGRAM must name the simulator executable"
#endif
#ifndef TORVANE_SOURCE_DIR
#error "TORVANE_SOURCE_DIR must name the source tree"
#endif

namespace {

// Stack indexes at user level 0.
constexpr int BasicPage = 0;
constexpr int UpdatePage = 3;
constexpr int ServicePage = 4;
constexpr int PageCount = 5;

double processCpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

QByteArray statusField(const char *file, const char *field)
{
    QFile f(QString::fromLatin1(file));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed();
    return {};
}

// CPU seconds of each thread of this process, by thread id, with its name.
std::map<QString, std::pair<QString, double>> threadTimes()
{
    std::map<QString, std::pair<QString, double>> out;
    const double tick = double(sysconf(_SC_CLK_TCK));
    for (const QString &tid : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile f(QStringLiteral("/proc/self/task/%1/stat").arg(tid));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QByteArray stat = f.readAll();
        const int open = stat.indexOf('('), close = stat.lastIndexOf(')');
        const QList<QByteArray> rest = stat.mid(close + 2).split(' ');
        if (open < 0 || close < 0 || rest.size() < 13)
            continue;
        out[tid] = {QString::fromLatin1(stat.mid(open + 1, close - open - 1)), (rest[11].toDouble() + rest[12].toDouble()) / tick};
    }
    return out;
}

double kbToMb(const QByteArray &value) { return value.split(' ').value(0).toDouble() / 1024.0; }

// One clock for every time stamp of the bench, the simulator's capture included (once related).
qint64 nowNs()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer c;
        c.start();
        return c;
    }();
    return clock.nsecsElapsed();
}
double msBetween(qint64 fromNs, qint64 toNs) { return double(toNs - fromNs) / 1e6; }

// Runs the event loop for ms, or until done() holds (checked every 10 ms).
template <typename Fn> bool waitFor(Fn done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}
// Runs the event loop for ms with no timer of its own but the one that ends it.
void spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// --- what is measured --------------------------------------------------------------------------

class LatenessProbe : public QObject
{
public:
    static constexpr int IntervalMs = 10;

    // Connected once: a lambda is no unique connection, and a second one would count each tick twice.
    LatenessProbe()
    {
        timer.setTimerType(Qt::PreciseTimer);
        timer.setInterval(IntervalMs);
        QObject::connect(&timer, &QTimer::timeout, this, [this] {
            const qint64 now = clock.nsecsElapsed();
            late.push_back(qMax(0.0, double(now - last) / 1e6 - IntervalMs));
            at.push_back(double(now) / 1e9);
            last = now;
        });
    }

    void Start()
    {
        late.clear();
        at.clear();
        clock.start();
        last = 0;
        timer.start();
    }
    void Stop() { timer.stop(); }

    void Report(const char *indent = "  ") const
    {
        if (late.empty()) {
            std::printf("%sno timer ticks\n", indent);
            return;
        }
        std::vector<double> v = late;
        std::sort(v.begin(), v.end());
        const auto quantile = [&v](double q) { return v[std::min(v.size() - 1, size_t(q * double(v.size())))]; };
        std::printf("%sGUI event-loop lateness over %.1f s (%zu ticks of %d ms): max %.1f ms (%.2f s after the start), "
                    "99th %.1f ms, median %.1f ms; %ld ticks later than 50 ms, %.0f ms late in all\n",
                    indent, double(clock.nsecsElapsed()) / 1e9, v.size(), IntervalMs, v.back(), WorstAtSeconds(),
                    quantile(0.99), quantile(0.5), Over(50.0), std::accumulate(v.begin(), v.end(), 0.0));
    }

    double Max() const { return late.empty() ? 0.0 : *std::max_element(late.begin(), late.end()); }
    long Over(double ms) const { return long(std::count_if(late.begin(), late.end(), [ms](double x) { return x > ms; })); }
    // When the worst tick came, from the start (the GUI thread was held just before it).
    double WorstAtSeconds() const
    {
        return late.empty() ? 0.0 : at[size_t(std::distance(late.begin(), std::max_element(late.begin(), late.end())))];
    }

private:
    QTimer timer;
    QElapsedTimer clock;
    qint64 last = 0;
    std::vector<double> late;
    std::vector<double> at; // seconds from the start, one per tick
};

// The line a before-and-after comparison reads, one per task.
void ResultLine(const char *task, const LatenessProbe &probe, double jobMs, const char *until)
{
    std::printf("  result %s: max lateness %.1f ms, %ld ticks later than 50 ms, ", task, probe.Max(), probe.Over(50.0));
    if (jobMs < 0)
        std::printf("job not timed (%s)\n", until);
    else
        std::printf("job %.0f ms (from the click to %s)\n", jobMs, until);
}

class PaintCounter : public QObject
{
public:
    void Start()
    {
        counts.clear();
        names.clear();
        clock.start();
        active = true;
    }
    void Stop() { active = false; }

    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (active && e->type() == QEvent::Paint && o->isWidgetType()) {
            auto &perSecond = counts[o];
            const size_t second = size_t(clock.elapsed() / 1000);
            if (perSecond.size() <= second)
                perSecond.resize(second + 1, 0);
            ++perSecond[second];
            if (!names.count(o))
                names[o] = QStringLiteral("%1 \"%2\"").arg(QLatin1String(o->metaObject()->className()), o->objectName());
        }
        return false;
    }

    void Report(const char *indent = "  ") const
    {
        std::vector<std::pair<int, QString>> busiest;
        long total = 0;
        for (const auto &c : counts) {
            int most = 0;
            for (int n : c.second) {
                most = std::max(most, n);
                total += n;
            }
            busiest.emplace_back(most, names.at(c.first));
        }
        std::sort(busiest.begin(), busiest.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
        std::printf("%srepaints: %ld paint events on %zu widgets; most in one second:", indent, total, counts.size());
        for (size_t i = 0; i < busiest.size() && i < 4; ++i)
            std::printf("%s %d %s", i ? "," : "", busiest[i].first, qPrintable(busiest[i].second));
        std::printf("\n");
    }

private:
    std::map<QObject *, std::vector<int>> counts;
    std::map<QObject *, QString> names;
    QElapsedTimer clock;
    bool active = false;
};

// What wakes the GUI thread: events by type and receiver class, for a report of the busiest.
class EventCounter : public QObject
{
public:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (active)
            ++counts[QStringLiteral("%1 to %2 \"%3\"").arg(int(e->type())).arg(QLatin1String(o->metaObject()->className()), o->objectName())];
        return false;
    }
    void Report(double seconds, const char *indent = "  ") const
    {
        std::vector<std::pair<long, QString>> v;
        for (const auto &c : counts)
            v.emplace_back(c.second, c.first);
        std::sort(v.begin(), v.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
        std::printf("%sGUI-thread events per second (type to receiver):", indent);
        for (size_t i = 0; i < v.size() && i < 8; ++i)
            std::printf("%s %.1f x %s", i ? "," : "", double(v[i].first) / seconds, qPrintable(v[i].second));
        std::printf("\n");
    }
    bool active = false;
    std::map<QString, long> counts;
};

// The simulator's capture file (--capture): each frame it received with its own time stamp (ms since
// it started). Its clock is related to the bench's once: a reader thread stamps lines as they
// appear, and the smallest difference is the offset (a line is never read before it was written).
class SimCapture
{
public:
    QString path;

    // Relates the clocks while the GUI thread runs its loop for ms (frames must be flowing).
    void Calibrate(int ms)
    {
        // A simulator started again writes its file anew, on a clock of its own.
        Off();
        std::atomic<bool> stop{false};
        qint64 best = LLONG_MAX;
        int lines = 0;
        std::thread reader([&] {
            const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
            if (fd < 0)
                return;
            ::lseek(fd, 0, SEEK_END);
            QByteArray pending;
            char buffer[65536];
            while (!stop) {
                const ssize_t n = ::read(fd, buffer, sizeof buffer);
                const qint64 now = nowNs();
                if (n <= 0) {
                    std::this_thread::sleep_for(std::chrono::microseconds(100));
                    continue;
                }
                pending.append(buffer, int(n));
                int end;
                while ((end = pending.indexOf('\n')) >= 0) {
                    bool ok = false;
                    const double simMs = pending.left(end).simplified().split(' ').value(0).toDouble(&ok);
                    pending.remove(0, end + 1);
                    if (ok) {
                        best = std::min(best, now - qint64(simMs * 1e6));
                        ++lines;
                    }
                }
            }
            ::close(fd);
        });
        spin(ms);
        stop = true;
        reader.join();
        calibrated = lines > 0;
        offsetNs = best;
        if (calibrated)
            std::printf("simulator clock related to the bench's from %d capture lines\n", lines);
        else
            std::printf("the simulator's capture showed nothing: jobs that end with a frame are not timed\n");
    }

    // The simulator writes no capture any more: nothing more is read.
    void Off()
    {
        calibrated = false;
        readPos = 0;
        received.clear();
    }

    // Bench-clock times of the frames the simulator received from fromNs on, in order.
    std::vector<qint64> ReceivedSince(qint64 fromNs)
    {
        ReadNew();
        std::vector<qint64> out;
        std::copy_if(received.begin(), received.end(), std::back_inserter(out), [fromNs](qint64 t) { return t >= fromNs; });
        std::sort(out.begin(), out.end());
        return out;
    }

    // Runs the event loop until the simulator has received nothing for quietMs (from fromNs on, at
    // most capMs); returns the time of the last frame it received since fromNs, or -1 for none.
    qint64 WaitForQuiet(qint64 fromNs, int quietMs, int capMs)
    {
        qint64 last = -1;
        waitFor([&] {
            const std::vector<qint64> since = ReceivedSince(fromNs);
            last = since.empty() ? -1 : since.back();
            return msBetween(std::max(last, fromNs), nowNs()) > quietMs;
        }, capMs);
        return last;
    }

    // Reads what the capture holds so far; called before a job is sampled, so that a backlog (an
    // update's image frames) is not parsed inside the sampling.
    void ReadNew()
    {
        QFile f(path);
        if (!calibrated || !f.open(QIODevice::ReadOnly) || !f.seek(readPos))
            return;
        const QByteArray data = f.readAll();
        const int complete = data.lastIndexOf('\n') + 1;
        readPos += complete;
        for (const QByteArray &line : data.left(complete).split('\n')) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            bool ok = false;
            const double simMs = fields.value(0).toDouble(&ok);
            if (ok && fields.value(1) == "RX")
                received.push_back(qint64(simMs * 1e6) + offsetNs);
        }
    }

private:
    bool calibrated = false;
    qint64 offsetNs = 0;
    qint64 readPos = 0;
    std::vector<qint64> received; // bench-clock times, as captured
};

// --- the world -------------------------------------------------------------------------------------

class Session
{
public:
    QTemporaryDir dir;
    QProcess sim;
    QString link;
    QString ini;
    std::unique_ptr<StartupSequence> sequence;
    MainWindow *window = nullptr;
    int faultRecords = 1000;
    QString scenarioPath;
    SimCapture capture;
    bool captureOn = false;

    ~Session()
    {
        sequence.reset();
        if (sim.state() != QProcess::NotRunning) {
            sim.terminate();
            if (!sim.waitForFinished(5000))
                sim.kill();
        }
    }

    // The installation (the demo bike's made-up values, level 0, the simulator's port), the stored
    // connection settings, the simulator; then the window as the entry function builds it.
    bool Build()
    {
        if (!dir.isValid() || !QDir::setCurrent(dir.path()))
            return false;
        link = dir.filePath(QStringLiteral("ttyTorvaneSim"));
        capture.path = dir.filePath(QStringLiteral("capture.txt"));
        ini = dir.filePath(QStringLiteral("torvane.ini"));
        QFile demo(QStringLiteral(TORVANE_SOURCE_DIR "/tools/sim/demo-torvane.ini"));
        if (!demo.open(QIODevice::ReadOnly))
            return fail("the demo installation file is missing");
        QString text = QString::fromUtf8(demo.readAll());
        text.replace(QRegularExpression(QStringLiteral("(?m)^extra=.*$")), QStringLiteral("extra=%1:00000QUVECAN").arg(link));
        QFile out(ini);
        if (!out.open(QIODevice::WriteOnly) || out.write(text.toUtf8()) < 0)
            return fail("cannot write the installation file");
        out.close();

        // The demo bike with a battery fault log of faultRecords records.
        QFile demoScenario(QStringLiteral(TORVANE_SOURCE_DIR "/tools/sim/scenarios/demo.json"));
        if (!demoScenario.open(QIODevice::ReadOnly))
            return fail("the demo scenario is missing");
        QJsonObject scenario = QJsonDocument::fromJson(demoScenario.readAll()).object();
        QJsonObject values = scenario.value(QStringLiteral("values")).toObject();
        QJsonObject *target = values.isEmpty() ? &scenario : &values;
        const QByteArray count(reinterpret_cast<const char *>(&faultRecords), 4);
        target->insert(QStringLiteral("0x295"), QString::fromLatin1(count.toHex(' ').toUpper()));
        for (quint32 i = 0; i < quint32(faultRecords); ++i) {
            // Type 12, a time that moves one minute per record, cell i mod 8.
            const quint32 time = 0x2D2A7A88u + 60u * i;
            QByteArray record(7, '\0');
            record[0] = 0x12;
            for (int b = 0; b < 4; ++b)
                record[1 + b] = char(time >> (8 * b));
            record[5] = char(i % 8);
            target->insert(QStringLiteral("0x297#%1").arg(i), QString::fromLatin1(record.toHex(' ').toUpper()));
        }
        if (!values.isEmpty())
            scenario.insert(QStringLiteral("values"), values);
        scenarioPath = dir.filePath(QStringLiteral("bench.json"));
        QFile scenarioFile(scenarioPath);
        if (!scenarioFile.open(QIODevice::WriteOnly) || scenarioFile.write(QJsonDocument(scenario).toJson()) < 0)
            return fail("cannot write the scenario");
        scenarioFile.close();

        if (!StartSim(true))
            return false;

        if (!SaveSerialSetting(testsupport::SettingsFor(link)))
            return fail("cannot store the connection settings");
        InstallSettings::Instance().Load(ini);
        SetDebugLogLevel(InstallSettings::Instance().DebugLevel());

        sequence = std::make_unique<StartupSequence>();
        sequence->Start();
        window = sequence->Window();
        // The fades are not waited for: the sequence jumps to its end.
        sequence->Group()->setCurrentTime(sequence->Group()->totalDuration());
        return PermissionLevel == 0 || fail("the installation did not give user level 0");
    }

    // With the capture the simulator writes a line per frame, which slows the 33 000 frames of an
    // update's run by some 10 %: the update runs on a simulator without it.
    bool StartSim(bool withCapture)
    {
        QStringList args = {QStringLiteral("--generation"), QStringLiteral("new"), QStringLiteral("--link"), link,
                            QStringLiteral("--scenario"), scenarioPath,
                            QStringLiteral("--installation"), ini, QStringLiteral("--transfer"), QStringLiteral("5")};
        if (withCapture)
            args << QStringLiteral("--capture") << capture.path;
        sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        sim.start(QStringLiteral(TORVANE_SIM_PROGRAM), args);
        if (!sim.waitForStarted(5000) || !waitFor([this] { return QFile::exists(link); }, 10000))
            return fail("the simulator did not start");
        captureOn = withCapture;
        return true;
    }

    // Starts the simulator again with the capture on or off; the program loses its port as on an
    // unplug and connects again.
    bool UseCapture(bool on)
    {
        if (on == captureOn)
            return true;
        capture.Off();
        sim.terminate();
        if (!sim.waitForFinished(5000))
            sim.kill();
        if (!waitFor([this] { return !Connected(); }, 10000))
            return fail("the program did not notice that the simulator ended");
        if (!StartSim(on) || !Connect())
            return false;
        if (on)
            capture.Calibrate(2000);
        return true;
    }

    QAction *Action(const char *name) const { return window->findChild<QAction *>(QLatin1String(name)); }
    bool Connected() const { return Action("actionDisconnect")->isEnabled(); }

    bool Connect()
    {
        if (!waitFor([this] { return Action("actionConnect")->isEnabled(); }, 10000))
            return fail("Connect was never offered");
        Action("actionConnect")->trigger();
        if (!waitFor([this] { return Connected() && window->GetDongle()->GetProtocalName() == QLatin1String("New Dongle"); }, 10000))
            return fail("the connection did not come up");
        for (auto *g : window->findChildren<QParallelAnimationGroup *>())
            g->setCurrentTime(g->duration());
        return true;
    }

    // As the navigation bar's button does it; the page now shown.
    QWidget *ShowPage(int index)
    {
        emit window->GetAnimationTitle()->SetWidgetContentChanged(index);
        spin(200);
        return window->GetAnimationContent()->GetStackedWidget()->currentWidget();
    }

    static bool fail(const char *why)
    {
        std::fprintf(stderr, "bench_window: %s\n", why);
        return false;
    }
};

// --- the tasks ------------------------------------------------------------------------------------

void residentLine(const char *when)
{
    std::printf("  resident memory %s: %.1f MB (anonymous %.1f MB); OpenGL driver loaded: %s\n", when,
                kbToMb(statusField("/proc/self/status", "VmRSS:")), kbToMb(statusField("/proc/self/smaps_rollup", "Anonymous:")),
                [] {
                    QFile maps(QStringLiteral("/proc/self/maps"));
                    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("_dri.so") ? "yes" : "no";
                }());
}

void memoryTask(Session &s)
{
    std::printf("memory (%s platform, QT_XCB_GL_INTEGRATION=%s)\n", qPrintable(QGuiApplication::platformName()),
                qgetenv("QT_XCB_GL_INTEGRATION").constData());
    spin(3000);
    residentLine("after Connect");
    const QString shots = qEnvironmentVariable("TORVANE_BENCH_SCREENSHOTS");
    for (int i = 0; i < PageCount; ++i) {
        s.ShowPage(i);
        // A look at what was measured, when asked for (a folder for the pictures).
        if (!shots.isEmpty())
            s.window->grab().save(QDir(shots).filePath(QStringLiteral("page%1.png").arg(i)));
    }
    s.ShowPage(BasicPage);
    spin(1000);
    residentLine("after every page was shown");
}

void pollingTask(Session &s, LatenessProbe &probe, PaintCounter &paints, int seconds)
{
    std::printf("service page polling with every live value ticked (\"Select All\"): lateness and repaints over\n"
                "10 s, then CPU over %d s\n", seconds);
    QWidget *service = s.ShowPage(ServicePage);
    // The live-value reads go out every 2 s only for the ticked values.
    if (auto *all = service ? service->findChild<QCheckBox *>(QStringLiteral("changeAllCheck")) : nullptr)
        all->click();
    else
        std::printf("  \"Select All\" not found: no live value is read\n");
    spin(1000);
    probe.Start();
    paints.Start();
    spin(10000);
    probe.Stop();
    paints.Stop();
    probe.Report();
    paints.Report();
    ResultLine("polling", probe, -1.0, "polling runs while the page is shown");
    // CPU with nothing of the bench's own running (its 10 ms timer would count).
    EventCounter events;
    if (qEnvironmentVariableIsSet("TORVANE_BENCH_EVENTS")) {
        qApp->installEventFilter(&events);
        events.active = true;
    }
    const double cpu0 = processCpuSeconds();
    const double gui0 = threadCpuSeconds();
    const auto threads0 = threadTimes();
    QElapsedTimer wall;
    wall.start();
    spin(seconds * 1000);
    const double elapsed = double(wall.nsecsElapsed()) / 1e9;
    const double cpu = processCpuSeconds() - cpu0;
    const double gui = threadCpuSeconds() - gui0;
    std::printf("  program CPU %.2f %% of one core (GUI thread %.2f %%), %.2f s of CPU over %.1f s\n",
                100.0 * cpu / elapsed, 100.0 * gui / elapsed, cpu, elapsed);
    std::printf("  by thread:");
    for (const auto &t : threadTimes()) {
        const auto before = threads0.find(t.first);
        const double used = t.second.second - (before != threads0.end() ? before->second.second : 0.0);
        if (used > 0)
            std::printf(" %s %.2f %%;", qPrintable(t.second.first), 100.0 * used / elapsed);
    }
    std::printf("\n");
    if (events.active) {
        events.active = false;
        qApp->removeEventFilter(&events);
        events.Report(elapsed);
    }
    s.ShowPage(BasicPage);
}

// Every box the work shows: its text and when it came, answered with the button answer() picks
// (by default, and where it picks none, the box's first).
struct BoxLog {
    QStringList texts;
    QStringList titles;
    std::vector<qint64> at;
    QString Joined() const { return texts.isEmpty() ? QStringLiteral("none") : texts.join(QLatin1String(" | ")); }
};
void RecordBoxes(BoxLog &log, std::function<QAbstractButton *(QMessageBox &)> answer = {})
{
    Seams::SetMessageBoxRunner([&log, answer](QMessageBox &box) -> QAbstractButton * {
        log.at.push_back(nowNs());
        log.texts << box.text();
        log.titles << box.windowTitle();
        if (QAbstractButton *chosen = answer ? answer(box) : nullptr)
            return chosen;
        return box.buttons().isEmpty() ? nullptr : box.buttons().first();
    });
}

// A File-menu action whose work is frames: triggered 50 ms into the sampling (so that a blocked GUI
// shows as lateness), sampled until the simulator has received nothing for 2.5 s (the longest pause
// of this work is 1 s).
struct FrameJob {
    qint64 clickNs = -1;
    double slotMs = -1;
    qint64 lastFrameNs = -1;
    size_t frames = 0;
    double sampledSeconds = 0;
};

// Times one File-menu action as FrameJob says, its boxes answered with their first button.
void TimeFrameJob(const char *task, Session &s, QAction *action, LatenessProbe &probe, PaintCounter &paints)
{
    BoxLog boxes;
    RecordBoxes(boxes);
    FrameJob job;
    s.capture.ReadNew();
    probe.Start();
    paints.Start();
    const qint64 start = nowNs();
    QTimer::singleShot(50, action, [action, &job] {
        job.clickNs = nowNs();
        action->trigger();
        job.slotMs = msBetween(job.clickNs, nowNs());
    });
    waitFor([&job] { return job.slotMs >= 0; }, 600000);
    job.lastFrameNs = s.capture.WaitForQuiet(job.clickNs, 2500, 120000);
    job.frames = s.capture.ReceivedSince(job.clickNs).size();
    probe.Stop();
    paints.Stop();
    job.sampledSeconds = msBetween(start, nowNs()) / 1000.0;
    Seams::SetMessageBoxRunner({});

    const double jobMs = job.lastFrameNs < 0 ? -1.0 : msBetween(job.clickNs, job.lastFrameNs);
    std::printf("  the action's slot held the GUI thread for %.0f ms; the simulator received %zu frames, the last "
                "%.0f ms after the click (sampled for %.1f s); boxes: %s\n",
                job.slotMs, job.frames, jobMs, job.sampledSeconds, qPrintable(boxes.Joined()));
    probe.Report();
    paints.Report();
    ResultLine(task, probe, jobMs, "the last frame of the job received by the simulator, its own time stamp");
}

// "Read all" with the basic-settings page shown, when it is offered.
QAction *ReadAllOnBasicPage(Session &s)
{
    s.ShowPage(BasicPage);
    spin(1000);
    QAction *readAll = s.Action("actionRead_all");
    if (!readAll || !readAll->isEnabled()) {
        std::printf("  Read all is not offered; skipped\n");
        return nullptr;
    }
    return readAll;
}

void readAllTask(Session &s, LatenessProbe &probe, PaintCounter &paints)
{
    std::printf("Read all on the basic-settings page\n");
    if (QAction *readAll = ReadAllOnBasicPage(s))
        TimeFrameJob("readall", s, readAll, probe, paints);
}

void writeAllTask(Session &s, LatenessProbe &probe, PaintCounter &paints)
{
    std::printf("Write all from the File menu on the basic-settings page, after a Read all\n");
    QAction *readAll = ReadAllOnBasicPage(s);
    QAction *writeAll = s.Action("actionWrite_all");
    if (!readAll || !writeAll)
        return;
    // Every page's fields hold the bike's values once the last answer of the read is in.
    BoxLog readBoxes;
    RecordBoxes(readBoxes);
    const qint64 readStart = nowNs();
    readAll->trigger();
    s.capture.WaitForQuiet(readStart, 2500, 120000);
    Seams::SetMessageBoxRunner({});
    if (!readBoxes.texts.isEmpty())
        std::printf("  boxes of the Read all: %s\n", qPrintable(readBoxes.Joined()));
    if (!writeAll->isEnabled()) {
        std::printf("  Write all is not offered after the Read all; skipped\n");
        return;
    }
    TimeFrameJob("writeall", s, writeAll, probe, paints);
}

void autolearnTask(Session &s, LatenessProbe &probe, PaintCounter &paints)
{
    std::printf("hall-table auto-learn on the basic-settings page (the demo bike: three stages of 1.5 to 2 s)\n");
    s.ShowPage(BasicPage);
    spin(1000);
    auto *button = s.window->findChild<QPushButton *>(QStringLiteral("autolearn_btn"));
    auto *status = s.window->findChild<QTextEdit *>(QStringLiteral("autolearn_status_text"));
    auto *lastField = s.window->findChild<QLineEdit *>(QStringLiteral("autolearn_6_edit"));
    if (!button || !status || !lastField || !button->isEnabled()) {
        std::printf("  the page offers no auto-learn; skipped\n");
        return;
    }
    // The run ends by reading the learned hall table back after the motor parameters: its fields,
    // emptied here, are filled last.
    for (int i = 1; i <= 6; ++i)
        if (auto *field = s.window->findChild<QLineEdit *>(QStringLiteral("autolearn_%1_edit").arg(i)))
            field->clear();
    qint64 endNs = -1;
    const QMetaObject::Connection filled = QObject::connect(lastField, &QLineEdit::textChanged, [&endNs, status](const QString &text) {
        if (endNs < 0 && !text.isEmpty() && status->toPlainText().contains(QLatin1String("Ke: ")))
            endNs = nowNs();
    });
    // The safety box goes on with Apply, the fast-spin box with Confirm.
    BoxLog boxes;
    RecordBoxes(boxes, [](QMessageBox &box) -> QAbstractButton * {
        if (QAbstractButton *apply = box.button(QMessageBox::Apply))
            return apply;
        for (QAbstractButton *b : box.buttons())
            if (b->text() == QLatin1String("Confirm"))
                return b;
        return nullptr;
    });
    s.capture.ReadNew();
    probe.Start();
    paints.Start();
    qint64 clickNs = -1;
    QTimer::singleShot(50, button, [button, &clickNs] {
        clickNs = nowNs();
        button->click();
    });
    const auto failed = [status] {
        const QString log = status->toPlainText();
        return log.contains(QLatin1String("timeout")) || log.contains(QLatin1String("Error"))
            || log.contains(QLatin1String("stopped"));
    };
    waitFor([&] { return endNs >= 0 || failed(); }, 60000);
    spin(500);
    probe.Stop();
    paints.Stop();
    QObject::disconnect(filled);
    Seams::SetMessageBoxRunner({});
    const std::vector<qint64> frames = s.capture.ReceivedSince(clickNs);
    const double jobMs = endNs < 0 ? -1.0 : msBetween(clickNs, endNs);
    std::printf("  run %s in %.0f ms (to the learned hall table shown)", endNs < 0 ? "FAILED or unfinished" : "ended", jobMs);
    if (!frames.empty())
        std::printf("; the last of its %zu frames reached the simulator %.0f ms after the click", frames.size(),
                    msBetween(clickNs, frames.back()));
    std::printf("\n  log: %s\n  boxes (titles): %s\n",
                qPrintable(status->toPlainText().replace(QLatin1Char('\n'), QLatin1String(" / "))),
                qPrintable(boxes.titles.join(QLatin1String(" | "))));
    probe.Report();
    paints.Report();
    ResultLine("autolearn", probe, jobMs, "the learned hall table shown after the motor parameters");
}

QByteArray image(int size)
{
    QByteArray b(size, '\0');
    quint32 x = 99;
    for (int i = 0; i < size; ++i) {
        x = x * 1103515245u + 12345u;
        b[i] = char(x >> 16);
    }
    return b;
}

void click(QWidget *w, const QPoint &at)
{
    QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QApplication::sendEvent(w, &release);
}



void updateTask(Session &s, LatenessProbe &probe, PaintCounter &paints, int kib)
{
    std::printf("firmware update of %d KiB through the update page (kind 5, raw transfer)\n", kib);
    s.ShowPage(UpdatePage);
    auto *page = s.window->findChild<UpdateWidget *>();
    auto *radio = page ? page->findChild<QRadioButton *>(QStringLiteral("OtherRadio")) : nullptr;
    auto *file = page ? page->findChild<QWidget *>(QStringLiteral("fileLine")) : nullptr;
    auto *start = page ? page->findChild<QPushButton *>(QStringLiteral("StartUpdateBtn")) : nullptr;
    if (!radio || !file || !start) {
        std::printf("  the update page has no kind 5, file line or Start button; skipped\n");
        return;
    }
    click(radio, QPoint(6, radio->height() / 2));
    const QString path = s.dir.filePath(QStringLiteral("bench.or_bin"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(image(kib * 1024)) < 0)
        return;
    f.close();
    Seams::SetFileDialogChooser([path](const Seams::FileDialogRequest &) { return path; });
    QMouseEvent press(QEvent::MouseButtonPress, QPoint(5, 5), file->mapToGlobal(QPoint(5, 5)), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(file, &press);
    Seams::SetFileDialogChooser({});
    if (page->LoadedImage().isEmpty()) {
        std::printf("  the page did not take the image; skipped\n");
        return;
    }
    BoxLog boxes;
    RecordBoxes(boxes);
    probe.Start();
    paints.Start();
    qint64 clickNs = -1;
    QTimer::singleShot(50, start, [start, &clickNs] {
        clickNs = nowNs();
        click(start, QPoint(start->width() / 2, start->height() / 2));
    });
    waitFor([&] { return clickNs >= 0 && !page->RunActive(); }, 600000);
    // The page reports the end with its box; without one, when the run was seen over.
    const double jobMs = msBetween(clickNs, boxes.at.empty() ? nowNs() : boxes.at.front());
    const double seconds = jobMs / 1000.0;
    spin(500);
    probe.Stop();
    paints.Stop();
    Seams::SetMessageBoxRunner({});
    const QString log = page->findChild<QTextEdit *>(QStringLiteral("functionInfoText"))
        ? page->findChild<QTextEdit *>(QStringLiteral("functionInfoText"))->toPlainText() : QString();
    std::printf("  run %s in %.1f s; boxes: %s\n", log.contains(QLatin1String("====Success====")) ? "succeeded" : "FAILED",
                seconds, qPrintable(boxes.Joined()));
    probe.Report();
    paints.Report();
    ResultLine("update", probe, jobMs, "the page's box at the end of the run");
    // A byte-level run on the new adapter ends disconnected; later tasks connect again.
    waitFor([&] { return s.Action("actionConnect")->isEnabled(); }, 10000);
    if (!s.Connected())
        s.Connect();
}

void exportTask(Session &s, LatenessProbe &probe, PaintCounter &paints)
{
    std::printf("battery fault-log export on the service page, %d records\n", s.faultRecords);
    s.ShowPage(ServicePage);
    spin(1000);
    QPushButton *button = nullptr;
    for (auto *b : s.window->findChildren<QPushButton *>(QStringLiteral("bmsEventBtn")))
        if (b->isVisible() && b->isEnabled())
            button = b;
    if (!button) {
        std::printf("  the service page offers no export button; skipped\n");
        return;
    }
    BoxLog boxes;
    RecordBoxes(boxes);
    probe.Start();
    paints.Start();
    qint64 clickNs = -1;
    QTimer::singleShot(50, button, [button, &clickNs] {
        clickNs = nowNs();
        button->click();
    });
    waitFor([&] { return !boxes.at.empty(); }, 120000);
    // The page reports the end with its box.
    const double jobMs = boxes.at.empty() ? -1.0 : msBetween(clickNs, boxes.at.front());
    const double seconds = jobMs / 1000.0;
    spin(500);
    probe.Stop();
    paints.Stop();
    Seams::SetMessageBoxRunner({});
    const QStringList files = QDir(s.dir.filePath(QStringLiteral("Fault"))).entryList(QDir::Files);
    std::printf("  ended after %.1f s with \"%s\"; Fault/ holds %s\n", seconds, qPrintable(boxes.Joined()),
                qPrintable(files.join(QLatin1String(", "))));
    probe.Report();
    paints.Report();
    ResultLine("export", probe, jobMs, "the page's box at the end of the export");
}

} // namespace

int main(int argc, char *argv[])
{
    Startup::PrepareProcess();
    QApplication app(argc, argv);
    // The offscreen platform cannot fade windows and says so on every step.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &m) {
        if (type >= QtWarningMsg && !m.contains(QLatin1String("window opacity")))
            std::fprintf(stderr, "%s\n", qPrintable(m));
    });
    QStringList tasks;
    int seconds = 60;
    int kib = 256;
    int faultRecords = 1000;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--task"))
            tasks << args[i + 1];
        else if (args[i] == QLatin1String("--seconds"))
            seconds = qMax(1, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--update-kib"))
            kib = qMax(1, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--fault-records"))
            faultRecords = qBound(1, args[i + 1].toInt(), 100000);
    }
    if (tasks.isEmpty())
        tasks = QStringList{"memory", "polling", "readall", "writeall", "autolearn", "update", "export"};
    Seams::SetSoundPlayer([](const QString &) {});

    std::printf("load average at start: %s", statusField("/proc/loadavg", "").constData());
    std::printf("\n");
    Session s;
    s.faultRecords = faultRecords;
    if (!s.Build() || !s.Connect())
        return 1;
    // The periodic frames of the bike and the first reads after Connect relate the clocks.
    s.capture.Calibrate(2000);
    LatenessProbe probe;
    PaintCounter paints;
    app.installEventFilter(&paints);
    for (const QString &task : tasks) {
        // Read all and Write all end with a frame, read from the capture; the update runs without it.
        const bool capture = task == QLatin1String("readall") || task == QLatin1String("writeall")
            || (task != QLatin1String("update") && s.captureOn);
        if (!s.UseCapture(capture))
            return 1;
        if (!s.Connected() && !s.Connect())
            return 1;
        if (task == QLatin1String("memory"))
            memoryTask(s);
        else if (task == QLatin1String("polling"))
            pollingTask(s, probe, paints, seconds);
        else if (task == QLatin1String("readall"))
            readAllTask(s, probe, paints);
        else if (task == QLatin1String("writeall"))
            writeAllTask(s, probe, paints);
        else if (task == QLatin1String("autolearn"))
            autolearnTask(s, probe, paints);
        else if (task == QLatin1String("update"))
            updateTask(s, probe, paints, kib);
        else if (task == QLatin1String("export"))
            exportTask(s, probe, paints);
        std::fflush(stdout);
    }
    app.removeEventFilter(&paints);
    return 0;
}
