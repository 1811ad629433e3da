#pragma once
// The connection-settings dialog: serial port, UART settings, the adapter's CAN bit rate and the
// adapter-only port filter. Built once by the adapter facade and shown modally on request.

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QPushButton;
class QStringListModel;

namespace Ui {
class SerialInfoDialog;
}

class SerialInfoDialog : public QDialog
{
    Q_OBJECT
public:
    explicit SerialInfoDialog(QWidget *parent = nullptr);
    ~SerialInfoDialog() override;

    // Fills and wires the form; called once, by the facade.
    void InitWidget();

    // The CAN bit-rate entry to preselect for a stored code: its two-digit upper-case hex text
    // "00".."04" picks that entry, anything else "250K BPS".
    static int CanBaudIndexForCode(const QByteArray &code);

    // The row of the port list that stands for a port: the same name, or the name whose device path
    // it is (QSerialPort opens a bare name under "/dev/"); -1 when the port is not listed.
    static int IndexOfPort(const QStringList &list, const QString &port);

signals:
    void PostConnectPermission(QString name);

public slots:
    void GetAvailableComNameList(QStringList comList);
    void ApplyBtnClicked(bool clicked);
    void CancelBtnClicked(bool clicked);
    void CheckQUVEClicked(bool clicked);

protected:
    // Every showing starts at the port in use, so that Apply without looking keeps it.
    void showEvent(QShowEvent *event) override;

private:
    // Selects the port in use (chosen, else the one "serial.dat" names) when it is listed; else
    // keeps the selection, or takes the first entry when there is none.
    void SelectPortInUse();

    QStringListModel *comNameModel = nullptr;
    QComboBox *comNameBox = nullptr;
    QComboBox *baudRateBox = nullptr;
    QComboBox *dataByteBox = nullptr;
    QComboBox *checkBox = nullptr;
    QComboBox *stopBox = nullptr;
    QComboBox *controlBox = nullptr;
    QComboBox *dongleBaudRateBox = nullptr;
    QPushButton *applyButton = nullptr;
    QPushButton *cancelButton = nullptr;
    QCheckBox *checkQUVE = nullptr;
    Ui::SerialInfoDialog *ui;
};
