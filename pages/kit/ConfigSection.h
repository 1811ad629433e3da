#pragma once
// A settings page's section of the JSON configuration file ("A", "B" or "C"), both ways.

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <optional>

namespace ConfigSection {

// The section key of the whole file text, when the text is a JSON object holding that key as an
// object; nothing otherwise (not JSON, not an object, no such section, section not an object).
std::optional<QJsonObject> Read(const QString &fileText, const QString &key);

// The section as the indented JSON text that a page hands to ConfigHandOver.
QByteArray Text(const QJsonObject &section);

} // namespace ConfigSection
