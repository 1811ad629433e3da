#pragma once
// JsonHandle: the frame of the JSON configuration file. It keeps the JSON text of each section as
// the main window hands it in, assembles and writes the file, reads a chosen file back as text,
// and rewrites a chosen existing file with the "Ex" section.
//
// The file is UTF-8 JSON whatever the system's locale: one object with the sections "A", "B", "C",
// "Ex" and "Version", each optional. Writes are atomic; a write that fails is reported in an
// "Error" box and leaves the old file as it was. The file dialogs go through Seams.

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <optional>

class JsonHandle : public QObject
{
    Q_OBJECT
public:
    static const QString Filter;        // "Config (*.json)"
    static const QString SaveCaption;   // "Save file"
    static const QString LoadCaption;   // "Load file"

    enum class Result { Written, Cancelled, Failed };

    explicit JsonHandle(QObject *parent = nullptr);

    void SetBasicSettingJson(QByteArray text) { basicSettingText = text; }
    void SetBikeAssistanceJson(QByteArray text) { bikeAssistanceText = text; }
    void SetRidingFeelingJson(QByteArray text) { ridingFeelingText = text; }
    void SetVersionJson(QByteArray text) { versionText = text; }

    // The file's root: each section whose text is a JSON object, under its key.
    QJsonObject BuildRoot() const;

    // Asks for a file name ("Save file") and writes the root there as indented JSON. A name without
    // suffix gets ".json" (replacing such an existing file is asked first).
    Result SaveFile();
    // The path with ".json" added when its file name has no suffix.
    static QString WithJsonSuffix(const QString &path);
    // Asks for a file ("Load file") and returns its whole text, decoded as UTF-8; the empty text
    // when cancelled or unreadable (an unreadable file is reported).
    QString LoadFile();
    // Asks for an existing file ("Save file") and sets its "Ex" section to {"MOPCL": value}; every
    // other section stays as it was. A file that is not a JSON object is reported and left alone.
    Result SaveMOPCL(int value);

    // The write behind SaveFile and SaveMOPCL: atomic, reported in an "Error" box on failure.
    static bool WriteDocument(const QString &path, const QJsonObject &root);

    // The root object of a file's text; nothing when the text is not JSON or not an object, so the
    // file is no configuration file.
    static std::optional<QJsonObject> RootOf(const QByteArray &text);

private:
    QByteArray basicSettingText;
    QByteArray bikeAssistanceText;
    QByteArray ridingFeelingText;
    QByteArray versionText;
};
