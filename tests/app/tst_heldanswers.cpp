// Answers kept by the paced sender go where they belong, against the simulated demo bike with the
// real gaps: a wait counts from its question (Save to file during "Read all"), a reset drops what it
// cleared (the eraser during "Read all"), the File menu's single commands queue behind a running
// sequence with their gaps, and a box that a handed-on answer opens stops no other page.
#include "Catalogue.h"
#include "PacedCommands.h"
#include "Globals.h"
#include "InnerServiceNormal.h"
#include "PacedSender.h"
#include "ProgramBench.h"
#include "ServiceWidget.h"

#include <QCheckBox>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QtTest>

using testsupport::ProgramBench;

namespace {
// Every command the program hands to the connection, by the window, its dialogs or a page.
struct HandedOver {
    int count = 0;
    QObject guard;
    explicit HandedOver(const ProgramBench &b)
    {
        const auto add = [this] { ++count; };
        QObject::connect(b.w.get(), &MainWindow::PostWriteByteWithStr, &guard, add);
        QObject::connect(b.w.get(), &MainWindow::PostWriteWithStrOneParam, &guard, add);
        for (int i = 0; i < b.Stack()->count(); ++i) {
            auto *page = qobject_cast<BaseContentWidgets *>(b.Stack()->widget(i));
            if (!page)
                continue;
            QObject::connect(page, &BaseContentWidgets::PostWriteWithStr, &guard, add);
            QObject::connect(page, &BaseContentWidgets::PostWriteWithStrOneParam, &guard, add);
            QObject::connect(page, &BaseContentWidgets::PostReConnectWithDongle, &guard, add);
        }
    }
};

// The texts of a page's line edits that hold something.
QStringList FilledFields(QWidget *page)
{
    QStringList out;
    for (QLineEdit *edit : page->findChildren<QLineEdit *>())
        if (!edit->text().isEmpty())
            out << edit->objectName() + "=" + edit->text();
    return out;
}

QJsonObject VersionOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object().value("Version").toObject();
}
} // namespace

class TestHeldAnswers : public QObject
{
    Q_OBJECT

    // The window on the new adapter at a user level, with nothing of the connection's own still
    // going out.
    static bool Connected(ProgramBench &b, int level = 0)
    {
        return b.Build(sim::Generation::New, QSize(1600, 1000), {}, level) && b.Connect()
            && QTest::qWaitFor([] { return !PacedSender::Instance().Busy(); }, 10000);
    }

private slots:
    void init() { ResetProcessValues(); }
    void cleanup() { Seams::ResetAll(); }

    // Save to file writes the versions the controller and the adapter answered, also when a
    // sequence is still going out ahead of its questions: each wait counts from when its question
    // has left.
    void saveWritesTheVersions_data()
    {
        QTest::addColumn<QString>("ahead");
        QTest::newRow("alone") << "";
        QTest::newRow("right after Read all") << "read all";
        QTest::newRow("behind a 1.7 s sequence") << "sequence";
    }
    void saveWritesTheVersions()
    {
        QFETCH(QString, ahead);
        ProgramBench b;
        QVERIFY(Connected(b));
        const QString path = b.wd.filePath("bike.json");
        testsupport::FileDialogScript dialogs({path});
        QObject sequence;
        if (ahead == "read all")
            b.Action("actionRead_all")->trigger();
        else if (ahead == "sequence")
            for (int i = 0; i < 170; ++i)
                PacedSender::Instance().Queue(&sequence, {}, 10);
        b.Action("actionSave_to_file")->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(path), 20000);
        const QJsonObject version = VersionOf(path);
        QCOMPARE(version.value("FW version").toString(), QString("01.02.03.15"));
        QCOMPARE(version.value("Switch version").toString(), QString("02.01.00.05"));
        QVERIFY(b.boxes.boxes.isEmpty());
    }

    // The eraser while later pages' reads are still going out: the answers kept for the cleared
    // pages are dropped and those still on their way are not taken, so every page stays empty,
    // and nothing of the dropped sequence (no further read, no motor-parameter chain) reaches the bike.
    void eraserDuringReadAllClearsForGood()
    {
        ProgramBench b;
        QVERIFY(Connected(b));
        HandedOver handed(b);
        const int before = b.f->BusCommands().size();
        b.Action("actionRead_all")->trigger();
        // The basic page has had its answers (kept while the other pages' reads go out).
        QVERIFY(QTest::qWaitFor([&] { return b.f->BusCommands().size() - before >= 40; }, 20000));
        QVERIFY(PacedSender::Instance().Busy());
        b.Action("actioneraser")->trigger();
        const int handedAtClear = handed.count;
        QList<QStringList> cleared;
        for (int i = 0; i < b.Stack()->count(); ++i)
            cleared << FilledFields(b.Stack()->widget(i));
        QCOMPARE(cleared.at(0), QStringList());

        QVERIFY(b.SettleAll());
        const int receivedAtFirstSettle = b.f->BusCommands().size();
        QVERIFY(b.SettleAll());
        // The service page is not among them: it shows whatever the bike reports (the settle
        // markers too) while it is shown or polled.
        for (int i = 0; i < b.Stack()->count(); ++i)
            if (!qobject_cast<ServiceWidget *>(b.Stack()->widget(i)))
                QCOMPARE(FilledFields(b.Stack()->widget(i)).join(" "), cleared.at(i).join(" "));
        // Nothing was handed over after the eraser, and the bike got nothing between the two
        // settles but the second one's marker.
        QCOMPARE(handed.count, handedAtClear);
        QCOMPARE(b.f->BusCommands().size(), receivedAtFirstSettle + 1);
    }

    // "Clear trip" and "Read config data" given while "Read all" goes out reach the bike after its
    // last read (the riding page's, the last page that reads), in order, each with the device's
    // gap after the command before it.
    void fileCommandsQueueBehindReadAll()
    {
        ProgramBench b;
        QVERIFY(Connected(b));
        auto *riding = qobject_cast<BaseContentWidgets *>(b.Stack()->widget(2));
        QVERIFY(riding);
        QList<quint32> ridingIds;
        connect(riding, &BaseContentWidgets::PostWriteWithStr, this, [&](const QString &name) { ridingIds << testsupport::CommandId(name); });
        testsupport::PortWrites writes(b.f->sim().generation());
        const int before = b.f->BusCommands().size();
        b.Action("actionRead_all")->trigger();
        QVERIFY(PacedSender::Instance().Busy());
        b.Action("actionCLear_trip")->trigger();
        b.Action("actionRead_config_data")->trigger();
        QCOMPARE(b.boxes.Texts(), QStringList{"Clear trip"});
        const quint32 clear = testsupport::CommandId("InitialClearTrip");
        const quint32 config = testsupport::CommandId("InitialReadConfigData");
        QVERIFY(QTest::qWaitFor([&] { return b.BusIdsFrom(before).contains(config); }, 20000));
        QVERIFY(b.SettleAll());
        const QList<quint32> ids = b.BusIdsFrom(before);
        QCOMPARE(ids.count(clear), 1);
        QCOMPARE(ids.count(config), 1);
        const int at = ids.indexOf(clear);
        QVERIFY(!ridingIds.isEmpty());
        QCOMPARE(ids.at(at - 1), ridingIds.last());
        QCOMPARE(ids.at(at + 1), config);
        // The gaps exactly where the program writes the port.
        const QList<testsupport::SimFixture::TimedFrame> written = writes.BusCommands();
        QVERIFY(written.size() >= at + 2);
        const QString differs = testsupport::SimFixture::ComparePaced(
            written.mid(0, at + 2), at - 1, {{ridingIds.last(), 10}, {clear, 10}, {config, 0}});
        QVERIFY2(differs.isEmpty(), qPrintable(differs));
    }

    // At level 1 on the service page, the live values are polled; "Event log" for a battery that
    // keeps no log shows "Not supported!" from a handed-on answer. While the box is open, the live
    // values go on: an RPM change at the bike is shown before the box is closed.
    void boxOfAHandedOnAnswerStopsNoPage()
    {
        ProgramBench b;
        QVERIFY(Connected(b, 1));
        auto *service = b.ShowPage<ServiceWidget>();
        QVERIFY(service);
        InnerServiceNormal *page = service->NormalPage();
        page->findChild<QCheckBox *>("changeAllCheck")->click();
        auto *rpm = page->findChild<QLineEdit *>("line_motorRPM");
        QTRY_COMPARE_WITH_TIMEOUT(rpm->text(), QString("180 RPM"), 15000);

        b.f->sim().SetValue(0x280, QByteArray("0102031D")); // firmware without a fault log
        bool shownWhileOpen = false;
        int boxes = 0;
        Seams::SetMessageBoxRunner([&](QMessageBox &box) -> QAbstractButton * {
            ++boxes;
            if (box.text() != "Not supported!")
                return box.defaultButton();
            // The bike's motor speeds up while the technician reads the box.
            b.f->sim().SetValue(0x184, QByteArray::fromHex("00002C012C01"));
            QEventLoop open;
            QTimer poll;
            connect(&poll, &QTimer::timeout, &open, [&] {
                if (rpm->text() == "300 RPM")
                    open.quit();
            });
            poll.start(5);
            QTimer::singleShot(15000, &open, &QEventLoop::quit);
            open.exec();
            shownWhileOpen = rpm->text() == "300 RPM";
            return box.defaultButton();
        });
        QObject keep;
        page->findChild<QPushButton *>("bmsEventBtn")->click();
        // The firmware's answer is kept behind the sender's work and handed on from there.
        PacedSender::Instance().Queue(&keep, {}, 300);
        QTRY_VERIFY_WITH_TIMEOUT(boxes == 1, 15000);
        QVERIFY(shownWhileOpen);
    }
};

QTEST_MAIN(TestHeldAnswers)
#include "tst_heldanswers.moc"
