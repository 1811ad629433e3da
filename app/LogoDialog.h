#pragma once
// LogoDialog: the splash that shows the product logo while the start-up sequence
// fades it in and out; it closes itself when the sequence's group finishes.

#include <QDialog>

class QSequentialAnimationGroup;

namespace Ui { class LogoDialog; }

class LogoDialog : public QDialog
{
    Q_OBJECT
public:
    // Without a group the dialog never closes by itself.
    explicit LogoDialog(QWidget *parent = nullptr, QSequentialAnimationGroup *group = nullptr);
    ~LogoDialog() override;

public slots:
    void AnimationFinished();

private:
    Ui::LogoDialog *ui;
};
