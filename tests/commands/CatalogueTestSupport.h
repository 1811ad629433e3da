#pragma once
// Helpers shared by the catalogue tests: invocation exactly as the protocol objects do it, and a
// settings file with every guard and access code.

#include "InstallSettings.h"
#include "InvokeProtocal.h"

#include <QFile>
#include <QMetaObject>
#include <QTemporaryDir>

namespace CatalogueTest {

inline QByteArray hex(const QString &text)
{
    QString digits = text;
    digits.remove(QLatin1Char(' '));
    return QByteArray::fromHex(digits.toLatin1());
}

inline QString spaced(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

struct Invocation {
    bool resolved = false;
    QByteArray frame;
};

// A temporary InvokeProtocal, QMetaObject::invokeMethod by name, a QByteArray result and, when
// param is given, one QByteArray argument.
inline Invocation invoke(const QString &method, const QByteArray *param = nullptr)
{
    InvokeProtocal catalogue;
    Invocation r;
    const QByteArray name = method.toLatin1();
    r.resolved = param ? QMetaObject::invokeMethod(&catalogue, name.constData(), Qt::DirectConnection,
                                                   Q_RETURN_ARG(QByteArray, r.frame), Q_ARG(QByteArray, *param))
                       : QMetaObject::invokeMethod(&catalogue, name.constData(), Qt::DirectConnection,
                                                   Q_RETURN_ARG(QByteArray, r.frame));
    return r;
}

inline Invocation invoke(const QString &method, const QByteArray &param)
{
    return invoke(method, &param);
}

// Every guard constant and access code, with test values (not real ones).
inline const char *fullSettings()
{
    return "[access]\n"
           "unlock_code=UNLK01\n"
           "root_code=ROOT02\n"
           "[guards]\n"
           "wake=A1 A2 A3 A4\n"
           "shutdown=B1 B2 B3 B4\n"
           "lock=C1 C2 C3 C4\n"
           "clear=D5\n"
           "error_memory=E6\n"
           "drive=F1 F2 F3 F4\n"
           "defaults=11 22 33 44\n"
           "autolearn=55 66 77 88\n"
           "ship_mode=SHIP\n"
           "test=7E\n"
           "maker_tag=MKTG\n"
           "jump_tag=MKTGJUMP\n"
           "enter=9A 9B 9C 9D\n"
           "velk_jump=AB CD EF 01\n";
}

// Writes content as torvane.ini in dir and loads it.
inline void loadSettings(const QTemporaryDir &dir, const QByteArray &content)
{
    const QString path = dir.filePath(QStringLiteral("torvane.ini"));
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        f.write(content);
        f.close();
    }
    InstallSettings::Instance().Load(path);
}

} // namespace CatalogueTest
