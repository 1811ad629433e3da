// The adapter pulled out while a page is at work: the main window at level 0 against the simulated
// bike, the adapter unplugged in the middle of the service page's polling, of "Read all", of
// "Write all", of a battery's firmware update and of the battery fault-log export. Whatever was
// going on: no crash, nothing is reported as done (no information box, no workbook, no success in
// the update log), the window shows the loss, and once the adapter is back a new Connect works:
// commands reach the bike and its answers reach the router.
#include "AnimationContent.h"
#include "AppTestSupport.h"
#include "BaseDispatch.h"
#include "BaseProtocal.h"
#include "BasicSettingWidget.h"
#include "BikeAssistanceWidget.h"
#include "RidingFeelingWidget.h"
#include "Dongle.h"
#include "Globals.h"
#include "InnerServiceNormal.h"
#include "MainWindow.h"
#include "ManageProtocal.h"
#include "SerialSettings.h"
#include "ServiceWidget.h"
#include "RawTarget.h"
#include "ShellTestSupport.h"
#include "SimFixture.h"
#include "SimWire.h"
#include "TempWorkDir.h"
#include "UpdateWidget.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTextEdit>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <functional>

using sim::CaptureKind;
using testsupport::SimFixture;

namespace {
constexpr int Wait = shelltest::SimWindow::Wait;

// The bus commands the simulator received, by identifier.
int received(SimFixture &f, quint32 id)
{
    int n = 0;
    for (const QByteArray &raw : f.sim().Frames(CaptureKind::Received)) {
        const sim::WireFrame frame = sim::Decode(f.sim().generation(), raw);
        n += frame.command == 0x10 && frame.id == id;
    }
    return n;
}

// The window at level 0, connected to the simulated bike.
struct Bench : shelltest::SimWindow {
    std::shared_ptr<sim::RawTarget> target;   // the device a row updates

    void Show(QWidget *page)
    {
        w->GetAnimationContent()->GetStackedWidget()->setCurrentWidget(page);
        if (auto *content = qobject_cast<BaseContentWidgets *>(page))
            content->EnterPage();
    }
    InnerServiceNormal *Service() { return w->GetAnimationContent()->GetServiceWidget()->NormalPage(); }
    UpdateWidget *Update() { return w->GetAnimationContent()->GetUpdateWidget(); }
    QString UpdateLog() { return Update()->findChild<QTextEdit *>(QStringLiteral("functionInfoText"))->toPlainText(); }
    // Waits until the settings pages hold valid values in every group (the reads of "Read all"
    // go on after it returns: the motor parameters come one by one, each asked for by the answer
    // before), as they must before "Write all" writes them back.
    bool Filled()
    {
        AnimationContent *c = w->GetAnimationContent();
        const QList<BaseContentWidgets *> pages = {c->GetBasicSettingWidget(), c->GetBikeAssistanceWidget(),
                                                   c->GetRidingFeelingWidget()};
        return QTest::qWaitFor([&] {
            for (BaseContentWidgets *page : pages)
                if (!page->CheckAllGroups())
                    return false;
            return true;
        }, Wait);
    }
};

// Unplugs the adapter at a pause of the GUI thread once the simulator has received `frames` more
// frames, i.e. in the middle of a sequence of commands that the window or a page sends with its
// short pauses between them. The pauses are slept, so that the commands leave meanwhile.
void UnplugInSequence(SimFixture &f, int frames)
{
    const int from = f.sim().Count(CaptureKind::Received);
    Seams::SetPauseFunction([&f, from, frames](int ms) {
        QThread::msleep(ulong(ms));
        if (f.sim().IsPlugged() && f.sim().Count(CaptureKind::Received) >= from + frames)
            f.sim().Unplug();
    });
}

struct UnplugRow {
    const char *name;
    // The job that the loss cuts short, as the window names it; empty: none is under way (the
    // sequences go out at once with the gaps replaced).
    const char *job;
    // Starts the work and unplugs the adapter in its middle; false when the work could not be
    // brought to that point.
    std::function<bool(Bench &)> work;
};

const QList<UnplugRow> &rows()
{
    static const QList<UnplugRow> table = {
        {"service polling", "",
         [](Bench &b) {
             b.Show(b.w->GetAnimationContent()->GetServiceWidget());
             // Live values are being asked for, over and over.
             if (!QTest::qWaitFor([&] { return received(b.f, 0x110) >= 3; }, Wait))
                 return false;
             b.f.sim().Unplug();
             return true;
         }},
        {"Read all", "",
         [](Bench &b) {
             b.Show(b.w->GetAnimationContent()->GetBasicSettingWidget());
             UnplugInSequence(b.f, 3);
             b.w->ReadAllClicked(false);
             return !b.f.sim().IsPlugged();
         }},
        {"Write all", "",
         [](Bench &b) {
             b.Show(b.w->GetAnimationContent()->GetBasicSettingWidget());
             b.w->ReadAllClicked(false);
             // The pages hold the bike's values before they write them back.
             if (!b.Filled())
                 return false;
             UnplugInSequence(b.f, 3);
             b.w->WriteAllClicked(false);
             return !b.f.sim().IsPlugged();
         }},
        {"firmware update", "Update of the BMS",
         [](Bench &b) {
             UpdateWidget *page = b.Update();
             b.Show(page);
             // The transfer's watch is cut short, so that the run ends within the row.
             UpdateTables::RunTimes times;
             times.transferWatch = 2000;
             page->SetRunTimes(times);
             b.target = std::make_shared<sim::RawTarget>(sim::Generation::New, 1);
             b.f.sim().AddTransferTarget(b.target);
             page->findChild<QRadioButton *>(QStringLiteral("BMSRadio"))->setChecked(true);
             page->TypeFromRadios();
             // Large enough to be still going when this thread gets to the unplug, however loaded
             // the machine: a small image may be through before that, and then rightly succeeds.
             QByteArray image(256 * 1024, '\0');
             for (int i = 0; i < image.size(); ++i)
                 image[i] = char(i * 7 + 3);
             if (!b.wd.write("pack.bms_bin", image))
                 return false;
             {
                 apptest::FileDialogScript dialogs({b.wd.filePath("pack.bms_bin")});
                 QTest::mousePress(page->findChild<QLineEdit *>(QStringLiteral("fileLine")), Qt::LeftButton);
                 if (page->LoadedImage().isEmpty())
                     return false;
             }
             page->StartClicked(false);
             // The image is going over; the adapter goes before it is all there.
             if (!QTest::qWaitFor([&] { return b.target->DataFrames() >= 20; }, Wait))
                 return false;
             b.f.sim().Unplug();
             return true;
         }},
        {"fault-log export", "Event log export",
         [](Bench &b) {
             b.Show(b.w->GetAnimationContent()->GetServiceWidget());
             auto *button = b.Service()->findChild<QPushButton *>(QStringLiteral("bmsEventBtn"));
             if (!button)
                 return false;
             button->click();
             // The first batch of records is asked for; the adapter goes before they all came.
             if (!QTest::qWaitFor([&] { return received(b.f, 0x296) >= 1; }, Wait))
                 return false;
             b.f.sim().Unplug();
             return true;
         }},
    };
    return table;
}
} // namespace

class TestUnplug : public shelltest::WindowTestCase
{
    Q_OBJECT
private slots:
    void unplugDuringWork_data()
    {
        QTest::addColumn<int>("row");
        for (int i = 0; i < rows().size(); ++i)
            QTest::addRow("%s", rows()[i].name) << i;
    }
    void unplugDuringWork()
    {
        QFETCH(int, row);
        Bench b;
        QVERIFY2(b.Start(), qPrintable(b.f.error()));
        Seams::SetPauseFunction([](int) {});
        QVERIFY2(rows()[row].work(b), "the work could not be brought to its middle");
        Seams::SetPauseFunction([](int) {});

        // The loss shows; nothing is called done.
        QTRY_COMPARE_WITH_TIMEOUT(b.Status(), QStringLiteral("Not connect"), Wait);
        QVERIFY(!b.w->IsConnected());
        QTest::qWait(1500);   // what was under way runs into the missing adapter
        for (const auto &box : b.boxes.boxes)
            QVERIFY2(box.icon != QMessageBox::Information, qPrintable(box.title + ": " + box.text));
        QVERIFY(QDir(b.wd.filePath("Fault")).entryList(QDir::Files).isEmpty());
        QVERIFY2(!b.UpdateLog().contains("Success") && !b.UpdateLog().contains("UPDATE PASS"), qPrintable(b.UpdateLog()));
        // What the user was told, for the log of the run.
        QStringList told;
        for (const auto &box : b.boxes.boxes)
            told << box.title + ": " + box.text;
        qInfo().noquote() << "told:" << (told.isEmpty() ? QStringLiteral("(no box)") : told.join(" | "));
        // A job cut short is named once, with the loss, in one box.
        const QString cut = QStringLiteral("stopped: the connection ended.");
        const QString job = QString::fromLatin1(rows()[row].job);
        QCOMPARE(b.boxes.boxes.size(), 1);
        if (job.isEmpty())
            QVERIFY2(!told.join(' ').contains(cut), qPrintable(told.join(" | ")));
        else
            QVERIFY2(b.boxes.boxes.at(0).text.endsWith("\n\n" + job + " " + cut), qPrintable(told.join(" | ")));

        // The adapter comes back: a new Connect, and the bike answers again.
        QVERIFY(b.f.sim().Replug());
        QTRY_VERIFY_WITH_TIMEOUT(b.Action("actionConnect")->isEnabled(), Wait);
        QVERIFY(b.Connect());
        BaseProtocal *protocal = b.w->GetDongle()->GetProtocalManager()->GetProtocal();
        QVERIFY(protocal && protocal->GetDispatch());
        std::atomic<int> frames{0};
        connect(protocal->GetDispatch(), &BaseDispatch::PostToConnectStatus, protocal->GetDispatch(),
                [&frames] { ++frames; }, Qt::DirectConnection);
        const int asked = received(b.f, 0x110);
        b.w->SendCommand(QStringLiteral("ReadFWVersion"));
        QTRY_VERIFY_WITH_TIMEOUT(received(b.f, 0x110) > asked, Wait);
        QTRY_VERIFY_WITH_TIMEOUT(frames >= 2, Wait);
    }
};

QTEST_MAIN(TestUnplug)
#include "tst_unplug.moc"
