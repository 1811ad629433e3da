/*
 * Judges the text against the current limit at each change and records the verdict as the style
 * sheet, which LimitState reads back. Setting a limit stores its bounds, installs a matching
 * validator and turns the edit red; the text already present is not judged until it next changes.
 */
#include "LineEditLimit.h"

#include <QDoubleValidator>
#include <QIntValidator>
#include <QLocale>
#include <cmath>

const QString LineEditLimit::RedStyle = QStringLiteral("background-color: rgb(255, 0, 0)");
const QString LineEditLimit::GreenStyle = QStringLiteral("background-color: rgb(0, 255, 0)");
const QString LineEditLimit::NotSupportText = QStringLiteral("not support");

LineEditLimit::LineEditLimit(QWidget *parent)
    : QLineEdit(parent)
{
    // First connection to textChanged: later connections see the updated style sheet.
    connect(this, &QLineEdit::textChanged, this, &LineEditLimit::TextEditResult);
}

void LineEditLimit::InstallValidator(QValidator *validator)
{
    // Without this the validator would follow the system locale while TextEditResult parses in the
    // C locale, and the two could disagree on the decimal point.
    validator->setLocale(QLocale::c());
    QValidator *old = ownValidator;
    setValidator(validator);
    ownValidator = validator;
    // Deleted only after the new validator is in place, so the edit never points at a deleted one.
    delete old;
}

void LineEditLimit::SetIntLimit(const int &min, const int &max, bool allowEmptyText)
{
    setStyleSheet(RedStyle);
    mode = IntegerRange;
    intMax = max;
    intMin = min;
    allowEmpty = allowEmptyText;
    InstallValidator(new QIntValidator(min, max, this));
}

void LineEditLimit::SetDoubleLimit(const double &min, const double &max, const int &decimals)
{
    setStyleSheet(RedStyle);
    mode = DecimalRange;
    doubleMax = max;
    doubleMin = min;
    InstallValidator(new QDoubleValidator(min, max, decimals, this));
}

int LineEditLimit::LimitState() const
{
    // Compares the whole sheet, so the plain valid state gives 2, not 1.
    const QString sheet = styleSheet();
    if (sheet == RedStyle)
        return 0;
    if (sheet == GreenStyle)
        return 1;
    return 2;
}

void LineEditLimit::TextEditResult(QString text)
{
    // 1. Range step.
    if (mode == IntegerRange) {
        bool ok = false;
        const int value = text.toInt(&ok, 10);
        // With limits 1 to 10, "7" clears the sheet, while "12" and "abc" turn it red. Later steps
        // may override this verdict.
        setStyleSheet(!ok || value < intMin || value > intMax ? RedStyle : QString());
    } else if (mode == DecimalRange) {
        bool ok = false;
        const double value = text.toDouble(&ok); // always the C locale
        // NaN compares false with both bounds and would pass them, hence the isfinite test.
        const bool inRange = ok && std::isfinite(value) && !(value < doubleMin) && !(value > doubleMax);
        setStyleSheet(inRange ? QString() : RedStyle);
    }

    // 2. Empty step.
    if (text.isEmpty())
        setStyleSheet(allowEmpty ? QString() : RedStyle);

    // 3. Support step.
    if (text == NotSupportText) {
        setEnabled(false);
        // Clears the red that the range step gave this text, as it is not a number.
        setStyleSheet(QString());
    } else {
        setEnabled(true);
    }
}
