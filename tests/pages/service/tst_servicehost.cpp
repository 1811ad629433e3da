// The service page host: which polling units it registers, starts and stops for each options
// file, the one-shot reads on entry, the inner pages' timers, and where the replies go. A unit left
// running after the page is left polls the bus for nothing; one never started leaves a field empty.

#include "BaseDongle.h"
#include "DialogScripts.h"
#include "InstallationFile.h"
#include "Globals.h"
#include "InnerServiceBravik.h"
#include "InnerServiceNormal.h"
#include "OptionsFile.h"
#include "Seams.h"
#include "ServiceTestSupport.h"
#include "ServiceWidget.h"
#include "TempWorkDir.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

using namespace servicetest;

namespace {
// Argument 0 of an append signal is the unit's name and argument 2 its interval, so one entry
// reads "InitialRDBMSHealth 430". Argument 1, the page that receives the replies, is left out here
// and compared separately in configurations().
QStringList NamesWithIntervals(const QSignalSpy &spy)
{
    QStringList out;
    for (const QList<QVariant> &args : spy)
        out << args.at(0).toString() + " " + QString::number(args.at(2).toInt());
    return out;
}

// A null page gives a null timer, so the result may be used only once the page is known to exist.
// The lookup goes by object name and depends on the inner page naming its timer "stateTimer".
QTimer *StateTimer(QWidget *page) { return page ? page->findChild<QTimer *>("stateTimer") : nullptr; }

// The lists are compared element by element, so the order of registration counts as much as the
// intervals. These step by 30, from 430 to 610.
const QStringList normalUnits = {"InitialRDBMSHealth 430",       "InitialRDBMSDisCharge 460",
                                 "ReadFWVersion 490",            "InitialRDSerialNumberLOW 520",
                                 "InitialRDSerialNumberHIGH 550", "InitialRDDisplayVersion 580",
                                 "InitialRDDisplaySerial 610"};
// The same seven units with the suffix, spaced by 47 instead of 30: 494, 541 and so on up to 494 +
// 6 * 47 = 776.
const QStringList dualUnits = {"InitialRDBMSHealth-BRAVIK 494",       "InitialRDBMSDisCharge-BRAVIK 541",
                               "ReadFWVersion-BRAVIK 588",            "InitialRDSerialNumberLOW-BRAVIK 635",
                               "InitialRDSerialNumberHIGH-BRAVIK 682", "InitialRDDisplayVersion-BRAVIK 729",
                               "InitialRDDisplaySerial-BRAVIK 776"};
// With only a second battery, just the two battery units get a suffixed twin, and at other
// intervals than in dualUnits: 588 and 635 instead of 494 and 541. That is why this can't be a
// slice of dualUnits.
const QStringList extensionUnits = {"InitialRDBMSHealth-BRAVIK 588", "InitialRDBMSDisCharge-BRAVIK 635"};
const QStringList reads = {"InitialRDProduction", "InitialRDBatterySerialAndProduct", "InitialRDBatteryFW",
                           "Initial10FByte"};
const QStringList dualReads = {"InitialRDProduction-BRAVIK", "InitialRDBatterySerialAndProduct-BRAVIK",
                               "InitialRDBatteryFW-BRAVIK", "Initial10FByte-BRAVIK"};

// Registration carries an interval but the start signals are compared by name alone, so
// "ReadFWVersion 490" is cut at the first blank to "ReadFWVersion". The order of the list is kept.
QStringList WithoutIntervals(const QStringList &units)
{
    QStringList out;
    for (const QString &u : units)
        out << u.section(' ', 0, 0);
    return out;
}
} // namespace

// Qt Test runs init() and cleanup() around each data row, not just each test function, so a row
// can't inherit the seams or recorded gaps of the row before it.
class TestServiceHost : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        ResetProcessValues();
        // configurations() compares the whole vector with the reads of a single row, so it must
        // hold nothing but the gaps of that row.
        RecordPauses(pauses);
    }
    void cleanup() { Seams::ResetAll(); }

    void configurations_data()
    {
        QTest::addColumn<QByteArray>("options"); // null: no file
        QTest::addColumn<bool>("dualPage");
        QTest::addColumn<QStringList>("registered");
        QTest::addColumn<QStringList>("started");
        QTest::addColumn<QStringList>("oneShot");
        QTest::addColumn<int>("dualTimer"); // 0: not running
        QTest::addColumn<QString>("batteryTitles");

        QTest::newRow("no options file") << QByteArray() << false << normalUnits << WithoutIntervals(normalUnits)
                                         << reads << 0 << "Battery";
        QByteArray wrongTag = OptionsWith(true, true);
        // One flipped bit at index 16 leaves the length and the other bytes as they were. The
        // source has both flags set, so if the tag were ignored this row would show a dual page
        // instead of the expected single one.
        wrongTag[16] = char(wrongTag[16] ^ 0x01);
        QTest::newRow("right number, wrong tag") << wrongTag << false << normalUnits << WithoutIntervals(normalUnits)
                                                 << reads << 0 << "Battery";
        QTest::newRow("no flag") << OptionsWith(false, false) << false << normalUnits << WithoutIntervals(normalUnits)
                                 << reads << 0 << "Battery";
        // Registration and start run in opposite orders here: the extension units are registered
        // first but started last. The dual page exists, yet its timer stays off, hence the 0.
        QTest::newRow("dual battery") << OptionsWith(false, true) << true << (extensionUnits + normalUnits)
                                      << (WithoutIntervals(normalUnits) + WithoutIntervals(extensionUnits))
                                      << (reads + dualReads) << 0 << "Battery(Master)|Battery(Extensioner)";
        // The dual units come first in registration, start and one-shot reads alike. The dual
        // page's timer runs at 3000 ms, while the normal page's stays at 2000 ms.
        QTest::newRow("dual control") << OptionsWith(true, false) << true << (dualUnits + normalUnits)
                                      << (WithoutIntervals(dualUnits) + WithoutIntervals(normalUnits))
                                      << (dualReads + reads) << 3000 << "Battery|Battery";
        // The dual control flag decides the units, reads and timer, so these equal the row above;
        // the battery flag adds only the two group titles.
        QTest::newRow("dual control and battery") << OptionsWith(true, true) << true << (dualUnits + normalUnits)
                                                  << (WithoutIntervals(dualUnits) + WithoutIntervals(normalUnits))
                                                  << (dualReads + reads) << 3000
                                                  << "Battery(Master)|Battery(Extensioner)";
    }
    void configurations()
    {
        QFETCH(QByteArray, options);
        QFETCH(bool, dualPage);
        QFETCH(QStringList, registered);
        QFETCH(QStringList, started);
        QFETCH(QStringList, oneShot);
        QFETCH(int, dualTimer);
        QFETCH(QString, batteryTitles);

        testsupport::TempWorkDir wd;
        // An empty array that isn't null would still be written as a file, so isNull() and not
        // isEmpty() tells "no file" apart. The file has to be in place before InitPage(), which
        // settles whether the dual page is kept.
        if (!options.isNull())
            QVERIFY(wd.write(OptionsFile::FileName, options));
        ServiceWidget page;
        page.InitPage();
        // No event loop runs in this test, so a page handed to deleteLater() would still be alive.
        // Delivering the pending deletions now makes the child count below true.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(page.DualPage() != nullptr, dualPage);
        QCOMPARE(page.findChildren<InnerServiceBase *>().size(), dualPage ? 2 : 1);

        QStringList titles{page.NormalPage()->findChild<QGroupBox *>("groupBox_3")->title()};
        if (page.DualPage())
            titles << page.DualPage()->findChild<QGroupBox *>("groupBox_3")->title();
        QCOMPARE(titles.join('|'), batteryTitles);

        // The spies have to be connected before SetDongle(), because the units are registered
        // inside that call and its signals would otherwise be missed.
        BaseDongle facade;
        QSignalSpy append(&facade, &BaseDongle::PostAppendByteUnit);
        QSignalSpy start(&facade, &BaseDongle::PostStartByteUnit);
        QSignalSpy stop(&facade, &BaseDongle::PostStopByteUnit);
        QSignalSpy writes(&page, &BaseContentWidgets::PostWriteWithStr);
        page.SetDongle(&facade);
        QCOMPARE(NamesWithIntervals(append), registered);
        for (const QList<QVariant> &args : append)
            QCOMPARE(args.at(1).value<BaseContentWidgets *>(), &page);
        // Registering a unit must not start it; polling waits for EnterPage().
        QCOMPARE(start.count(), 0);

        page.EnterPage();
        QCOMPARE(Names(start), started);
        QCOMPARE(Names(writes), oneShot);
        // One gap of 10 ms belongs to each one-shot read: four entries with one set of reads,
        // eight with dual control.
        QCOMPARE(pauses, QVector<int>(oneShot.size(), 10));
        QVERIFY(StateTimer(page.NormalPage())->isActive());
        QCOMPARE(StateTimer(page.NormalPage())->interval(), 2000);
        if (page.DualPage()) {
            QCOMPARE(StateTimer(page.DualPage())->isActive(), dualTimer > 0);
            if (dualTimer)
                QCOMPARE(StateTimer(page.DualPage())->interval(), dualTimer);
        }

        page.LeavePage();
        QStringList stopped = Names(stop);
        QStringList wanted = started;
        // The order of stopping is left free, so both lists are sorted. Duplicates survive
        // sorting, so a unit stopped twice, or one left running, still makes the comparison fail.
        stopped.sort();
        wanted.sort();
        QCOMPARE(stopped, wanted);
        QVERIFY(!StateTimer(page.NormalPage())->isActive());
        if (page.DualPage())
            QVERIFY(!StateTimer(page.DualPage())->isActive());
        QCOMPARE(Names(writes), oneShot); // leaving sends nothing

        // The eraser resets a shown page without leaving it: its live values go on.
        page.EnterPage();
        page.ResetPage();
        QVERIFY(StateTimer(page.NormalPage())->isActive());
        if (page.DualPage())
            QCOMPARE(StateTimer(page.DualPage())->isActive(), dualTimer > 0);
        page.LeavePage();
    }

    // Both flags are set so that the page has the most to send. With a null facade, entering must
    // still send no read and leave the normal page's timer off.
    void withoutFacadeNothingIsSent()
    {
        testsupport::TempWorkDir wd;
        QVERIFY(wd.write(OptionsFile::FileName, OptionsWith(true, true)));
        ServiceWidget page;
        page.InitPage();
        QSignalSpy writes(&page, &BaseContentWidgets::PostWriteWithStr);
        page.SetDongle(nullptr);
        page.EnterPage();
        page.LeavePage();
        QCOMPARE(writes.count(), 0);
        QVERIFY(!StateTimer(page.NormalPage())->isActive());
    }

    // The dual page receives replies and the jump button only while it is in use; once deleted,
    // the host's pointer to it is null, not dangling.
    void dualPageUse_data()
    {
        QTest::addColumn<QByteArray>("options");
        QTest::addColumn<bool>("inUse");
        QTest::addColumn<QString>("dualField"); // what the dual page shows of the replies below
        QTest::addColumn<QString>("dualText");
        QTest::newRow("no file") << QByteArray() << false << "" << "";
        // Each option has a row for a field the dual page fills and one for a field it must leave
        // empty, although the same three replies are delivered in both.
        QTest::newRow("dual battery") << OptionsWith(false, true) << true << "line_batterySOC" << "75%";
        QTest::newRow("dual battery: no controller") << OptionsWith(false, true) << true << "line_motorFW" << "";
        QTest::newRow("dual control") << OptionsWith(true, false) << true << "line_motorFW" << "01.02.03.15";
        QTest::newRow("dual control: no extension battery") << OptionsWith(true, false) << true << "line_batterySOC"
                                                            << "";
    }
    void dualPageUse()
    {
        QFETCH(QByteArray, options);
        QFETCH(bool, inUse);
        QFETCH(QString, dualField);
        QFETCH(QString, dualText);
        testsupport::TempWorkDir wd;
        if (!options.isNull())
            QVERIFY(wd.write(OptionsFile::FileName, options));
        ServiceWidget page;
        // The dual page exists from construction, before the options are known, so it can be
        // caught here. QPointer turns null when InitPage() has it deleted, which a plain pointer
        // could not show.
        QPointer<InnerServiceBravik> dual = page.findChild<InnerServiceBravik *>();
        QVERIFY(dual);
        page.InitPage();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(!dual.isNull(), inUse);
        QCOMPARE(page.DualPage() != nullptr, inUse);
        // Deleting the page must also take it out of the layout, leaving the normal page as the
        // single item.
        QCOMPARE(page.findChild<QHBoxLayout *>("serviceLayout")->count(), inUse ? 2 : 1);

        // Calls after the deletion must not reach the deleted page.
        page.SetJumpButtonVisible(true);
        page.ResetPage();
        // The byte 0x96 is 150 in half percents, so the dual page shows 75%. This identifier feeds
        // the second battery's field, not the normal page's.
        page.GetResoveByteFull(Record(0x2A3, Data("00 00 00 00 00 00 96 00")), Frame(Carrier::New));
        page.GetResoveByteFull(Record(0x1110, Data("text:01020315")), Frame(Carrier::New));
        // 0xAB is 171, shown as 85.5% on the normal page. It arrives last, so a dual page that
        // also took this identifier would no longer show 75%.
        page.GetResoveByteFull(Record(0x283, Data("00 00 00 00 00 00 AB 00")), Frame(Carrier::New));
        QCOMPARE(Text(page.NormalPage(), "line_batterySOC"), QString("85.5%"));
        QVERIFY(!page.NormalPage()->findChild<QPushButton *>("jumpQuveBtn")->isHidden());
        // The firmware text in record 0x1110 belongs to the dual page alone; the normal page must
        // not pick it up.
        QCOMPARE(Text(page.NormalPage(), "line_motorFW"), QString());
        if (inUse) {
            QCOMPARE(Text(dual, dualField), dualText);
            QVERIFY(!dual->findChild<QPushButton *>("jumpQuveBtn")->isHidden());
        }
    }

    // The inner pages' commands leave through the host's own signals, unchanged; the host hands on
    // only what a step of the paced sender emits, so nothing reaches the bike around the sender.
    void forwardsInnerCommands()
    {
        testsupport::TempWorkDir wd;
        QVERIFY(wd.write(OptionsFile::FileName, OptionsWith(true, false)));
        ServiceWidget page;
        page.InitPage();
        QSignalSpy writes(&page, &BaseContentWidgets::PostWriteWithStr);
        QSignalSpy params(&page, &BaseContentWidgets::PostWriteWithStrOneParam);
        BravikMode = true; // the host never adds a suffix of its own
        QVERIFY(testsupport::LoadSettings(wd.filePath("torvane.ini"), testsupport::AllSettings()));
        testsupport::BoxRecorder boxes;
        page.NormalPage()->ReadConfigData();
        page.DualPage()->EventLogBtnClicked(false);
        page.NormalPage()->PlusAssistanceClicked(false);
        // The suffix comes from the inner page that sends the command: with BravikMode on, the
        // normal page's command still leaves without one, and the dual page's carries it.
        QCOMPARE(Names(writes), QStringList({"InitialReadConfigData", "InitialRDBatteryFW-BRAVIK"}));
        QCOMPARE(Names(params), QStringList({"InitialWRNumberOfAssistance"}));
        QCOMPARE(params.at(0).at(1).toByteArray().size(), 8);
        // A call of the host's forwarding from anywhere else is refused.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("InitialClearTrip was not sent"));
        // invokeMethod() returns true because the slot was found and called. The refusal happens
        // inside the slot and shows in the expected warning and in the unchanged count of 2.
        QVERIFY(QMetaObject::invokeMethod(&page, "GetWriteWithStr", Q_ARG(QString, "InitialClearTrip")));
        QCOMPARE(writes.size(), 2);
        BravikMode = false;
    }

    // Initialising the page again (the shell's checks do) keeps one set-up and one set of units.
    void initPageTwice()
    {
        testsupport::TempWorkDir wd;
        QVERIFY(wd.write(OptionsFile::FileName, OptionsWith(false, true)));
        ServiceWidget page;
        page.InitPage();
        page.InitPage();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(page.DualPage());
        // A second InitPage() must not build another timer, since two would double the live
        // polling.
        QCOMPARE(page.NormalPage()->findChildren<QTimer *>("stateTimer").size(), 1);
        QSignalSpy writes(&page, &BaseContentWidgets::PostWriteWithStr);
        page.NormalPage()->ReadConfigData();
        // If the second call connected the inner page to the host again, this one command would be
        // emitted twice.
        QCOMPARE(writes.count(), 1);
    }

private:
    QVector<int> pauses;
};

// QTEST_MAIN supplies the application object that widgets need. The moc file is included below
// because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(TestServiceHost)
#include "tst_servicehost.moc"
