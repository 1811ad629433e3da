// The catalogue's frames byte by byte, reached through QMetaObject::invokeMethod as the protocol
// objects reach them: the golden table of every documented vector, the
// hand-built frames by update kind, the guard constants from the installation settings, and the
// names that resolve to nothing.

#include "CatalogueTestSupport.h"
#include "ByteHelpers.h"
#include "Globals.h"
#include "InstallSettings.h"
#include "InvokeProtocal.h"

#include <QRegularExpression>
#include <QtTest>

using namespace CatalogueTest;

// Calls frame-producing methods by name through invoke() and compares the bytes that come back
// with written-out vectors. Data functions fill the tables for golden(), sameFrames(),
// unresolved() and guards(), while the other tests carry their own values. Two things outside the
// object shape a frame: UpdateTargetKind and the loaded installation settings. Tests change both
// freely because init() puts them back before the next function or data row. An empty frame has
// two meanings, a name that did not resolve or a command that refuses to send, so the tests check
// the resolved flag wherever that difference matters.
class TestCommandFrames : public QObject
{
    Q_OBJECT
private:
    // Shared by all loadSettings() calls of the run. QTemporaryDir removes the directory when the
    // test object is destroyed, so it has to stay a member and not become a local of init().
    QTemporaryDir dir;

    // Appends one golden row. The order of the << operands has to follow the addColumn() calls in
    // golden_data(), since QTest matches values to columns by position and checks their types.
    static void addRow(const char *label, const char *method, const char *param, int kind, const char *expected)
    {
        QTest::newRow(label) << QString::fromLatin1(method) << QString::fromLatin1(param) << kind
                             << QString::fromLatin1(expected);
    }

private slots:
    // QTest runs this before every test function and, for table-driven tests, before every data
    // row. That is what lets guards() load settings with an entry missing and golden() leave a
    // foreign update kind behind without affecting the next row.
    void init()
    {
        loadSettings(dir, fullSettings());
        UpdateTargetKind = 0;
        // buildCommandFrame() raises the level to 2, so it has to be lowered again for whatever
        // runs afterwards.
        SetDebugLogLevel(-1);
    }
    // Runs once after the last test function. The update kind and the settings live outside this
    // object, so destroying it would not restore them.
    void cleanupTestCase()
    {
        ResetProcessValues();
    }

    // method, parameter ("-": none), UpdateTargetKind, expected frame ("": empty, nothing sent).
    // Rows marked "layout" are vectors composed by hand from the documented byte layouts; the
    // others are quoted from the device documentation. The settings hold the test guards of fullSettings() (maker
    // tag "MKTG" = 4D 4B 54 47, wake guard A1 A2 A3 A4, ...).
    void golden_data()
    {
        // The column names are the keys that QFETCH looks up in golden(), and the local variables
        // there must have the same names and types.
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("param");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("expected");

        // the read command with identifier 0x149.
        addRow("0x149 Frame20", "InitialCANSetting20", "-", 0,
               "EA 10 01 00 00 00 01 49 00 00 00 00 00 00 00 00 08 00 4D 90");
        // The 24-byte form stores the identifier low byte first, 49 01 00 00, where the 20-byte
        // form has 00 00 01 49. The checksum is the low byte of the sum of everything before it:
        // EA+10+49+01 = 144, so byte 22 is 44, followed by the closing 90.
        addRow("0x149 Frame24", "InitialCANSetting24", "-", 0,
               "EA 10 00 00 49 01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 44 90");
        // The 12-byte form has no EA head, checksum or closing 90: four identifier bytes, then
        // eight data bytes. In this row the top identifier byte is 80; the rows with FF FF FF FF,
        // 00 00 00 00 and 00 00 06 02 show commands that go without that mark.
        addRow("0x149 Frame12", "InitialCANSetting12", "-", 0,
               "80 00 01 49 00 00 00 00 00 00 00 00");

        // bit rate 03.
        addRow("SetBaudRate 03", "SetBaudRate", "03", 0,
               "EA 20 00 00 00 00 00 00 03 00 00 00 00 00 00 00 00 00 0D 90");

        addRow("SetBaudRate 02", "SetBaudRate", "02", 0,
               "EA 20 00 00 00 00 00 00 02 00 00 00 00 00 00 00 00 00 0C 90");
        addRow("SetBaudRate20 02", "SetBaudRate20", "02", 0,
               "EA 20 00 00 00 00 00 00 02 00 00 00 00 00 00 00 00 00 0C 90");
        addRow("CheckOldPermission", "CheckOldPermission", "-", 0,
               "EA F0 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 DA 90");
        addRow("InitialCheckDongleFW24", "InitialCheckDongleFW24", "-", 0,
               "EA F2 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 DC 90");
        addRow("InitialCheckBootFW24 (one body with the above)", "InitialCheckBootFW24", "-", 0,
               "EA F2 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 DC 90");
        addRow("InitialCheckDongleFW20", "InitialCheckDongleFW20", "-", 0,
               "EA 10 01 00 FF FF FF FF 00 00 00 00 00 00 00 00 08 00 FF 90");
        addRow("InitialRDMainCodeVersion20", "InitialRDMainCodeVersion20", "-", 0,
               "EA 10 01 00 FF FF FF FF 00 00 00 00 00 00 00 00 08 00 FF 90");
        // Kind 2 changes the command byte from 10 to E4 and keeps 09 as the last identifier byte.
        // The next row, kind 1, does the reverse: command byte 10 with 49 in the identifier.
        addRow("InitialFinishUpdate20 kind 2", "InitialFinishUpdate20", "-", 2,
               "EA E4 01 00 00 00 00 09 00 00 00 00 00 00 00 00 08 00 E0 90");
        addRow("InitialFinishUpdate20 kind 1", "InitialFinishUpdate20", "-", 1,
               "EA 10 01 00 00 00 00 49 00 00 00 00 00 00 00 00 08 00 4C 90");
        // On the 24-byte form the target appears twice: as the high digit of byte 4 and alone in
        // byte 8. Target 1 gives 19 and 01, target 2 gives 29 and 02. The command byte is E4 in
        // all the non-empty rows of this method.
        addRow("InitialFinishUpdate24 kind 1", "InitialFinishUpdate24", "-", 1,
               "EA E4 00 00 19 00 00 00 01 00 00 00 00 00 00 00 00 00 00 00 00 00 E8 90");
        addRow("ReadFWVersion20", "ReadFWVersion20", "-", 0,
               "EA 10 01 00 00 00 01 10 00 00 00 00 00 00 00 00 08 00 14 90");
        addRow("ReadFWVersion24", "ReadFWVersion24", "-", 0,
               "EA 10 00 00 10 01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 0B 90");
        // A parameter shorter than the data field is filled up with zeros on the right, so three
        // bytes still give a full 20-byte frame.
        addRow("write with a 3-byte parameter", "InitialWRHeadLightControl20", "01 02 03", 0,
               "EA 10 01 00 00 00 01 C2 01 02 03 00 00 00 00 00 08 00 CC 90");

        // layouts of the hand-built frames.
        addRow("layout InitialCheckDongleFW12", "InitialCheckDongleFW12", "-", 0,
               "FF FF FF FF 00 00 00 00 00 00 00 00");
        addRow("layout InitialCheckBootFW20", "InitialCheckBootFW20", "-", 0,
               "EA 10 01 00 FF FF FF FE 00 00 00 00 00 00 00 00 08 00 FE 90");
        addRow("layout InitialCheckBootFW12", "InitialCheckBootFW12", "-", 0,
               "FF FF FF FE 00 00 00 00 00 00 00 00");
        // Byte 16 is 00 here, as in the SetBaudRate frames, while the device commands of this
        // length carry 08 there. The sum is therefore EA+29+02 = 115, checksum 15.
        addRow("layout CheckDongle", "CheckDongle", "-", 0,
               "EA 29 00 00 00 00 00 02 00 00 00 00 00 00 00 00 00 00 15 90");
        addRow("layout InitialCheckSwitch20", "InitialCheckSwitch20", "01 02 03 04 05 06 07 08", 0,
               "EA 14 00 00 00 00 00 00 01 02 03 04 05 06 07 08 08 00 2A 90");
        // This name resolves and still gives no bytes. golden() asserts the resolved flag first,
        // so the row cannot pass merely because the method has disappeared.
        addRow("layout InitialCheckSwitch24 is empty", "InitialCheckSwitch24", "01 02 03 04 05 06 07 08", 0, "");
        addRow("layout InitialCheckSwitch12", "InitialCheckSwitch12", "01 02 03 04 05 06 07 08", 0,
               "00 00 00 00 01 02 03 04 05 06 07 08");
        // The parameter is spread over the frame: its first byte, 05, becomes the last identifier
        // byte, the next four, 20 01 02 03, open the data field, and the maker tag fills the rest.
        // The sixth byte, 00, does not appear in the frame.
        addRow("layout InitialEraserByte20 kind 2", "InitialEraserByte20", "05 20 01 02 03 00", 2,
               "EA E0 01 00 00 00 00 05 20 01 02 03 4D 4B 54 47 08 00 31 90");
        addRow("layout InitialEraserByte24 kind 2", "InitialEraserByte24", "05 20 01 02 03 00", 2,
               "EA E0 00 00 05 00 00 00 20 01 02 03 4D 4B 54 47 00 00 00 00 00 00 28 90");
        addRow("layout InitialEraserByte12", "InitialEraserByte12", "05 20 01 02 03 00", 0,
               "80 00 00 05 20 01 02 03 4D 4B 54 47");
        addRow("layout InitialFinishUpdate12 kind 1", "InitialFinishUpdate12", "-", 1,
               "80 00 00 49 00 00 00 00 00 00 00 00");
        addRow("layout InitialMCWakeup20", "InitialMCWakeup20", "-", 0,
               "EA 10 01 00 00 00 01 01 A1 A2 A3 A4 00 00 00 00 08 00 8F 90");
        // The command byte is the only difference from InitialMCWakeupByte24 two rows below, and
        // the checksum follows it: 76 here, 86 there. This is why sameFrames_data() pairs the two
        // names only for the 20 and 12 forms.
        addRow("layout InitialMCWakeup24 (command byte 00)", "InitialMCWakeup24", "-", 0,
               "EA 00 00 00 01 01 00 00 A1 A2 A3 A4 00 00 00 00 00 00 00 00 00 00 76 90");
        addRow("layout InitialMCWakeupByte24 (command byte 10)", "InitialMCWakeupByte24", "-", 0,
               "EA 10 00 00 01 01 00 00 A1 A2 A3 A4 00 00 00 00 00 00 00 00 00 00 86 90");
        addRow("layout InitialMCWakeup12", "InitialMCWakeup12", "-", 0,
               "80 00 01 01 A1 A2 A3 A4 00 00 00 00");
        addRow("layout InitialWRNumberOfAssistance24 (command byte 00)", "InitialWRNumberOfAssistance24",
               "01 02 03 04 05 06 07 08", 0,
               "EA 00 00 00 3E 01 00 00 01 02 03 04 05 06 07 08 00 00 00 00 00 00 4D 90");

        // finish frames by update kind.
        addRow("finish20 kind 0", "InitialFinishUpdate20", "-", 0, "EA 10 01 00 00 00 00 09 00 00 00 00 00 00 00 00 08 00 0C 90");
        // From here the 20-byte finish frames differ only in byte 7 and the checksum that depends
        // on it. Kind 3 gives 59, and EA+10+01+59+08 = 15C leaves 5C. Kinds 5 and 13 share 89, and
        // kinds 7 and 99 give the same 09 as kind 0.
        addRow("finish20 kind 3", "InitialFinishUpdate20", "-", 3, "EA 10 01 00 00 00 00 59 00 00 00 00 00 00 00 00 08 00 5C 90");
        addRow("finish20 kind 4", "InitialFinishUpdate20", "-", 4, "EA 10 01 00 00 00 00 79 00 00 00 00 00 00 00 00 08 00 7C 90");
        addRow("finish20 kind 5", "InitialFinishUpdate20", "-", 5, "EA 10 01 00 00 00 00 89 00 00 00 00 00 00 00 00 08 00 8C 90");
        addRow("finish20 kind 6", "InitialFinishUpdate20", "-", 6, "EA 10 01 00 00 00 00 99 00 00 00 00 00 00 00 00 08 00 9C 90");
        addRow("finish20 kind 7", "InitialFinishUpdate20", "-", 7, "EA 10 01 00 00 00 00 09 00 00 00 00 00 00 00 00 08 00 0C 90");
        addRow("finish20 kind 10", "InitialFinishUpdate20", "-", 10, "EA 10 01 00 00 00 00 19 00 00 00 00 00 00 00 00 08 00 1C 90");
        addRow("finish20 kind 13", "InitialFinishUpdate20", "-", 13, "EA 10 01 00 00 00 00 89 00 00 00 00 00 00 00 00 08 00 8C 90");
        addRow("finish20 kind 99 (outside the table)", "InitialFinishUpdate20", "-", 99, "EA 10 01 00 00 00 00 09 00 00 00 00 00 00 00 00 08 00 0C 90");
        addRow("finish24 kind 0", "InitialFinishUpdate24", "-", 0, "EA E4 00 00 09 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 D7 90");
        addRow("finish24 kind 2", "InitialFinishUpdate24", "-", 2, "EA E4 00 00 29 00 00 00 02 00 00 00 00 00 00 00 00 00 00 00 00 00 F9 90");
        addRow("finish24 kind 3", "InitialFinishUpdate24", "-", 3, "EA E4 00 00 39 00 00 00 03 00 00 00 00 00 00 00 00 00 00 00 00 00 0A 90");
        // Kind 4 gives the same frame as kind 3, and kind 5 the same as kind 0, so on this form
        // the target does not identify the update kind. The 20-byte form keeps kinds 3, 4 and 5
        // apart with 59, 79 and 89.
        addRow("finish24 kind 4", "InitialFinishUpdate24", "-", 4, "EA E4 00 00 39 00 00 00 03 00 00 00 00 00 00 00 00 00 00 00 00 00 0A 90");
        addRow("finish24 kind 5", "InitialFinishUpdate24", "-", 5, "EA E4 00 00 09 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 D7 90");
        // Kinds above 5 have no target byte on the old adapter: nothing.
        addRow("finish24 kind 6 is empty", "InitialFinishUpdate24", "-", 6, "");
        addRow("finish24 kind 10 is empty", "InitialFinishUpdate24", "-", 10, "");
        addRow("finish24 kind 13 is empty", "InitialFinishUpdate24", "-", 13, "");

        addRow("Initial10FByte20", "Initial10FByte20", "-", 0,
               "EA 10 01 00 00 00 01 0F 00 00 00 00 00 00 00 00 08 00 13 90");
        addRow("Initial10FByte24", "Initial10FByte24", "-", 0,
               "EA 10 00 00 0F 01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 0A 90");

        addRow("InitialWRHeadLightControl20", "InitialWRHeadLightControl20", "01 00 00 00 00 00 00 00", 0,
               "EA 10 01 00 00 00 01 C2 01 00 00 00 00 00 00 00 08 00 C7 90");

        addRow("InitialReadConfigData20", "InitialReadConfigData20", "-", 0,
               "EA 10 01 00 00 00 01 1A 00 00 00 00 00 00 00 00 08 00 1E 90");
        addRow("InitialExitTestCode24", "InitialExitTestCode24", "-", 0,
               "EA 10 00 00 03 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 FD 90");
        // The command puts its four-byte guard in front, which leaves room for four parameter
        // bytes. guards_data() passes five to the same command and expects the fifth to be
        // dropped.
        addRow("InitialAutolearn20 with 01 02 03 04", "InitialAutolearn20", "01 02 03 04", 0,
               "EA 10 01 00 00 00 01 FD 55 66 77 88 01 02 03 04 08 00 C5 90");
        addRow("layout MCDRIVINGCMD20", "MCDRIVINGCMD20", "-", 0,
               "EA 10 01 00 09 02 02 00 F1 F2 F3 F4 01 00 00 00 08 00 DB 90");

        // The documentation prints the next vector with the checksum 6D; the 8-bit sum of its
        // bytes (EA+10+01+72+08) is 75, and the computed sum holds.
        addRow("InitialISPEnterOperational20 (sum 75, not the documented 6D)", "InitialISPEnterOperational20", "-", 0,
               "EA 10 00 00 00 00 00 00 01 72 00 00 00 00 00 00 08 00 75 90");
        // Like the row above, this frame has an all-zero identifier and 72 in the second data
        // byte; the first data byte, 81 instead of 01, tells the two commands apart.
        addRow("InitialISPReboot24", "InitialISPReboot24", "-", 0,
               "EA 10 00 00 00 00 00 00 81 72 00 00 00 00 00 00 00 00 00 00 00 00 ED 90");
        // With kind 0 the 20-byte erase frame has command byte 10, against E0 for kind 2 above.
        // The 24-byte frame in the next row is the same for both kinds; eraseByKind() checks this
        // split over the whole range 0 to 13.
        addRow("InitialEraserByte20 kind 0", "InitialEraserByte20", "05 20 01 02 03 00", 0,
               "EA 10 01 00 00 00 00 05 20 01 02 03 4D 4B 54 47 08 00 61 90");
        addRow("InitialEraserByte24 kind 0", "InitialEraserByte24", "05 20 01 02 03 00", 0,
               "EA E0 00 00 05 00 00 00 20 01 02 03 4D 4B 54 47 00 00 00 00 00 00 28 90");
        // The bootloader switch has 00 in byte 2, where most device commands of this length have
        // 01. Its data field is four fixed bytes followed by the maker tag, so it depends on the
        // settings, as guards() confirms.
        addRow("layout InitialISPSwitch2Bootloader20", "InitialISPSwitch2Bootloader20", "-", 0,
               "EA 10 00 00 00 00 06 02 23 01 50 01 4D 4B 54 47 08 00 B2 90");
        addRow("layout InitialISPSwitch2Bootloader24", "InitialISPSwitch2Bootloader24", "-", 0,
               "EA 10 00 00 02 06 00 00 23 01 50 01 4D 4B 54 47 00 00 00 00 00 00 AA 90");
        addRow("layout InitialISPSwitch2Bootloader12 (unmarked)", "InitialISPSwitch2Bootloader12", "-", 0,
               "00 00 06 02 23 01 50 01 4D 4B 54 47");
        addRow("layout InitialISPTransferLength20", "InitialISPTransferLength20", "21 50 1F 01 78 56 34 12", 0,
               "EA 10 00 00 00 00 06 72 21 50 1F 01 78 56 34 12 08 00 1F 90");
        addRow("layout JUMPVELK20", "JUMPVELK20", "-", 0,
               "EA 10 01 00 11 03 FE 00 AB CD EF 01 01 00 00 00 08 00 7E 90");
        // The top identifier byte is replaced and not merged: the 20-byte row above starts its
        // identifier with 11, and here that place holds 80. Setting the high bit of 11 would have
        // given 91.
        addRow("layout JUMPVELK12", "JUMPVELK12", "-", 0,
               "80 03 FE 00 AB CD EF 01 01 00 00 00");
        addRow("layout InitialVelkWackup20", "InitialVelkWackup20", "-", 0,
               "EA 10 01 00 90 21 00 00 00 00 00 00 00 00 00 00 08 00 B4 90");
        // The identifier is the 20-byte form's 90 21 00 00 in reverse order, 00 00 21 90. A vector
        // with all four bytes in unusual places makes a wrong byte order easy to see.
        addRow("layout InitialVelkWackup24", "InitialVelkWackup24", "-", 0,
               "EA 10 00 00 00 00 21 90 00 00 00 00 00 00 00 00 00 00 00 00 00 00 AB 90");
    }
    void golden()
    {
        QFETCH(QString, method);
        QFETCH(QString, param);
        QFETCH(int, kind);
        QFETCH(QString, expected);
        // Has to be set before the invocation, because the finish and erase frames depend on it.
        // init() has already put it to 0 for this row.
        UpdateTargetKind = kind;
        // An expected message that never arrives makes the test fail, so this is registered only
        // for the rows that must warn. InitialCheckSwitch24 also expects an empty frame, but no
        // such warning is demanded of it.
        if (expected.isEmpty() && method == QLatin1String("InitialFinishUpdate24"))
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no finish target for update kind")));
        const QByteArray p = hex(param);
        // A call without an argument and a call with a QByteArray look for different signatures.
        // Passing an empty array for "-" would therefore not find the methods that take nothing.
        const Invocation r = param == QLatin1String("-") ? invoke(method) : invoke(method, p);
        // Checked before the bytes, because a misspelt name also leaves the frame empty and would
        // otherwise satisfy a row that expects nothing.
        QVERIFY2(r.resolved, qPrintable(method + QStringLiteral(" does not resolve")));
        QCOMPARE(spaced(r.frame), spaced(hex(expected)));
    }

    // Pairs of names that are documented to give the same bytes.
    void sameFrames_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        // Builds four pairs for each frame length. The suffix goes into the row label as well, so
        // a failure shows which form has drifted apart.
        for (const char *s : {"20", "24", "12"}) {
            const QString suffix = QLatin1String(s);
            QTest::newRow(qPrintable("display FW/version " + suffix)) << "InitialRDDisplayFW" + suffix << "InitialRDDisplayVersion" + suffix;
            QTest::newRow(qPrintable("brake R " + suffix)) << "InitialBrakeR" + suffix << "InitialBrakeRValue1" + suffix;
            QTest::newRow(qPrintable("brake L " + suffix)) << "InitialBrakeL" + suffix << "InitialBrakeLValue1" + suffix;
            QTest::newRow(qPrintable("jump " + suffix)) << "JumpToProtocal" + suffix << "InitialJumpToQUVE" + suffix;
        }
        // The 24 form of InitialMCWakeup carries command byte 00 (golden), the other two match.
        QTest::newRow("wake 20") << "InitialMCWakeup20" << "InitialMCWakeupByte20";
        QTest::newRow("wake 12") << "InitialMCWakeup12" << "InitialMCWakeupByte12";
        QTest::newRow("adapter FW 20") << "InitialCheckDongleFW20" << "InitialRDMainCodeVersion20";
        // The Velk pairs stand outside the loop because JUMPVELK has no 24 form, which
        // unresolved_data() asserts.
        QTest::newRow("Velk jump 20") << "JUMPVELK20" << "InitialDefaultSettingVelk20";
        QTest::newRow("Velk jump 12") << "JUMPVELK12" << "InitialDefaultSettingVelk12";
        QTest::newRow("SetBaudRate forms") << "SetBaudRate" << "SetBaudRate20";
    }
    void sameFrames()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        // The length is given explicitly so that the array is exactly one byte, the parameter for
        // the two SetBaudRate names. The other names in this table take no argument and would not
        // resolve with one.
        const QByteArray code("\x02", 1);
        const Invocation ra = a.startsWith(QLatin1String("SetBaudRate")) ? invoke(a, code) : invoke(a);
        const Invocation rb = b.startsWith(QLatin1String("SetBaudRate")) ? invoke(b, code) : invoke(b);
        QVERIFY(ra.resolved && rb.resolved);
        // Two empty frames would compare equal, so the pair has to produce something before
        // equality proves anything.
        QVERIFY(!ra.frame.isEmpty());
        QCOMPARE(spaced(ra.frame), spaced(rb.frame));
    }

    // Both commands use identifier 0x601 and differ only in the data field: the autolearn variant
    // puts a 00 in front, which moves the maker tag and the 7E one byte to the right. Dropping
    // that byte would turn one command into the other.
    void enterTestCodeAndAutolearnZellShareTheIdentifier()
    {
        const Invocation a = invoke(QStringLiteral("InitialEnterTestCode20"));
        const Invocation b = invoke(QStringLiteral("InitialAutolearnZell20"));
        QCOMPARE(a.frame.mid(4, 4), hex("00 00 06 01"));
        QCOMPARE(b.frame.mid(4, 4), hex("00 00 06 01"));
        QCOMPARE(spaced(a.frame.mid(8, 8)), spaced(hex("4D 4B 54 47 7E 00 00 00")));
        QCOMPARE(spaced(b.frame.mid(8, 8)), spaced(hex("00 4D 4B 54 47 7E 00 00")));
    }

    // Names that do not resolve: invokeMethod returns false and the frame stays empty.
    void unresolved_data()
    {
        // Whether a name resolves depends on the argument list too, so each row states if a
        // parameter is passed. InitialAutolearn20, for example, is listed here without one and
        // resolves in golden() with one.
        QTest::addColumn<QString>("method");
        QTest::addColumn<bool>("withParam");
        QTest::newRow("no 24 form: InitialRDMainCodeVersion") << "InitialRDMainCodeVersion24" << false;
        QTest::newRow("no 24 form: JUMPVELK") << "JUMPVELK24" << false;
        QTest::newRow("no 24 form: MCDRIVINGCMD") << "MCDRIVINGCMD24" << false;
        QTest::newRow("SetBaudRate through the old adapter") << "SetBaudRate24" << true;
        QTest::newRow("CheckOldPermission through the new adapter") << "CheckOldPermission20" << false;
        QTest::newRow("CheckDongle with suffix") << "CheckDongle20" << false;
        // A C++ method name cannot contain a hyphen, so no suffix could make this name resolve.
        QTest::newRow("-BRAVIK name on the old adapter") << "InitialCANSetting-BRAVIK24" << false;
        QTest::newRow("misspelt") << "InitialTSLimt20" << false;
        QTest::newRow("read command with a parameter") << "InitialTSLimit20" << true;
        QTest::newRow("write command without parameter") << "InitialWRTSLimit120" << false;
        QTest::newRow("autolearn without parameter") << "InitialAutolearn20" << false;
        QTest::newRow("SetBaudRate without parameter") << "SetBaudRate" << false;
        QTest::newRow("erase without parameter") << "InitialEraserByte24" << false;
        QTest::newRow("no suffix on a device command") << "InitialTSLimit" << false;
        QTest::newRow("a frame builder is not invokable") << "InitialCanFrame20" << true;
    }
    void unresolved()
    {
        QFETCH(QString, method);
        QFETCH(bool, withParam);
        // Qt itself prints this warning when the lookup fails. It has to be announced before the
        // call, and the row fails if it does not appear.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^QMetaObject::invokeMethod: No such method")));
        const QByteArray p = hex("01 02 03 04 05 06 07 08");
        const Invocation r = withParam ? invoke(method, p) : invoke(method);
        QVERIFY(!r.resolved);
        QVERIFY(r.frame.isEmpty());
        // CommandMethodExists() has to agree with the real lookup, because guards() relies on it
        // to skip forms that a command does not have.
        QVERIFY(!CommandMethodExists(method, withParam));
    }

    // BuildCommandFrame: the protocol objects' helper. A resolved name gives the frame; an
    // unresolved one gives nothing and is written to the debug log at level 2.
    void buildCommandFrame()
    {
        QCOMPARE(spaced(BuildCommandFrame(QStringLiteral("ReadFWVersion20"))),
                 spaced(hex("EA 10 01 00 00 00 01 10 00 00 00 00 00 00 00 00 08 00 14 90")));
        const QByteArray code("\x02", 1);
        // The parameter is handed over as a pointer; leaving it out, as in the call above, selects
        // the method without arguments.
        QCOMPARE(BuildCommandFrame(QStringLiteral("SetBaudRate"), &code).size(), 20);

        SetDebugLogLevel(2);
        // Two messages are expected for one failed call, in this order: Qt's own warning, then the
        // debug line of the helper, whose text must match exactly.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("No such method InvokeProtocal::InitialTSLimt20")));
        QTest::ignoreMessage(QtDebugMsg, "Unresolved command: InitialTSLimt20(); nothing sent");
        QVERIFY(BuildCommandFrame(QStringLiteral("InitialTSLimt20")).isEmpty());

        // This name is spelt correctly and exists without a parameter; only the added argument
        // makes the lookup fail. The logged signature shows it, with (QByteArray) in place of the
        // empty parentheses.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("No such method InvokeProtocal::InitialTSLimit20")));
        QTest::ignoreMessage(QtDebugMsg, "Unresolved command: InitialTSLimit20(QByteArray); nothing sent");
        const QByteArray p = hex("01");
        QVERIFY(BuildCommandFrame(QStringLiteral("InitialTSLimit20"), &p).isEmpty());
    }

    // Guards and access codes: with the setting, the frame carries it at its position and width;
    // without it every form of the command is empty and one warning names the setting.
    // Columns: command name, parameter ("-": none), the setting that is removed, UpdateTargetKind,
    // the data field expected with every setting present.
    void guards_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("param");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("data");
        // The setting is part of the row label because some commands appear twice:
        // InitialEnterTestCode needs both the maker tag and the test guard, and each is removed in
        // a row of its own. The kind stays at the 0 set by init().
        auto row = [](const char *name, const char *param, const char *key, const char *data) {
            QTest::newRow(qPrintable(QStringLiteral("%1 / %2").arg(QLatin1String(name), QLatin1String(key))))
                << QString::fromLatin1(name) << QString::fromLatin1(param) << QString::fromLatin1(key)
                << QString::fromLatin1(data);
        };
        row("InitialMCWakeupByte", "-", Setting::WakeGuard, "A1 A2 A3 A4 00 00 00 00");
        row("InitialMCWakeup", "-", Setting::WakeGuard, "A1 A2 A3 A4 00 00 00 00");
        row("InitialMCShutDownByte", "-", Setting::ShutDownGuard, "B1 B2 B3 B4 00 00 00 00");
        // The code is six bytes wide, and the last two data bytes are filled with zeros. The
        // guards in this table have different widths, from the single byte of the clear commands
        // to the eight bytes of the jump tag.
        row("InitialMCUnlockByte", "-", Setting::UnlockCode, "55 4E 4C 4B 30 31 00 00");
        row("InitialMCLockByte", "-", Setting::LockGuard, "C1 C2 C3 C4 00 00 00 00");
        // A one-byte guard sits in the last data byte, not the first, with seven zeros before it.
        row("InitialClearTrip", "-", Setting::ClearGuard, "00 00 00 00 00 00 00 D5");
        row("InitialClearMaxValue", "-", Setting::ClearGuard, "00 00 00 00 00 00 00 D5");
        row("InitialClearErrorMemory", "-", Setting::ErrorMemoryGuard, "00 00 00 00 00 00 00 E6");
        row("InitialRoot", "-", Setting::RootCode, "52 4F 4F 54 30 32 00 00");
        // The four-byte drive guard is sent twice to fill the field. MCDRIVINGCMD uses the same
        // setting once, followed by 01, so removing that one entry disables both commands.
        row("InitialClearODO", "-", Setting::DriveGuard, "F1 F2 F3 F4 F1 F2 F3 F4");
        row("InitialDefaultValue", "-", Setting::DefaultsGuard, "11 22 33 44 00 00 00 00");
        row("InitialAutolearn", "01 02 03 04 05", Setting::AutolearnGuard, "55 66 77 88 01 02 03 04");
        row("InitialRDBMSShipMode", "-", Setting::ShipModeGuard, "53 48 49 50 00 00 00 00");
        row("InitialEnterTestCode", "-", Setting::MakerTag, "4D 4B 54 47 7E 00 00 00");
        row("InitialEnterTestCode", "-", Setting::TestGuard, "4D 4B 54 47 7E 00 00 00");
        row("InitialAutolearnZell", "-", Setting::MakerTag, "00 4D 4B 54 47 7E 00 00");
        row("InitialAutolearnZell", "-", Setting::TestGuard, "00 4D 4B 54 47 7E 00 00");
        row("MCDRIVINGCMD", "-", Setting::DriveGuard, "F1 F2 F3 F4 01 00 00 00");
        row("InitialISPSwitch2Bootloader", "-", Setting::MakerTag, "23 01 50 01 4D 4B 54 47");
        row("InitialISPZellK47Switch2Bootloader", "-", Setting::MakerTag, "23 01 50 01 4D 4B 54 47");
        row("JumpToProtocal", "-", Setting::JumpTag, "4D 4B 54 47 4A 55 4D 50");
        row("InitialJumpToQUVE", "-", Setting::JumpTag, "4D 4B 54 47 4A 55 4D 50");
        row("InitialEnterQuveProtocal", "-", Setting::EnterGuard, "9A 9B 9C 9D 00 00 00 00");
        row("JUMPVELK", "-", Setting::VelkJumpGuard, "AB CD EF 01 01 00 00 00");
        row("InitialDefaultSettingVelk", "-", Setting::VelkJumpGuard, "AB CD EF 01 01 00 00 00");
        row("InitialEraserByte", "05 20 01 02 03 00", Setting::MakerTag, "20 01 02 03 4D 4B 54 47");
    }
    // Each row runs in two passes over the forms 20, 24 and 12: first with all settings loaded, to
    // check the data field, then with the one setting removed, to check that nothing is sent.
    void guards()
    {
        QFETCH(QString, name);
        QFETCH(QString, param);
        QFETCH(QString, key);
        QFETCH(QString, data);
        const QByteArray p = hex(param);
        auto call = [&](const QString &method) {
            return param == QLatin1String("-") ? invoke(method) : invoke(method, p);
        };
        const QStringList forms = {QStringLiteral("20"), QStringLiteral("24"), QStringLiteral("12")};

        // With every setting: the data field of each form (20: bytes 8-15, 24: 8-15, 12: 4-11).
        int present = 0;
        for (const QString &suffix : forms) {
            if (!CommandMethodExists(name + suffix, param != QLatin1String("-")))
                continue;
            ++present;
            const Invocation r = call(name + suffix);
            QVERIFY(r.resolved);
            const QByteArray field = suffix == QLatin1String("12") ? r.frame.mid(4, 8) : r.frame.mid(8, 8);
            QCOMPARE(spaced(field), spaced(hex(data)));
        }
        // Keeps the row from passing with nothing checked if a command is renamed. Two is the
        // limit because MCDRIVINGCMD and JUMPVELK exist only as 20 and 12.
        QVERIFY(present >= 2);

        // Without the one setting: no form sends anything, never zeros in its place.
        QByteArray ini;
        // Takes the part after the slash, so "guards/wake" becomes "wake=". The filter below
        // compares only line beginnings and ignores the section, so an entry of the same name in
        // another section would be removed as well.
        const QString line = key.section(QLatin1Char('/'), 1) + QLatin1Char('=');
        for (const QByteArray &l : QByteArray(fullSettings()).split('\n'))
            if (!l.startsWith(line.toLatin1()))
                ini += l + '\n';
        loadSettings(dir, ini);
        // Registered once although two or three forms are called below, since one registration
        // covers one message. If no form warns about the missing setting, the row fails.
        QTest::ignoreMessage(QtWarningMsg, qPrintable(InstallSettings::Instance().MissingMessage(key.toLatin1().constData())));
        for (const QString &suffix : forms) {
            if (!CommandMethodExists(name + suffix, param != QLatin1String("-")))
                continue;
            const Invocation r = call(name + suffix);
            // The method must still be found, so the empty frame comes from the missing setting
            // and not from a failed lookup.
            QVERIFY(r.resolved);
            QVERIFY2(r.frame.isEmpty(), qPrintable(name + suffix + QStringLiteral(" sent ") + spaced(r.frame)));
        }
    }

    // A malformed guard (wrong width) counts as absent.
    void malformedGuardSendsNothing()
    {
        // Registered before the settings are loaded, so that a complaint raised during loading is
        // already expected. The value has three bytes where the full wake guard, A1 A2 A3 A4, has
        // four.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("\"guards/wake\" .* malformed")));
        loadSettings(dir, "[guards]\nwake=A1 A2 A3\n");
        // The malformed entry must also produce the same message as a missing one, here for two
        // commands that share the guard.
        QTest::ignoreMessage(QtWarningMsg, qPrintable(InstallSettings::Instance().MissingMessage(Setting::WakeGuard)));
        QVERIFY(invoke(QStringLiteral("InitialMCWakeup24")).frame.isEmpty());
        QVERIFY(invoke(QStringLiteral("InitialMCWakeup20")).frame.isEmpty());
        // Commands without guards are unaffected.
        QCOMPARE(invoke(QStringLiteral("ReadFWVersion20")).frame.size(), 20);
    }

    // The erase command with its tag on the new adapter: a device frame for every kind but 2.
    void eraseByKind()
    {
        // Has the same six bytes as the erase rows of golden_data(), so those rows show the
        // complete frames of which only the command byte is checked here.
        const QByteArray fw = hex("05 20 01 02 03 00");
        // Covers each value from 0 to 13, including 8, 9, 11 and 12, which the golden table does
        // not list.
        for (int kind = 0; kind <= 13; ++kind) {
            UpdateTargetKind = kind;
            const QByteArray f20 = invoke(QStringLiteral("InitialEraserByte20"), fw).frame;
            // The cast matters because at() returns char, which may be signed: E0 would then read
            // as -32. QCOMPARE also needs the same type on both sides.
            QCOMPARE(quint8(f20.at(1)), kind == 2 ? quint8(0xE0) : quint8(0x10));
            const QByteArray f24 = invoke(QStringLiteral("InitialEraserByte24"), fw).frame;
            QCOMPARE(quint8(f24.at(1)), quint8(0xE0));
        }
    }
};

// Starts the tests with a QCoreApplication, so no display is needed. Because the Q_OBJECT class is
// defined in a .cpp file, the moc output has to be included below, after the class is complete.
QTEST_GUILESS_MAIN(TestCommandFrames)
#include "tst_commandframes.moc"
