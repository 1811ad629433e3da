#include "Globals.h"
#include "InstallSettings.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char *argv[])
{
    qputenv("QT_AUTO_SCREEN_SCALE_FACTOR", "1");
    QApplication app(argc, argv);

    InstallSettings::Instance().Load(InstallSettings::DefaultPath());
    PermissionLevel = InstallSettings::Instance().UserLevel();
    DebugLogLevel = InstallSettings::Instance().DebugLevel();

    // The main window does not exist yet: start and leave cleanly.
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
    return app.exec();
}
