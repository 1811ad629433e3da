#pragma once
// The confirmation before a command that changes the controller (defaults, odometer, auto-learn,
// the service page's tests): a message box without parent whose text is wrapped in
// "<font size=3>" ... "</font>", run after the warning sound "WindowsDing.wav" of the working
// directory has been started. Pages build the box (title, buttons, default) and run it here.

#include <QString>

class QAbstractButton;
class QMessageBox;

namespace Confirmation {

// "<font size=3>" + text + "</font>".
QString Text(const QString &text);

// Plays the warning sound (Seams::PlayWarningSound on Seams::WarningSoundPath), then runs the box
// modally through Seams::RunMessageBox; the button that closed it, or null.
QAbstractButton *Run(QMessageBox &box);

} // namespace Confirmation
