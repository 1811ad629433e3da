#pragma once
// The entry function's steps, split so that a test can run the start-up sequence
// without the event loop's 5.5 seconds:
//
//   PrepareProcess()     steps 1-3 and the OpenGL setting, before the application object exists
//   AddPluginFolders()   step 5
//   StartupSequence      steps 6-9 (constructor) and 10 (Start); its destructor is step 11

#include <QList>

class LogoDialog;
class MainWindow;
class QPropertyAnimation;
class QSequentialAnimationGroup;

namespace Startup {

// High-DPI scaling for the process: the environment variable, the attribute, the rounding policy;
// and no OpenGL integration for the X platform (KeepOpenGLUnloaded).
void PrepareProcess();

// Nothing in the program draws with OpenGL, yet Qt's X platform loads its GL integration at start,
// and with it the system's OpenGL driver (some 50 MB resident with a software renderer). Sets
// QT_XCB_GL_INTEGRATION to "none" unless the user has set it: an explicit setting wins.
void KeepOpenGLUnloaded();

// The plug-in folders "imageformats", "platforms" and "iconengines" beside the program, where a
// Windows installation keeps them; never the working directory, from which loading libraries is
// unsafe. Folders that do not exist are skipped (a Linux installation has none).
void AddPluginFolders();

} // namespace Startup

class StartupSequence
{
public:
    // Splash in, splash out, main window in.
    static constexpr int SplashInMs = 2500;
    static constexpr int SplashOutMs = 1500;
    static constexpr int WindowInMs = 1500;

    // Creates the group, the splash (shown, transparent) and the main window (maximised,
    // transparent) and the three animations.
    StartupSequence();
    ~StartupSequence();
    StartupSequence(const StartupSequence &) = delete;
    StartupSequence &operator=(const StartupSequence &) = delete;

    // Starts the fade sequence; the group is kept when it stops.
    void Start();

    QSequentialAnimationGroup *Group() const { return group; }
    LogoDialog *Splash() const { return splash; }
    MainWindow *Window() const { return window; }

private:
    QSequentialAnimationGroup *group = nullptr;
    LogoDialog *splash = nullptr;
    MainWindow *window = nullptr;
    QList<QPropertyAnimation *> animations;
};
