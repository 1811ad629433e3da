#pragma once
// AnimationTitle: the navigation bar above the page stack. One flat icon button per
// stacked page, in stack order, a thin black indicator under the chosen one; buttons drop in when
// the connection comes up and fly out when it is lost; hovering shows a button's name.

#include <QList>
#include <QSize>
#include <QWidget>

class QEvent;
class QLabel;
class QParallelAnimationGroup;
class QPropertyAnimation;
class QPushButton;
class QResizeEvent;

namespace Ui { class AnimationTitle; }

class AnimationTitle : public QWidget
{
    Q_OBJECT
public:
    explicit AnimationTitle(QWidget *parent = nullptr);
    ~AnimationTitle() override;

    void Init();      // status tips and button list by PermissionLevel, animations
    void ShowTitle(); // drop the buttons in (only when they are hidden, i.e. disabled)
    void HideTitle(); // fly the buttons out (only when they are shown, i.e. enabled)
    // While held, a click on a button changes no page; PostChangeHeld says that one was refused.
    void SetChangesHeld(bool held) { changesHeld = held; }

    bool eventFilter(QObject *watched, QEvent *event) override;

    // For tests and the main window: the listed buttons in page-index order, and the indicator.
    const QList<QPushButton *> &GetButtons() const { return buttons; }
    QLabel *GetIndicator() const { return indicator; }

signals:
    void SetWidgetContentChanged(int index);
    void SetFileMenuEnable(int index);
    void PostChangeHeld(int index);

public slots:
    void ClickedBarChanged(bool isClicked);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QString ButtonName(QObject *button) const;
    QString ButtonIcon(QObject *button) const;

    QSize buttonSize;
    QSize indicatorSize;
    QList<QPushButton *> buttons;
    QLabel *indicator = nullptr;
    Ui::AnimationTitle *ui;
    QParallelAnimationGroup *animationGroup = nullptr;
    QList<QPropertyAnimation *> buttonAnimations;
    QPropertyAnimation *indicatorAnimation = nullptr;
    bool changesHeld = false;
};
