// The simulated bike behaving like one, met through a QSerialPort on the simulator's pty: what a
// write or control command changes in other answers, guards, the auto-learn stages, the adapter's
// own messages, a display that gives up, removed values, and frames the bus sends by itself.

#include "DisplayNode.h"
#include "Scenario.h"
#include "SimFixture.h"
#include "SimWire.h"

#include <QElapsedTimer>
#include <QtTest>

#include <functional>

using namespace sim;
using testsupport::SimFixture;

namespace {

QByteArray hex(const char *text) { return QByteArray::fromHex(QByteArray(text).replace(' ', "")); }

// A frame from the program to the new adapter: command, format byte, identifier most significant
// first, 8 data bytes, length 8.
QByteArray pc(quint32 id, const QByteArray &data, quint8 command = 0x10, quint8 format = 0x01)
{
    QByteArray body(2, '\0');
    body[0] = char(format);
    for (int i = 0; i < 4; ++i)
        body += char(id >> (24 - 8 * i));
    body += data.leftJustified(8, '\0', true);
    body += hex("08 00");
    return Envelope(Generation::New, command, body);
}

// Frames from the simulator until one satisfies `match`; an empty frame when none comes in time.
WireFrame await(QSerialPort &port, const std::function<bool(const WireFrame &)> &match, int timeoutMs = 2000)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < timeoutMs) {
        const QByteArray raw = SimFixture::Receive(port, 20, int(timeoutMs - t.elapsed()));
        if (raw.size() < 20)
            break;
        const WireFrame f = Decode(Generation::New, raw);
        if (match(f))
            return f;
    }
    return WireFrame();
}

WireFrame awaitBus(QSerialPort &port, quint32 id, int timeoutMs = 2000)
{
    return await(port, [id](const WireFrame &f) { return f.command == 0x11 && f.id == id; }, timeoutMs);
}

// Sends a read request and returns the answer's data, empty when none comes.
QByteArray read(QSerialPort &port, quint32 id, const QByteArray &request = QByteArray())
{
    if (!SimFixture::Send(port, pc(id, request)))
        return "send failed";
    return awaitBus(port, id, 1000).data;
}

// A quiet bike (nothing periodic) with the values the side effects touch, copied to the second
// controller.
Scenario bike()
{
    Scenario s;
    QString error;
    if (!ParseScenario(R"({
        "mirror": {"secondController": true},
        "values": {
            "0x10F": "text:R48V2403",
            "0x130": "BC 02",
            "0x184": "00 00 B4 00 2C 01",
            "0x18A": "FD 00 7B 00 D2 04 03 00",
            "0x190": "15 00 36 00 2A 00 20 00",
            "0x196": "00 00 01 00 00 00 02 00",
            "0x1E2": "08 4C 01 00 7D 00 00 00",
            "0x1FB": "05 04 06 02 03 01 01",
            "0x271#0": "00 03 00 00 7B 14 AE 3D",
            "0x271#1": "00 03 01 00 6F 12 03 39"
        }})",
                       &s, &error))
        qFatal("%s", qPrintable(error));
    return s;
}

quint32 twin(quint32 id, bool second) { return second ? id + 0x1000 : id; }

} // namespace

class TestSimBehaviour : public QObject
{
    Q_OBJECT
private slots:
    // Each row: a value stored first (optional), one command, then a read and what it answers.
    // Every row runs for the first controller and again for the second on its own identifiers.
    void sideEffects_data()
    {
        QTest::addColumn<quint32>("setupId");
        QTest::addColumn<QByteArray>("setup");
        QTest::addColumn<quint32>("command");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<quint32>("readId");
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("expected");
        const QByteArray none;
        struct Row {
            const char *name;
            quint32 setupId;
            const char *setup;
            quint32 command;
            const char *data;
            quint32 readId;
            const char *request;
            const char *expected;
        };
        const Row rows[] = {
            {"unit mile sets bit 5 of the speed frame's status", 0, "", 0x13F, "01 00 00 00 00 00 00 A5", 0x18A, "", "FD 00 7B 00 D2 04 03 20"},
            {"unit km clears it", 0x18A, "FD 00 7B 00 D2 04 03 21", 0x13F, "00 00 00 00 00 00 00 A5", 0x18A, "", "FD 00 7B 00 D2 04 03 01"},
            {"odometer write sets the speed frame's odometer", 0, "", 0x14D, "39 30 00 00 00 00 00 A5", 0x18A, "", "FD 00 7B 00 39 30 03 00"},
            {"assistance level write sets its byte", 0, "", 0x13E, "05 00 00 00 00 00 00 B1", 0x18A, "", "FD 00 7B 00 D2 04 05 00"},
            {"clear trip zeroes the trip", 0, "", 0x13D, "00 00 00 00 00 00 00 C1", 0x18A, "", "FD 00 00 00 D2 04 03 00"},
            {"clear odometer zeroes the odometer", 0, "", 0x1F2, "D1 D2 D3 D4 D1 D2 D3 D4", 0x18A, "", "FD 00 7B 00 00 00 03 00"},
            {"lock sets bit 0 of the status", 0, "", 0x104, "11 22 33 44", 0x18A, "", "FD 00 7B 00 D2 04 03 01"},
            {"unlock clears it", 0x18A, "FD 00 7B 00 D2 04 03 01", 0x103, "text:UN0000", 0x18A, "", "FD 00 7B 00 D2 04 03 00"},
            {"Rs write lands in the Rs/Ls answer", 0, "", 0x1E3, "E8 03 00 00 00 00 00 4D", 0x1E2, "", "E8 03 00 00 7D 00 00 00"},
            {"Rs write is motor parameter 0, as a float on generation R", 0, "", 0x1E3, "E8 03 00 00 00 00 00 4D", 0x271,
             "00 03 00 4D 00 00 00 00", "00 03 00 00 6F 12 83 3A"},
            {"Ls write is motor parameter 1, in 2^-20 counts before generation R", 0x10F, "text:G48V2403", 0x1E4,
             "7D 00 00 00 00 00 00 4D", 0x271, "00 03 01 4D 00 00 00 00", "00 03 01 00 83 00 00 00"},
            {"IQ command shows as the no-load RPM", 0, "", 0x1F6, "49 51 54 47 2C 01 00 00", 0x184, "", "00 00 2C 01 2C 01 00 00"},
            {"clear maximum values", 0, "", 0x195, "00 00 00 00 00 00 00 C1", 0x190, "", "00 00 00 00 00 00 00 00"},
            {"clear error memory", 0, "", 0x19A, "00 00 00 00 00 00 00 E1", 0x196, "", "00 00 00 00 00 00 00 00"},
            {"defaults restore the scenario's settings", 0x130, "00 03", 0x1F7, "DF DE DD DC", 0x130, "", "BC 02 00 00 00 00 00 00"},
            {"defaults leave the odometer", 0x18A, "FD 00 7B 00 10 00 03 00", 0x1F7, "DF DE DD DC", 0x18A, "", "FD 00 7B 00 10 00 03 00"},
        };
        const auto bytes = [](const char *text) {
            return QByteArray(text).startsWith("text:") ? QByteArray(text + 5).leftJustified(8, '\0', true) : hex(text);
        };
        for (const Row &r : rows)
            for (bool second : {false, true})
                QTest::addRow("%s%s", r.name, second ? " (second controller)" : "")
                    << twin(r.setupId, second) << bytes(r.setup) << twin(r.command, second) << bytes(r.data) << twin(r.readId, second)
                    << bytes(r.request) << bytes(r.expected);
    }
    void sideEffects()
    {
        QFETCH(quint32, setupId);
        QFETCH(QByteArray, setup);
        QFETCH(quint32, command);
        QFETCH(QByteArray, data);
        QFETCH(quint32, readId);
        QFETCH(QByteArray, request);
        SimFixture f(Generation::New, bike());
        QVERIFY2(f.ok(), qPrintable(f.error()));
        if (setupId)
            f.sim().SetValue(setupId, setup);
        auto port = f.OpenPort();
        QVERIFY(port);
        QVERIFY(SimFixture::Send(*port, pc(command, data)));
        QTEST(read(*port, readId, request), "expected");
        // The other controller keeps what it had.
        const quint32 other = readId >= 0x1000 ? readId - 0x1000 : readId + 0x1000;
        const int index = readId == 0x271 || readId == 0x1271 ? quint8(request.at(2)) : -1;
        QCOMPARE(f.sim().Value(other, index), bike().values.value(ValueKey(other, index)));
    }

    // With the installation's guards the bike obeys only commands that carry them; without, all.
    void guards_data()
    {
        QTest::addColumn<bool>("guarded");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("right guard: stored") << true << hex("20 03 00 00 00 00 00 5A") << hex("20 03 00 00 00 00 00 00");
        QTest::newRow("wrong guard: ignored") << true << hex("20 03 00 00 00 00 00 5B") << hex("BC 02 00 00 00 00 00 00");
        QTest::newRow("no guards known: stored") << false << hex("20 03 00 00 00 00 00 5B") << hex("20 03 00 00 00 00 00 00");
    }
    void guards()
    {
        QFETCH(bool, guarded);
        QFETCH(QByteArray, data);
        SimFixture f(Generation::New, bike());
        QVERIFY2(f.ok(), qPrintable(f.error()));
        if (guarded)
            f.sim().SetGuards({{QStringLiteral("write_general"), hex("5A")}, {QStringLiteral("root_code"), "RT0000"}});
        auto port = f.OpenPort();
        QVERIFY(port);
        QVERIFY(SimFixture::Send(*port, pc(0x131, data)));
        QTEST(read(*port, 0x130), "expected");
        if (guarded && data.endsWith('\x5B'))
            QVERIFY(f.CaptureLines().join('\n').contains("wrong guard (write_general 5B where 5A is due)"));
    }

    // The auto-learn answers by the stage code in data byte 4, after the stage's time, and stores
    // what it measured as it answers; a stage can stay silent; the controller can send 0x602.
    void autolearnStages_data()
    {
        QTest::addColumn<bool>("second");
        QTest::newRow("first controller") << false;
        QTest::newRow("second controller") << true;
    }
    void autolearnStages()
    {
        QFETCH(bool, second);
        Scenario s = bike();
        QString error;
        Scenario learn;
        QVERIFY2(ParseScenario(R"({"autolearn": {"stages": [
                     {"stage": 3, "answer": "00", "values": {"0x1E2": "D8 53 01 00 80 00 00 00"}},
                     {"stage": 1, "answer": "00", "delayMs": 300, "values": {"0x1FB": "01 03 02 06 04 05 01"},
                      "frames": [{"id": "0x602", "data": "AA 55", "delayMs": 50}]},
                     {"stage": 2, "answer": null},
                     {"stage": 4, "answer": "01 02 03 04 05 06 07 08"}]}})",
                               &learn, &error),
                 qPrintable(error));
        s.autolearn = learn.autolearn;
        SimFixture f(Generation::New, s);
        QVERIFY2(f.ok(), qPrintable(f.error()));
        auto port = f.OpenPort();
        QVERIFY(port);
        const quint32 id = twin(0x1FD, second);
        const auto stage = [](quint8 code) { return hex("A1 A2 A3 A4 00 00 00 00").replace(4, 1, QByteArray(1, char(code))); };

        // Stage 3 answers at once and leaves the measured Rs/Ls.
        QVERIFY(SimFixture::Send(*port, pc(id, stage(3))));
        QCOMPARE(awaitBus(*port, id).data, hex("00 00 00 00 00 00 00 00"));
        QCOMPARE(read(*port, twin(0x1E2, second)), hex("D8 53 01 00 80 00 00 00"));

        // Stage 1 takes 300 ms; its own 0x602 frame comes first; the hall table changes with the answer.
        QElapsedTimer t;
        t.start();
        QVERIFY(SimFixture::Send(*port, pc(id, stage(1))));
        QCOMPARE(awaitBus(*port, twin(0x602, second)).data, hex("AA 55 00 00 00 00 00 00"));
        QCOMPARE(f.sim().Value(twin(0x1FB, second)), hex("05 04 06 02 03 01 01 00"));
        QVERIFY(awaitBus(*port, id).data == hex("00 00 00 00 00 00 00 00"));
        QVERIFY2(t.elapsed() >= 290, "stage 1 answered before its time");
        QCOMPARE(read(*port, twin(0x1FB, second)), hex("01 03 02 06 04 05 01 00"));

        // Stage 2 never answers; stage 4 fails with its detail bytes.
        QVERIFY(SimFixture::Send(*port, pc(id, stage(2))));
        QVERIFY(SimFixture::Send(*port, pc(id, stage(4))));
        QCOMPARE(awaitBus(*port, id).data, hex("01 02 03 04 05 06 07 08"));
        QVERIFY(SimFixture::ReceiveFor(*port, 200).isEmpty());
        QVERIFY(f.CaptureLines().join('\n').contains("auto-learn stage 2: never answers"));
        // The other controller learnt nothing.
        QCOMPARE(f.sim().Value(twin(0x1FB, !second)), hex("05 04 06 02 03 01 01 00"));
    }

    // The new adapter's own messages: the file-version check 0x14, the adapter check 0x29, and
    // 0xE6 asking for the erase again after an erase, as often as the scenario says.
    void adapterMessages()
    {
        Scenario s;
        s.switchStatus = 0;
        s.eraseRequestStatus = 1;
        s.eraseRequests = 1;
        SimFixture f(Generation::New, s);
        QVERIFY2(f.ok(), qPrintable(f.error()));
        auto port = f.OpenPort();
        QVERIFY(port);

        QVERIFY(SimFixture::Send(*port, pc(0, hex("41 42 43 44 45 46 47 48"), 0x14, 0x00)));
        WireFrame w = await(*port, [](const WireFrame &x) { return x.command == 0x14; });
        QCOMPARE(int(w.format), 0);   // byte 2: the verdict
        QCOMPARE(w.data, hex("41 42 43 44 45 46 47 48"));

        QByteArray check = Envelope(Generation::New, 0x29, hex("00 00 00 00 00 02"));
        QVERIFY(SimFixture::Send(*port, check));
        w = await(*port, [](const WireFrame &x) { return x.command == 0x29; });
        QCOMPARE(quint8(w.raw.at(7)), quint8(0x01));

        // The controller's erase (identifier 0x05): the adapter asks once for it again, with status 1.
        QVERIFY(SimFixture::Send(*port, pc(0x05, hex("20 01 02 03"))));
        w = await(*port, [](const WireFrame &x) { return x.command == 0xE6; });
        QCOMPARE(quint8(w.raw.at(2)), quint8(0x01));
        QVERIFY(SimFixture::Send(*port, pc(0x05, hex("20 01 02 03"))));
        QVERIFY(f.WaitForCapture(CaptureKind::Received, 4));
        QVERIFY(await(*port, [](const WireFrame &x) { return x.command == 0xE6; }, 200).raw.isEmpty());

        // Accepted file version: status 1 is the default.
        f.sim().SetScenario(Scenario{});
        QVERIFY(SimFixture::Send(*port, pc(0, QByteArray(8, 'A'), 0x14, 0x00)));
        QCOMPARE(int(await(*port, [](const WireFrame &x) { return x.command == 0x14; }).format), 1);
    }

    // The Velk display gives up at the image frame the knob names: state 0x15, then silence.
    void displayGivesUp()
    {
        SimFixture f(Generation::New, Scenario{});
        QVERIFY2(f.ok(), qPrintable(f.error()));
        DisplayNode::Options o;
        o.startMarker = hex("01 02 03 04 05 06 07 08");
        o.endMarker = hex("11 12 13 14 15 16 17 18");
        o.eraseMs = 0;
        o.giveUpAtFrame = 2;
        auto display = std::make_shared<DisplayNode>(o);
        f.sim().AddTransferTarget(display);
        auto port = f.OpenPort();
        QVERIFY(port);
        const auto code = [](int c) { return quint32(0x17860000) + quint32(c) * 0x200; };
        const auto state = [&](quint8 s) {
            return !await(*port, [&](const WireFrame &x) { return x.id == code(1) && quint8(x.data.at(0)) == s; }).raw.isEmpty();
        };
        const auto ack = [&] { return !await(*port, [&](const WireFrame &x) { return x.id == code(6); }).raw.isEmpty(); };
        QVERIFY(SimFixture::Send(*port, pc(code(3), o.startMarker)));
        QVERIFY(state(0x00));
        QVERIFY(SimFixture::Send(*port, pc(code(5), hex("12 00 00 00"))));   // 18 bytes: three image frames
        QVERIFY(state(0x01));
        QVERIFY(ack());
        QVERIFY(SimFixture::Send(*port, pc(code(7), hex("00 00 A1 A2 A3 A4 A5 A6"))));
        QVERIFY(ack());
        QVERIFY(SimFixture::Send(*port, pc(code(7), hex("01 00 B1 B2 B3 B4 B5 B6"))));
        QVERIFY(state(0x15));
        QVERIFY(display->GaveUp());
        QVERIFY(SimFixture::Send(*port, pc(code(7), hex("02 00 C1 C2 C3 C4 C5 C6"))));
        QVERIFY(f.WaitForCapture(CaptureKind::Received, 5));
        QVERIFY(SimFixture::ReceiveFor(*port, 200).isEmpty());
    }

    // A removed value leaves its read unanswered, by the API and by a scenario built on the demo.
    void valueRemoval()
    {
        SimFixture f(Generation::New, bike());
        QVERIFY2(f.ok(), qPrintable(f.error()));
        auto port = f.OpenPort();
        QVERIFY(port);
        f.sim().RemoveValue(0x130);
        QVERIFY(read(*port, 0x130).isEmpty());
        QCOMPARE(read(*port, 0x1130), hex("BC 02 00 00 00 00 00 00"));
        f.sim().RemoveValue(0x271, 1);
        QVERIFY(read(*port, 0x271, hex("00 03 01 4D")).isEmpty());
        QCOMPARE(read(*port, 0x271, hex("00 03 00 4D")), hex("00 03 00 00 7B 14 AE 3D"));

        Scenario s;
        QString error;
        QVERIFY2(ParseScenario(R"({"base": "demo.json", "periodic": [], "values": {"0x1AF": null}})", &s, &error,
                               QFileInfo(SimFixture::DemoScenarioPath()).absolutePath()),
                 qPrintable(error));
        f.sim().SetScenario(s);
        QVERIFY(read(*port, 0x1AF).isEmpty());
        QCOMPARE(read(*port, 0x11AF), hex("01 04 01 02 00 00 00 00"));
    }

    // The demo bike broadcasts its errors, live frames and the second controller's speed frame
    // at their periods while the port is open.
    void broadcastAtTheirPeriod()
    {
        SimFixture f(Generation::New, SimFixture::DemoScenarioPath());
        QVERIFY2(f.ok(), qPrintable(f.error()));
        QHash<quint32, int> interval;
        for (const Periodic &p : f.sim().CurrentScenario().periodic)
            interval.insert(p.id, p.intervalMs);
        auto port = f.OpenPort();
        QVERIFY(port);
        QHash<quint32, QList<qint64>> seen;
        QElapsedTimer t;
        t.start();
        const auto enough = [&] {
            for (auto it = interval.begin(); it != interval.end(); ++it)
                if (seen.value(it.key()).size() < 2)
                    return false;
            return true;
        };
        while (!enough() && t.elapsed() < 20000) {
            const QByteArray raw = SimFixture::Receive(*port, 20, 500);
            if (raw.size() == 20)
                seen[Decode(Generation::New, raw).id] << t.elapsed();
        }
        for (auto it = interval.begin(); it != interval.end(); ++it)
            QVERIFY2(seen.value(it.key()).size() >= 2,
                     qPrintable(QStringLiteral("0x%1 came %2 times").arg(it.key(), 0, 16).arg(seen.value(it.key()).size())));
        // When the simulator wrote each (its capture, which notes a frame just after writing it):
        // the test's own reading may run late.
        QHash<quint32, QList<qint64>> written;
        const auto allWritten = [&] {
            written.clear();
            for (const CaptureEntry &e : f.sim().CaptureEntries())
                if (e.kind == CaptureKind::Sent)
                    written[Decode(Generation::New, e.bytes).id] << e.usec / 1000;
            for (auto it = interval.begin(); it != interval.end(); ++it)
                if (written.value(it.key()).size() < 2)
                    return false;
            return true;
        };
        QVERIFY(QTest::qWaitFor(allWritten, 10000));
        for (auto it = interval.begin(); it != interval.end(); ++it) {
            const QList<qint64> times = written.value(it.key());
            // Never faster than the period (a timer may fire a little early, or late once and then
            // on time).
            QVERIFY2(times.at(1) - times.at(0) >= it.value() * 7 / 10,
                     qPrintable(QStringLiteral("0x%1 every %2 ms").arg(it.key(), 0, 16).arg(times.at(1) - times.at(0))));
        }
        const QByteArray errors = f.sim().Value(0x100);
        QCOMPARE(errors, hex("00 01 00 00 00 00 00 00"));
    }

    // A periodic frame changed while the bike runs: by the API, and by a timeline step that also
    // stores a new value (an error that comes up).
    void periodicChangedWhileRunning()
    {
        Scenario s;
        QString error;
        QVERIFY2(ParseScenario(R"({"values": {"0x18A": "FD 00", "0x100": "01"},
                                   "periodic": [{"id": "0x18A", "intervalMs": 50}],
                                   "timeline": [{"atMs": 300, "values": {"0x100": "00 10"},
                                                 "periodic": [{"id": "0x100", "intervalMs": 50}]}]})",
                               &s, &error),
                 qPrintable(error));
        SimFixture f(Generation::New, s);
        QVERIFY2(f.ok(), qPrintable(f.error()));
        auto port = f.OpenPort();
        QVERIFY(port);
        QVERIFY(!awaitBus(*port, 0x18A).raw.isEmpty());
        QCOMPARE(awaitBus(*port, 0x100).data, hex("00 10 00 00 00 00 00 00"));
        f.sim().SetPeriodic(0x18A, 0);
        f.sim().SetPeriodic(0x100, 0);
        (void)SimFixture::ReceiveFor(*port, 120);   // what was already on its way
        QVERIFY(SimFixture::ReceiveFor(*port, 300).isEmpty());
        f.sim().SetPeriodic(0x18A, 40);
        QVERIFY(!awaitBus(*port, 0x18A).raw.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestSimBehaviour)
#include "tst_simbehaviour.moc"
