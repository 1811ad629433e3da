#pragma once
// VersionDialog: the about box. Its version text is also what a saved configuration
// file records as the program's version.

#include <QDialog>
#include <QString>

namespace Ui { class VersionDialog; }

class VersionDialog : public QDialog
{
    Q_OBJECT
public:
    explicit VersionDialog(QWidget *parent = nullptr);
    ~VersionDialog() override;

    QString GetVersionText() const;
    void ShowDialog();

private:
    Ui::VersionDialog *ui;
};
