// Every file the program writes, written while the disk gives out part-way (AtomicFile's write
// fault): the file keeps its previous bytes, byte for byte, no half-written temporary file is left
// beside it, and the user is told in an "Error" box that names the file.
//
// Each row drives the program's own road to the file (a dialog's button, a menu action, the save
// road), so a writer that bypasses the atomic writer, or a caller that drops its failure, shows here.
#include "AnimationContent.h"
#include "AppTestSupport.h"
#include "AtomicFile.h"
#include "Globals.h"
#include "JsonHandle.h"
#include "MainWindow.h"
#include "SecretDialog.h"
#include "SerialInfoDialog.h"
#include "SerialSettings.h"
#include "ShellTestSupport.h"
#include "SimFixture.h"
#include "TempWorkDir.h"

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <functional>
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

    // Writes the previous file (these bytes, when given) and lets every write fail from here on.
    bool Arm(const QByteArray &bytes = QByteArray())
    {
        if (!bytes.isNull())
            previous = bytes;
        if (!wd.write(QFileInfo(file).fileName(), previous))
            return false;
        fault.emplace(through);
        return true;
    }
};

struct WriteRow {
    const char *name;
    const char *file;        // in the working directory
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
    w.SaveToFileClicked(false);
    w.GetResultByte(apptest::MainRecord(0x110, QByteArray("01020304")));
    w.GetDongleFWByte(QByteArray("01000105"));
    return dialogs.requests.size() == 1 && !w.IsSaving();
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
    };
    return table;
}

} // namespace

class TestFailedWrites : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { shelltest::QuietOpacityWarnings(); }
    void init() { ResetProcessValues(); }
    void cleanup()
    {
        Seams::ResetAll();
        ResetProcessValues();
    }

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
        Road road{wd, boxes, file, r.previous, bytesThrough, {}};
        QVERIFY2(r.write(road), "the road to the file could not be driven");
        QVERIFY2(road.fault, "the road never armed the fault");
        QVERIFY2(AtomicFile::WriteFault::Stopped() > 0, "the road wrote nothing through the atomic writer");
        road.fault.reset();

        QCOMPARE(ContentOf(file).toHex(' '), road.previous.toHex(' '));
        // Nothing half-written beside it.
        for (const QString &name : QDir(wd.path()).entryList(QDir::Files | QDir::Hidden))
            QVERIFY2(!name.startsWith(QLatin1String(r.file) + QLatin1Char('.')), qPrintable(name));
        QVERIFY2(boxes.Titles().contains(QStringLiteral("Error")), qPrintable(boxes.Titles().join(", ")));
        bool named = false;
        for (const auto &box : boxes.boxes)
            named = named || (box.title == QLatin1String("Error") && box.text.contains(QLatin1String(r.file)));
        QVERIFY2(named, qPrintable(boxes.Texts().join("\n")));
        // And no box calls it done.
        for (const auto &box : boxes.boxes)
            QVERIFY2(box.title == QLatin1String("Error"), qPrintable(box.title + ": " + box.text));
    }
};

QTEST_MAIN(TestFailedWrites)
#include "tst_failedwrites.moc"
