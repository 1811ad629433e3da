// Every file the program writes, written while the disk gives out part-way (AtomicFile's write
// fault): the file keeps its previous bytes, byte for byte, no half-written temporary file is left
// beside it, and the user is told: a warning box, and no box that calls it done.
//
// Each row drives the program's own road to the file (a dialog's button, a menu action, the save
// road), so a writer that bypasses the atomic writer, or a caller that drops its failure, shows here.
#include "AnimationContent.h"
#include "InnerServiceNormal.h"
#include "AppTestSupport.h"
#include "AtomicFile.h"
#include "Dongle.h"
#include "Frames.h"
#include "Globals.h"
#include "JsonHandle.h"
#include "MainWindow.h"
#include "Seams.h"
#include "SecretDialog.h"
#include "SerialInfoDialog.h"
#include "SerialSettings.h"
#include "ServiceWidget.h"
#include "ShellTestSupport.h"
#include "SimFixture.h"
#include "TempWorkDir.h"
#include "UpdateWidget.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QtTest>

#include <functional>
#include <memory>
#include <optional>

using apptest::BoxRecorder;
using apptest::ContentOf;
using apptest::FileDialogScript;
using testsupport::TempWorkDir;

namespace {

// What a row's road needs: its folder (the working directory), the box recorder, the file, and the
// moment from which the disk gives out.
struct Road {
    TempWorkDir &wd;
    BoxRecorder &boxes;
    QString file;       // absolute
    QByteArray previous;
    qint64 through;     // bytes a write gets into its temporary file before it fails
    std::optional<AtomicFile::WriteFault> fault;
    // Where a page tells the user in its own log instead of a box: what it wrote there.
    QString logged;

    // Writes the previous file (these bytes, when given) and lets every write fail from here on.
    bool Arm(const QByteArray &bytes = QByteArray())
    {
        if (!bytes.isNull())
            previous = bytes;
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(previous) != previous.size())
            return false;
        f.close();
        fault.emplace(through);
        return true;
    }
};

struct WriteRow {
    const char *name;
    const char *file;        // in the working directory (a road may choose another place)
    QByteArray previous;     // what the file holds before
    // Arms the road and writes the file by the program's road; false when the road could not be
    // driven.
    std::function<bool(Road &)> write;
};

QAction *action(QObject &w, const char *name) { return w.findChild<QAction *>(QLatin1String(name)); }

bool clickIn(QWidget &parent, const char *button)
{
    auto *b = parent.findChild<QPushButton *>(QLatin1String(button));
    if (!b)
        return false;
    b->click();
    return true;
}

// A "serial.dat" of another port, as an earlier Apply would have left it.
QByteArray previousSerialDat() { return EncodeSerialSetting(shelltest::SettingsFor(QStringLiteral("COM7"), 0x02)); }

// The save road of the main window, offline: the controller's and the adapter's versions are
// handed in as the router would.
bool saveConfiguration(Road &road)
{
    if (!apptest::LoadSettings(road.wd.filePath("torvane.ini"), apptest::Installation(0)))
        return false;
    MainWindow w;
    FileDialogScript dialogs({road.file});
    if (!road.Arm())
        return false;
    // The road's commands go out at once: the versions handed in below answer them.
    Seams::SetPauseFunction([](int) {});
    w.SaveToFileClicked(false);
    w.GetResultByte(apptest::MainRecord(0x110, QByteArray("01020304")));
    w.GetDongleFWByte(QByteArray("01000105"));
    Seams::SetPauseFunction(nullptr);
    return dialogs.requests.size() == 1 && !w.IsSaving();
}

// The main window connected to the simulated bike at level 1, with the service page shown.
struct ConnectedWindow {
    testsupport::SimFixture sim{sim::Generation::New, testsupport::SimFixture::DemoScenarioPath()};
    std::unique_ptr<MainWindow> w;
    bool Start(Road &road)
    {
        if (!sim.ok() || !apptest::LoadSettings(road.wd.filePath("torvane.ini"), apptest::Installation(1, sim.portName()))
            || !SaveSerialSetting(shelltest::SettingsFor(sim.portName(), 0x03)))
            return false;
        w = std::make_unique<MainWindow>();
        if (!QTest::qWaitFor([&] { return action(*w, "actionConnect")->isEnabled(); }, 8000))
            return false;
        action(*w, "actionConnect")->trigger();
        // Connected once the new adapter has answered the CAN bit rate.
        return QTest::qWaitFor(
            [&] {
                return w->IsConnected() && w->GetDongle()->IsProtocalReady()
                    && w->findChild<QLineEdit *>(QStringLiteral("statusEdit"))->text() == QLatin1String("Baud rate: 500K BPS");
            },
            10000);
    }
};

// The battery fault log exported once as it should be; then the disk gives out and it is exported
// again over the first workbook.
bool exportFaultLog(Road &road)
{
    ConnectedWindow c;
    if (!c.Start(road))
        return false;
    InnerServiceNormal *service = c.w->GetAnimationContent()->GetServiceWidget()->NormalPage();
    auto *exportButton = service->findChild<QPushButton *>(QStringLiteral("bmsEventBtn"));
    if (!exportButton)
        return false;
    exportButton->click();
    if (!QTest::qWaitFor([&] { return !road.boxes.boxes.isEmpty(); }, 20000)
        || road.boxes.boxes.first().text != QLatin1String("Export success!"))
        return false;
    const QDir folder(road.wd.filePath("Fault"));
    const QStringList books = folder.entryList({"*.xlsx"}, QDir::Files);
    if (books.size() != 1)
        return false;
    road.file = folder.filePath(books.first());
    road.boxes.boxes.clear();
    if (!road.Arm(ContentOf(road.file)))
        return false;
    exportButton->click();
    return QTest::qWaitFor([&] { return !road.boxes.boxes.isEmpty(); }, 20000);
}

// The service page records the motor speed while it is logged, and saves the recording as a file.
bool saveRpmRecording(Road &road)
{
    ServiceWidget page;
    page.InitPage();
    InnerServiceNormal *service = page.NormalPage();
    auto *logged = service->findChild<QCheckBox *>(QStringLiteral("check_motorRPM"));
    auto *button = service->findChild<QPushButton *>(QStringLiteral("saveRPMBtn"));
    if (!logged || !button)
        return false;
    logged->setChecked(true);
    button->click();   // Start
    const QByteArray record = ReplyRecord::Make(0x184, QByteArray::fromHex("0000E803000000"));
    page.GetResoveByteFull(record, Frames::InitialCanFrame20(record.left(4), record.mid(4)));
    FileDialogScript dialogs({road.file});
    if (!road.Arm())
        return false;
    button->click();   // Stop, and save
    return dialogs.requests.size() == 1;
}

// The update page keeps the place of the firmware file chosen; it says so in its log when it cannot.
bool rememberFirmwarePlace(Road &road)
{
    if (!road.wd.write("plain.bin", QByteArray(3000, 'p')))
        return false;
    UpdateWidget page;
    page.InitPage();
    FileDialogScript dialogs({road.wd.filePath("plain.bin")});
    if (!road.Arm())
        return false;
    QTest::mousePress(page.findChild<QLineEdit *>(QStringLiteral("fileLine")), Qt::LeftButton);
    road.logged = page.findChild<QTextEdit *>(QStringLiteral("functionInfoText"))->toPlainText();
    // The file itself is loaded all the same.
    return dialogs.requests.size() == 1 && !page.LoadedImage().isEmpty();
}

// The update page's Encrypt output of a loaded plain image, encrypted or in the adapter's form.
bool encryptImage(Road &road)
{
    if (!apptest::LoadSettings(road.wd.filePath("torvane.ini"), apptest::AllSettings())
        || !testsupport::WriteKeyPair(road.wd.filePath("torvane.ini")) || !road.wd.write("plain.bin", QByteArray(3000, 'p')))
        return false;
    UpdateWidget page;
    page.InitPage();
    {
        FileDialogScript dialogs({road.wd.filePath("plain.bin")});
        QTest::mousePress(page.findChild<QLineEdit *>(QStringLiteral("fileLine")), Qt::LeftButton);
        if (dialogs.requests.size() != 1 || page.LoadedImage().isEmpty())
            return false;
    }
    FileDialogScript dialogs({road.file});
    if (!road.Arm())
        return false;
    page.EncryptFile();
    return dialogs.requests.size() == 1;
}

const QList<WriteRow> &rows()
{
    static const QList<WriteRow> table = {
        {"serial.dat, Apply in the settings dialog", "serial.dat", previousSerialDat(),
         [](Road &road) {
             SerialInfoDialog dialog;
             dialog.InitWidget();
             dialog.GetAvailableComNameList({QStringLiteral("COM3")});
             return road.Arm() && clickIn(dialog, "ApplyButton") && CurrentPortName() == QLatin1String("COM3");
         }},
        {"serial.dat, a successful connect", "serial.dat", QByteArray(),
         [](Road &road) {
             testsupport::SimFixture sim(sim::Generation::Old);
             // The file names the simulator's port, so Connect reads it and opens that port.
             if (!sim.ok() || !shelltest::LoadInstallation(road.wd, 1, sim.portName())
                 || !road.Arm(EncodeSerialSetting(shelltest::SettingsFor(sim.portName(), 0x02))))
                 return false;
             MainWindow w;
             if (!QTest::qWaitFor([&] { return action(w, "actionConnect")->isEnabled(); }, 8000))
                 return false;
             action(w, "actionConnect")->trigger();
             // The box comes through a queued signal from the connection thread.
             return QTest::qWaitFor([&] { return action(w, "actionDisconnect")->isEnabled(); }, 8000)
                 && QTest::qWaitFor([&] { return !road.boxes.boxes.isEmpty(); }, 5000);
         }},
        {"config.cnf, a preset chosen in the menu", "config.cnf", "iPH=1\nlog=2\n",
         [](Road &road) {
             if (!apptest::LoadSettings(road.wd.filePath("torvane.ini"), apptest::Installation(0)) || !road.Arm())
                 return false;
             MainWindow w;
             action(w, "action5A_iPH")->trigger();
             // The menu shows the preset the file still names.
             return action(w, "action1A_iPH")->isChecked() && !action(w, "action5A_iPH")->isChecked();
         }},
        {"quve.pri, Check in the hidden-functions dialog", "quve.pri",
         QByteArray::fromHex("0000EA90" "000000000001000000" "51565545"),
         [](Road &road) {
             if (!road.Arm())
                 return false;
             SecretDialog dialog;
             return clickIn(dialog, "checkBtn");
         }},
        {"JSON configuration file, Save to file", "saved.json", "{\"A\": {\"A1\": {\"Wheel\": \"26\"}}}\n", saveConfiguration},
        {"JSON configuration file, the hidden dialog's current limit", "saved.json",
         "{\"A\": {\"A1\": {\"Wheel\": \"26\"}}}\n",
         [](Road &road) {
             if (!apptest::LoadSettings(road.wd.filePath("torvane.ini"), apptest::AllSettings()))
                 return false;
             SecretDialog dialog;
             dialog.findChild<QLineEdit *>(QStringLiteral("currentEdit"))->setText(QStringLiteral("42"));
             FileDialogScript dialogs({road.file});
             return road.Arm() && clickIn(dialog, "currentWriteBtn") && dialogs.requests.size() == 1;
         }},
        {"fault workbook, Event log export on the service page", "Fault/workbook.xlsx", QByteArray(), exportFaultLog},
        {"RPM recording, Stop on the service page", "rpm.csv", "10:00:00,100 RPM\n", saveRpmRecording},
        {"path.dat, a firmware file chosen on the update page", "path.dat", QByteArray::fromHex("0000000A0043003A002F006F006C0064"),
         rememberFirmwarePlace},
        {"encrypted image, Encrypt on the update page", "motor.m2_bin", QByteArray(256, 'e'), encryptImage},
        {"adapter image, Encrypt on the update page", "adapter.dg_bin", QByteArray(256, 'd'), encryptImage},
    };
    return table;
}

} // namespace

class TestFailedWrites : public shelltest::WindowTestCase
{
    Q_OBJECT
private slots:
    // The fault lets 0 bytes through, a few, or all but the last: whatever reached the temporary
    // file, the old file stands.
    void failedWriteKeepsThePreviousFile_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("bytesThrough");
        for (int i = 0; i < rows().size(); ++i)
            for (const int through : {0, 5, 1 << 20})
                QTest::addRow("%s, %d bytes through", rows()[i].name, through) << i << through;
    }
    void failedWriteKeepsThePreviousFile()
    {
        QFETCH(int, row);
        QFETCH(int, bytesThrough);
        const WriteRow &r = rows()[row];
        TempWorkDir wd;
        QVERIFY(wd.isValid());
        const QString file = wd.filePath(QLatin1String(r.file));

        BoxRecorder boxes;
        Road road{wd, boxes, file, r.previous, bytesThrough, {}, {}};
        QVERIFY2(r.write(road), "the road to the file could not be driven");
        QVERIFY2(road.fault, "the road never armed the fault");
        QVERIFY2(AtomicFile::WriteFault::Stopped() > 0, "the road wrote nothing through the atomic writer");
        road.fault.reset();

        QCOMPARE(ContentOf(road.file).toHex(' '), road.previous.toHex(' '));
        // Nothing half-written beside it.
        const QFileInfo written(road.file);
        for (const QString &name : written.dir().entryList(QDir::Files | QDir::Hidden)) {
            const bool temporary = name.startsWith(written.fileName() + QLatin1Char('.'))
                                   || name.startsWith(QLatin1Char('.') + written.fileName() + QLatin1Char('.'));
            QVERIFY2(!temporary, qPrintable(name));
        }
        // Told: a warning (or a line in the page's log that names the file), and nothing that calls
        // it done.
        bool warned = road.logged.contains(written.fileName());
        for (const auto &box : boxes.boxes) {
            warned = warned || box.icon == QMessageBox::Warning || box.icon == QMessageBox::Critical;
            QVERIFY2(box.icon != QMessageBox::Information, qPrintable(box.title + ": " + box.text));
        }
        QVERIFY2(warned, qPrintable(boxes.Texts().join("\n")));
    }
};

QTEST_MAIN(TestFailedWrites)
#include "tst_failedwrites.moc"
