// Completeness of the command catalogue: 205 names and 607 invokable methods with exactly the
// documented forms and identifiers, the 24 identifier as the byte-reverse of the 20 one, parameter padding and cutting, and arity that does not match resolving to nothing.
//
// The expected names and identifiers below are transcribed from the device documentation, independently of
// comm/commands/CommandTable.txt.

#include "Catalogue.h"
#include "CatalogueTestSupport.h"
#include "Frames.h"
#include "Globals.h"
#include "InvokeProtocal.h"

#include <QMetaMethod>
#include <QSet>
#include <QtTest>

using namespace CatalogueTest;

namespace {

// name and identifier ("-": none) of every command, by command group.
const char *const expectedCommands = R"(
InitialRDWarrning 0x100  Initial10FByte 0x10F  ReadFWVersion 0x110  InitialRDSerialNumberLOW 0x113
InitialRDSerialNumberHIGH 0x114  InitialRDProduction 0x117  InitialRDAssistDefault 0x122  InitialBLEFW 0x125
InitialAskWheel 0x130  InitialAskSpeedLimit 0x132  InitialCurrentLimit 0x134  InitialVoltageOverLimit 0x136
InitialVoltageUnderLimit 0x137  InitialLimitTemp 0x13A  InitialAutoRegen 0x140  InitialOnLoadJudgeLimit 0x144
InitialCANSetting 0x149  InitialTorqueTune 0x150  InitiaBasicMode1Setting 0x153  InitiaBasicMode2Setting 0x154
InitiaBasicMode3Setting 0x155  InitiaBasicMode4Setting 0x156  InitiaBasicMode5Setting 0x157
InitiaIphLimitSetting 0x159  InitiaRDRegenerationCurrent 0x15D  InitialRDAssistSetting 0x15F
InitialRegenerationMode 0x169  InitialRidingFade 0x16B  InitialMotorDelay 0x16F  InitialMotorStartSpeed 0x171
InitialDCInput 0x173  InitialRDVoltageRegulation 0x175  InitialRDMCTemperature 0x180
InitialRDMCUTemperature 0x181  InitialRDMCActualOperation 0x182  InitialRDRealTimeDatan 0x184
InitialICMDByte 0x186  InitialRemainingSetting 0x187  InitialRDPeriodicalFrame 0x18A  InitialMaxValue1 0x190
InitialMaxValue2 0x191  InitialErrorMemory1 0x196  InitialErrorMemory2 0x197  InitialErrorMemory3 0x198
InitialThrottleLimit 0x1A0  InitialThrottleValue1 0x1A1  InitialThrottleValue2 0x1A2  InitialTSLimit 0x1A6
InitialTSValue1 0x1A7  InitialTSValue2 0x1A8  InitialRDSpeedSensor 0x1AB  InitialBMSCommunication 0x1AD
InitialSNRInput 0x1AF  InitialSNRInputADC 0x1B1  InitialHeadLightSetting 0x1C0  InitialDayLightSetting 0x1C3
InitialHornSetting 0x1C6  InitialTailLightSetting 0x1C9  InitialWalkModeSetting 0x1CD
InitialBoostModeSetting 0x1D0  InitialOutputSource 0x1D6  InitialODOType 0x1D9  InitialRegenerationSOC 0x1DE
InitialMotorBasicSetting 0x1E0  InitialRsLs 0x1E2  InitialRDMFWeaking 0x1E5  InitialRDMF2Weaking 0x1E7
InitialTSFilterSetting 0x1F8  InitialHallTable 0x1FB  InitialAskG1G2 0x201  InitialBrakeRLimit 0x210
InitialBrakeR 0x211  InitialBrakeRValue1 0x211  InitialBrakeRValue2 0x212  InitialBrakeLLimit 0x215
InitialBrakeL 0x216  InitialBrakeLValue1 0x216  InitialBrakeLValue2 0x217  InitialRDThrottleDivisor 0x21A
InitialRDMaxCurrentLimit 0x224  InitialRDBatteryFW 0x280  InitialRDBatterySerialAndProduct 0x282
InitialRDBMSPeriodical 0x283  InitialRDBatteryWarrning 0x284  InitialRDBMSDisCharge 0x285
InitialRDBMSHealth 0x290  InitialRDBMSFaultNumber 0x295  InitialRDBMSFaultData 0x297
InitialRDDisplayFW 0x301  InitialRDDisplayVersion 0x301  InitialRDDisplaySerial 0x302

InitialWRAssistDefault 0x123  InitialWRWheel 0x131  InitialWRSpeedLimit 0x133  InitialWRCurrentLimit 0x135
InitialWRVoltageOverLimit 0x138  InitialWRVoltageUnderLimit 0x139  InitialWRLimitTempMotor 0x13B
InitialWRLimitTempMcu 0x13C  InitialWRNumberOfAssistance 0x13E  InitialWRUnitSetting 0x13F
InitialWRAutoRegen 0x141  InitialWROnLoadJudgeLimit 0x145  InitialWRCANSetting 0x14A  InitialBikeODO 0x14D
InitialWRTorqueTuneSetting1 0x151  InitialWRTorqueTuneSetting2 0x152  InitiaWRBasicModeSetting 0x158
InitiaWRBasicModeIphLimit 0x15A  InitiaWRRegenerationCurrent 0x15E  InitialWRAssistSetting 0x160
InitialWRRegenerationMode 0x16A  InitialWRRidingFade 0x16C  InitialWRMotorDelay 0x170
InitialWRMotorStartSpeed 0x172  InitialWRDCInput 0x174  InitialWRVoltageRegulation 0x176
InitialWRRemainingSetting 0x188  InitialWRThrottleLimit1 0x1A3  InitialWRThrottleLimit2 0x1A4
InitialWRTSLimit1 0x1A9  InitialWRTSLimit2 0x1AA  InitialWRSpeedSensorValue 0x1AC
InitialWRBMSCommunication 0x1AE  InitialWRSNrInput 0x1B0  InitialWRHeadLightSetting 0x1C1
InitialWRHeadLightControl 0x1C2  InitialWRDayLightSetting 0x1C4  InitialWRDayLightControl 0x1C5
InitialWRHornSetting 0x1C7  InitialWRHornControl 0x1C8  InitialWRTailLightSetting 0x1CA
InitialWRTailLightControl 0x1CB  InitialWRWalkModeSetting 0x1CE  InitialWRBoostModeSetting 0x1D1
InitialWROutputSource 0x1D7  InitialWRODOType 0x1DA  InitialWRRegenerationSOC 0x1DF
InitialWRMotorBasicSetting 0x1E1  InitialWRRs 0x1E3  InitialWRLs 0x1E4  InitialWRMFWeaking 0x1E6
InitialWRMF2Weaking 0x1E8  InitialIQCommand 0x1F6  InitialWRTSFilterSetting 0x1F9
InitialWRBrakeRLimit1 0x213  InitialWRBrakeRLimit2 0x214  InitialWRBrakeLLimit1 0x218
InitialWRBrakeLLimit2 0x219  InitialWRThrottleDivisor 0x21B  InitialWRMaxCurrentLimit 0x225
InitialRWMOTORParameter 0x271  InitialRDBMSFaultCmd 0x296  InitialRDBMSFaultSN 0x29C

InitialExitTestCode 0x003  InitialMCWakeupByte 0x101  InitialMCWakeup 0x101  InitialMCShutDownByte 0x102
InitialMCUnlockByte 0x103  InitialMCLockByte 0x104  InitialReadConfigData 0x11A  InitialClearTrip 0x13D
InitialClearMaxValue 0x195  InitialClearErrorMemory 0x19A  InitialRoot 0x1F1  InitialClearODO 0x1F2
InitialDefaultValue 0x1F7  InitialAutolearn 0x1FD  InitialRDBMSShipMode 0x29B  InitialEnterTestCode 0x601
InitialAutolearnZell 0x601  MCDRIVINGCMD 0x09020200

SetBaudRate -  CheckOldPermission -  InitialCheckDongleFW 0xFFFFFFFF  InitialRDMainCodeVersion 0xFFFFFFFF
InitialCheckBootFW 0xFFFFFFFE  CheckDongle -  InitialCheckSwitch -
InitialEraserByte -  InitialFinishUpdate -  InitialVelkWackup 0x90210000
InitialISPSwitch2Bootloader 0x602  InitialISPZellK47Switch2Bootloader 0x606  InitialISPZellK47Check 0x606
InitialISPDravoCheck 0x602  InitialISPDravoSwitch2Bootloader 0x602  InitialISPEnterOperational 0x000
InitialISPZell47EnterOperational 0x000  InitialISPDravoEnterOperational 0x000  InitialISPTransferLength 0x672
InitialISPZellK47TransferLength 0x676  InitialISPDravoTransferLength 0x602  InitialISPTransferData 0x672
InitialISPZellK47TransferData 0x676  InitialISPReboot 0x000  InitialISPK47Reboot 0x000
InitialISPDravoReboot 0x000  InitialISPNormal 0x000  InitialISPZellNormal 0x000
JumpToProtocal 0x000  InitialJumpToQUVE 0x000  InitialEnterQuveProtocal 0x161  JUMPVELK 0x1103FE00
InitialDefaultSettingVelk 0x1103FE00
)";

// Commands with a parameter besides the 63 write commands.
const QSet<QString> otherParameterCommands = {
    "InitialAutolearn", "SetBaudRate", "InitialCheckSwitch", "InitialEraserByte", "InitialISPZellK47Check",
    "InitialISPDravoCheck", "InitialISPTransferLength", "InitialISPZellK47TransferLength",
    "InitialISPDravoTransferLength", "InitialISPTransferData", "InitialISPZellK47TransferData"};

// One documented command. hasId is kept apart from id because zero is a real identifier here:
// InitialISPReboot is listed with 0x000, while CheckDongle is listed with "-" and has none.
struct Expected {
    QString name;
    bool hasId = false;
    quint32 id = 0;
};

// Turns the text table into a list in the order it is written. That order is part of the result:
// isWriteCommand() works on positions in it, and tableAgreesWithTheMethods() compares it row by
// row with the catalogue. A new command therefore has to be inserted at its proper place, not just
// anywhere in its group.
QList<Expected> expectedList()
{
    QList<Expected> list;
    // Line breaks, double spaces and the blank lines between groups all count as one separator,
    // and the empty pieces at both ends of the raw string are dropped, so tokens strictly
    // alternate between name and identifier.
    const QStringList tokens = QString::fromLatin1(expectedCommands).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    for (int i = 0; i + 1 < tokens.size(); i += 2) {
        Expected e;
        e.name = tokens.at(i);
        if (tokens.at(i + 1) != QLatin1String("-")) {
            bool ok = false;
            // mid(2) cuts off the "0x", so "0x1F7" is parsed as "1F7" in base 16. toUInt() also
            // returns 0 on failure, so only ok tells an unreadable token from a genuine 0x000. A
            // forgotten identifier shifts the pairs, puts a name in this place and is noticed
            // here.
            e.id = tokens.at(i + 1).mid(2).toUInt(&ok, 16);
            Q_ASSERT(ok);
            e.hasId = true;
        }
        list.append(e);
    }
    return list;
}

// Gives the suffixes that are appended to a command name to form its method names. Three commands
// have two forms, two have one, SetBaudRate has two and the other 199 have three, which gives 6 +
// 2 + 2 + 597 = 607 methods.
QStringList expectedForms(const QString &name)
{
    if (name == QLatin1String("InitialRDMainCodeVersion") || name == QLatin1String("JUMPVELK")
        || name == QLatin1String("MCDRIVINGCMD"))
        return {QStringLiteral("20"), QStringLiteral("12")};
    // A list holding one empty suffix, not an empty list: the method is called exactly like the
    // command. An empty list would drop the command from the expected methods.
    if (name == QLatin1String("CheckDongle") || name == QLatin1String("CheckOldPermission"))
        return {QString()};
    if (name == QLatin1String("SetBaudRate"))
        return {QString(), QStringLiteral("20")};
    return {QStringLiteral("20"), QStringLiteral("24"), QStringLiteral("12")};
}

// Write commands: the 63 names (those with identifiers 0x123 .. 0x29C in its table).
bool isWriteCommand(int position)
{
    // Positions are zero-based. The first group has 91 commands, so InitialWRAssistDefault is at
    // 91 and InitialRDBMSFaultSN at 153, and 154 - 91 = 63. Adding or removing a command in the
    // first two groups moves these bounds. The name cannot replace the position, since
    // InitialBikeODO and InitialIQCommand are in the group without a common prefix.
    return position >= 91 && position < 154;
}

// Keeps the name as a QString beside the meta-object entry, so the tests can look it up in sets
// and hashes without converting it each time.
struct Method {
    QString name;
    QMetaMethod meta;
};

// Reads the methods from the meta-object, the same source that invocation by name uses, so no
// instance is needed.
QList<Method> invokableMethods()
{
    QList<Method> list;
    const QMetaObject &mo = InvokeProtocal::staticMetaObject;
    // Starting at methodOffset() leaves out what is inherited from QObject, such as deleteLater()
    // and destroyed(), which would otherwise be counted as undocumented methods.
    for (int i = mo.methodOffset(); i < mo.methodCount(); ++i)
        list.append({QString::fromLatin1(mo.method(i).name()), mo.method(i)});
    return list;
}

// A parameter of exactly eight bytes, so neither padding nor cutting plays a part in the tests
// that use it.
QByteArray eight() { return hex("A1 A2 A3 A4 A5 A6 A7 A8"); }

} // namespace

// Compares three descriptions of the catalogue with each other: the list transcribed above, the
// rows behind Catalogue, and the methods in the InvokeProtocal meta-object. The counts come first,
// then names, signatures, identifiers and data bytes. Qt Test runs each private slot as a test,
// apart from init() and cleanupTestCase(), which it calls itself, and a failed check ends only the
// slot it is in.
class TestCatalogue : public QObject
{
    Q_OBJECT
private:
    // Belongs to the test object, so the directory with the settings file lasts for the whole run
    // and is removed with the object.
    QTemporaryDir dir;
    QList<Expected> expected = expectedList();

    // Write commands are recognised by position and the remaining ones by name, so the name first
    // has to be found in the list. An unknown name, including an empty one, gives false.
    bool takesParameter(const QString &name) const
    {
        for (int i = 0; i < expected.size(); ++i)
            if (expected.at(i).name == name)
                return isWriteCommand(i) || otherParameterCommands.contains(name);
        return false;
    }

private slots:
    // Qt Test calls this before every test function. Settings and UpdateTargetKind are shared by
    // the whole process, so both are put back each time and no test depends on what an earlier one
    // left behind.
    void init()
    {
        loadSettings(dir, fullSettings());
        UpdateTargetKind = 0;
    }
    void cleanupTestCase()
    {
        ResetProcessValues();
    }

    // Checks the totals from each source separately, so a failure shows which of them has drifted:
    // the list here, the constants of InvokeProtocal, the Catalogue functions or the meta-object.
    void counts()
    {
        QCOMPARE(expected.size(), 205);
        QCOMPARE(InvokeProtocal::CommandCount, 205);
        QCOMPARE(InvokeProtocal::MethodCount, 607);
        QCOMPARE(Catalogue::Count(), 205);
        QCOMPARE(Catalogue::MethodCount(), 607);
        QCOMPARE(invokableMethods().size(), 607);
        int parameterCommands = 0;
        for (const Expected &e : expected)
            parameterCommands += takesParameter(e.name) ? 1 : 0;
        // The 63 write commands are found by position and the 11 others by name. If a name in
        // otherParameterCommands were misspelt or also lay in the write range, the sum would fall
        // below 74.
        QCOMPARE(parameterCommands, 63 + 11);
    }

    // Exactly the documented methods: every expected form, nothing else.
    void exactlyTheDocumentedForms()
    {
        QSet<QString> want;
        int allThree = 0;
        for (const Expected &e : expected) {
            const QStringList forms = expectedForms(e.name);
            allThree += forms.size() == 3 ? 1 : 0;
            for (const QString &suffix : forms)
                want.insert(e.name + suffix);
        }
        // 205 commands less the six with special forms.
        QCOMPARE(allThree, 199);
        // want is a set, so this also proves that no two commands produce the same method name:
        // 199 * 3 + 3 * 2 + 2 * 1 + 2 = 607.
        QCOMPARE(want.size(), 607);

        QSet<QString> have;
        for (const Method &m : invokableMethods()) {
            // Overloads have separate entries in the meta-object but share a name. The set would
            // merge them silently, so each name is looked up before it is inserted.
            QVERIFY2(!have.contains(m.name), qPrintable(m.name + QStringLiteral(" is declared twice")));
            have.insert(m.name);
        }
        // Taking the difference both ways lets the failure message name the methods concerned,
        // which comparing sizes could not do.
        const QSet<QString> missing = want - have;
        const QSet<QString> extra = have - want;
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("missing: ") + QStringList(missing.values()).join(QLatin1Char(' '))));
        QVERIFY2(extra.isEmpty(), qPrintable(QStringLiteral("not documented: ") + QStringList(extra.values()).join(QLatin1Char(' '))));

        // These names are written out in full, without expectedForms(), so a mistake in that
        // function's special cases cannot hide itself by shaping both sides.
        for (const char *m : {"CheckDongle", "CheckOldPermission", "SetBaudRate", "SetBaudRate20",
                              "InitialRDMainCodeVersion20", "InitialRDMainCodeVersion12", "JUMPVELK20", "JUMPVELK12",
                              "MCDRIVINGCMD20", "MCDRIVINGCMD12"})
            QVERIFY2(have.contains(QLatin1String(m)), m);
        for (const char *m : {"InitialRDMainCodeVersion24", "JUMPVELK24", "MCDRIVINGCMD24", "SetBaudRate24",
                              "SetBaudRate12", "CheckDongle20", "CheckOldPermission24"})
            QVERIFY2(!have.contains(QLatin1String(m)), m);
    }

    // Every method: public, invokable, returns QByteArray, takes nothing or one QByteArray with the
    // parameter name .
    void signatures()
    {
        // Maps each method back to its command. The suffix is not cut from the text, because some
        // methods have none and some command names end in a digit themselves: InitialWRTSLimit120
        // is InitialWRTSLimit1 with the suffix 20.
        QHash<QString, QString> methodToName;
        for (const Expected &e : expected)
            for (const QString &suffix : expectedForms(e.name))
                methodToName.insert(e.name + suffix, e.name);
        for (const Method &m : invokableMethods()) {
            // The type Method means the function is declared invokable; a slot or signal would
            // report another type.
            QCOMPARE(m.meta.methodType(), QMetaMethod::Method);
            QCOMPARE(m.meta.access(), QMetaMethod::Public);
            QCOMPARE(m.meta.returnType(), int(QMetaType::QByteArray));
            // For a method outside the expected list value() returns an empty string, and the
            // lookup below then reports it under the method's own name.
            const QString base = methodToName.value(m.name);
            QVERIFY2(Catalogue::Find(base) >= 0, qPrintable(m.name));
            if (takesParameter(base)) {
                QCOMPARE(m.meta.parameterCount(), 1);
                QCOMPARE(m.meta.parameterType(0), int(QMetaType::QByteArray));
                const QByteArray want = base == QLatin1String("SetBaudRate") ? "baudrate"
                    : (base == QLatin1String("InitialCheckSwitch") || base == QLatin1String("InitialEraserByte")) ? "fw"
                                                                                                                  : "data";
                // Parameter names are stored in the meta-object, so renaming one in the
                // declaration fails here even though every caller still compiles. value(0) gives
                // an empty name instead of asserting when the list is empty.
                QCOMPARE(m.meta.parameterNames().value(0), want);
            } else {
                QVERIFY2(m.meta.parameterCount() == 0, qPrintable(m.name));
            }
        }
    }

    // The identifier of every 20 form is the documented one, most significant byte first; the 12 form
    // carries it (marked for device frames, unmarked for update frames and the adapter queries);
    // every 24 form carries the byte-reverse of the 20 form's identifier.
    void identifiers()
    {
        for (const Expected &e : expected) {
            // Commands listed with "-" have no fixed identifier to compare. InitialEraserByte is
            // one of them: its identifier comes from the argument and has a test of its own below.
            if (!e.hasId)
                continue;
            const bool param = takesParameter(e.name);
            const QByteArray p = eight();
            // Invocation by name needs the matching number of arguments, so the lambda chooses the
            // overload from what the command takes. With the wrong one the call would not resolve
            // and the frame would stay empty.
            auto call = [&](const QString &method) { return param ? invoke(method, p) : invoke(method); };
            const QByteArray id = Frames::BigEndianBytes(e.id);

            const Invocation r20 = call(e.name + QStringLiteral("20"));
            QVERIFY2(r20.resolved && r20.frame.size() == 20, qPrintable(e.name));
            // In the 20 form the identifier is in bytes 4 to 7 and the data start at byte 8.
            // InitialWRAssistDefault, 0x123, must show 00 00 01 23 here.
            QCOMPARE(spaced(r20.frame.mid(4, 4)), spaced(id));

            const Invocation r12 = call(e.name + QStringLiteral("12"));
            QVERIFY2(r12.resolved && r12.frame.size() == 12, qPrintable(e.name));
            // InitialRDMainCodeVersion is deliberately absent from this condition: although it
            // shares 0xFFFFFFFF with InitialCheckDongleFW, its 12 form is expected to be marked,
            // as 80 FF FF FF.
            const bool unmarked = e.name.startsWith(QLatin1String("InitialISP"))
                || e.name == QLatin1String("InitialCheckDongleFW") || e.name == QLatin1String("InitialCheckBootFW");
            // The 12 form starts directly with the identifier. The mark replaces the top byte and
            // is not combined with it: 0x123 becomes 80 00 01 23, and MCDRIVINGCMD, 0x09020200,
            // becomes 80 02 02 00, losing its 09.
            QCOMPARE(spaced(r12.frame.left(4)), spaced(unmarked ? id : QByteArray(1, char(0x80)) + id.mid(1)));

            // InitialRDMainCodeVersion, JUMPVELK and MCDRIVINGCMD have no 24 form, so for them the
            // checks end here.
            if (!CommandMethodExists(e.name + QStringLiteral("24"), param))
                continue;
            const Invocation r24 = call(e.name + QStringLiteral("24"));
            QVERIFY2(r24.resolved && r24.frame.size() == 24, qPrintable(e.name));
            if (quint8(r24.frame.at(1)) == 0xF2)   // the old adapter's firmware query carries no identifier
                continue;
            // Reversed from the 20 frame itself, not from the list, so the two forms are compared
            // directly: 00 00 01 23 has to appear as 23 01 00 00.
            QByteArray reversed = r20.frame.mid(4, 4);
            std::reverse(reversed.begin(), reversed.end());
            QVERIFY2(r24.frame.mid(4, 4) == reversed, qPrintable(e.name));
            // Device frames: command 10 (00 for the two hand-built 24 forms), format bytes zero.
            const bool command00 = e.name == QLatin1String("InitialMCWakeup") || e.name == QLatin1String("InitialWRNumberOfAssistance");
            QCOMPARE(quint8(r24.frame.at(1)), command00 ? quint8(0x00) : quint8(0x10));
            // The update frames are standard-identifier frames on the new adapter.
            QCOMPARE(quint8(r20.frame.at(2)), e.name.startsWith(QLatin1String("InitialISP")) ? quint8(0x00) : quint8(0x01));
        }
    }

    // The table's own byte reversal, for the hand-built erase and finish frames too.
    void eraseAndFinishCarryTheReversedIdentifier()
    {
        const QByteArray fw = hex("05 20 01 02 03 00");
        const QByteArray e20 = invoke(QStringLiteral("InitialEraserByte20"), fw).frame;
        const QByteArray e24 = invoke(QStringLiteral("InitialEraserByte24"), fw).frame;
        // The identifier is taken from the argument: its first byte, 05, becomes the lowest byte
        // of the identifier, so it comes last in the 20 form and first in the 24 form.
        QCOMPARE(e20.mid(4, 4), hex("00 00 00 05"));
        QCOMPARE(e24.mid(4, 4), hex("05 00 00 00"));
    }

    // A parameter shorter than eight bytes is padded with zero bytes, a longer one cut, in every
    // form of every command whose data are the parameter.
    void parameterPaddingAndCutting()
    {
        const QByteArray shortParam = hex("C1 C2 C3");
        const QByteArray longParam = hex("01 02 03 04 05 06 07 08 09 0A");
        int checked = 0;
        for (int i = 0; i < Catalogue::Count(); ++i) {
            const Catalogue::Command &c = Catalogue::At(i);
            // The other data sources do not place the argument in the data bytes as it stands, so
            // the comparison below would not apply to them.
            if (c.source != Catalogue::DataSource::Parameter && c.source != Catalogue::DataSource::FixedAndParameter)
                continue;
            // These are the autolearn bytes from fullSettings(). They use four of the eight data
            // bytes and leave four for the parameter, so the short one gives 55 66 77 88 C1 C2 C3
            // 00 and the long one 55 66 77 88 01 02 03 04.
            const QByteArray prefix = c.source == Catalogue::DataSource::FixedAndParameter ? hex("55 66 77 88") : QByteArray();
            for (const char *s : {"20", "24", "12"}) {
                const QString method = QLatin1String(c.name) + QLatin1String(s);
                if (!CommandMethodExists(method, true))
                    continue;
                // The 12 form has only the four identifier bytes ahead of its data; the 20 and 24
                // forms have eight bytes ahead of theirs.
                const int at = QLatin1String(s) == QLatin1String("12") ? 4 : 8;
                // An invocation that does not resolve leaves the frame empty, and mid() then
                // returns nothing, so it fails the comparison with eight bytes without a check of
                // its own.
                const QByteArray a = invoke(method, shortParam).frame.mid(at, 8);
                const QByteArray b = invoke(method, longParam).frame.mid(at, 8);
                QCOMPARE(spaced(a), spaced(Frames::Fit(prefix + shortParam, 8)));
                QCOMPARE(spaced(b), spaced((prefix + longParam).left(8)));
                ++checked;
            }
        }
        // Guards against the loop passing because it skipped everything. Of the 74 commands with a
        // parameter, SetBaudRate, InitialCheckSwitch and InitialEraserByte are not counted, which
        // leaves 71 with three forms each, or 213 checks.
        QCOMPARE(checked, (63 + 7 + 1) * 3);   // write commands, ISP parameter commands, auto-learn
    }

    // The same rule with the expected bytes written out, so it does not rely on Frames::Fit(). The
    // method names are InitialWRTSLimit1 with the suffixes 20 and 24. The 24 form reverses the
    // identifier only; the data keep the order in which they were passed.
    void writeCommandWithTwoAndTenBytes()
    {
        QCOMPARE(spaced(invoke(QStringLiteral("InitialWRTSLimit120"), hex("01 02")).frame.mid(8, 8)),
                 spaced(hex("01 02 00 00 00 00 00 00")));
        QCOMPARE(spaced(invoke(QStringLiteral("InitialWRTSLimit124"), hex("01 02 03 04 05 06 07 08 09 0A")).frame.mid(8, 8)),
                 spaced(hex("01 02 03 04 05 06 07 08")));
    }

    // Every method invoked with the other arity resolves to nothing and leaves the frame empty.
    void wrongArityResolvesToNothing()
    {
        // A message handler is a plain function pointer, so the lambda cannot capture anything. A
        // static variable can be used without capture, and it is set to zero separately because
        // its initialiser runs only once per process.
        static int warnings = 0;
        warnings = 0;
        // While this handler is installed it swallows every message and counts only the one Qt
        // prints when no method matches. Without it the test would fill the log with 607 expected
        // warnings.
        const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
            if (type == QtWarningMsg && text.startsWith(QLatin1String("QMetaObject::invokeMethod: No such method")))
                ++warnings;
        });
        int calls = 0;
        // Results are collected in flags, not checked inside the loop: a failing QVERIFY returns
        // from the function at once and would leave the counting handler installed.
        bool allEmpty = true;
        bool noneResolved = true;
        for (const Method &m : invokableMethods()) {
            const bool hasParam = m.meta.parameterCount() == 1;
            // The arity is swapped on purpose: methods with a parameter are called without one,
            // and the others are given eight bytes.
            const Invocation r = hasParam ? invoke(m.name) : invoke(m.name, eight());
            noneResolved = noneResolved && !r.resolved;
            allEmpty = allEmpty && r.frame.isEmpty();
            ++calls;
            // CommandMethodExists() is asked about the same wrong arity and has to agree with what
            // the invocation did.
            if (CommandMethodExists(m.name, !hasParam))
                noneResolved = false;
        }
        // Restored before the first check that can leave the function.
        qInstallMessageHandler(previous);
        QVERIFY(noneResolved);
        QVERIFY(allEmpty);
        QCOMPARE(calls, 607);
        // One warning per call shows that each failed because no method matched, and not for some
        // other reason.
        QCOMPARE(warnings, 607);
    }

    // The rows agree with the methods (the generated code and the table are one).
    void tableAgreesWithTheMethods()
    {
        // Rows are paired by index, so the catalogue has to keep the order of the list above as
        // well as its content.
        for (int i = 0; i < Catalogue::Count(); ++i) {
            const Catalogue::Command &c = Catalogue::At(i);
            QCOMPARE(QString::fromLatin1(c.name), expected.at(i).name);
            QCOMPARE(c.hasId, expected.at(i).hasId);
            if (c.hasId)
                QCOMPARE(c.id, expected.at(i).id);
            // Both sides are compared as true or false for every form, so a form that is absent
            // has to be absent in both: for JUMPVELK the F24 flag must be off and no such method
            // may exist.
            for (Catalogue::Form f : {Catalogue::Form::F20, Catalogue::Form::F24, Catalogue::Form::F12, Catalogue::Form::Plain})
                QCOMPARE(CommandMethodExists(QLatin1String(c.name) + Catalogue::Suffix(f), c.TakesParameter()), c.Has(f));
            QCOMPARE(c.TakesParameter(), takesParameter(expected.at(i).name));
        }
    }
};

// Generates a main() with a QCoreApplication only, so the tests run without a display. The moc
// output is included after it because the Q_OBJECT class is defined in this source file and has to
// be visible to that code.
QTEST_GUILESS_MAIN(TestCatalogue)
#include "tst_catalogue.moc"
