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

    if (PermissionLevel == 0) {
        ui->pushButton->setStatusTip(QStringLiteral("0"));
        ui->pushButton_4->setStatusTip(QStringLiteral("1"));
        ui->pushButton_5->setStatusTip(QStringLiteral("2"));
        ui->pushButton_2->setStatusTip(QStringLiteral("3"));
        ui->pushButton_3->setStatusTip(QStringLiteral("4"));
        buttons = {ui->pushButton, ui->pushButton_4, ui->pushButton_5, ui->pushButton_2, ui->pushButton_3};
    } else if (PermissionLevel == 1) {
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

    for (QPushButton *b : buttons) {
        buttonAnimations.append(new QPropertyAnimation(b, "geometry", this));
        b->hide();
        b->setEnabled(false);
        b->move(0, 0);
        b->resize(buttonSize);
        connect(b, &QPushButton::clicked, this, &AnimationTitle::ClickedBarChanged);
    }

    setMinimumWidth(buttonSize.width() * buttons.size() + 1);
    setMinimumHeight(buttonSize.height() + 2);

    indicator = ui->label;
    indicator->hide();
    indicatorAnimation = new QPropertyAnimation(indicator, "geometry", this);
}

void AnimationTitle::ClickedBarChanged(bool)
{
    auto *button = qobject_cast<QPushButton *>(sender());
    if (!button)
        return;
    bool ok = false;
    const int index = button->statusTip().toInt(&ok, 10);
    if (!ok)
        return;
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
    for (QPushButton *b : buttons)
        if (b->isEnabled())
            return;
    animationGroup->stop();
    const int w = buttonSize.width();
    const int h = buttonSize.height();
    for (int i = 0; i < buttons.size(); ++i) {
        QPropertyAnimation *a = buttonAnimations.at(i);
        a->setDuration(2000);
        a->setStartValue(QRect(w * i, -h * (i + 1), w, h));
        a->setEndValue(QRect(w * i, 0, w, h));
        a->setEasingCurve(QEasingCurve::OutBounce);
        animationGroup->addAnimation(a);
    }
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
    indicatorAnimation->setStartValue(QRect(indicator->x(), 38, indicatorSize.width(), indicatorSize.height()));
    indicatorAnimation->setEndValue(QRect(-240, 38, indicatorSize.width(), indicatorSize.height()));
    indicatorAnimation->setEasingCurve(QEasingCurve::InBack);
    animationGroup->addAnimation(indicatorAnimation);

    for (QPushButton *b : buttons)
        b->setEnabled(false);
    animationGroup->start();
}

QString AnimationTitle::ButtonName(QObject *button) const
{
    if (button == ui->pushButton)
        return QStringLiteral("Basic setting");
    if (button == ui->pushButton_4)
        return QStringLiteral("Bike assistance");
    if (button == ui->pushButton_5)
        return QStringLiteral("Riding feeling");
    if (button == ui->pushButton_2)
        return QStringLiteral("FW update");
    if (button == ui->pushButton_3)
        return QStringLiteral("Service");
    return QString();
}

QString AnimationTitle::ButtonIcon(QObject *button) const
{
    if (button == ui->pushButton)
        return QStringLiteral(":/Image/BasicsStting");
    if (button == ui->pushButton_4)
        return QStringLiteral(":/Image/AssistanceSetting");
    if (button == ui->pushButton_5)
        return QStringLiteral(":/Image/Riding");
    if (button == ui->pushButton_2)
        return QStringLiteral(":/Image/Update");
    if (button == ui->pushButton_3)
        return QStringLiteral(":/Image/Service");
    return QString();
}

bool AnimationTitle::eventFilter(QObject *watched, QEvent *event)
{
    const QString buttonName = ButtonName(watched);
    if (!buttonName.isEmpty()) {
        auto *button = static_cast<QPushButton *>(watched);
        if (event->type() == QEvent::HoverEnter) {
            button->setIcon(QIcon());
            button->setText(buttonName);
        } else if (event->type() == QEvent::HoverLeave) {
            button->setText(QString());
            button->setIcon(QIcon(ButtonIcon(watched)));
        }
    }
    return QWidget::eventFilter(watched, event);
}

void AnimationTitle::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    for (int i = 0; i < buttons.size(); ++i) {
        QPushButton *b = buttons.at(i);
        b->move(buttonSize.width() * i, b->y());
        b->resize(buttonSize);
    }
}
