#pragma once
// The update page's tables: the target kinds with their radios, file filters and version reads,
// the fixed sets of kinds the run consults, the answers the page takes by identifier, the erase
// parameter's device codes and the image layouts. Each reads like the table it comes from; the
// page and the image functions walk them.

#include "Globals.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>
#include <initializer_list>

namespace UpdateTables {

// --- kinds ---------------------------------------------------------------------------------------

// A set of update kinds (0 to 13) as bits.
class KindSet
{
public:
    constexpr KindSet(std::initializer_list<int> kinds)
    {
        for (int k : kinds)
            bits |= quint16(1u << k);
    }
    constexpr bool Has(int kind) const { return kind >= 0 && kind < 16 && (bits >> kind) & 1u; }

private:
    quint16 bits = 0;
};

inline constexpr KindSet WithoutG1G2{1, 4, 5, 6, 7, 8, 9, 10, 12, 13};
inline constexpr KindSet WithoutDeviceVersion{1, 5, 7, 8, 9, 10, 12, 13};
inline constexpr KindSet WithoutVersionComparison{1, 2, 5, 6, 10, 13};
inline constexpr KindSet WithoutLengthCheck{1, 2, 4, 5, 6, 10, 13};
inline constexpr KindSet IspKinds{7, 8, 9, 12};
// What the old adapter's router and command catalogue carry: it has transfer targets for kinds
// 0 to 5 only, and neither in-system programming nor the display update.
inline constexpr KindSet OldAdapterKinds{0, 1, 2, 3, 4, 5};

// Which device answers a version read.
enum class VersionSource { Controller, Battery, SecondBattery, Display, Ble, Adapter };

struct KindRow {
    SelectUpdateType kind;
    const char *radio;          // objectName of the radio; BMSRadio serves kinds 1 and 10 by its label
    const char *filter;         // file filter of the file dialog
    bool versionRow;            // the device-version row is shown
    VersionSource buttonRead;   // what "Read firmware version" reads
    VersionSource runRead;      // what a run reads before the transfer (for the kinds that read one)
    quint8 eraseDevice;         // erase parameter byte 0: the erase identifier of the kind (0: none)
    quint8 eraseSub;            // erase parameter byte 5
    const char *failureText;    // what a failed run of the kind reports
};

// In SelectUpdateType order, one row per kind.
const QVector<KindRow> &Kinds();
const KindRow &Kind(int kind);   // row 0 for a value outside 0..13

// --- file kinds ----------------------------------------------------------------------------------

// What the G1G2 step takes, by the file's extension: a controller that answers the question takes
// the encrypted family, one that does not the plain family.
const QStringList &EncryptedFamily();
const QStringList &PlainFamily();

// The extensions a kind takes: those of its file dialog's filter, both G1G2 families for a kind
// whose run asks that question, and "bin", which every kind takes. In that order, once each.
QStringList ExtensionsTakenBy(int kind);
// True when the kind takes the extension; the Velk display, which goes on with any file once the
// question is answered, takes every one.
bool TakesExtension(int kind, const QString &extension);
// The kinds that name the extension among those they take (the Velk display's any file not
// counted): empty for an extension no kind names.
QList<int> KindsNaming(const QString &extension);

// --- answers -------------------------------------------------------------------------------------

// What a record under an identifier answers.
enum class Answer { None, Probe, G1G2, Version };

struct AnswerRow {
    quint32 ids[2];             // normal form and second form (second controller, second battery)
    Answer answer;
    VersionSource source;       // for versions
    int pairs;                  // version text: character pairs joined by "." (4, the BLE module 3)
    const char *errorText;      // the run's error text once this version answer continues it
};

const QVector<AnswerRow> &Answers();
// The row of an identifier, or null.
const AnswerRow *AnswerOf(quint32 id);
// The version answer row of a source (the adapter has none: its version comes by its own slot).
const AnswerRow *VersionRowOf(VersionSource source);

// Transfer answers, by the byte that carries them: the last identifier byte in the new adapter's
// records (most significant byte first), the first in the old adapter's (its own order). Re-send
// is also the answer to the erase.
enum class TransferAnswer { None, Resend, Next, Finished };
TransferAnswer TransferAnswerOf(const QByteArray &record);

// --- erase parameter -----------------------------------------------------------------------------

struct LayoutRow {
    bool generationR;
    int firstByte;
    int lastByte;
    quint8 code;
    quint8 codeForMcBin;   // the code when the chosen file is a ".mc_bin"
};
const QVector<LayoutRow> &Layouts();

// --- run times -----------------------------------------------------------------------------------

// How long each step of a run waits, in milliseconds.
struct RunTimes {
    int probe = 1000;          // answer to "Initial10FByte"
    int g1g2 = 2000;           // answer to "InitialAskG1G2"
    int version = 3000;        // a device version, the adapter's main code included
    int watch = 15000;         // the erase answer
    // Between two signs of life of a transfer (records, progress, display states): longer than the
    // router's longest wait for an answer (a display may erase or check for a minute), so that the
    // router's own report, with its reason, comes first; this catches what the router cannot see.
    int transferWatch = 65000;
    int wakePause = 200;       // after "InitialMCWakeup"
    int mainCodePause = 10;    // after "InitialRDMainCodeVersion"
    int ispFinishPause = 1000; // before "====Finish====" of in-system programming
    int resendErasePause = 1000;   // before an erase the adapter asked for again
};

} // namespace UpdateTables
