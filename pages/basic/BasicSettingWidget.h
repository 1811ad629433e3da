#pragma once
// The basic-settings page. Its own issue (Basic settings) fills the form and the bodies.

#include "BaseContentWidgets.h"

namespace Ui { class BasicSettingWidget; }

class BasicSettingWidget : public BaseContentWidgets
{
    Q_OBJECT
public:
    explicit BasicSettingWidget(QWidget *parent = nullptr);
    ~BasicSettingWidget() override;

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
    bool CheckLineEditsValid(QWidget *container, bool onlyRed) override;

public slots:
    void GetResoveByte(QByteArray byte) override;

private:
    Ui::BasicSettingWidget *ui;
};
