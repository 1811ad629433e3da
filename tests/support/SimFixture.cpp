/*
 * Runs the simulated device for a test, gives the test a serial port to reach it, and checks the
 * pace of recorded commands. Construction starts the simulator behind a link in a temporary folder
 * and then gives it its scenario; a failure is kept as text in error_ rather than thrown. Captured
 * frames are decoded and filtered down to bus commands, and the two comparisons hold such a list
 * against the wanted one: count and identifiers first, gaps after. Their result is empty on
 * agreement and otherwise describes the first difference.
 */
#include "SimFixture.h"

#include <QDebug>
#include <QDeadlineTimer>
#include <QtTest>

namespace testsupport {

namespace {
// Shared by the fixtures of one process and raised before use: in process 4711 the first link is
// ttyTorvaneSim4711_1, the next ttyTorvaneSim4711_2.
int instanceCounter = 0;
} // namespace

SimFixture::SimFixture(sim::Generation generation, const sim::Scenario &scenario, const sim::Faults &faults)
{
    start(generation, faults);
    // Must follow start, which creates the simulator object.
    simulator->SetScenario(scenario);
}

SimFixture::SimFixture(sim::Generation generation, const QString &scenarioFile, const sim::Faults &faults)
{
    start(generation, faults);
    QString e;
    // The scenario is loaded even after a failed start, but the start's message is kept, being the
    // earlier cause.
    if (!simulator->LoadScenario(scenarioFile, &e) && error_.isEmpty())
        error_ = e;
}

void SimFixture::start(sim::Generation generation, const sim::Faults &faults)
{
    sim::Options o;
    o.generation = generation;
    o.faults = faults;
    // QSerialPort's lock file is named after the port's file name: keep names unique per process.
    o.linkPath = dir.filePath(QStringLiteral("ttyTorvaneSim%1_%2").arg(QCoreApplication::applicationPid()).arg(++instanceCounter));
    // Made even when the folder is invalid, so that the destructor and the other methods have an
    // object to call.
    simulator = std::make_unique<sim::Simulator>(o);
    // Without a folder Start is not tried. Start may write its own reason into error_; the general
    // text is used only when it left none.
    if (!dir.isValid())
        error_ = QStringLiteral("no temporary folder for the simulator's link");
    else if (!simulator->Start(&error_) && error_.isEmpty())
        error_ = QStringLiteral("the simulator did not start");
}

SimFixture::~SimFixture()
{
    simulator->Stop();
}

QString SimFixture::portName() const { return simulator->PortName(); }

std::unique_ptr<QSerialPort> SimFixture::OpenPort(QString *error) const
{
    auto port = std::make_unique<QSerialPort>(portName());
    port->setBaudRate(QSerialPort::Baud115200);
    port->setDataBits(QSerialPort::Data8);
    port->setParity(QSerialPort::NoParity);
    port->setStopBits(QSerialPort::OneStop);
    port->setFlowControl(QSerialPort::NoFlowControl);
    // On failure the caller gets null, with the reason in error if one was passed; on success the
    // caller owns the open port.
    if (!port->open(QIODevice::ReadWrite)) {
        if (error)
            *error = port->errorString();
        return nullptr;
    }
    return port;
}

bool SimFixture::Send(QSerialPort &port, const QByteArray &bytes)
{
    if (port.write(bytes) != bytes.size())
        return false;
    // One second for the whole buffer, not for each wait: every round gets only what is left of
    // it.
    QDeadlineTimer deadline(1000);
    while (port.bytesToWrite() > 0) {
        if (!port.waitForBytesWritten(int(deadline.remainingTime())))
            return false;
    }
    return true;
}

// Returns fewer than count bytes when time runs out. It never reads more, so surplus bytes stay in
// the port for the next read: with count 10 and 6 bytes in, the next read asks for at most 4.
QByteArray SimFixture::Receive(QSerialPort &port, int count, int timeoutMs)
{
    QByteArray got = port.read(count);
    QDeadlineTimer deadline(timeoutMs);
    while (got.size() < count && !deadline.hasExpired()) {
        // Waits only when nothing is buffered. The lower limit of 1 ms covers a deadline that
        // passes between the loop's check and this call.
        if (port.bytesAvailable() == 0 && !port.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
            break;
        got += port.read(count - got.size());
    }
    return got;
}

QByteArray SimFixture::ReceiveFor(QSerialPort &port, int ms)
{
    QByteArray got = port.readAll();
    QDeadlineTimer deadline(ms);
    // Silence does not end the loop, nor does arriving data: the full time is used, so that late
    // bytes are caught too.
    while (!deadline.hasExpired()) {
        if (port.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
            got += port.readAll();
    }
    return got + port.readAll();
}

QByteArray SimFixture::ReceiveAndSettle(QSerialPort &port, int count, int timeoutMs, int settleMs)
{
    QByteArray got = Receive(port, count, timeoutMs);
    // Collects what comes after the expected bytes, so a test comparing the whole result also
    // notices an answer too many.
    got += ReceiveFor(port, settleMs);
    return got;
}

bool SimFixture::WaitForCapture(sim::CaptureKind kind, int count, int timeoutMs)
{
    // The event loop keeps running meanwhile. The limit applies to the total that Count reports,
    // not to what is added during the wait.
    return QTest::qWaitFor([&] { return simulator->Count(kind) >= count; }, timeoutMs);
}

QList<sim::WireFrame> SimFixture::BusCommands() const
{
    QList<sim::WireFrame> out;
    for (const QByteArray &raw : simulator->Frames(sim::CaptureKind::Received)) {
        const sim::WireFrame w = sim::Decode(simulator->generation(), raw);
        if (w.command == 0x10)
            out << w;
    }
    return out;
}

QList<SimFixture::TimedFrame> SimFixture::BusCommandsTimed() const
{
    QList<TimedFrame> out;
    for (const sim::CaptureEntry &e : simulator->CaptureEntries()) {
        if (e.kind != sim::CaptureKind::Received)
            continue;
        const sim::WireFrame w = sim::Decode(simulator->generation(), e.bytes);
        // The look time goes along for the upper bound on gaps; queued is false, since being kept
        // back is noted only on the writing side.
        if (w.command == 0x10)
            out << TimedFrame{e.usec, w, e.lookedUsec, false};
    }
    return out;
}

namespace {
using TimedFrame = SimFixture::TimedFrame;
using Paced = SimFixture::Paced;

QString Ms(qint64 usec) { return QString::number(double(usec) / 1000.0, 'f', 2); }

// "id (+gap ms), ..." from `from` on; with bounds, the device's "at most" after each gap.
QString Listing(const QList<TimedFrame> &frames, int from, bool bounds)
{
    QStringList seen;
    for (int i = from; i < frames.size(); ++i) {
        // At least three hex digits, zero-padded: 0x5A is listed as 05a.
        QString entry = QStringLiteral("%1").arg(frames.at(i).frame.id, 3, 16, QLatin1Char('0'));
        if (frames.at(i).queued)
            entry += QStringLiteral(" queued");
        if (i + 1 < frames.size()) {
            entry += QStringLiteral(" (+%1 ms").arg(Ms(frames.at(i + 1).usec - frames.at(i).usec));
            // Measured from the look time instead of the arrival. With a look at 4000, arrival at
            // 10000 and the next arrival at 30000 microseconds, the gap is listed as 20.00 ms, at
            // most 26.00. A negative look time means there is none.
            if (bounds && frames.at(i).lookedUsec >= 0)
                entry += QStringLiteral(", at most %1").arg(Ms(frames.at(i + 1).usec - frames.at(i).lookedUsec));
            entry += QLatin1Char(')');
        }
        seen << entry;
    }
    return QStringLiteral("seen: ") + seen.join(QStringLiteral(", "));
}

// The count and the identifiers; empty when they agree.
QString CompareOrder(const QList<TimedFrame> &frames, int from, const QList<Paced> &wanted, const QString &all)
{
    // Checked first, because the loops here and in the callers index from + i for each wanted
    // command. Surplus commands fail as well, so ComparePacedEachStep cuts its lists before
    // comparing.
    if (frames.size() - from != wanted.size())
        return QStringLiteral("%1 commands, %2 wanted; %3").arg(frames.size() - from).arg(wanted.size()).arg(all);
    for (int i = 0; i < wanted.size(); ++i) {
        const quint32 id = frames.at(from + i).frame.id;
        if (id != wanted.at(i).id)
            return QStringLiteral("command %1 is 0x%2, 0x%3 wanted; %4").arg(i).arg(id, 0, 16).arg(wanted.at(i).id, 0, 16).arg(all);
    }
    return QString();
}
} // namespace

QString SimFixture::ComparePaced(const QList<TimedFrame> &frames, int from, const QList<Paced> &wanted)
{
    // Built up front so that every failure message can show the whole sequence.
    const QString all = Listing(frames, from, false);
    const QString order = CompareOrder(frames, from, wanted, all);
    if (!order.isEmpty())
        return order;
    for (int i = 0; i < wanted.size(); ++i) {
        const TimedFrame &got = frames.at(from + i);
        // Checked for the last command too, although no gap follows it: its recorded time is not
        // when it went out, so the gap before it would be unreliable as well.
        if (got.queued)
            return QStringLiteral("command %1 (0x%2) was kept back by the port: when it went out is not known; %3")
                .arg(i)
                .arg(got.frame.id, 0, 16)
                .arg(all);
        if (i + 1 < wanted.size()) {
            const qint64 gap = frames.at(from + i + 1).usec - got.usec;
            // Only a lower limit, with no tolerance: for 50 ms wanted, 49990 microseconds fail,
            // while 50000 or any longer gap pass. The last command's gapAfterMs is not looked at.
            if (gap < qint64(wanted.at(i).gapAfterMs) * 1000)
                return QStringLiteral("the gap after command %1 (0x%2) is %3 ms, at least %4 ms wanted; %5")
                    .arg(i)
                    .arg(got.frame.id, 0, 16)
                    .arg(Ms(gap))
                    .arg(wanted.at(i).gapAfterMs)
                    .arg(all);
        }
    }
    return QString();
}

QString SimFixture::ComparePacedAtDevice(const QList<TimedFrame> &received, int from, const QList<Paced> &wanted)
{
    const QString all = Listing(received, from, true);
    const QString order = CompareOrder(received, from, wanted, all);
    if (!order.isEmpty())
        return order;
    for (int i = 0; i + 1 < wanted.size(); ++i) {
        const TimedFrame &got = received.at(from + i);
        // Without a look time there is no upper bound to judge by, so this gap is passed over.
        if (got.lookedUsec < 0)
            continue;
        const qint64 atMost = received.at(from + i + 1).usec - got.lookedUsec;
        // Fails only when even the upper bound is below half the wanted gap, because delays on the
        // way can bring two frames closer together. For 50 ms wanted, 25 ms still pass and 24.9
        // fail; the exact check is ComparePaced on the port's record.
        if (2 * atMost < qint64(wanted.at(i).gapAfterMs) * 1000)
            return QStringLiteral("the gap after command %1 (0x%2) was at most %3 ms at the device, at least %4 ms wanted; %5")
                .arg(i)
                .arg(got.frame.id, 0, 16)
                .arg(Ms(atMost))
                .arg(wanted.at(i).gapAfterMs)
                .arg(all);
    }
    return QString();
}

void SimFixture::PrintCapture() const
{
    for (const QString &line : simulator->CaptureLines())
        qInfo().noquote() << line;
}

QString SimFixture::DemoScenarioPath()
{
    // The macro has to be a string literal, as it is joined to the file name at compile time.
    return QStringLiteral(TORVANE_SIM_SCENARIOS "/demo.json");
}

} // namespace testsupport
