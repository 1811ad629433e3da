// The JSON configuration file's frame: the bytes of a chosen file as the load reads them, the check
// that makes it a configuration file, each page's section, and the rewrite with the "Ex" section.
//
// Invariants: a text that is a configuration file gives each page its section exactly when the
// section is an object, and nothing otherwise; the rewrite with "Ex" keeps every other section and
// reads back as the text written; a text that is no configuration file gives no page anything.

#include "ConfigSection.h"
#include "FuzzSupport.h"
#include "JsonHandle.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>

namespace {
QByteArray Text(const QJsonValue &value)
{
    return QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::EnsureApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The load opens the file as text and decodes it as UTF-8.
    QBuffer file;
    file.setData(reinterpret_cast<const char *>(data), int(size));
    file.open(QIODevice::ReadOnly | QIODevice::Text);
    const QString text = QString::fromUtf8(file.readAll());

    const std::optional<QJsonObject> root = JsonHandle::RootOf(text.toUtf8());
    for (const char *key : {"A", "B", "C"}) {
        const QString k = QLatin1String(key);
        const std::optional<QJsonObject> section = ConfigSection::Read(text, k);
        if (!root) {
            FUZZ_CHECK(!section, QStringLiteral("section %1 of a text that is no configuration file").arg(k));
            continue;
        }
        FUZZ_CHECK(section.has_value() == root->value(k).isObject(), QStringLiteral("section %1 found %2").arg(k).arg(section.has_value()));
        if (section) {
            FUZZ_CHECK(*section == root->value(k).toObject(), QStringLiteral("section %1 differs").arg(k));
            // What a page hands back to the window reads as the same object.
            FUZZ_CHECK(JsonHandle::RootOf(ConfigSection::Text(*section)) == *section, QStringLiteral("section %1 hand-over").arg(k));
        }
    }
    if (!root)
        return 0;

    QJsonObject rewritten = *root;
    rewritten.insert(QStringLiteral("Ex"), QJsonObject{{QStringLiteral("MOPCL"), 7}});
    const QByteArray written = QJsonDocument(rewritten).toJson(QJsonDocument::Indented);
    const std::optional<QJsonObject> reread = JsonHandle::RootOf(written);
    FUZZ_CHECK(reread.has_value(), QStringLiteral("the rewritten file is no configuration file"));
    // Compared as written: Qt keeps an integer beyond 2^53 exactly but writes it as the nearest
    // double, so the text, not the value, is what a rewrite must keep.
    FUZZ_CHECK(QJsonDocument(*reread).toJson(QJsonDocument::Indented) == written,
               QStringLiteral("the rewritten file does not read back as written"));
    FUZZ_CHECK(reread->value(QStringLiteral("Ex")).toObject().value(QStringLiteral("MOPCL")).toInt() == 7,
               QStringLiteral("the rewrite lost its own section"));
    for (auto it = root->constBegin(); it != root->constEnd(); ++it)
        if (it.key() != QLatin1String("Ex"))
            FUZZ_CHECK(Text(reread->value(it.key())) == Text(it.value()), QStringLiteral("section \"%1\" changed by the rewrite").arg(it.key()));
    return 0;
}
