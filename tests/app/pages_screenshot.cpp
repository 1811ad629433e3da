// Pictures of the whole program against the simulated demo bike, as a technician meets it: every
// page after "Read all" (the service page after its polling has filled it), and the update page
// after a demo update of the motor controller with the image run.sh makes. For looking at the
// pages, not a test: nothing is compared or committed; message boxes are recorded, not shown, and
// their texts printed.
//
//   pages_screenshot <out-dir> [WIDTHxHEIGHT|min] [new|old] [normal|dual|FLAG,FLAG...]
//
// writes <out-dir>/1-BasicSettingWidget.png ... 5-ServiceWidget.png (the window as shown), the same
// with "-content" (the page's whole scrolled content), with "-right" (a page wider than the window,
// scrolled to its right end) and <out-dir>/update-after.png. "min" is the
// main window's minimum size; "dual" adds the hidden options "Dual control" and "Dual BMS", and a
// list of flag numbers (0 to 8, as in quve.pri: "6" is "Dual BMS" alone) those options. Run it
// under Xvfb with a screen of at least the window's size: tests/app/screenshot.sh pages.

#include "AlgorithmEncDec.h"
#include "DemoImages.h"
#include "Globals.h"
#include "ProgramBench.h"
#include "RawTarget.h"
#include "UpdateWidget.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        qWarning("usage: pages_screenshot <out-dir> [WIDTHxHEIGHT|min] [new|old] [normal|dual]");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    out.mkpath(QStringLiteral("."));
    const QList<QByteArray> wh = QByteArray(argc > 2 ? argv[2] : "1600x1000").split('x');
    const QSize size(wh.value(0).toInt(), wh.value(1).toInt());   // "min": not valid, the minimum
    const bool old = argc > 3 && QByteArray(argv[3]) == "old";
    const QByteArray options = argc > 4 ? QByteArray(argv[4]) : QByteArray("normal");
    QList<int> flags;
    if (options == "dual")
        flags = {OptionsFile::DualControl, OptionsFile::DualBms};
    else if (options != "normal")
        for (const QByteArray &flag : options.split(','))
            flags << flag.toInt();
    const sim::Generation generation = old ? sim::Generation::Old : sim::Generation::New;

    testsupport::ProgramBench b;
    if (!b.Build(generation, size, flags) || !b.Connect()) {
        qWarning("no connection to the simulator");
        return 1;
    }
    QTest::qWait(1500); // the adapter generation settles

    // Every page after "Read all": the reads of all pages go out at once, the answers fill them.
    b.Action("actionRead_all")->trigger();
    for (int i = 0; i < b.PageCount(); ++i) {
        QWidget *page = b.ShowPage(i);
        for (QCheckBox *all : page->findChildren<QCheckBox *>(QStringLiteral("changeAllCheck")))
            if (all->isEnabled() && !all->isChecked())
                all->click();   // every live value of the service page logged, so shown
        QTest::qWait(i == 0 ? 4000 : 2500);
        const QString name = QStringLiteral("%1-%2").arg(i + 1).arg(page->objectName());
        b.w->grab().save(out.filePath(name + QStringLiteral(".png")));
        if (auto *scroll = page->findChild<QScrollArea *>()) {
            scroll->widget()->grab().save(out.filePath(name + QStringLiteral("-content.png")));
            // A page wider than the window, as a technician sees it scrolled to its right end.
            if (QScrollBar *bar = scroll->horizontalScrollBar(); bar->maximum() > 0) {
                bar->setValue(bar->maximum());
                b.w->grab().save(out.filePath(name + QStringLiteral("-right.png")));
                bar->setValue(0);
            }
        }
    }

    // The update page after a demo update of the motor controller.
    DemoImages::Bike bike;
    QString error;
    DemoImages::BikeOf(testsupport::SimFixture::DemoScenarioPath(), !old, &bike, &error);
    const std::optional<DemoImages::Image> image = DemoImages::Make(UpdateMotorController, bike);
    QByteArray file;
    AlgorithmEncDec rsa;
    if (!image || !rsa.LoadPublicKey(&error) || !rsa.EncryptImage(image->plain, &file, &error)) {
        qWarning("no demo image: %s", qPrintable(error));
        return 1;
    }
    auto *page = b.ShowPage<UpdateWidget>();
    auto target = std::make_shared<sim::RawTarget>(generation, UpdateMotorController);
    target->SetExpectedImage(image->plain);
    b.f->sim().AddTransferTarget(target);
    QWidget *radio = page->findChild<QRadioButton *>(QStringLiteral("MCURadio"));
    QTest::mouseClick(radio, Qt::LeftButton, Qt::NoModifier, QPoint(6, radio->height() / 2));
    b.wd.write(image->fileName, file);
    {
        testsupport::FileDialogScript dialogs({b.wd.filePath(image->fileName)});
        QTest::mousePress(page->findChild<QWidget *>(QStringLiteral("fileLine")), Qt::LeftButton);
    }
    QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("StartUpdateBtn")), Qt::LeftButton);
    if (!QTest::qWaitFor([&] { return !page->RunActive(); }, 120000))
        qWarning("the run did not end");
    QTest::qWait(300);
    b.w->grab().save(out.filePath(QStringLiteral("update-after.png")));
    qInfo().noquote() << "boxes:" << b.boxes.Texts() << "target passed:" << target->Passed();
    return 0;
}
