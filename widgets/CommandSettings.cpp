/*
 * Finds the first absent installation setting among those that commands and extra keys need, and
 * reports it. MissingFor walks one command's catalogue items and asks InstallSettings about those
 * that are settings; FirstMissing repeats this over a list, and Confirm turns the result into a
 * yes or no.
 */
#include "CommandSettings.h"

#include "Catalogue.h"
#include "InstallSettings.h"
#include "Seams.h"

namespace CommandSettings {

const char *MissingFor(const QString &commandName)
{
    QString name = commandName;
    if (name.endsWith(QLatin1String("-BRAVIK")))
        name.chop(7);
    const int index = Catalogue::Find(name);
    // A name that is not in the catalogue counts as needing nothing.
    if (index < 0)
        return nullptr;
    const Catalogue::Command &command = Catalogue::At(index);
    for (int i = 0; i < command.itemCount; ++i) {
        const Catalogue::Item &item = command.items[i];
        if (item.type == Catalogue::Item::Setting && !InstallSettings::Instance().Require(item.text))
            return item.text;
    }
    return nullptr;
}

const char *FirstMissing(const QStringList &commands, const QList<const char *> &keys)
{
    // Commands come before keys, so when both lack something the command's setting is the one
    // named.
    for (const QString &command : commands)
        if (const char *key = MissingFor(command))
            return key;
    for (const char *key : keys)
        if (!InstallSettings::Instance().Require(key))
            return key;
    return nullptr;
}

void ReportMissing(QWidget *parent, const char *key, const QString &leftOut)
{
    const InstallSettings &settings = InstallSettings::Instance();
    Seams::Warning(parent, QStringLiteral("Error"),
                   leftOut.isEmpty() ? settings.MissingMessage(key) : settings.MissingMessage(key, leftOut));
}

bool Confirm(QWidget *parent, const QStringList &commands, const QList<const char *> &keys)
{
    // Only the first gap is shown; a second one appears at the next attempt, once the first is
    // filled.
    const char *missing = FirstMissing(commands, keys);
    if (!missing)
        return true;
    ReportMissing(parent, missing);
    return false;
}

} // namespace CommandSettings
