/*
 * Keeps one ampere preset as a key=value line in a text file. Reading splits the file into lines
 * and picks the preset out of them; writing reads the same lines, swaps in the new preset and
 * hands the whole text to AtomicFile, so the other lines survive. An absent optional means the
 * file could not be opened or no valid preset was found.
 */
#include "ConfigCnf.h"

#include "AtomicFile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace ConfigCnf {

namespace {

QByteArray EncodeText(const QString &text)
{
    QByteArray bytes;
    QTextStream out(&bytes, QIODevice::WriteOnly);
    out << text;
    // The stream buffers its output, so it is flushed before the bytes are returned.
    out.flush();
    return bytes;
}

QString WithoutBlanks(const QString &text)
{
    QString out;
    for (const QChar c : text)
        if (!c.isSpace())
            out.append(c);
    return out;
}

} // namespace

QString DefaultPath()
{
    return QDir::currentPath() + QLatin1Char('/') + QLatin1String(FileName);
}

// The last valid value wins, and an invalid one leaves an earlier one standing: values 3 then 4
// give 3. The key must match exactly, while blanks in the value are dropped.
std::optional<int> PresetFromLines(const QStringList &lines)
{
    std::optional<int> preset;
    for (const QString &line : lines) {
        const QStringList parts = line.split(QLatin1Char('='), Qt::KeepEmptyParts);
        // A line without '=' yields one part and is skipped.
        for (int i = 0; i + 1 < parts.size(); ++i) {
            if (parts.at(i) != QLatin1String(PresetKey))
                continue;
            const QString value = WithoutBlanks(parts.at(i + 1));
            if (value == QLatin1String("1") || value == QLatin1String("3") || value == QLatin1String("5"))
                preset = value.toInt();
        }
    }
    return preset;
}

namespace {
QStringList LinesFrom(QIODevice &device)
{
    QTextStream in(&device);
    QStringList lines;
    while (!in.atEnd())
        lines.append(in.readLine());
    return lines;
}
} // namespace

// An empty file gives an empty list, not nullopt; WritePreset relies on the difference.
std::optional<QStringList> ReadLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    return LinesFrom(file);
}

QStringList LinesOf(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly | QIODevice::Text);
    return LinesFrom(buffer);
}

std::optional<int> ReadPreset(const QString &path)
{
    const std::optional<QStringList> lines = ReadLines(path);
    if (!lines)
        return std::nullopt;
    return PresetFromLines(*lines);
}

bool EnsureExists(const QString &path)
{
    if (QFileInfo::exists(path))
        return true;
    return AtomicFile::Write(path, EncodeText(QLatin1String(InitialContent)));
}

bool WritePreset(int amperes, const QString &path, QString *error)
{
    const std::optional<QStringList> read = ReadLines(path);
    // A file that exists but cannot be read is not replaced by a single line.
    if (!read && QFileInfo::exists(path)) {
        if (error)
            *error = QStringLiteral("the file cannot be read");
        return false;
    }
    return AtomicFile::Write(path, PresetText(amperes, read), error);
}

// With nullopt the result is the preset line alone.
QByteArray PresetText(int amperes, const std::optional<QStringList> &read)
{
    const QString presetLine = QLatin1String(PresetKey) + QLatin1Char('=') + QString::number(amperes);
    QStringList lines = read.value_or(QStringList());
    bool replaced = false;
    for (QString &line : lines) {
        // Matches the key anywhere in a line, more loosely than PresetFromLines, and rewrites
        // every such line, so no older duplicate can win on reading.
        if (line.contains(QLatin1String(PresetKey))) {
            line = presetLine;
            replaced = true;
        }
    }
    if (!replaced)
        lines.append(presetLine);
    QString text;
    for (const QString &line : qAsConst(lines))
        text += line + QLatin1Char('\n');
    return EncodeText(text);
}

} // namespace ConfigCnf
