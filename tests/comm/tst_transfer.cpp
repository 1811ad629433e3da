// Firmware transfer and display update inside the routers, frame by frame: the router is fed the
// answers directly and what it writes and emits is recorded (RouterRecorder.h).

#include "Dispatch20.h"
#include "Dispatch24.h"
#include "Frames.h"
#include "Globals.h"
#include "InstallSettings.h"
#include "InvokeProtocal.h"
#include "RouterRecorder.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

namespace {
const char *const Settings = "[guards]\n"
                             "maker_tag=TAG1\n"
                             "display_start=5A A5 01 02 03 04 05 06\n"
                             "display_end=A5 5A 06 05 04 03 02 01\n";
const QByteArray Zeros(8, '\0');

quint8 sum8(const QByteArray &b, int n)
{
    quint8 s = 0;
    for (int i = 0; i < n; ++i)
        s = quint8(s + quint8(b.at(i)));
    return s;
}

// A new-adapter frame as the adapter passes it on: EA cmd fmt 00 | id, most significant first | data | 08 00 | sum | 90.
QByteArray frame20(quint8 command, quint8 format, quint32 id, const QByteArray &data = Zeros)
{
    QByteArray f(20, '\0');
    f[0] = char(0xEA);
    f[1] = char(command);
    f[2] = char(format);
    for (int i = 0; i < 4; ++i)
        f[4 + i] = char(id >> (24 - 8 * i));
    f.replace(8, 8, data.leftJustified(8, '\0', true));
    f[16] = 0x08;
    f[18] = char(sum8(f, 18));
    f[19] = char(0x90);
    return f;
}
QByteArray can(quint32 id, const QByteArray &data = Zeros) { return frame20(0x11, 0x01, id, data); }
QByteArray canopen(quint32 id, const char *data) { return frame20(0x11, 0x00, id, Bytes(data)); }

// An old-adapter frame: EA cmd 00 00 | identifier least significant byte first | data | 00 x6 | sum | 90.
QByteArray frame24(quint8 command, quint8 lowIdByte, const QByteArray &data = Zeros)
{
    QByteArray f(24, '\0');
    f[0] = char(0xEA);
    f[1] = char(command);
    f[4] = char(lowIdByte);
    f.replace(8, 8, data.leftJustified(8, '\0', true));
    f[22] = char(sum8(f, 22));
    f[23] = char(0x90);
    return f;
}

QByteArray image(int size)
{
    QByteArray b(size, '\0');
    for (int i = 0; i < size; ++i)
        b[i] = char(i + 1);
    return b;
}

// An in-system-programming image as the page hands it over: the body, then its length, least significant first.
QByteArray ispImage(const QByteArray &body)
{
    QByteArray b = body;
    for (int i = 0; i < 4; ++i)
        b += char(body.size() >> (8 * i));
    return b;
}

QString built(const char *method) { return QStringLiteral("frame ") + Hex(BuildCommandFrame(QString::fromLatin1(method))); }

int count(const QStringList &log, const QString &entry) { return int(log.count(entry)); }

// The written frames, decoded from the recording owner's "frame <hex>" lines.
QList<QByteArray> writtenFrames(const RecordingOwner &owner)
{
    QList<QByteArray> out;
    for (const QString &w : owner.writes)
        if (w.startsWith(QLatin1String("frame ")))
            out << QByteArray::fromHex(w.mid(6).toLatin1());
    return out;
}

// The display-update identifier of a frame, as the display reads it.
quint32 id32(const QByteArray &f) { return quint32(quint8(f[4])) << 24 | quint32(quint8(f[5])) << 16 | quint32(quint8(f[6])) << 8 | quint8(f[7]); }

// A router of either adapter, the owner that records its writes and the recorder of its signals.
struct Rig {
    explicit Rig(bool newAdapter = true) : router(newAdapter ? static_cast<BaseDispatch *>(&d20) : &d24), rec(router) {}
    RecordingOwner owner;
    Dispatch20 d20{nullptr, &owner};
    Dispatch24 d24{nullptr, &owner};
    BaseDispatch *router;
    RouterRecorder rec;
};

QByteArray displayState(quint8 state) { return can(0x17860200, QByteArray(1, char(state))); }
QByteArray displayAck(int n) { return can(0x17860C00, QByteArray(1, char(n & 0xFF)) + char(n >> 8)); }

// A segment of the 15-byte image body as the router must write it, for the boot loader node.
QString segmentFrame(quint8 node, int index)
{
    static const char *const bodies[] = {"00 01020304050607", "10 08090A0B0C0D0E", "0D 0F000000000000"};
    QByteArray f = Bytes("EA 10 00 00 00 00 06") + char(node) + Bytes(bodies[index]) + Bytes("08 00");
    f += char(sum8(f, 18));
    f += char(0x90);
    return QStringLiteral("frame ") + Hex(f);
}

// One answer of the node and everything the router must write on it.
struct Exchange {
    QByteArray answer;
    QStringList writes;
};

// The exchange of one in-system programming of the 15-byte image body, kind by kind, as a healthy
// node answers: the handshake up to the length announcement, three segments and the reset.
QList<Exchange> sequenceOf(int kind)
{
    const QString length = QStringLiteral("21501F010F000000");
    const QStringList none;
    if (kind == 7 || kind == 12)
        return {
            {canopen(0x582, "6001500100000000"), none},
            {canopen(0x772, "0000000000000000"), {"InitialISPEnterOperational"}},
            {canopen(0x772, "0500000000000000"), {"InitialISPTransferLength " + length}},
            {canopen(0x5F2, "60501F0100000000"), {segmentFrame(0x72, 0)}},
            {canopen(0x5F2, "2000000000000000"), {segmentFrame(0x72, 1)}},
            {canopen(0x5F2, "3000000000000000"), {segmentFrame(0x72, 2)}},
            {canopen(0x5F2, "2000000000000000"), {built("InitialISPReboot20")}},
        };
    if (kind == 9)
        return {
            {canopen(0x586, "6001500100000000"), none},
            {canopen(0x706, "0500000000000000"), {"InitialISPZellK47Check 23015001" + Hex("TAG1")}},
            {canopen(0x776, "0000000000000000"), {"InitialISPZell47EnterOperational"}},
            {canopen(0x776, "0500000000000000"), {"InitialISPZellK47TransferLength " + length}},
            {canopen(0x5F6, "60501F0100000000"), {segmentFrame(0x76, 0)}},
            {canopen(0x5F6, "2000000000000000"), {segmentFrame(0x76, 1)}},
            {canopen(0x5F6, "3000000000000000"), {segmentFrame(0x76, 2)}},
            {canopen(0x5F6, "2000000000000000"), {built("InitialISPK47Reboot20")}},
        };
    // kind 8: node 0x02 in both roles, its flash cleared on the way
    return {
        {canopen(0x582, "4F00200901000000"), {"InitialISPDravoSwitch2Bootloader"}},
        {canopen(0x582, "60511F0100000000"), none},
        {canopen(0x762, "0000000000000000"), {"InitialISPDravoEnterOperational"}},
        {canopen(0x702, "7F00000000000000"), {"InitialISPDravoCheck 4000200900000000"}},
        {canopen(0x582, "4F00200902000000"), {"InitialISPDravoCheck 40511F0100000000"}},
        {canopen(0x582, "4F511F0100000000"), {"InitialISPDravoCheck 40571F0100000000"}},
        {canopen(0x582, "4F571F0100000000"), {"InitialISPDravoCheck 2F511F0103000000"}},
        {canopen(0x582, "60511F0100000000"), none},
        {canopen(0x702, "0500000000000000"), {"InitialISPDravoCheck 4000200900000000"}},
        {canopen(0x582, "4F00200902000000"), {"InitialISPDravoCheck 40511F0100000000"}},
        {canopen(0x582, "4F511F0100000000"), {"InitialISPDravoCheck 40571F0100000000"}},
        {canopen(0x582, "4F571F0102000000"), {"InitialISPDravoCheck " + length}},
        {canopen(0x582, "60501F0100000000"), {segmentFrame(0x02, 0)}},
        {canopen(0x582, "2000000000000000"), {segmentFrame(0x02, 1)}},
        {canopen(0x582, "3000000000000000"), {segmentFrame(0x02, 2)}},
        {canopen(0x582, "2000000000000000"), {built("InitialISPDravoReboot20")}},
    };
}

// Answers the handshake of a prepared in-system programming up to the length announcement.
template <typename RigT> void walkHandshake(RigT &t, int kind)
{
    static const QByteArray initiate = Bytes("60501F0100000000");
    for (const Exchange &e : sequenceOf(kind)) {
        if (e.answer.mid(8, 8) == initiate)
            return;
        t.router->GetResolve(e.answer);
    }
}
} // namespace

class TestTransfer : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;

    void loadSettings(const QByteArray &text)
    {
        const QString path = dir.filePath(QStringLiteral("torvane.ini"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        f.close();
        InstallSettings::Instance().Load(path);
    }

private slots:
    void initTestCase() { loadSettings(Settings); }
    void init() { ResetProcessValues(); }

    // Chunk frames of both adapters, the short last chunk padded with zero bytes.
    void chunkFrames_data()
    {
        QTest::addColumn<bool>("newAdapter");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("size");
        QTest::addColumn<quint8>("base");          // of the target's answers
        QTest::addColumn<QStringList>("frames");   // without sum and end byte

        QTest::newRow("new, motor controller, 20 bytes: 8 + 8 + 4")
            << true << 0 << 20 << quint8(0x07)
            << QStringList{"EA100100000000070102030405060708 0800", "EA1001000000000709 0A0B0C0D0E0F10 0800",
                           "EA10010000000007111213140000000008 00"};
        QTest::newRow("new, the adapter itself: command E2")
            << true << 2 << 8 << quint8(0x07) << QStringList{"EAE201000000 00E20102030405060708 0800"};
        QTest::newRow("new, battery (old)") << true << 10 << 3 << quint8(0x17) << QStringList{"EA100100000000 17010203 0000000000 0800"};
        QTest::newRow("old, battery, 20 bytes: 16 + 4")
            << false << 1 << 20 << quint8(0x17)
            << QStringList{"EAE2170000 00 0102030405060708090A0B0C0D0E0F10",
                           "EAE2170000 00 11121314 000000000000000000000000"};
        QTest::newRow("old, display") << false << 4 << 1 << quint8(0x37) << QStringList{"EAE23700 0000 01 000000000000000000000000000000"};
    }
    void chunkFrames()
    {
        QFETCH(bool, newAdapter);
        QFETCH(int, kind);
        QFETCH(int, size);
        QFETCH(quint8, base);
        QFETCH(QStringList, frames);

        UpdateTargetKind = kind;
        Rig t(newAdapter);
        t.router->GetUpdateByteFromWidget(image(size));
        QCOMPARE(t.owner.writes, QStringList());   // nothing before the target asks

        // The target's re-send answer fetches frame 0, each next answer the following one.
        const auto answer = [&](int offset) {
            if (newAdapter)
                t.d20.GetResolve(can(quint8(base + offset)));
            else
                t.d24.GetResolve(frame24(offset < 0 ? 0xE1 : 0xE3, quint8(base + offset)));
        };
        answer(-1);
        for (int i = 1; i < frames.size(); ++i)
            answer(+1);
        const QList<QByteArray> sent = writtenFrames(t.owner);
        QCOMPARE(sent.size(), frames.size());
        for (int i = 0; i < frames.size(); ++i) {
            QByteArray expected = Bytes(frames.at(i).toLatin1().constData());
            expected += char(sum8(expected, expected.size()));
            expected += char(0x90);
            QCOMPARE(Hex(sent.at(i)), Hex(expected));
        }
    }

    // The whole raw sequence: re-send, nexts, the finish command and true after the last frame's
    // answer, the target's verdict to the page; a late next repeats the finish.
    void rawSequence_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<quint8>("base");
        QTest::newRow("motor controller") << 0 << quint8(0x07);
        QTest::newRow("battery (old): 0x1A finishes like 0x0A") << 10 << quint8(0x17);
        QTest::newRow("second battery") << 13 << quint8(0x87);
    }
    void rawSequence()
    {
        QFETCH(int, kind);
        QFETCH(quint8, base);
        UpdateTargetKind = kind;
        Rig t;
        t.router->GetUpdateByteFromWidget(image(24));   // 3 frames

        t.router->GetResolve(can(0x12340000 | quint8(base - 1)));   // only identifier bytes 2 and 3 count
        t.router->GetResolve(can(quint8(base + 1)));
        t.router->GetResolve(can(quint8(base + 1)));
        QCOMPARE(writtenFrames(t.owner).size(), 3);
        QVERIFY(t.rec.status >= 1);   // the adapter answers during the transfer too (pace: answerSignsDuringTransfer)
        t.router->GetResolve(can(quint8(base + 1)));
        QCOMPARE(t.owner.writes.last(), built("InitialFinishUpdate20"));
        QCOMPARE(count(t.rec.log, "Progress 1"), 1);
        t.router->GetResolve(can(quint8(base + 1)));   // late: the finish again
        QCOMPARE(count(t.owner.writes, built("InitialFinishUpdate20")), 2);

        const QByteArray verdict = Bytes("00 00 00 00 00 00 00 00");
        t.router->GetResolve(can(quint8(base + 3), verdict));
        QCOMPARE(count(t.rec.log, "Finish " + Hex(verdict)), 1);
        QVERIFY(!t.router->HasQueuedFrames());

        // The transfer is over: stray answers do nothing.
        const int writes = t.owner.writes.size();
        t.router->GetResolve(can(quint8(base + 1)));
        t.router->GetResolve(can(quint8(base - 1)));
        t.router->GetResolve(can(quint8(base + 3), verdict));
        QCOMPARE(t.owner.writes.size(), writes);
        QCOMPARE(count(t.rec.log, "Finish " + Hex(verdict)), 1);
        QCOMPARE(count(t.rec.log, "Progress 1"), 2);
    }

    // While a transfer or display update has frames queued, the adapter's answers still reach the
    // window's answer watch, but at most once a second: a transfer's hundreds of answers a second
    // must not cost a signal each, and a watch that hears nothing for 5 s shows the link dead. Each
    // answer is stamped before and after it is routed, so both bounds are checked without trusting
    // the machine's speed: a sign less than a second after the last one is too soon, an answer
    // routed more than a second after it without a sign is a second without one.
    void answerSignsDuringTransfer_data()
    {
        QTest::addColumn<int>("row");
        QTest::newRow("new adapter, raw transfer") << 0;
        QTest::newRow("old adapter, raw transfer") << 1;
        QTest::newRow("new adapter, display update") << 2;
    }
    void answerSignsDuringTransfer()
    {
        QFETCH(int, row);
        UpdateTargetKind = row == 1 ? 1 : 0;
        Rig t(row != 1);
        struct Routed {
            qint64 from, to;   // ns, around GetResolve
            bool signed_;
        };
        QList<Routed> routed;
        QElapsedTimer clock;
        clock.start();
        const auto route = [&](const QByteArray &f) {
            const int signs = t.rec.status;
            const qint64 from = clock.nsecsElapsed();
            t.router->GetResolve(f);
            routed.append({from, clock.nsecsElapsed(), t.rec.status > signs});
        };
        QByteArray answer;
        if (row == 2) {
            t.router->GetVelkUpdate(Bytes("0D00000000000000"), image(13));
            route(displayState(0x00));    // ready: the image frames wait for the erase
            answer = displayState(0x01);  // erasing, again and again
        } else {
            t.router->GetUpdateByteFromWidget(image(64));
            answer = row == 1 ? frame24(0xE1, 0x16) : can(0x06);   // re-send: the first frame, again and again
        }
        QVERIFY(t.router->HasQueuedFrames());
        // One answer at every turn of the wait (some 10 ms apart), until the third sign.
        QVERIFY(QTest::qWaitFor([&] {
            route(answer);
            return t.rec.status >= 3;
        }, 30000));
        QVERIFY(t.router->HasQueuedFrames());
        QVERIFY(!writtenFrames(t.owner).isEmpty());

        constexpr qint64 Second = qint64(BaseDispatch::QueuedAnswerSignMs) * 1000000;
        qint64 lastFrom = -1, lastTo = -1;
        for (int i = 0; i < routed.size(); ++i) {
            const Routed &r = routed.at(i);
            if (r.signed_) {
                QVERIFY2(lastFrom < 0 || r.to - lastFrom >= Second, qPrintable(QStringLiteral("answer %1 signed too soon").arg(i)));
                lastFrom = r.from;
                lastTo = r.to;
            } else {
                QVERIFY2(lastTo >= 0 && r.from - lastTo < Second,
                         qPrintable(QStringLiteral("answer %1 came a second after the last sign without one").arg(i)));
            }
        }
    }

    // The old adapter: the same steps, its own bases, its finish command, no finish signal.
    void oldAdapterSequence()
    {
        UpdateTargetKind = 1;
        Rig t(false);
        t.router->GetUpdateByteFromWidget(image(32));   // 2 frames
        t.router->GetResolve(frame24(0xE1, 0x16));
        t.router->GetResolve(frame24(0xE3, 0x18));
        t.router->GetResolve(frame24(0xE3, 0x18));
        QCOMPARE(writtenFrames(t.owner).size(), 3);
        QCOMPARE(t.owner.writes.last(), built("InitialFinishUpdate24"));
        t.router->GetResolve(frame24(0xE5, 0x1A));
        QVERIFY(!t.router->HasQueuedFrames());
        QCOMPARE(t.rec.log.filter(QStringLiteral("Finish")), QStringList());
        QCOMPARE(t.rec.log.last(), QStringLiteral("U 1A000000") + Hex(Zeros));   // adapter's byte order
    }

    // The first frame goes out only on the erase answer that reports success (a failed erase ends
    // the transfer without a word: the page reads the same answer), and a transfer the update page
    // has ended sends nothing more, whatever the target answers: on both adapters.
    void rawGateAndEnd_data()
    {
        QTest::addColumn<bool>("newAdapter");
        QTest::addColumn<QString>("script");   // what happens after the hand-over, in order
        QTest::addColumn<int>("frames");       // data frames written
        for (const bool newAdapter : {true, false}) {
            const char *const adapter = newAdapter ? "new adapter" : "old adapter";
            const auto row = [&](const char *name) -> QTestData & { return QTest::addRow("%s: %s", adapter, name) << newAdapter; };
            row("erase answered") << "erase" << 1;
            row("erase answered with its error status") << "erase-error, erase, next" << 0;
            row("next and finished before the erase answer") << "next, finished, erase" << 1;
            row("the page ended the run") << "end, erase, next, finished" << 0;
            row("the page ended the run in the middle") << "erase, next, end, next, resend, finished" << 2;
            row("the run's number moved on before the end reached the router") << "renumber, erase, next" << 0;
        }
    }
    void rawGateAndEnd()
    {
        QFETCH(bool, newAdapter);
        QFETCH(QString, script);
        QFETCH(int, frames);
        UpdateTargetKind = 1;
        UpdateRunNumber = 7;
        Rig t(newAdapter);
        t.router->GetUpdateByteFromWidget(image(64));   // 8 frames new, 4 old
        // The battery's answers: base 0x47 on the new adapter, 0x17 (through E1 / E3 / E5) on the old one.
        const auto answer = [&](int offset, const QByteArray &data = Zeros) {
            if (newAdapter)
                t.router->GetResolve(can(quint8(0x47 + offset), data));
            else
                t.router->GetResolve(frame24(offset < 0 ? 0xE1 : offset == 1 ? 0xE3 : 0xE5, quint8(0x17 + offset), data));
        };
        for (const QString &step : script.split(QStringLiteral(", "))) {
            if (step == "erase" || step == "resend")
                answer(-1);
            else if (step == "erase-error")
                answer(-1, Bytes("0001000000000000"));
            else if (step == "next")
                answer(1);
            else if (step == "finished")
                answer(3);
            else if (step == "end")
                t.router->EndTransfer();
            else if (step == "renumber")
                UpdateRunNumber = 0;
        }
        QCOMPARE(writtenFrames(t.owner).size(), frames);
        QCOMPARE(t.rec.log.filter(QRegularExpression("^(Failed|Finish) ")), QStringList());
        if (script.contains("end") || script.contains("error"))
            QVERIFY(!t.router->HasQueuedFrames());
    }

    // Progress: single-precision thresholds of 6 % of the frame count, at most one report per frame.
    void progress_data()
    {
        QTest::addColumn<int>("frames");
        QTest::addColumn<int>("reports");
        QTest::addColumn<int>("firstIndex");
        QTest::newRow("10 frames: every frame from index 1") << 10 << 9 << 1;
        QTest::newRow("100 frames: first at index 7") << 100 << 16 << 7;
        QTest::newRow("3 frames") << 3 << 2 << 1;
        QTest::newRow("1 frame") << 1 << 0 << -1;
    }
    void progress()
    {
        QFETCH(int, frames);
        QFETCH(int, reports);
        QFETCH(int, firstIndex);
        Rig t;
        t.router->GetUpdateByteFromWidget(image(frames * 8));
        t.router->GetResolve(can(0x06));
        int first = -1;
        for (int i = 1; i <= frames; ++i) {
            const int before = count(t.rec.log, "Progress 0");
            t.router->GetResolve(can(0x08));
            if (first < 0 && count(t.rec.log, "Progress 0") > before)
                first = i;
        }
        QCOMPARE(count(t.rec.log, "Progress 0"), reports);
        QCOMPARE(first, firstIndex);
        QCOMPARE(count(t.rec.log, "Progress 1"), 1);
    }

    // Answers with no transfer prepared, or of the other scheme, do nothing.
    void strayAnswers_data()
    {
        QTest::addColumn<int>("armedKind");   // -1: nothing prepared
        QTest::addColumn<QByteArray>("answer");
        QTest::newRow("next, nothing prepared") << -1 << can(0x08);
        QTest::newRow("finished, nothing prepared") << -1 << can(0x0A, Bytes("0001"));
        QTest::newRow("re-send, nothing prepared") << -1 << can(0x06);
        QTest::newRow("adapter next, nothing prepared") << -1 << frame20(0xE3, 0x01, 0x08);
        QTest::newRow("next during in-system programming") << 7 << can(0x08);
        QTest::newRow("finished during in-system programming") << 7 << can(0x0A);
        QTest::newRow("segment answer, nothing armed") << -1 << canopen(0x5F2, "60501F0100000000");
    }
    void strayAnswers()
    {
        QFETCH(int, armedKind);
        QFETCH(QByteArray, answer);
        Rig t;
        if (armedKind >= 0) {
            UpdateTargetKind = armedKind;
            t.router->GetUpdateByteFromWidget(ispImage(image(15)));
            t.owner.writes.clear();
        }
        t.router->GetResolve(answer);
        QCOMPARE(t.owner.writes, QStringList());
        QCOMPARE(t.rec.log.filter(QRegularExpression("^(Finish|Progress)")), QStringList());
    }

    // Segments of an image body of 15 bytes: 7, 7 and 1 bytes, toggles 0, 1, 0, the last flagged.
    void segmentFrames()
    {
        UpdateTargetKind = 7;
        Rig t;
        t.router->GetUpdateByteFromWidget(ispImage(image(15)));
        QCOMPARE(t.owner.writes, QStringList{QStringLiteral("InitialISPSwitch2Bootloader")});
        walkHandshake(t, 7);
        t.router->GetResolve(canopen(0x5F2, "60501F0100000000"));
        t.router->GetResolve(canopen(0x5F2, "2000000000000000"));
        t.router->GetResolve(canopen(0x5F2, "3000000000000000"));
        const QList<QByteArray> segments = writtenFrames(t.owner);
        QCOMPARE(segments.size(), 3);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(QStringLiteral("frame ") + Hex(segments.at(i)), segmentFrame(0x72, i));
    }

    // Each kind's whole exchange, answer by answer as in the kind's sequence table. Every answer
    // comes twice, and the answer before it once more ahead of it, as a node that repeats itself or
    // beats fast would send them: each step acts on its first answer only.
    void ispSequence_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("K9") << 7;
        QTest::newRow("pask") << 12;
        QTest::newRow("K47") << 9;
        QTest::newRow("ISP 2") << 8;
    }
    void ispSequence()
    {
        QFETCH(int, kind);
        UpdateTargetKind = kind;
        Rig t;
        t.router->GetUpdateByteFromWidget(ispImage(image(15)));
        t.owner.writes.clear();
        QByteArray previous;
        for (const Exchange &e : sequenceOf(kind)) {
            if (!previous.isEmpty())
                t.router->GetResolve(previous);
            t.router->GetResolve(e.answer);
            t.router->GetResolve(e.answer);
            QVERIFY2(t.owner.writes == e.writes, qPrintable(Hex(e.answer.mid(4, 12)) + ": " + t.owner.writes.join(QLatin1String(" | "))));
            t.owner.writes.clear();
            previous = e.answer;
        }
        QCOMPARE(count(t.rec.log, "Progress 1"), 1);
        QCOMPARE(t.rec.log.filter(QStringLiteral("Finish")), QStringList());
        QVERIFY(!t.router->HasQueuedFrames());
        QCOMPARE(t.rec.log.filter(QRegularExpression("^[SUBARM] ")), QStringList());   // finished here, routed nowhere
    }

    // After the last segment's answer: the node's reset, true, and the machine disarmed.
    void ispRunAndReboot_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<quint32>("answerId");
        QTest::addColumn<QString>("reboot");
        QTest::newRow("K9") << 7 << 0x5F2u << "InitialISPReboot20";
        QTest::newRow("pask") << 12 << 0x5F2u << "InitialISPReboot20";
        QTest::newRow("K47") << 9 << 0x5F6u << "InitialISPK47Reboot20";
        QTest::newRow("ISP 2") << 8 << 0x582u << "InitialISPDravoReboot20";
    }
    void ispRunAndReboot()
    {
        QFETCH(int, kind);
        QFETCH(quint32, answerId);
        QFETCH(QString, reboot);
        UpdateTargetKind = kind;
        Rig t;
        t.router->GetUpdateByteFromWidget(ispImage(image(70)));   // 10 segments
        walkHandshake(t, kind);
        t.owner.writes.clear();
        t.router->GetResolve(canopen(answerId, "60501F0100000000"));
        for (int i = 0; i < 10; ++i)
            t.router->GetResolve(canopen(answerId, i % 2 ? "3000000000000000" : "2000000000000000"));
        QCOMPARE(writtenFrames(t.owner).size(), 11);
        QCOMPARE(t.owner.writes.last(), built(reboot.toLatin1().constData()));
        QCOMPARE(count(t.rec.log, "Progress 0"), 9);
        QCOMPARE(t.rec.log.last(), QStringLiteral("Progress 1"));
        QVERIFY(!t.router->HasQueuedFrames());
        const int writes = t.owner.writes.size();
        t.router->GetResolve(canopen(answerId, "2000000000000000"));
        QCOMPARE(t.owner.writes.size(), writes);
    }

    // An SDO abort, or the wrong toggle on the first segment, fails the transfer: a failure state
    // to the page, no reset of the node, no true, and nothing on later answers.
    void ispFailures_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("answered");   // -1: right after the switch; else answers after the handshake (the initiate answer counts)
        QTest::addColumn<QByteArray>("bad");
        QTest::addColumn<QString>("state");
        QTest::newRow("abort during the download") << 7 << 2 << canopen(0x5F2, "80501F0120000008") << "80FF000020000008";
        QTest::newRow("abort of the length announcement") << 12 << 0 << canopen(0x5F2, "80501F0100000206") << "80FF000000000206";
        QTest::newRow("wrong toggle on the first segment, K47") << 9 << 1 << canopen(0x5F6, "3000000000000000") << "81FF000000000000";
        QTest::newRow("wrong toggle on the first segment, ISP 2") << 8 << 1 << canopen(0x582, "3000000000000000") << "81FF000000000000";
        QTest::newRow("abort from node 2 during the download") << 8 << 3 << canopen(0x582, "80501F0100000305") << "80FF000000000305";
        QTest::newRow("abort of the boot-loader switch") << 9 << -1 << canopen(0x586, "8001500120000008") << "80FF000020000008";
        QTest::newRow("abort of the mode query") << 8 << -1 << canopen(0x582, "8000200900000206") << "80FF000000000206";
    }
    void ispFailures()
    {
        QFETCH(int, kind);
        QFETCH(int, answered);
        QFETCH(QByteArray, bad);
        QFETCH(QString, state);
        UpdateTargetKind = kind;
        Rig t;
        const quint32 answerId = kind == 8 ? 0x582 : kind == 9 ? 0x5F6 : 0x5F2;
        t.router->GetUpdateByteFromWidget(ispImage(image(70)));
        if (answered >= 0)
            walkHandshake(t, kind);
        for (int i = 0; i < answered; ++i)
            t.router->GetResolve(canopen(answerId, i == 0 ? "60501F0100000000" : i % 2 ? "2000000000000000" : "3000000000000000"));
        const int written = writtenFrames(t.owner).size();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("abort|toggle"));
        t.router->GetResolve(bad);
        QCOMPARE(t.rec.log.filter(QStringLiteral("Finish")), QStringList{"Finish " + state});
        QCOMPARE(writtenFrames(t.owner).size(), written);
        QVERIFY(!t.router->HasQueuedFrames());
        // A later good answer, a heartbeat or a boot-up of the boot loader changes nothing.
        const int writes = t.owner.writes.size();
        t.router->GetResolve(canopen(answerId, "2000000000000000"));
        t.router->GetResolve(canopen(0x772, "0500000000000000"));
        t.router->GetResolve(canopen(0x776, "0000000000000000"));
        QCOMPARE(t.owner.writes.size(), writes);
        QCOMPARE(t.rec.log.filter(QStringLiteral("Progress 1")), QStringList());
    }

    // A segment answer with the toggle of the segment before is that answer once more: it is
    // passed over, and the download goes on with the answer that counts.
    void ispRepeatedSegmentAnswer()
    {
        UpdateTargetKind = 9;
        Rig t;
        t.router->GetUpdateByteFromWidget(ispImage(image(70)));
        walkHandshake(t, 9);
        t.router->GetResolve(canopen(0x5F6, "60501F0100000000"));
        t.router->GetResolve(canopen(0x5F6, "2000000000000000"));   // segment 1 answered: segment 2 out
        t.router->GetResolve(canopen(0x5F6, "2000000000000000"));   // segment 1's answer again
        QCOMPARE(writtenFrames(t.owner).size(), 2);
        t.router->GetResolve(canopen(0x5F6, "3000000000000000"));
        QCOMPARE(writtenFrames(t.owner).size(), 3);
        QCOMPARE(t.rec.log.filter(QStringLiteral("Finish")), QStringList());
    }

    // Answers outside their step: finished by the answer table, acted on only where a step or the
    // idle rows say so.
    void ispAnswers_data()
    {
        QTest::addColumn<int>("armedKind");   // -1: nothing prepared; 0: a raw transfer of kind 0
        QTest::addColumn<int>("selectedKind");
        QTest::addColumn<int>("walk");        // 0: just prepared, 1: handshake done, 2: downloading
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QStringList>("writes");
        const QStringList none;

        QTest::newRow("switch answer of node 2") << 7 << 7 << 0 << canopen(0x582, "6001500100000000") << none;
        QTest::newRow("K9: heartbeat 0x772 before the boot-up") << 7 << 7 << 0 << canopen(0x772, "0500000000000000") << none;
        QTest::newRow("K9: heartbeat 0x772 once the length is out") << 7 << 7 << 1 << canopen(0x772, "0500000000000000") << none;
        QTest::newRow("K9: heartbeat 0x772 during the download") << 7 << 7 << 2 << canopen(0x772, "0500000000000000") << none;
        QTest::newRow("K9: boot-up 0x772 during the download") << 7 << 7 << 2 << canopen(0x772, "0000000000000000") << none;
        QTest::newRow("K47 armed: boot-up 0x772") << 9 << 9 << 0 << canopen(0x772, "0000000000000000") << none;
        QTest::newRow("K47: application heartbeat during the download") << 9 << 9 << 2 << canopen(0x706, "0500000000000000") << none;
        QTest::newRow("ISP 2: flash status 2 before it was asked") << 8 << 8 << 0 << canopen(0x582, "4F571F0102000000") << none;
        QTest::newRow("ISP 2: heartbeat while the mode query is out") << 8 << 8 << 0 << canopen(0x702, "7F00000000000000") << none;
        QTest::newRow("ISP 2: flash status during the download") << 8 << 8 << 2 << canopen(0x582, "4F571F0102000000") << none;
        // nodes that merely show up
        QTest::newRow("no transfer: heartbeat 0x702 7F") << -1 << 8 << 0 << canopen(0x702, "7F00000000000000") << none;
        QTest::newRow("no transfer: application running") << -1 << 8 << 0 << canopen(0x582, "4F00200901000000") << none;
        QTest::newRow("raw transfer: heartbeat 0x702 05") << 0 << 0 << 0 << canopen(0x702, "0500000000000000") << none;
        QTest::newRow("K9 armed: heartbeat 0x702 05") << 7 << 7 << 0 << canopen(0x702, "0500000000000000") << none;
        QTest::newRow("no transfer: boot-up 0x772") << -1 << 7 << 0 << canopen(0x772, "0000000000000000") << none;
        // application boot-ups: started whenever the target is an in-system-programming kind
        QTest::newRow("boot-up 0x702, target ISP 2") << -1 << 8 << 0 << canopen(0x702, "0000000000000000")
                                                     << QStringList{"InitialISPNormal"};
        QTest::newRow("boot-up 0x702, target motor controller") << -1 << 0 << 0 << canopen(0x702, "0000000000000000") << none;
        QTest::newRow("boot-up 0x706") << -1 << 0 << 0 << canopen(0x706, "0000000000000000")
                                       << QStringList{"InitialISPZellNormal"};
    }
    void ispAnswers()
    {
        QFETCH(int, armedKind);
        QFETCH(int, selectedKind);
        QFETCH(int, walk);
        QFETCH(QByteArray, answer);
        QFETCH(QStringList, writes);
        Rig t;
        if (armedKind >= 0) {
            UpdateTargetKind = armedKind;
            t.router->GetUpdateByteFromWidget(armedKind == 0 ? image(24) : ispImage(image(15)));
            if (walk >= 1)
                walkHandshake(t, armedKind);
            if (walk >= 2) {
                const quint32 node = armedKind == 8 ? 0x582 : armedKind == 9 ? 0x5F6 : 0x5F2;
                t.router->GetResolve(canopen(node, "60501F0100000000"));
            }
            t.owner.writes.clear();
        }
        UpdateTargetKind = selectedKind;
        t.router->GetResolve(answer);
        QCOMPARE(t.owner.writes, writes);
        QCOMPARE(t.rec.log.filter(QRegularExpression("^[SUBARM] ")), QStringList());   // finished here, routed nowhere
    }

    // A step that gets no answer within its time ends the transfer as failed; byte 4 of the state
    // names the step. Nothing is sent on the answers that come too late. The old adapter's raw
    // transfer runs on the same clock as the new one's: its erase is bounded from the hand-over too.
    void stepTimeLimits_data()
    {
        QTest::addColumn<bool>("newAdapter");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("answers");   // exchanges of the kind's sequence answered before the silence
        QTest::addColumn<QString>("state");
        const auto row = [](const char *name, bool newAdapter = true) -> QTestData & {
            return QTest::newRow(name) << newAdapter;
        };
        row("K9: no boot-up") << 7 << 1 << "84FF000001000000";
        row("K9: no heartbeat of the boot loader") << 7 << 2 << "84FF000003000000";
        row("K9: no answer to the length") << 7 << 3 << "84FF000008000000";
        row("K9: no answer to a segment") << 7 << 5 << "84FF000009000000";
        row("K47: no boot-up after the second switch") << 9 << 2 << "84FF000002000000";
        row("ISP 2: no answer to the mode query") << 8 << 0 << "84FF000004000000";
        row("ISP 2: flash never cleared") << 8 << 7 << "84FF000007000000";
        row("ISP 2: no flash status") << 8 << 11 << "84FF000006000000";
        row("raw: erase never answered") << 0 << 0 << "84FF00001F000000";
        row("raw: no answer to a frame") << 0 << 1 << "84FF000020000000";
        row("raw: no verdict") << 0 << 4 << "84FF000021000000";
        row("old adapter, raw: erase never answered", false) << 0 << 0 << "84FF00001F000000";
        row("old adapter, raw: no answer to a frame", false) << 0 << 2 << "84FF000020000000";
        row("old adapter, raw: no verdict", false) << 0 << 4 << "84FF000021000000";
        row("display: never ready") << 11 << 0 << "84FF000010000000";
        row("display: no acknowledgement") << 11 << 2 << "84FF000011000000";
        row("display: no state 4") << 11 << 3 << "84FF000012000000";
    }
    void stepTimeLimits()
    {
        QFETCH(bool, newAdapter);
        QFETCH(int, kind);
        QFETCH(int, answers);
        QFETCH(QString, state);
        UpdateTargetKind = kind;
        Rig t(newAdapter);
        t.router->LimitStepTime(20);
        QList<QByteArray> sequence;
        if (kind == 11) {
            t.router->GetVelkUpdate(Bytes("0700000000000000"), image(7));   // 2 image frames
            sequence = {displayState(0x00), displayAck(0), displayAck(1), displayAck(2), displayState(0x04)};
        } else if (kind == 0 && newAdapter) {
            t.router->GetUpdateByteFromWidget(image(24));   // 3 frames
            sequence = {can(0x06), can(0x08), can(0x08), can(0x08), can(0x0A)};
        } else if (kind == 0) {
            t.router->GetUpdateByteFromWidget(image(48));   // 3 frames
            sequence = {frame24(0xE1, 0x06), frame24(0xE3, 0x08), frame24(0xE3, 0x08), frame24(0xE3, 0x08),
                        frame24(0xE5, 0x0A)};
        } else {
            t.router->GetUpdateByteFromWidget(ispImage(image(15)));
            for (const Exchange &e : sequenceOf(kind))
                sequence << e.answer;
        }
        for (int i = 0; i < answers; ++i)
            t.router->GetResolve(sequence.at(i));
        const int written = t.owner.writes.size();
        const int trues = count(t.rec.log, "Progress 1");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("in time|in vain"));
        QTRY_COMPARE(t.rec.log.filter(QStringLiteral("Finish")), QStringList{"Finish " + state});
        QVERIFY(!t.router->HasQueuedFrames());
        if (kind == 11)
            QVERIFY(t.rec.log.filter(QStringLiteral("Velk The display did not answer")).size() == 1);
        // The silent node comes back: too late, nothing moves.
        t.router->GetResolve(sequence.at(answers));
        QCOMPARE(t.owner.writes.size(), written);
        QCOMPARE(count(t.rec.log, "Progress 1"), trues);
    }

    // Kinds that have no target on this adapter are refused before anything is sent.
    void refusedKinds_data()
    {
        QTest::addColumn<bool>("newAdapter");
        QTest::addColumn<int>("kind");
        QTest::newRow("old adapter, Q4Q") << false << 6;
        QTest::newRow("old adapter, ISP") << false << 7;
        QTest::newRow("old adapter, battery (old)") << false << 10;
        QTest::newRow("old adapter, second battery") << false << 13;
        QTest::newRow("new adapter, Velk display as raw chunks") << true << 11;
    }
    void refusedKinds()
    {
        QFETCH(bool, newAdapter);
        QFETCH(int, kind);
        UpdateTargetKind = kind;
        Rig t(newAdapter);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("nothing was sent"));
        t.router->GetUpdateByteFromWidget(image(40));
        QCOMPARE(t.rec.log.size(), 2);
        QCOMPARE(t.rec.log.at(0), QStringLiteral("Finish 82FF000000000000"));
        QVERIFY2(t.rec.log.at(1).startsWith("Failed ") && t.rec.log.at(1).endsWith("nothing was sent."), qPrintable(t.rec.log.at(1)));
        QVERIFY(!t.router->HasQueuedFrames());
        if (newAdapter) {
            t.d20.GetResolve(can(0x06));
            t.d20.GetResolve(can(0x08));
        } else {
            t.d24.GetResolve(frame24(0xE1, 0x06));
            t.d24.GetResolve(frame24(0xE3, 0x08));
        }
        QCOMPARE(t.owner.writes, QStringList());
    }

    // Display frames: identifier 0x17860000 + code x 0x200; code 7 carries the sequence number.
    void extendedFrame()
    {
        Rig t;
        const QByteArray f = t.router->CreateExtendedFrame(7, 0x0102, Bytes("AA BB 01 02 03 04 05 06"));
        QByteArray e = Bytes("EA 10 01 00 17 86 0E 00 02 01 01 02 03 04 05 06 08 00");
        e += char(sum8(e, 18));
        e += char(0x90);
        QCOMPARE(Hex(f), Hex(e));
        QCOMPARE(id32(t.router->CreateExtendedFrame(1, 0, Zeros)), 0x17860200u);
        QCOMPARE(id32(t.router->CreateExtendedFrame(6, 0, Zeros)), 0x17860C00u);
    }

    // A 13-byte image from start to end, with the display answering in order.
    void displaySequence()
    {
        Rig t;
        const QByteArray size = Bytes("0D00000000000000");
        t.router->GetVelkUpdate(size, image(13));
        QCOMPARE(t.rec.log, QStringList{"Velk Start 00000003"});
        QCOMPARE(writtenFrames(t.owner).size(), 1);
        QCOMPARE(Hex(writtenFrames(t.owner).at(0).mid(4, 12)), QStringLiteral("178606005AA5010203040506"));

        const QByteArray waiting = displayState(0x00);
        t.router->GetResolve(waiting);
        QCOMPARE(t.rec.log.mid(1, 2), (QStringList{"Velk Waiting " + Hex(waiting), "Velk Start Update " + Hex(writtenFrames(t.owner).at(1))}));
        QCOMPARE(id32(writtenFrames(t.owner).at(1)), 0x17860A00u);
        QCOMPARE(writtenFrames(t.owner).at(1).mid(8, 8), size);

        t.router->GetResolve(displayState(0x01));
        for (int i = 0; i < 4; ++i)
            t.router->GetResolve(displayAck(i));
        const QList<QByteArray> sent = writtenFrames(t.owner);
        QCOMPARE(sent.size(), 5);   // the end frame waits for state 4
        QCOMPARE(Hex(sent.at(2).mid(4, 12)), QStringLiteral("17860E000000010203040506"));
        QCOMPARE(Hex(sent.at(3).mid(4, 12)), QStringLiteral("17860E0001000708090A0B0C"));
        QCOMPARE(Hex(sent.at(4).mid(4, 12)), QStringLiteral("17860E0002000D0000000000"));

        t.router->GetResolve(can(0x18A));   // reaches no page while the update runs
        t.router->GetResolve(displayState(0x03));
        t.router->GetResolve(displayState(0x04));
        QCOMPARE(id32(writtenFrames(t.owner).last()), 0x17860800u);
        QCOMPARE(writtenFrames(t.owner).last().mid(8, 8), Bytes("A5 5A 06 05 04 03 02 01"));
        QCOMPARE(t.rec.log.mid(3), (QStringList{"Velk Erasing ", "Velk Validating ", "Velk Updated ", "Velk EXIT "}));

        t.router->GetResolve(can(0x18A));   // routed again
        QCOMPARE(t.rec.log.mid(7), (QStringList{"S 0000018A" + Hex(Zeros), "B 0000018A" + Hex(Zeros)}));
    }

    // Each state report acts once in its step: an acknowledgement before the display is ready, a
    // repeated ready report and a repeated state 4 send nothing, so no image frame goes out ahead
    // of its acknowledgement and the end frame goes out once.
    void displayActsOncePerState()
    {
        Rig t;
        t.router->GetVelkUpdate(Bytes("0D00000000000000"), image(13));   // start, size, 3 data, end
        t.router->GetResolve(displayAck(0));
        QCOMPARE(writtenFrames(t.owner).size(), 1);
        t.router->GetResolve(displayState(0x00));
        t.router->GetResolve(displayState(0x00));
        QCOMPARE(writtenFrames(t.owner).size(), 2);
        QCOMPARE(t.rec.log.filter(QStringLiteral("Waiting")).size(), 1);
        for (int i = 0; i < 5; ++i)
            t.router->GetResolve(displayAck(i));
        QCOMPARE(writtenFrames(t.owner).size(), 5);   // the end frame waits for state 4
        t.router->GetResolve(displayState(0x04));
        t.router->GetResolve(displayState(0x04));
        QCOMPARE(writtenFrames(t.owner).size(), 6);
        QCOMPARE(id32(writtenFrames(t.owner).last()), 0x17860800u);
        QCOMPARE(t.rec.log.filter(QStringLiteral("EXIT")).size(), 1);
        QVERIFY(!t.router->HasQueuedFrames());
    }

    // "Chunk" with every 600th acknowledgement since the start, carrying its first two data bytes.
    void displayChunks()
    {
        Rig t;
        t.router->GetVelkUpdate(Bytes("201C000000000000"), image(7200));   // 1200 data frames
        t.router->GetResolve(displayState(0x00));
        for (int i = 1; i <= 1201; ++i)
            t.router->GetResolve(displayAck(i));
        QCOMPARE(t.rec.log.filter(QStringLiteral("Chunk")), (QStringList{"Velk Chunk 5802", "Velk Chunk B004"}));
        const QList<QByteArray> sent = writtenFrames(t.owner);
        QCOMPARE(sent.size(), 2 + 1200);
        QCOMPARE(Hex(sent.last().mid(8, 2)), QStringLiteral("AF04"));   // sequence 1199
    }

    // State 0x15 ends the update and tells the page at once, not at its watch; routing and the
    // watch come back, and nothing more of the image goes out.
    void displayGivesUp()
    {
        Rig t;
        t.router->GetVelkUpdate(Bytes("0D00000000000000"), image(13));
        t.router->GetResolve(displayState(0x00));
        t.router->GetResolve(displayAck(1));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("gave the update up after 1 image frames"));
        t.router->GetResolve(displayState(0x15));
        const int written = t.owner.writes.size();
        const int status = t.rec.status;
        t.router->GetResolve(displayAck(2));
        t.router->GetResolve(displayState(0x04));
        t.router->GetResolve(can(0x18A));
        QCOMPARE(t.rec.status, status + 3);
        QCOMPARE(t.owner.writes.size(), written);
        QCOMPARE(t.rec.log.filter(QRegularExpression("^(Finish|Failed|S|B) ")),
                 (QStringList{"Finish 85FF000000000000", "Failed The display gave the update up after 1 image frames (its state 0x15).",
                              "S 0000018A" + Hex(Zeros), "B 0000018A" + Hex(Zeros)}));
    }

    // An in-system programming or a display update the page has ended sends nothing more, however
    // the node goes on: whether the end has reached the router or only the run's number has gone.
    void ispAndDisplayEnd_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("signalled");
        QTest::newRow("K9, ended") << 7 << true;
        QTest::newRow("K9, number gone") << 7 << false;
        QTest::newRow("display, ended") << 11 << true;
        QTest::newRow("display, number gone") << 11 << false;
    }
    void ispAndDisplayEnd()
    {
        QFETCH(int, kind);
        QFETCH(bool, signalled);
        UpdateTargetKind = kind;
        UpdateRunNumber = 3;
        Rig t;
        QList<QByteArray> sequence;
        if (kind == 11) {
            t.router->GetVelkUpdate(Bytes("0D00000000000000"), image(13));
            sequence = {displayState(0x00), displayAck(1), displayAck(2), displayAck(3), displayState(0x04)};
        } else {
            t.router->GetUpdateByteFromWidget(ispImage(image(15)));
            for (const Exchange &e : sequenceOf(kind))
                sequence << e.answer;
        }
        t.router->GetResolve(sequence.takeFirst());
        t.router->GetResolve(sequence.takeFirst());
        QVERIFY(!t.owner.writes.isEmpty());
        if (signalled)
            t.router->EndTransfer();
        else
            UpdateRunNumber = 0;
        const QStringList written = t.owner.writes;
        for (const QByteArray &answer : sequence)
            t.router->GetResolve(answer);
        QCOMPARE(t.owner.writes, written);
        QCOMPARE(t.rec.log.filter(QRegularExpression("^(Failed|Finish|Progress|Velk EXIT)")), QStringList());
        QVERIFY(!t.router->HasQueuedFrames());
    }

    // Starting a display update disarms in-system programming and drops a prepared transfer;
    // preparing a transfer ends a display update.
    void displayAndTransferExclude()
    {
        UpdateTargetKind = 7;
        Rig t;
        t.router->GetUpdateByteFromWidget(ispImage(image(15)));
        t.router->GetVelkUpdate(Bytes("0D00000000000000"), image(13));
        t.router->GetResolve(displayState(0x15));
        t.owner.writes.clear();
        t.router->GetResolve(canopen(0x772, "0000000000000000"));
        t.router->GetResolve(canopen(0x5F2, "60501F0100000000"));
        QCOMPARE(t.owner.writes, QStringList());

        UpdateTargetKind = 0;
        t.router->GetVelkUpdate(Bytes("0D00000000000000"), image(13));
        t.router->GetUpdateByteFromWidget(image(8));
        t.owner.writes.clear();
        t.router->GetResolve(can(0x06));   // a transfer answer, not a display frame
        QCOMPARE(writtenFrames(t.owner).size(), 1);
    }

    // Too large for 16-bit sequence numbers, or markers missing: refused with a text, nothing sent.
    void displayRefused_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QString>("text");
        QTest::newRow("393217 bytes") << 393217 << QByteArray(Settings) << "Image too large";
        QTest::newRow("start marker missing") << 13 << QByteArray("[guards]\ndisplay_end=0102030405060708\n") << "guards/display_start";
        QTest::newRow("end marker malformed") << 13 << QByteArray("[guards]\ndisplay_start=0102030405060708\ndisplay_end=01\n")
                                              << "guards/display_end";
    }
    void displayRefused()
    {
        QFETCH(int, size);
        QFETCH(QByteArray, settings);
        QFETCH(QString, text);
        loadSettings(settings);
        Rig t;
        if (settings != Settings)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(text));
        t.router->GetVelkUpdate(Bytes("0100060000000000"), QByteArray(size, 'x'));
        loadSettings(Settings);
        QCOMPARE(t.rec.log.size(), 1);
        QVERIFY2(t.rec.log.at(0).startsWith(QLatin1String("Velk ")) && t.rec.log.at(0).contains(text), qPrintable(t.rec.log.at(0)));
        QCOMPARE(t.owner.writes, QStringList());
        t.router->GetResolve(can(0x18A));   // no display mode
        QCOMPARE(t.rec.log.size(), 3);
    }

    void displayLargestImage()
    {
        Rig t;
        t.router->GetVelkUpdate(Bytes("0000060000000000"), QByteArray(393216, 'x'));
        QCOMPARE(t.rec.log, QStringList{"Velk Start 00010000"});
        QCOMPARE(writtenFrames(t.owner).size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestTransfer)
#include "tst_transfer.moc"
