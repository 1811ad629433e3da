#include "SimCommands.h"

#include <QHash>

namespace sim {

namespace {

CommandRule make(quint32 id, const char *name, RuleKind kind, quint32 read = 0)
{
    CommandRule r{id, name, kind, read, {}, Selector::None, 0, 0, 1};
    return r;
}

CommandRule R(quint32 id, const char *name) { return make(id, name, RuleKind::Read); }

CommandRule C(quint32 id, const char *name) { return make(id, name, RuleKind::Control); }

CommandRule W(quint32 id, const char *name, quint32 read, QVector<Span> spans = {},
              Selector selector = Selector::None)
{
    CommandRule r = make(id, name, RuleKind::Write, read);
    r.spans = std::move(spans);
    r.selector = selector;
    return r;
}

CommandRule I(quint32 id, const char *name, quint32 reply, int offset, int width, int replies)
{
    CommandRule r = make(id, name, RuleKind::Indexed, reply);
    r.indexOffset = offset;
    r.indexWidth = width;
    r.replies = replies;
    return r;
}

QVector<CommandRule> build()
{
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
        W(0x13E, "InitialWRNumberOfAssistance", 0),
        W(0x13F, "InitialWRUnitSetting", 0),
        W(0x141, "InitialWRAutoRegen", 0x140, {{0, 0, 4}}),
        W(0x145, "InitialWROnLoadJudgeLimit", 0x144, {{0, 0, 1}}),
        W(0x14A, "InitialWRCANSetting", 0x149),
        W(0x14D, "InitialBikeODO", 0),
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
        W(0x1F6, "InitialIQCommand", 0),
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

        // control commands: no modelled effect yet.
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

} // namespace

const QVector<CommandRule> &CommandTable()
{
    static const QVector<CommandRule> table = build();
    return table;
}

const CommandRule *FindRule(quint32 id)
{
    static const QHash<quint32, const CommandRule *> index = [] {
        QHash<quint32, const CommandRule *> h;
        for (const CommandRule &r : CommandTable())
            if (!h.contains(r.id))
                h.insert(r.id, &r);
        return h;
    }();
    return index.value(id, nullptr);
}

} // namespace sim
