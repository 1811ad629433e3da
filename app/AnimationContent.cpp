#include "AnimationContent.h"
#include "ui_AnimationContent.h"

#include "BasicSettingWidget.h"
#include "BikeAssistanceWidget.h"
#include "Globals.h"
#include "ParametersWidget.h"
#include "RidingFeelingWidget.h"
#include "ServiceWidget.h"
#include "UpdateWidget.h"

#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QResizeEvent>
#include <QVector>

#include <algorithm>

namespace {
enum class Slot { Basic, Update, Service, Assistance, Riding };

// The pages a level puts into the stack, index 0 first.
QVector<Slot> stackedAt(int level)
{
    switch (level) {
    case 0:
        return {Slot::Basic, Slot::Assistance, Slot::Riding, Slot::Update, Slot::Service};
    case 1:
        return {Slot::Update, Slot::Service};
    default:
        return {};
    }
}

template <typename Page>
Page *makePage(const std::function<Page *(QWidget *)> &factory, QWidget *parent)
{
    return factory ? factory(parent) : new Page(parent);
}
} // namespace

AnimationContent::AnimationContent(QWidget *parent)
    : QWidget(parent)
    , minimumContentSize(700, 700)
    , ui(new Ui::AnimationContent)
{
    ui->setupUi(this);
}

AnimationContent::~AnimationContent() { delete ui; }

void AnimationContent::Init()
{
    stack = ui->stackedWidget;
    animationGroup = new QParallelAnimationGroup(this);

    setMinimumSize(minimumContentSize);

    stack->move(0, -2 * height());
    stack->resize(width(), height());
    stack->setEnabled(false);
    // The window's central area resizes on its own schedule (the menu bar and the toolbar take
    // their share first), often without this widget changing size.
    if (parentWidget())
        parentWidget()->installEventFilter(this);

    geometryAnimation = new QPropertyAnimation(stack, "geometry", this);

    // A page that the level stacks is made inside the stack at once: moving a finished page into it
    // would restyle every widget of the page once more under the window's style sheets, the largest
    // single cost of start-up. The others are children of this widget.
    const QVector<Slot> stacked = stackedAt(PermissionLevel);
    const auto parentOf = [&](Slot slot) { return stacked.contains(slot) ? static_cast<QWidget *>(stack) : this; };
    basicSettingWidget = makePage(pageFactory.basic, parentOf(Slot::Basic));
    parametersWidget = makePage(pageFactory.parameters, this);
    updateWidget = makePage(pageFactory.update, parentOf(Slot::Update));
    serviceWidget = makePage(pageFactory.service, parentOf(Slot::Service));
    bikeAssistanceWidget = makePage(pageFactory.assistance, parentOf(Slot::Assistance));
    ridingFeelingWidget = makePage(pageFactory.riding, parentOf(Slot::Riding));

    for (QWidget *page : {static_cast<QWidget *>(basicSettingWidget), static_cast<QWidget *>(parametersWidget),
                          static_cast<QWidget *>(updateWidget), static_cast<QWidget *>(serviceWidget),
                          static_cast<QWidget *>(bikeAssistanceWidget), static_cast<QWidget *>(ridingFeelingWidget)})
        page->hide();

    for (Slot slot : stacked) {
        switch (slot) {
        case Slot::Basic: stack->addWidget(basicSettingWidget); break;
        case Slot::Update: stack->addWidget(updateWidget); break;
        case Slot::Service: stack->addWidget(serviceWidget); break;
        case Slot::Assistance: stack->addWidget(bikeAssistanceWidget); break;
        case Slot::Riding: stack->addWidget(ridingFeelingWidget); break;
        }
    }
    stack->setCurrentIndex(0);
}

void AnimationContent::InitPages()
{
    parametersWidget->InitPage();
    updateWidget->InitPage();
    serviceWidget->InitPage();
    basicSettingWidget->InitPage();
    ridingFeelingWidget->InitPage();
    bikeAssistanceWidget->InitPage();
}

void AnimationContent::ClearAll()
{
    for (int i = 0; i < stack->count(); ++i)
        if (auto *page = qobject_cast<BaseContentWidgets *>(stack->widget(i)))
            page->ResetPage();
}

void AnimationContent::LeaveStackedPages()
{
    for (int i = 0; i < stack->count(); ++i)
        if (auto *page = qobject_cast<BaseContentWidgets *>(stack->widget(i)))
            page->LeavePage();
}

void AnimationContent::ResetToFirst()
{
    // The page shown until now is left as a click would leave it, so that nothing it started (live
    // values, polling) goes on under the first page.
    LeaveStackedPages();
    stack->setCurrentIndex(0);
    ClearAll();
}

void AnimationContent::SetDongle(BaseDongle *dongle)
{
    parametersWidget->SetDongle(dongle);
    updateWidget->SetDongle(dongle);
    serviceWidget->SetDongle(dongle);
    basicSettingWidget->SetDongle(dongle);
    ridingFeelingWidget->SetDongle(dongle);
    bikeAssistanceWidget->SetDongle(dongle);
    basicSettingWidget->EnterPage();
}

void AnimationContent::CurrentWidgetIndexChanged(int)
{
    if (stack->count() == 0)
        return;
    LeaveStackedPages();
    if (auto *current = qobject_cast<BaseContentWidgets *>(stack->currentWidget()))
        current->EnterPage();
}

void AnimationContent::ShowContent()
{
    if (stack->isEnabled())
        return;
    stack->setEnabled(true);
    const int w = width();
    const int h = height();
    animationGroup->stop();
    geometryAnimation->setDuration(2000);
    geometryAnimation->setStartValue(QRect(0, -2 * h, w, h));
    geometryAnimation->setEndValue(QRect(0, 0, w, StackHeight()));
    geometryAnimation->setEasingCurve(QEasingCurve::OutQuart);
    animationGroup->addAnimation(geometryAnimation);
    animationGroup->start();
}

void AnimationContent::HideContent()
{
    if (!stack->isEnabled())
        return;
    // Hidden content shows no page: what the shown page was doing stops with the connection.
    LeaveStackedPages();
    stack->setEnabled(false);
    const int w = width();
    const int h = height();
    animationGroup->stop();
    geometryAnimation->setDuration(2000);
    geometryAnimation->setStartValue(QRect(0, 0, w, h));
    geometryAnimation->setEndValue(QRect(0, -2 * h, w, h));
    geometryAnimation->setEasingCurve(QEasingCurve::OutQuart);
    animationGroup->addAnimation(geometryAnimation);
    animationGroup->start();
}

void AnimationContent::SetOptionalWidgetsVisible(bool visible)
{
    serviceWidget->SetJumpButtonVisible(visible);
    ridingFeelingWidget->SetBrakeGroupVisible(visible);
}

int AnimationContent::StackHeight() const
{
    // The stack is the navigation bar's height shorter than this widget, and it never reaches below
    // the area that holds this widget: the menu bar and the toolbar above take what their fonts
    // need, and a page whose foot lay outside the window could not be scrolled to its last row.
    const int h = height() - NavigationBarHeight;
    return parentWidget() ? std::max(0, std::min(h, parentWidget()->height() - y())) : h;
}

void AnimationContent::FitStack()
{
    ui->stackedWidget->resize(width(), StackHeight());
    // A slide still running was set up for the old size; it must end at the new one.
    if (animationGroup && animationGroup->state() == QAbstractAnimation::Running) {
        const QRect from = geometryAnimation->startValue().toRect();
        const QRect to = geometryAnimation->endValue().toRect();
        const bool showing = to.y() == 0;
        geometryAnimation->setStartValue(QRect(0, from.y() == 0 ? 0 : -2 * height(), width(), height()));
        geometryAnimation->setEndValue(showing ? QRect(0, 0, width(), StackHeight())
                                               : QRect(0, -2 * height(), width(), height()));
    }
}

void AnimationContent::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    FitStack();
}

void AnimationContent::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    FitStack();
}

bool AnimationContent::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        FitStack();
    return QWidget::eventFilter(watched, event);
}
