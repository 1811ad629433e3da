// "torvane.ini", the installation file, through InstallSettings::Load.
//
// QSettings reads only files, so each input is written to a file of its own (a new name each time:
// QSettings caches what it read by file name) and loaded from there.
//
// Invariants: every value the program may use has the form and width of its row in the settings
// table (codes printable ASCII of their width, guards their byte count, ten key codes of 1 to
// 2^31-1, a plain address without anything a mailto link would take for a header or parameter, key
// files as absolute paths); a value that is not there is reported as missing by name.

#include "FuzzSupport.h"
#include "InstallSettings.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::EnsureApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int counter = 0;
    const QString path = fuzz::ScratchPath(QStringLiteral("torvane-%1.ini").arg(counter++));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
            abort();
        // Read-only, so QSettings reads it without taking its lock file (a slow step that changes
        // nothing of the reading).
        f.setPermissions(QFileDevice::ReadOwner);
    }
    InstallSettings &settings = InstallSettings::Instance();
    settings.Load(path);
    QFile::remove(path);
    FUZZ_CHECK(settings.Path() == path, settings.Path());

    for (const InstallSettings::Entry &e : InstallSettings::Entries()) {
        const QString key = QString::fromLatin1(e.key);
        switch (e.form) {
        case InstallSettings::Form::Ascii:
        case InstallSettings::Form::Hex: {
            const std::optional<QByteArray> b = settings.Bytes(e.key);
            if (!b) {
                FUZZ_CHECK(settings.MissingMessage(e.key).contains(key), settings.MissingMessage(e.key));
                break;
            }
            FUZZ_CHECK(b->size() == e.width, QStringLiteral("%1 has %2 bytes").arg(key).arg(b->size()));
            if (e.form == InstallSettings::Form::Ascii)
                for (char c : *b)
                    FUZZ_CHECK(quint8(c) >= 0x20 && quint8(c) <= 0x7E, QStringLiteral("%1 holds byte %2").arg(key).arg(quint8(c)));
            break;
        }
        case InstallSettings::Form::KeySequence:
            if (const auto keys = settings.KeySequenceCodes()) {
                FUZZ_CHECK(keys->size() == e.width, QStringLiteral("%1 key codes").arg(keys->size()));
                for (int k : *keys)
                    FUZZ_CHECK(k > 0, QStringLiteral("key code %1").arg(k));
            }
            break;
        case InstallSettings::Form::Email:
            if (const auto address = settings.Text(e.key)) {
                static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9._+-]+@[A-Za-z0-9.-]+$"));
                FUZZ_CHECK(plain.match(*address).hasMatch(), QStringLiteral("recipient \"%1\"").arg(*address));
            }
            break;
        case InstallSettings::Form::File:
            if (const auto file = settings.Text(e.key))
                FUZZ_CHECK(QDir::isAbsolutePath(*file), QStringLiteral("%1 = \"%2\"").arg(key, *file));
            break;
        case InstallSettings::Form::Int:
        case InstallSettings::Form::PortList:
            break;
        }
        FUZZ_CHECK(!settings.Bytes(e.key) || e.form == InstallSettings::Form::Ascii || e.form == InstallSettings::Form::Hex,
                   QStringLiteral("%1 has a byte value").arg(key));
    }
    settings.UserLevel();
    settings.DebugLevel();
    for (const ExtraPort &port : settings.ExtraPorts())
        FUZZ_CHECK(port.name == port.name.trimmed(), QStringLiteral("port \"%1\"").arg(port.name));
    return 0;
}
