// The window's sequences against the simulated demo bike, with the real gaps: a command given while
// "Read all" goes out waits behind it instead of slipping in between, and the end of the connection
// drops what is still to come of it.
#include "Globals.h"
#include "PacedCommands.h"
#include "PacedSender.h"
#include "ProgramBench.h"

#include <QtTest>

using testsupport::ProgramBench;

class TestWindowSequences : public QObject
{
    Q_OBJECT

    // The window on the new adapter, with nothing of the connection's own still going out.
    static bool connected(ProgramBench &b)
    {
        return b.Build(sim::Generation::New, QSize(1600, 1000)) && b.Connect()
            && QTest::qWaitFor([] { return !PacedSender::Instance().Busy(); }, 10000);
    }

private slots:
    void init() { ResetProcessValues(); }
    void cleanup() { Seams::ResetAll(); }

    // "Wake up" from the toolbar while "Read all" is going out: its command comes after the whole
    // of the read, never in between.
    void commandQueuesBehindReadAll()
    {
        ProgramBench b;
        QVERIFY(connected(b));
        const int before = b.f->BusCommands().size();
        b.Action("actionRead_all")->trigger();
        QVERIFY(PacedSender::Instance().Busy());
        const int readStarted = b.f->BusCommands().size();
        b.Action("actionWake_up")->trigger();
        QVERIFY(QTest::qWaitFor([&] { return b.BusIdsFrom(before).contains(testsupport::CommandId("InitialMCWakeupByte")); }, 20000));
        const QList<quint32> ids = b.BusIdsFrom(before);
        const int wake = ids.indexOf(testsupport::CommandId("InitialMCWakeupByte"));
        // Everything before the wake-up belongs to the read: its last request (the hall table) is
        // already in.
        QVERIFY2(ids.mid(0, wake).contains(testsupport::CommandId("InitialHallTable")), qPrintable(QString::number(wake)));
        QVERIFY(wake > readStarted - before);
    }

    // Disconnect while "Read all" is going out: nothing more of it reaches the bike.
    void disconnectDropsTheRest()
    {
        ProgramBench b;
        QVERIFY(connected(b));
        const int before = b.f->BusCommands().size();
        b.Action("actionRead_all")->trigger();
        QVERIFY(PacedSender::Instance().Busy());
        b.Action("actionDisconnect")->trigger();
        QVERIFY(!PacedSender::Instance().Busy() || QTest::qWaitFor([] { return !PacedSender::Instance().Busy(); }, 10000));
        QTRY_VERIFY_WITH_TIMEOUT(b.Disconnected(), 8000);
        const int after = b.f->BusCommands().size();
        QVERIFY(!b.BusIdsFrom(before).contains(testsupport::CommandId("InitialHallTable")));
        // Connect again: only what the connection itself sends comes (the bit rate is not a bus
        // command), nothing of the dropped read.
        QVERIFY(b.Connect());
        QVERIFY(QTest::qWaitFor([] { return !PacedSender::Instance().Busy(); }, 10000));
        QCOMPARE(b.BusIdsFrom(after), QList<quint32>());
    }
};

QTEST_MAIN(TestWindowSequences)
#include "tst_windowsequences.moc"
