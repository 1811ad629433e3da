#pragma once
// The data of the Bike assistance page, one table per idea, each row reading like the design's
// table it comes from: which answer does what, which commands each read sends, the limits of every
// edit, how answers become edit texts, how write payloads are built from edit texts, and the JSON
// keys of section "B". BikeAssistanceWidget walks these tables.

#include <QByteArray>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <optional>

namespace AssistanceTables {

inline constexpr int ModeCount = 5;
// A filled mode-cache entry: mode number, speed point 1, speed point 2, zone gains 1 to 3.
inline constexpr int ModeCacheLength = 6;

// ---- answers --------------------------------------------------------------------------------------
enum class Reply {
    SpeedLimit,          // emit the bike's speed limit to the editor
    TorqueTune,          // the editor's curve
    BasicMode,           // one mode's cache entry and speed limit
    Fields,              // edit texts from the field table
    MaxPhaseCurrent,     // bounds of the regeneration currents
    SupportTorque,       // B2 supported
    SupportRegeneration, // B3 supported
    SupportRemaining,    // B4 supported
    Ignored,             // recognised, no effect
};
struct ReplyRow {
    const char *command; // the read command that asks for it
    quint32 id;          // the controller's answer; the second controller answers on its twin
    Reply reply;
    int mode;            // BasicMode: 1..5
};
const QVector<ReplyRow> &Replies();
// The row of an answer's identifier (normal or twin); nothing for identifiers of other pages.
std::optional<ReplyRow> FindReply(quint32 id);

// ---- reads ----------------------------------------------------------------------------------------
const QStringList &SupportQueries();  // EnterPage, while the page is not loaded (then "Initial10FByte")
const QStringList &AssistanceReads(); // B1
const QStringList &RegenerationReads();
const QStringList &RemainingReads();
const QStringList &ReadAllCommands();
inline const char *TorqueRead = "InitialTorqueTune";
inline const char *VersionQuery = "Initial10FByte";

// ---- edit limits ----------------------------------------------------------------------------------
struct LimitRow {
    const char *edit;
    bool decimal;
    double min;
    double max;
    int decimals;
};
const QVector<LimitRow> &Limits();

// ---- answers to edit texts ------------------------------------------------------------------------
// One data field of an answer: offset and width (1 or 2 bytes, little-endian) in the 8 data bytes,
// the scale, and whether the text is an integer text or a number text ('g', 6 significant digits).
struct FieldRow {
    quint32 id;
    const char *edit;
    int offset;
    int width;
    double scale;
    bool integerText;
};
const QVector<FieldRow> &Fields();
// The (edit, text) pairs an answer's data give; empty for data shorter than 8 bytes.
QVector<QPair<QString, QString>> DecodeFields(quint32 id, const QByteArray &data);

double DecodeSpeedLimit(const QByteArray &data);       // d0-d1 x 0.1 km/h
double DecodeMaxPhaseCurrent(const QByteArray &data);  // d2-d3 x 0.01 A
// Mode N's cache entry from its answer: N, d0 .. d4; and its speed limit text from d5.
QByteArray DecodeModeCache(int mode, const QByteArray &data);
QString DecodeModeSpeedLimit(const QByteArray &data);

// ---- groups and their rows ------------------------------------------------------------------------
struct ModeRow {
    int mode;
    const char *iphEdit;
    const char *speedEdit;
    const char *iphKey;               // JSON "B1"
    const char *speedKey;
    const char *cacheKeys[ModeCacheLength]; // "mode N", "Speed N-1", "Speed N-2", "Zone N-1" .. "Zone N-3"
};
const QVector<ModeRow> &Modes();

struct RegenerationRow {
    const char *ratioEdit;
    const char *currentEdit;
    const char *ratioKey;   // JSON "B3"
    const char *currentKey;
};
const QVector<RegenerationRow> &RegenerationModes();

struct KeyRow {
    const char *edit;
    const char *key;
};
const QVector<KeyRow> &RegenerationHead(); // SOC and voltage, JSON "B3"
const QVector<KeyRow> &RemainingKeys();    // JSON "B4", in the group's edit order

// The twelve B3 edits and the six B4 edits in the order the support verdict walks them.
QStringList RegenerationEdits();
QStringList RemainingEdits();

// ---- write payloads -------------------------------------------------------------------------------
// An edit's text by objectName; the payload builders read texts only.
using TextOf = std::function<QString(const QString &edit)>;

struct WriteFrame {
    QString command;
    QByteArray payload; // 8 bytes, byte 7 still 0: the guard goes in when sending
    const char *guardKey;
};
// "InitiaWRBasicModeIphLimit" for one mode.
WriteFrame IphLimitFrame(const ModeRow &mode, const TextOf &text);
// "InitiaWRBasicModeSetting" for one mode from its cache entry (at least 6 bytes).
WriteFrame BasicModeFrame(const ModeRow &mode, const QByteArray &cache, const TextOf &text);
QVector<WriteFrame> RegenerationFrames(const TextOf &text);
QVector<WriteFrame> RemainingFrames(const TextOf &text);

} // namespace AssistanceTables
