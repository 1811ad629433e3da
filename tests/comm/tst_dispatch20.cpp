/*
 * Builds 20-byte adapter frames by hand, passes them to a Dispatch20 and compares the text log of
 * what it emits with the expected list. frame() lays out and seals a frame, can() narrows it to a
 * received CAN frame, and to() and toMain() spell the log entries. The outcome depends on two
 * process-wide values, BravikMode and UpdatePageReplyPending, so a test sets them before it routes
 * and init() resets them between rows. The remaining tests cover frames of the wrong length, the
 * trace line and the identifier gate by itself.
 */
#include "Dispatch20.h"
#include "Frames.h"
#include "ByteHelpers.h"
#include "Globals.h"
#include "RouterRecorder.h"

#include <QtTest>

namespace {
// Eight different bytes, so that a shifted, swapped or truncated data field shows up in the
// compared log text.
const QByteArray D = Bytes("11 22 33 44 55 66 77 88");

// A new-adapter frame: EA cmd fmt 00 | id BE | data | len 00 | sum | 90.
QByteArray frame(quint8 command, quint8 format, quint32 id, const QByteArray &data = D, quint8 length = 8)
{
    // The bytes are filled in first and Seal comes last, because the sum has to match the finished
    // contents; a byte changed after sealing would leave a stale sum.
    QByteArray f = Frames::Envelope(20, command);
    f[2] = char(format);
    // The identifier is stored most significant byte first: 0x18A becomes 00 00 01 8A in bytes 4
    // to 7.
    f[4] = char(id >> 24);
    f[5] = char(id >> 16);
    f[6] = char(id >> 8);
    f[7] = char(id);
    // The replacement must be exactly eight bytes long, otherwise replace() would change the frame
    // size and move the length, sum and end bytes.
    f.replace(8, 8, Frames::Fit(data, 8));
    // The length byte is independent of the data: a frame built with length 0 still carries the
    // eight data bytes.
    f[16] = char(length);
    Frames::Seal(f);
    return f;
}
// Command 0x11 with format 0x01 is the usual received CAN frame in the rows below; rows that need
// another command or format call frame() directly.
QByteArray can(quint32 id, quint8 length = 8) { return frame(0x11, 0x01, id, D, length); }

// Pads to eight digits and converts to upper case, so 0x18A reads 0000018A.
QString id8(quint32 id) { return QStringLiteral("%1").arg(id, 8, 16, QLatin1Char('0')).toUpper(); }
// A receiver's ReplyRecord entry: identifier most significant byte first, then the data.
QString to(const char *receiver, quint32 id) { return QLatin1String(receiver) + QLatin1Char(' ') + id8(id) + Hex(D); }
// The main-window record of a received CAN frame.
QString toMain(quint32 id, const char *head = "1101") { return QStringLiteral("M ") + QLatin1String(head) + id8(id) + Hex(D); }
} // namespace

// QtTest runs the private slots as tests and pairs a slot with the table filled by the slot of the
// same name ending in _data.
class TestDispatch20 : public QObject
{
    Q_OBJECT
private slots:
    // QtTest calls init() before each test function and again before each data row, so a row may
    // change the process-wide values without restoring them.
    void init() { ResetProcessValues(); }

    // frame, second-controller mode, update reply pending -> what is emitted, in order, and the flag after.
    void route_data()
    {
        // The values streamed into a row must follow this column order and these exact types, and
        // QFETCH in route() finds them by the names given here.
        QTest::addColumn<QByteArray>("f");
        QTest::addColumn<bool>("bravik");
        QTest::addColumn<bool>("pending");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<bool>("pendingAfter");

        // second-controller swaps
        QTest::newRow("18A normal mode") << can(0x18A) << false << false << QStringList{to("S", 0x18A), to("B", 0x18A)} << false;
        // The second form of an identifier is the first plus 0x1000, so 0x18A pairs with 0x118A. S
        // receives both forms in both modes, while B receives only the form that matches the mode.
        QTest::newRow("118A normal mode") << can(0x118A) << false << false << QStringList{to("S", 0x118A)} << false;
        QTest::newRow("18A second mode") << can(0x18A) << true << false << QStringList{to("S", 0x18A)} << false;
        QTest::newRow("118A second mode") << can(0x118A) << true << false << QStringList{to("S", 0x118A), to("B", 0x118A)} << false;
        QTest::newRow("1AB normal mode") << can(0x1AB) << false << false
                                         << QStringList{to("S", 0x1AB), to("B", 0x1AB), to("R", 0x1AB)} << false;
        // gated identifiers
        QTest::newRow("10F matching form") << can(0x10F) << false << false
                                           << QStringList{to("S", 0x10F), to("U", 0x10F), to("B", 0x10F), to("A", 0x10F)} << false;
        // Here S is gated as well, unlike for 0x118A, so the form that does not match the mode
        // reaches nobody.
        QTest::newRow("110F other form: no page at all") << can(0x110F) << false << false << QStringList{} << false;
        QTest::newRow("110F second mode") << can(0x110F) << true << false
                                          << QStringList{to("S", 0x110F), to("U", 0x110F), to("B", 0x110F), to("A", 0x110F)} << false;
        QTest::newRow("1A7 normal") << can(0x1A7) << false << false << QStringList{to("S", 0x1A7), to("R", 0x1A7)} << false;
        // The gate sits on R alone: S gets 0x11A7 although the mode is normal, and R does not.
        QTest::newRow("11A7 normal mode") << can(0x11A7) << false << false << QStringList{to("S", 0x11A7)} << false;
        QTest::newRow("1A1 second mode") << can(0x1A1) << true << false << QStringList{to("S", 0x1A1)} << false;
        QTest::newRow("11A1 second mode") << can(0x11A1) << true << false << QStringList{to("S", 0x11A1), to("R", 0x11A1)} << false;
        QTest::newRow("211 normal") << can(0x211) << false << false << QStringList{to("S", 0x211), to("R", 0x211)} << false;
        QTest::newRow("1216 normal mode") << can(0x1216) << false << false << QStringList{to("S", 0x1216)} << false;
        QTest::newRow("15F with data") << can(0x15F) << false << false << QStringList{to("B", 0x15F), to("A", 0x15F)} << false;
        // The data bytes are the same as in the row above and only byte 16 differs, so it is the
        // length that suppresses both entries.
        QTest::newRow("15F length 0") << can(0x15F, 0) << false << false << QStringList{} << false;
        QTest::newRow("301 normal") << can(0x301) << false << false << QStringList{to("S", 0x301), to("U", 0x301)} << false;
        QTest::newRow("1301 normal mode") << can(0x1301) << false << false << QStringList{to("S", 0x1301)} << false;
        QTest::newRow("1301 second mode") << can(0x1301) << true << false << QStringList{to("S", 0x1301), to("U", 0x1301)} << false;
        // The gate looks at the third identifier byte. 0x271 has 02 there, 0x602 has 06 and 0x1602
        // has 16, so the two forms differ by 0x10 in that byte.
        QTest::newRow("271 gate 02") << can(0x271) << false << false << QStringList{to("B", 0x271)} << false;
        QTest::newRow("1602 second mode") << can(0x1602) << true << false << QStringList{to("B", 0x1602)} << false;
        // No ungated receiver exists for this identifier, so the wrong form vanishes completely.
        QTest::newRow("602 second mode") << can(0x602) << true << false << QStringList{} << false;
        QTest::newRow("150 assistance") << can(0x150) << false << false << QStringList{to("A", 0x150)} << false;
        QTest::newRow("1AF three pages") << can(0x1AF) << false << false
                                         << QStringList{to("B", 0x1AF), to("A", 0x1AF), to("R", 0x1AF)} << false;
        QTest::newRow("21A riding") << can(0x21A) << false << false << QStringList{to("R", 0x21A)} << false;
        QTest::newRow("125 update") << can(0x125) << false << false << QStringList{to("U", 0x125)} << false;
        QTest::newRow("1C0 basic") << can(0x1C0) << false << false << QStringList{to("B", 0x1C0)} << false;
        QTest::newRow("100 service only") << can(0x100) << true << false << QStringList{to("S", 0x100)} << false;
        QTest::newRow("1302 service only") << can(0x1302) << false << false << QStringList{to("S", 0x1302)} << false;
        // main window
        QTest::newRow("110 normal") << can(0x110) << false << false
                                    << QStringList{to("S", 0x110), to("U", 0x110), toMain(0x110)} << false;
        // The main window is gated too: in second mode 0x1149 is recorded and 0x149 in the next
        // row is not.
        QTest::newRow("1149 second mode") << can(0x1149) << true << false << QStringList{toMain(0x1149)} << false;
        QTest::newRow("149 second mode") << can(0x149) << true << false << QStringList{} << false;
        QTest::newRow("1224 second mode") << can(0x1224) << true << false << QStringList{toMain(0x1224)} << false;
        QTest::newRow("198 record values") << can(0x198) << false << false << QStringList{toMain(0x198)} << false;
        // batteries: second form in the low byte, no gate
        QTest::newRow("282") << can(0x282) << false << false << QStringList{to("S", 0x282)} << false;
        // A battery's second form adds 0x20 to the low byte, so 0x282 pairs with 0x2A2 and 0x280
        // with 0x2A0. Both forms pass whatever the mode.
        QTest::newRow("2A2 normal mode") << can(0x2A2) << false << false << QStringList{to("S", 0x2A2)} << false;
        QTest::newRow("2BC second mode") << can(0x2BC) << true << false << QStringList{to("S", 0x2BC)} << false;
        QTest::newRow("280") << can(0x280) << false << false << QStringList{to("S", 0x280), to("U", 0x280)} << false;
        QTest::newRow("2A0") << can(0x2A0) << true << false << QStringList{to("S", 0x2A0), to("U", 0x2A0)} << false;
        QTest::newRow("1282 is no battery form") << can(0x1282) << false << false << QStringList{} << false;
        // the update page's pending query
        QTest::newRow("201 pending") << can(0x201) << false << true << QStringList{to("U", 0x201)} << false;
        // Without a pending query the same frame goes to B instead of U; the flag picks one
        // receiver, never both.
        QTest::newRow("201 not pending") << can(0x201) << false << false << QStringList{to("B", 0x201)} << false;
        // The identifier alone uses up the flag. The form is checked afterwards, so a frame in the
        // wrong form clears the flag and is still delivered to nobody.
        QTest::newRow("1201 pending, normal mode: flag used up") << can(0x1201) << false << true << QStringList{} << false;
        QTest::newRow("1201 pending, second mode") << can(0x1201) << true << true << QStringList{to("U", 0x1201)} << false;
        QTest::newRow("other id keeps the flag") << can(0x18A) << false << true
                                                 << QStringList{to("S", 0x18A), to("B", 0x18A)} << true;
        // adapter answers
        QTest::newRow("adapter firmware") << can(0xFFFFFFFF) << false << false << QStringList{"FW " + Hex(D)} << false;
        // The record starts with the frame's own command and format, 20 00, which is how it
        // differs from the 1101 head of a CAN frame.
        QTest::newRow("bit-rate answer") << frame(0x20, 0x00, 0, D, 0) << false << false
                                         << QStringList{toMain(0, "2000")} << false;
        // This answer and the next are logged as three bytes, starting with command and format,
        // without identifier or data.
        QTest::newRow("switch answer 14") << frame(0x14, 0x01, 0) << false << false << QStringList{"U 140101"} << false;
        QTest::newRow("erase answer E6") << frame(0xE6, 0x00, 0) << false << false << QStringList{"U E60000"} << false;
        QTest::newRow("adapter ack E1") << frame(0xE1, 0x01, 0xE3) << false << false << QStringList{to("U", 0xE3)} << false;
        // Byte 7 is the last identifier byte, so identifier 1 puts 01 there. The row after next
        // uses 0x18A, which puts 8A there and produces nothing.
        QTest::newRow("29 with byte 7 = 01 stops the probe timer") << frame(0x29, 0x01, 0x01) << false << false
                                                                    << QStringList{"Cancel"} << false;
        QTest::newRow("29 otherwise dropped") << frame(0x29, 0x01, 0x18A) << false << false << QStringList{} << false;
        // transfer answers: only identifier bytes 2 and 3 count
        QTest::newRow("transfer answer 12340008") << can(0x12340008) << false << false << QStringList{to("U", 0x12340008)} << false;
        QTest::newRow("transfer answer 0096") << can(0x96) << false << false << QStringList{to("U", 0x96)} << false;
        // frame kinds
        QTest::newRow("standard id CAN frame like its twin") << frame(0x11, 0x00, 0x18A) << false << false
                                                             << QStringList{to("S", 0x18A), to("B", 0x18A)} << false;
        // Identifier and format are those of a routable frame, so the command byte alone decides
        // that it is dropped.
        QTest::newRow("not a received CAN frame") << frame(0x10, 0x01, 0x18A) << false << false << QStringList{} << false;
        QTest::newRow("unknown command, standard id") << frame(0x33, 0x00, 0x18A) << false << false << QStringList{} << false;
        QTest::newRow("unknown identifier") << can(0x123) << false << false << QStringList{} << false;
        QTest::newRow("ISP SDO answer routes nothing") << frame(0x11, 0x00, 0x5F2) << false << false << QStringList{} << false;
    }
    void route()
    {
        QFETCH(QByteArray, f);
        QFETCH(bool, bravik);
        QFETCH(bool, pending);
        QFETCH(QStringList, expected);
        QFETCH(bool, pendingAfter);

        // Both globals must be in place before Route(), because the router consults them while it
        // handles the frame.
        BravikMode = bravik;
        UpdatePageReplyPending = pending;
        RouterRig<Dispatch20> rig;
        rig.Route(f);

        // Comparing whole lists checks order and number as well as content, so an additional
        // receiver fails the row just as a missing one does.
        QCOMPARE(rig.rec.log, expected);
        QCOMPARE(rig.rec.status, 1);   // every frame restarts the watch while nothing is queued
        QCOMPARE(rig.rec.wrongFullFrames, 0);
        // The flag is read through load() to get a plain bool, the type QCOMPARE needs on both
        // sides.
        QCOMPARE(UpdatePageReplyPending.load(), pendingAfter);
        // None of these rows may cause a write back to the bus.
        QCOMPARE(rig.owner.writes, QStringList());
    }

    // A pending flag cleared by a non-matching form is gone for the next frame too.
    void pendingUsedUpOnce()
    {
        // The first frame is 0x1201 in normal mode: it emits nothing but clears the flag. The
        // 0x201 that follows therefore goes to B, and that is the single entry in the log.
        UpdatePageReplyPending = true;
        Dispatch20 router(nullptr, nullptr);
        RouterRecorder rec(&router);
        router.GetResolve(can(0x1201));
        router.GetResolve(can(0x201));
        QCOMPARE(rec.log, QStringList{to("B", 0x201)});
    }

    // Frames of the wrong length are never read.
    void lengthChecked_data()
    {
        QTest::addColumn<QByteArray>("f");
        QTest::newRow("empty") << QByteArray();
        // 19 bytes: everything but the end byte.
        QTest::newRow("short") << can(0x18A).left(19);
        // 20 bytes plus 4 zeros gives 24, the size of the old adapter's frames.
        QTest::newRow("old adapter length") << can(0x18A) + QByteArray(4, '\0');
    }
    void lengthChecked()
    {
        QFETCH(QByteArray, f);
        Dispatch20 router(nullptr, nullptr);
        RouterRecorder rec(&router);
        router.GetResolve(f);
        QCOMPARE(rec.log, QStringList());
        // A well-formed frame that nobody wants still counts one status in route(), so zero here
        // shows that the length test comes before everything else.
        QCOMPARE(rec.status, 0);
    }

    // The received-frame trace line is written at debug level 2 and made at no other level.
    void traceLineFollowsTheLevel_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("written");
        QTest::newRow("off") << -1 << false;
        QTest::newRow("2") << 2 << true;
        // The level is matched exactly, not as a threshold: 3 does not include the output of 2.
        QTest::newRow("3") << 3 << false;
    }
    void traceLineFollowsTheLevel()
    {
        QFETCH(int, level);
        QFETCH(bool, written);
        // The handler is a plain function pointer, so the lambda cannot capture a local list; a
        // static one is reachable without capture. It survives from row to row and so has to be
        // cleared.
        static QStringList lines;
        lines.clear();
        SetDebugLogLevel(level);
        const auto previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &m) { lines << m; });
        Dispatch20 router(nullptr, nullptr);
        router.GetResolve(can(0x18A));
        // The old handler and level go back before the checks, because a failing QCOMPARE returns
        // at once and would leave the capturing handler installed for later tests.
        qInstallMessageHandler(previous);
        SetDebugLogLevel(-1);
        // This also guards the lines.first() below, which needs a non-empty list.
        QCOMPARE(lines.size(), written ? 1 : 0);
        if (written)
            QVERIFY2(lines.first().startsWith("Recv: EA 11 01 00 00 00 01 8A 11 22 "), qPrintable(lines.first()));
    }

    // The second argument is the byte accepted in normal mode and the third the one accepted in
    // second mode. With 01 and 11 this is the pair behind 0x18A and 0x118A.
    void gate()
    {
        BravikMode = false;
        QVERIFY(BaseDispatch::CheckIdByte(0x01, 0x01, 0x11));
        QVERIFY(!BaseDispatch::CheckIdByte(0x11, 0x01, 0x11));
        BravikMode = true;
        QVERIFY(!BaseDispatch::CheckIdByte(0x01, 0x01, 0x11));
        QVERIFY(BaseDispatch::CheckIdByte(0x11, 0x01, 0x11));
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestDispatch20)
#include "tst_dispatch20.moc"
