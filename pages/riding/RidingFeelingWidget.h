#pragma once
// The riding-feel page. Its own issue (Riding feel) fills the form and the bodies.

#include "BaseContentWidgets.h"

namespace Ui { class RidingFeelingWidget; }

class RidingFeelingWidget : public BaseContentWidgets
{
    Q_OBJECT
public:
    explicit RidingFeelingWidget(QWidget *parent = nullptr);
    ~RidingFeelingWidget() override;

    void InitPage() override;
    void ResetPage() override;
    void SetDongle(BaseDongle *dongle) override;
    void EnterPage() override;
    void LeavePage() override;
    void GetConfigData(ConfigHandOver *window, const QString &text) override;
    void SetConfigData(const QString &text) override;
    void WriteAllGroups() override;
    void ReadAllGroups() override;
    bool CheckAllGroups() override;

    // Shows or hides the brake group (C4); called by AnimationContent::SetOptionalWidgetsVisible.
    virtual void SetBrakeGroupVisible(bool visible);

public slots:
    void GetResoveByte(QByteArray byte) override;

private:
    Ui::RidingFeelingWidget *ui;
};
