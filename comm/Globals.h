#pragma once
// Process-wide values.
//
// The three connection values are shared by the GUI, worker and scanner threads: they are read and
// written under one lock, always as whole values. The flags read across threads are atomics. The
// remaining plain values are set on the GUI thread at start-up and only read afterwards.

#include "SerialInfoStruct.h"

#include <QString>
#include <atomic>

// Update target kinds.
enum SelectUpdateType : qint32 {
    UpdateMotorController = 0,
    UpdateBattery = 1,
    UpdateDongle = 2,
    UpdateBle = 3,
    UpdateDisplay = 4,
    UpdateOther = 5,
    UpdateQ4Q = 6,
    UpdateIspK9 = 7,
    UpdateIsp2 = 8,
    UpdateIspK47 = 9,
    UpdateBatteryOld = 10,
    UpdateVelkDisplay = 11,
    UpdateIspPask = 12,
    UpdateSecondBattery = 13,
};
Q_DECLARE_METATYPE(SelectUpdateType)

// --- under the connection lock -------------------------------------------------------------
SerialInfoStruct CurrentSerialSetting();
void SetCurrentSerialSetting(const SerialInfoStruct &s);
QString CurrentPortName();                 // "-1" until a port is chosen
void SetCurrentPortName(const QString &name);
QString CurrentCanBaudText();              // "UnKnow" until known
void SetCurrentCanBaudText(const QString &text);

// Sets the settings and the chosen port name in one step (the dialog's Apply).
void SetCurrentSelection(const SerialInfoStruct &s, const QString &portName);
// Takes settings loaded from "serial.dat" as current (port name from the record, bit-rate label),
// but only while no port has been chosen ("-1"): an Apply that came in meanwhile wins.
bool AdoptStoredSetting(const SerialInfoStruct &s, const QString &canBaudText);

// Snapshot of all three, taken under the lock in one go.
struct ConnectionSnapshot {
    SerialInfoStruct setting;
    QString portName;
    QString canBaudText;
};
ConnectionSnapshot CurrentConnection();

// Runs fn with the connection lock held (for read-modify-write sequences such as saving
// "serial.dat" from one thread at a time). fn must not call the accessors above.
template <typename Fn> void WithConnectionLock(Fn &&fn);

// --- atomics -----------------------------------------------------------------------------------
extern std::atomic<bool> AdapterPortFilter;
extern std::atomic<bool> BravikMode;
extern std::atomic<int> UpdateTargetKind;
extern std::atomic<bool> UpdatePageReplyPending;
// The update page's run under way, numbered from 1; 0 while none runs. A router writes frames of a
// transfer only while the number it was handed the image under is still current, so that a run the
// page has ended sends nothing more, whatever the device answers later.
extern std::atomic<quint32> UpdateRunNumber;

// --- GUI-thread values, set at start-up ----------------------------------------------------------
extern int PermissionLevel;
extern QString ProductName;
extern int DebugLogLevel;   // written through SetDebugLogLevel (ByteHelpers.h)
extern bool ControllerGenerationR;

// The edition: the second "_"-separated part of ProductName (empty parts kept, exact case). False
// when the name has a single part. The edition "VELK" switches on that edition's tables.
bool ProductEdition(QString *edition);
bool IsVelkEdition();

// Restores every process-wide value to its initial state (tests).
void ResetProcessValues();

// --- implementation detail -------------------------------------------------------------------
#include <QMutex>
QMutex &ConnectionLock();
template <typename Fn> void WithConnectionLock(Fn &&fn)
{
    QMutexLocker locker(&ConnectionLock());
    fn();
}
