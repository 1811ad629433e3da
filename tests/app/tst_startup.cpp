// The entry function's steps: the process set-up before the application exists (high-DPI scaling,
// no OpenGL integration unless the user chose one), the plug-in folders, and the end state of the
// fade sequence without waiting its 5.5 seconds.
#include "Globals.h"
#include "InstallSettings.h"
#include "AnimationContent.h"
#include "AnimationTitle.h"
#include "LogoDialog.h"
#include "MainWindow.h"
#include "ShellTestSupport.h"
#include "Startup.h"
#include "TempWorkDir.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QResizeEvent>
#include <QPropertyAnimation>
#include <QSequentialAnimationGroup>
#include <QtTest>

class TestStartup : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        shelltest::QuietOpacityWarnings();
        InstallSettings::Instance().Load(QStringLiteral("/nonexistent/torvane.ini"));
    }
    void init() { ResetProcessValues(); }

    // The X platform gets no OpenGL integration unless the user chose one (an empty value too).
    void openGLIntegration_data()
    {
        QTest::addColumn<bool>("set");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QByteArray>("after");
        QTest::newRow("unset") << false << QByteArray() << QByteArray("none");
        QTest::newRow("user's glx") << true << QByteArray("xcb_glx") << QByteArray("xcb_glx");
        QTest::newRow("user's egl") << true << QByteArray("xcb_egl") << QByteArray("xcb_egl");
        QTest::newRow("user's empty value") << true << QByteArray("") << QByteArray("");
    }
    void openGLIntegration()
    {
        QFETCH(bool, set);
        QFETCH(QByteArray, value);
        QFETCH(QByteArray, after);
        const QByteArray before = qgetenv("QT_XCB_GL_INTEGRATION");
        const bool wasSet = qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION");
        if (set)
            qputenv("QT_XCB_GL_INTEGRATION", value);
        else
            qunsetenv("QT_XCB_GL_INTEGRATION");
        Startup::KeepOpenGLUnloaded();
        const QByteArray result = qgetenv("QT_XCB_GL_INTEGRATION");
        const bool resultSet = qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION");
        if (wasSet)
            qputenv("QT_XCB_GL_INTEGRATION", before);
        else
            qunsetenv("QT_XCB_GL_INTEGRATION");
        QVERIFY(resultSet);
        QCOMPARE(result, after);
    }

    void sequenceEndState()
    {
        testsupport::TempWorkDir wd;
        StartupSequence s;
        QVERIFY(s.Splash()->isVisible());
        QCOMPARE(s.Splash()->windowOpacity(), 0.0);
        QCOMPARE(s.Window()->windowOpacity(), 0.0);
        QVERIFY(s.Window()->isMaximized());

        s.Start();
        QSequentialAnimationGroup *group = s.Group();
        QCOMPARE(group->totalDuration(), 5500);
        // Half-way through the splash's fade-in: the window is still transparent.
        group->setCurrentTime(1250);
        QVERIFY(s.Splash()->windowOpacity() > 0.0);
        QCOMPARE(s.Window()->windowOpacity(), 0.0);
        // At 4000 ms the splash is gone and the window starts to appear.
        group->setCurrentTime(4000);
        QCOMPARE(s.Splash()->windowOpacity(), 0.0);
        QVERIFY(s.Splash()->isVisible());

        QSignalSpy finished(group, &QAbstractAnimation::finished);
        group->setCurrentTime(group->totalDuration());
        QCOMPARE(finished.count(), 1);
        QVERIFY(!s.Splash()->isVisible());
        QVERIFY(s.Window()->isVisible());
        QVERIFY(s.Window()->isMaximized());
        QCOMPARE(s.Window()->windowOpacity(), 1.0);
        // The group is kept when it stops: the entry function deletes it.
        QCOMPARE(group->state(), QAbstractAnimation::Stopped);
    }

    // The window is maximised while it fades in, and a resize event that the window system sent
    // before the maximise arrives after it (a slower start under a window manager). The status line,
    // the navigation bar and the page stack must end at the maximised width.
    void maximiseDuringFade()
    {
        testsupport::TempWorkDir wd;
        StartupSequence s;
        MainWindow *w = s.Window();
        s.Start();
        s.Group()->setCurrentTime(StartupSequence::SplashInMs + StartupSequence::SplashOutMs + 100);
        QVERIFY(s.Window()->windowOpacity() > 0.0);

        // The offscreen platform has no window manager: its geometry changes stand in for the
        // manager's maximise.
        w->showNormal();
        w->resize(1000, 800);
        const QSize unmaximised = w->size();
        w->resize(1600, 1000);
        QCOMPARE(w->width(), 1600);
        QResizeEvent late(unmaximised, w->size());
        QCoreApplication::sendEvent(w, &late);
        s.Group()->setCurrentTime(s.Group()->totalDuration());

        auto *status = w->findChild<QLineEdit *>("statusEdit");
        QCOMPARE(status->width(), w->width());
        QCOMPARE(w->GetAnimationTitle()->width(), w->width());
        QCOMPARE(w->GetAnimationContent()->width(), w->width());
    }

    void animationsInOrder()
    {
        testsupport::TempWorkDir wd;
        StartupSequence s;
        QSequentialAnimationGroup *group = s.Group();
        QCOMPARE(group->animationCount(), 3);
        struct Row { QObject *target; double from, to; int ms; QEasingCurve::Type curve; };
        const Row rows[] = {
            {s.Splash(), 0, 1, 2500, QEasingCurve::OutCubic},
            {s.Splash(), 1, 0, 1500, QEasingCurve::Linear},
            {s.Window(), 0, 1, 1500, QEasingCurve::OutQuad},
        };
        for (int i = 0; i < 3; ++i) {
            auto *a = qobject_cast<QPropertyAnimation *>(group->animationAt(i));
            QVERIFY(a);
            QCOMPARE(a->targetObject(), rows[i].target);
            QCOMPARE(a->propertyName(), QByteArray("windowOpacity"));
            QCOMPARE(a->startValue().toDouble(), rows[i].from);
            QCOMPARE(a->endValue().toDouble(), rows[i].to);
            QCOMPARE(a->duration(), rows[i].ms);
            QCOMPARE(a->easingCurve().type(), rows[i].curve);
        }
    }

    // Plug-in folders come from beside the program; a folder of that name in the working directory
    // (where anyone may have put libraries) is never added.
    void pluginFoldersBesideTheProgram()
    {
        testsupport::TempWorkDir wd;
        QVERIFY(QDir(wd.path()).mkpath(QStringLiteral("imageformats")));
        QVERIFY(QDir(wd.path()).mkpath(QStringLiteral("platforms")));
        const QStringList before = QCoreApplication::libraryPaths();
        Startup::AddPluginFolders();
        for (const QString &path : QCoreApplication::libraryPaths()) {
            if (before.contains(path))
                continue;
            QVERIFY2(path.startsWith(QCoreApplication::applicationDirPath()), qPrintable(path));
        }
        for (const QString &path : QCoreApplication::libraryPaths())
            QVERIFY2(!QDir(path).canonicalPath().startsWith(QDir(wd.path()).canonicalPath()), qPrintable(path));
    }

    // The main window takes the installation's user level (1 when none is set).
    void userLevelFromInstallation_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<int>("level");
        QTest::newRow("not set") << QByteArray() << 1;
        QTest::newRow("level 0") << QByteArray("[app]\nuser_level=0\n") << 0;
        QTest::newRow("level 1") << QByteArray("[app]\nuser_level=1\n") << 1;
    }
    void userLevelFromInstallation()
    {
        QFETCH(QByteArray, ini);
        QFETCH(int, level);
        testsupport::TempWorkDir wd;
        QVERIFY(wd.write(QStringLiteral("torvane.ini"), ini));
        InstallSettings::Instance().Load(wd.filePath(QStringLiteral("torvane.ini")));
        PermissionLevel = 7;
        MainWindow w;
        QCOMPARE(PermissionLevel, level);
        InstallSettings::Instance().Load(QStringLiteral("/nonexistent/torvane.ini"));
    }
};

int main(int argc, char *argv[])
{
    // The process set-up runs before the application object, whatever the variable held before.
    qputenv("QT_AUTO_SCREEN_SCALE_FACTOR", "0");
    qunsetenv("QT_XCB_GL_INTEGRATION");
    Startup::PrepareProcess();
    const QByteArray scale = qgetenv("QT_AUTO_SCREEN_SCALE_FACTOR");
    const QByteArray gl = qgetenv("QT_XCB_GL_INTEGRATION");
    QApplication app(argc, argv);
    if (scale != "1" || !QCoreApplication::testAttribute(Qt::AA_EnableHighDpiScaling)
        || QGuiApplication::highDpiScaleFactorRoundingPolicy() != Qt::HighDpiScaleFactorRoundingPolicy::Floor) {
        qCritical("PrepareProcess did not set up high-DPI scaling");
        return 1;
    }
    if (gl != "none") {
        qCritical("PrepareProcess left the X platform's OpenGL integration on");
        return 1;
    }
    TestStartup t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_startup.moc"
