#pragma once
// LineEditLimit: a line edit with an integer or decimal range whose validity is its
// style sheet: exactly "background-color: rgb(255, 0, 0)" is invalid, the empty style sheet valid.
// The text "not support" disables the edit and leaves it plain.
//
// Decimal ranges are read in the C locale whatever the system locale (the text is converted with
// QString::toDouble, and the validator that governs typing uses the C locale too, so a German
// desktop accepts "0.7"); "nan" and "inf" are invalid. A new limit replaces the validator that an
// earlier limit installed.

#include <QLineEdit>
#include <QPointer>

class QValidator;

class LineEditLimit : public QLineEdit
{
    Q_OBJECT
public:
    static const QString RedStyle;   // "background-color: rgb(255, 0, 0)"
    static const QString GreenStyle; // "background-color: rgb(0, 255, 0)"
    static const QString NotSupportText; // "not support"

    enum Mode : qint32 { NoRange = -1, IntegerRange = 0, DecimalRange = 1 };

    explicit LineEditLimit(QWidget *parent = nullptr);

    void SetIntLimit(const int &min, const int &max, bool allowEmpty);
    void SetDoubleLimit(const double &min, const double &max, const int &decimals);

    // 0 red, 1 green, 2 anything else.
    int LimitState() const;

    qint32 GetMode() const { return mode; }

public slots:
    void TextEditResult(QString text);

private:
    void InstallValidator(QValidator *validator);

    qint32 mode = NoRange;
    qint32 intMax = 0;
    qint32 intMin = 0;
    double doubleMax = 0.0;
    double doubleMin = 0.0;
    bool allowEmpty = false;
    QPointer<QValidator> ownValidator; // the validator that the last limit installed
};
