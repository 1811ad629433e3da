/*
 * Keeps the update page's fixed facts in tables and answers lookups by walking them. Each table is
 * a function-local static, built on first use and constant from then on, so the references and row
 * pointers handed out stay valid while the program runs. The kind rows also decide which file
 * extensions a kind takes, since their dialog filters are parsed for that instead of being listed
 * twice. Incoming records are recognised in two ways: transfer answers by one byte of the raw
 * record, the others by identifier through the answer rows.
 */
#include "UpdateTables.h"

#include "ReplyRecord.h"

#include <QRegularExpression>

#include <iterator>

namespace UpdateTables {

const QVector<KindRow> &Kinds()
{
    using V = VersionSource;
    // Kind() finds a row by its position and does not look at the kind field, so a row out of
    // place would give one kind the radio and erase identifier of another.
    static const QVector<KindRow> rows = {
        // kind                 radio             filter                                                   row    button read       run read          erase  sub  failure text
        {UpdateMotorController, "MCURadio",       "m2_bin (*.m2_bin);;mc_bin (*.mc_bin);;bin (*.bin)",    true,  V::Controller,    V::Controller,    0x05,  0,   "MCU Update error"},
        {UpdateBattery,         "BMSRadio",       "bms_bin(*.bms_bin);;bin (*.bin)",                      true,  V::Battery,       V::Battery,       0x45,  1,   "Battery Update error"},
        {UpdateDongle,          "DongleRadio",    "dg_bin (*.dg_bin)",                                    true,  V::Adapter,       V::Controller,    0x25,  2,   "Dongle Update error"},
        {UpdateBle,             "BLERadio",       "ble_bin(*.ble_bin);;bin (*.bin)",                      true,  V::Ble,           V::Controller,    0x55,  3,   "MCU Update error"},
        {UpdateDisplay,         "DisplayRadio",   "dp_bin(*.dp_bin);;bin (*.bin)",                        true,  V::Display,       V::Display,       0x75,  0,   "Display Update error"},
        {UpdateOther,           "OtherRadio",     "or_bin(*.or_bin);;bin (*.bin)",                        false, V::Controller,    V::Controller,    0x85,  0,   "Other Update error"},
        {UpdateQ4Q,             "Q4QRadio",       "q4q_bin(*.q4q_bin);;bin (*.bin)",                      false, V::Controller,    V::Controller,    0x95,  0,   "MCU Update error"},
        {UpdateIspK9,           "ispRadio",       "bin (*.bin)",                                          false, V::Controller,    V::Controller,    0x00,  0,   "MCU Update error"},
        {UpdateIsp2,            "ispDravoRadio",  "bin (*.bin)",                                          false, V::Controller,    V::Controller,    0x00,  0,   "MCU Update error"},
        {UpdateIspK47,          "ispZell47Radio", "bin (*.bin)",                                          false, V::Controller,    V::Controller,    0x00,  0,   "MCU Update error"},
        {UpdateBatteryOld,      "BMSRadio",       "bms_bin(*.bms_bin);;bin (*.bin)",                      true,  V::Battery,       V::Battery,       0x15,  1,   "Battery Update error"},
        {UpdateVelkDisplay,     "velkRadio",      "bin (*.bin)",                                          false, V::Controller,    V::Controller,    0x00,  0,   "Display Update error"},
        {UpdateIspPask,         "paskRadio",      "bin (*.bin)",                                          false, V::Controller,    V::Controller,    0x00,  0,   "MCU Update error"},
        {UpdateSecondBattery,   "BMS2Radio",      "bms_bin(*.bms_bin);;bin (*.bin)",                      true,  V::SecondBattery, V::SecondBattery, 0x85,  1,   "Battery Update error"},
    };
    return rows;
}

const KindRow &Kind(int kind)
{
    const QVector<KindRow> &rows = Kinds();
    // A caller cannot tell the fallback from a real kind 0: both -1 and 14 give the motor
    // controller's row.
    return kind >= 0 && kind < rows.size() ? rows.at(kind) : rows.first();
}

const QStringList &EncryptedFamily()
{
    static const QStringList family = {QStringLiteral("m2_bin")};
    return family;
}

const QStringList &PlainFamily()
{
    // "dg_bin" belongs here too, so a kind that asks the G1G2 question may go on with such a file
    // when no answer comes in time.
    static const QStringList family = {QStringLiteral("mc_bin"), QStringLiteral("bin"), QStringLiteral("dg_bin")};
    return family;
}

QStringList ExtensionsTakenBy(int kind)
{
    // Captures the word characters after each "*.", so "bms_bin(*.bms_bin);;bin (*.bin)" gives
    // "bms_bin" and "bin"; the labels before the brackets are passed over.
    static const QRegularExpression pattern(QStringLiteral("\\*\\.(\\w+)"));
    QStringList taken;
    auto it = pattern.globalMatch(QString::fromLatin1(Kind(kind).filter));
    while (it.hasNext())
        taken << it.next().captured(1);
    // The run's G1G2 step; the adapter's kind reads its main code instead.
    if (!WithoutG1G2.Has(kind) && kind != UpdateDongle)
        taken << EncryptedFamily() << PlainFamily();
    taken << QStringLiteral("bin");
    // The first occurrence stays, which keeps the filter's order in front: kind 0 ends up with
    // m2_bin, mc_bin, bin, dg_bin.
    taken.removeDuplicates();
    return taken;
}

bool TakesExtension(int kind, const QString &extension)
{
    // The comparison is exact, letter case included.
    return kind == UpdateVelkDisplay || ExtensionsTakenBy(kind).contains(extension);
}

QList<int> KindsNaming(const QString &extension)
{
    QList<int> kinds;
    // Kinds that take an extension only through the G1G2 families count as well: "dg_bin" gives 0,
    // 2, 3 and 11.
    for (const KindRow &row : Kinds())
        if (ExtensionsTakenBy(row.kind).contains(extension))
            kinds << row.kind;
    return kinds;
}

const QVector<AnswerRow> &Answers()
{
    using V = VersionSource;
    // A second identifier of 0 means the row has no second form. The page reads pairs and error
    // text for version answers only, so the first two rows leave them empty.
    static const QVector<AnswerRow> rows = {
        // identifiers      answer            source            pairs  error text
        {{0x10F, 0x110F},   Answer::Probe,    V::Controller,    0,     nullptr},
        {{0x201, 0x1201},   Answer::G1G2,     V::Controller,    0,     nullptr},
        {{0x110, 0x1110},   Answer::Version,  V::Controller,    4,     "MCU Update error"},
        {{0x280, 0},        Answer::Version,  V::Battery,       4,     "Battery Update error"},
        {{0x2A0, 0},        Answer::Version,  V::SecondBattery, 4,     "Battery Update error"},
        {{0x301, 0x1301},   Answer::Version,  V::Display,       4,     "Display Update error"},
        {{0x125, 0x1125},   Answer::Version,  V::Ble,           3,     "BLE Update error"},
    };
    return rows;
}

const AnswerRow *AnswerOf(quint32 id)
{
    // Without the test for 0, an identifier of 0 would match the empty second slot of the battery
    // row.
    for (const AnswerRow &row : Answers())
        if (id != 0 && (row.ids[0] == id || row.ids[1] == id))
            return &row;
    return nullptr;
}

const AnswerRow *VersionRowOf(VersionSource source)
{
    // The source alone is not enough: the probe and G1G2 rows also name the controller and stand
    // before its version row.
    for (const AnswerRow &row : Answers())
        if (row.answer == Answer::Version && row.source == source)
            return &row;
    return nullptr;
}

namespace {
// The raw targets' bases as the routers know them: a target answers base - 1 (re-send), base + 1
// (next) or base + 3 (finished).
constexpr quint8 newAdapterBases[] = {0x07, 0x17, 0x47, 0x57, 0x77, 0x87, 0x97};
constexpr quint8 oldAdapterBases[] = {0x07, 0x17, 0x27, 0x37, 0x87};

// With base 0x47, 0x46 is a re-send, 0x48 next and 0x4A finished; 0x47 itself is no answer. The
// bases lie at least 0x10 apart, so no byte fits two of them.
template <size_t N> TransferAnswer classify(quint8 byte, const quint8 (&bases)[N])
{
    for (quint8 base : bases) {
        if (byte == quint8(base - 1))
            return TransferAnswer::Resend;
        if (byte == quint8(base + 1))
            return TransferAnswer::Next;
        if (byte == quint8(base + 3))
            return TransferAnswer::Finished;
    }
    return TransferAnswer::None;
}
} // namespace

TransferAnswer TransferAnswerOf(const QByteArray &record)
{
    if (record.size() != ReplyRecord::Length)
        return TransferAnswer::None;
    const auto b = [&](int i) { return quint8(record.at(i)); };
    // The three zero bytes tell the adapters apart: 00 00 00 08 is "next" from the new one, 08 00
    // 00 00 from the old. An identifier such as 0x110, most significant byte first, has 01 in its
    // third byte and falls through to None, which lets the page look it up among the answer rows.
    if (b(0) == 0 && b(1) == 0 && b(2) == 0)
        return classify(b(3), newAdapterBases);
    if (b(1) == 0 && b(2) == 0 && b(3) == 0)
        return classify(b(0), oldAdapterBases);
    return TransferAnswer::None;
}

const QVector<LayoutRow> &Layouts()
{
    // Each range ends one byte before a full KiB, so a last, partly filled KiB still counts: 37887
    // / 1024 is 36, while 37888 would be 37. Ranges of one generation do not overlap, so at most
    // one row fits a size.
    static const QVector<LayoutRow> rows = {
        // generation R  first byte  last byte  code  ".mc_bin"
        {false, 28672, 37887, 0x20, 0x20},      // 28 to 36 KiB
        {false, 77824, 87039, 0x30, 0x30},      // 76 to 84 KiB
        {false, 110592, 119807, 0x10, 0x00},    // 108 to 116 KiB
        {true, 40960, 41983, 0x20, 0x20},       // 40 KiB
        {true, 163840, 164863, 0x30, 0x30},     // 160 KiB
        {true, 237568, 238591, 0x10, 0x00},     // 232 KiB
    };
    return rows;
}

} // namespace UpdateTables
