// "config.cnf", the driving-current preset file: its lines, the preset they name, and the rewrite
// when the user picks a preset.
//
// Invariants: a preset read is 1, 3 or 5; after the rewrite for any preset the file names exactly
// that preset, and every line without "iPH" is still there, in its order. The file is text in the
// system's encoding (UTF-8 here); a file in UTF-16 or UTF-32 with a byte-order mark is read as such
// and rewritten in the system's encoding, so a line that encoding cannot hold as it is comes back
// changed: those lines are counted, not compared.

#include "ConfigCnf.h"
#include "FuzzSupport.h"

#include <QTextCodec>

namespace {
QStringList OtherLines(const QStringList &lines)
{
    QStringList out;
    for (const QString &line : lines)
        if (!line.contains(QLatin1String(ConfigCnf::PresetKey)))
            out << line;
    return out;
}

// A line the system's encoding holds as it is: written alone, it reads back the same.
bool Representable(const QString &line)
{
    return !line.startsWith(QChar(0xFEFF))
        && ConfigCnf::LinesOf(QTextCodec::codecForLocale()->fromUnicode(line)) == QStringList{line};
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::EnsureApplication();
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    const QStringList lines = ConfigCnf::LinesOf(bytes);
    const std::optional<int> preset = ConfigCnf::PresetFromLines(lines);
    FUZZ_CHECK(!preset || *preset == 1 || *preset == 3 || *preset == 5, QStringLiteral("preset %1").arg(*preset));

    const QStringList kept = OtherLines(lines);
    for (const int amperes : {1, 3, 5}) {
        const QByteArray written = ConfigCnf::PresetText(amperes, lines);
        const QStringList after = ConfigCnf::LinesOf(written);
        FUZZ_CHECK(ConfigCnf::PresetFromLines(after) == amperes, QStringLiteral("rewritten for %1").arg(amperes));
        const QStringList keptAfter = OtherLines(after);
        FUZZ_CHECK(keptAfter.size() == kept.size(), QStringLiteral("rewriting for %1 changed the number of other lines").arg(amperes));
        for (int i = 0; i < kept.size(); ++i)
            if (Representable(kept[i]))
                FUZZ_CHECK(keptAfter[i] == kept[i], QStringLiteral("rewriting for %1 changed line \"%2\"").arg(amperes).arg(kept[i]));
    }
    return 0;
}
