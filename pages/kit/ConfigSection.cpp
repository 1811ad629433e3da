/*
 * Cuts one named object out of a JSON text and turns such an object back into indented JSON; the
 * two functions share no state.
 */
#include "ConfigSection.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace ConfigSection {

std::optional<QJsonObject> Read(const QString &fileText, const QString &key)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(fileText.toUtf8(), &error);
    // The parse error is tested first, so malformed text and a top-level array both end as
    // nothing.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonValue section = doc.object().value(key);
    if (!section.isObject())
        return std::nullopt;
    return section.toObject();
}

QByteArray Text(const QJsonObject &section) { return QJsonDocument(section).toJson(QJsonDocument::Indented); }

} // namespace ConfigSection
