// Start-up of the program as its entry function runs it, each run a fresh process: the median of
// several runs, and where the time goes:
//   libraries          process start (fork in this driver) to the first line of main: loading and
//                      relocating the libraries, static initialisers
//   application        the QApplication object (with it the platform plug-in and its connection)
//   settings           the installation file
//   window             splash, main window with its six pages, and the show calls
//     page <class>     each page's constructor inside the window (from the first object it adds
//                      to the page stack to the first object added anywhere else)
//   event loop         the first pass of the event loop
//   mapped, painted    the main window exposed by the platform (mapped, under X) and its first
//                      frame painted; the 5.5-second fade sequence is not waited for
// and the resident memory when the window has been painted.
//
// Usage: bench_startup [--runs N] [--platform offscreen|xcb]... [--ini FILE]
// Without --platform: offscreen, and xcb as well when DISPLAY is set. The installation file is a
// user-level-0 file (all five pages) made in a temporary folder unless --ini names one.
// --child is the measured process. Figures only; nothing is asserted.

#include "ByteHelpers.h"
#include "Globals.h"
#include "InstallSettings.h"
#include "MainWindow.h"
#include "Startup.h"

#include <QApplication>
#include <QChildEvent>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <vector>

namespace {

constexpr const char *OriginVariable = "TORVANE_BENCH_ORIGIN_NS";

qint64 monotonicNs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// --- the measured process ------------------------------------------------------------------------

qint64 origin = 0;

qint64 processCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// A point of the start-up: wall time since the driver started the process, and the process's CPU
// time so far (all threads; what the machine's load cannot stretch).
void mark(const char *name, qint64 ns = 0, qint64 cpuNs = 0)
{
    std::printf("mark\t%s\t%.3f\t%.3f\n", name, double((ns ? ns : monotonicNs()) - origin) / 1e6,
                double(cpuNs ? cpuNs : processCpuNs()) / 1e6);
}

long residentKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

// Times each page's constructor by the objects added to the page stack: a page starts when it is
// added as a child to the stack or the stack's owner, and ends when the next object is added to
// either of them or to the main window (the next page, or what the window makes after its pages).
class PageClock : public QObject
{
public:
    bool eventFilter(QObject *receiver, QEvent *event) override
    {
        if (event->type() != QEvent::ChildAdded)
            return false;
        const qint64 now = monotonicNs();
        const bool toStack = receiver->inherits("AnimationContent")
            || (receiver->parent() && receiver->parent()->inherits("AnimationContent"));
        if (!toStack && !receiver->inherits("MainWindow"))
            return false;
        if (current && within(receiver, current))
            return false;
        if (current) {
            spans.back().end = now;
            current = nullptr;
        }
        QObject *child = static_cast<QChildEvent *>(event)->child();
        if (child->isWidgetType() && toStack) {
            spans.push_back({child, now, 0});
            current = child;
        }
        return false;
    }

    void Report() const
    {
        for (const Span &s : spans)
            if (s.page && s.page->inherits("BaseContentWidgets") && s.end > 0)
                std::printf("page\t%s\t%.3f\n", s.page->metaObject()->className(), double(s.end - s.start) / 1e6);
    }

private:
    struct Span {
        QPointer<QObject> page;
        qint64 start;
        qint64 end;
    };
    static bool within(QObject *o, QObject *page)
    {
        for (; o; o = o->parent())
            if (o == page)
                return true;
        return false;
    }
    std::vector<Span> spans;
    QObject *current = nullptr;
};

// The main window's first exposure and its first finished frame.
class WindowWatch : public QObject
{
public:
    bool eventFilter(QObject *receiver, QEvent *event) override
    {
        if (!window)
            return false;
        if (event->type() == QEvent::Expose && mappedNs == 0 && receiver == window->windowHandle()
            && window->windowHandle()->isExposed()) {
            mappedNs = monotonicNs();
            mappedCpuNs = processCpuNs();
        }
        if (event->type() == QEvent::Paint && !paintSeen && receiver == window) {
            paintSeen = true;
            // Runs once the paint that is starting now has been delivered.
            QTimer::singleShot(0, this, [this] {
                paintedNs = monotonicNs();
                paintedCpuNs = processCpuNs();
            });
        }
        return false;
    }
    QWidget *window = nullptr;
    qint64 mappedNs = 0, mappedCpuNs = 0;
    qint64 paintedNs = 0, paintedCpuNs = 0;
    bool paintSeen = false;
};

int runChild(int argc, char *argv[])
{
    origin = qgetenv(OriginVariable).toLongLong();
    mark("main");

    // As the entry function does it (app/main.cpp).
    Startup::PrepareProcess();
    QApplication app(argc, argv);
    mark("application");
    Startup::AddPluginFolders();
    InstallSettings::Instance().Load(InstallSettings::DefaultPath());
    SetDebugLogLevel(InstallSettings::Instance().DebugLevel());
    mark("settings");

    PageClock pages;
    WindowWatch watch;
    app.installEventFilter(&pages);
    app.installEventFilter(&watch);
    int result = 0;
    {
        StartupSequence sequence;
        watch.window = sequence.Window();
        mark("window");
        sequence.Start();
        qint64 loopNs = 0, loopCpuNs = 0;
        QTimer::singleShot(0, &app, [&] {
            loopNs = monotonicNs();
            loopCpuNs = processCpuNs();
        });
        QTimer poll;
        QTimer::singleShot(10000, &app, &QCoreApplication::quit);
        QObject::connect(&poll, &QTimer::timeout, &app, [&] {
            if (loopNs && watch.paintedNs)
                app.quit();
        });
        poll.start(1);
        result = app.exec();
        app.removeEventFilter(&pages);
        app.removeEventFilter(&watch);
        mark("event loop", loopNs, loopCpuNs);
        if (watch.mappedNs)
            mark("mapped", watch.mappedNs, watch.mappedCpuNs);
        if (watch.paintedNs)
            mark("painted", watch.paintedNs, watch.paintedCpuNs);
        pages.Report();
        std::printf("rss\t%ld\n", residentKb());
        std::printf("level\t%d\n", PermissionLevel);
        std::fflush(stdout);
    }
    return result;
}

// --- the driver ------------------------------------------------------------------------------------

double median(std::vector<double> v)
{
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Run {
    std::map<QString, double> marks;
    std::map<QString, double> cpu;
    std::vector<std::pair<QString, double>> pages;
    double rssKb = -1;
    int level = -1;
};

bool runOnce(const QString &program, const QString &platform, const QString &ini, const QString &workDir, Run *out)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    env.insert(QStringLiteral("TORVANE_INI"), ini);
    p.setWorkingDirectory(workDir);
    p.setProcessChannelMode(QProcess::SeparateChannels);
    const qint64 start = monotonicNs();
    env.insert(QLatin1String(OriginVariable), QString::number(start));
    p.setProcessEnvironment(env);
    p.start(program, {QStringLiteral("--child")});
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit) {
        std::fprintf(stderr, "bench_startup: a %s run did not finish: %s\n", qPrintable(platform),
                     p.readAllStandardError().constData());
        p.kill();
        p.waitForFinished(2000);
        return false;
    }
    for (const QByteArray &line : p.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> f = line.split('\t');
        if (f.size() == 4 && f[0] == "mark") {
            out->marks[QString::fromLatin1(f[1])] = f[2].toDouble();
            out->cpu[QString::fromLatin1(f[1])] = f[3].toDouble();
        }
        else if (f.size() == 3 && f[0] == "page")
            out->pages.emplace_back(QString::fromLatin1(f[1]), f[2].toDouble());
        else if (f.size() == 2 && f[0] == "rss")
            out->rssKb = f[1].toDouble();
        else if (f.size() == 2 && f[0] == "level")
            out->level = f[1].toInt();
    }
    return out->marks.count(QStringLiteral("window")) > 0;
}

// Median over the runs of a point (to = from: the point itself) or of the span between two points.
double medianOf(const std::vector<Run> &runs, std::map<QString, double> Run::*column, const char *from, const char *to)
{
    std::vector<double> v;
    for (const Run &r : runs) {
        const auto &m = r.*column;
        const auto b = m.find(QLatin1String(to));
        if (b == m.end())
            continue;
        if (qstrcmp(from, to) == 0) {
            v.push_back(b->second);
            continue;
        }
        const auto a = m.find(QLatin1String(from));
        if (a != m.end())
            v.push_back(b->second - a->second);
    }
    return median(v);
}

void report(const QString &platform, const std::vector<Run> &runs)
{
    const auto line = [&runs](const char *label, const char *from, const char *to) {
        std::printf("  %-30s %8.1f ms %8.1f ms\n", label, medianOf(runs, &Run::marks, from, to),
                    medianOf(runs, &Run::cpu, from, to));
    };
    std::printf("start-up, %s platform, median of %zu runs (user level %d)\n", qPrintable(platform), runs.size(),
                runs.empty() ? -1 : runs.front().level);
    std::printf("  %-30s %11s %11s\n", "", "wall", "CPU");
    line("libraries (start to main)", "main", "main");
    line("application object", "main", "application");
    line("installation settings", "application", "settings");
    line("splash and main window", "settings", "window");
    std::map<QString, std::vector<double>> pages;
    for (const Run &r : runs)
        for (const auto &p : r.pages)
            pages[p.first].push_back(p.second);
    for (const auto &p : pages)
        std::printf("    %-28s %8.1f ms\n", qPrintable(p.first), median(p.second));
    line("window to the event loop", "window", "event loop");
    line("event loop reached", "event loop", "event loop");
    line("  construction in the process", "main", "event loop");
    line("window mapped", "mapped", "mapped");
    line("first frame painted", "painted", "painted");
    std::vector<double> rss;
    for (const Run &r : runs)
        rss.push_back(r.rssKb / 1024.0);
    std::printf("  %-30s %8.1f MB\n", "resident memory, painted", median(rss));
}

} // namespace

int main(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i)
        if (qstrcmp(argv[i], "--child") == 0)
            return runChild(argc, argv);

    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    int runs = 7;
    QStringList platforms;
    QString ini;
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--runs"))
            runs = qMax(1, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--platform"))
            platforms << args[i + 1];
        else if (args[i] == QLatin1String("--ini"))
            ini = QFileInfo(args[i + 1]).absoluteFilePath();
    }
    if (platforms.isEmpty()) {
        platforms << QStringLiteral("offscreen");
        if (!qEnvironmentVariableIsEmpty("DISPLAY"))
            platforms << QStringLiteral("xcb");
    }

    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    if (ini.isEmpty()) {
        ini = dir.filePath(QStringLiteral("torvane.ini"));
        QFile f(ini);
        if (!f.open(QIODevice::WriteOnly) || f.write("[app]\nuser_level=0\n") < 0)
            return 1;
    }
    std::printf("load average at start: %s", qPrintable([] {
        QFile f(QStringLiteral("/proc/loadavg"));
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QStringLiteral("?\n");
    }()));
    for (const QString &platform : platforms) {
        std::vector<Run> done;
        for (int i = 0; i < runs; ++i) {
            Run r;
            if (runOnce(app.applicationFilePath(), platform, ini, dir.path(), &r))
                done.push_back(r);
        }
        report(platform, done);
    }
    return 0;
}
