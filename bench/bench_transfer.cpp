// Raw firmware transfer through the real connection code and the simulator's pty: a 256 KiB image
// to the motor controller on the new adapter (32,768 frames of 8 bytes).
//   1. no added delay: frames per second, and the connection worker thread's CPU time per frame
//      (the program's own cost: port, deframer, router, writes);
//   2. every answer delayed as a 500 kbit/s CAN bus behind a 115200-baud serial link would delay it:
//      the measured time against that acknowledgement-driven limit.
// Both count the signals the main window's answer watch would take during the transfer.
// The second run is repeated (--repeats, default 3) in turns with a bare loop that drives the same
// exchanges without the program, whose time is the floor that the simulator and the machine allow.
// Figures only; nothing is asserted. Options: --kib N and --delayed-kib N set the image sizes of the
// two runs (default 256 and 64; --delayed-kib 0 skips the second run).

#include "BaseDispatch.h"
#include "BaseProtocal.h"
#include "Dispatch20.h"
#include "NamedCommand.h"
#include "Globals.h"
#include "InstallSettings.h"
#include "ManageProtocal.h"
#include "RawTarget.h"
#include "Simulator.h"

#include <QCoreApplication>
#include <QFile>
#include <QDir>
#include <QElapsedTimer>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <ctime>
#include <memory>
#include <thread>
#include <vector>
#include <algorithm>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

namespace {

// One exchange per frame: the chunk frame (20 bytes, 10 bits each) over the serial link, the CAN
// frame on the bus (extended identifier, 8 data bytes: 131 bits without stuffing), the target's
// answer on the bus, and the adapter's answer frame over the link.
constexpr double LinkBaud = 115200.0;
constexpr double CanBitRate = 500000.0;
constexpr double SerialFrameUs = 20 * 10 / LinkBaud * 1e6;
constexpr double CanFrameUs = 131 / CanBitRate * 1e6;
constexpr double ExchangeUs = 2 * SerialFrameUs + 2 * CanFrameUs;

double threadCpuUs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1e3;
}

double processCpuUs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1e3;
}

// The worker thread's CPU time, read on that thread; a bounded wait for the answer.
double workerCpuUs(QObject *onWorker)
{
    auto result = std::make_shared<double>(0.0);
    auto done = std::make_shared<QSemaphore>();
    QMetaObject::invokeMethod(onWorker, [result, done] {
        *result = threadCpuUs();
        done->release();
    }, Qt::QueuedConnection);
    done->tryAcquire(1, 5000);
    return *result;
}

QByteArray image(int size)
{
    QByteArray b(size, '\0');
    quint32 x = 7;
    for (int i = 0; i < size; ++i) {
        x = x * 1103515245u + 12345u;
        b[i] = char(x >> 16);
    }
    return b;
}

struct Result {
    int frames = 0;
    double seconds = 0;
    double workerUs = 0;
    double processUs = 0;
    bool passed = false;
    int records = 0;
    int progress = 0;
    int watchSignals = 0;   // the router's signs to the window's answer watch
};

// The floor under any of it on this machine: one side of a bare exchange over a pseudo-terminal
// (wait, read 20 bytes, write 20 bytes), another thread answering at once. The CPU time of the
// waiting side per exchange is what the kernel charges for the pty and the wake-ups alone.
double ptyExchangeFloorUs(int exchanges)
{
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0)
        return -1;
    const int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    if (slave < 0) {
        ::close(master);
        return -1;
    }
    termios t{};
    ::tcgetattr(slave, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(slave, TCSANOW, &t);
    char frame[20] = {};
    std::thread answer([&] {
        char b[64];
        for (int i = 0; i < exchanges; ++i) {
            pollfd p{master, POLLIN, 0};
            ::poll(&p, 1, -1);
            if (::read(master, b, sizeof b) <= 0 || ::write(master, frame, sizeof frame) < 0)
                break;
        }
    });
    const double start = threadCpuUs();
    char b[64];
    for (int i = 0; i < exchanges; ++i) {
        if (::write(slave, frame, sizeof frame) < 0)
            break;
        pollfd p{slave, POLLIN, 0};
        ::poll(&p, 1, -1);
        if (::read(slave, b, sizeof b) <= 0)
            break;
    }
    const double used = threadCpuUs() - start;
    answer.join();
    ::close(slave);
    ::close(master);
    return used / exchanges;
}

// A new-adapter simulator on a link of its own in folder, every answer delayed by delayMs.
sim::Options simulatorOptions(const QString &folder, const QString &link, int delayMs)
{
    sim::Options o;
    o.generation = sim::Generation::New;
    o.linkPath = QDir(folder).filePath(link + QString::number(delayMs));
    o.keepCapture = false;
    o.faults.delayMs = delayMs;
    return o;
}

// The motor controller's raw target, expecting data.
std::shared_ptr<sim::RawTarget> addTarget(sim::Simulator &simulator, const QByteArray &data)
{
    auto target = std::make_shared<sim::RawTarget>(sim::Generation::New, UpdateMotorController);
    target->SetExpectedImage(data);
    simulator.AddTransferTarget(target);
    return target;
}

// One transfer on a fresh simulator and connection; runs the event loop until the target's verdict.
Result transfer(const QString &folder, int bytes, int delayMs)
{
    sim::Simulator simulator(simulatorOptions(folder, QStringLiteral("ttyBench"), delayMs));
    const QByteArray data = image(bytes);
    const auto target = addTarget(simulator, data);
    QString error;
    Result r;
    if (!simulator.Start(&error)) {
        std::fprintf(stderr, "bench_transfer: %s\n", qPrintable(error));
        return r;
    }

    SerialInfoStruct s;
    s.portName = simulator.PortName();
    s.baudRate = 115200;
    s.dataBits = 8;
    s.stopBits = 1;
    s.canBaudCode = QByteArray::fromHex("03");
    SetCurrentSelection(s, s.portName);
    ManageProtocal manager;
    manager.CreateProtocal(ManageProtocal::NewAdapter);
    BaseProtocal *protocal = manager.GetProtocal();
    if (!protocal || !protocal->WaitInitialised(2000))
        return r;
    BaseDispatch *router = protocal->GetDispatch();

    QEventLoop loop;
    QElapsedTimer clock;
    double workerStart = 0, processStart = 0;
    QObject::connect(protocal, &BaseProtocal::PostConnectSuccess, &loop, [&] {
        UpdateTargetKind = UpdateMotorController;
        workerStart = workerCpuUs(protocal);
        processStart = processCpuUs();
        clock.start();
        QMetaObject::invokeMethod(protocal, "WriteByteWithStrOneParameter", Qt::QueuedConnection,
                                  Q_ARG(QString, QStringLiteral("InitialEraserByte")), Q_ARG(QByteArray, QByteArray::fromHex("052001020300")));
        QMetaObject::invokeMethod(router, "GetUpdateByteFromWidget", Qt::QueuedConnection, Q_ARG(QByteArray, data));
    });
    // What the update page takes during a transfer, delivered across threads as in the program:
    // every answer's record, and the progress steps.
    QObject::connect(router, &BaseDispatch::PostToUpdateWidget, &loop, [&r](QByteArray) { ++r.records; });
    QObject::connect(router, &BaseDispatch::PostUpdateDataByteToView, &loop, [&r](bool) { ++r.progress; });
    // And what the main window's answer watch takes.
    QObject::connect(router, &BaseDispatch::PostToConnectStatus, &loop, [&r] { ++r.watchSignals; });
    QObject::connect(router, &BaseDispatch::PostUpdateFinishState, &loop, [&](QByteArray state) {
        r.seconds = double(clock.nsecsElapsed()) / 1e9;
        r.workerUs = workerCpuUs(protocal) - workerStart;
        r.processUs = processCpuUs() - processStart;
        r.passed = state.size() > 1 && state.at(1) == 0x00 && target->Passed();
        loop.quit();
    });
    QTimer::singleShot(600000, &loop, &QEventLoop::quit);
    emit manager.PostConnect(false);
    loop.exec();
    r.frames = target->DataFrames();
    simulator.Stop();
    return r;
}

// The same transfer driven by a bare loop on a blocking descriptor: no event loop, no signals, no
// router; only the program's own frames (the router's chunk frames, the catalogue's erase and
// finish). Its time is what the simulator, the pty and the machine allow; the program's time above
// it is the program's own overhead.
Result bareTransfer(const QString &folder, int bytes, int delayMs)
{
    sim::Simulator simulator(simulatorOptions(folder, QStringLiteral("ttyBare"), delayMs));
    const QByteArray data = image(bytes);
    const auto target = addTarget(simulator, data);
    Result r;
    QString error;
    if (!simulator.Start(&error))
        return r;
    const int fd = ::open(QFile::encodeName(simulator.PortName()).constData(), O_RDWR | O_NOCTTY);
    if (fd < 0)
        return r;
    termios t{};
    ::tcgetattr(fd, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(fd, TCSANOW, &t);

    UpdateTargetKind = UpdateMotorController;
    Dispatch20 router(nullptr, nullptr);
    QList<QByteArray> frames;
    for (int p = 0; p < data.size(); p += 8)
        frames.append(router.CreateChunkFrame(data.mid(p, 8)));
    const QByteArray erase = BuildFrameByMethod(QStringLiteral("InitialEraserByte20"), QByteArray::fromHex("052001020300"));
    const QByteArray finish = BuildFrameByMethod(QStringLiteral("InitialFinishUpdate20"));

    QElapsedTimer clock;
    clock.start();
    const double cpu0 = threadCpuUs();
    const auto send = [fd](const QByteArray &f) { return ::write(fd, f.constData(), size_t(f.size())) == f.size(); };
    send(erase);
    QByteArray buffer;
    int next = 0;
    bool done = false;
    while (!done && clock.elapsed() < 600000) {
        char b[256];
        const ssize_t n = ::read(fd, b, sizeof b);
        if (n <= 0)
            break;
        buffer.append(b, int(n));
        while (buffer.size() >= 20) {
            const QByteArray f = buffer.left(20);
            buffer.remove(0, 20);
            if (quint8(f[1]) != 0x11 || f[6] != 0)
                continue;
            const quint8 last = quint8(f[7]);
            if (last == 0x06) {          // re-send (the erase's answer fetches the first frame)
                send(next < frames.size() ? frames.at(next) : finish);
            } else if (last == 0x08) {   // next
                ++next;
                send(next < frames.size() ? frames.at(next) : finish);
            } else if (last == 0x0A) {   // finished
                r.passed = f.size() > 9 && f[9] == 0x00 && target->Passed();
                done = true;
            }
        }
    }
    r.seconds = double(clock.nsecsElapsed()) / 1e9;
    r.workerUs = threadCpuUs() - cpu0;
    r.frames = target->DataFrames();
    ::close(fd);
    simulator.Stop();
    return r;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const auto option = [&args](const char *name, int fallback) {
        const int at = args.indexOf(QLatin1String(name));
        return at >= 0 && at + 1 < args.size() ? qMax(0, args.at(at + 1).toInt()) : fallback;
    };
    const int fastKib = qMax(1, option("--kib", 256));
    const int delayedKib = option("--delayed-kib", 64);
    const int repeats = qMax(1, option("--repeats", 3));

    QTemporaryDir dir;
    if (!dir.isValid() || !QDir::setCurrent(dir.path()))
        return 1;
    QFile ini(dir.filePath(QStringLiteral("torvane.ini")));
    if (!ini.open(QIODevice::WriteOnly))
        return 1;
    ini.write("[guards]\nmaker_tag=BNCH\n");
    ini.close();
    InstallSettings::Instance().Load(ini.fileName());

    const Result fast = transfer(dir.path(), fastKib * 1024, 0);
    std::printf("raw transfer, new adapter, %d KiB, no added delay\n", fastKib);
    std::printf("  frames %d, %s, %.3f s\n", fast.frames, fast.passed ? "image verified" : "FAILED", fast.seconds);
    std::printf("  %.0f frames/s, %.1f us per frame\n", fast.frames / fast.seconds, fast.seconds * 1e6 / fast.frames);
    std::printf("  worker thread CPU %.2f us per frame (whole process, simulator included: %.2f us)\n",
                fast.workerUs / fast.frames, fast.processUs / fast.frames);
    std::printf("  page records %d, progress steps %d, answer-watch signals %d\n", fast.records, fast.progress,
                fast.watchSignals);
    std::printf("  for comparison, one side of a bare pty exchange: %.2f us CPU\n", ptyExchangeFloorUs(20000));

    if (delayedKib == 0)
        return fast.passed ? 0 : 1;
    const int delayMs = int(ExchangeUs / 1000.0 + 0.5);
    std::printf("raw transfer, new adapter, %d KiB, answers delayed as 500 kbit/s CAN behind 115200 baud\n", delayedKib);
    std::printf("  exchange per frame %.0f us (link 2 x %.0f us, bus 2 x %.0f us); simulator delay %d ms per answer\n",
                ExchangeUs, SerialFrameUs, CanFrameUs, delayMs);
    // The program and the bare loop in turns, so that both see the same machine.
    std::vector<double> programRatios, bareRatios, workerUs;
    bool allPassed = fast.passed;
    for (int i = 0; i < repeats; ++i) {
        const Result slow = transfer(dir.path(), delayedKib * 1024, delayMs);
        const Result bare = bareTransfer(dir.path(), delayedKib * 1024, delayMs);
        const double limit = slow.frames * ExchangeUs / 1e6;
        allPassed = allPassed && slow.passed && bare.passed;
        programRatios.push_back(slow.seconds / limit);
        bareRatios.push_back(bare.seconds / limit);
        workerUs.push_back(slow.workerUs / qMax(1, slow.frames));
        std::printf("  run %d: program %s, %.3f s, ratio %.3f, worker CPU %.2f us per frame, answer-watch signals %d; "
                    "bare loop %s, %.3f s, ratio %.3f\n",
                    i + 1, slow.passed ? "verified" : "FAILED", slow.seconds, slow.seconds / limit, workerUs.back(),
                    slow.watchSignals, bare.passed ? "verified" : "FAILED", bare.seconds, bare.seconds / limit);
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    std::printf("  median ratio to the acknowledgement-driven limit: program %.3f, bare loop %.3f (the floor the\n"
                "  simulator's timers, the pty and this machine allow); the program's own share %.1f %% of the limit\n",
                median(programRatios), median(bareRatios), 100.0 * (median(programRatios) - median(bareRatios)));
    return allPassed ? 0 : 1;
}
