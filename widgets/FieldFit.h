#pragma once
// Fields that show values the program writes (serial numbers, versions, live values) grow to the
// widest text written into them: a text that needs more room than the field's minimum width raises
// that minimum, so the layout gives the field room for the whole value (or the page scrolls); the
// minimum never shrinks, so the layout does not jump back and forth as values change.

class QLineEdit;
class QString;

namespace FieldFit {

// The width a field needs to show the text whole.
int WidthFor(const QLineEdit *field, const QString &text);

// From now on the field grows with its texts, beginning with the one it holds.
void Follow(QLineEdit *field);

} // namespace FieldFit
