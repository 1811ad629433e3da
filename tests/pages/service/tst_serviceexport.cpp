// The battery fault-log export against the simulated bike: the button, the firmware, serial and
// count answers, the records in batches and a real workbook in "Fault", read back independently
// and held cell by cell against the simulator's own records. Then the roads that end early.

#include "DialogScripts.h"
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
#include <QPushButton>
#include <QTimer>
#include <QtTest>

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

struct Bench {
    testsupport::TempWorkDir wd;
    std::unique_ptr<SimFixture> f;
    ServiceWidget service;
    Rig rig;

    bool Start(bool dual)
    {
        if (!testsupport::LoadSettings(wd.filePath("torvane.ini"), testsupport::AllSettings()))
            return false;
        if (dual && !wd.write(OptionsFile::FileName, OptionsWith(true, true)))
            return false;
        f = std::make_unique<SimFixture>(sim::Generation::New, SimFixture::DemoScenarioPath());
        if (!f->ok())
            return false;
        SetCurrentSelection(SettingsFor(f->portName()), f->portName());
        service.InitPage();
        return rig.Connect(ManageProtocal::NewAdapter, service)
               && QTest::qWaitFor([&] { return rig.connected == 1; }, Wait);
    }
    InnerServiceNormal *Page(bool dual)
    {
        return dual ? static_cast<InnerServiceNormal *>(service.DualPage()) : service.NormalPage();
    }
};
} // namespace

class TestServiceExport : public QObject
{
    Q_OBJECT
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

    // Leaving or resetting the service page ends what its timers drive: an export under way (the
    // battery silent, so the batches would be asked for again and again) closes its dialog and says
    // so; the serial read of a silent battery asks no more. Nothing more reaches the bike.
    void leavingThePageEndsIt_data()
    {
        QTest::addColumn<bool>("exportRuns");   // else the serial read
        QTest::addColumn<bool>("reset");        // else the page is left
        QTest::newRow("export, page left") << true << false;
        QTest::newRow("export, page reset") << true << true;
        QTest::newRow("serial read, page left") << false << false;
        QTest::newRow("serial read, page reset") << false << true;
    }
    void leavingThePageEndsIt()
    {
        QFETCH(bool, exportRuns);
        QFETCH(bool, reset);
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
