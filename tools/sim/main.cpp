// torvane-sim: the adapter simulator as a program, for ./run.sh and for trying the program by hand.
// SIGINT and SIGTERM end it cleanly (link removed, capture flushed); SIGUSR1 unplugs the adapter,
// SIGUSR2 plugs it in again.

#include "DisplayNode.h"
#include "IspNode.h"
#include "RawTarget.h"
#include "Simulator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Carries signals into the event loop: onSignal writes to end 0 and the notifier in main reads end
// 1. Both stay -1 until socketpair succeeds, and the handlers are installed only after that.
int signalPipe[2] = {-1, -1};

void onSignal(int sig)
{
    // A handler may interrupt any code, so it makes no Qt or stdio call and only uses write, which
    // is async-signal-safe. The signal number travels as a single byte.
    const char c = char(sig);
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[0], &c, 1);
}

// Reads an optional count. An option that was not given leaves *out alone and still succeeds, so
// the caller's initial value acts as the default. Text that is no number, a negative value or one
// too large for int prints a message and returns false, again with *out unchanged.
bool intOption(const QCommandLineParser &p, const QString &name, int *out)
{
    if (!p.isSet(name))
        return true;
    bool ok = false;
    const int v = p.value(name).toInt(&ok);
    if (!ok || v < 0) {
        std::fprintf(stderr, "torvane-sim: --%s needs a number of 0 or more\n", qPrintable(name));
        return false;
    }
    *out = v;
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("torvane-sim"));

    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral(
        "Plays the USB-to-CAN adapter (old or new generation) and the bike behind it on a pseudo-terminal.\n"
        "SIGINT/SIGTERM: stop. SIGUSR1: unplug the adapter. SIGUSR2: plug it in again."));
    p.addHelpOption();
    // An entry with a value name takes an argument; echo has none and is a plain flag. Only
    // generation has its default in the parser, the others start from the fields and variables
    // they are read into.
    p.addOptions({
        {QStringLiteral("generation"), QStringLiteral("Adapter generation: new (20-byte frames) or old (24-byte frames)."), QStringLiteral("new|old"), QStringLiteral("new")},
        {QStringLiteral("link"), QStringLiteral("Path of the symlink to publish for the port (required)."), QStringLiteral("PATH")},
        {QStringLiteral("scenario"), QStringLiteral("The bike: a JSON scenario file (without one, nothing answers but the adapter)."), QStringLiteral("FILE")},
        {QStringLiteral("capture"), QStringLiteral("Write every frame received and sent, timestamped, to this file."), QStringLiteral("FILE")},
        {QStringLiteral("echo"), QStringLiteral("Write the capture to stderr as well.")},
        {QStringLiteral("probe-id"), QStringLiteral("Old adapter: identifier bytes of the probe answer (default FFFFFFFF)."), QStringLiteral("HEX")},
        {QStringLiteral("drop-every"), QStringLiteral("Withhold every Nth answer."), QStringLiteral("N")},
        {QStringLiteral("corrupt-every"), QStringLiteral("Change one byte of every Nth answer."), QStringLiteral("N")},
        {QStringLiteral("corrupt-offset"), QStringLiteral("The byte --corrupt-every changes (default 8, the first data byte)."), QStringLiteral("K")},
        {QStringLiteral("duplicate-every"), QStringLiteral("Send every Nth answer twice (1: all)."), QStringLiteral("N")},
        {QStringLiteral("delay"), QStringLiteral("Delay every answer by MS milliseconds."), QStringLiteral("MS")},
        {QStringLiteral("jitter"), QStringLiteral("Add a random 0..MS milliseconds to every answer's delay."), QStringLiteral("MS")},
        {QStringLiteral("seed"), QStringLiteral("Seed of the jitter (default 1)."), QStringLiteral("N")},
        {QStringLiteral("silent-after"), QStringLiteral("Answer nothing after N frames received."), QStringLiteral("N")},
        {QStringLiteral("unplug-after"), QStringLiteral("Close the pty (unplugged adapter) MS milliseconds after start."), QStringLiteral("MS")},
        {QStringLiteral("replug-after"), QStringLiteral("Plug in again MS milliseconds after an --unplug-after unplug."), QStringLiteral("MS")},
        {QStringLiteral("transfer"), QStringLiteral("Add the firmware-transfer target of update kind N (repeatable): raw target, CANopen node (7, 8, 9, 12) or display (11)."), QStringLiteral("N")},
        {QStringLiteral("maker-tag"), QStringLiteral("The maker tag the CANopen nodes check (4 characters; default: any)."), QStringLiteral("TAG")},
        {QStringLiteral("display-markers"), QStringLiteral("The display's start and end markers, 8 bytes of hex each."), QStringLiteral("START,END")},
        {QStringLiteral("display-give-up"), QStringLiteral("Kind 11: the display reports state 0x15 at image frame N and stops."), QStringLiteral("N")},
        {QStringLiteral("installation"), QStringLiteral("The program's installation file (torvane.ini): the bike then obeys only commands with its guard values."), QStringLiteral("FILE")},
    });
    // Prints and exits by itself on --help or an unknown option, so nothing below runs then.
    // Further down, exit code 2 means bad arguments and 1 a failure of the system or of the start.
    p.process(app);

    sim::Options o;
    if (!sim::ParseGeneration(p.value(QStringLiteral("generation")), &o.generation)) {
        std::fprintf(stderr, "torvane-sim: --generation must be new or old\n");
        return 2;
    }
    o.linkPath = p.value(QStringLiteral("link"));
    if (o.linkPath.isEmpty()) {
        std::fprintf(stderr, "torvane-sim: --link PATH is required\n");
        return 2;
    }
    o.captureFile = p.value(QStringLiteral("capture"));
    o.echo = p.isSet(QStringLiteral("echo"));
    o.keepCapture = false;   // the file (or stderr) is the capture here
    int seed = 1;
    // Since intOption refuses negative numbers, -1 can only mean "not given", and 0 remains a
    // usable delay.
    int unplugAfter = -1;
    int replugAfter = -1;
    // The chain stops at the first bad option, so the user sees one message, already printed by
    // intOption.
    if (!intOption(p, QStringLiteral("drop-every"), &o.faults.dropEvery)
        || !intOption(p, QStringLiteral("corrupt-every"), &o.faults.corruptEvery)
        || !intOption(p, QStringLiteral("corrupt-offset"), &o.faults.corruptOffset)
        || !intOption(p, QStringLiteral("duplicate-every"), &o.faults.duplicateEvery)
        || !intOption(p, QStringLiteral("delay"), &o.faults.delayMs)
        || !intOption(p, QStringLiteral("jitter"), &o.faults.jitterMs)
        || !intOption(p, QStringLiteral("seed"), &seed)
        || !intOption(p, QStringLiteral("silent-after"), &o.faults.silentAfter)
        || !intOption(p, QStringLiteral("unplug-after"), &unplugAfter)
        || !intOption(p, QStringLiteral("replug-after"), &replugAfter))
        return 2;
    o.faults.seed = quint32(seed);

    // Stays at its defaults without --scenario. The steps below add to it, so they have to come
    // before SetScenario takes it.
    sim::Scenario scenario;
    QString error;
    if (p.isSet(QStringLiteral("scenario")) && !sim::LoadScenario(p.value(QStringLiteral("scenario")), &scenario, &error)) {
        std::fprintf(stderr, "torvane-sim: %s\n", qPrintable(error));
        return 2;
    }
    if (p.isSet(QStringLiteral("installation"))) {
        QHash<QString, QByteArray> guards;
        if (!sim::LoadGuards(p.value(QStringLiteral("installation")), &guards, &error)) {
            std::fprintf(stderr, "torvane-sim: %s\n", qPrintable(error));
            return 2;
        }
        // Added after the scenario was loaded, so these guards join those the scenario already
        // holds.
        for (auto it = guards.begin(); it != guards.end(); ++it)
            scenario.guards.insert(it.key(), it.value());
    }
    int giveUpAt = 0;
    if (!intOption(p, QStringLiteral("display-give-up"), &giveUpAt))
        return 2;
    // Parsed after the scenario file, so that an identifier given on the command line has the last
    // word.
    if (p.isSet(QStringLiteral("probe-id"))) {
        if (!sim::ParseValue(p.value(QStringLiteral("probe-id")), &scenario.probeAnswerId, 4)) {
            std::fprintf(stderr, "torvane-sim: --probe-id needs up to 4 bytes of hex\n");
            return 2;
        }
    }

    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0) {
        std::perror("torvane-sim: socketpair");
        return 1;
    }
    // Needs the application object made above. Its activated signal is connected further down; a
    // signal byte that arrives earlier waits in the socket until the event loop runs.
    QSocketNotifier signalNotifier(signalPipe[1], QSocketNotifier::Read);
    // Before the link exists: whoever sees the link may signal at once.
    struct sigaction sa = {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    // System calls that a signal interrupts are restarted where the system allows it, instead of
    // failing with EINTR.
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGUSR1, SIGUSR2})
        ::sigaction(sig, &sa, nullptr);

    sim::Simulator s(o);
    s.SetScenario(scenario);
    // One target per --transfer, the first matching branch deciding its kind: raw target, then
    // CANopen node, then display, the last two on the new adapter only. A value that is no number
    // leaves ok false, fails all three tests and ends in the error branch.
    for (const QString &value : p.values(QStringLiteral("transfer"))) {
        bool ok = false;
        const int kind = value.toInt(&ok);
        if (ok && sim::RawTarget::Supports(o.generation, kind)) {
            s.AddTransferTarget(std::make_shared<sim::RawTarget>(o.generation, kind));
        } else if (ok && o.generation == sim::Generation::New && sim::IspNode::Supports(kind)) {
            sim::IspNode::Options n;
            n.makerTag = p.value(QStringLiteral("maker-tag")).toLatin1();
            s.AddTransferTarget(std::make_shared<sim::IspNode>(kind, n));
        } else if (ok && o.generation == sim::Generation::New && kind == 11) {
            const QStringList markers = p.value(QStringLiteral("display-markers")).split(QLatin1Char(','));
            sim::DisplayNode::Options d;
            d.giveUpAtFrame = giveUpAt;
            bool startOk = false, endOk = false;
            // Anything but exactly two parts leaves both flags false, so a missing option and a
            // surplus comma end in the same message as bad hex. Each marker must decode to 8
            // bytes, that is 16 hex digits.
            if (markers.size() == 2) {
                d.startMarker = sim::ParseHex(markers.at(0), &startOk);
                d.endMarker = sim::ParseHex(markers.at(1), &endOk);
            }
            if (!startOk || !endOk || d.startMarker.size() != 8 || d.endMarker.size() != 8) {
                std::fprintf(stderr, "torvane-sim: --transfer 11 needs --display-markers START,END (8 bytes of hex each)\n");
                return 2;
            }
            s.AddTransferTarget(std::make_shared<sim::DisplayNode>(d));
        } else {
            std::fprintf(stderr, "torvane-sim: no transfer target for update kind %s on the %s adapter\n",
                         qPrintable(value), qPrintable(sim::GenerationName(o.generation)));
            return 2;
        }
    }
    // Comes after the targets are added, so they are in place before the first frame can arrive.
    if (!s.Start(&error)) {
        std::fprintf(stderr, "torvane-sim: %s\n", qPrintable(error));
        return 1;
    }

    // Runs in the event loop, not in the signal handler, so it may use the simulator and stdio. It
    // takes one byte per call; if more signals are waiting, the notifier fires again.
    QObject::connect(&signalNotifier, &QSocketNotifier::activated, &app, [&] {
        char c = 0;
        if (::read(signalPipe[1], &c, 1) != 1)
            return;
        if (c == SIGUSR1) {
            s.Unplug();
        } else if (c == SIGUSR2) {
            QString e;
            // A failed replug is only reported; the program runs on and a later SIGUSR2 can try
            // again.
            if (!s.Replug(&e))
                std::fprintf(stderr, "torvane-sim: %s\n", qPrintable(e));
        } else {
            // SIGINT, SIGTERM and SIGHUP end here. quit only makes exec return; the link and the
            // capture are dealt with by Stop afterwards.
            app.quit();
        }
    });

    // The replug timer starts inside the unplug callback, so its time counts from the unplug: with
    // 2000 and 500 the adapter returns about 2500 ms after the loop starts. Without
    // --unplug-after, --replug-after has no effect. The references captured stay valid because
    // main's locals outlive exec.
    if (unplugAfter >= 0) {
        QTimer::singleShot(unplugAfter, &app, [&] {
            s.Unplug();
            if (replugAfter >= 0)
                QTimer::singleShot(replugAfter, &app, [&] { s.Replug(); });
        });
    }

    std::printf("torvane-sim: %s adapter on %s, link %s%s\n", qPrintable(sim::GenerationName(o.generation)),
                qPrintable(s.SlavePath()), qPrintable(o.linkPath),
                scenario.description.isEmpty() ? "" : qPrintable(QStringLiteral(", scenario: ") + scenario.description));
    // Stdout is fully buffered when it goes to a pipe or file; without the flush a script waiting
    // for this line might not see it until the program ends.
    std::fflush(stdout);

    const int rc = app.exec();
    // Called once the loop has ended, while the simulator and the application object both still
    // exist.
    s.Stop();
    return rc;
}
