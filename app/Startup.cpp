/*
 * Sets up the process for Qt, then builds and runs the opening fades. The constructor creates the
 * splash and main window transparent, and one animation group plays the fades one after another
 * once Start is called. The destructor takes it all down while the application object still
 * exists, so the sequence must live inside that object's lifetime.
 */
#include "Startup.h"

#include "LogoDialog.h"
#include "MainWindow.h"

#include <QApplication>
#include <QDir>
#include <QPropertyAnimation>
#include <QSequentialAnimationGroup>

namespace Startup {

void PrepareProcess()
{
    qputenv("QT_AUTO_SCREEN_SCALE_FACTOR", "1");
    QApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    // Floor drops the fraction of a scale factor: a 175 % screen draws at 1, not 2.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Floor);
    KeepOpenGLUnloaded();
}

void KeepOpenGLUnloaded()
{
    if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "none");
}

void AddPluginFolders()
{
    const QDir programDir(QCoreApplication::applicationDirPath());
    for (const char *folder : {"imageformats", "platforms", "iconengines"}) {
        const QString path = programDir.filePath(QLatin1String(folder));
        if (QDir(path).exists())
            QCoreApplication::addLibraryPath(path);
    }
}

} // namespace Startup

StartupSequence::StartupSequence()
{
    group = new QSequentialAnimationGroup;

    splash = new LogoDialog(nullptr, group);
    splash->setWindowOpacity(0.0);
    splash->show();

    window = new MainWindow;
    // Transparent before the first show, so the window does not appear over the splash.
    window->setWindowOpacity(0.0);
    window->show();
    window->showMinimized();
    window->showMaximized();

    struct Fade {
        QWidget *target;
        qreal from;
        qreal to;
        int ms;
        QEasingCurve::Type curve;
    };
    const Fade fades[] = {
        {splash, 0.0, 1.0, SplashInMs, QEasingCurve::OutCubic},
        {splash, 1.0, 0.0, SplashOutMs, QEasingCurve::Linear},
        {window, 0.0, 1.0, WindowInMs, QEasingCurve::OutQuad},
    };
    // Order matters: the group plays them as added, 2500 + 1500 + 1500 = 5500 ms in total.
    for (const Fade &f : fades) {
        auto *animation = new QPropertyAnimation(f.target, "windowOpacity");
        animation->setDuration(f.ms);
        animation->setStartValue(f.from);
        animation->setEndValue(f.to);
        animation->setEasingCurve(f.curve);
        group->addAnimation(animation);
        animations << animation;
    }
}

StartupSequence::~StartupSequence()
{
    // Last created first; the group no longer holds them once they are gone.
    while (!animations.isEmpty())
        delete animations.takeLast();
    // The animations that target the windows are gone by now; the group goes last because the
    // splash was given its pointer.
    delete window;
    delete splash;
    delete group;
}

// KeepWhenStopped leaves the group to the destructor; deletion on stop would make that a second
// delete.
void StartupSequence::Start() { group->start(QAbstractAnimation::KeepWhenStopped); }
