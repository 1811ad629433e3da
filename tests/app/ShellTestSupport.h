#pragma once
// Helpers of the main-window tests: the installation file, stored connection settings, the
// answer-state icon, the start and reset that the window-level test classes share, and the main
// window connected to the simulated bike.

#include "DialogScripts.h"
#include "Globals.h"
#include "InstallSettings.h"
#include "InstallationFile.h"
#include "MainWindow.h"
#include "Seams.h"
#include "SerialSettings.h"
#include "SimConnection.h"
#include "SimFixture.h"
#include "TempWorkDir.h"

#include <QAction>
#include <QIcon>
#include <QImage>
#include <QLineEdit>
#include <QObject>

#include <memory>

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

// The main window against the simulated demo bike on the new adapter: every installation setting
// at a user level with the simulator's pty as an extra port, "serial.dat" naming that pty (as a user
// who chose it before), every box recorded and none shown.
struct SimWindow {
    static constexpr int Wait = 15000;

    testsupport::TempWorkDir wd;
    testsupport::SimFixture f{sim::Generation::New, testsupport::SimFixture::DemoScenarioPath()};
    testsupport::BoxRecorder boxes;
    std::unique_ptr<MainWindow> w;

    // Builds the window and connects it; false when a step fails.
    bool Start(int level = 0)
    {
        if (!wd.isValid() || !f.ok()
            || !testsupport::LoadSettings(wd.filePath("torvane.ini"), testsupport::Installation(level, f.portName()))
            || !SaveSerialSetting(SettingsFor(f.portName(), 0x03)))
            return false;
        w = std::make_unique<MainWindow>();
        return QTest::qWaitFor([&] { return Action("actionConnect")->isEnabled(); }, Wait) && Connect();
    }
    // Connect, until the adapter has answered the CAN bit rate (the new adapter, after the old
    // adapter's probe ran out).
    bool Connect()
    {
        Action("actionConnect")->trigger();
        return QTest::qWaitFor([&] { return Status() == QLatin1String("Baud rate: 500K BPS"); }, Wait);
    }
    QAction *Action(const char *name) const { return w->findChild<QAction *>(QLatin1String(name)); }
    QString Status() const { return w->findChild<QLineEdit *>(QStringLiteral("statusEdit"))->text(); }
};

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
