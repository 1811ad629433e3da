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

namespace {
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

    geometryAnimation = new QPropertyAnimation(stack, "geometry", this);

    basicSettingWidget = makePage(pageFactory.basic, this);
    parametersWidget = makePage(pageFactory.parameters, this);
    updateWidget = makePage(pageFactory.update, this);
    serviceWidget = makePage(pageFactory.service, this);
    bikeAssistanceWidget = makePage(pageFactory.assistance, this);
    ridingFeelingWidget = makePage(pageFactory.riding, this);

    for (QWidget *page : {static_cast<QWidget *>(basicSettingWidget), static_cast<QWidget *>(parametersWidget),
                          static_cast<QWidget *>(updateWidget), static_cast<QWidget *>(serviceWidget),
                          static_cast<QWidget *>(bikeAssistanceWidget), static_cast<QWidget *>(ridingFeelingWidget)})
        page->hide();

    if (PermissionLevel == 0) {
        stack->addWidget(basicSettingWidget);
        stack->addWidget(bikeAssistanceWidget);
        stack->addWidget(ridingFeelingWidget);
        stack->addWidget(updateWidget);
        stack->addWidget(serviceWidget);
    } else if (PermissionLevel == 1) {
        stack->addWidget(updateWidget);
        stack->addWidget(serviceWidget);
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

void AnimationContent::ResetToFirst()
{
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
    for (int i = 0; i < stack->count(); ++i)
        if (auto *page = qobject_cast<BaseContentWidgets *>(stack->widget(i)))
            page->LeavePage();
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
    geometryAnimation->setEndValue(QRect(0, 0, w, h - NavigationBarHeight));
    geometryAnimation->setEasingCurve(QEasingCurve::OutQuart);
    animationGroup->addAnimation(geometryAnimation);
    animationGroup->start();
}

void AnimationContent::HideContent()
{
    if (!stack->isEnabled())
        return;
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

void AnimationContent::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    ui->stackedWidget->resize(width(), height() - NavigationBarHeight);
    // A slide still running was set up for the old size; it must end at the new one.
    if (animationGroup->state() == QAbstractAnimation::Running) {
        const QRect from = geometryAnimation->startValue().toRect();
        const QRect to = geometryAnimation->endValue().toRect();
        const bool showing = to.y() == 0;
        geometryAnimation->setStartValue(QRect(0, from.y() == 0 ? 0 : -2 * height(), width(), height()));
        geometryAnimation->setEndValue(showing ? QRect(0, 0, width(), height() - NavigationBarHeight)
                                               : QRect(0, -2 * height(), width(), height()));
    }
}
