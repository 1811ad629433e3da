#pragma once
// ConfigDataDialog: a read-only form for a client code, a SKU and a serial number. The
// main window keeps one; nothing opens it or fills it yet.

#include <QDialog>

class QLineEdit;

namespace Ui { class ConfigDataDialog; }

class ConfigDataDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ConfigDataDialog(QWidget *parent = nullptr);
    ~ConfigDataDialog() override;

    QLineEdit *GetClientCodeEdit() const { return ccEdit; }
    QLineEdit *GetSkuEdit() const { return skuEdit; }
    QLineEdit *GetSerialNumberEdit() const { return snEdit; }

private:
    Ui::ConfigDataDialog *ui;
    QLineEdit *ccEdit = nullptr;
    QLineEdit *skuEdit = nullptr;
    QLineEdit *snEdit = nullptr;
};
