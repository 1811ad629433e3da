// Navigation bar, offscreen.
#include "AnimationTitle.h"
#include "Globals.h"

#include <QHoverEvent>
#include <QLabel>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace {
// Tests take the bar's slide group from its child objects, so they can read its state and move its
// clock by hand. The result is null when the bar has no such child, which finishGroup checks
// before use.
QParallelAnimationGroup *groupOf(AnimationTitle &bar)
{
    return bar.findChild<QParallelAnimationGroup *>();
}

// findChildren searches the whole tree below the bar, so animations owned by the group are found
// as well as direct children. The match is by target object and the first one wins; null means
// that nothing animates that target.
QPropertyAnimation *animationOf(AnimationTitle &bar, QObject *target)
{
    for (QPropertyAnimation *a : bar.findChildren<QPropertyAnimation *>())
        if (a->targetObject() == target)
            return a;
    return nullptr;
}

// Runs the group's 2000 ms to the end.
void finishGroup(AnimationTitle &bar)
{
    // QVERIFY returns from this helper only: a missing group marks the test as failed, but the
    // calling test still runs its next line.
    QParallelAnimationGroup *g = groupOf(bar);
    QVERIFY(g);
    // Jumping to the end applies the end values and stops a running group, so no test waits two
    // real seconds.
    g->setCurrentTime(g->duration());
}

// Sends a made-up hover event straight to the widget, without a real pointer. sendEvent delivers
// it before returning and does not take ownership, so the event can live on the stack and callers
// can check the result at once.
void hover(QWidget *w, QEvent::Type type)
{
    QHoverEvent e(type, QPointF(5, 5), QPointF(-1, -1));
    QCoreApplication::sendEvent(w, &e);
}
} // namespace

// Each test builds its own bar. Where Init is called, PermissionLevel is set first, because the
// list of buttons, their status tips and the minimum width follow from it.
class TestAnimationTitle : public QObject
{
    Q_OBJECT
private slots:
    // Runs after each test function and each data row, also after a failed one, because the tests
    // write the process-wide PermissionLevel.
    void cleanup() { ResetProcessValues(); }

    // Checks the bar as constructed, with Init not yet called.
    void form()
    {
        AnimationTitle bar;
        QCOMPARE(bar.objectName(), QString("AnimationTitle"));
        QCOMPARE(bar.windowTitle(), QString("Form"));
        QCOMPARE(bar.size(), QSize(623, 51));
        const QList<QPair<QString, QString>> expected = {
            {"pushButton", "Basic setting"}, {"pushButton_4", "Bike assistance"}, {"pushButton_5", "Riding feeling"},
            {"pushButton_2", "FW update"}, {"pushButton_3", "Service"}};
        for (const auto &e : expected) {
            auto *b = bar.findChild<QPushButton *>(e.first);
            QVERIFY(b);
            QCOMPARE(b->toolTip(), e.second);
            QVERIFY(b->isFlat());
            QVERIFY(!b->isCheckable());
            QCOMPARE(b->text(), QString());
            QCOMPARE(b->iconSize(), QSize(32, 32));
            QVERIFY(!b->icon().isNull());
            QCOMPARE(b->font().family(), QString("Microsoft JhengHei UI"));
            QCOMPARE(b->styleSheet(), QString("font: 700 9pt \"Microsoft JhengHei UI\";"));
        }
        // These are the status tips before Init numbers the listed buttons: pushButton_3 has 1
        // here, but gets 4 at level 0.
        QCOMPARE(bar.findChild<QPushButton *>("pushButton")->statusTip(), QString("-99"));
        QCOMPARE(bar.findChild<QPushButton *>("pushButton_2")->statusTip(), QString("0"));
        QCOMPARE(bar.findChild<QPushButton *>("pushButton_3")->statusTip(), QString("1"));
        auto *label = bar.findChild<QLabel *>("label");
        QCOMPARE(label->geometry(), QRect(490, 40, 80, 2));
        QCOMPARE(label->styleSheet(), QString("background-color: rgb(0, 0, 0);"));
    }

    // (level) -> listed buttons with their status tips, positions after the show animation.
    void levels_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QStringList>("tips");
        QTest::addColumn<QStringList>("hidden");
        // A tip is the button's place in the listed order, not a fixed number: pushButton_2 has 3
        // at level 0 and 0 at level 1.
        QTest::newRow("level 0") << 0
                                 << QStringList{"pushButton", "pushButton_4", "pushButton_5", "pushButton_2", "pushButton_3"}
                                 << QStringList{"0", "1", "2", "3", "4"} << QStringList{};
        QTest::newRow("level 1") << 1 << QStringList{"pushButton_2", "pushButton_3"} << QStringList{"0", "1"}
                                 << QStringList{"pushButton", "pushButton_4", "pushButton_5"};
    }

    void levels()
    {
        QFETCH(int, level);
        QFETCH(QStringList, listed);
        QFETCH(QStringList, tips);
        QFETCH(QStringList, hidden);
        PermissionLevel = level;
        AnimationTitle bar;
        bar.Init();
        bar.resize(800, 68);
        bar.show();
        // One button width of 120 for each listed button plus 1: 601 at level 0, 241 at level 1.
        QCOMPARE(bar.minimumWidth(), 120 * listed.size() + 1);
        QCOMPARE(bar.minimumHeight(), 40);

        QCOMPARE(bar.GetButtons().size(), listed.size());
        for (int i = 0; i < listed.size(); ++i) {
            QPushButton *b = bar.GetButtons().at(i);
            QCOMPARE(b->objectName(), listed[i]);
            QCOMPARE(b->statusTip(), tips[i]);
            // The bar itself is shown by now, but its buttons stay hidden and disabled until
            // ShowTitle.
            QVERIFY(!b->isVisible());
            QVERIFY(!b->isEnabled());
        }
        for (const QString &n : hidden) {
            auto *b = bar.findChild<QPushButton *>(n);
            QCOMPARE(b->statusTip(), QString("-99"));
            // isHidden tells that the button itself is hidden, whatever the state of its parent.
            QVERIFY(b->isHidden());
        }
        QVERIFY(bar.GetIndicator()->isHidden());

        bar.ShowTitle();
        QVERIFY(bar.GetIndicator()->isVisible());
        // The first frame: each button starts higher the further right it is.
        for (int i = 0; i < listed.size(); ++i) {
            QPushButton *b = bar.GetButtons().at(i);
            QVERIFY(b->isVisible());
            QVERIFY(b->isEnabled());
            // The third button, i = 2, starts at x 240 and y -114. No events are processed since
            // ShowTitle, so the animation clock still stands at its start.
            QCOMPARE(b->geometry(), QRect(120 * i, -38 * (i + 1), 120, 38));
        }
        finishGroup(bar);
        for (int i = 0; i < listed.size(); ++i)
            QCOMPARE(bar.GetButtons().at(i)->geometry(), QRect(120 * i, 0, 120, 38));
        // The line rests right below the first button: y 38 is the button height, and its 2 pixels
        // end at 40, the bar's minimum height.
        QCOMPARE(bar.GetIndicator()->geometry(), QRect(0, 38, 120, 2));
    }

    void otherLevelListsNothing()
    {
        PermissionLevel = 2;
        AnimationTitle bar;
        bar.Init();
        QVERIFY(bar.GetButtons().isEmpty());
        // The same rule with no buttons: 120 * 0 + 1.
        QCOMPARE(bar.minimumWidth(), 1);
        QSignalSpy spy(&bar, &AnimationTitle::SetWidgetContentChanged);
        auto *b = bar.findChild<QPushButton *>("pushButton_3");
        QCOMPARE(b->statusTip(), QString("1")); // untouched
        b->click();                              // not connected
        QCOMPARE(spy.count(), 0);
    }

    void clickEmitsBothSignalsAndMovesIndicator_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("index");
        // The expected index depends on the level: the service button sends 1 when two buttons are
        // listed and 4 when five are.
        QTest::newRow("level 1 service") << 1 << "pushButton_3" << 1;
        QTest::newRow("level 1 update") << 1 << "pushButton_2" << 0;
        QTest::newRow("level 0 riding") << 0 << "pushButton_5" << 2;
        QTest::newRow("level 0 service") << 0 << "pushButton_3" << 4;
    }

    void clickEmitsBothSignalsAndMovesIndicator()
    {
        QFETCH(int, level);
        QFETCH(QString, button);
        QFETCH(int, index);
        PermissionLevel = level;
        AnimationTitle bar;
        bar.Init();
        bar.resize(800, 68);
        bar.show();
        bar.ShowTitle();
        // The slide in has to be over before the click, or the indicator would not yet rest at (0,
        // 38, 120, 2), the start value expected below.
        finishGroup(bar);

        // Both signals write to one list, so their order relative to each other is checked too,
        // which two separate spies would not show.
        QStringList order;
        connect(&bar, &AnimationTitle::SetWidgetContentChanged, [&](int i) { order << QString("content %1").arg(i); });
        connect(&bar, &AnimationTitle::SetFileMenuEnable, [&](int i) { order << QString("menu %1").arg(i); });
        auto *b = bar.findChild<QPushButton *>(button);
        QTest::mouseClick(b, Qt::LeftButton);
        QCOMPARE(order, QStringList({QString("content %1").arg(index), QString("menu %1").arg(index)}));

        QPropertyAnimation *a = animationOf(bar, bar.GetIndicator());
        QVERIFY(a);
        QCOMPARE(a->duration(), 100);
        QCOMPARE(a->easingCurve().type(), QEasingCurve::OutExpo);
        QCOMPARE(a->startValue().toRect(), QRect(0, 38, 120, 2));
        // Only x changes: index 2 ends at 240, index 4 at 480.
        QCOMPARE(a->endValue().toRect(), QRect(120 * index, 38, 120, 2));
        a->setCurrentTime(a->duration());
        QCOMPARE(bar.GetIndicator()->geometry(), QRect(120 * index, 38, 120, 2));

        // The current page's button again: animates to where it is and emits again.
        order.clear();
        QTest::mouseClick(b, Qt::LeftButton);
        QCOMPARE(order.size(), 2);
        // The pointer taken after the first click is read again, so the bar has to reuse the same
        // animation object.
        QCOMPARE(a->startValue().toRect(), QRect(120 * index, 38, 120, 2));
        a->setCurrentTime(a->duration());
        QCOMPARE(bar.GetIndicator()->geometry(), QRect(120 * index, 38, 120, 2));
    }

    void showAndHideRunOnce()
    {
        PermissionLevel = 0;
        AnimationTitle bar;
        bar.Init();
        bar.resize(700, 68);
        bar.show();
        QParallelAnimationGroup *g = groupOf(bar);

        bar.HideTitle(); // hidden already: nothing
        QCOMPARE(g->state(), QAbstractAnimation::Stopped);

        bar.ShowTitle();
        QCOMPARE(g->state(), QAbstractAnimation::Running);
        // Five buttons and the indicator. The count is checked again at the end, since showing and
        // hiding must reuse these animations, not add more.
        QCOMPARE(g->animationCount(), 6);
        QCOMPARE(g->duration(), 2000);
        QPropertyAnimation *first = animationOf(bar, bar.GetButtons().at(0));
        QCOMPARE(first->easingCurve().type(), QEasingCurve::OutBounce);
        QCOMPARE(first->startValue().toRect(), QRect(0, -38, 120, 38));
        QPropertyAnimation *ind = animationOf(bar, bar.GetIndicator());
        // The line starts as wide as the bar, 700 here, and shrinks to one button's width.
        QCOMPARE(ind->startValue().toRect(), QRect(0, 38, 700, 2));
        QCOMPARE(ind->easingCurve().type(), QEasingCurve::OutQuart);
        finishGroup(bar);
        QCOMPARE(g->state(), QAbstractAnimation::Stopped);

        bar.ShowTitle(); // shown already: nothing
        QCOMPARE(g->state(), QAbstractAnimation::Stopped);

        bar.HideTitle();
        QCOMPARE(g->state(), QAbstractAnimation::Running);
        for (QPushButton *b : bar.GetButtons()) {
            // Buttons are disabled as soon as hiding starts, so they take no clicks while they
            // slide out.
            QVERIFY(!b->isEnabled());
            QVERIFY(b->isVisible()); // they stay visible
        }
        QCOMPARE(first->easingCurve().type(), QEasingCurve::InBack);
        // From x -240 with width 120 the line ends at -120, fully left of the bar.
        QCOMPARE(ind->endValue().toRect(), QRect(-240, 38, 120, 2));
        finishGroup(bar);
        // These are the places from which the first frame of a slide in starts.
        for (int i = 0; i < bar.GetButtons().size(); ++i)
            QCOMPARE(bar.GetButtons().at(i)->geometry(), QRect(120 * i, -38 * (i + 1), 120, 38));
        QCOMPARE(bar.GetIndicator()->geometry(), QRect(-240, 38, 120, 2));

        bar.HideTitle(); // hidden already: nothing
        QCOMPARE(g->state(), QAbstractAnimation::Stopped);
        QCOMPARE(g->animationCount(), 6);
    }

    void hoverShowsTheName()
    {
        PermissionLevel = 0;
        AnimationTitle bar;
        bar.Init();
        bar.show();
        bar.ShowTitle();
        finishGroup(bar);
        const QStringList names = {"Basic setting", "Bike assistance", "Riding feeling", "FW update", "Service"};
        for (int i = 0; i < names.size(); ++i) {
            QPushButton *b = bar.GetButtons().at(i);
            hover(b, QEvent::HoverEnter);
            // The name takes the icon's place while hovered, and leaving restores the icon and
            // clears the text.
            QCOMPARE(b->text(), names[i]);
            QVERIFY(b->icon().isNull());
            hover(b, QEvent::HoverLeave);
            QCOMPARE(b->text(), QString());
            QVERIFY(!b->icon().isNull());
        }
    }

    void resizeKeepsButtonsInARow()
    {
        PermissionLevel = 1;
        AnimationTitle bar;
        bar.Init();
        bar.show();
        // Puts the second button out of the row on purpose: the resize must correct its x and its
        // size but leave y at 7, as y belongs to the slide.
        bar.GetButtons().at(1)->setGeometry(500, 7, 10, 10);
        bar.resize(900, 68);
        QCoreApplication::processEvents();
        QCOMPARE(bar.GetButtons().at(0)->geometry(), QRect(0, 0, 120, 38));
        QCOMPARE(bar.GetButtons().at(1)->geometry(), QRect(120, 7, 120, 38)); // keeps its y
    }
};

// Supplies main with a QApplication and runs the private slots. The moc include after it is needed
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestAnimationTitle)
#include "tst_animationtitle.moc"
