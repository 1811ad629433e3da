#pragma once
// The bike-assistance page. Its own issue (Bike assistance) fills the form and the bodies.

#include "BaseContentWidgets.h"

namespace Ui { class BikeAssistanceWidget; }

class BikeAssistanceWidget : public BaseContentWidgets
{
    Q_OBJECT
public:
    explicit BikeAssistanceWidget(QWidget *parent = nullptr);
    ~BikeAssistanceWidget() override;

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

public slots:
    void GetResoveByte(QByteArray byte) override;

private:
    Ui::BikeAssistanceWidget *ui;
};
