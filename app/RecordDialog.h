#pragma once
// RecordDialog: the motor controller's recorded maxima and error counters. It decodes
// every record reply the main window forwards, open or not, and sends nothing.

#include <QByteArray>
#include <QDialog>
#include <QHash>
#include <QString>

class QLineEdit;

namespace Ui { class RecordDialog; }

class RecordDialog : public QDialog
{
    Q_OBJECT
public:
    explicit RecordDialog(QWidget *parent = nullptr);
    ~RecordDialog() override;

    // Keeps the pointers to the 19 value fields; called once, right after construction.
    void InitWidget();

public slots:
    // A main-window record (14 bytes); shorter records and other identifiers change nothing.
    void GetResultByte(QByteArray byte);

private:
    // The 19 value fields by object name.
    QHash<QString, QLineEdit *> fields;
    Ui::RecordDialog *ui;
};
