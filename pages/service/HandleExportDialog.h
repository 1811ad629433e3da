#pragma once
// HandleExportDialog: the small frameless progress dialog of the battery fault-log export: the
// state ("Handle Export!", "Export data!") above "records received / records announced".

#include <QDialog>

namespace Ui { class HandleExportDialog; }

class HandleExportDialog : public QDialog
{
    Q_OBJECT
public:
    explicit HandleExportDialog(QWidget *parent = nullptr);
    ~HandleExportDialog() override;

public slots:
    void timeout();
    void GetCurrentState(QString state);
    void GetFaultNumber(int num);
    void GetCurrentFaultIndex(int index);

private:
    Ui::HandleExportDialog *ui;
};
