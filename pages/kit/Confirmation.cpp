/*
 * Wraps message text in a font tag and starts the warning sound before the box's modal run blocks
 * the caller.
 */
#include "Confirmation.h"

#include "Seams.h"

#include <QMessageBox>

namespace Confirmation {

QString Text(const QString &text) { return QStringLiteral("<font size=3>") + text + QStringLiteral("</font>"); }

QAbstractButton *Run(QMessageBox &box)
{
    Seams::PlayWarningSound(Seams::WarningSoundPath());
    return Seams::RunMessageBox(box);
}

} // namespace Confirmation
