/*
 * Translates between the device's eight data bytes and the texts of the assistance page's edits,
 * driven by constant tables. On the way in, FindReply turns an answer id into a row whose effect
 * says how to treat the data, and the Decode functions turn the bytes into texts or numbers. On
 * the way out, the Frame functions fetch texts through a callback and pack them into zero-filled
 * frames, each with its command name and guard setting. The tables are joined only by command
 * names, edit names and ids, so a changed spelling must be changed in each of them. No state is
 * kept between calls.
 */
#include "AssistanceTables.h"

#include "InstallSettings.h"
#include "NumberText.h"
#include "ReplyRecord.h"

namespace AssistanceTables {

namespace {
// The cast keeps bytes from 0x80 up positive where char is signed. The index is not tested here,
// so callers check the size first.
quint8 U8(const QByteArray &data, int i) { return static_cast<quint8>(data.at(i)); }
// Low byte first: 0x2C 0x01 reads as 300.
int U16(const QByteArray &data, int i) { return U8(data, i) | (U8(data, i + 1) << 8); }

// An edit's integer as the device takes it; text that is no integer ("not support", "") is 0.
int IntegerOf(const QString &text) { return NumberText::ReadInt(text).value_or(0); }
// Keeps eight bits and drops the rest without clamping: 300 gives 0x2C here and 0x01 from High, so
// a wider value needs both.
char Low(qint64 v) { return static_cast<char>(v & 0xFF); }
char High(qint64 v) { return static_cast<char>((v >> 8) & 0xFF); }
} // namespace

const QVector<ReplyRow> &Replies()
{
    // The last column is the mode number for the BasicMode rows and 0 elsewhere; it is what tells
    // the five mode answers apart once the id has been matched.
    static const QVector<ReplyRow> rows = {
        // read command                   answer  effect
        {"InitialAskSpeedLimit",          0x132, Reply::SpeedLimit, 0},
        {"InitiaBasicMode1Setting",       0x153, Reply::BasicMode, 1},
        {"InitiaBasicMode2Setting",       0x154, Reply::BasicMode, 2},
        {"InitiaBasicMode3Setting",       0x155, Reply::BasicMode, 3},
        {"InitiaBasicMode4Setting",       0x156, Reply::BasicMode, 4},
        {"InitiaBasicMode5Setting",       0x157, Reply::BasicMode, 5},
        {"InitiaIphLimitSetting",         0x159, Reply::Fields, 0},
        {"InitialTorqueTune",             0x150, Reply::TorqueTune, 0},
        {"InitialSNRInput",               0x1AF, Reply::SupportTorque, 0},
        {"InitialRDAssistSetting",        0x15F, Reply::SupportRegeneration, 0},
        {"InitialCurrentLimit",           0x134, Reply::MaxPhaseCurrent, 0},
        {"InitialRegenerationSOC",        0x1DE, Reply::Fields, 0},
        {"InitialRegenerationMode",       0x169, Reply::Fields, 0},
        {"InitiaRDRegenerationCurrent",   0x15D, Reply::Fields, 0},
        {"InitialBMSCommunication",       0x1AD, Reply::SupportRemaining, 0},
        {"InitialRemainingSetting",       0x187, Reply::Fields, 0},
        {"Initial10FByte",                0x10F, Reply::Ignored, 0},
    };
    return rows;
}

// The first matching row wins and is returned as a copy. IsEither decides the match, so the id
// received need not be the one in the row; a caller going on to DecodeFields needs row.id, which
// is compared exactly there.
std::optional<ReplyRow> FindReply(quint32 id)
{
    for (const ReplyRow &row : Replies())
        if (ReplyRecord::IsEither(id, row.id))
            return row;
    return std::nullopt;
}

const QStringList &SupportQueries()
{
    // These are the three commands whose rows in Replies have a Support effect.
    static const QStringList list = {"InitialSNRInput", "InitialRDAssistSetting", "InitialBMSCommunication"};
    return list;
}

const QStringList &AssistanceReads()
{
    static const QStringList list = {"InitiaIphLimitSetting", "InitiaBasicMode1Setting", "InitiaBasicMode2Setting",
                                     "InitiaBasicMode3Setting", "InitiaBasicMode4Setting", "InitiaBasicMode5Setting"};
    return list;
}

const QStringList &RegenerationReads()
{
    // The support query and the phase current limit come ahead of the three reads that fill edits
    // through Fields.
    static const QStringList list = {"InitialRDAssistSetting", "InitialCurrentLimit", "InitialRegenerationSOC",
                                     "InitialRegenerationMode", "InitiaRDRegenerationCurrent"};
    return list;
}

const QStringList &RemainingReads()
{
    static const QStringList list = {"InitialBMSCommunication", "InitialRemainingSetting"};
    return list;
}

const QStringList &ReadAllCommands()
{
    // Every command of Replies except Initial10FByte, whose answer is ignored. The phase current
    // limit and the three support queries lead, so they are asked before the settings that the
    // shorter lists also place after them.
    static const QStringList list = {
        "InitialCurrentLimit", "InitialSNRInput", "InitialRDAssistSetting", "InitialBMSCommunication",
        "InitialAskSpeedLimit", "InitiaBasicMode1Setting", "InitiaBasicMode2Setting", "InitiaBasicMode3Setting",
        "InitiaBasicMode4Setting", "InitiaBasicMode5Setting", "InitiaIphLimitSetting", "InitialRegenerationSOC",
        "InitialRegenerationMode", "InitiaRDRegenerationCurrent", "InitialRemainingSetting", "InitialTorqueTune"};
    return list;
}

const QVector<LimitRow> &Limits()
{
    // Bounds are in the unit the edit shows, not the one sent. The upper bounds still fit their
    // bytes after conversion: 95 in regen_soc_edit is sent as 190 and a distance ratio of 1000 as
    // 100, while 300 in remain_time_edit needs the two bytes it has.
    static const QVector<LimitRow> rows = {
        // edit                 decimal  min    max    decimals
        {"mode1iphLimit",       false,   5,     150,   0},
        {"mode2iphLimit",       false,   5,     150,   0},
        {"mode3iphLimit",       false,   5,     150,   0},
        {"mode4iphLimit",       false,   5,     150,   0},
        {"mode5iphLimit",       false,   5,     150,   0},
        {"speedLimit1Edit",     false,   0,     100,   0},
        {"speedLimit2Edit",     false,   0,     100,   0},
        {"speedLimit3Edit",     false,   0,     100,   0},
        {"speedLimit4Edit",     false,   0,     100,   0},
        {"speedLimit5Edit",     false,   0,     100,   0},
        {"regen_soc_edit",      false,   0,     95,    0},
        {"regen_voltage_edit",  true,    30.00, 90.00, 2},
        {"regen_mode1_edit",    false,   0,     5,     0},
        {"regen_mode2_edit",    false,   0,     5,     0},
        {"regen_mode3_edit",    false,   0,     5,     0},
        {"regen_mode4_edit",    false,   0,     5,     0},
        {"regen_mode5_edit",    false,   0,     5,     0},
        {"mode1RegEdit",        false,   0,     60,    0},
        {"mode2RegEdit",        false,   0,     60,    0},
        {"mode3RegEdit",        false,   0,     60,    0},
        {"mode4RegEdit",        false,   0,     60,    0},
        {"mode5RegEdit",        false,   0,     60,    0},
        {"remain_time_edit",    false,   0,     300,   0},
        {"remain_distance_edit", false,  0,     199,   0},
        {"remain_mode1_edit",   false,   100,   1000,  0},
        {"remain_mode2_edit",   false,   100,   1000,  0},
        {"remain_mode3_edit",   false,   100,   1000,  0},
        {"remain_mode4_edit",   false,   100,   1000,  0},
    };
    return rows;
}

const QVector<FieldRow> &Fields()
{
    // Offsets count from the first data byte, and a width of 2 means low byte first. The scale
    // turns the raw number into the edit's unit. The write frames below use the same positions for
    // 0x15D, 0x169, 0x187 and 0x1DE, so a moved offset must be moved there too; the remaining
    // ratios run backwards, mode 1 at byte 5 down to mode 4 at byte 2.
    static const QVector<FieldRow> rows = {
        // answer edit                   offset width scale  integer text
        {0x159, "mode1iphLimit",         0, 1, 1,    true},
        {0x159, "mode2iphLimit",         1, 1, 1,    true},
        {0x159, "mode3iphLimit",         2, 1, 1,    true},
        {0x159, "mode4iphLimit",         3, 1, 1,    true},
        {0x159, "mode5iphLimit",         4, 1, 1,    true},
        {0x15D, "mode1RegEdit",          0, 1, 1,    true},
        {0x15D, "mode2RegEdit",          1, 1, 1,    true},
        {0x15D, "mode3RegEdit",          2, 1, 1,    true},
        {0x15D, "mode4RegEdit",          3, 1, 1,    true},
        {0x15D, "mode5RegEdit",          4, 1, 1,    true},
        {0x169, "regen_mode1_edit",      0, 1, 1,    true},
        {0x169, "regen_mode2_edit",      1, 1, 1,    true},
        {0x169, "regen_mode3_edit",      2, 1, 1,    true},
        {0x169, "regen_mode4_edit",      3, 1, 1,    true},
        {0x169, "regen_mode5_edit",      4, 1, 1,    true},
        {0x187, "remain_time_edit",      0, 2, 1,    true},
        {0x187, "remain_distance_edit",  6, 1, 1,    true},
        {0x187, "remain_mode1_edit",     5, 1, 10,   false},
        {0x187, "remain_mode2_edit",     4, 1, 10,   false},
        {0x187, "remain_mode3_edit",     3, 1, 10,   false},
        {0x187, "remain_mode4_edit",     2, 1, 10,   false},
        {0x1DE, "regen_soc_edit",        0, 1, 0.5,  false},
        {0x1DE, "regen_voltage_edit",    2, 2, 0.01, false},
    };
    return rows;
}

QVector<QPair<QString, QString>> DecodeFields(quint32 id, const QByteArray &data)
{
    QVector<QPair<QString, QString>> out;
    // One size test serves all rows, as the highest byte that Fields reads is 6. Short data gives
    // an empty list, as does an id with no rows, so no edit is touched by half an answer.
    if (data.size() < 8)
        return out;
    for (const FieldRow &row : Fields()) {
        if (row.id != id)
            continue;
        const int raw = row.width == 2 ? U16(data, row.offset) : U8(data, row.offset);
        // Six significant digits hide binary rounding and drop trailing zeros: bytes 0x85 0x0C are
        // 3205, times 0.01 gives "32.05", and 3200 gives "32". Rows with integer text skip the
        // scale altogether.
        out.append({QString::fromLatin1(row.edit), row.integerText ? QString::number(raw)
                                                                    : QString::number(raw * row.scale, 'g', 6)});
    }
    return out;
}

// Tenths, so a raw 250 is 25.0. Short data gives 0.0, which the caller cannot tell from a real
// zero; the same holds for the next function.
double DecodeSpeedLimit(const QByteArray &data) { return data.size() < 2 ? 0.0 : U16(data, 0) * 0.1; }
double DecodeMaxPhaseCurrent(const QByteArray &data) { return data.size() < 4 ? 0.0 : U16(data, 2) * 0.01; }

QByteArray DecodeModeCache(int mode, const QByteArray &data)
{
    if (data.size() < 5)
        return QByteArray();
    // Six bytes: the mode number, then the first five data bytes. This shifts the data by one
    // place, which is the layout BasicModeFrame sends, so it can copy the cache index for index.
    return QByteArray(1, static_cast<char>(mode)) + data.left(5);
}

// Takes the byte just after the five that DecodeModeCache keeps. Short data gives a null string
// rather than "0", so a missing value stays distinct from a limit of zero.
QString DecodeModeSpeedLimit(const QByteArray &data) { return data.size() < 6 ? QString() : QString::number(U8(data, 5)); }

const QVector<ModeRow> &Modes()
{
    // Rows stand in mode order, and the number is also stored in the row because the write frames
    // put it in byte 0.
    static const QVector<ModeRow> rows = {
        {1, "mode1iphLimit", "speedLimit1Edit", "Mode 1 Iph limit", "Speed limit 1",
         {"mode 1", "Speed 1-1", "Speed 1-2", "Zone 1-1", "Zone 1-2", "Zone 1-3"}},
        {2, "mode2iphLimit", "speedLimit2Edit", "Mode 2 Iph limit", "Speed limit 2",
         {"mode 2", "Speed 2-1", "Speed 2-2", "Zone 2-1", "Zone 2-2", "Zone 2-3"}},
        {3, "mode3iphLimit", "speedLimit3Edit", "Mode 3 Iph limit", "Speed limit 3",
         {"mode 3", "Speed 3-1", "Speed 3-2", "Zone 3-1", "Zone 3-2", "Zone 3-3"}},
        {4, "mode4iphLimit", "speedLimit4Edit", "Mode 4 Iph limit", "Speed limit 4",
         {"mode 4", "Speed 4-1", "Speed 4-2", "Zone 4-1", "Zone 4-2", "Zone 4-3"}},
        {5, "mode5iphLimit", "speedLimit5Edit", "Mode 5 Iph limit", "Speed limit 5",
         {"mode 5", "Speed 5-1", "Speed 5-2", "Zone 5-1", "Zone 5-2", "Zone 5-3"}},
    };
    return rows;
}

const QVector<RegenerationRow> &RegenerationModes()
{
    // Row order is part of the device format: RegenerationFrames uses the row index as the byte
    // position, matching offsets 0 to 4 in Fields.
    static const QVector<RegenerationRow> rows = {
        {"regen_mode1_edit", "mode1RegEdit", "Mode#-1 ratio", "Regeneration current#-1"},
        {"regen_mode2_edit", "mode2RegEdit", "Mode#-2 ratio", "Regeneration current#-2"},
        {"regen_mode3_edit", "mode3RegEdit", "Mode#-3 ratio", "Regeneration current#-3"},
        {"regen_mode4_edit", "mode4RegEdit", "Mode#-4 ratio", "Regeneration current#-4"},
        {"regen_mode5_edit", "mode5RegEdit", "Mode#-5 ratio", "Regeneration current#-5"},
    };
    return rows;
}

const QVector<KeyRow> &RegenerationHead()
{
    static const QVector<KeyRow> rows = {
        {"regen_soc_edit", "Workable SOC range"},
        {"regen_voltage_edit", "Workable voltage range"},
    };
    return rows;
}

const QVector<KeyRow> &RemainingKeys()
{
    // Mode 1 comes first here, the reverse of the byte order in the frame, so RemainingFrames
    // keeps its own list instead of walking this one.
    static const QVector<KeyRow> rows = {
        {"remain_time_edit", "Time"},
        {"remain_distance_edit", "Distance"},
        {"remain_mode1_edit", "Mode1 distance ratio"},
        {"remain_mode2_edit", "Mode2 distance ratio"},
        {"remain_mode3_edit", "Mode3 distance ratio"},
        {"remain_mode4_edit", "Mode4 distance ratio"},
    };
    return rows;
}

QStringList RegenerationEdits()
{
    // Twelve names, grouped as the three regeneration frames are: the two head edits, then the
    // five ratios, then the five currents.
    QStringList edits;
    for (const KeyRow &row : RegenerationHead())
        edits << row.edit;
    for (const RegenerationRow &row : RegenerationModes())
        edits << row.ratioEdit;
    for (const RegenerationRow &row : RegenerationModes())
        edits << row.currentEdit;
    return edits;
}

QStringList RemainingEdits()
{
    QStringList edits;
    for (const KeyRow &row : RemainingKeys())
        edits << row.edit;
    return edits;
}

WriteFrame IphLimitFrame(const ModeRow &mode, const TextOf &text)
{
    // One frame per mode, although the 0x159 answer carries all five limits at once. Mode 2 with
    // "80" gives 02 50 and six zero bytes.
    QByteArray p(8, '\0');
    p[0] = static_cast<char>(mode.mode);
    p[1] = Low(IntegerOf(text(mode.iphEdit)));
    return {QStringLiteral("InitiaWRBasicModeIphLimit"), p, Setting::WriteGuard};
}

WriteFrame BasicModeFrame(const ModeRow &mode, const QByteArray &cache, const TextOf &text)
{
    QByteArray p(8, '\0');
    // The frame names its mode itself, whatever the cache's first byte says.
    p[0] = static_cast<char>(mode.mode);
    // Starts at 1 to leave the mode number alone. Both bounds matter: a short or empty cache
    // leaves the remaining bytes zero instead of reading past its end.
    for (int i = 1; i < ModeCacheLength && i < cache.size(); ++i)
        p[i] = cache.at(i);
    // Byte 6 on the way out is data byte 5 on the way in, because the mode number takes the first
    // place.
    p[6] = Low(IntegerOf(text(mode.speedEdit)));
    return {QStringLiteral("InitiaWRBasicModeSetting"), p, Setting::WriteGuard};
}

QVector<WriteFrame> RegenerationFrames(const TextOf &text)
{
    QByteArray soc(8, '\0');
    // Sent in halves, the inverse of the 0.5 scale in Fields: "75" becomes 150.
    soc[0] = Low(2 * IntegerOf(text("regen_soc_edit")));
    // Volts in hundredths; the shared scaled conversion keeps 32.05 from becoming 3204.
    const qint64 volts = NumberText::Scaled(text("regen_voltage_edit"), 100).value_or(0);
    // 32.05 becomes 3205, or 0x0C85, sent as 0x85 then 0x0C. Byte 1 stays zero.
    soc[2] = Low(volts);
    soc[3] = High(volts);

    QByteArray ratios(8, '\0');
    QByteArray currents(8, '\0');
    for (int k = 0; k < RegenerationModes().size(); ++k) {
        ratios[k] = Low(IntegerOf(text(RegenerationModes().at(k).ratioEdit)));
        currents[k] = Low(IntegerOf(text(RegenerationModes().at(k).currentEdit)));
    }
    // The first frame carries its own guard setting; the other two share the general one.
    return {{QStringLiteral("InitialWRRegenerationSOC"), soc, Setting::SocWriteGuard},
            {QStringLiteral("InitialWRRegenerationMode"), ratios, Setting::WriteGuard},
            {QStringLiteral("InitiaWRRegenerationCurrent"), currents, Setting::WriteGuard}};
}

QVector<WriteFrame> RemainingFrames(const TextOf &text)
{
    QByteArray p(8, '\0');
    const int minutes = IntegerOf(text("remain_time_edit"));
    // Two bytes, low first: 300 is sent as 0x2C 0x01.
    p[0] = Low(minutes);
    p[1] = High(minutes);
    // Distance ratios in tens of percent, mode 4 first.
    const char *ratios[4] = {"remain_mode4_edit", "remain_mode3_edit", "remain_mode2_edit", "remain_mode1_edit"};
    // The inverse of the scale of 10 in Fields: "250" for mode 1 is sent as 25 in byte 5. Text
    // that does not convert is sent as 0.
    for (int i = 0; i < 4; ++i)
        p[2 + i] = Low(NumberText::Scaled(text(ratios[i]), 0.1).value_or(0));
    p[6] = Low(IntegerOf(text("remain_distance_edit")));
    return {{QStringLiteral("InitialWRRemainingSetting"), p, Setting::RemainingWriteGuard}};
}

} // namespace AssistanceTables
