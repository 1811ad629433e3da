#include "SpecLineEdit.h"

SpecLineEdit::SpecLineEdit(QWidget *parent)
    : QLineEdit(parent)
{
    connect(this, &QLineEdit::textChanged, this, &SpecLineEdit::textChanged);
}

void SpecLineEdit::textChanged(QString)
{
    // Clearing an empty edit emits nothing, so this does not run again.
    if (!isEnabled())
        clear();
}
