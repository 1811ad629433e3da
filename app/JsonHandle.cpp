/*
 * Turns the stored section texts into one root object and writes it, or edits one section of a
 * file on disk. SaveFile goes through BuildRoot and WriteDocument; SaveMOPCL reads the chosen file
 * instead and ignores the stored texts. LoadFile returns the text without checking that it is
 * JSON. RootOf is the shared test for what counts as a section or a configuration file.
 */
#include "JsonHandle.h"

#include "AtomicFile.h"
#include "Seams.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>
#include <optional>

const QString JsonHandle::Filter = QStringLiteral("Config (*.json)");
const QString JsonHandle::SaveCaption = QStringLiteral("Save file");
const QString JsonHandle::LoadCaption = QStringLiteral("Load file");

namespace {

const QString ErrorTitle = QStringLiteral("Error");

// The whole file, or nothing when it cannot be opened.
std::optional<QByteArray> ReadAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    // An empty file gives an empty array, not nothing, so it is not reported as unreadable.
    return file.readAll();
}

void ReportUnreadable(const QString &path)
{
    Seams::Warning(nullptr, ErrorTitle,
                   QStringLiteral("The file \"%1\" could not be read.").arg(QDir::toNativeSeparators(path)));
}

} // namespace

std::optional<QJsonObject> JsonHandle::RootOf(const QByteArray &text)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    // Valid JSON with another root, such as [1], is refused too. The text {} passes and gives an
    // empty object.
    if (error.error != QJsonParseError::NoError || doc.isNull() || !doc.isObject())
        return std::nullopt;
    return doc.object();
}

JsonHandle::JsonHandle(QObject *parent)
    : QObject(parent)
{
}

QJsonObject JsonHandle::BuildRoot() const
{
    QJsonObject root;
    // The table refers to the members without copying them. A text that RootOf refuses, such as
    // one never set, leaves its key out without a message. "Ex" is not in the table, so saving
    // over a file that has this section drops it.
    const struct {
        const char *key;
        const QByteArray &text;
    } sections[] = {
        {"A", basicSettingText},
        {"B", bikeAssistanceText},
        {"C", ridingFeelingText},
        {"Version", versionText},
    };
    for (const auto &section : sections)
        if (const std::optional<QJsonObject> object = RootOf(section.text))
            root.insert(QLatin1String(section.key), *object);
    return root;
}

bool JsonHandle::WriteDocument(const QString &path, const QJsonObject &root)
{
    QString reason;
    if (AtomicFile::Write(path, QJsonDocument(root).toJson(QJsonDocument::Indented), &reason))
        return true;
    Seams::Warning(nullptr, ErrorTitle,
                   QStringLiteral("The file \"%1\" could not be written (%2). Nothing was saved.")
                       .arg(QDir::toNativeSeparators(path), reason));
    return false;
}

QString JsonHandle::WithJsonSuffix(const QString &path)
{
    // "bike" and "bike." both become "bike.json", while "bike.txt" stays as it is. In "v1.2" the
    // "2" counts as a suffix, so nothing is added there either.
    if (!QFileInfo(path).suffix().isEmpty())
        return path;
    return path + (path.endsWith(QLatin1Char('.')) ? QStringLiteral("json") : QStringLiteral(".json"));
}

JsonHandle::Result JsonHandle::SaveFile()
{
    // Built before the dialog opens, so the file holds the sections as they were when the call
    // began.
    const QJsonObject root = BuildRoot();
    const QString chosen = Seams::GetSaveFileName(nullptr, SaveCaption, QDir::currentPath(), Filter);
    if (chosen.isEmpty())
        return Result::Cancelled;
    // The Linux dialog adds no suffix: a name typed without one would be saved so, and the load
    // dialog's filter would then hide it. The dialog asked about replacing only the name as typed.
    const QString path = WithJsonSuffix(chosen);
    // Asks only when the suffix changed the name: typing "bike" beside an existing bike.json leads
    // here, typing "bike.json" does not.
    if (path != chosen && QFileInfo::exists(path)
        && Seams::Question(nullptr, SaveCaption,
                           QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(QFileInfo(path).fileName()))
            != QMessageBox::Yes)
        return Result::Cancelled;
    return WriteDocument(path, root) ? Result::Written : Result::Failed;
}

QString JsonHandle::LoadFile()
{
    const QString path = Seams::GetOpenFileName(nullptr, LoadCaption, QDir::currentPath(), Filter);
    if (path.isEmpty())
        return QString();
    const std::optional<QByteArray> bytes = ReadAll(path);
    if (!bytes) {
        ReportUnreadable(path);
        return QString();
    }
    return QString::fromUtf8(*bytes);
}

// Uses the open dialog under the save caption because the file must already exist: its other
// sections are read and written back.
JsonHandle::Result JsonHandle::SaveMOPCL(int value)
{
    const QString path = Seams::GetOpenFileName(nullptr, SaveCaption, QDir::currentPath(), Filter);
    if (path.isEmpty())
        return Result::Cancelled;
    const std::optional<QByteArray> bytes = ReadAll(path);
    if (!bytes) {
        ReportUnreadable(path);
        return Result::Failed;
    }
    std::optional<QJsonObject> root = RootOf(*bytes);
    if (!root) {
        Seams::Warning(nullptr, ErrorTitle,
                       QStringLiteral("The file \"%1\" is not a configuration file; it was left as it was.")
                           .arg(QDir::toNativeSeparators(path)));
        return Result::Failed;
    }
    // Replaces the whole section, so other keys inside an older "Ex" are lost. With value 5 it
    // becomes {"MOPCL": 5}.
    root->insert(QStringLiteral("Ex"), QJsonObject{{QStringLiteral("MOPCL"), value}});
    return WriteDocument(path, *root) ? Result::Written : Result::Failed;
}
