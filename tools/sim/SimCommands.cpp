/*
 * Holds what the simulator knows of the device commands as three fixed tables: the kind of each
 * command and where a write's bytes land, the further changes a command makes, and the data bytes
 * that must match a guard value. Small row-building functions fill the tables, each on first use,
 * and nothing changes them afterwards. FindRule, EffectsOf and GuardsOf look rows up by the first
 * controller's identifier, so a derived identifier has to be mapped back before the call.
 * SettingReads and GuardRoles are worked out from the tables and follow them when rows are added.
 */
#include "SimCommands.h"

#include <QHash>

namespace sim {

namespace {

CommandRule make(quint32 id, const char *name, RuleKind kind, quint32 read = 0)
{
    CommandRule r{id, name, kind, read, {}, Selector::None, 0, 0, 1};
    return r;
}

// `read` stays 0 because a read is answered on its own identifier, so there is no second one to
// name.
CommandRule R(quint32 id, const char *name) { return make(id, name, RuleKind::Read); }

CommandRule C(quint32 id, const char *name) { return make(id, name, RuleKind::Control); }

// Leaving out the spans is a choice, not a gap: 0x14A and 0x1DA rely on the default copy of bytes
// 0-6. A `read` of 0, as for 0x13F, means that no paired answer changes through this row.
CommandRule W(quint32 id, const char *name, quint32 read, QVector<Span> spans = {},
              Selector selector = Selector::None)
{
    CommandRule r = make(id, name, RuleKind::Write, read);
    r.spans = std::move(spans);
    r.selector = selector;
    return r;
}

// The reply identifier goes into `read`, which for this kind names the answers and not a paired
// setting. For 0x296 the data bytes 05 00 00 00 give index 5, and with four replies the answers
// are the stored values (0x297, 5) to (0x297, 8).
CommandRule I(quint32 id, const char *name, quint32 reply, int offset, int width, int replies)
{
    CommandRule r = make(id, name, RuleKind::Indexed, reply);
    r.indexOffset = offset;
    r.indexWidth = width;
    r.replies = replies;
    return r;
}

// Each identifier should have one row: FindRule keeps the first it meets, so a second row with the
// same identifier would be hidden from it, while SettingReads would still walk both.
QVector<CommandRule> build()
{
    // A span reads {from, to, length, other read}. 0x1A4 puts data bytes 0-3 into bytes 4-7 of
    // 0x1A0, and byte 4 into byte 5 of 0x1A1. With mode 3 in byte 0, 0x158 puts bytes 1-6 into
    // bytes 0-5 of 0x155 (0x152 + 3), and 0x15A puts byte 1 into byte 2 of 0x159. Writes that
    // share a read, such as 0x13B and 0x13C on 0x13A, must keep to their own bytes or one
    // overwrites the other. No span takes data byte 7, where most writes carry their guard.
    return {
        // read commands.
        R(0x100, "InitialRDWarrning"),
        R(0x10F, "Initial10FByte"),
        R(0x110, "ReadFWVersion"),
        R(0x113, "InitialRDSerialNumberLOW"),
        R(0x114, "InitialRDSerialNumberHIGH"),
        R(0x117, "InitialRDProduction"),
        R(0x122, "InitialRDAssistDefault"),
        R(0x125, "InitialBLEFW"),
        R(0x130, "InitialAskWheel"),
        R(0x132, "InitialAskSpeedLimit"),
        R(0x134, "InitialCurrentLimit"),
        R(0x136, "InitialVoltageOverLimit"),
        R(0x137, "InitialVoltageUnderLimit"),
        R(0x13A, "InitialLimitTemp"),
        R(0x140, "InitialAutoRegen"),
        R(0x144, "InitialOnLoadJudgeLimit"),
        R(0x149, "InitialCANSetting"),
        R(0x150, "InitialTorqueTune"),
        R(0x153, "InitiaBasicMode1Setting"),
        R(0x154, "InitiaBasicMode2Setting"),
        R(0x155, "InitiaBasicMode3Setting"),
        R(0x156, "InitiaBasicMode4Setting"),
        R(0x157, "InitiaBasicMode5Setting"),
        R(0x159, "InitiaIphLimitSetting"),
        R(0x15D, "InitiaRDRegenerationCurrent"),
        R(0x15F, "InitialRDAssistSetting"),
        R(0x169, "InitialRegenerationMode"),
        R(0x16B, "InitialRidingFade"),
        R(0x16F, "InitialMotorDelay"),
        R(0x171, "InitialMotorStartSpeed"),
        R(0x173, "InitialDCInput"),
        R(0x175, "InitialRDVoltageRegulation"),
        R(0x180, "InitialRDMCTemperature"),
        R(0x181, "InitialRDMCUTemperature"),
        R(0x182, "InitialRDMCActualOperation"),
        R(0x184, "InitialRDRealTimeDatan"),
        R(0x186, "InitialICMDByte"),
        R(0x187, "InitialRemainingSetting"),
        R(0x18A, "InitialRDPeriodicalFrame"),
        R(0x190, "InitialMaxValue1"),
        R(0x191, "InitialMaxValue2"),
        R(0x196, "InitialErrorMemory1"),
        R(0x197, "InitialErrorMemory2"),
        R(0x198, "InitialErrorMemory3"),
        R(0x1A0, "InitialThrottleLimit"),
        R(0x1A1, "InitialThrottleValue1"),
        R(0x1A2, "InitialThrottleValue2"),
        R(0x1A6, "InitialTSLimit"),
        R(0x1A7, "InitialTSValue1"),
        R(0x1A8, "InitialTSValue2"),
        R(0x1AB, "InitialRDSpeedSensor"),
        R(0x1AD, "InitialBMSCommunication"),
        R(0x1AF, "InitialSNRInput"),
        R(0x1B1, "InitialSNRInputADC"),
        R(0x1C0, "InitialHeadLightSetting"),
        R(0x1C3, "InitialDayLightSetting"),
        R(0x1C6, "InitialHornSetting"),
        R(0x1C9, "InitialTailLightSetting"),
        R(0x1CD, "InitialWalkModeSetting"),
        R(0x1D0, "InitialBoostModeSetting"),
        R(0x1D6, "InitialOutputSource"),
        R(0x1D9, "InitialODOType"),
        R(0x1DE, "InitialRegenerationSOC"),
        R(0x1E0, "InitialMotorBasicSetting"),
        R(0x1E2, "InitialRsLs"),
        R(0x1E5, "InitialRDMFWeaking"),
        R(0x1E7, "InitialRDMF2Weaking"),
        R(0x1F8, "InitialTSFilterSetting"),
        R(0x1FB, "InitialHallTable"),
        R(0x201, "InitialAskG1G2"),
        R(0x210, "InitialBrakeRLimit"),
        R(0x211, "InitialBrakeR / InitialBrakeRValue1"),
        R(0x212, "InitialBrakeRValue2"),
        R(0x215, "InitialBrakeLLimit"),
        R(0x216, "InitialBrakeL / InitialBrakeLValue1"),
        R(0x217, "InitialBrakeLValue2"),
        R(0x21A, "InitialRDThrottleDivisor"),
        R(0x224, "InitialRDMaxCurrentLimit"),
        R(0x280, "InitialRDBatteryFW"),
        R(0x282, "InitialRDBatterySerialAndProduct"),
        R(0x283, "InitialRDBMSPeriodical"),
        R(0x284, "InitialRDBatteryWarrning"),
        R(0x285, "InitialRDBMSDisCharge"),
        R(0x290, "InitialRDBMSHealth"),
        R(0x295, "InitialRDBMSFaultNumber"),
        R(0x297, "InitialRDBMSFaultData"),
        R(0x301, "InitialRDDisplayFW / InitialRDDisplayVersion"),
        R(0x302, "InitialRDDisplaySerial"),

        // write commands, with the read of the same setting. The spans follow the
        // pages' write payloads and answer layouts,
        // which differ for several settings.
        W(0x123, "InitialWRAssistDefault", 0x122, {{0, 0, 1}}),
        W(0x131, "InitialWRWheel", 0x130, {{0, 0, 2}}),
        W(0x133, "InitialWRSpeedLimit", 0x132, {{0, 0, 3}}),
        W(0x135, "InitialWRCurrentLimit", 0x134, {{0, 0, 6}}),
        W(0x138, "InitialWRVoltageOverLimit", 0x136, {{0, 0, 4}}),
        W(0x139, "InitialWRVoltageUnderLimit", 0x137, {{0, 0, 6}}),
        W(0x13B, "InitialWRLimitTempMotor", 0x13A, {{0, 0, 3}}),
        W(0x13C, "InitialWRLimitTempMcu", 0x13A, {{0, 3, 3}}),
        W(0x13E, "InitialWRNumberOfAssistance", 0x18A, {{0, 6, 1}}),   // the level the speed frame reports
        W(0x13F, "InitialWRUnitSetting", 0),
        W(0x141, "InitialWRAutoRegen", 0x140, {{0, 0, 4}}),
        W(0x145, "InitialWROnLoadJudgeLimit", 0x144, {{0, 0, 1}}),
        W(0x14A, "InitialWRCANSetting", 0x149),
        W(0x14D, "InitialBikeODO", 0x18A, {{0, 4, 2}}),          // the odometer of the speed frame
        W(0x151, "InitialWRTorqueTuneSetting1", 0x150, {{0, 0, 2}}),
        W(0x152, "InitialWRTorqueTuneSetting2", 0x150, {{0, 2, 6}}),
        W(0x158, "InitiaWRBasicModeSetting", 0x152, {{1, 0, 6}}, Selector::ModeRead),
        W(0x15A, "InitiaWRBasicModeIphLimit", 0x159, {{1, 0, 1}}, Selector::ModeOffset),
        W(0x15E, "InitiaWRRegenerationCurrent", 0x15D, {{0, 0, 5}}),
        W(0x160, "InitialWRAssistSetting", 0x15F, {{0, 0, 2}}),
        W(0x16A, "InitialWRRegenerationMode", 0x169, {{0, 0, 5}}),
        W(0x16C, "InitialWRRidingFade", 0x16B, {{0, 0, 6}}),
        W(0x170, "InitialWRMotorDelay", 0x16F, {{0, 0, 2}}),
        W(0x172, "InitialWRMotorStartSpeed", 0x171, {{0, 0, 1}}),
        W(0x174, "InitialWRDCInput", 0x173, {{0, 0, 1}}),
        W(0x176, "InitialWRVoltageRegulation", 0x175, {{0, 0, 7}}),
        W(0x188, "InitialWRRemainingSetting", 0x187, {{0, 0, 7}}),
        W(0x1A3, "InitialWRThrottleLimit1", 0x1A0, {{0, 0, 4}}),
        W(0x1A4, "InitialWRThrottleLimit2", 0x1A0, {{0, 4, 4}, {4, 5, 1, 0x1A1}}),
        W(0x1A9, "InitialWRTSLimit1", 0x1A6, {{0, 0, 4}}),
        W(0x1AA, "InitialWRTSLimit2", 0x1A6, {{0, 4, 4}, {4, 5, 1, 0x1A7}}),
        W(0x1AC, "InitialWRSpeedSensorValue", 0x1AB, {{0, 2, 2}, {2, 5, 2}}),
        W(0x1AE, "InitialWRBMSCommunication", 0x1AD, {{0, 0, 1}}),
        W(0x1B0, "InitialWRSNrInput", 0x1AF, {{0, 0, 4}}),
        W(0x1C1, "InitialWRHeadLightSetting", 0x1C0, {{0, 1, 1}}),
        W(0x1C2, "InitialWRHeadLightControl", 0),
        W(0x1C4, "InitialWRDayLightSetting", 0x1C3, {{0, 1, 2}}),
        W(0x1C5, "InitialWRDayLightControl", 0),
        W(0x1C7, "InitialWRHornSetting", 0x1C6, {{0, 1, 1}}),
        W(0x1C8, "InitialWRHornControl", 0),
        W(0x1CA, "InitialWRTailLightSetting", 0x1C9, {{0, 1, 2}}),
        W(0x1CB, "InitialWRTailLightControl", 0),
        W(0x1CE, "InitialWRWalkModeSetting", 0x1CD, {{0, 0, 1}, {1, 2, 1}}),
        W(0x1D1, "InitialWRBoostModeSetting", 0x1D0, {{0, 0, 1}, {1, 2, 1}}),
        W(0x1D7, "InitialWROutputSource", 0x1D6, {{0, 0, 7}}),
        W(0x1DA, "InitialWRODOType", 0x1D9),
        W(0x1DF, "InitialWRRegenerationSOC", 0x1DE, {{0, 0, 1}, {2, 2, 2}}),
        W(0x1E1, "InitialWRMotorBasicSetting", 0x1E0, {{0, 0, 2}, {4, 4, 2}}),
        W(0x1E3, "InitialWRRs", 0x1E2, {{0, 0, 4}}),
        W(0x1E4, "InitialWRLs", 0x1E2, {{0, 4, 4}}),
        W(0x1E6, "InitialWRMFWeaking", 0x1E5, {{0, 0, 5}}),
        W(0x1E8, "InitialWRMF2Weaking", 0x1E7, {{0, 0, 4}}),
        W(0x1F6, "InitialIQCommand", 0x184, {{4, 2, 2}}),       // the no-load motor turns at the IQ value in RPM
        W(0x1F9, "InitialWRTSFilterSetting", 0x1F8, {{0, 0, 2}}),
        W(0x213, "InitialWRBrakeRLimit1", 0x210, {{0, 0, 4}}),
        W(0x214, "InitialWRBrakeRLimit2", 0x210, {{0, 4, 4}, {4, 5, 1, 0x211}}),
        W(0x218, "InitialWRBrakeLLimit1", 0x215, {{0, 0, 4}}),
        W(0x219, "InitialWRBrakeLLimit2", 0x215, {{0, 4, 4}, {4, 5, 1, 0x216}}),
        W(0x21B, "InitialWRThrottleDivisor", 0x21A, {{0, 0, 4}}),
        W(0x225, "InitialWRMaxCurrentLimit", 0x224, {{0, 0, 1}}),

        // Requests answered from indexed stored values: the motor-parameter chain (index in byte 2,
        // answer on 0x271), the fault-log batch (first record index in bytes 0-3, up to
        // four records on 0x297), the battery serial pieces (characters held in bytes
        // 0-1).
        I(0x271, "InitialRWMOTORParameter", 0x271, 2, 1, 1),
        I(0x296, "InitialRDBMSFaultCmd", 0x297, 0, 4, 4),
        I(0x29C, "InitialRDBMSFaultSN", 0x29C, 0, 2, 1),

        // control commands: what they do is in the effect table below; answered only where the
        // scenario stores a value (Read config data) or by the auto-learn.
        C(0x003, "InitialExitTestCode"),
        C(0x101, "InitialMCWakeup"),
        C(0x102, "InitialMCShutDownByte"),
        C(0x103, "InitialMCUnlockByte"),
        C(0x104, "InitialMCLockByte"),
        C(0x11A, "InitialReadConfigData"),
        C(0x13D, "InitialClearTrip"),
        C(0x161, "InitialEnterQuveProtocal"),
        C(0x195, "InitialClearMaxValue"),
        C(0x19A, "InitialClearErrorMemory"),
        C(0x1F1, "InitialRoot"),
        C(0x1F2, "InitialClearODO"),
        C(0x1F7, "InitialDefaultValue"),
        C(0x1FD, "InitialAutolearn"),
        C(0x29B, "InitialRDBMSShipMode"),
        C(0x601, "InitialEnterTestCode / InitialAutolearnZell"),
    };
}

// `byte` is a position in the stored answer and `from` one in the command's data; `from` counts
// only with FlagValue::FromData, so the On and Off rows pass 0.
Effect flag(quint32 command, quint32 read, int byte, quint8 mask, FlagValue value, int from, const char *why)
{
    Effect e{command, EffectKind::Flag};
    e.read = read;
    e.to = byte;
    e.mask = mask;
    e.flag = value;
    e.from = from;
    e.why = why;
    return e;
}

// `from` is stored in `to`, because the cleared range lies in the stored answer and not in the
// command's data. The trip row, with 2 and 2, clears bytes 2-3 of 0x18A and leaves the odometer in
// bytes 4-5 alone.
Effect zero(quint32 command, quint32 read, int from, int length, const char *why)
{
    Effect e{command, EffectKind::Zero};
    e.read = read;
    e.to = from;
    e.length = length;
    e.why = why;
    return e;
}

// Names no `read`, since the effect covers the whole node; SettingReads lists the identifiers that
// come back.
Effect restore(quint32 command, const char *why)
{
    Effect e{command, EffectKind::Restore};
    e.why = why;
    return e;
}

// The target is fixed to the 0x271 chain, so only the index varies. This comes on top of the
// command's own spans: 0x1E3 fills bytes 0-3 of 0x1E2 through its command row and parameter 0
// through this one.
Effect motorParameter(quint32 command, int index, const char *why)
{
    Effect e{command, EffectKind::MotorParameter};
    e.read = 0x271;
    e.index = index;
    e.why = why;
    return e;
}

// The speed frame 0x18A: d2-d3 trip, d4-d5 odometer, d6 assistance level, d7 status bits (bit 0
// locked, bit 5 miles).
QVector<Effect> buildEffects()
{
    // One command may need several rows, as 0x195 does for its two answers and 0x19A for its
    // three, so a caller has to apply all that EffectsOf returns. 0x13F has no paired read in the
    // command table; its row here is what carries the unit into the speed frame. The masks are
    // single bits, so that changing the lock leaves the unit as it was, and the other way round.
    return {
        flag(0x13F, 0x18A, 7, 0x20, FlagValue::FromData, 0, "unit: 0 km, 1 mile, in bit 5 of the speed frame's status"),
        flag(0x103, 0x18A, 7, 0x01, FlagValue::Off, 0, "unlocked: bit 0 of the speed frame's status"),
        flag(0x104, 0x18A, 7, 0x01, FlagValue::On, 0, "locked: bit 0 of the speed frame's status"),
        zero(0x13D, 0x18A, 2, 2, "trip cleared"),
        zero(0x1F2, 0x18A, 4, 2, "odometer cleared"),
        zero(0x195, 0x190, 0, 8, "maximum values cleared"),
        zero(0x195, 0x191, 0, 8, "maximum values cleared"),
        zero(0x19A, 0x196, 0, 8, "error memory cleared"),
        zero(0x19A, 0x197, 0, 8, "error memory cleared"),
        zero(0x19A, 0x198, 0, 8, "error memory cleared"),
        restore(0x1F7, "settings restored to the scenario's"),
        motorParameter(0x1E3, 0, "Rs also in the motor-parameter chain"),
        motorParameter(0x1E4, 1, "Ls also in the motor-parameter chain"),
    };
}

// Only the pointer to `role` is kept, so it must outlive the table; the string literals used here
// do.
GuardSpec guard(quint32 command, const char *role, int offset, int width) { return {command, role, offset, width}; }

QVector<GuardSpec> buildGuards()
{
    // A command without a row has no guard to check, as with 0x11A and 0x003, so a new guarded
    // command must be entered here as well as in the command table.
    QVector<GuardSpec> g;
    // Byte 7 of the settings pages' writes and of the odometer write: the general write guard.
    for (quint32 id : {0x123u, 0x131u, 0x133u, 0x135u, 0x138u, 0x139u, 0x13Bu, 0x13Cu, 0x13Fu, 0x141u, 0x145u,
                       0x14Du, 0x151u, 0x152u, 0x158u, 0x15Au, 0x15Eu, 0x160u, 0x16Au, 0x16Cu, 0x170u, 0x172u,
                       0x174u, 0x176u, 0x1A3u, 0x1A4u, 0x1A9u, 0x1AAu, 0x1ACu, 0x1AEu, 0x1B0u, 0x1C1u, 0x1C4u,
                       0x1C7u, 0x1CAu, 0x1CEu, 0x1D1u, 0x1D7u, 0x213u, 0x214u, 0x218u, 0x219u, 0x21Bu})
        g << guard(id, "write_general", 7, 1);
    // The guard sits where the command's data leave room. 0x271 has its index in byte 2 and the
    // guard in byte 3; 0x1F6 has its value in bytes 4-5 and the guard in bytes 0-3. Two commands
    // have two rows: 0x1F2 carries the same four-byte value twice, in bytes 0-3 and 4-7, and 0x601
    // carries two different roles, in bytes 0-3 and in byte 4.
    g << guard(0x1E1, "write_motor", 7, 1) << guard(0x1E3, "write_motor", 7, 1) << guard(0x1E4, "write_motor", 7, 1)
      << guard(0x271, "write_motor", 3, 1)
      << guard(0x1DF, "write_soc", 7, 1) << guard(0x188, "write_remaining", 7, 1) << guard(0x1F9, "write_filter_ratio", 7, 1)
      << guard(0x1DA, "service_a", 7, 1) << guard(0x14A, "service_a", 7, 1) << guard(0x225, "service_a", 7, 1)
      << guard(0x1E6, "service_b", 7, 1) << guard(0x1E8, "service_b", 7, 1)
      << guard(0x13E, "assist_marker", 7, 1)
      << guard(0x1C2, "direct_marker", 7, 1) << guard(0x1C5, "direct_marker", 7, 1)
      << guard(0x1C8, "direct_marker", 7, 1) << guard(0x1CB, "direct_marker", 7, 1)
      << guard(0x1F6, "iq_tag", 0, 4)
      << guard(0x101, "wake", 0, 4) << guard(0x102, "shutdown", 0, 4) << guard(0x103, "unlock_code", 0, 6)
      << guard(0x104, "lock", 0, 4) << guard(0x13D, "clear", 7, 1) << guard(0x195, "clear", 7, 1)
      << guard(0x19A, "error_memory", 7, 1) << guard(0x1F1, "root_code", 0, 6)
      << guard(0x1F2, "drive", 0, 4) << guard(0x1F2, "drive", 4, 4)
      << guard(0x1F7, "defaults", 0, 4) << guard(0x1FD, "autolearn", 0, 4) << guard(0x29B, "ship_mode", 0, 4)
      << guard(0x601, "maker_tag", 0, 4) << guard(0x601, "test", 4, 1) << guard(0x161, "enter", 0, 4);
    return g;
}

} // namespace

const QVector<CommandRule> &CommandTable()
{
    // Built once, at the first call, and const from then on. The rows therefore never move, which
    // FindRule's pointers depend on.
    static const QVector<CommandRule> table = build();
    return table;
}

const CommandRule *FindRule(quint32 id)
{
    // The index holds pointers into the command table, not copies. Calling CommandTable() inside
    // the initializer makes sure the table exists first, whichever function is called first.
    static const QHash<quint32, const CommandRule *> index = [] {
        QHash<quint32, const CommandRule *> h;
        for (const CommandRule &r : CommandTable())
            if (!h.contains(r.id))
                h.insert(r.id, &r);
        return h;
    }();
    // An unknown identifier gives nullptr, so the caller has to test the result. The row belongs
    // to the table and must not be deleted.
    return index.value(id, nullptr);
}

const QVector<Effect> &EffectTable()
{
    static const QVector<Effect> table = buildEffects();
    return table;
}

// Returns copies in table order, and an empty list for a command without side effects. The whole
// table is scanned at each call, which is cheap at this size.
QVector<Effect> EffectsOf(quint32 command)
{
    QVector<Effect> out;
    for (const Effect &e : EffectTable())
        if (e.command == command)
            out << e;
    return out;
}

const QVector<GuardSpec> &GuardTable()
{
    static const QVector<GuardSpec> table = buildGuards();
    return table;
}

// The list may hold more than one row, and the command passes only if each of them matches: for
// 0x601 both "maker_tag" and "test" have to be checked.
QVector<GuardSpec> GuardsOf(quint32 command)
{
    QVector<GuardSpec> out;
    for (const GuardSpec &g : GuardTable())
        if (g.command == command)
            out << g;
    return out;
}

// Roles come in the order of their first row, each once, although "write_general" alone stands in
// dozens of rows.
QStringList GuardRoles()
{
    QStringList roles;
    for (const GuardSpec &g : GuardTable())
        if (!roles.contains(QLatin1String(g.role)))
            roles << QLatin1String(g.role);
    return roles;
}

bool GuardRoleIsText(const QString &role)
{
    // This list is kept by hand and is not tied to the guard table. A new role whose value is text
    // must be added here too, since a name that is not listed, even an unknown one, counts as hex
    // bytes.
    static const QStringList text = {QStringLiteral("unlock_code"), QStringLiteral("root_code"), QStringLiteral("ship_mode"),
                                     QStringLiteral("maker_tag"), QStringLiteral("iq_tag")};
    return text.contains(role);
}

// Derived from the Write rows, so a new write is covered by the defaults command without a second
// list to keep.
const QVector<quint32> &SettingReads()
{
    static const QVector<quint32> reads = [] {
        QVector<quint32> r;
        // Drops 0, which stands for "no paired read" in a row and "the row's own read" in a span,
        // and drops repeats, since several writes often share one read.
        const auto add = [&r](quint32 id) {
            // The speed frame and the RPM answer are live values (trip, odometer, level, the
            // no-load speed): defaults leave them.
            if (id != 0 && id != 0x18A && id != 0x184 && !r.contains(id))
                r << id;
        };
        for (const CommandRule &rule : CommandTable()) {
            if (rule.kind != RuleKind::Write)
                continue;
            // The mode is known only when a write arrives, so all five possible targets are added:
            // 0x152 gives 0x153 to 0x157.
            if (rule.selector == Selector::ModeRead) {
                for (quint32 mode = 1; mode <= 5; ++mode)
                    add(rule.read + mode);
                // Skips the plain case below, which would add the bare base 0x152. That is no read
                // of its own but the identifier of a torque-tune write.
                continue;
            }
            // Both the row's read and those named by its spans are needed: 0x1A4 adds 0x1A0 here
            // and 0x1A1 through its second span.
            add(rule.read);
            for (const Span &s : rule.spans)
                add(s.read);
        }
        return r;
    }();
    return reads;
}

} // namespace sim
