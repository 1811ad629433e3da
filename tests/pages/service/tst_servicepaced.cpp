// The service page's own jobs with their real gaps, against the simulated bike: the one-shot reads
// on entry and a live-value tick as the device must get them (the lists come from the page's
// tables), with the answers that come while they go out handled only afterwards; what leaving or
// resetting the page does to a job still going out (the page's reads are dropped, the technician's
// commands go out whole, the end of the connection drops those too) and to the answers kept for it.

#include "InnerServiceNormal.h"
#include "InstallationFile.h"
#include "PacedSender.h"
#include "Seams.h"
#include "ServiceRig.h"
#include "ServiceTables.h"
#include "ServiceTestSupport.h"
#include "TempWorkDir.h"

#include <QPushButton>
#include <QtTest>

#include <memory>

using namespace servicetest;
using testsupport::SimFixture;

namespace {
constexpr int Wait = 10000;

quint32 IdOf(const QString &command)
{
    const int row = Catalogue::Find(command);
    return row >= 0 ? Catalogue::At(row).id : 0;
}

QList<quint32> OneShotIds()
{
    QList<quint32> ids;
    for (const char *read : ServiceTables::OneShotReads())
        ids << IdOf(QString::fromLatin1(read));
    return ids;
}

QList<quint32> LiveIds()
{
    QList<quint32> ids;
    for (const ServiceTables::LivePollRow &row : ServiceTables::LivePollRows())
        ids << IdOf(QString::fromLatin1(row.command));
    return ids;
}

// Each command followed by the same gap.
QList<SimFixture::Paced> Spaced(const QList<quint32> &ids, int gapMs)
{
    QList<SimFixture::Paced> out;
    for (quint32 id : ids)
        out << SimFixture::Paced{id, gapMs};
    return out;
}

// "1f1:10 1f6:0": identifiers in hex, each with the gap wanted after it.
QList<SimFixture::Paced> Parse(const QString &text)
{
    QList<SimFixture::Paced> out;
    for (const QString &item : text.split(' ', Qt::SkipEmptyParts))
        out << SimFixture::Paced{item.section(':', 0, 0).toUInt(nullptr, 16), item.section(':', 1).toInt()};
    return out;
}

QList<quint32> Ids(const QList<SimFixture::Paced> &paced)
{
    QList<quint32> ids;
    for (const SimFixture::Paced &p : paced)
        if (!ids.contains(p.id))
            ids << p.id;
    return ids;
}

// When a field first got a text, on the hand-over log's clock.
struct FirstText {
    qint64 usec = -1;
    FirstText(QLineEdit *field, const HandOverLog &log)
    {
        QObject::connect(field, &QLineEdit::textChanged, field, [this, &log](const QString &text) {
            if (usec < 0 && !text.isEmpty())
                usec = log.clock.nsecsElapsed() / 1000;
        });
    }
};

} // namespace

class TestServicePaced : public QObject
{
    Q_OBJECT
private slots:
    void init() { ResetProcessValues(); }
    void cleanup()
    {
        Seams::ResetAll();
        PacedSender::Instance().CancelAll();
        PacedSender::Instance().SetPaused(false);
    }

    // Entering the page: each one-shot read after a 10 ms gap; the first tick of the live values
    // (every box checked) sends the ten reads 10 ms apart. An answer that comes while such a
    // sequence goes out is handled once all of it has gone out.
    void entryReadsAndLiveTick()
    {
        Bench b;
        QVERIFY(b.Start());
        SimFixture &f = *b.f;
        InnerServiceNormal *page = b.Page();
        Child<QCheckBox>(page, "changeAllCheck")->click();
        HandOverLog handOver(b.service);
        FirstText production(Child<QLineEdit>(page, "line_motorProduction"), handOver);
        FirstText torqueVoltage(Child<QLineEdit>(page, "line_torqueV"), handOver);
        const int from = f.BusCommandsTimed().size();
        const int written = b.writes->size();

        b.service.SetDongle(&b.rig.facade);
        const qint64 entered = handOver.clock.nsecsElapsed() / 1000;
        b.service.EnterPage();
        const QList<quint32> oneShot = OneShotIds();
        const QList<quint32> live = LiveIds();
        QCOMPARE(oneShot.size(), 4);
        QCOMPARE(live.size(), 10);
        QTRY_VERIFY_WITH_TIMEOUT(TimedFor(f, from, live).size() >= live.size()
                                     && WrittenFor(*b.writes, written, live).size() >= live.size(), Wait);
        QTRY_VERIFY_WITH_TIMEOUT(production.usec >= 0 && torqueVoltage.usec >= 0, Wait);
        b.service.LeavePage();

        QString differs = ComparePacedAtEachStep(handOver.For(oneShot), WrittenFor(*b.writes, written, oneShot),
                                                 TimedFor(f, from, oneShot), Spaced(oneShot, 10));
        QVERIFY2(differs.isEmpty(), qPrintable(differs));
        QVERIFY(handOver.For(oneShot).first().usec - entered >= 10000);
        differs = ComparePacedAtEachStep(handOver.For(live).mid(0, live.size()),
                                         WrittenFor(*b.writes, written, live).mid(0, live.size()),
                                         TimedFor(f, from, live).mid(0, live.size()),
                                         Spaced(live, 10));
        QVERIFY2(differs.isEmpty(), qPrintable(differs));

        // The controller's production date answers the first read, the torque voltage the first
        // read of the tick: both came back long before their sequence had gone out.
        QVERIFY(production.usec >= handOver.For(oneShot).last().usec);
        QVERIFY(torqueVoltage.usec >= handOver.For(live).at(live.size() - 1).usec);
    }

    // Leaving the page drops the reads it still had to send, a tick's and the entry's; a reset
    // drops the entry's but not a tick's, since the live values go on while the page is shown.
    void leavingDropsThePagesReads_data()
    {
        QTest::addColumn<bool>("tick");     // else the reads on entry
        QTest::addColumn<bool>("reset");    // else the page is left
        QTest::addColumn<int>("received");  // of the job's reads
        QTest::newRow("live tick, page left") << true << false << 1;
        QTest::newRow("live tick, page reset") << true << true << 10;
        QTest::newRow("entry reads, page left") << false << false << 0;
        QTest::newRow("entry reads, page reset") << false << true << 0;
    }
    void leavingDropsThePagesReads()
    {
        QFETCH(bool, tick);
        QFETCH(bool, reset);
        QFETCH(int, received);
        Bench b;
        QVERIFY(b.Start());
        SimFixture &f = *b.f;
        InnerServiceNormal *page = b.Page();
        const QList<quint32> ids = tick ? LiveIds() : OneShotIds();
        const int from = f.BusCommandsTimed().size();
        if (tick) {
            Child<QCheckBox>(page, "changeAllCheck")->click();
            page->CheckStateTimeout();   // the first read goes out at once, nine wait their turn
        } else {
            b.service.SetDongle(&b.rig.facade);
            b.service.EnterPage();       // a gap first: no read has gone out yet
        }
        if (reset)
            b.service.ResetPage();
        else
            b.service.LeavePage();
        QVERIFY(Settle(f, b.service));
        QCOMPARE(TimedFor(f, from, ids).size(), received);
    }

    // An answer that comes while another job keeps the sender busy is kept for the page; a reset of
    // the page drops it with the rest of what the page asked, so the field the reset cleared stays
    // empty once the sender is idle. The page still takes the answers asked for after the reset.
    void resetDropsTheKeptAnswers_data()
    {
        QTest::addColumn<QString>("read");
        QTest::addColumn<uint>("answer");
        QTest::addColumn<QString>("field");
        QTest::newRow("controller's production date") << "InitialRDProduction" << 0x117u << "line_motorProduction";
        QTest::newRow("battery firmware") << "InitialRDBatteryFW" << 0x280u << "line_batteryFW";
    }
    void resetDropsTheKeptAnswers()
    {
        QFETCH(QString, read);
        QFETCH(uint, answer);
        QFETCH(QString, field);
        Bench b;
        QVERIFY(b.Start());
        QLineEdit *shown = Child<QLineEdit>(b.Page(), field);
        // The answers routed to the page, each counted once the page has had it.
        int arrived = 0;
        QObject::connect(b.rig.protocal->GetDispatch(), &BaseDispatch::PostToServiceWidget, &b.service,
                         [&](QByteArray record) { arrived += ReplyRecord::Identifier(record) == answer; });

        // Asked while the sender is idle, the answer shows at once: the text a kept answer would bring back.
        b.service.SendCommandAsNamed(read);
        QTRY_VERIFY_WITH_TIMEOUT(arrived == 1 && !shown->text().isEmpty(), Wait);
        const QString text = shown->text();

        // Asked again, and before its answer can come another job holds the sender: the answer is kept.
        PacedSender &paced = PacedSender::Instance();
        QObject otherJob;
        b.service.SendCommandAsNamed(read);
        paced.SetPaused(true);
        paced.Queue(&otherJob, {}, PacedSender::NoGap);
        QVERIFY(QTest::qWaitFor([&] { return arrived == 2; }, Wait));
        QVERIFY(paced.Busy());
        b.service.ResetPage();
        QCOMPARE(shown->text(), QString());
        paced.SetPaused(false);
        QTRY_VERIFY_WITH_TIMEOUT(!paced.Busy(), Wait);
        QCOMPARE(shown->text(), QString());

        b.service.SendCommandAsNamed(read);
        QTRY_VERIFY_WITH_TIMEOUT(arrived == 3 && shown->text() == text, Wait);
    }

    // The technician's own commands go out whole, with their gaps, whatever happens to the page
    // meanwhile: switching the no-load test off stops the motor with all four. The end of the
    // connection drops what is still to come.
    void techniciansCommandsGoOutWhole_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("then");
        QTest::addColumn<QString>("wanted");
        const QString testOff = "1f1:10 1f6:10 1f6:10 1f6:0";
        const QString jumpAndPlus = "000:10 13e:0";
        QTest::newRow("no-load test off") << "test off" << "" << testOff;
        QTest::newRow("no-load test off, page left and reset") << "test off" << "leave and reset" << testOff;
        QTest::newRow("no-load test off, connection ended") << "test off" << "connection ended" << "1f1:0";
        QTest::newRow("jump, then plus") << "jump and plus" << "" << jumpAndPlus;
        QTest::newRow("jump, then plus, page left and reset") << "jump and plus" << "leave and reset" << jumpAndPlus;
    }
    void techniciansCommandsGoOutWhole()
    {
        QFETCH(QString, control);
        QFETCH(QString, then);
        QFETCH(QString, wanted);
        Bench b;
        QVERIFY(b.Start());
        SimFixture &f = *b.f;
        InnerServiceNormal *page = b.Page();
        QTRY_COMPARE_WITH_TIMEOUT(Text(page, "label_assistance"), QString("3"), Wait);
        HandOverLog handOver(b.service);
        const int from = f.BusCommandsTimed().size();
        const int written = b.writes->size();
        if (control == "test off") {
            Child<QCheckBox>(page, "checkNoload")->setChecked(true);
            Child<QCheckBox>(page, "checkNoload")->click();
        } else {
            Child<QPushButton>(page, "jumpQuveBtn")->click();
            Child<QPushButton>(page, "btn_plusAssistance")->click();
        }
        QVERIFY(PacedSender::Instance().Busy());
        if (then == "leave and reset") {
            b.service.LeavePage();
            b.service.ResetPage();
        } else if (then == "connection ended") {
            PacedSender::Instance().CancelAll();
            b.service.LeavePage();
            b.service.ResetPage();
        }
        QVERIFY(Settle(f, b.service));
        const QList<SimFixture::Paced> paced = Parse(wanted);
        const QString differs = ComparePacedAtEachStep(handOver.For(Ids(paced)), WrittenFor(*b.writes, written, Ids(paced)),
                                                       TimedFor(f, from, Ids(paced)), paced);
        QVERIFY2(differs.isEmpty(), qPrintable(differs));
    }
};

QTEST_MAIN(TestServicePaced)
#include "tst_servicepaced.moc"
