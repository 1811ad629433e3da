// The entry function: high-DPI set-up, the application, the splash and the main window
// with their fade sequence, then the event loop.

#include "ByteHelpers.h"
#include "Globals.h"
#include "InstallSettings.h"
#include "Startup.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    Startup::PrepareProcess();
    QApplication app(argc, argv);
    Startup::AddPluginFolders();

    // The installation's values (user level, access codes, extra ports) before anything reads them.
    InstallSettings::Instance().Load(InstallSettings::DefaultPath());
    SetDebugLogLevel(InstallSettings::Instance().DebugLevel());

    int result = 0;
    {
        StartupSequence sequence;
        sequence.Start();
        result = app.exec();
    }
    return result;
}
