#pragma once
// Helpers of the update page's tests: named RSA key pairs in a folder, and an installation file
// naming them (both made with the shared test helpers), and the openssl tool for cross-checks.

#include "InstallationFile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

namespace updatetest {

// Runs the openssl tool; true when it ran and ended with 0. Its error output goes to *error.
inline bool Openssl(const QStringList &args, QString *error = nullptr, const QByteArray &input = QByteArray())
{
    QProcess p;
    p.start(QStringLiteral("openssl"), args);
    if (!p.waitForStarted(5000)) {
        if (error)
            *error = QStringLiteral("the openssl tool did not start");
        return false;
    }
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(20000);
    if (error)
        *error = QString::fromLocal8Bit(p.readAllStandardError());
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// A key pair in a folder: "<name>_private.pem" (PKCS#1, owner-only) and "<name>_public.pem"
// (SubjectPublicKeyInfo), bits long.
struct KeyPair {
    QString privatePath;
    QString publicPath;
    bool ok = false;

    static KeyPair Make(const QString &folder, const QString &name, int bits = 1024)
    {
        KeyPair k;
        k.privatePath = QDir(folder).filePath(name + QStringLiteral("_private.pem"));
        k.publicPath = QDir(folder).filePath(name + QStringLiteral("_public.pem"));
        k.ok = testsupport::MakeKeyPair(k.privatePath, k.publicPath, bits);
        return k;
    }
};

// Writes an installation file with the lines into the folder and loads it.
inline bool LoadInstallation(const QString &folder, const QStringList &lines)
{
    return testsupport::LoadSettings(QDir(folder).filePath(QStringLiteral("torvane.ini")), lines);
}

// The [rsa] lines naming a key pair.
inline QStringList KeyLines(const KeyPair &k)
{
    return {"[rsa]", "public_key=" + k.publicPath, "private_key=" + k.privatePath};
}

inline QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

inline bool WriteAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

} // namespace updatetest
