#pragma once
// SpecLineEdit: the value field of the dual-controller page. A text written into it while it is
// disabled (itself or through a switched-off area) is cleared at once, so an area that is off never
// shows values of a device that the bike does not have.

#include <QLineEdit>

class SpecLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit SpecLineEdit(QWidget *parent = nullptr);

public slots:
    void textChanged(QString txt);
};
