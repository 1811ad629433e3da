// The bike model and scenarios of the simulator, without a pty: where identifiers land, what a
// write does to its paired read, and what a scenario file may hold.

#include "BikeModel.h"
#include "Scenario.h"
#include "SimCommands.h"
#include "SimFixture.h"
#include "SimWire.h"

#include <QtTest>

using namespace sim;

// Calls the bike model and the scenario parser directly and compares what they return with bytes
// written out here. The model tests give a BikeModel a scenario, pass it an identifier and eight
// or four data bytes through Handle, and look at the answers and notes it returns. The parser
// tests feed JSON text or files in a temporary directory and look up the result by ValueKey.
// Models, scenarios and directories are locals of the test that uses them, so the tests share no
// state and may run in any order. The hex helper drops the spaces and decodes the rest.
static QByteArray hex(const char *text) { return QByteArray::fromHex(QByteArray(text).replace(' ', "")); }

// Qt Test finds tests by their slot names: a slot ending in _data fills a table, and the slot with
// the same name without that ending then runs once per row.
class TestSimBike : public QObject
{
    Q_OBJECT
private slots:
    // The second-controller shift  read backwards: which node answers an identifier.
    void classify_data()
    {
        // Columns come before rows, and a value streamed into a row must have the exact type of
        // its column. That is why the identifiers are wrapped in quint32(); a plain literal would
        // be an int and stop the test.
        QTest::addColumn<quint32>("id");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("node");
        QTest::addColumn<quint32>("normal");
        QTest::newRow("controller") << quint32(0x149) << true << "controller" << quint32(0x149);
        // The second controller's form is the normal identifier plus 0x1000: 0x1149 - 0x1000 =
        // 0x149.
        QTest::newRow("second controller 0x1XX") << quint32(0x1149) << true << "secondController" << quint32(0x149);
        QTest::newRow("second controller 0x2XX") << quint32(0x1271) << true << "secondController" << quint32(0x271);
        QTest::newRow("second controller 0x6XX") << quint32(0x1602) << true << "secondController" << quint32(0x602);
        QTest::newRow("main battery") << quint32(0x288) << true << "mainBattery" << quint32(0x288);
        // The extension battery is shifted by 0x20 instead: 0x2A8 - 0x20 = 0x288, the main
        // battery's identifier.
        QTest::newRow("extension battery") << quint32(0x2A8) << true << "extensionBattery" << quint32(0x288);
        QTest::newRow("display") << quint32(0x301) << true << "display" << quint32(0x301);
        // Shifted by 0x1000 like a second controller, yet the node stays the display, so the node
        // can't be told from the shift alone.
        QTest::newRow("display, second form") << quint32(0x1301) << true << "display" << quint32(0x301);
        // For the two rows that are not valid, the node and the normal identifier only fill their
        // columns; classify() doesn't compare them.
        QTest::newRow("SDO answer range: nobody") << quint32(0x582) << false << "" << quint32(0);
        QTest::newRow("display update identifier: nobody") << quint32(0x17860200) << false << "" << quint32(0);
    }
    void classify()
    {
        QFETCH(quint32, id);
        const Address a = Classify(id);
        QTEST(a.valid, "valid");
        if (a.valid) {
            QTEST(NodeName(a.node), "node");
            QTEST(a.normal, "normal");
            // The way back must give the identifier that came in, for example InForm(0x288, true)
            // = 0x2A8. This checks a.second as well, which has no column of its own.
            QCOMPARE(InForm(a.normal, a.second), id);
        }
    }

    // A write lands where its paired read finds it, in the read's own layout; byte 7 (the write
    // guard) stays out. Every stored read starts as 00 11 22 33 44 55 66 77.
    void writeThenRead_data()
    {
        QTest::addColumn<quint32>("write");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<quint32>("read");
        QTest::addColumn<QByteArray>("expected");
        // The A5 at the end of the written data stands in for the guard. It differs from the 77 in
        // the stored pattern, so a guard that leaked into the read would show up.
        QTest::newRow("DC input: byte 0 to d0") << quint32(0x174) << hex("01000000000000A5") << quint32(0x173) << hex("0111223344556677");
        QTest::newRow("CAN setting: bytes 0-6 to d0-d6") << quint32(0x14A) << hex("00040000000000A5") << quint32(0x149) << hex("0004000000000077");
        QTest::newRow("horn: byte 0 to d1") << quint32(0x1C7) << hex("32000000000000A5") << quint32(0x1C6) << hex("0032223344556677");
        // Only three bytes move here. The A5 in byte 6 must stay out just like the one in byte 7,
        // so the read keeps its 66 77.
        QTest::newRow("MCU temperature: bytes 0-2 to d3-d5") << quint32(0x13C) << hex("5A5032000000A5A5") << quint32(0x13A) << hex("0011225A50326677");
        // d7 of the read is overwritten here, by byte 3 of the write. What stays out is byte 7 of
        // the write, not byte 7 of the read.
        QTest::newRow("Ls: bytes 0-3 to d4-d7") << quint32(0x1E4) << hex("7D000000000000A5") << quint32(0x1E2) << hex("001122337D000000");
        // Byte 0 is the mode and picks the read; it isn't stored. The six bytes after it, 10 20 30
        // 40 50 25, move down by one into d0-d5.
        QTest::newRow("basic mode 3 to 0x155") << quint32(0x158) << hex("03102030405025A5") << quint32(0x155) << hex("1020304050256677");
        // Here the mode picks a byte within one read: mode 4 goes to d3, so the position is the
        // mode minus one.
        QTest::newRow("phase limit mode 4 to 0x159 d3") << quint32(0x15A) << hex("04500000000000A5") << quint32(0x159) << hex("0011225044556677");
        // One write feeds two reads. This row and the next send the same data and look at one read
        // each.
        QTest::newRow("torque limit 2: offset and range to d4-d7") << quint32(0x1AA) << hex("52009909640000A5") << quint32(0x1A6) << hex("0011223352009909");
        QTest::newRow("torque limit 2: gain to 0x1A7 d5") << quint32(0x1AA) << hex("52009909640000A5") << quint32(0x1A7) << hex("0011223344646677");
        // The target bytes are not contiguous: 01 0C go to d2 and d3, d4 keeps its 44, and 0A 01
        // go to d5 and d6.
        QTest::newRow("speed sensor: bytes 0-3 to d2, d3, d5, d6") << quint32(0x1AC) << hex("010C0A01000000A5") << quint32(0x1AB) << hex("0011010C440A0177");
        QTest::newRow("second controller keeps its own memory") << quint32(0x1174) << hex("01000000000000A5") << quint32(0x1173) << hex("0111223344556677");
        // Same write as the row before, but read back from the first controller, whose pattern
        // must be untouched.
        QTest::newRow("second controller leaves the first alone") << quint32(0x1174) << hex("01000000000000A5") << quint32(0x173) << hex("0011223344556677");
    }
    void writeThenRead()
    {
        QFETCH(quint32, write);
        QFETCH(QByteArray, data);
        QFETCH(quint32, read);
        BikeModel m;
        // The empty scenario goes in before the pattern, so the reads start from the values set
        // below.
        m.SetScenario(Scenario{});
        // These are the identifiers in the table's read column. A new row that reads another one
        // needs it added here, or its expected bytes won't have the 00 to 77 pattern to start
        // from.
        for (quint32 id : {quint32(0x173), quint32(0x1173), quint32(0x149), quint32(0x1C6), quint32(0x13A), quint32(0x1E2),
                           quint32(0x155), quint32(0x159), quint32(0x1A6), quint32(0x1A7), quint32(0x1AB)})
            m.SetValue(id, hex("0011223344556677"));
        const auto w = m.Handle(write, data);
        QVERIFY2(w.answers.isEmpty(), "a write is not answered");
        const auto r = m.Handle(read, QByteArray(8, '\0'));
        // Checked before answers[0] is used: QCOMPARE leaves the test on failure, so an empty list
        // is never indexed.
        QCOMPARE(r.answers.size(), 1);
        QCOMPARE(r.answers[0].id, read);
        QTEST(r.answers[0].data, "expected");
    }

    // Requests answered from indexed values: the motor-parameter chain and the fault-log batches.
    void indexed()
    {
        BikeModel m;
        Scenario s;
        // Six records, each filled with its own index, so an answer shows which record it came
        // from.
        for (int i = 0; i < 6; ++i)
            s.values.insert(ValueKey(0x297, i), QByteArray(8, char(i)));
        // The index of a 0x271 value comes back in byte 2 of the request: 00 03 01 asks for index
        // 1.
        s.values.insert(ValueKey(0x271, 1), hex("0003010000000000"));
        m.SetScenario(s);
        // Byte 0 of the request is the first record wanted, and a batch holds four at most: from 0
        // come records 0 to 3.
        QCOMPARE(m.Handle(0x296, hex("00000000")).answers.size(), 4);
        const auto tail = m.Handle(0x296, hex("04000000")).answers;
        // From 4 only records 4 and 5 are left, so the batch is shorter and isn't padded with
        // empty answers.
        QCOMPARE(tail.size(), 2);
        QCOMPARE(tail[0].id, quint32(0x297));
        QCOMPARE(tail[1].data, QByteArray(8, char(5)));
        QCOMPARE(m.Handle(0x271, hex("00030100")).answers.size(), 1);
        // Index 3 was never stored. The model must stay silent rather than fall back to the value
        // at index 1.
        QVERIFY(m.Handle(0x271, hex("00030300")).answers.isEmpty());
    }

    // Nothing is answered that the bike does not know; each refusal leaves a note.
    void unanswered_data()
    {
        QTest::addColumn<quint32>("id");
        QTest::addColumn<QString>("note");
        // The scenario does hold a value for 0x301, so only the display's absence can explain the
        // silence.
        QTest::newRow("absent display") << quint32(0x301) << "display is absent";
        QTest::newRow("control command without an effect") << quint32(0x601) << "control InitialEnterTestCode";
        QTest::newRow("command nobody knows") << quint32(0x1FF) << "unknown command 0x1FF";
        // The scenario stores nothing but 0x301, which leaves this known read without a value.
        QTest::newRow("read without a stored answer") << quint32(0x110) << "no stored answer";
    }
    void unanswered()
    {
        QFETCH(quint32, id);
        QFETCH(QString, note);
        BikeModel m;
        Scenario s;
        // The presence flags are indexed by the numeric value of Node, hence the cast.
        s.present[int(Node::Display)] = false;
        s.values.insert(ValueKey(0x301), QByteArray(8, '\1'));
        m.SetScenario(s);
        const auto out = m.Handle(id, QByteArray(8, '\0'));
        QVERIFY(out.answers.isEmpty());
        QVERIFY2(out.notes.join('\n').contains(note), qPrintable(out.notes.join('\n')));
    }

    void scenarioErrors_data()
    {
        // The message column holds a fragment, not the full text. It is the part that tells a user
        // which key or value to correct.
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("message");
        QTest::newRow("not JSON") << QByteArray("{") << "not JSON";
        QTest::newRow("unknown key") << QByteArray(R"({"valeus": {}})") << "unknown key \"valeus\"";
        QTest::newRow("bad identifier") << QByteArray(R"({"values": {"149": "00"}})") << "\"149\"";
        // A value holds eight bytes at most. Shorter ones are accepted and filled up with zeros,
        // as scenarioValues() shows.
        QTest::newRow("nine bytes") << QByteArray(R"({"values": {"0x149": "00 01 02 03 04 05 06 07 08"}})") << "\"0x149\"";
        QTest::newRow("odd hex") << QByteArray(R"({"values": {"0x149": "0"}})") << "\"0x149\"";
        QTest::newRow("unknown node") << QByteArray(R"({"nodes": {"motor": true}})") << "unknown node \"motor\"";
        QTest::newRow("periodic too fast") << QByteArray(R"({"periodic": [{"id": "0x18A", "intervalMs": 1}]})") << "intervalMs";
        QTest::newRow("periodic stopped outside a timeline") << QByteArray(R"({"periodic": [{"id": "0x18A", "intervalMs": 0}]})") << "intervalMs";
        // A null is a removal and has a meaning only in the top-level values, as in
        // scenarioOnABase(); inside a stage it is refused.
        QTest::newRow("null value outside values") << QByteArray(R"({"autolearn": {"stages": [{"stage": 3, "values": {"0x1FB": null}}]}})") << "\"0x1FB\"";
        QTest::newRow("guard role nobody checks") << QByteArray(R"({"guards": {"write_everything": "5A"}})") << "unknown role \"write_everything\"";
        QTest::newRow("guard not hex") << QByteArray(R"({"guards": {"write_general": "5G"}})") << "\"write_general\"";
        QTest::newRow("auto-learn stage without code") << QByteArray(R"({"autolearn": {"stages": [{"answer": "00"}]}})") << "\"stage\"";
        QTest::newRow("auto-learn frame without id") << QByteArray(R"({"autolearn": {"stages": [{"stage": 3, "frames": [{"data": "00"}]}]}})") << "\"id\"";
        QTest::newRow("timeline step without time") << QByteArray(R"({"timeline": [{"values": {}}]})") << "atMs";
        QTest::newRow("base that is not there") << QByteArray(R"({"base": "no-such-scenario.json"})") << "no-such-scenario.json";
    }
    void scenarioErrors()
    {
        QFETCH(QByteArray, json);
        Scenario s;
        QString error;
        QVERIFY(!ParseScenario(json, &s, &error));
        QFETCH(QString, message);
        QVERIFY2(error.contains(message), qPrintable(error));
    }

    void scenarioValues()
    {
        Scenario s;
        QString error;
        // Keys that start with an underscore are skipped, both at the top level and among the
        // values, so they can hold comments or disabled entries.
        QVERIFY2(ParseScenario(R"({"_c": "comment", "values": {"0x110": "text:0102", "0x271#2": "00 03 02",
                                 "0x288": "01", "0x2A8": "02", "_0x110": "ignored"},
                                 "mirror": {"secondController": true, "extensionBattery": true},
                                 "adapter": {"probeAnswerId": "FF FF 00 00"}})",
                               &s, &error),
                 qPrintable(error));
        // After "text:" the characters themselves are stored: 0102 becomes 30 31 30 32, then four
        // zero bytes.
        QCOMPARE(s.values.value(ValueKey(0x110)), hex("3031303200000000"));
        QCOMPARE(s.values.value(ValueKey(0x1110)), hex("3031303200000000"));   // mirrored
        // The mirror copy keeps the index: 0x271#2 is also found under 0x1271 with index 2.
        QCOMPARE(s.values.value(ValueKey(0x1271, 2)), hex("0003020000000000"));
        QCOMPARE(s.values.value(ValueKey(0x2A8)), hex("0200000000000000"));   // given, not mirrored over
        QCOMPARE(s.probeAnswerId, hex("FFFF0000"));
    }

    // A scenario built on another: its values replace the base's (with their mirror copies), a
    // null removes one value, the rest of the base stays.
    void scenarioOnABase()
    {
        QTemporaryDir dir;
        QFile base(dir.filePath(QStringLiteral("base.json")));
        QVERIFY(base.open(QIODevice::WriteOnly));
        base.write(R"({"values": {"0x130": "BC 02", "0x132": "FA 00", "0x280": "text:0102031C"},
                       "mirror": {"secondController": true, "extensionBattery": true},
                       "periodic": [{"id": "0x18A", "intervalMs": 500}]})");
        // Closed before parsing, so that the text has reached the disk when the parser opens the
        // file by name.
        base.close();
        Scenario s;
        QString error;
        // The last argument is the directory in which the relative name base.json is looked up.
        QVERIFY2(ParseScenario(R"({"base": "base.json", "values": {"0x130": "00 03", "0x132": null, "0x2A0": null}})", &s, &error,
                               dir.path()),
                 qPrintable(error));
        QCOMPARE(s.values.value(ValueKey(0x130)), hex("0003000000000000"));
        QCOMPARE(s.values.value(ValueKey(0x1130)), hex("0003000000000000"));   // the mirror copy follows
        QVERIFY(!s.values.contains(ValueKey(0x132)));
        QVERIFY(s.values.contains(ValueKey(0x1132)));   // only the named form goes
        // 0x2A0 is not written in the base; it is the mirror copy of 0x280. A null can remove such
        // a copy and leave the original in place.
        QVERIFY(!s.values.contains(ValueKey(0x2A0)));
        QVERIFY(s.values.contains(ValueKey(0x280)));
        QCOMPARE(s.periodic.size(), 1);
    }

    // The guards of an installation file, read by the bike's own reader: codes as text, guards
    // as bytes; a malformed value is left out.
    void guardsFromAnInstallationFile()
    {
        QTemporaryDir dir;
        QFile ini(dir.filePath(QStringLiteral("torvane.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        // The section names don't become part of the keys: root_code and write_general are looked
        // up without access or guards in front. Hex may have spaces or a 0x prefix.
        ini.write("[access]\nroot_code=RT0000\n[guards]\nwrite_general=5A\nwake=11 22 33 44\nclear=0xC1\nlock=zz\n");
        ini.close();
        QHash<QString, QByteArray> g;
        QString error;
        QVERIFY2(LoadGuards(ini.fileName(), &g, &error), qPrintable(error));
        QCOMPARE(g.value(QStringLiteral("root_code")), QByteArray("RT0000"));
        QCOMPARE(g.value(QStringLiteral("write_general")), hex("5A"));
        QCOMPARE(g.value(QStringLiteral("wake")), hex("11223344"));
        QCOMPARE(g.value(QStringLiteral("clear")), hex("C1"));
        // A value that isn't hex doesn't fail the load; only its own key is absent. A file that
        // can't be found does fail it.
        QVERIFY(!g.contains(QStringLiteral("lock")));
        QVERIFY(!LoadGuards(dir.filePath(QStringLiteral("missing.ini")), &g, &error));
    }

    // The demo bike answers every read command of the catalogue, for the second controller and
    // the extension battery too, and every indexed request the pages make.
    void demoCoversEveryRead()
    {
        Scenario s;
        QString error;
        QVERIFY2(LoadScenario(testsupport::SimFixture::DemoScenarioPath(), &s, &error), qPrintable(error));
        // Gaps are collected and reported together at the end, so one run names everything the
        // demo file lacks.
        QStringList missing;
        for (const CommandRule &r : CommandTable()) {
            if (r.kind != RuleKind::Read)
                continue;
            const Address a = Classify(r.id);
            QVERIFY(a.valid);
            if (!s.values.contains(ValueKey(r.id)))
                missing << QStringLiteral("%1 %2").arg(r.id, 0, 16).arg(r.name);
            // The display is excused from having a second form, although Classify() accepts one.
            if (a.node != Node::Display && !s.values.contains(ValueKey(InForm(r.id, true))))
                missing << QStringLiteral("second form of %1 %2").arg(r.id, 0, 16).arg(r.name);
        }
        for (int i = 0; i < 4; ++i)
            if (!s.values.contains(ValueKey(0x271, i)))
                missing << QStringLiteral("motor parameter %1").arg(i);
        // The index of a serial piece is its byte offset, in steps of eight, not a running number.
        for (int at : {0, 8, 16, 24})
            if (!s.values.contains(ValueKey(0x29C, at)))
                missing << QStringLiteral("battery serial piece at %1").arg(at);
        // The fault count in 0x295 decides how many records are looked for: a count of 6 needs
        // indices 0 to 5.
        const int faults = quint8(s.values.value(ValueKey(0x295)).at(0));
        for (int i = 0; i < faults; ++i)
            if (!s.values.contains(ValueKey(0x297, i)))
                missing << QStringLiteral("fault record %1").arg(i);
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(", ")));
    }
};

// Runs with a QCoreApplication, so no display is needed. The moc include below belongs to it,
// because the Q_OBJECT class is defined in this .cpp file.
QTEST_GUILESS_MAIN(TestSimBike)
#include "tst_simbike.moc"
