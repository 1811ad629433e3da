#pragma once
// The page "Update": the technician picks the kind of device, a firmware file, and then updates
// the device through the adapter or saves an encrypted copy of the file. The tables of kinds,
// answers and layouts are UpdateTables; the image rules FirmwareImage; the RSA work
// AlgorithmEncDec; the last path "path.dat" LastPathFile.

#include "BaseContentWidgets.h"

#include <QByteArray>
#include <QString>

class QRadioButton;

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

    // Sets UpdateTargetKind and the device-version row from the checked radio.
    void TypeFromRadios();
    // Asks for a firmware file with the filter and loads it; a cancelled dialog changes nothing.
    void SelectAndLoadFile(const QString &filter);
    static QString BytesToVersionText(const QByteArray &bytes);
    // The "Encrypt" mode: the loaded image as an encrypted ".m2_bin" or an adapter image ".dg_bin".
    void EncryptFile();

    // What the page holds (for tests and the run).
    QByteArray LoadedImage() const { return loadedImage; }
    // A run holds the start button, the kind radios, the mode and the file line until it ends.
    bool RunActive() const { return runActive; }

signals:
    void PostUpdateByte(QByteArray byte);
    void PostUpdateVelkByte(QByteArray firmwaresize, QByteArray byte);

public slots:
    void GetResoveByte(QByteArray byte) override;
    void GetUpdateDataByteToView(bool isFinish) override;
    void GetVelkUpdateToView(QString statu, QByteArray data);
    void GetDongleFWByte(QByteArray byte) override;
    void GetUpdateFinishState(QByteArray data) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QList<QRadioButton *> DeviceRadios() const;
    // The kind a radio stands for (BMSRadio by its label).
    int KindOfRadio(const QRadioButton *radio) const;
    // Makes kind the update target: UpdateTargetKind, the device-version row, an empty device version.
    void ApplyKind(int kind);
    void ApplyOptionsFile();
    void SetControlsLocked(bool locked);
    void Log(const QString &text);

    Ui::UpdateWidget *ui;
    QByteArray loadedImage;
    QByteArray sentImage;
    bool runActive = false;
};
