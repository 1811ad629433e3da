// The battery fault-log export against the simulated bike: the button, the firmware, serial and
// count answers, the records in batches and a real workbook in "Fault", read back independently
// and held cell by cell against the simulator's own records. Then the roads that end early, the
// commands with their real gaps and the answers that come while they go out, and the workbook
// written beside the window's event loop.

#include "DialogScripts.h"
#include "FaultLogWriter.h"
#include "InnerServiceBravik.h"
#include "InnerServiceNormal.h"
#include "InstallationFile.h"
#include "Seams.h"
#include "ServiceRig.h"
#include "ServiceTestSupport.h"
#include "TempWorkDir.h"
#include "WorkbookReader.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace servicetest;
using testsupport::SimFixture;

namespace {
constexpr int Wait = 10000;

// The rows the workbook must hold, decoded here from the simulator's stored records, apart from
// the page's decoder: seconds since 2000 in local time, the type in hex, the cell number.
QList<QStringList> ExpectedRows(SimFixture &f, quint32 countId, quint32 recordId)
{
    const QByteArray count = f.sim().Value(countId);
    const quint32 n = quint8(count[0]) | quint8(count[1]) << 8 | quint8(count[2]) << 16 | quint32(quint8(count[3])) << 24;
    QList<QStringList> rows{{"Time", "Type", "Cell number"}};
    const QDateTime start(QDate(2000, 1, 1), QTime(0, 0), Qt::LocalTime);
    for (quint32 i = 0; i < n; ++i) {
        const QByteArray r = f.sim().Value(recordId, int(i));
        const quint32 seconds = quint8(r[1]) | quint8(r[2]) << 8 | quint8(r[3]) << 16 | quint32(quint8(r[4])) << 24;
        rows << QStringList{start.addSecs(seconds).toString("yyyy-MM-dd hh:mm:ss"),
                            QString::asprintf("%02X", quint8(r[0])),
                            QString::number(quint8(r[5]) | quint8(r[6]) << 8)};
    }
    return rows;
}

QStringList FaultFolder() { return QDir("Fault").entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot); }

QByteArray Le32(quint32 v)
{
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char(v >> (8 * i));
    return b;
}

// A record told apart from its neighbours by type, time and cell.
QByteArray FaultRecord(int i)
{
    return QByteArray(1, char(i % 250 + 1)) + Le32(quint32(86400 * i + 61 * i + 7)) + QByteArray(1, char(i % 16))
           + QByteArray(1, char(i / 256 % 8)) + QByteArray(1, '\0');
}

// The simulated battery keeps a log of n records.
void StoreLog(SimFixture &f, int n)
{
    f.sim().SetValue(0x295, Le32(quint32(n)));
    for (int i = 0; i < n; ++i)
        f.sim().SetValue(0x297, FaultRecord(i), i);
}

quint32 BatchIndex(const QByteArray &param)
{
    return quint8(param[0]) | quint8(param[1]) << 8 | quint8(param[2]) << 16 | quint32(quint8(param[3])) << 24;
}

// The normal page with its retrieval open to the test, to hand the writer a log of any size.
struct ExportingPage : InnerServiceNormal {
    using InnerServiceNormal::faultDataTimer;
    using InnerServiceNormal::faultLog;
};

// A box as it was run: on which thread, and whether the export dialog was still open.
struct ShownBox {
    QString text;
    QThread *thread;
    bool dialogOpen;
};

} // namespace

class TestServiceExport : public QObject
{
    Q_OBJECT
    // A record wait that a loaded machine's answers meet, for the tests that count the requests
    // but are not about the wait running out.
    static constexpr int LoadedRecordWaitMs = 10000;

private slots:
    void init()
    {
        ResetProcessValues();
        Seams::SetPauseFunction([](int) {});
    }
    void cleanup() { Seams::ResetAll(); }

    void exportsTheLog_data()
    {
        QTest::addColumn<bool>("dual");
        QTest::addColumn<QString>("file");
        QTest::addColumn<quint32>("countId");
        QTest::addColumn<quint32>("recordId");
        QTest::newRow("master battery") << false << "12345678_2023_11_4.xlsx" << 0x295u << 0x297u;
        QTest::newRow("extension battery, dual page") << true << "12345679_2023_11_5.xlsx" << 0x2B5u << 0x2B7u;
    }
    void exportsTheLog()
    {
        QFETCH(bool, dual);
        QFETCH(QString, file);
        QFETCH(quint32, countId);
        QFETCH(quint32, recordId);
        Bench b;
        QVERIFY(b.Start(dual));
        InnerServiceNormal *page = b.Page(dual);
        QVERIFY(page);
        // Each batch is asked for once below: a loaded machine's answer later than the page's
        // 100 ms would rightly be asked for again.
        page->SetRecordWaitMs(LoadedRecordWaitMs);
        testsupport::BoxRecorder boxes;
        // An older export of the same battery is replaced without a question.
        QVERIFY(QDir().mkpath("Fault"));
        QVERIFY(b.wd.write("Fault/" + file, "older"));

        Child<QPushButton>(page, "bmsEventBtn")->click();
        QTRY_VERIFY_WITH_TIMEOUT(!boxes.boxes.isEmpty(), Wait);
        QCOMPARE(boxes.Texts(), QStringList{"Export success!"});
        QCOMPARE(boxes.Titles(), QStringList{"Export"});
        QCOMPARE(FaultFolder(), QStringList{file});

        QList<QStringList> rows;
        QList<QStringList> types;
        QString error;
        QVERIFY2(ReadWorkbook(b.wd.filePath("Fault/" + file), &rows, &error, &types), qPrintable(error));
        const QList<QStringList> expected = ExpectedRows(*b.f, countId, recordId);
        QCOMPARE(expected.size(), 11); // the demo battery keeps ten records
        QCOMPARE(rows, expected);
        // A spreadsheet sorts the times and sums the cell numbers; the event types keep their zeros.
        QCOMPARE(types.value(0), (QStringList{"text", "text", "text"}));
        for (int r = 1; r < types.size(); ++r)
            QCOMPARE(types.at(r), (QStringList{"datetime", "text", "number"}));

        // Each batch was asked for once: 10 records are the batches at 0, 4 and 8.
        const quint32 batchId = dual ? 0x2B6 : 0x296;
        const QString s = QString::number(batchId, 16);
        QCOMPARE(CommandsFor(*b.f, {batchId}),
                 QStringList({s + " 00 00 00 00 00 00 00 00", s + " 04 00 00 00 00 00 00 00",
                              s + " 08 00 00 00 00 00 00 00"}));
        QCOMPARE(Text(page, "currentIndexLabel"), QString("10"));
        QCOMPARE(Text(page, "faultNumberLabel"), QString("10"));
        QVERIFY(!page->findChild<QDialog *>("HandleExportDialog")->isVisible());
    }

    // The roads that end without a workbook, each with its message.
    void endsEarly_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("countRequests");
        QTest::newRow("firmware without a log") << "firmware" << "Issue" << "Not supported!" << 0;
        QTest::newRow("no records") << "count 0" << "Issue" << "No Data" << 1;
        QTest::newRow("absurd count") << "count -1" << "Issue" << "Invalid fault record count: -1" << 1;
        QTest::newRow("silent battery") << "silent" << "Issue" << "Timeout!" << 1;
        QTest::newRow("Fault is a file") << "fault file" << "Issue" << "Export failed!" << 1;
    }
    void endsEarly()
    {
        QFETCH(QString, change);
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(int, countRequests);
        Bench b;
        QVERIFY(b.Start(false));
        SimFixture &f = *b.f;
        if (change == "firmware")
            f.sim().SetValue(0x280, QByteArray("0102031D"));
        else if (change == "count 0")
            f.sim().SetValue(0x295, QByteArray(4, '\0'));
        else if (change == "count -1")
            f.sim().SetValue(0x295, QByteArray(4, char(0xFF)));
        else if (change == "silent") { // the battery has no record to send: batch requests go unanswered
            for (int i = 0; i < 10; ++i)
                f.sim().RemoveValue(0x297, i);
            f.sim().RemoveValue(0x297);
        }
        else if (change == "fault file")
            QVERIFY(b.wd.write("Fault", "a file where the folder belongs"));
        testsupport::BoxRecorder boxes;
        InnerServiceNormal *page = b.Page(false);
        Child<QPushButton>(page, "bmsEventBtn")->click();
        QTRY_VERIFY_WITH_TIMEOUT(!boxes.boxes.isEmpty(), Wait);
        QCOMPARE(boxes.Titles(), QStringList{title});
        QCOMPARE(boxes.Texts(), QStringList{text});
        QCOMPARE(CommandsFor(f, {0x295}).size(), countRequests);
        if (change != "fault file")
            QVERIFY(FaultFolder().isEmpty());
        else
            QVERIFY(QFileInfo("Fault").isFile());
        QVERIFY(!page->findChild<QDialog *>("HandleExportDialog")->isVisible());

        // Records that arrive now belong to no retrieval: no second box, no workbook.
        page->GetResoveByteFull(Record(0x297, Data("12 88 7A 2A 2D 03 00")), Frame(Carrier::New));
        QCOMPARE(boxes.boxes.size(), 1);
        // A firmware answer without a pending export shows nothing either.
        page->GetResoveByteFull(Record(0x280, Data("text:0102031D")), Frame(Carrier::New));
        QCOMPARE(boxes.boxes.size(), 1);
    }

    // The long battery serial, read piece by piece once a first piece has come in.
    void serialPieces()
    {
        Bench b;
        QVERIFY(b.Start(false));
        InnerServiceNormal *page = b.Page(false);
        page->GetResoveByteFull(Record(0x29C, Data("text:QVB48V17")), Frame(Carrier::New));
        QTRY_COMPARE_WITH_TIMEOUT(Text(page, "line_batterySN"), QString("QVB48V17AH23110400012345678901"), Wait);
        QCOMPARE(CommandsFor(*b.f, {0x29C}),
                 QStringList({"29c 08 00 00 00 00 00 00 00", "29c 10 00 00 00 00 00 00 00",
                              "29c 18 00 00 00 00 00 00 00"}));
    }

    // The export of a 50-record log with the real gaps: the device gets the firmware, serial and
    // count reads 10 ms apart and the thirteen batch requests at least 50 ms apart, each batch once;
    // the records of a batch, which come while its gap runs, are handled only after it.
    void pacedExport()
    {
        Seams::SetPauseFunction({});
        Bench b;
        QVERIFY(b.Start(false));
        SimFixture &f = *b.f;
        StoreLog(f, 50);
        InnerServiceNormal *page = b.Page(false);
        page->SetRecordWaitMs(LoadedRecordWaitMs);   // each batch once, as above
        testsupport::BoxRecorder boxes;
        QElapsedTimer clock;
        clock.start();
        QMap<quint32, qint64> requestedAt;     // first index of a batch -> when it went out (usec)
        QList<QPair<int, qint64>> handledAt;   // records held -> when the last of them was handled
        connect(page, &InnerServiceBase::PostWriteWithStrOneParam, this, [&](const QString &name, const QByteArray &p) {
            if (name == "InitialRDBMSFaultCmd")
                requestedAt.insert(BatchIndex(p), clock.nsecsElapsed() / 1000);
        });
        connect(page, &InnerServiceBase::PostCurrentFaultIndex, this, [&](int held) {
            if (held > 0)
                handledAt << qMakePair(held, clock.nsecsElapsed() / 1000);
        });
        const int from = f.BusCommandsTimed().size();
        const int written = b.writes->size();
        HandOverLog handOver(b.service);

        Child<QPushButton>(page, "bmsEventBtn")->click();
        QTRY_VERIFY_WITH_TIMEOUT(!boxes.boxes.isEmpty(), Wait);
        QCOMPARE(boxes.Texts(), QStringList{"Export success!"});

        QList<SimFixture::Paced> wanted = {{0x280, 10}, {0x282, 10}, {0x295, 10}};
        QStringList batches;
        for (int first = 0; first < 50; first += 4) {
            wanted << SimFixture::Paced{0x296, 50};
            batches << QString("296 %1").arg(QString::fromLatin1(Le32(quint32(first)).toHex(' '))) + " 00 00 00 00";
        }
        const QList<quint32> ids = {0x280, 0x282, 0x295, 0x296};
        const QString differs = ComparePacedAtEachStep(handOver.For(ids), WrittenFor(*b.writes, written, ids), TimedFor(f, from, ids), wanted);
        QVERIFY2(differs.isEmpty(), qPrintable(differs));
        QCOMPARE(CommandsFor(f, {0x296}), batches);

        QCOMPARE(handledAt.size(), 50);
        for (const auto &handled : qAsConst(handledAt)) {
            const quint32 batch = quint32(handled.first - 1) / 4 * 4;
            QVERIFY(requestedAt.contains(batch));
            QVERIFY2(handled.second - requestedAt.value(batch) >= 50000,
                     qPrintable(QString("record %1 handled %2 us after its batch went out")
                                    .arg(handled.first)
                                    .arg(handled.second - requestedAt.value(batch))));
        }

        QList<QStringList> rows;
        QString error;
        QVERIFY2(ReadWorkbook(b.wd.filePath("Fault/12345678_2023_11_4.xlsx"), &rows, &error), qPrintable(error));
        QCOMPARE(rows, ExpectedRows(f, 0x295, 0x297));
    }

    // A time-out that falls while the paced sender still keeps the answers that came before it is
    // heard after them: the record or piece among them restarts the wait and the time-out is void,
    // so nothing is asked for twice and nothing is stored twice. Here another sequence's long gap
    // (a save road of the window waits 200 or 400 ms) keeps the answers past the time-out.
    void timeoutHeardAfterTheAnswersBeforeIt_data()
    {
        QTest::addColumn<bool>("exportRuns"); // else the serial read
        QTest::addColumn<int>("gapMs");       // longer than the time-out of the read
        QTest::newRow("fault records, 100 ms time-out") << true << 1000;
        QTest::newRow("serial piece, 2 s time-out") << false << 3000;
    }
    void timeoutHeardAfterTheAnswersBeforeIt()
    {
        QFETCH(bool, exportRuns);
        QFETCH(int, gapMs);
        Seams::SetPauseFunction({});
        Bench b;
        QVERIFY(b.Start(false));
        SimFixture &f = *b.f;
        InnerServiceNormal *page = b.Page(false);
        testsupport::BoxRecorder boxes;
        QObject otherSequence;
        bool queued = false;
        // Once the second request has gone out, with the page's own steps after it queued,
        // another sequence's long gap comes in behind them.
        const QString request = exportRuns ? "InitialRDBMSFaultCmd" : "InitialRDBMSFaultSN";
        const quint32 second = exportRuns ? 4 : 16;
        connect(page, &InnerServiceBase::PostWriteWithStrOneParam, this, [&](const QString &name, const QByteArray &p) {
            if (name != request || BatchIndex(p) % 0x10000 != second || queued)
                return;
            queued = true;
            QTimer::singleShot(0, &otherSequence, [&] { PacedSender::Instance().Queue(&otherSequence, {}, gapMs); });
        });

        if (exportRuns) {
            Child<QPushButton>(page, "bmsEventBtn")->click();
            QTRY_VERIFY_WITH_TIMEOUT(!boxes.boxes.isEmpty(), Wait);
            QCOMPARE(boxes.Texts(), QStringList{"Export success!"});
            QCOMPARE(CommandsFor(f, {0x296}), QStringList({"296 00 00 00 00 00 00 00 00", "296 04 00 00 00 00 00 00 00",
                                                          "296 08 00 00 00 00 00 00 00"}));
            QList<QStringList> rows;
            QString error;
            QVERIFY2(ReadWorkbook(b.wd.filePath("Fault/12345678_2023_11_4.xlsx"), &rows, &error), qPrintable(error));
            QCOMPARE(rows, ExpectedRows(f, 0x295, 0x297));
        } else {
            page->GetResoveByteFull(Record(0x29C, Data("text:QVB48V17")), Frame(Carrier::New));
            QTRY_COMPARE_WITH_TIMEOUT(Text(page, "line_batterySN"), QString("QVB48V17AH23110400012345678901"), Wait);
            QVERIFY(boxes.boxes.isEmpty());
            QCOMPARE(CommandsFor(f, {0x29C}), QStringList({"29c 08 00 00 00 00 00 00 00", "29c 10 00 00 00 00 00 00 00",
                                                          "29c 18 00 00 00 00 00 00 00"}));
        }
        QVERIFY(queued);
        QVERIFY(Settle(f, b.service));
        QCOMPARE(CommandsFor(f, {exportRuns ? 0x296u : 0x29Cu}).size(), 3);
    }

    // The workbook is decoded and written on a thread of its own: the page's call returns at once,
    // the window's event loop runs on while the file is being written, and the result comes back on
    // the window's thread with the dialog closed there.
    void workbookWrittenBesideTheWindow()
    {
        testsupport::TempWorkDir wd;
        ExportingPage page;
        page.InitWidget();
        Child<QLineEdit>(&page, "line_batterySN")->setText("ABCD0123");
        Child<QLineEdit>(&page, "line_batteryProduction")->setText("2024/5/6");
        constexpr int records = 20000;
        page.faultLog.Start(records);
        for (int i = 0; i < records; ++i)
            page.faultLog.Record(FaultRecord(i));
        auto *dialog = page.findChild<QDialog *>("HandleExportDialog");
        dialog->open();

        QList<ShownBox> shown;
        Seams::SetMessageBoxRunner([&](QMessageBox &box) -> QAbstractButton * {
            shown << ShownBox{box.text(), QThread::currentThread(), dialog->isVisible()};
            return nullptr;
        });
        int ticks = 0;
        bool sawFileBeingWritten = false;
        QTimer tick;
        connect(&tick, &QTimer::timeout, [&] {
            if (!shown.isEmpty())
                return;
            ++ticks;
            for (const QString &name : FaultFolder())
                sawFileBeingWritten = sawFileBeingWritten || name.startsWith('.');
        });
        tick.start(0);

        page.ExportFaultLog();
        QVERIFY(shown.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!shown.isEmpty(), 60000);
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text, QString("Export success!"));
        QCOMPARE(shown[0].thread, QThread::currentThread());
        QVERIFY(!shown[0].dialogOpen);
        QVERIFY(ticks > 0);
        QVERIFY(sawFileBeingWritten);
        QCOMPARE(FaultFolder(), QStringList{"ABCD0123_2024_5_6.xlsx"});
    }

    // Whatever happens to the page while its workbook is written, the file ends up whole and alone
    // in "Fault"; a page that is still there reports the result, and a result that comes after a
    // new retrieval has begun leaves that retrieval's dialog open.
    void pageChangesWhileWriting_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<bool>("dialogOpen"); // when the result is told
        QTest::newRow("page reset") << "reset" << QStringList{"Export success!"} << false;
        QTest::newRow("page left") << "leave" << QStringList{"Export success!"} << false;
        QTest::newRow("page destroyed") << "destroy" << QStringList{} << false;
        QTest::newRow("a new retrieval began") << "new retrieval" << QStringList{"Export success!"} << true;
    }
    void pageChangesWhileWriting()
    {
        QFETCH(QString, change);
        QFETCH(QStringList, boxes);
        QFETCH(bool, dialogOpen);
        testsupport::TempWorkDir wd;
        auto page = std::make_unique<ExportingPage>();
        page->InitWidget();
        Child<QLineEdit>(page.get(), "line_batterySN")->setText("ABCD0123");
        Child<QLineEdit>(page.get(), "line_batteryProduction")->setText("2024/5/6");
        constexpr int records = 10000;
        page->faultLog.Start(records);
        for (int i = 0; i < records; ++i)
            page->faultLog.Record(FaultRecord(i));
        auto *dialog = page->findChild<QDialog *>("HandleExportDialog");
        dialog->open();
        QList<ShownBox> shown;
        Seams::SetMessageBoxRunner([&](QMessageBox &box) -> QAbstractButton * {
            shown << ShownBox{box.text(), QThread::currentThread(), dialog->isVisible()};
            return nullptr;
        });

        page->ExportFaultLog();
        auto *writer = page->findChild<FaultLogWriter *>();
        QVERIFY(writer && writer->Busy());
        if (change == "reset") {
            page->EndBatteryReads();
            page->ClearView();
        } else if (change == "leave") {
            page->SetStateTimer(false, 0);
            page->EndBatteryReads();
        } else if (change == "destroy") {
            page.reset();
        } else if (change == "new retrieval") {
            page->GetResoveByteFull(Record(0x295, Data("05 00 00 00")), Frame(Carrier::New));
            QVERIFY(dialog->isVisible());
            page->faultDataTimer->Stop(); // its records are not sent: it just stays open
        }
        if (page)
            QTRY_VERIFY_WITH_TIMEOUT(!writer->Busy(), 60000);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();

        QStringList texts;
        for (const ShownBox &box : qAsConst(shown))
            texts << box.text;
        QCOMPARE(texts.mid(0, boxes.size()), boxes);
        if (!boxes.isEmpty())
            QCOMPARE(shown[0].dialogOpen, dialogOpen);
        // Put in place by the atomic writer: there, it is whole.
        QCOMPARE(FaultFolder(), QStringList{"ABCD0123_2024_5_6.xlsx"});
        if (page)
            page->EndBatteryReads(); // the new retrieval, whose records will never come
    }

    // Leaving or resetting the service page ends what its timers drive: an export under way (the
    // battery silent, so the batches would be asked for again and again) closes its dialog and says
    // so; the serial read of a silent battery asks no more. Nothing more reaches the bike, also
    // with the real gaps, where a request or the start of a wait may still be queued.
    void leavingThePageEndsIt_data()
    {
        QTest::addColumn<bool>("exportRuns");   // else the serial read
        QTest::addColumn<bool>("reset");        // else the page is left
        QTest::addColumn<bool>("realGaps");     // else the gaps are replaced: every command at once
        for (bool realGaps : {false, true}) {
            const char *gaps = realGaps ? ", real gaps" : "";
            QTest::addRow("export, page left%s", gaps) << true << false << realGaps;
            QTest::addRow("export, page reset%s", gaps) << true << true << realGaps;
            QTest::addRow("serial read, page left%s", gaps) << false << false << realGaps;
            QTest::addRow("serial read, page reset%s", gaps) << false << true << realGaps;
        }
    }
    void leavingThePageEndsIt()
    {
        QFETCH(bool, exportRuns);
        QFETCH(bool, reset);
        QFETCH(bool, realGaps);
        if (realGaps)
            Seams::SetPauseFunction({});
        Bench b;
        QVERIFY(b.Start(false));
        SimFixture &f = *b.f;
        InnerServiceNormal *page = b.Page(false);
        testsupport::BoxRecorder boxes;
        const quint32 asked = exportRuns ? 0x296 : 0x29C;
        if (exportRuns) {
            for (int i = 0; i < 10; ++i)
                f.sim().RemoveValue(0x297, i);
            f.sim().RemoveValue(0x297);
            Child<QPushButton>(page, "bmsEventBtn")->click();
            QTRY_VERIFY_WITH_TIMEOUT(page->findChild<QDialog *>("HandleExportDialog")->isVisible(), Wait);
        } else {
            for (int held : {0, 8, 16, 24})
                f.sim().RemoveValue(0x29C, held);
            page->GetResoveByteFull(Record(0x29C, Data("text:QVB48V17")), Frame(Carrier::New));
        }
        QTRY_VERIFY_WITH_TIMEOUT(ReceivedFor(f, asked) >= 1, Wait);

        if (reset)
            b.service.ResetPage();
        else
            b.service.LeavePage();
        for (QTimer *timer : b.service.findChildren<QTimer *>())
            QVERIFY2(!timer->isActive(), qPrintable(timer->objectName()));
        const int sent = ReceivedFor(f, asked);
        // Longer than a retry of either (100 ms for a batch, 2 s for a serial piece).
        const bool more = QTest::qWaitFor([&] { return ReceivedFor(f, asked) > sent; }, 3000);
        QVERIFY2(!more, qPrintable(CommandsFor(f, {asked}).join(" | ")));
        if (exportRuns) {
            QVERIFY(!page->findChild<QDialog *>("HandleExportDialog")->isVisible());
            QCOMPARE(boxes.Titles(), QStringList{"Issue"});
            QCOMPARE(boxes.Texts(),
                     QStringList{"Export stopped: the service page was left before every fault record had arrived."});
            QVERIFY(FaultFolder().isEmpty());
        } else {
            QVERIFY(boxes.boxes.isEmpty());
        }
    }
};

QTEST_MAIN(TestServiceExport)
#include "tst_serviceexport.moc"
