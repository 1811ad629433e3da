// Page stack and the "Parameters" page, offscreen. Test pages derived from
// the real page classes record every lifecycle call in one log.
#include "AnimationContent.h"
#include "AnimationTitle.h"
#include "BaseDongle.h"
#include "BasicSettingWidget.h"
#include "BikeAssistanceWidget.h"
#include "Globals.h"
#include "ParametersWidget.h"
#include "RidingFeelingWidget.h"
#include "ServiceWidget.h"
#include "UpdateWidget.h"

#include <QLabel>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QtTest>

namespace {
QStringList callLog;

// The facade as the pages see it; the stack only passes it on.
BaseDongle *fakeDongle()
{
    static BaseDongle dongle;
    return &dongle;
}

template <typename Page>
class Recording : public Page
{
public:
    Recording(const QString &tag, QWidget *parent)
        : Page(parent)
        , tag(tag)
    {
        callLog << tag + ".create";
    }
    void InitPage() override { callLog << tag + ".InitPage"; }
    void ResetPage() override { callLog << tag + ".ResetPage"; }
    void SetDongle(BaseDongle *d) override
    {
        callLog << tag + (d == fakeDongle() ? ".SetDongle" : ".SetDongle(other)");
        Page::SetDongle(d);
    }
    void EnterPage() override { callLog << tag + ".EnterPage"; }
    void LeavePage() override { callLog << tag + ".LeavePage"; }
    QString tag;
};

class RecordingService : public Recording<ServiceWidget>
{
public:
    using Recording::Recording;
    void SetJumpButtonVisible(bool v) override { callLog << tag + QString(".SetJumpButtonVisible(%1)").arg(v); }
};

class RecordingRiding : public Recording<RidingFeelingWidget>
{
public:
    using Recording::Recording;
    void SetBrakeGroupVisible(bool v) override { callLog << tag + QString(".SetBrakeGroupVisible(%1)").arg(v); }
};

AnimationContent::PageFactory recordingFactory()
{
    AnimationContent::PageFactory f;
    f.basic = [](QWidget *p) { return new Recording<BasicSettingWidget>("basic", p); };
    f.parameters = [](QWidget *p) { return new Recording<ParametersWidget>("parameters", p); };
    f.update = [](QWidget *p) { return new Recording<UpdateWidget>("update", p); };
    f.service = [](QWidget *p) { return new RecordingService("service", p); };
    f.assistance = [](QWidget *p) { return new Recording<BikeAssistanceWidget>("assistance", p); };
    f.riding = [](QWidget *p) { return new RecordingRiding("riding", p); };
    return f;
}

QString tagOf(QWidget *w)
{
    if (auto *r = dynamic_cast<Recording<BasicSettingWidget> *>(w)) return r->tag;
    if (auto *r = dynamic_cast<Recording<ParametersWidget> *>(w)) return r->tag;
    if (auto *r = dynamic_cast<Recording<UpdateWidget> *>(w)) return r->tag;
    if (auto *r = dynamic_cast<Recording<ServiceWidget> *>(w)) return r->tag;
    if (auto *r = dynamic_cast<Recording<BikeAssistanceWidget> *>(w)) return r->tag;
    if (auto *r = dynamic_cast<Recording<RidingFeelingWidget> *>(w)) return r->tag;
    return QString();
}

QStringList stackTags(AnimationContent &c)
{
    QStringList tags;
    for (int i = 0; i < c.GetStackedWidget()->count(); ++i)
        tags << tagOf(c.GetStackedWidget()->widget(i));
    return tags;
}

QStringList prefixed(const QStringList &tags, const QString &call)
{
    QStringList out;
    for (const QString &t : tags)
        out << t + "." + call;
    return out;
}

const QStringList InitOrder = {"parameters", "update", "service", "basic", "riding", "assistance"};
} // namespace

class TestAnimationContent : public QObject
{
    Q_OBJECT
private slots:
    void init() { callLog.clear(); }
    void cleanup() { ResetProcessValues(); }

    void form()
    {
        AnimationContent c;
        QCOMPARE(c.objectName(), QString("AnimationContent"));
        QCOMPARE(c.windowTitle(), QString("Form"));
        QCOMPARE(c.size(), QSize(800, 700));
        auto *stack = c.findChild<QStackedWidget *>("stackedWidget");
        QVERIFY(stack);
        QVERIFY(stack->isEnabled());
        QCOMPARE(stack->geometry(), QRect(0, 0, 800, 700));
    }

    void levels_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QStringList>("stacked");
        QTest::newRow("level 0") << 0 << QStringList{"basic", "assistance", "riding", "update", "service"};
        QTest::newRow("level 1") << 1 << QStringList{"update", "service"};
        QTest::newRow("level 2") << 2 << QStringList{};
    }

    void levels()
    {
        QFETCH(int, level);
        QFETCH(QStringList, stacked);
        PermissionLevel = level;
        AnimationContent c;
        c.SetPageFactory(recordingFactory());
        c.resize(800, 700);
        c.Init();

        // Creation order, all hidden; the stack starts disabled above the visible area.
        QCOMPARE(callLog, QStringList({"basic.create", "parameters.create", "update.create", "service.create",
                                       "assistance.create", "riding.create"}));
        QCOMPARE(c.minimumSize(), QSize(700, 700));
        QStackedWidget *stack = c.GetStackedWidget();
        QVERIFY(!stack->isEnabled());
        QCOMPARE(stack->geometry(), QRect(0, -1400, 800, 700));
        QCOMPARE(stackTags(c), stacked);
        QCOMPARE(stack->currentIndex(), stacked.isEmpty() ? -1 : 0);
        QCOMPARE(c.GetParametersWidget()->parentWidget(), &c); // never stacked
        QVERIFY(c.GetParametersWidget()->isHidden());

        // InitPages: all six, fixed order, stacked or not.
        callLog.clear();
        c.InitPages();
        QCOMPARE(callLog, prefixed(InitOrder, "InitPage"));

        // SetDongle: all six in the same order, then EnterPage on basic settings (stacked or not).
        callLog.clear();
        c.SetDongle(fakeDongle());
        QCOMPARE(callLog, prefixed(InitOrder, "SetDongle") << "basic.EnterPage");

        // ClearAll: ResetPage on the stacked pages in stack order.
        callLog.clear();
        c.ClearAll();
        QCOMPARE(callLog, prefixed(stacked, "ResetPage"));

        // Page change: LeavePage on every stacked page, then EnterPage on the current one.
        callLog.clear();
        if (!stacked.isEmpty())
            stack->setCurrentIndex(stacked.size() - 1);
        c.CurrentWidgetIndexChanged(stacked.size() - 1);
        QStringList expected = prefixed(stacked, "LeavePage");
        if (!stacked.isEmpty())
            expected << stacked.last() + ".EnterPage";
        QCOMPARE(callLog, expected);

        // ResetToFirst: the page shown until now is left as a page change leaves it (LeavePage on
        // every stacked page), back to index 0, then ResetPage on every stacked page.
        callLog.clear();
        c.ResetToFirst();
        QCOMPARE(stack->currentIndex(), stacked.isEmpty() ? -1 : 0);
        QCOMPARE(callLog, prefixed(stacked, "LeavePage") + prefixed(stacked, "ResetPage"));

        // Hiding the content (the connection is gone) leaves the pages; hiding hidden content and
        // showing it call no page.
        c.ShowContent();
        callLog.clear();
        c.HideContent();
        QCOMPARE(callLog, prefixed(stacked, "LeavePage"));
        callLog.clear();
        c.HideContent();
        c.ShowContent();
        QCOMPARE(callLog, QStringList());

        callLog.clear();
        c.SetOptionalWidgetsVisible(true);
        QCOMPARE(callLog, QStringList({"service.SetJumpButtonVisible(1)", "riding.SetBrakeGroupVisible(1)"}));
    }

    void choosingTheCurrentPageAgain()
    {
        PermissionLevel = 1;
        AnimationContent c;
        c.SetPageFactory(recordingFactory());
        c.Init();
        callLog.clear();
        c.CurrentWidgetIndexChanged(0);
        QCOMPARE(callLog, QStringList({"update.LeavePage", "service.LeavePage", "update.EnterPage"}));
    }

    // The navigation bar's signal wired the way the main window does it: first the stack's
    // setCurrentIndex, then CurrentWidgetIndexChanged, which finds the new page already current.
    void navigationBarDrivesTheStack()
    {
        PermissionLevel = 0;
        AnimationTitle bar;
        AnimationContent c;
        c.SetPageFactory(recordingFactory());
        bar.Init();
        c.Init();
        connect(&bar, &AnimationTitle::SetWidgetContentChanged, c.GetStackedWidget(), &QStackedWidget::setCurrentIndex);
        connect(&bar, &AnimationTitle::SetWidgetContentChanged, &c, &AnimationContent::CurrentWidgetIndexChanged);
        bar.show();
        bar.ShowTitle();
        callLog.clear();
        QTest::mouseClick(bar.findChild<QPushButton *>("pushButton_5"), Qt::LeftButton); // riding feeling
        QCOMPARE(c.GetStackedWidget()->currentIndex(), 2);
        QCOMPARE(callLog, QStringList({"basic.LeavePage", "assistance.LeavePage", "riding.LeavePage",
                                       "update.LeavePage", "service.LeavePage", "riding.EnterPage"}));
    }

    void showAndHide()
    {
        PermissionLevel = 1;
        AnimationContent c;
        c.resize(900, 800);
        c.Init();
        c.show();
        QStackedWidget *stack = c.GetStackedWidget();
        auto *group = c.findChild<QParallelAnimationGroup *>();
        QVERIFY(group);

        c.HideContent(); // hidden already: nothing
        QCOMPARE(group->state(), QAbstractAnimation::Stopped);
        QCOMPARE(group->animationCount(), 0);

        c.ShowContent();
        QVERIFY(stack->isEnabled());
        QCOMPARE(group->state(), QAbstractAnimation::Running);
        QCOMPARE(group->animationCount(), 1);
        auto *a = qobject_cast<QPropertyAnimation *>(group->animationAt(0));
        QCOMPARE(a->targetObject(), stack);
        QCOMPARE(a->propertyName(), QByteArray("geometry"));
        QCOMPARE(a->duration(), 2000);
        QCOMPARE(a->easingCurve().type(), QEasingCurve::OutQuart);
        QCOMPARE(a->startValue().toRect(), QRect(0, -1600, 900, 800));
        QCOMPARE(a->endValue().toRect(), QRect(0, 0, 900, 732));
        group->setCurrentTime(group->duration());
        QCOMPARE(group->state(), QAbstractAnimation::Stopped);
        QCOMPARE(stack->geometry(), QRect(0, 0, 900, 732));

        c.ShowContent(); // shown already: nothing
        QCOMPARE(group->state(), QAbstractAnimation::Stopped);

        c.HideContent();
        QVERIFY(!stack->isEnabled());
        QCOMPARE(group->state(), QAbstractAnimation::Running);
        QCOMPARE(a->startValue().toRect(), QRect(0, 0, 900, 800));
        QCOMPARE(a->endValue().toRect(), QRect(0, -1600, 900, 800));
        group->setCurrentTime(group->duration());
        QCOMPARE(stack->geometry(), QRect(0, -1600, 900, 800));
        QCOMPARE(group->animationCount(), 1);
    }

    void geometryAfterResize_data()
    {
        QTest::addColumn<bool>("shown");
        QTest::newRow("hidden") << false;
        QTest::newRow("shown") << true;
    }

    void geometryAfterResize()
    {
        QFETCH(bool, shown);
        PermissionLevel = 0;
        AnimationContent c;
        c.Init();
        c.show();
        if (shown) {
            c.ShowContent();
            auto *group = c.findChild<QParallelAnimationGroup *>();
            group->setCurrentTime(group->duration());
        }
        c.resize(1024, 900);
        QCoreApplication::processEvents();
        QCOMPARE(c.GetStackedWidget()->size(), QSize(1024, 900 - 68));
        c.resize(720, 710);
        QCoreApplication::processEvents();
        QCOMPARE(c.GetStackedWidget()->size(), QSize(720, 710 - 68));
    }

    // In the window the stack ends where the area holding it ends, whatever the bars above that
    // area take: the area shrinking or growing on its own (the window's layout resizes it after the
    // stack's holder) moves the stack's foot with it, and a slide in ends there too.
    void stackEndsInsideItsArea()
    {
        PermissionLevel = 0;
        QWidget area;
        area.resize(800, 690);
        AnimationContent c(&area);
        c.Init();
        c.setGeometry(0, 64, 800, 704);   // 704 - 68 would end 10 pixels below the area
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        c.ShowContent();
        auto *group = c.findChild<QParallelAnimationGroup *>();
        group->setCurrentTime(group->duration());
        QCOMPARE(c.GetStackedWidget()->geometry(), QRect(0, 0, 800, 690 - 64));
        area.resize(800, 660);
        QCOMPARE(c.GetStackedWidget()->height(), 660 - 64);
        area.resize(800, 1000);   // room enough: the stack keeps its own rule
        QCOMPARE(c.GetStackedWidget()->height(), 704 - 68);
    }

    // A window maximised while the pages slide in or out: the slide ends at the new size, not at
    // the size it started with.
    void slideFollowsResize_data()
    {
        QTest::addColumn<bool>("showing");
        QTest::addColumn<QRect>("end");
        QTest::newRow("sliding in") << true << QRect(0, 0, 1400, 1000 - 68);
        QTest::newRow("sliding out") << false << QRect(0, -2000, 1400, 1000);
    }

    void slideFollowsResize()
    {
        QFETCH(bool, showing);
        QFETCH(QRect, end);
        PermissionLevel = 0;
        AnimationContent c;
        c.resize(900, 800);
        c.Init();
        c.show();
        auto *group = c.findChild<QParallelAnimationGroup *>();
        c.ShowContent();
        if (!showing) {
            group->setCurrentTime(group->duration());
            c.HideContent();
        }
        group->setCurrentTime(group->duration() / 2);
        c.resize(1400, 1000);
        group->setCurrentTime(group->duration());
        QCOMPARE(c.GetStackedWidget()->geometry(), end);
    }

    void realPagesAreDriven()
    {
        PermissionLevel = 0;
        AnimationContent c;
        c.Init();
        c.InitPages();
        c.SetDongle(fakeDongle());
        QCOMPARE(c.GetParametersWidget()->GetDongle(), fakeDongle());
        QCOMPARE(c.GetUpdateWidget()->GetName(), QString("Update"));
        QCOMPARE(c.GetServiceWidget()->GetName(), QString("Service"));
        QCOMPARE(c.GetParametersWidget()->GetName(), QString("Parameters"));
        QCOMPARE(c.GetBasicSettingWidget()->GetName(), QString());
        c.ResetToFirst();
        c.CurrentWidgetIndexChanged(0);
        c.SetOptionalWidgetsVisible(true);
        QCOMPARE(c.GetStackedWidget()->count(), 5);
        for (int i = 0; i < 5; ++i)
            QVERIFY(qobject_cast<BaseContentWidgets *>(c.GetStackedWidget()->widget(i)));
    }
};

QTEST_MAIN(TestAnimationContent)
#include "tst_animationcontent.moc"
