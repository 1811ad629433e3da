// The paced sender: steps in the order queued, whoever queued them, each gap waited on a timer
// (never a sleep: the event loop runs meanwhile), replies kept while it sends and handed on in
// arrival order afterwards, cancelled steps never run, and the pause seam that runs a sequence at
// once and reports its gaps.
#include "PacedSender.h"
#include "Seams.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QtTest>

namespace {
// Records what ran, and when (milliseconds since the recorder was made).
struct Recorder {
    QElapsedTimer clock;
    QStringList ran;
    QList<qint64> atUsec;
    Recorder() { clock.start(); }
    std::function<void()> Step(const QString &name)
    {
        return [this, name] {
            ran << name;
            atUsec << clock.nsecsElapsed() / 1000;
        };
    }
};

PacedSender &paced() { return PacedSender::Instance(); }
bool idle() { return QTest::qWaitFor([] { return !paced().Busy(); }, 5000); }
} // namespace

class TestPacedSender : public QObject
{
    Q_OBJECT
private slots:
    void cleanup()
    {
        Seams::ResetAll();
        paced().CancelAll();
        QVERIFY(idle());
    }

    // The first step of an idle sender runs at once; the rest follow their gaps, while the event
    // loop goes on (a timer of 1 ms keeps ticking through the gaps).
    void gapsOnATimer()
    {
        QObject owner;
        Recorder r;
        int ticks = 0, ticksAtB = -1;
        QTimer tick;
        connect(&tick, &QTimer::timeout, [&] { ++ticks; });
        tick.start(1);
        paced().Queue(&owner, r.Step("a"), 30);
        QCOMPARE(r.ran, QStringList{"a"});
        paced().Queue(&owner, [&] { ticksAtB = ticks; r.Step("b")(); }, 20);
        paced().Queue(&owner, r.Step("c"), PacedSender::NoGap);
        QVERIFY(paced().Busy());
        QCOMPARE(r.ran, QStringList{"a"});
        QVERIFY(idle());
        QCOMPARE(r.ran, (QStringList{"a", "b", "c"}));
        QVERIFY2(r.atUsec.at(1) - r.atUsec.at(0) >= 30000, qPrintable(QString::number(r.atUsec.at(1) - r.atUsec.at(0))));
        QVERIFY(r.atUsec.at(2) - r.atUsec.at(1) >= 20000);
        // The loop ran during the first gap.
        QVERIFY(ticksAtB > 0);
    }

    // A sequence handed over while another runs goes out after it, never in between; a step
    // queued by a running step goes to the end as well.
    void sequencesQueueBehind()
    {
        QObject first, second;
        Recorder r;
        for (const char *name : {"A1", "A2", "A3"})
            paced().Queue(&first, r.Step(name), 5);
        for (const char *name : {"B1", "B2"})
            paced().Queue(&second, r.Step(name), 5);
        paced().Queue(&first, [&] { paced().Queue(&first, r.Step("A5"), 5); }, PacedSender::NoGap);
        paced().Queue(&second, r.Step("B3"), 5);
        QVERIFY(idle());
        QCOMPARE(r.ran, (QStringList{"A1", "A2", "A3", "B1", "B2", "B3", "A5"}));
    }

    // Replies that arrive while the sender is busy wait until it is idle, then are handed on in
    // arrival order; one whose handling queues steps holds the rest back until those are sent.
    void repliesWaitForTheSequence()
    {
        QObject page;
        Recorder r;
        QStringList handled;
        QList<qint64> handledAt;
        std::function<void(QString)> reply = [&](const QString &text) {
            if (paced().Hold(&page, [&, text] { reply(text); }))
                return;
            handled << text;
            handledAt << r.clock.nsecsElapsed() / 1000;
            if (text == "asks again")
                paced().Queue(&page, r.Step("again"), 20);
        };
        paced().Queue(&page, r.Step("read 1"), 20);
        paced().Queue(&page, r.Step("read 2"), 20);
        reply(QStringLiteral("first"));
        reply(QStringLiteral("asks again"));
        reply(QStringLiteral("last"));
        QVERIFY(handled.isEmpty());
        QVERIFY(idle());
        QCOMPARE(r.ran, (QStringList{"read 1", "read 2", "again"}));
        QCOMPARE(handled, (QStringList{"first", "asks again", "last"}));
        // The first two after the sequence's last gap, the last one after the gap of "again".
        QVERIFY(handledAt.at(0) >= r.atUsec.at(1) + 20000);
        QVERIFY(handledAt.at(2) >= r.atUsec.at(2) + 20000);
        // Idle: a reply is handled at once.
        reply(QStringLiteral("now"));
        QCOMPARE(handled.last(), QStringLiteral("now"));
    }

    // Cancelled steps and the steps of an owner that is gone never run; the gap under way stays.
    void cancelledStepsNeverRun()
    {
        auto *gone = new QObject;
        QObject reset, other;
        Recorder r;
        paced().Queue(&reset, r.Step("r1"), 20);
        paced().Queue(&reset, r.Step("r2"), 20);
        paced().Queue(gone, r.Step("g1"), 20);
        paced().Queue(&other, r.Step("o1"), 20);
        QVERIFY(paced().HasSteps(&reset));
        paced().Cancel(&reset);
        QVERIFY(!paced().HasSteps(&reset));
        delete gone;
        QVERIFY(paced().Busy());   // r1's gap
        QVERIFY(idle());
        QCOMPARE(r.ran, (QStringList{"r1", "o1"}));
        QVERIFY(r.atUsec.at(1) - r.atUsec.at(0) >= 20000);

        paced().Queue(&reset, r.Step("x1"), 20);
        paced().Queue(&other, r.Step("x2"), 20);
        paced().CancelAll();
        QVERIFY(idle());
        QCOMPARE(r.ran.mid(2), QStringList{"x1"});
    }

    // With the pause seam a sequence goes out within the call that queued it, and every gap is
    // reported (a step without a gap is not).
    void seamRunsAtOnce()
    {
        QList<int> gaps;
        Seams::SetPauseFunction([&](int ms) { gaps << ms; });
        QObject owner;
        Recorder r;
        paced().Queue(&owner, r.Step("a"), 10);
        paced().Queue(&owner, r.Step("b"), PacedSender::NoGap);
        paced().Queue(&owner, {}, 1000);
        paced().Queue(&owner, r.Step("c"), 100);
        QCOMPARE(r.ran, (QStringList{"a", "b", "c"}));
        QCOMPARE(gaps, (QList<int>{10, 1000, 100}));
        QVERIFY(!paced().Busy());
    }
};

QTEST_MAIN(TestPacedSender)
#include "tst_pacedsender.moc"
