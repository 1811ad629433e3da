#include "FieldFit.h"

#include <QLineEdit>
#include <QStyle>

namespace FieldFit {

int WidthFor(const QLineEdit *field, const QString &text)
{
    const int frame = field->hasFrame() ? field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, field) : 0;
    const QMargins margins = field->textMargins();
    // A line edit keeps 2 pixels on each side of its text, and 1 for the cursor.
    return field->fontMetrics().horizontalAdvance(text) + 2 * frame + 4 + 1 + margins.left() + margins.right();
}

void Follow(QLineEdit *field)
{
    const auto fit = [field] {
        const int needs = WidthFor(field, field->text());
        if (needs > field->minimumWidth())
            field->setMinimumWidth(needs);
    };
    QObject::connect(field, &QLineEdit::textChanged, field, fit);
    fit();
}

} // namespace FieldFit
