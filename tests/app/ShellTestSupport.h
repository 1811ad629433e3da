#pragma once
// Helpers of the main-window tests: the installation file, stored connection settings, the
// answer-state icon, and the start and reset that the window-level test classes share.

#include "Globals.h"
#include "InstallSettings.h"
#include "Seams.h"
#include "SimConnection.h"
#include "TempWorkDir.h"

#include <QAction>
#include <QIcon>
#include <QImage>
#include <QObject>

namespace shelltest {

// Loads an installation file with the user level and, when given, the port as an extra port (the
// scanner then lists the simulator's pty).
inline bool LoadInstallation(const testsupport::TempWorkDir &wd, int level, const QString &extraPort = QString())
{
    QByteArray ini = "[app]\nuser_level=" + QByteArray::number(level) + "\n";
    if (!extraPort.isEmpty())
        ini += "[ports]\nextra=" + extraPort.toUtf8() + ":SIM00001\n";
    if (!wd.write(QStringLiteral("torvane.ini"), ini))
        return false;
    InstallSettings::Instance().Load(wd.filePath(QStringLiteral("torvane.ini")));
    return InstallSettings::Instance().UserLevel() == level;
}

// The settings a user would have stored for a port: 115200 8N1, no flow control, a CAN code.
using testsupport::SettingsFor;

// True when the action shows the picture of the resource path.
inline bool IconIs(const QAction *action, const QString &path)
{
    const QImage shown = action->icon().pixmap(32, 32).toImage();
    const QImage wanted = QIcon(path).pixmap(32, 32).toImage();
    return !shown.isNull() && shown == wanted;
}

// The offscreen platform cannot set a window's opacity and says so on every step of a fade.
inline void QuietOpacityWarnings()
{
    static QtMessageHandler previous = nullptr;
    previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &message) {
        if (message.contains(QLatin1String("does not support setting window opacity")))
            return;
        if (previous)
            previous(type, context, message);
    });
}

// The base of a test class that drives whole windows: the offscreen opacity warnings silenced, the
// process-wide values fresh for every test function, and the seams a test replaced put back after
// it. Qt Test runs these inherited slots as the class's own.
class WindowTestCase : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QuietOpacityWarnings(); }
    void init() { ResetProcessValues(); }
    void cleanup()
    {
        Seams::ResetAll();
        ResetProcessValues();
    }
};

} // namespace shelltest
