#pragma once
// AnimationContent: the page stack. Creates the six pages, stacks those that
// PermissionLevel allows, slides the stack in and out with the connection state, and passes the
// page lifecycle to the pages in fixed orders.

#include <QSize>
#include <QWidget>
#include <functional>

class BasicSettingWidget;
class BikeAssistanceWidget;
class BaseDongle;
class ParametersWidget;
class QParallelAnimationGroup;
class QPropertyAnimation;
class QMoveEvent;
class QResizeEvent;
class QStackedWidget;
class RidingFeelingWidget;
class ServiceWidget;
class UpdateWidget;

namespace Ui { class AnimationContent; }

class AnimationContent : public QWidget
{
    Q_OBJECT
public:
    // Test seam: how Init makes each page (default: the page class itself, parent this widget).
    // Set before Init; an empty member keeps the default for that page.
    struct PageFactory {
        std::function<BasicSettingWidget *(QWidget *)> basic;
        std::function<ParametersWidget *(QWidget *)> parameters;
        std::function<UpdateWidget *(QWidget *)> update;
        std::function<ServiceWidget *(QWidget *)> service;
        std::function<BikeAssistanceWidget *(QWidget *)> assistance;
        std::function<RidingFeelingWidget *(QWidget *)> riding;
    };

    explicit AnimationContent(QWidget *parent = nullptr);
    ~AnimationContent() override;

    void SetPageFactory(const PageFactory &factory) { pageFactory = factory; }

    void Init();
    void InitPages();
    void ClearAll();
    void ResetToFirst();
    void SetDongle(BaseDongle *dongle);
    void ShowContent();
    void HideContent();
    void SetOptionalWidgetsVisible(bool visible);
    QStackedWidget *GetStackedWidget() const { return stack; }

    BasicSettingWidget *GetBasicSettingWidget() const { return basicSettingWidget; }
    ParametersWidget *GetParametersWidget() const { return parametersWidget; }
    UpdateWidget *GetUpdateWidget() const { return updateWidget; }
    ServiceWidget *GetServiceWidget() const { return serviceWidget; }
    BikeAssistanceWidget *GetBikeAssistanceWidget() const { return bikeAssistanceWidget; }
    RidingFeelingWidget *GetRidingFeelingWidget() const { return ridingFeelingWidget; }

public slots:
    void CurrentWidgetIndexChanged(int index);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static constexpr int NavigationBarHeight = 68;

    // The stack's height when shown, and the stack (and a slide still running) fitted to it.
    int StackHeight() const;
    void FitStack();

    // LeavePage on every stacked page, in stack order.
    void LeaveStackedPages();

    QSize minimumContentSize;
    QPropertyAnimation *geometryAnimation = nullptr;
    QParallelAnimationGroup *animationGroup = nullptr;
    QStackedWidget *stack = nullptr;
    BasicSettingWidget *basicSettingWidget = nullptr;
    UpdateWidget *updateWidget = nullptr;
    ParametersWidget *parametersWidget = nullptr;
    ServiceWidget *serviceWidget = nullptr;
    BikeAssistanceWidget *bikeAssistanceWidget = nullptr;
    RidingFeelingWidget *ridingFeelingWidget = nullptr;
    Ui::AnimationContent *ui;
    PageFactory pageFactory;
};
