/*
 * Reads the installation's ini file into checked, typed values and hands out copies of them. Load
 * takes each entry of one table through the parser for its form, collects the results in locals
 * and then replaces the shared state under the lock. A malformed value is reported and left out,
 * so the getters treat it like a missing one. Getters answer with nothing or a default until a
 * Load has supplied the key.
 */
#include "InstallSettings.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>

// Ties each key to its form. The width counts characters for Ascii, decoded bytes for Hex and
// codes for KeySequence; the other forms do not read it. A new key is not loaded until it has a
// row here.
const QVector<InstallSettings::Entry> &InstallSettings::Entries()
{
    using F = Form;
    static const QVector<Entry> table = {
        {Setting::UnlockCode, F::Ascii, 6},
        {Setting::RootCode, F::Ascii, 6},
        {Setting::WakeGuard, F::Hex, 4},
        {Setting::ShutDownGuard, F::Hex, 4},
        {Setting::LockGuard, F::Hex, 4},
        {Setting::ClearGuard, F::Hex, 1},
        {Setting::ErrorMemoryGuard, F::Hex, 1},
        {Setting::DriveGuard, F::Hex, 4},
        {Setting::DefaultsGuard, F::Hex, 4},
        {Setting::AutolearnGuard, F::Hex, 4},
        {Setting::ShipModeGuard, F::Ascii, 4},
        {Setting::TestGuard, F::Hex, 1},
        {Setting::MakerTag, F::Ascii, 4},
        {Setting::JumpTag, F::Ascii, 8},
        {Setting::EnterGuard, F::Hex, 4},
        {Setting::VelkJumpGuard, F::Hex, 4},
        {Setting::DisplayStartMarker, F::Hex, 8},
        {Setting::DisplayEndMarker, F::Hex, 8},
        {Setting::DirectMarker, F::Hex, 1},
        {Setting::IqTag, F::Ascii, 4},
        {Setting::ServiceGuardA, F::Hex, 1},
        {Setting::ServiceGuardB, F::Hex, 1},
        {Setting::AssistMarker, F::Hex, 1},
        {Setting::WriteGuard, F::Hex, 1},
        {Setting::MotorWriteGuard, F::Hex, 1},
        {Setting::SocWriteGuard, F::Hex, 1},
        {Setting::RemainingWriteGuard, F::Hex, 1},
        {Setting::FilterRatioWriteGuard, F::Hex, 1},
        {Setting::KeySequence, F::KeySequence, 10},
        {Setting::ReportRecipient, F::Email, 0},
        {Setting::PublicKeyFile, F::File, 0},
        {Setting::PrivateKeyFile, F::File, 0},
        {Setting::UserLevel, F::Int, 0},
        {Setting::DebugLevel, F::Int, 0},
        {Setting::ExtraPorts, F::PortList, 0},
    };
    return table;
}

InstallSettings &InstallSettings::Instance()
{
    static InstallSettings settings;
    return settings;
}

QString InstallSettings::DefaultPath()
{
    // A non-empty environment variable wins; otherwise the file is looked for beside the
    // executable, which needs the application object to exist already.
    const QByteArray env = qgetenv("TORVANE_INI");
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("torvane.ini"));
}

namespace {

// QSettings splits unquoted values at commas; put them back together.
QString rawText(const QVariant &v)
{
    if (v.type() == QVariant::StringList)
        return v.toStringList().join(QLatin1Char(','));
    return v.toString();
}

std::optional<QByteArray> parseAscii(const QString &text, int width)
{
    const QByteArray bytes = text.toLatin1();
    // The length must match exactly: a width of 4 refuses both three and five characters, and
    // spaces count.
    if (bytes.size() != width || text.size() != width)
        return std::nullopt;
    for (char c : bytes)
        if (quint8(c) < 0x20 || quint8(c) > 0x7E)
            return std::nullopt;
    return bytes;
}

std::optional<QByteArray> parseHex(const QString &text, int width)
{
    QString digits = text;
    digits.remove(QLatin1Char(' '));
    // The prefix is accepted for single bytes only: "0x5A" becomes "5A", while a wider value with
    // a prefix fails the check below. Spaces between digits are fine at any width.
    if (digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) && width == 1)
        digits = digits.mid(2);
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]*$"));
    // The check has to come before fromHex, which skips invalid characters instead of failing.
    if (digits.size() != width * 2 || !hex.match(digits).hasMatch())
        return std::nullopt;
    return QByteArray::fromHex(digits.toLatin1());
}

std::optional<QList<int>> parseKeys(const QVariant &v, int count)
{
    // An unquoted comma list arrives from QSettings as a string list, a quoted one as a single
    // string; both end up as the same parts.
    QStringList parts = v.type() == QVariant::StringList ? v.toStringList()
                                                         : v.toString().split(QLatin1Char(','));
    QList<int> keys;
    for (QString p : parts) {
        p = p.trimmed();
        bool ok = false;
        const qlonglong k = p.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)
            ? p.mid(2).toLongLong(&ok, 16)
            : p.toLongLong(&ok, 10);
        // One bad code refuses the whole sequence. The value is parsed as 64-bit so that anything
        // above the int maximum is caught here before the cast; "0x41" and "65" both give 65.
        if (!ok || k <= 0 || k > 0x7FFFFFFF)
            return std::nullopt;
        keys.append(int(k));
    }
    if (keys.size() != count)
        return std::nullopt;
    return keys;
}

std::optional<QString> parseEmail(const QString &text)
{
    // Plain addresses only: nothing that could add headers or parameters to a mailto link.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9._+-]+@[A-Za-z0-9-]+(\\.[A-Za-z0-9-]+)+$"));
    const QString t = text.trimmed();
    if (!re.match(t).hasMatch())
        return std::nullopt;
    return t;
}

QList<ExtraPort> parsePorts(const QVariant &v)
{
    const QStringList parts = v.type() == QVariant::StringList ? v.toStringList()
                                                               : v.toString().split(QLatin1Char(','));
    QList<ExtraPort> ports;
    for (const QString &raw : parts) {
        const QString p = raw.trimmed();
        if (p.isEmpty())
            continue;
        // The last colon separates the two fields: "COM7:Bench" gives "COM7" and "Bench", and
        // "a:b:c" gives "a:b" and "c". Without a colon the second field stays empty.
        const int colon = p.lastIndexOf(QLatin1Char(':'));
        if (colon < 0)
            ports.append({p, QString()});
        else
            ports.append({p.left(colon).trimmed(), p.mid(colon + 1).trimmed()});
    }
    return ports;
}

} // namespace

void InstallSettings::Load(const QString &file)
{
    QHash<QString, QVariant> parsed;
    QList<ExtraPort> ports;
    std::optional<QList<int>> keys;
    // Relative paths in File entries are resolved against the ini file's own folder, not the
    // working directory.
    const QString baseDir = QFileInfo(file).absolutePath();
    // When the file does not exist the locals stay empty and still replace the old state below, so
    // values from an earlier Load are dropped.
    if (QFileInfo::exists(file)) {
        QSettings ini(file, QSettings::IniFormat);
        for (const Entry &e : Entries()) {
            const QVariant v = ini.value(QString::fromLatin1(e.key));
            // An absent key is skipped without a message here; Require reports it when the value
            // is asked for.
            if (!v.isValid())
                continue;
            const QString text = rawText(v);
            switch (e.form) {
            case Form::Ascii:
                if (auto b = parseAscii(text, e.width))
                    parsed.insert(e.key, *b);
                break;
            case Form::Hex:
                if (auto b = parseHex(text, e.width))
                    parsed.insert(e.key, *b);
                break;
            case Form::KeySequence:
                // The codes themselves go to keySequence. The map gets only a marker, so that the
                // malformed check after the switch finds the key.
                if ((keys = parseKeys(v, e.width)))
                    parsed.insert(e.key, QVariant(true));   // present
                break;
            case Form::Email:
                if (auto m = parseEmail(text))
                    parsed.insert(e.key, *m);
                break;
            case Form::File:
                // Only an empty path is refused; whether the file exists is not checked here.
                if (!text.trimmed().isEmpty())
                    parsed.insert(e.key, QDir(baseDir).absoluteFilePath(text.trimmed()));
                break;
            case Form::Int: {
                bool ok = false;
                const int n = text.trimmed().toInt(&ok);
                if (ok)
                    parsed.insert(e.key, n);
                break;
            }
            case Form::PortList:
                ports = parsePorts(v);
                parsed.insert(e.key, QVariant(true));   // present
                break;
            }
            // Reached only for keys present in the file, so a key not in the map at this point
            // means its parser refused the value.
            if (!parsed.contains(e.key))
                qWarning().noquote() << QStringLiteral("Installation setting \"%1\" in %2 is malformed and is ignored.")
                                            .arg(QLatin1String(e.key), file);
        }
    }
    // Reading and parsing run without the lock. The swap happens in one hold, so a getter sees
    // either the old set or the new one, never a mix.
    QMutexLocker l(&lock);
    path = file;
    values = parsed;
    extraPorts = ports;
    keySequence = keys;
    // Keys still missing after this Load are reported once more.
    warned.clear();
}

QString InstallSettings::Path() const
{
    QMutexLocker l(&lock);
    return path;
}

std::optional<QByteArray> InstallSettings::Bytes(const char *key) const
{
    QMutexLocker l(&lock);
    const auto it = values.constFind(QLatin1String(key));
    // Ascii and Hex entries are stored as byte arrays; a key of another form gives nothing here,
    // even when present.
    if (it == values.constEnd() || it->type() != QVariant::ByteArray)
        return std::nullopt;
    return it->toByteArray();
}

std::optional<QByteArray> InstallSettings::Require(const char *key) const
{
    auto v = Bytes(key);
    if (!v) {
        // Bytes has already released the lock, so it can be taken again here. The set limits the
        // warning to one per key between Loads.
        QMutexLocker l(&lock);
        if (!warned.contains(QLatin1String(key))) {
            warned.insert(QLatin1String(key));
            // MissingMessage calls Path, which takes this same lock, so it must be released first.
            l.unlock();
            qWarning().noquote() << MissingMessage(key);
        }
    }
    return v;
}

std::optional<QList<int>> InstallSettings::KeySequenceCodes() const
{
    QMutexLocker l(&lock);
    return keySequence;
}

std::optional<QString> InstallSettings::Text(const char *key) const
{
    QMutexLocker l(&lock);
    const auto it = values.constFind(QLatin1String(key));
    // Email and File entries are the ones stored as strings.
    if (it == values.constEnd() || it->type() != QVariant::String)
        return std::nullopt;
    return it->toString();
}

int InstallSettings::UserLevel() const
{
    QMutexLocker l(&lock);
    // Level 1 stands in when the key is absent or was malformed.
    return values.value(QLatin1String(Setting::UserLevel), 1).toInt();
}

int InstallSettings::DebugLevel() const
{
    QMutexLocker l(&lock);
    return values.value(QLatin1String(Setting::DebugLevel), -1).toInt();
}

QList<ExtraPort> InstallSettings::ExtraPorts() const
{
    QMutexLocker l(&lock);
    return extraPorts;
}

QString InstallSettings::MissingMessage(const char *key, const QString &leftOut) const
{
    // Before a Load has set the path, the message names the default file instead. leftOut ends the
    // sentence and says what is skipped for lack of the setting.
    return QStringLiteral("The installation setting \"%1\" is missing or malformed in %2; %3.")
        .arg(QLatin1String(key), Path().isEmpty() ? QStringLiteral("torvane.ini") : Path(), leftOut);
}
