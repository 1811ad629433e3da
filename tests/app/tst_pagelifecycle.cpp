// A page's periodic work ends when the page is no longer shown, however that comes about. The main
// window against the simulated bike: the service page polls its live values (every box ticked with
// "Select All"), the row's page is then shown through the navigation bar, the connection goes
// (Disconnect, or the adapter unplugged and plugged in again) and Connect brings it back with the
// first page shown. For 10 s after that the bike sees only what the shown page and the connection
// send: the first page (basic settings at level 0, the update page at level 1) sends nothing by
// itself, and the connection is done once the adapter has answered its bit rate, so not one bus
// command may arrive.
//
// Each row is a CTest test of its own (tests/app/CMakeLists.txt), so that the rows' observation
// windows run side by side.
#include "AnimationContent.h"
#include "AnimationTitle.h"
#include "BaseContentWidgets.h"
#include "ServiceWidget.h"
#include "ShellTestSupport.h"
#include "SimWire.h"

#include <QCheckBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QtTest>

namespace {
constexpr int Wait = shelltest::SimWindow::Wait;
constexpr int QuietMs = 10000;

// The navigation bar's button of each page.
const QMap<QString, const char *> &NavigationButtons()
{
    static const QMap<QString, const char *> buttons = {
        {"basic", "pushButton"}, {"assistance", "pushButton_4"}, {"riding", "pushButton_5"},
        {"update", "pushButton_2"}, {"service", "pushButton_3"},
    };
    return buttons;
}

// The bus commands (adapter command 0x10) the simulator has received, as "0x186" texts.
QStringList BusCommands(testsupport::SimFixture &f)
{
    QStringList ids;
    for (const sim::WireFrame &frame : f.BusCommands())
        ids << QStringLiteral("0x%1").arg(frame.id, 0, 16).toUpper().replace(QLatin1String("0X"), QLatin1String("0x"));
    return ids;
}

struct Bench : shelltest::SimWindow {
    // Shows a page as a click on its navigation button does.
    bool Show(const QString &page)
    {
        auto *button = w->GetAnimationTitle()->findChild<QPushButton *>(QLatin1String(NavigationButtons().value(page)));
        if (!button || !QTest::qWaitFor([&] { return button->isEnabled(); }, Wait))
            return false;
        button->click();
        return true;
    }
    QWidget *Shown() const { return w->GetAnimationContent()->GetStackedWidget()->currentWidget(); }
};
} // namespace

class TestPageLifecycle : public shelltest::WindowTestCase
{
    Q_OBJECT
private slots:
    void quietAfterReconnect_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("page");   // shown when the connection goes
        QTest::addColumn<bool>("unplug");    // the adapter unplugged and plugged in again, else Disconnect
        for (const char *page : {"basic", "assistance", "riding", "update", "service"}) {
            QTest::addRow("%s_disconnect", page) << 0 << page << false;
            QTest::addRow("%s_unplug", page) << 0 << page << true;
        }
        QTest::newRow("level1_service_disconnect") << 1 << "service" << false;
        QTest::newRow("level1_service_unplug") << 1 << "service" << true;
    }
    void quietAfterReconnect()
    {
        QFETCH(int, level);
        QFETCH(QString, page);
        QFETCH(bool, unplug);
        Bench b;
        QVERIFY2(b.Start(level), qPrintable(b.f.error()));

        // The service page's live values go out every 2 s.
        QVERIFY(b.Show("service"));
        b.w->GetAnimationContent()->GetServiceWidget()->findChild<QCheckBox *>(QStringLiteral("changeAllCheck"))->click();
        QTRY_VERIFY_WITH_TIMEOUT(BusCommands(b.f).contains("0x186"), Wait);
        QVERIFY(b.Show(page));

        if (unplug) {
            b.f.sim().Unplug();
            QTRY_COMPARE_WITH_TIMEOUT(b.Status(), QStringLiteral("Not connect"), Wait);
            QVERIFY(b.f.sim().Replug());
        } else {
            b.Action("actionDisconnect")->trigger();
            QTRY_COMPARE_WITH_TIMEOUT(b.Status(), QStringLiteral("Not connect"), Wait);
        }
        QTRY_VERIFY_WITH_TIMEOUT(b.Action("actionConnect")->isEnabled(), Wait);
        QVERIFY(b.Connect());
        QCOMPARE(b.Shown(), b.w->GetAnimationContent()->GetStackedWidget()->widget(0));

        const int before = b.f.BusCommands().size();
        const bool quiet = !QTest::qWaitFor([&] { return b.f.BusCommands().size() > before; }, QuietMs);
        QVERIFY2(quiet, qPrintable("the bike received " + BusCommands(b.f).mid(before).join(' ')));
        // The only word is the lost adapter's, and only when it was unplugged.
        QCOMPARE(b.boxes.boxes.size(), unplug ? 1 : 0);
        if (unplug)
            QVERIFY2(b.boxes.Texts().at(0).startsWith("The adapter on port " + b.f.portName() + " is gone"), qPrintable(b.boxes.Texts().at(0)));
    }
};

QTEST_MAIN(TestPageLifecycle)
#include "tst_pagelifecycle.moc"
