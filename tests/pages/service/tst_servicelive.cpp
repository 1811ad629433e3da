// The live-value timer and its log boxes, and the set-up of an inner page: which reads a tick
// sends for which checked boxes, which fields it empties, and a log box's tip that must always
// say whether its value is shown.

#include "Globals.h"
#include "InnerServiceBravik.h"
#include "InnerServiceNormal.h"
#include "InstallationFile.h"
#include "DialogScripts.h"
#include "Seams.h"
#include "ServiceTables.h"
#include "ServiceTestSupport.h"
#include "TempWorkDir.h"

#include <QGroupBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

using namespace servicetest;

namespace {
// Taken from the page's own table, so a pair added there is covered by the tick and tip tests
// without a change here.
QStringList AllLiveFields()
{
    QStringList f;
    for (const ServiceTables::LogPair &p : ServiceTables::LogPairs())
        f << p.field;
    return f;
}

QStringList AllLogBoxes()
{
    QStringList f;
    for (const ServiceTables::LogPair &p : ServiceTables::LogPairs())
        f << p.check;
    return f;
}
} // namespace

class TestServiceLive : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        ResetProcessValues();
        RecordPauses(pauses);
    }
    void cleanup() { Seams::ResetAll(); }

    // "kept" lists the fields a tick leaves alone; the other live fields are emptied so that no
    // stale value stays on show. bstatus_Edit is in it for each row, even with its box unchecked.
    void tick_data()
    {
        QTest::addColumn<QStringList>("checked");
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<QStringList>("kept"); // live fields that keep their text
        // One read serves two fields: checking the motor temperature alone also keeps
        // line_mosfetT, whose own box is unchecked.
        QTest::newRow("motor temperature only") << QStringList{"check_motorT"} << QStringList{"InitialRDMCTemperature"}
                                                << QStringList{"line_mosfetT", "line_motorT", "bstatus_Edit"};
        QTest::newRow("nothing checked") << QStringList{} << QStringList{} << QStringList{"bstatus_Edit"};
        QTest::newRow("throttle voltage polls its pair")
            << QStringList{"check_throttleV"} << QStringList{"InitialICMDByte"}
            << QStringList{"line_torqueV", "line_throttleV", "bstatus_Edit"};
        // The name "chec_bstatus" is spelled as the lookup needs it. Checking this box sends
        // nothing, and the remaining live fields are still emptied.
        QTest::newRow("digital brake has no read") << QStringList{"chec_bstatus"} << QStringList{}
                                                   << QStringList{"bstatus_Edit"};
        // The commands are expected in this fixed order. There are only ten, fewer than one for
        // each box, because some reads are shared and the digital brake has none.
        QTest::newRow("everything")
            << AllLogBoxes()
            << QStringList{"InitialICMDByte", "InitialTSValue1", "InitialThrottleValue1", "InitialRDSpeedSensor",
                           "InitialRDMCUTemperature", "InitialRDMCTemperature", "InitialRDMCActualOperation",
                           "InitialBrakeR", "InitialBrakeL", "InitialRDRealTimeDatan"}
            << AllLiveFields();
    }
    void tick()
    {
        QFETCH(QStringList, checked);
        QFETCH(QStringList, sent);
        QFETCH(QStringList, kept);
        InnerServiceNormal page;
        page.InitWidget();
        for (const QString &c : checked)
            Child<QCheckBox>(&page, c)->setChecked(true);
        // No reply arrives in this test, so afterwards a field holds either "old", meaning
        // untouched, or nothing, meaning the tick emptied it.
        for (const QString &f : AllLiveFields())
            Child<QLineEdit>(&page, f)->setText("old");
        QSignalSpy spy(&page, &InnerServiceBase::PostWriteWithStr);
        // The slot is called directly, so the test neither waits for the timer nor depends on its
        // interval.
        page.CheckStateTimeout();
        QCOMPARE(Names(spy), sent);
        // One 10 ms gap goes with each command sent, so with nothing checked no gap may be
        // recorded either.
        QCOMPARE(pauses, QVector<int>(sent.size(), 10));
        for (const QString &f : AllLiveFields())
            QVERIFY2(Text(&page, f) == (kept.contains(f) ? "old" : ""), qPrintable(f));
    }

    // The dual page inherits the tick, but its commands must carry the suffix, or the values would
    // be asked of the wrong side.
    void dualPageTickIsSuffixed()
    {
        InnerServiceBravik page;
        page.InitWidget();
        Child<QCheckBox>(&page, "check_power")->setChecked(true);
        QSignalSpy spy(&page, &InnerServiceBase::PostWriteWithStr);
        page.CheckStateTimeout();
        QCOMPARE(Names(spy), QStringList{"InitialRDMCActualOperation-BRAVIK"});
    }

    void timerRunsOnlyWhenStarted()
    {
        InnerServiceNormal page;
        page.SetStateTimer(true, 2000); // before InitWidget: there is no timer yet
        page.InitWidget();
        auto *timer = page.findChild<QTimer *>("stateTimer");
        // The request made before InitWidget() is dropped, not remembered: the new timer stands
        // still until it is started again.
        QVERIFY(timer && !timer->isActive());
        page.SetStateTimer(true, 2000);
        QVERIFY(timer->isActive());
        QCOMPARE(timer->interval(), 2000);
        page.SetStateTimer(false, 0);
        QVERIFY(!timer->isActive());
    }

    // The tip says "Log" exactly while the box is checked, however it changed.
    void tipFollowsTheBox()
    {
        InnerServiceNormal page;
        page.InitWidget();
        page.resize(1100, 900);
        page.show();
        // The simulated clicks need a window that is shown and laid out, otherwise the boxes have
        // no settled position to hit.
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        for (const QString &c : AllLogBoxes())
            QCOMPARE(Child<QCheckBox>(&page, c)->statusTip(), QString("UnLog"));

        auto *power = Child<QCheckBox>(&page, "check_power");
        // Focus is put elsewhere first, so the click has to work on a box that isn't focused.
        page.findChild<QWidget *>("scrollArea")->setFocus();
        QTest::mouseClick(power, Qt::LeftButton);
        QVERIFY(power->isChecked());
        QCOMPARE(power->statusTip(), QString("Log"));
        power->setFocus();
        // Space toggles a focused box without any mouse event, so a tip updated only from mouse
        // handling would go wrong here.
        QTest::keyClick(power, Qt::Key_Space);
        QVERIFY(!power->isChecked());
        QCOMPARE(power->statusTip(), QString("UnLog"));
        // Pressed on the box, released beside it: no toggle, so the tip stays.
        QTest::mousePress(power, Qt::LeftButton);
        // The point (-20, -20) lies outside the box, and Qt toggles a button only when the mouse
        // is released inside it.
        QTest::mouseRelease(power, Qt::LeftButton, Qt::NoModifier, QPoint(-20, -20));
        QVERIFY(!power->isChecked());
        QCOMPARE(power->statusTip(), QString("UnLog"));

        // The single boxes are now changed by code and not by a click of their own, and their tips
        // must follow all the same.
        auto *all = Child<QCheckBox>(&page, "changeAllCheck");
        QTest::mouseClick(all, Qt::LeftButton);
        for (const QString &c : AllLogBoxes()) {
            QVERIFY(Child<QCheckBox>(&page, c)->isChecked());
            QCOMPARE(Child<QCheckBox>(&page, c)->statusTip(), QString("Log"));
        }
        QTest::mouseClick(all, Qt::LeftButton);
        for (const QString &c : AllLogBoxes())
            QCOMPARE(Child<QCheckBox>(&page, c)->statusTip(), QString("UnLog"));
    }

    // What the set-up hides and shows; the unit buttons switch the converter.
    void initWidget()
    {
        InnerServiceNormal page;
        page.InitWidget();
        // The page is never shown, so isVisible() would be false for every child. isHidden() tells
        // whether the widget itself was hidden explicitly.
        QVERIFY(Child<QGroupBox>(&page, "groupBox_5")->isHidden());
        QVERIFY(Child<QPushButton>(&page, "saveRPMBtn")->isHidden());
        QVERIFY(Child<QPushButton>(&page, "jumpQuveBtn")->isHidden());
        // The blanks around "Metric" are part of the label's text, and the comparison is exact.
        QCOMPARE(Text(&page, "label_currentunit"), QString(" Metric "));
        Child<QPushButton>(&page, "btn_rightUnit")->click();
        QCOMPARE(Text(&page, "label_currentunit"), QString("English"));
        Child<QPushButton>(&page, "btn_leftUnit")->click();
        QCOMPARE(Text(&page, "label_currentunit"), QString(" Metric "));
        page.SetJumpButtonVisible(true);
        QVERIFY(!Child<QPushButton>(&page, "jumpQuveBtn")->isHidden());
    }

    // Commands of the shared bodies carry no suffix on either page.
    void unsuffixedCommands()
    {
        testsupport::TempWorkDir wd;
        // ClearTrip() needs its "clear" setting; without it the command is withheld, as the next
        // test shows.
        QVERIFY(testsupport::LoadSettings(wd.filePath("torvane.ini"), testsupport::AllSettings()));
        testsupport::BoxRecorder boxes;
        InnerServiceNormal normal;
        InnerServiceBravik dual;
        for (InnerServiceNormal *page : {&normal, static_cast<InnerServiceNormal *>(&dual)}) {
            page->InitWidget();
            // A fresh spy for each page keeps the first page's commands out of the second
            // comparison.
            QSignalSpy spy(page, &InnerServiceBase::PostWriteWithStr);
            Child<QPushButton>(page, "jumpQuveBtn")->click();
            page->ClearTrip();
            page->ReadConfigData();
            QCOMPARE(Names(spy), QStringList({"InitialJumpToQUVE", "InitialClearTrip", "InitialReadConfigData"}));
        }
        // One box per page, both from ClearTrip(): the jump and the configuration read go out
        // without asking.
        QCOMPARE(boxes.Texts(), QStringList({"Clear trip", "Clear trip"}));
    }

    // When the setting that guards the command is missing, the command must be withheld and not
    // sent unconfirmed. The error box has to name the missing key, so the user can tell what to
    // restore.
    void clearTripWithoutItsGuard()
    {
        testsupport::TempWorkDir wd;
        QVERIFY(testsupport::LoadSettings(wd.filePath("torvane.ini"), testsupport::SettingsWithout("clear")));
        testsupport::BoxRecorder boxes;
        InnerServiceNormal page;
        QSignalSpy spy(&page, &InnerServiceBase::PostWriteWithStr);
        page.ClearTrip();
        QCOMPARE(spy.count(), 0);
        QCOMPARE(boxes.Titles(), QStringList{"Error"});
        QVERIFY(boxes.Texts().at(0).contains("clear"));
    }

private:
    // Filled through RecordPauses() and read by tick(), which expects one entry for each command
    // of its own row.
    QVector<int> pauses;
};

QTEST_MAIN(TestServiceLive)
#include "tst_servicelive.moc"
