// The dual-controller page is the normal page with the second set of identifiers and the suffix
// "-BRAVIK": one table of identifiers and one of commands, both pages side by side. A missed
// identifier would show the first controller's values on the second controller's page; a missed
// suffix would send a command to the wrong controller.

#include "InnerServiceBravik.h"
#include "InnerServiceNormal.h"
#include "InstallationFile.h"
#include "DialogScripts.h"
#include "Seams.h"
#include "ServiceTestSupport.h"
#include "TempWorkDir.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using namespace servicetest;

// Runs a normal and a dual page through the same steps and compares what each listens to and what
// each sends. The identifier test asks ReplyIdentifier directly. The command test triggers one
// operation per row and collects the names from the two write signals, the one with a parameter
// and the one without. No device answers: where a command depends on an earlier reply, the test
// hands the page that reply itself.
class TestServiceDual : public QObject
{
    Q_OBJECT
private slots:
    // The pauses between commands are replaced by nothing, because the spies are read straight
    // after each call and no event loop runs in between.
    void init() { Seams::SetPauseFunction([](int) {}); }
    void cleanup() { Seams::ResetAll(); }

    void identifiers_data()
    {
        QTest::addColumn<quint32>("normal");
        QTest::addColumn<quint32>("dual"); // 0: the dual page has none
        // Two shifts are in use. Most pairs differ by 0x1000, but the battery's differ by 0x20, as
        // with 0x283 and 0x2A3, so no single offset could replace the table.
        const QList<QPair<quint32, quint32>> rows = {
            {0x10F, 0x110F}, {0x110, 0x1110}, {0x113, 0x1113}, {0x114, 0x1114}, {0x117, 0x1117}, {0x100, 0x1100},
            {0x180, 0x1180}, {0x181, 0x1181}, {0x182, 0x1182}, {0x184, 0x1184}, {0x186, 0x1186}, {0x18A, 0x118A},
            {0x1A1, 0x11A1}, {0x1A7, 0x11A7}, {0x1AB, 0x11AB}, {0x1B1, 0x11B1}, {0x211, 0x1211}, {0x216, 0x1216},
            {0x280, 0x2A0},  {0x282, 0x2A2},  {0x283, 0x2A3},  {0x284, 0x2A4},  {0x285, 0x2A5},  {0x290, 0x2B0},
            {0x295, 0x2B5},  {0x296, 0x2B6},  {0x297, 0x2B7},  {0x29C, 0},      {0x301, 0x1301}, {0x302, 0x1302},
        };
        for (const auto &r : rows)
            QTest::newRow(qPrintable(QString::number(r.first, 16))) << r.first << r.second;
    }
    // Both pages are asked with the normal identifier, and each returns the one it answers to. A
    // new reply therefore needs a row here with its normal form first.
    void identifiers()
    {
        QFETCH(quint32, normal);
        QFETCH(quint32, dual);
        InnerServiceNormal n;
        InnerServiceBravik b;
        QCOMPARE(n.ReplyIdentifier(normal), normal);
        QCOMPARE(b.ReplyIdentifier(normal), dual);
        QCOMPARE(n.GetName(), QString("ServiceNormal"));
        QCOMPARE(b.GetName(), QString("ServiceBravik"));
    }

    void commands_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QStringList>("normal");
        QTest::addColumn<QStringList>("dual");
        QTest::newRow("live-value tick") << "tick" << QStringList{"InitialRDMCActualOperation"}
                                         << QStringList{"InitialRDMCActualOperation-BRAVIK"};
        // Switching the test off sends four commands, and the three with the same name must all be
        // there. The comparison is of whole lists, so a missing repeat fails.
        QTest::newRow("test off") << "test off"
                                  << QStringList{"InitialRoot", "InitialIQCommand", "InitialIQCommand", "InitialIQCommand"}
                                  << QStringList{"InitialRoot-BRAVIK", "InitialIQCommand-BRAVIK",
                                                 "InitialIQCommand-BRAVIK", "InitialIQCommand-BRAVIK"};
        QTest::newRow("assistance") << "minus" << QStringList{"InitialWRNumberOfAssistance"}
                                    << QStringList{"InitialWRNumberOfAssistance-BRAVIK"};
        QTest::newRow("event log") << "event log" << QStringList{"InitialRDBatteryFW"}
                                   << QStringList{"InitialRDBatteryFW-BRAVIK"};
        // The firmware answer ends in C, and the page goes on to ask for the serial.
        QTest::newRow("export chain: firmware C") << "firmware C" << QStringList{"InitialRDBatterySerialAndProduct"}
                                                  << QStringList{"InitialRDBatterySerialAndProduct-BRAVIK"};
        QTest::newRow("export chain: serial") << "serial" << QStringList{"InitialRDBMSFaultNumber"}
                                              << QStringList{"InitialRDBMSFaultNumber-BRAVIK"};
        QTest::newRow("serial time-out") << "serial time-out" << QStringList{"InitialRDBMSFaultSN"}
                                         << QStringList{"InitialRDBMSFaultSN-BRAVIK"};
        // These two go out under the same name from both pages, so the suffix cannot simply be
        // added to whatever is sent.
        QTest::newRow("jump, never suffixed") << "jump" << QStringList{"InitialJumpToQUVE"}
                                              << QStringList{"InitialJumpToQUVE"};
        QTest::newRow("clear trip, never suffixed") << "clear trip" << QStringList{"InitialClearTrip"}
                                                    << QStringList{"InitialClearTrip"};
    }
    void commands()
    {
        QFETCH(QString, operation);
        QFETCH(QStringList, normal);
        QFETCH(QStringList, dual);
        testsupport::TempWorkDir wd;
        QVERIFY(testsupport::LoadSettings(wd.filePath("torvane.ini"), testsupport::AllSettings()));
        testsupport::BoxRecorder boxes;
        InnerServiceNormal n;
        InnerServiceBravik b;
        // The cast gives both list elements the same pointer type, without which the type of the
        // braced list could not be deduced. The dual page then runs through the normal page's
        // interface.
        for (InnerServiceNormal *page : {&n, static_cast<InnerServiceNormal *>(&b)}) {
            page->InitWidget();
            // The spies are attached after InitWidget, so anything sent during set-up is not
            // counted.
            QSignalSpy plain(page, &InnerServiceBase::PostWriteWithStr);
            QSignalSpy withParam(page, &InnerServiceBase::PostWriteWithStrOneParam);
            const bool isDual = page == &b;
            // The leading hex digits of the battery's identifiers: 0x28 shifted by four bits is
            // 0x280, and 0x2A gives 0x2A0. Adding 2 gives the serial's, 0x282 or 0x2A2.
            const QString battery = isDual ? "2A" : "28";
            if (operation == "tick") {
                Child<QCheckBox>(page, "check_power")->setChecked(true);
                // The timer's handler is called directly, so the test does not wait for a tick.
                // One ticked box gives the page a live value to ask for.
                page->CheckStateTimeout();
            } else if (operation == "test off") {
                page->ChangeNoLoadRPMTestClicked(false);
            } else if (operation == "minus") {
                page->MinusAssistanceClicked(true);
            } else if (operation == "event log") {
                page->EventLogBtnClicked(true);
            } else if (operation == "firmware C") {
                page->EventLogBtnClicked(true);
                // The export has to be started first, since the answer leads to the next command
                // only while one is pending. Its own firmware request is then dropped, leaving
                // just what the answer caused.
                plain.clear();
                page->GetResoveByteFull(Record(battery.toUInt(nullptr, 16) << 4, Data("text:0102031C")),
                                        Frame(Carrier::New));
            } else if (operation == "serial") {
                page->EventLogBtnClicked(true);
                plain.clear();
                // The firmware answer is skipped: a serial answer during a pending export is
                // enough to make the page ask for the fault count.
                page->GetResoveByteFull(Record((battery.toUInt(nullptr, 16) << 4) + 2, Data("12345678")),
                                        Frame(Carrier::New));
            } else if (operation == "serial time-out") {
                page->CheckBMSFaultSNTimeout();
            } else if (operation == "jump") {
                Child<QPushButton>(page, "jumpQuveBtn")->click();
            } else if (operation == "clear trip") {
                page->ClearTrip();
            }
            // Names from the signal without a parameter come first, then those with one. The list
            // does not show the order in which commands of different kinds were really sent.
            QStringList sent;
            for (const QList<QVariant> &a : plain)
                sent << a.at(0).toString();
            for (const QList<QVariant> &a : withParam)
                sent << a.at(0).toString();
            QCOMPARE(sent, isDual ? dual : normal);
        }
    }
};

QTEST_MAIN(TestServiceDual)
#include "tst_servicedual.moc"
