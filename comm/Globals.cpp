/*
 * Holds the process-wide values and guards the connection settings, port name and bit-rate label
 * with one mutex. Accessors copy values in or out under that lock, so no reference to the shared
 * data leaves this code. Functions that touch several of the values do so under a single hold,
 * which keeps them consistent with each other. The other values are atomics or plain globals
 * outside the lock.
 */
#include "Globals.h"

#include "ByteHelpers.h"

#include <QMutexLocker>
#include <QStringList>

namespace {
struct ConnectionValues {
    SerialInfoStruct setting;
    QString portName = QStringLiteral("-1");
    QString canBaudText = QStringLiteral("UnKnow");
};

ConnectionValues &values()
{
    // Built on first use, so it does not depend on the initialisation order of other globals. The
    // reference may be used only while ConnectionLock is held.
    static ConnectionValues v;
    return v;
}
} // namespace

QMutex &ConnectionLock()
{
    static QMutex lock;
    return lock;
}

SerialInfoStruct CurrentSerialSetting()
{
    QMutexLocker l(&ConnectionLock());
    return values().setting;
}

void SetCurrentSerialSetting(const SerialInfoStruct &s)
{
    QMutexLocker l(&ConnectionLock());
    values().setting = s;
}

QString CurrentPortName()
{
    QMutexLocker l(&ConnectionLock());
    return values().portName;
}

void SetCurrentPortName(const QString &name)
{
    QMutexLocker l(&ConnectionLock());
    values().portName = name;
}

QString CurrentCanBaudText()
{
    QMutexLocker l(&ConnectionLock());
    return values().canBaudText;
}

void SetCurrentCanBaudText(const QString &text)
{
    QMutexLocker l(&ConnectionLock());
    values().canBaudText = text;
}

void SetCurrentSelection(const SerialInfoStruct &s, const QString &portName)
{
    QMutexLocker l(&ConnectionLock());
    values().setting = s;
    values().portName = portName;
}

bool AdoptStoredSetting(const SerialInfoStruct &s, const QString &canBaudText)
{
    QMutexLocker l(&ConnectionLock());
    ConnectionValues &v = values();
    // The test and the writes share one hold of the lock, so no selection can slip in between.
    // With "COM3" already chosen, nothing changes and the result is false.
    if (v.portName != QLatin1String("-1"))
        return false;
    v.setting = s;
    v.portName = s.portName;
    v.canBaudText = canBaudText;
    return true;
}

ConnectionSnapshot CurrentConnection()
{
    QMutexLocker l(&ConnectionLock());
    const ConnectionValues &v = values();
    return {v.setting, v.portName, v.canBaudText};
}

std::atomic<bool> AdapterPortFilter{false};
std::atomic<bool> BravikMode{false};
std::atomic<int> UpdateTargetKind{0};
std::atomic<bool> UpdatePageReplyPending{false};
std::atomic<quint32> UpdateRunNumber{0};

int PermissionLevel = 1;
QString ProductName = QStringLiteral("Torvane");
int DebugLogLevel = -1;
bool ControllerGenerationR = false;

bool ProductEdition(QString *edition)
{
    // "Torvane_VELK_2" gives the edition "VELK"; "Torvane_" gives an empty edition and still
    // returns true; "Torvane" has one part and returns false.
    const QStringList parts = ProductName.split(QLatin1Char('_'), Qt::KeepEmptyParts, Qt::CaseSensitive);
    if (parts.size() < 2)
        return false;
    if (edition)
        *edition = parts.at(1);
    return true;
}

bool IsVelkEdition()
{
    QString edition;
    return ProductEdition(&edition) && edition == QLatin1String("VELK");
}

void ResetProcessValues()
{
    {
        QMutexLocker l(&ConnectionLock());
        // Assigning a fresh struct brings back the member defaults, including "-1", which lets
        // AdoptStoredSetting take a record again.
        values() = ConnectionValues();
    }
    AdapterPortFilter = false;
    BravikMode = false;
    UpdateTargetKind = 0;
    UpdatePageReplyPending = false;
    UpdateRunNumber = 0;
    PermissionLevel = 1;
    ProductName = QStringLiteral("Torvane");
    SetDebugLogLevel(-1);
    ControllerGenerationR = false;
}
