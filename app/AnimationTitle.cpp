/*
 * Lays out a row of 120 by 38 pixel buttons with an indicator strip below them and turns a click
 * into a page index. Init must run before the other calls: it fills the button list and creates
 * the animations that ShowTitle and HideTitle set up anew on every run. A button's status tip
 * carries its page index, which ClickedBarChanged reads back and emits. The enabled flag of the
 * buttons doubles as the record of whether the bar is shown. Hover events pass through the event
 * filter, which swaps icon and name.
 */
#include "AnimationTitle.h"
#include "ui_AnimationTitle.h"

#include "Globals.h"
#include "TorvaneResources.h"

#include <QEvent>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QResizeEvent>

AnimationTitle::AnimationTitle(QWidget *parent)
    : QWidget(parent)
    , buttonSize(120, 38)
    , indicatorSize(120, 2)
    , ui(new Ui::AnimationTitle)
{
    TorvaneInitResources();
    ui->setupUi(this);
}

AnimationTitle::~AnimationTitle() { delete ui; }

void AnimationTitle::Init()
{
    animationGroup = new QParallelAnimationGroup(this);

    // The tips follow the page order of AnimationContent's stack for the same level, not the
    // numbering of the object names: at level 0 pushButton_4 is page 1 and pushButton_2 is page 3.
    // A change to one order needs the same change in the other.
    if (PermissionLevel == 0) {
        ui->pushButton->setStatusTip(QStringLiteral("0"));
        ui->pushButton_4->setStatusTip(QStringLiteral("1"));
        ui->pushButton_5->setStatusTip(QStringLiteral("2"));
        ui->pushButton_2->setStatusTip(QStringLiteral("3"));
        ui->pushButton_3->setStatusTip(QStringLiteral("4"));
        buttons = {ui->pushButton, ui->pushButton_4, ui->pushButton_5, ui->pushButton_2, ui->pushButton_3};
    } else if (PermissionLevel == 1) {
        // These three have no page at this level. They stay out of the list, so they get no
        // animation, no click handler and no place in the row.
        for (QPushButton *b : {ui->pushButton, ui->pushButton_4, ui->pushButton_5}) {
            b->setStatusTip(QStringLiteral("-99"));
            b->hide();
        }
        ui->pushButton_2->setStatusTip(QStringLiteral("0"));
        ui->pushButton_3->setStatusTip(QStringLiteral("1"));
        buttons = {ui->pushButton_2, ui->pushButton_3};
    }
    for (QPushButton *b : buttons) {
        b->setAttribute(Qt::WA_Hover, true); // hover events reach the filter whatever the style
        b->installEventFilter(this);
    }

    // Each animation is appended in the order of the buttons, so index i means the same button in
    // both lists. Starting disabled matters, since ShowTitle returns at once when it finds an
    // enabled button.
    for (QPushButton *b : buttons) {
        buttonAnimations.append(new QPropertyAnimation(b, "geometry", this));
        b->hide();
        b->setEnabled(false);
        b->move(0, 0);
        b->resize(buttonSize);
        connect(b, &QPushButton::clicked, this, &AnimationTitle::ClickedBarChanged);
    }

    // Five buttons need 5 * 120 + 1 = 601 pixels and two need 241. The height of 40 leaves two
    // rows under the buttons for the indicator, which sits at y 38.
    setMinimumWidth(buttonSize.width() * buttons.size() + 1);
    setMinimumHeight(buttonSize.height() + 2);

    indicator = ui->label;
    indicator->hide();
    indicatorAnimation = new QPropertyAnimation(indicator, "geometry", this);
}

// Works only as a slot of a button's signal: called directly, sender() is null and nothing
// happens. A tip that is not a number also ends the call without a signal.
void AnimationTitle::ClickedBarChanged(bool)
{
    auto *button = qobject_cast<QPushButton *>(sender());
    if (!button)
        return;
    bool ok = false;
    const int index = button->statusTip().toInt(&ok, 10);
    if (!ok)
        return;
    // Returning here leaves the indicator under the old button, in step with the page that stays
    // shown.
    if (changesHeld) {
        emit PostChangeHeld(index);
        return;
    }
    // The indicator slides from where it is now to the column of the chosen button, so index 3
    // ends at x = 120 * 3 = 360.
    const int w = buttonSize.width();
    indicatorAnimation->setDuration(100);
    indicatorAnimation->setStartValue(QRect(indicator->x(), 38, indicatorSize.width(), indicatorSize.height()));
    indicatorAnimation->setEndValue(QRect(w * index, 38, indicatorSize.width(), indicatorSize.height()));
    indicatorAnimation->setEasingCurve(QEasingCurve::OutExpo);
    indicatorAnimation->start();
    emit SetWidgetContentChanged(index);
    emit SetFileMenuEnable(index);
}

void AnimationTitle::ShowTitle()
{
    // One enabled button means that the bar is already shown or dropping in, and a repeated call
    // must not restart the slide.
    for (QPushButton *b : buttons)
        if (b->isEnabled())
            return;
    animationGroup->stop();
    const int w = buttonSize.width();
    const int h = buttonSize.height();
    // Every button starts above the bar, each one a button height further up than the one before:
    // button 2 goes from y = -38 * 3 = -114 to 0, at x 240. As the durations are equal, the later
    // buttons move faster.
    for (int i = 0; i < buttons.size(); ++i) {
        QPropertyAnimation *a = buttonAnimations.at(i);
        a->setDuration(2000);
        a->setStartValue(QRect(w * i, -h * (i + 1), w, h));
        a->setEndValue(QRect(w * i, 0, w, h));
        a->setEasingCurve(QEasingCurve::OutBounce);
        animationGroup->addAnimation(a);
    }
    // The strip shrinks from the full width to one button, always ending under the first one,
    // whichever page was chosen before.
    indicatorAnimation->setDuration(2000);
    indicatorAnimation->setStartValue(QRect(0, 38, width(), indicatorSize.height()));
    indicatorAnimation->setEndValue(QRect(0, 38, indicatorSize.width(), indicatorSize.height()));
    indicatorAnimation->setEasingCurve(QEasingCurve::OutQuart);
    animationGroup->addAnimation(indicatorAnimation);

    for (QPushButton *b : buttons) {
        b->show();
        b->setEnabled(true);
    }
    indicator->show();
    animationGroup->start();
}

// Sends the buttons back up along the path that ShowTitle used. They are moved out of view rather
// than hidden.
void AnimationTitle::HideTitle()
{
    for (QPushButton *b : buttons)
        if (!b->isEnabled())
            return;
    animationGroup->stop();
    const int w = buttonSize.width();
    const int h = buttonSize.height();
    for (int i = 0; i < buttons.size(); ++i) {
        QPropertyAnimation *a = buttonAnimations.at(i);
        a->setDuration(2000);
        a->setStartValue(QRect(w * i, 0, w, h));
        a->setEndValue(QRect(w * i, -h * (i + 1), w, h));
        a->setEasingCurve(QEasingCurve::InBack);
        animationGroup->addAnimation(a);
    }
    indicatorAnimation->setDuration(2000);
    // The strip leaves from its present column, and x = -240 puts its 120 pixels wholly beyond the
    // left edge.
    indicatorAnimation->setStartValue(QRect(indicator->x(), 38, indicatorSize.width(), indicatorSize.height()));
    indicatorAnimation->setEndValue(QRect(-240, 38, indicatorSize.width(), indicatorSize.height()));
    indicatorAnimation->setEasingCurve(QEasingCurve::InBack);
    animationGroup->addAnimation(indicatorAnimation);

    // Disabled before the slide begins, so that a click on a button still flying out changes no
    // page, and so that ShowTitle can run again even before the slide ends.
    for (QPushButton *b : buttons)
        b->setEnabled(false);
    animationGroup->start();
}

namespace {
// Each navigation button's hover text and icon, by its object name in the form.
struct ButtonLook {
    const char *objectName;
    const char *text;
    const char *icon;
};
const ButtonLook buttonLooks[] = {
    {"pushButton", "Basic setting", ":/Image/BasicsStting"},
    {"pushButton_4", "Bike assistance", ":/Image/AssistanceSetting"},
    {"pushButton_5", "Riding feeling", ":/Image/Riding"},
    {"pushButton_2", "FW update", ":/Image/Update"},
    {"pushButton_3", "Service", ":/Image/Service"},
};

// Gives null for a null object or an unlisted name, which the two callers below turn into an empty
// string.
const ButtonLook *lookOf(const QObject *button)
{
    for (const ButtonLook &look : buttonLooks)
        if (button && button->objectName() == QLatin1String(look.objectName))
            return &look;
    return nullptr;
}
} // namespace

QString AnimationTitle::ButtonName(QObject *button) const
{
    const ButtonLook *look = lookOf(button);
    return look ? QString::fromLatin1(look->text) : QString();
}

QString AnimationTitle::ButtonIcon(QObject *button) const
{
    const ButtonLook *look = lookOf(button);
    return look ? QString::fromLatin1(look->icon) : QString();
}

bool AnimationTitle::eventFilter(QObject *watched, QEvent *event)
{
    auto *button = qobject_cast<QPushButton *>(watched);
    // Only a direct child with a listed name counts; for anything else the name stays empty and
    // the event passes through untouched.
    const QString buttonName = button && button->parent() == this ? ButtonName(button) : QString();
    if (!buttonName.isEmpty()) {
        if (event->type() == QEvent::HoverEnter) {
            button->setIcon(QIcon());
            button->setText(buttonName);
        } else if (event->type() == QEvent::HoverLeave) {
            button->setText(QString());
            button->setIcon(QIcon(ButtonIcon(watched)));
        }
    }
    // The swap does not consume the event, so the button still handles its own hover.
    return QWidget::eventFilter(watched, event);
}

void AnimationTitle::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Only x and the size are set again. Keeping y leaves a button that is above the bar where it
    // is. Before Init the list is empty and nothing moves.
    for (int i = 0; i < buttons.size(); ++i) {
        QPushButton *b = buttons.at(i);
        b->move(buttonSize.width() * i, b->y());
        b->resize(buttonSize);
    }
}
