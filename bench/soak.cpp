// The soak run: the program's main window, offscreen, connected to the adapter simulator (its own
// process, so its memory is not counted) with the drop, duplicate, corrupt and jitter knobs on; the
// service page polls while it is shown (every other page switch goes to it), the pages are switched in turn and "Read all" is repeated.
// At the end it reports the frames the router handled, the resident memory at the start, after the
// first minute (or first third of a shorter run) and at the end, and every warning the program
// printed.
//
//   torvane_soak [--seconds N] [--check-growth MB] [--sample-file FILE]
//
// Exit status: 0 done; 1 memory kept growing: the end level is more than MB above the highest level
// of the first minute (only with --check-growth); 2 the run could not be set up (no simulator, no
// connection). A crash ends the process, which the caller sees.

#include "AnimationContent.h"
#include "AnimationTitle.h"
#include "BaseDispatch.h"
#include "BaseProtocal.h"
#include "Dongle.h"
#include "Globals.h"
#include "InstallationFile.h"
#include "SimConnection.h"
#include "InstallSettings.h"
#include "MainWindow.h"
#include "ServiceWidget.h"
#include "ManageProtocal.h"
#include "SerialSettings.h"

#include <QAction>
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QProcess>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <unistd.h>

namespace {

// The knobs of the bike's side: every 53rd answer withheld, every 41st sent twice, every 37th with a
// wrong byte, and up to 10 ms of jitter, so answers also overtake each other.
const QStringList SimKnobs = {"--drop-every", "53", "--duplicate-every", "41", "--corrupt-every", "37",
                              "--delay", "1", "--jitter", "10", "--seed", "7"};

constexpr int PageSwitchMs = 2500;
constexpr int ReadAllMs = 7000;
constexpr int SampleMs = 1000;

// Resident memory of this process in MiB.
double ResidentMb()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = f.readAll().split(' ');
    if (fields.size() < 2)
        return -1;
    return fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Every warning the program prints, counted by text.
struct Warnings {
    QMutex lock;
    QHash<QString, int> counts;
    QStringList order;
    int total = 0;
};
Warnings warnings;

void CollectWarnings(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtDebugMsg || type == QtInfoMsg)
        return;
    // The offscreen platform cannot fade windows; it says so at every step of an animation.
    if (message.contains(QLatin1String("does not support setting window opacity")))
        return;
    QMutexLocker l(&warnings.lock);
    ++warnings.total;
    if (!warnings.counts.contains(message))
        warnings.order << message;
    ++warnings.counts[message];
    if (type == QtFatalMsg)
        abort();
}

bool WaitFor(const std::function<bool()> &condition, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        usleep(10000);
    }
    return true;
}

QAction *ActionOf(MainWindow &w, const char *name) { return w.findChild<QAction *>(QLatin1String(name)); }

double Median(QList<double> v)
{
    if (v.isEmpty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser p;
    p.addHelpOption();
    p.addOptions({
        {QStringLiteral("seconds"), QStringLiteral("How long to run (default 60)."), QStringLiteral("N"), QStringLiteral("60")},
        {QStringLiteral("check-growth"), QStringLiteral("Fail when the end level is more than MB above the first minute's."), QStringLiteral("MB")},
        {QStringLiteral("sample-file"), QStringLiteral("Write each second's resident memory and frame count here."), QStringLiteral("FILE")},
    });
    p.process(app);
    const int seconds = qMax(10, p.value(QStringLiteral("seconds")).toInt());
    const bool checkGrowth = p.isSet(QStringLiteral("check-growth"));
    const double marginMb = p.value(QStringLiteral("check-growth")).toDouble();

    QTemporaryDir work;
    if (!work.isValid() || !QDir::setCurrent(work.path())) {
        std::fprintf(stderr, "soak: no working folder\n");
        return 2;
    }
    const QString link = work.filePath(QStringLiteral("ttySoak"));
    const QString ini = work.filePath(QStringLiteral("torvane.ini"));
    if (!testsupport::LoadSettings(ini, testsupport::Installation(0, link))) {
        std::fprintf(stderr, "soak: cannot write %s\n", qPrintable(ini));
        return 2;
    }

    QProcess sim;
    sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    sim.start(QStringLiteral(TORVANE_SIM_PROGRAM),
              QStringList{"--generation", "new", "--link", link, "--scenario",
                          QStringLiteral(TORVANE_SIM_SCENARIOS) + QStringLiteral("/demo.json"), "--installation", ini}
                  + SimKnobs);
    if (!sim.waitForStarted(10000) || !WaitFor([&] { return sim.canReadLine() || sim.state() != QProcess::Running; }, 20000)
        || sim.state() != QProcess::Running) {
        std::fprintf(stderr, "soak: the simulator did not start\n");
        return 2;
    }
    std::printf("%s", sim.readLine().constData());

    SaveSerialSetting(testsupport::SettingsFor(link));

    qInstallMessageHandler(CollectWarnings);
    auto *window = new MainWindow;
    MainWindow &w = *window;
    w.show();
    if (!WaitFor([&] { return ActionOf(w, "actionConnect")->isEnabled(); }, 30000)) {
        std::fprintf(stderr, "soak: Connect was never offered\n");
        return 2;
    }
    ActionOf(w, "actionConnect")->trigger();
    BaseProtocal *protocal = nullptr;
    const bool connected = WaitFor([&] {
        protocal = w.GetDongle()->GetProtocalManager()->GetProtocal();
        return w.IsConnected() && protocal && protocal->GetName() == QLatin1String("New Dongle") && protocal->GetDispatch();
    }, 30000);
    if (!connected) {
        std::fprintf(stderr, "soak: no connection to the simulator\n");
        return 2;
    }
    // Every frame the router is handed (outside a transfer) announces itself to the answer watch.
    std::atomic<long> frames{0};
    QObject::connect(protocal->GetDispatch(), &BaseDispatch::PostToConnectStatus, protocal->GetDispatch(),
                     [&frames] { ++frames; }, Qt::DirectConnection);

    // Every other switch goes to the service page, which polls while it is shown.
    const QList<QPushButton *> buttons = w.GetAnimationTitle()->GetButtons();
    const QStackedWidget *stack = w.GetAnimationContent()->GetStackedWidget();
    const int service = stack->indexOf(w.GetAnimationContent()->GetServiceWidget());
    QList<QPushButton *> pages;
    for (int i = 0; i < buttons.size(); ++i) {
        if (i == service)
            continue;
        if (service >= 0 && service < buttons.size())
            pages << buttons[service];
        pages << buttons[i];
    }
    int pageSwitches = 0;
    int readAlls = 0;
    int switchesSinceRead = 0;
    // "Read all" is offered on the settings pages: it goes out at the first switch to one of them
    // once ReadAllMs have passed.
    QTimer switcher;
    QObject::connect(&switcher, &QTimer::timeout, [&] {
        if (pages.isEmpty())
            return;
        pages[pageSwitches % pages.size()]->click();
        ++pageSwitches;
        ++switchesSinceRead;
        QAction *readAll = ActionOf(w, "actionRead_all");
        if (switchesSinceRead * PageSwitchMs >= ReadAllMs && readAll && readAll->isEnabled()) {
            readAll->trigger();
            ++readAlls;
            switchesSinceRead = 0;
        }
    });

    QFile sampleFile(p.value(QStringLiteral("sample-file")));
    QTextStream samples(&sampleFile);
    if (!sampleFile.fileName().isEmpty() && sampleFile.open(QIODevice::WriteOnly | QIODevice::Text))
        samples << "second resident_mb frames\n";

    const int firstPhase = qMin(60, seconds / 3);
    QList<double> rss;
    QElapsedTimer clock;
    clock.start();
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        rss << ResidentMb();
        if (sampleFile.isOpen()) {
            samples << rss.size() << ' ' << rss.last() << ' ' << frames.load() << '\n';
            samples.flush();
        }
        if (clock.elapsed() >= qint64(seconds) * 1000)
            app.quit();
    });
    const double startMb = ResidentMb();
    switcher.start(PageSwitchMs);
    sampler.start(SampleMs);
    app.exec();
    switcher.stop();
    sampler.stop();

    const bool stillConnected = w.IsConnected();
    const long handled = frames.load();
    ActionOf(w, "actionDisconnect")->trigger();
    WaitFor([&] { return !w.IsConnected(); }, 5000);
    delete window;
    sim.terminate();
    sim.waitForFinished(5000);

    const double firstMinuteMb = *std::max_element(rss.begin(), rss.begin() + qMin(int(rss.size()), firstPhase));
    const double endMb = Median(rss.mid(qMax(0, int(rss.size()) - 5)));
    const double peakMb = *std::max_element(rss.begin(), rss.end());
    std::printf("soak: %d s, simulator knobs %s\n", seconds, qPrintable(SimKnobs.join(' ')));
    std::printf("soak: frames handled %ld (%.0f per second), page switches %d, Read all %d, still connected: %s\n",
                handled, double(handled) / seconds, pageSwitches, readAlls, stillConnected ? "yes" : "NO");
    std::printf("soak: resident memory start %.1f MB, first %d s peak %.1f MB, end %.1f MB (peak %.1f MB), growth %+.1f MB\n",
                startMb, firstPhase, firstMinuteMb, endMb, peakMb, endMb - firstMinuteMb);
    {
        QMutexLocker l(&warnings.lock);
        std::printf("soak: %d warnings, %d distinct\n", warnings.total, int(warnings.order.size()));
        for (const QString &m : qAsConst(warnings.order))
            std::printf("  %5d x %s\n", warnings.counts.value(m), qPrintable(m));
    }
    if (!stillConnected) {
        std::printf("soak: FAILED: the connection was lost\n");
        return 1;
    }
    if (checkGrowth && endMb - firstMinuteMb > marginMb) {
        std::printf("soak: FAILED: memory grew %.1f MB past the first phase's peak (margin %.1f MB)\n", endMb - firstMinuteMb, marginMb);
        return 1;
    }
    return 0;
}
