/*
 * Puts together the lines of a test's installation file, writes and loads them, and makes the RSA
 * key files they name. The full list of settings loses the lines a test wants missing, then gains
 * a user level and perhaps a port before it is written. The key files are a separate step through
 * the openssl tool, because loading the lines does not create them.
 */
#include "InstallationFile.h"

#include "InstallSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace testsupport {

QStringList AllSettings()
{
    // Each key belongs to the last section line above it, so a key moved across a section line
    // changes its full name.
    return {
        "[access]", "root_code=1234#5", "unlock_code=654321",
        "[guards]", "clear=C1", "error_memory=E1", "drive=D1 D2 D3 D4", "defaults=DF DE DD DC",
        "wake=A1 A2 A3 A4", "shutdown=B1 B2 B3 B4", "lock=C1 C2 C3 C4", "ship_mode=SHIP",
        "maker_tag=TAGT", "jump_tag=TAGTAG12", "enter=E1 E2 E3 E4", "velk_jump=F1 F2 F3 F4",
        "direct_marker=5A", "iq_tag=IQTG", "service_a=AA", "service_b=BB",
        "autolearn=A5 A6 A7 A8", "test=7E", "assist_marker=76",
        "write_general=71", "write_motor=72", "write_soc=73", "write_remaining=74", "write_filter_ratio=75",
        "display_start=11 12 13 14 15 16 17 18", "display_end=21 22 23 24 25 26 27 28",
        "[hidden]", "key_sequence=65,66,67,68,69,70,71,72,73,74",
        "[report]", "recipient=service@example.invalid",
        "[rsa]", "public_key=keys/public.pem", "private_key=keys/private.pem",
    };
}

QStringList SettingsWithout(const QStringList &keys)
{
    QStringList shortKeys;
    // Takes what follows the last slash: "guards/clear" becomes "clear", and a name without a
    // slash stays whole.
    for (const QString &k : keys)
        shortKeys << k.section(QLatin1Char('/'), -1);
    QStringList out;
    for (const QString &line : AllSettings()) {
        bool drop = false;
        // The '=' makes the name match whole: "write" drops nothing, though five keys begin with
        // it. Section lines start with '[' and stay, even when emptied.
        for (const QString &k : shortKeys)
            drop = drop || line.startsWith(k + QLatin1Char('='));
        if (!drop)
            out << line;
    }
    return out;
}

QStringList SettingsWithout(const QString &key) { return SettingsWithout(QStringList{key}); }
QStringList SettingsWithout(const char *key) { return SettingsWithout(QStringList{QString::fromLatin1(key)}); }

QStringList Installation(int level, const QString &port, const QStringList &without)
{
    QStringList lines = SettingsWithout(without);
    // The list ends inside [rsa], so whatever is appended needs its own section line first.
    lines << "[app]" << QString("user_level=%1").arg(level);
    if (!port.isEmpty())
        lines << "[ports]" << "extra=" + port + ":SIM00001";
    return lines;
}

bool LoadSettings(const QString &path, const QStringList &lines)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    f.write(lines.join(QLatin1Char('\n')).toUtf8() + '\n');
    // Closing flushes the buffered text; Load opens the file by its path and could otherwise find
    // it incomplete.
    f.close();
    InstallSettings::Instance().Load(path);
    return true;
}

bool MakeKeyPair(const QString &privatePath, const QString &publicPath, int bits)
{
    auto run = [](const QStringList &args) {
        QProcess p;
        p.start(QStringLiteral("openssl"), args);
        // An exit code means something only after a normal exit, so both are checked; a tool that
        // cannot be started fails at the wait.
        return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    };
    // The program refuses a private key that others can read.
    return run({"genrsa", "-traditional", "-out", privatePath, QString::number(bits)})
        && run({"rsa", "-in", privatePath, "-pubout", "-out", publicPath})
        && QFile::setPermissions(privatePath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

bool WriteKeyPair(const QString &iniPath)
{
    const QDir dir(QFileInfo(iniPath).absolutePath());
    // mkpath also succeeds when the folder is already there.
    if (!dir.mkpath(QStringLiteral("keys")))
        return false;
    // The firmware image format needs a 1024-bit pair (112-byte slices, 128-byte blocks).
    return MakeKeyPair(dir.filePath(QStringLiteral("keys/private.pem")), dir.filePath(QStringLiteral("keys/public.pem")),
                       1024);
}

} // namespace testsupport
