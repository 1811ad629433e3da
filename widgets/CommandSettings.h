#pragma once
// Which installation settings a command needs before it may be sent, and telling the user when one
// is missing. The catalogue's frame of a command that needs an absent guard or access code is
// empty, so nothing would go out silently; the senders of the main window and the hidden-functions
// dialog check first and name the missing setting in an "Error" box instead.

#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

namespace CommandSettings {

// The first installation setting that the catalogue's frame of the command needs and that is
// absent; nullptr when none is (or the name is not in the catalogue). A "-BRAVIK" suffix is ignored.
const char *MissingFor(const QString &commandName);

// The first of commands' settings and of the further keys that is absent, or nullptr.
const char *FirstMissing(const QStringList &commands, const QList<const char *> &keys = {});

// When a setting is missing: shows the "Error" box naming it and returns false. True otherwise.
bool Confirm(QWidget *parent, const QStringList &commands, const QList<const char *> &keys = {});

// The "Error" box for one missing setting; leftOut says what was not sent for it when the rest of
// the work went ahead.
void ReportMissing(QWidget *parent, const char *key, const QString &leftOut = QString());

} // namespace CommandSettings
