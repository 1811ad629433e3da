/*
 * Checks the routing of 24-byte frames by a Dispatch24, where the bus identifier arrives least
 * significant byte first and BravikMode makes no difference. frame() takes the identifier bytes
 * exactly as they lie in the frame, while can() takes a number and reverses it. route() compares
 * both the ordered log of emitted records and the list of writes back to the bus, which two of the
 * rows expect. Further tests cover the pending flag, which must stay untouched, frames of the
 * wrong length and a display update that must emit nothing.
 */
#include "Dispatch24.h"
#include "Frames.h"
#include "Globals.h"
#include "RouterRecorder.h"

#include <QtTest>

namespace {
const QByteArray D = Bytes("11 22 33 44 55 66 77 88");

// An old-adapter frame: EA cmd 00 00 | identifier bytes as given (the adapter's order) | data | 00 x6 | sum | 90.
QByteArray frame(quint8 command, const char *idBytes, const QByteArray &data = D)
{
    // The size adds up as 4 head, 4 identifier, 8 data, 6 zero bytes, sum and end byte: 24.
    QByteArray f = Frames::Envelope(24, command);
    // The text must give exactly four bytes, or replace() would shift the rest of the frame. No
    // reordering happens here: "10 01 00 00" in a CAN frame means 0x110.
    f.replace(4, 4, Bytes(idBytes));
    f.replace(8, 8, Frames::Fit(data, 8));
    Frames::Seal(f);
    return f;
}
// A CAN frame received from the bus, identifier little-endian as the old adapter sends it.
QByteArray can(quint32 id)
{
    QByteArray le(4, '\0');
    // Byte i takes bits 8*i and up, so 0x18A becomes 8A 01 00 00.
    for (int i = 0; i < 4; ++i)
        le[i] = char(id >> (8 * i));
    // Received CAN frames carry command 0x20 for this adapter; 0x11 is an unknown command here, as
    // a row below shows.
    QByteArray f = Frames::Envelope(24, 0x20);
    f.replace(4, 4, le);
    f.replace(8, 8, D);
    Frames::Seal(f);
    return f;
}

QString id8(quint32 id) { return QStringLiteral("%1").arg(id, 8, 16, QLatin1Char('0')).toUpper(); }
// The expected identifier is written most significant byte first although the frame holds it
// reversed, so a match proves that the router turned it round.
QString to(const char *receiver, quint32 id) { return QLatin1String(receiver) + QLatin1Char(' ') + id8(id) + Hex(D); }
// The 14-byte main-window record: 0x11 marks a received CAN frame, never the bit-rate answer.
QString toMain(quint32 id) { return QStringLiteral("M 1100") + id8(id) + Hex(D); }
} // namespace

class TestDispatch24 : public QObject
{
    Q_OBJECT
private slots:
    // Runs before each data row, so a BravikMode of true does not leak into the next one.
    void init() { ResetProcessValues(); }

    // frame, second-controller mode -> what is emitted, in order, and what is sent back to the bus.
    void route_data()
    {
        // Emitted records and bus writes are kept in separate columns because the two heartbeat
        // rows write without emitting anything.
        QTest::addColumn<QByteArray>("f");
        QTest::addColumn<bool>("bravik");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QStringList>("writes");

        QTest::newRow("110: update, service, main window; identifier reversed")
            << frame(0x20, "10 01 00 00") << false << QStringList{to("S", 0x110), to("U", 0x110), toMain(0x110)} << QStringList{};
        QTest::newRow("18A normal mode") << can(0x18A) << false << QStringList{to("S", 0x18A), to("B", 0x18A)} << QStringList{};
        // The expectation equals that of the row above: the mode does not gate anything for this
        // identifier.
        QTest::newRow("18A second mode: no gate") << can(0x18A) << true << QStringList{to("S", 0x18A), to("B", 0x18A)} << QStringList{};
        // The bytes 8A 11 00 00 stand for 0x118A. Even in second mode it has no receiver.
        QTest::newRow("118A: no second forms") << frame(0x20, "8A 11 00 00") << true << QStringList{} << QStringList{};
        QTest::newRow("2A2: no battery second forms") << can(0x2A2) << false << QStringList{} << QStringList{};
        QTest::newRow("282") << can(0x282) << false << QStringList{to("S", 0x282)} << QStringList{};
        QTest::newRow("280") << can(0x280) << false << QStringList{to("S", 0x280), to("U", 0x280)} << QStringList{};
        QTest::newRow("1AB") << can(0x1AB) << false << QStringList{to("S", 0x1AB), to("B", 0x1AB), to("R", 0x1AB)} << QStringList{};
        QTest::newRow("149 main window") << can(0x149) << false << QStringList{toMain(0x149)} << QStringList{};
        QTest::newRow("224 main window") << can(0x224) << false << QStringList{toMain(0x224)} << QStringList{};
        // differences
        QTest::newRow("301 update only") << can(0x301) << false << QStringList{to("U", 0x301)} << QStringList{};
        // S is absent here, whereas Dispatch20 also passes 0x1A7 and 0x1A1 to S.
        QTest::newRow("1A7 riding only") << can(0x1A7) << false << QStringList{to("R", 0x1A7)} << QStringList{};
        QTest::newRow("1A1 riding only") << can(0x1A1) << false << QStringList{to("R", 0x1A1)} << QStringList{};
        // No pending flag chooses between the two: both get the frame, U first.
        QTest::newRow("201 both") << can(0x201) << false << QStringList{to("U", 0x201), to("B", 0x201)} << QStringList{};
        // These frames have zeros behind the data and no length filled in, yet B and A still get
        // the frame.
        QTest::newRow("15F whatever the length") << can(0x15F) << false << QStringList{to("B", 0x15F), to("A", 0x15F)} << QStringList{};
        // The version answer: the settings pages decode the motor parameters by it, the service page
        // shows it; the update page's probe runs out.
        QTest::newRow("10F settings, update and service pages") << can(0x10F) << false
                                                                << QStringList{to("S", 0x10F), to("U", 0x10F), to("B", 0x10F), to("A", 0x10F)}
                                                        << QStringList{};
        QTest::newRow("159 not routed") << can(0x159) << false << QStringList{} << QStringList{};
        QTest::newRow("175 not routed") << can(0x175) << false << QStringList{} << QStringList{};
        QTest::newRow("190 not routed") << can(0x190) << false << QStringList{} << QStringList{};
        QTest::newRow("29C not routed") << can(0x29C) << false << QStringList{} << QStringList{};
        QTest::newRow("302 not routed") << can(0x302) << false << QStringList{} << QStringList{};
        // All ones is no firmware answer on this adapter; that answer comes under command F3, as a
        // row below shows.
        QTest::newRow("FFFFFFFF not routed") << can(0xFFFFFFFF) << false << QStringList{} << QStringList{};
        QTest::newRow("150 assistance") << can(0x150) << false << QStringList{to("A", 0x150)} << QStringList{};
        QTest::newRow("10F twin 110F not routed") << can(0x110F) << false << QStringList{} << QStringList{};
        // adapter answers
        QTest::newRow("probe answer FFFFFFFF") << frame(0xF1, "FF FF FF FF") << false << QStringList{"Cancel"} << QStringList{};
        QTest::newRow("probe answer 0000FFFF") << frame(0xF1, "00 00 FF FF") << false << QStringList{"Cancel"} << QStringList{};
        QTest::newRow("probe answer FFFF0000") << frame(0xF1, "FF FF 00 00") << false << QStringList{"Cancel"} << QStringList{};
        // The command alone is not enough; another identifier is dropped without a Cancel.
        QTest::newRow("F1 with another identifier") << frame(0xF1, "12 34 56 78") << false << QStringList{} << QStringList{};
        QTest::newRow("adapter firmware F3") << frame(0xF3, "00 00 00 00") << false << QStringList{"FW " + Hex(D)} << QStringList{};
        // The text is written out because to("U", 0x08) would give 00000008. Under this command
        // the identifier bytes are passed on unreversed, as 08000000.
        QTest::newRow("E1 keeps the adapter's order") << frame(0xE1, "08 00 00 00") << false
                                                      << QStringList{"U 08000000" + Hex(D)} << QStringList{};
        // This has the command of an ordinary CAN frame, but the leading 86 makes it a transfer
        // answer, whose identifier also stays in the adapter's order.
        QTest::newRow("transfer answer 86") << frame(0x20, "86 00 12 34") << false << QStringList{"U 86001234" + Hex(D)} << QStringList{};
        QTest::newRow("unknown command") << frame(0x11, "8A 01 00 00") << false << QStringList{} << QStringList{};
        // boot-up or heartbeat of a controller
        QTest::newRow("702") << can(0x702) << false << QStringList{} << QStringList{"InitialISPNormal"};
        QTest::newRow("706") << can(0x706) << false << QStringList{} << QStringList{"InitialISPZellNormal"};
    }
    void route()
    {
        QFETCH(QByteArray, f);
        QFETCH(bool, bravik);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, writes);

        BravikMode = bravik;
        // A new rig for each row starts with an empty log and an empty write list, so nothing from
        // an earlier row can satisfy this one.
        RouterRig<Dispatch24> rig;
        rig.Route(f);

        QCOMPARE(rig.rec.log, expected);
        // The status is counted once per frame, even for rows that expect no record at all.
        QCOMPARE(rig.rec.status, 1);
        QCOMPARE(rig.rec.wrongFullFrames, 0);
        QCOMPARE(rig.owner.writes, writes);
    }

    // The pending query of the update page belongs to the new adapter: not read, not cleared here.
    void pendingFlagUntouched()
    {
        // 0x201 is the identifier that clears the flag in Dispatch20, so it is the one that would
        // reveal a shared code path.
        UpdatePageReplyPending = true;
        Dispatch24 router(nullptr, nullptr);
        RouterRecorder rec(&router);
        router.GetResolve(can(0x201));
        QVERIFY(UpdatePageReplyPending.load());
    }

    void lengthChecked_data()
    {
        QTest::addColumn<QByteArray>("f");
        // The first 20 of the 24 bytes, which is the size the other adapter uses.
        QTest::newRow("new adapter length") << can(0x18A).left(20);
        // 25 bytes: a complete valid frame at the front does not rescue one with a byte too many.
        QTest::newRow("too long") << can(0x18A) + QByteArray(1, '\0');
    }
    void lengthChecked()
    {
        QFETCH(QByteArray, f);
        Dispatch24 router(nullptr, nullptr);
        RouterRecorder rec(&router);
        router.GetResolve(f);
        QCOMPARE(rec.log, QStringList());
        // Zero, where a frame of the right length gives one even if it is not routed.
        QCOMPARE(rec.status, 0);
    }

    // The update call comes first and must leave no trace; the ordinary frame after it shows that
    // the recorder is attached and that routing still works.
    void noDisplayUpdate()
    {
        Dispatch24 router(nullptr, nullptr);
        RouterRecorder rec(&router);
        router.GetVelkUpdate(Bytes("0D00000000000000"), QByteArray(13, 'x'));
        router.GetResolve(can(0x18A));
        // The extra parentheses keep the macro from splitting the braced list at its comma.
        QCOMPARE(rec.log, (QStringList{to("S", 0x18A), to("B", 0x18A)}));
    }
};

// No widgets are involved, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestDispatch24)
#include "tst_dispatch24.moc"
