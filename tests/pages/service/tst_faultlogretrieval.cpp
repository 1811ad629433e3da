// The fault-record read as a state machine: a script of the battery's answers and the page's
// time-outs against what the page must do after each. Catches a batch asked for twice (and its
// records doubled), an export before or after the announced count, a silent battery that never
// ends, and records outside a retrieval that would write an empty workbook.

#include "FaultLogRetrieval.h"

#include <QtTest>

namespace {
// One event per word: "count:N", "rec" (a record), "tick" (a record time-out); "tick*N" repeats.
// The transcript: per event, what the step asks for, joined by " | ":
//   qK a batch request at K, t the timer restarted, pK the progress, and the end by name.
QString Run(FaultLogRetrieval &r, const QString &script)
{
    QStringList out;
    int serial = 0;
    const QStringList words = script.split(' ', Qt::SkipEmptyParts);
    for (const QString &word : words) {
        const QString name = word.section('*', 0, 0);
        const int times = word.contains('*') ? word.section('*', 1).toInt() : 1;
        for (int i = 0; i < times; ++i) {
            FaultLogRetrieval::Step s;
            if (name.startsWith("count:"))
                s = r.Start(name.mid(6).toLongLong());
            else if (name == "rec")
                s = r.Record(QByteArray(1, char(serial++)) + QByteArray(7, '\0'));
            else
                s = r.Timeout();
            QStringList parts;
            for (quint32 q : s.requests)
                parts << QString("q%1").arg(q);
            if (s.startTimer)
                parts << "t";
            if (s.progress >= 0)
                parts << QString("p%1").arg(s.progress);
            static const char *ends[] = {"", "Export", "Timeout", "NoData", "BadCount", "Ignored"};
            if (s.end != FaultLogRetrieval::End::None)
                parts << ends[int(s.end)];
            out << parts.join(' ');
        }
    }
    return out.join(" | ");
}
} // namespace

class TestFaultLogRetrieval : public QObject
{
    Q_OBJECT
private slots:
    void script_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("transcript");
        QTest::addColumn<int>("held"); // records held at the end

        QTest::newRow("count 0: no data at once") << "count:0" << "NoData" << 0;
        QTest::newRow("negative count refused") << "count:-1" << "BadCount" << 0;
        QTest::newRow("count beyond a sheet refused") << "count:1048576" << "BadCount" << 0;
        QTest::newRow("a full sheet is fine") << "count:1048575" << "q0 t p0" << 0;
        QTest::newRow("count 1") << "count:1 rec" << "q0 t p0 | p1 Export" << 1;
        QTest::newRow("count 4: one batch") << "count:4 rec*4" << "q0 t p0 | t p1 | t p2 | t p3 | p4 Export" << 4;
        QTest::newRow("count 6: batches 0 and 4 once each")
            << "count:6 rec*6" << "q0 t p0 | t p1 | t p2 | t p3 | q4 t p4 | t p5 | p6 Export" << 6;
        QTest::newRow("count 9: batches 0, 4, 8")
            << "count:9 rec*9"
            << "q0 t p0 | t p1 | t p2 | t p3 | q4 t p4 | t p5 | t p6 | t p7 | q8 t p8 | p9 Export" << 9;
        QTest::newRow("late and extra records ignored")
            << "count:1 rec rec" << "q0 t p0 | p1 Export | Ignored" << 1;
        QTest::newRow("stray record and time-out before any count") << "rec tick" << "Ignored | Ignored" << 0;
        QTest::newRow("time-out with 5 held drops the fifth")
            << "count:9 rec*5 tick" << "q0 t p0 | t p1 | t p2 | t p3 | q4 t p4 | t p5 | q4 t p4" << 4;
        QTest::newRow("time-out on a batch boundary asks again")
            << "count:9 rec*4 tick" << "q0 t p0 | t p1 | t p2 | t p3 | q4 t p4 | q4 t" << 4;
        QTest::newRow("a new count starts over") << "count:9 rec*3 count:2 rec*2"
                                                 << "q0 t p0 | t p1 | t p2 | t p3 | q0 t p0 | t p1 | p2 Export" << 2;
    }
    void script()
    {
        QFETCH(QString, script);
        QFETCH(QString, transcript);
        QFETCH(int, held);
        FaultLogRetrieval r;
        QCOMPARE(Run(r, script), transcript);
        QCOMPARE(r.Records().size(), held);
    }

    // Twenty time-outs in a row end it; a record in between starts the count again.
    void silentBattery()
    {
        FaultLogRetrieval r;
        Run(r, "count:6");
        const QString nineteen = Run(r, "tick*19");
        QVERIFY(!nineteen.contains("Timeout"));
        Run(r, "rec");
        QVERIFY(!Run(r, "tick*19").contains("Timeout"));
        QVERIFY(Run(r, "tick").endsWith("Timeout"));
        QVERIFY(!r.Active());
        QCOMPARE(Run(r, "rec tick"), QString("Ignored | Ignored"));
    }

    // A battery that gives one record after every second time-out and then falls silent again
    // never completes its batch; the total of retries ends it.
    void batteryThatNeverCompletesABatch()
    {
        FaultLogRetrieval r;
        Run(r, "count:9");
        QString transcript;
        int events = 0;
        while (r.Active() && events < 10000) {
            transcript = Run(r, "tick tick rec");
            events += 3;
        }
        QVERIFY(!r.Active());
        QVERIFY(transcript.contains("Timeout"));
        QVERIFY(events <= 3 * FaultLogRetrieval::MaxTotalTimeouts);
    }
};

QTEST_MAIN(TestFaultLogRetrieval)
#include "tst_faultlogretrieval.moc"
