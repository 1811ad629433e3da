// A normal run prints nothing: the program started as ./run.sh starts it (its installation's
// debug level off) writes nothing to standard output or standard error, and a whole session
// against the demo bike (connect, "Read all", every page, the service page's polling and fault-log
// export, a firmware update, disconnect) emits no message at all. The debug lines are still there
// behind the category "torvane.debug" when the installation's debug level asks for them.
#include "ProgramBench.h"

#include "AlgorithmEncDec.h"
#include "ByteHelpers.h"
#include "DemoImages.h"
#include "Globals.h"
#include "InnerServiceNormal.h"
#include "RawTarget.h"
#include "ServiceWidget.h"
#include "UpdateWidget.h"

#include <QCheckBox>
#include <QProcess>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

struct Message {
    QtMsgType type;
    QString category;
    QString text;
};
QList<Message> messages;

// The offscreen platform of the tests cannot fade a window and says so; a display never does.
bool OffscreenOnly(const QString &text)
{
    return text.contains(QLatin1String("does not support setting window opacity"));
}

void Record(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (!OffscreenOnly(text))
        messages.append({type, QString::fromLatin1(context.category ? context.category : ""), text});
}

QStringList Texts()
{
    QStringList out;
    for (const Message &m : messages)
        out << QStringLiteral("[%1] %2").arg(m.category, m.text);
    return out;
}

} // namespace

class TestQuietRun : public QObject
{
    Q_OBJECT

    // A session through every page: connect, "Read all", the pages in turn (the service page with
    // every live value logged), the battery's fault log exported, a battery update, disconnect.
    static void Session(testsupport::ProgramBench &b)
    {
        QVERIFY(b.Connect());
        b.Action("actionRead_all")->trigger();
        for (int i = 0; i < b.PageCount(); ++i) {
            QWidget *page = b.ShowPage(i);
            for (QCheckBox *all : page->findChildren<QCheckBox *>("changeAllCheck"))
                if (all->isEnabled() && !all->isChecked())
                    all->click();
            QTest::qWait(700);
        }
        auto *service = b.ShowPage<ServiceWidget>();
        service->findChild<InnerServiceNormal *>()->findChild<QPushButton *>("bmsEventBtn")->click();
        QTRY_VERIFY_WITH_TIMEOUT(b.boxes.Texts().contains("Export success!"), 15000);

        DemoImages::Bike bike;
        QString error;
        QVERIFY(DemoImages::BikeOf(testsupport::SimFixture::DemoScenarioPath(), true, &bike, &error));
        const std::optional<DemoImages::Image> image = DemoImages::Make(UpdateBattery, bike);
        QVERIFY(image);
        auto *update = b.ShowPage<UpdateWidget>();
        auto target = std::make_shared<sim::RawTarget>(sim::Generation::New, UpdateBattery);
        b.f->sim().AddTransferTarget(target);
        QWidget *radio = update->findChild<QRadioButton *>("BMSRadio");
        QTest::mouseClick(radio, Qt::LeftButton, Qt::NoModifier, QPoint(6, radio->height() / 2));
        QVERIFY(b.wd.write(image->fileName, image->plain));
        {
            testsupport::FileDialogScript dialogs({b.wd.filePath(image->fileName)});
            QTest::mousePress(update->findChild<QWidget *>("fileLine"), Qt::LeftButton);
        }
        QTest::mouseClick(update->findChild<QPushButton *>("StartUpdateBtn"), Qt::LeftButton);
        // Room for a slow run: under the sanitizers on a loaded machine a run takes several times as long.
        QTRY_VERIFY_WITH_TIMEOUT(!update->RunActive(), 120000);
        QVERIFY(target->Passed());
        if (b.Action("actionDisconnect")->isEnabled())
            b.Action("actionDisconnect")->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(b.Action("actionConnect")->isEnabled(), 8000);
    }

private slots:
    void init()
    {
        ResetProcessValues();
        messages.clear();
    }
    void cleanup()
    {
        Seams::ResetAll();
        ResetProcessValues();
    }

    // The program itself, started with the demo installation, prints nothing while it starts and
    // shows its window.
    void programStartsQuietly()
    {
        QTemporaryDir dir;
        QTemporaryDir runtime;   // the platform's runtime folder, so that it is not reported missing
        const QString ini = dir.filePath("torvane.ini");
        QVERIFY(testsupport::LoadSettings(ini, testsupport::Installation(0) << "[app]" << "debug_level=-1"));
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TORVANE_INI", ini);
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_RUNTIME_DIR", runtime.path());
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(dir.path());
        p.start(QStringLiteral(TORVANE_PROGRAM), QStringList());
        QVERIFY(p.waitForStarted());
        QVERIFY(!p.waitForFinished(4000)); // still running: splash, fade, main window
        p.terminate();
        QVERIFY(p.waitForFinished(20000));
        QCOMPARE(QString::fromLocal8Bit(p.readAllStandardOutput()), QString());
        QStringList errors;
        for (const QString &line : QString::fromLocal8Bit(p.readAllStandardError()).split('\n', Qt::SkipEmptyParts))
            if (!OffscreenOnly(line))
                errors << line;
        QCOMPARE(errors, QStringList());
    }

    void sessionIsQuiet()
    {
        testsupport::ProgramBench b;
        const QtMessageHandler previous = qInstallMessageHandler(Record);
        const bool built = b.Build(sim::Generation::New, QSize(1600, 1000));
        if (built)
            Session(b);
        qInstallMessageHandler(previous);
        QVERIFY(built);
        QCOMPARE(Texts(), QStringList());
    }

    // With the installation's debug level on, the same lines come, each in the category.
    void debugLevelShowsTheLines()
    {
        SetDebugLogLevel(1);
        testsupport::ProgramBench b;
        const QtMessageHandler previous = qInstallMessageHandler(Record);
        const bool connected = b.Build(sim::Generation::New, QSize(1600, 1000)) && b.Connect();
        if (connected) {
            b.ShowPage<ServiceWidget>();
            QTest::qWait(700);
        }
        qInstallMessageHandler(previous);
        QVERIFY(connected);
        QVERIFY2(Texts().contains("[torvane.debug] Protocal20"), qPrintable(Texts().join('\n')));
        QVERIFY2(Texts().contains("[torvane.debug] ReadFWVersion"), qPrintable(Texts().join('\n')));
        for (const Message &m : messages)
            QCOMPARE(m.category, QString("torvane.debug"));
    }
};

QTEST_MAIN(TestQuietRun)
#include "tst_quietrun.moc"
