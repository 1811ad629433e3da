#include "BaseProtocal.h"

#include "BaseDispatch.h"
#include "ByteHelpers.h"
#include "Globals.h"
#include "Resolve.h"
#include "SerialSettings.h"
#include "WriteByteUnit.h"

#include <QMutex>
#include <QSerialPort>
#include <QTimer>

#include <atomic>
#include <chrono>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <unistd.h>
#endif

namespace {
// The write record: off unless a test keeps it, so that a write costs one atomic load.
std::atomic<int> writeRecordKeepers{0};
QMutex writeRecordLock;
QList<BaseProtocal::WrittenFrame> writeRecord;
} // namespace

void BaseProtocal::KeepWriteRecord(bool on)
{
    QMutexLocker l(&writeRecordLock);
    const int keepers = writeRecordKeepers.load();
    if (!on && keepers == 0)
        return;
    writeRecordKeepers.store(keepers + (on ? 1 : -1));
    if (keepers + (on ? 0 : -1) == 0)
        writeRecord.clear();
}

QList<BaseProtocal::WrittenFrame> BaseProtocal::WriteRecord()
{
    QMutexLocker l(&writeRecordLock);
    return writeRecord;
}

BaseProtocal::BaseProtocal(QString n, QObject *parent) : QObject(parent), name(std::move(n))
{
    RegisterBaseContentWidgetsMetaType();
}

BaseProtocal::~BaseProtocal()
{
    for (WriteByteUnit *unit : qAsConst(units)) {
        unit->Stop();
        delete unit;
    }
    units.clear();
}

bool BaseProtocal::WaitInitialised(int timeoutMs)
{
    if (!initialised.tryAcquire(1, timeoutMs))
        return false;
    initialised.release();   // later waits pass at once
    return true;
}

void BaseProtocal::InitialWith(BaseResolve *r, BaseDispatch *d)
{
    port = new QSerialPort(this);
    resolve = r;
    dispatch = d;
    connect(resolve, &BaseResolve::PostToDispatch, dispatch, &BaseDispatch::GetResolve);
    connect(dispatch, &BaseDispatch::PostCancleCaculateProtocalTimeOut, this, &BaseProtocal::CancelCaculateProtocalTime);
    protocolTimer = new QTimer(this);
    protocolTimer->setSingleShot(true);
    connect(protocolTimer, &QTimer::timeout, this, &BaseProtocal::GetProtocalTimeOut);
    initialised.release();
    emit PostInitialFinished();
}

bool BaseProtocal::OpenWithCurrentSettings(QString (*canBaudLabel)(const QString &code))
{
    if (!port)
        return false;
    port->close();

    if (CurrentPortName() == QLatin1String("-1")) {
        const LoadedSerialSetting stored = LoadSerialSetting();
        if (stored.read)
            AdoptStoredSetting(stored.setting, canBaudLabel(ByteArrayToHexString(stored.setting.canBaudCode, false)));
    }

    const SerialInfoStruct s = CurrentSerialSetting();
    port->setPortName(s.portName);
    port->setBaudRate(s.baudRate, QSerialPort::AllDirections);
    port->setDataBits(QSerialPort::DataBits(s.dataBits));
    port->setParity(QSerialPort::Parity(s.parity));
    port->setFlowControl(QSerialPort::FlowControl(s.flowControl));
    port->setStopBits(QSerialPort::StopBits(s.stopBits));
    if (!port->open(QIODevice::ReadWrite)) {
        emit PostPortNotOpened(PortNotOpenedText(s.portName, port->errorString()));
        emit PostConnectError();
        return false;
    }
    framedSinceOpen = false;
    probeRanOut = false;
    QString reason;
    if (!SaveSerialSetting(CurrentSerialSetting(), &reason))
        emit PostSettingsNotSaved(SerialSettingNotSavedText(reason));
    emit PostConnectSuccess();
    return true;
}

void BaseProtocal::ReadPortIntoResolve()
{
    if (!port || !resolve)
        return;
    const QByteArray bytes = port->readAll();
    if (framedSinceOpen) {
        resolve->GetRecvByte(bytes);
        return;
    }
    const quint64 before = resolve->FramesFound();
    resolve->GetRecvByte(bytes);
    framedSinceOpen = resolve->FramesFound() != before;
    if (framedSinceOpen || bytes.isEmpty())
        return;
    emit PostUnframedBytes(bytes.size());
    SeeUnframed(bytes);
}

void BaseProtocal::SeeUnframed(const QByteArray &) {}

void BaseProtocal::WriteToPort(const QByteArray &bytes, bool flush)
{
    if (!port)
        return;
    if (!held.isEmpty() || (clock.isValid() && clock.nsecsElapsed() < nextWriteNs)) {
        held.append({bytes, flush, 0, runOfWrite});
        WriteHeld();
        return;
    }
    WriteNow(bytes, flush);
}

void BaseProtocal::WriteRunFrame(QByteArray frame, quint32 run)
{
    runOfWrite = run;
    WriteByte(frame);
    runOfWrite = 0;
}

void BaseProtocal::KeepGap(int ms)
{
    if (ms <= 0)
        return;
    // Gaps with no frame written between them follow one another (a wait after a command's own
    // gap, or a command this adapter keeps off the bus): they add up.
    if (!held.isEmpty()) {
        held.last().gapAfterMs += ms;
        return;
    }
    if (clock.isValid())
        nextWriteNs = qMax(nextWriteNs, lastWriteNs) + qint64(ms) * 1000000;
}

void BaseProtocal::WriteHeld()
{
    while (!held.isEmpty()) {
        const qint64 wait = nextWriteNs - clock.nsecsElapsed();
        if (wait > 0) {
            if (!gapTimer) {
                gapTimer = new QTimer(this);
                gapTimer->setSingleShot(true);
                gapTimer->setTimerType(Qt::PreciseTimer);
                connect(gapTimer, &QTimer::timeout, this, &BaseProtocal::WriteHeld);
            }
            // Whole milliseconds, rounded up: the gap is a lower bound.
            gapTimer->start(int((wait + 999999) / 1000000));
            return;
        }
        const HeldWrite next = held.takeFirst();
        // The run ended while its frame waited for the gap: the device gets nothing more of it.
        if (next.run != 0 && next.run != UpdateRunNumber)
            continue;
        WriteNow(next.bytes, next.flush);
        nextWriteNs = lastWriteNs + qint64(next.gapAfterMs) * 1000000;
    }
}

void BaseProtocal::WriteNow(const QByteArray &bytes, bool flush)
{
    if (!clock.isValid())
        clock.start();
    // The gap after a frame counts from when its bytes are in the descriptor: this thread losing the
    // processor in the middle of a write then cannot shorten the gap that the device sees.
    const auto written = [&](bool queued) {
        if (writeRecordKeepers.load(std::memory_order_relaxed) > 0) {
            const qint64 ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                  std::chrono::steady_clock::now().time_since_epoch()).count();
            QMutexLocker l(&writeRecordLock);
            writeRecord.append({ns, bytes, queued});
        }
        lastWriteNs = clock.nsecsElapsed();
    };
    qint64 done = 0;
#ifdef Q_OS_UNIX
    // While QSerialPort holds nothing back, the bytes go straight to its descriptor: QSerialPort
    // would arm and disarm its write notifier for every frame, and each of those wakes this thread's
    // event loop once more (a transfer writes one frame per answer). What the descriptor does not
    // take, and any error, goes on through QSerialPort, which keeps the order and reports the error.
    if (port->isOpen() && port->handle() >= 0 && port->bytesToWrite() == 0) {
        while (done < bytes.size()) {
            const ssize_t n = ::write(port->handle(), bytes.constData() + done, size_t(bytes.size() - done));
            if (n > 0)
                done += n;
            else if (n < 0 && errno == EINTR)
                continue;
            else
                break;
        }
        if (done == bytes.size())
            return written(false);
    }
#endif
    port->write(bytes.constData() + done, bytes.size() - done);
    if (flush)
        port->flush();
    written(true);
}

void BaseProtocal::DisConnect()
{
    RemoveAllByteUnit();
    DropHeldWrites();
    // A probe window still open would otherwise switch generations and reopen the port.
    if (protocolTimer)
        protocolTimer->stop();
    if (port)
        port->close();
    emit PostConnectError();
}

void BaseProtocal::GetProtocalTimeOut()
{
    protocolTimer->stop();
    probeRanOut = true;
    emit PostToChangeProtocal();
}

void BaseProtocal::CancelCaculateProtocalTime()
{
    if (protocolTimer)
        protocolTimer->stop();
    // Answered after its window, while this port is still open: the switch has been asked for.
    if (probeRanOut) {
        probeRanOut = false;
        emit PostProbeAnsweredLate();
    }
}

WriteByteUnit *BaseProtocal::FindUnit(const QString &n, BaseContentWidgets *widget) const
{
    const QString page = PageNameOf(widget);
    for (WriteByteUnit *unit : units)
        if (unit->GetName() == n && PageNameOf(unit->GetWidget()) == page)
            return unit;
    return nullptr;
}

void BaseProtocal::AppendByteUnit(QString n, BaseContentWidgets *widget, int interval)
{
    if (FindUnit(n, widget))
        return;
    auto *unit = new WriteByteUnit(n, widget, this);
    unit->SetInterval(interval);
    units.append(unit);
}

void BaseProtocal::StartByteUnit(QString n, BaseContentWidgets *widget)
{
    if (WriteByteUnit *unit = FindUnit(n, widget)) {
        WriteDebugLog(1, unit->GetName());
        unit->Start();
    }
}

void BaseProtocal::StopByteUnit(QString n, BaseContentWidgets *widget)
{
    if (WriteByteUnit *unit = FindUnit(n, widget))
        unit->Stop();
}

void BaseProtocal::StopAllByteUnitWithWidget(BaseContentWidgets *widget)
{
    // Only the first unit of the page stops; its other units keep running.
    const QString page = PageNameOf(widget);
    for (WriteByteUnit *unit : qAsConst(units)) {
        if (PageNameOf(unit->GetWidget()) == page) {
            unit->Stop();
            return;
        }
    }
}

void BaseProtocal::ChangeByteUnitInterval(QString n, BaseContentWidgets *widget, int interval)
{
    if (WriteByteUnit *unit = FindUnit(n, widget))
        unit->SetInterval(interval);
}

void BaseProtocal::RemoveByteUnitAt(QString n, BaseContentWidgets *widget)
{
    if (WriteByteUnit *unit = FindUnit(n, widget)) {
        unit->Stop();
        units.removeOne(unit);
        unit->deleteLater();
    }
}

void BaseProtocal::RemoveAllByteUnit()
{
    for (WriteByteUnit *unit : qAsConst(units)) {
        unit->Stop();
        unit->deleteLater();
    }
    units.clear();
}

void BaseProtocal::DropHeldWrites()
{
    held.clear();
    if (gapTimer)
        gapTimer->stop();
}

void BaseProtocal::ReleaseProtocal()
{
    DropHeldWrites();
    // The thread ends: the port is let go at once, so that the next protocol object can open it.
    if (protocolTimer)
        protocolTimer->stop();
    if (port)
        port->close();
}
