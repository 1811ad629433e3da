#pragma once
// ParametersWidget: the stand-in page "Parameters" ("Feature not turned on").
// Created and driven by the page stack but never stacked; it sends nothing.

#include "BaseContentWidgets.h"

namespace Ui { class ParametersWidget; }

class ParametersWidget : public BaseContentWidgets
{
    Q_OBJECT
public:
    explicit ParametersWidget(QWidget *parent = nullptr);
    ~ParametersWidget() override;

    void InitPage() override;
    void ResetPage() override;
    void SetDongle(BaseDongle *dongle) override; // keeps the pointer, nothing else
    void EnterPage() override;
    void LeavePage() override;

public slots:
    void GetResoveByte(QByteArray byte) override;

private:
    Ui::ParametersWidget *ui;
};
