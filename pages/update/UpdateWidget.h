#pragma once
// The firmware-update page. Its own issue (Firmware update) fills the form and the bodies.

#include "BaseContentWidgets.h"

namespace Ui { class UpdateWidget; }

class UpdateWidget : public BaseContentWidgets
{
    Q_OBJECT
public:
    explicit UpdateWidget(QWidget *parent = nullptr);
    ~UpdateWidget() override;

    void InitPage() override;
    void ResetPage() override;
    void SetDongle(BaseDongle *dongle) override; // keeps the pointer, nothing else
    void EnterPage() override;
    void LeavePage() override;
    void GetConfigData(ConfigHandOver *window, const QString &text) override;
    void SetConfigData(const QString &text) override;
    void WriteAllGroups() override;
    void ReadAllGroups() override;

signals:
    void PostUpdateByte(QByteArray byte);
    void PostUpdateVelkByte(QByteArray firmwaresize, QByteArray byte);

public slots:
    void GetResoveByte(QByteArray byte) override;
    void GetUpdateDataByteToView(bool isFinish) override;
    void GetVelkUpdateToView(QString statu, QByteArray data);
    void GetDongleFWByte(QByteArray byte) override;
    void GetUpdateFinishState(QByteArray data) override;

private:
    Ui::UpdateWidget *ui;
};
