// A picture of the whole program on the service page, connected to the simulated demo bike, with
// every live value logged: for looking at the page, not a test (nothing is compared or committed).
//
//   service_screenshot <out.png> [normal|dual] [new|old]
//
// Run it under Xvfb: xvfb-run -a -s "-screen 0 1600x1000x24" build/tests/pages/service/service_screenshot /tmp/s.png

#include "AnimationContent.h"
#include "AnimationTitle.h"
#include "InnerServiceNormal.h"
#include "InstallationFile.h"
#include "MainWindow.h"
#include "OptionsFile.h"
#include "SerialSettings.h"
#include "ServiceWidget.h"
#include "SimConnection.h"
#include "SimFixture.h"
#include "TempWorkDir.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        qWarning("usage: service_screenshot <out.png> [normal|dual] [new|old]");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    const bool dual = argc > 2 && QByteArray(argv[2]) == "dual";
    const bool old = argc > 3 && QByteArray(argv[3]) == "old";

    testsupport::TempWorkDir wd;
    testsupport::SimFixture f(old ? sim::Generation::Old : sim::Generation::New,
                              testsupport::SimFixture::DemoScenarioPath());
    if (!f.ok()) {
        qWarning("%s", qPrintable(f.error()));
        return 1;
    }
    testsupport::LoadSettings(wd.filePath("torvane.ini"), testsupport::Installation(0, f.portName()));
    SaveSerialSetting(testsupport::SettingsFor(f.portName()));
    if (dual) {
        OptionsFile::Flags flags{};
        flags[OptionsFile::DualControl] = true;
        flags[OptionsFile::DualBms] = true;
        OptionsFile::Write(flags);
    }

    MainWindow w;
    w.resize(1600, 1000);
    w.show();
    auto action = [&](const char *name) { return w.findChild<QAction *>(name); };
    if (!QTest::qWaitFor([&] { return action("actionConnect")->isEnabled(); }, 8000))
        qWarning("Connect never became available");
    action("actionConnect")->trigger();
    if (!QTest::qWaitFor([&] { return action("actionDisconnect")->isEnabled(); }, 8000))
        qWarning("no connection");
    QTest::qWait(1500); // the adapter generation settles

    AnimationTitle *bar = w.GetAnimationTitle();
    bar->GetButtons().last()->click();
    for (auto *g : w.findChildren<QParallelAnimationGroup *>())
        g->setCurrentTime(g->duration());
    for (auto *a : w.findChildren<QPropertyAnimation *>())
        a->setCurrentTime(a->duration());
    auto *service = w.findChild<ServiceWidget *>();
    for (QCheckBox *all : service->findChildren<QCheckBox *>("changeAllCheck"))
        if (all->isEnabled())
            all->click();
    QTest::qWait(6000); // polling units and the live-value timers fill the page
    w.grab().save(out);
    return 0;
}
