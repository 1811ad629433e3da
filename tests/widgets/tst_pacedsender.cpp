// The paced sender: steps in the order queued, whoever queued them, each gap waited on a timer
// (never a sleep: the event loop runs meanwhile), replies kept while it sends and handed on in
// arrival order afterwards, also while a handler's box is open, cancelled steps never run, a reset
// drops the replies kept for it, a throwing step stops nothing, and the pause seam that runs a
// sequence at once and reports its gaps. Then the wait for an answer (AnswerWait), which counts
// from its question and never runs out ahead of an answer that came before it.
#include "AnswerWait.h"
#include "PacedSender.h"
#include "Seams.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QtTest>

#include <stdexcept>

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

// A receiver whose handler records each reply and may do more with it (open a box, throw).
struct Page : QObject {
    QStringList handled;
    std::function<void(const QString &)> also;
    void Reply(const QString &text)
    {
        if (paced().Hold(this, [this, text] { Reply(text); }))
            return;
        handled << text;
        if (also)
            also(text);
    }
};

// Runs a nested event loop, as a modal box does, until done() or 5 s have passed.
void RunBox(const std::function<bool()> &done)
{
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    check.start(1);
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
}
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

    // A handler that opens a box (a nested event loop) stops nobody: the replies kept behind it
    // and those that arrive while the box is open are handled from inside its loop, in arrival
    // order, whether the sender is still sending or idle when they come.
    void boxInAHandlerStopsNoOne_data()
    {
        QTest::addColumn<bool>("sendingWhileOpen");
        QTest::newRow("sender idle") << false;
        QTest::newRow("sender busy") << true;
    }
    void boxInAHandlerStopsNoOne()
    {
        QFETCH(bool, sendingWhileOpen);
        Page a, other;
        Recorder r;
        QStringList order;
        bool boxOpen = false;
        a.also = [&](const QString &text) {
            order << text;
            if (text != "A")
                return;
            boxOpen = true;
            // C arrives once the box is open, with the sender sending again or not.
            QTimer::singleShot(5, [&] {
                if (sendingWhileOpen)
                    paced().Queue(&a, r.Step("live read"), 30);
                other.Reply(QStringLiteral("C"));
            });
            RunBox([&] { return other.handled.contains("C"); });
            boxOpen = false;
            order << QStringLiteral("A closed");
        };
        other.also = [&](const QString &text) { order << text + (boxOpen ? " (box open)" : ""); };
        paced().Queue(&a, r.Step("read"), 20);
        a.Reply(QStringLiteral("A"));
        other.Reply(QStringLiteral("B"));
        QVERIFY(idle());
        QTRY_VERIFY(order.contains("A closed"));
        QCOMPARE(order, (QStringList{"A", "B (box open)", "C (box open)", "A closed"}));
    }

    // Three answers kept behind a sequence: the first one's handler opens a box, and the other two
    // are handled while it is open, though no newer answer comes to wake the sender.
    void keptAnswersPassAnOpenBox()
    {
        Page a, b, c;
        QStringList order;
        bool boxOpen = false;
        a.also = [&](const QString &) {
            boxOpen = true;
            RunBox([&] { return !c.handled.isEmpty(); });
            boxOpen = false;
            order << QStringLiteral("box closed");
        };
        b.also = c.also = [&](const QString &text) { order << text + (boxOpen ? " (box open)" : ""); };
        paced().Queue(&a, {}, 20);
        a.Reply(QStringLiteral("A"));
        b.Reply(QStringLiteral("B"));
        c.Reply(QStringLiteral("C"));
        QVERIFY(idle());
        QTRY_VERIFY(order.contains("box closed"));
        QCOMPARE(order, (QStringList{"B (box open)", "C (box open)", "box closed"}));
    }

    // A handler that cancels or queues steps (which looks for replies to hand on) finishes before
    // the next reply is handled: replies are handled one after the other, never one inside another.
    void handlersNeverNest()
    {
        Page a, b;
        QStringList order;
        a.also = [&](const QString &) {
            paced().Cancel(&b);
            order << QStringLiteral("A done");
        };
        b.also = [&](const QString &text) { order << text; };
        paced().Queue(&a, {}, 20);
        a.Reply(QStringLiteral("A"));
        b.Reply(QStringLiteral("B"));
        QVERIFY(idle());
        QTRY_COMPARE(order, (QStringList{"A done", "B"}));
    }

    // A reset drops the replies kept for what it cleared, and only those; the end of the
    // connection drops them all.
    void resetDropsItsKeptReplies()
    {
        Page reset, other;
        paced().Queue(&other, {}, 20);
        reset.Reply(QStringLiteral("r1"));
        other.Reply(QStringLiteral("o1"));
        reset.Reply(QStringLiteral("r2"));
        paced().DropReplies(&reset);
        QVERIFY(idle());
        QTRY_COMPARE(other.handled, QStringList{"o1"});
        QVERIFY(reset.handled.isEmpty());

        paced().Queue(&other, {}, 20);
        reset.Reply(QStringLiteral("r3"));
        other.Reply(QStringLiteral("o2"));
        paced().CancelAll();
        QVERIFY(idle());
        QTest::qWait(50);
        QCOMPARE(other.handled, QStringList{"o1"});
        QVERIFY(reset.handled.isEmpty());
        // Afterwards a reply is handled at once again.
        reset.Reply(QStringLiteral("r4"));
        QCOMPARE(reset.handled, QStringList{"r4"});
    }

    // A step or a reply handler that throws is passed over with a warning: the steps behind it
    // still go out, and the replies behind it are still handed on.
    void throwingStepStopsNothing()
    {
        Page page;
        Recorder r;
        page.also = [](const QString &text) {
            if (text == "bad")
                throw std::runtime_error("a bad reply");
        };
        QTest::ignoreMessage(QtWarningMsg, "The paced sender passed over a step that failed: a bad step");
        QTest::ignoreMessage(QtWarningMsg, "The paced sender passed over a reply handler that failed: a bad reply");
        paced().Queue(&page, r.Step("before"), 10);
        paced().Queue(&page, [] { throw std::runtime_error("a bad step"); }, 10);
        paced().Queue(&page, r.Step("after"), 10);
        page.Reply(QStringLiteral("bad"));
        page.Reply(QStringLiteral("good"));
        QVERIFY(idle());
        QCOMPARE(r.ran, (QStringList{"before", "after"}));
        QTRY_COMPARE(page.handled, (QStringList{"bad", "good"}));
        page.Reply(QStringLiteral("now"));
        QCOMPARE(page.handled.last(), QStringLiteral("now"));
    }

    // While a run holds the bus, only its own steps may send; everyone else's steps still run, but
    // their commands are withheld. Outside a step nothing may send.
    void runHoldsTheBus()
    {
        Seams::SetPauseFunction([](int) {});
        QObject run, other;
        QStringList sent;
        const auto step = [&](const QString &name) {
            return [&sent, name] {
                if (paced().MayEmit(name))
                    sent << name;
            };
        };
        QStringList ran;
        paced().Queue(&other, step("before"), 10);
        paced().ReserveBus(&run);
        paced().Queue(&other, step("other"), 10);
        paced().Queue(&other, [&] { ran << "other's step"; }, 10);
        paced().Queue(&run, step("run"), 10);
        paced().ReleaseBus(&other); // not the holder: changes nothing
        paced().Queue(&other, step("still other"), 10);
        paced().ReleaseBus(&run);
        paced().Queue(&other, step("after"), 10);
        QCOMPARE(sent, (QStringList{"before", "run", "after"}));
        QCOMPARE(ran, QStringList{"other's step"});
        QVERIFY(!paced().MayEmit("outside"));
    }

    // A wait counts from when its question has left the sender, not from when it was asked for:
    // behind a long sequence it still gets its whole time.
    void waitCountsFromItsQuestion()
    {
        Page page;
        Recorder r;
        qint64 ranOutAt = -1;
        AnswerWait wait(&page, [&] { ranOutAt = r.clock.nsecsElapsed() / 1000; });
        paced().Queue(&page, r.Step("sequence"), 150);
        paced().Queue(&page, r.Step("question"), PacedSender::NoGap);
        wait.StartWhenSent(50);
        QVERIFY(wait.IsActive());
        QTRY_VERIFY(!wait.IsActive());
        QCOMPARE(r.ran, (QStringList{"sequence", "question"}));
        QVERIFY2(ranOutAt - r.atUsec.at(1) >= 50000, qPrintable(QString::number(ranOutAt - r.atUsec.at(1))));
    }

    // A wait whose start is dropped with the question it waited behind (a reset, the end of the
    // connection) is over: never active with no question on its way, and it never runs out.
    void droppedStartEndsTheWait_data()
    {
        QTest::addColumn<bool>("connectionEnded");
        QTest::newRow("the owner's reset") << false;
        QTest::newRow("the connection's end") << true;
    }
    void droppedStartEndsTheWait()
    {
        QFETCH(bool, connectionEnded);
        Page page;
        bool ranOut = false;
        AnswerWait wait(&page, [&] { ranOut = true; });
        paced().Queue(&page, {}, 30);
        paced().Queue(&page, [] {}, PacedSender::NoGap);   // the question
        wait.StartWhenSent(10);
        QVERIFY(wait.IsActive());
        if (connectionEnded)
            paced().CancelAll();
        else
            paced().Cancel(&page);
        QVERIFY(!wait.IsActive());
        QVERIFY(idle());
        QTest::qWait(40);
        QVERIFY(!ranOut);
        // Started again, it runs out as ever.
        wait.StartWhenSent(10);
        QTRY_VERIFY(ranOut);
    }

    // The running out is kept behind the answers that came before it: an answer that came in time
    // stops the wait even when it is handed on after the time is over, and a restart or a stop
    // voids a running out still kept.
    void waitRunsOutBehindEarlierAnswers_data()
    {
        QTest::addColumn<QString>("answer"); // what arrives before the time is over
        QTest::addColumn<QStringList>("order");
        QTest::newRow("its answer") << "answer" << QStringList{"answer taken"};
        QTest::newRow("another answer") << "other" << QStringList{"other", "ran out"};
        QTest::newRow("restarted by an answer") << "restart" << QStringList{"restart", "ran out"};
    }
    void waitRunsOutBehindEarlierAnswers()
    {
        QFETCH(QString, answer);
        QFETCH(QStringList, order);
        Page page;
        QStringList seen;
        AnswerWait wait(&page, [&] { seen << QStringLiteral("ran out"); });
        page.also = [&](const QString &text) {
            if (text == "answer" && wait.IsActive()) {
                wait.Stop();
                seen << QStringLiteral("answer taken");
                return;
            }
            seen << text;
            if (text == "restart")
                wait.Start(20);
        };
        wait.Start(10);
        // The sender is busy past the wait's end: the answer and the running out are both kept.
        paced().Queue(&page, {}, 80);
        QTimer::singleShot(2, [&] { page.Reply(answer); });
        QVERIFY(idle());
        QTRY_COMPARE(seen, order);
        QTest::qWait(40);
        QCOMPARE(seen, order);
        QVERIFY(!wait.IsActive());
    }
};

QTEST_MAIN(TestPacedSender)
#include "tst_pacedsender.moc"
