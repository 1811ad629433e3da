// The hidden-functions dialog: the options file it reads and writes, and the service commands it
// sends.
#include "AppTestSupport.h"
#include "Globals.h"
#include "LineEditLimit.h"
#include "OptionsFile.h"
#include "SecretDialog.h"
#include "TempWorkDir.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QtTest>

using apptest::BoxRecorder;
using apptest::ContentOf;
using apptest::Hex;
using apptest::FileDialogScript;
using testsupport::TempWorkDir;

namespace {
// 00 00 EA 90 | nine flag bytes | tag, byte by byte.
QByteArray optionsBytes(const QString &flags, const char *tag = "51565545")
{
    // Four leading bytes, one byte for each character of flags and four tag bytes: nine flags give
    // 17 bytes. A character other than '1' becomes 0.
    QByteArray b = Hex("0000EA90");
    for (const QChar c : flags)
        b.append(char(c == QLatin1Char('1') ? 1 : 0));
    // The default tag is the one the reader accepts; tests pass another to build a file it must
    // reject.
    return b + Hex(tag);
}

QString flagText(const OptionsFile::Flags &f)
{
    // Gives the notation that optionsBytes takes, flag 0 leftmost, so flags in memory and flags in
    // a file can be compared as the same kind of string.
    QString s;
    for (bool b : f)
        s += b ? QLatin1Char('1') : QLatin1Char('0');
    return s;
}

// Every command the dialog sends, in order: "Name" or "Name:HEX".
struct Sent {
    QStringList commands;
    QList<int> pauses;
    // The lambdas keep a pointer to this object, so it must not be copied or moved, and the dialog
    // must send nothing after it is gone. Create it after the setup, so that the list holds just
    // what the button click causes.
    explicit Sent(SecretDialog &dialog)
    {
        QObject::connect(&dialog, &SecretDialog::PostWriteWithStr, [this](QString name) { commands << name; });
        QObject::connect(&dialog, &SecretDialog::PostWriteWithStrOneParam, [this](QString name, QByteArray p) {
            commands << name + ':' + QString::fromLatin1(p.toHex().toUpper());
        });
        // Takes the place of the real wait: the requested length is noted and the call returns at
        // once, which keeps the tests fast and lets them check the gaps between commands.
        Seams::SetPauseFunction([this](int ms) { pauses << ms; });
    }
};

// "objectName=value": a line edit gets the text, a radio button or check box is checked.
void applySetup(SecretDialog &dialog, const QStringList &setup)
{
    for (const QString &item : setup) {
        const QString name = item.section('=', 0, 0);
        // Everything after the first '=' is the value, so a text may itself contain that sign.
        const QString value = item.section('=', 1);
        QWidget *w = dialog.findChild<QWidget *>(name);
        QVERIFY2(w, qPrintable(name));
        if (auto *edit = qobject_cast<QLineEdit *>(w))
            edit->setText(value);
        else if (auto *button = qobject_cast<QAbstractButton *>(w))
            button->setChecked(value == "1");
    }
}

// Presses the button through its own signal, so the dialog's handler has finished when this
// returns and the caller can check files, boxes and commands directly.
void click(SecretDialog &dialog, const QString &button)
{
    auto *b = dialog.findChild<QPushButton *>(button);
    QVERIFY2(b, qPrintable(button));
    b->click();
}

// checkedBoxes reports names in this order, so expected lists must follow it too.
const QStringList FlagBoxes = {"oldbmsCheck", "BravikCheck", "dualbmsCheck", "jumpProtocalCheck", "jumpCadmerCheck",
                               "NoneJumpCheck"};

QStringList checkedBoxes(SecretDialog &dialog)
{
    QStringList out;
    for (const QString &name : FlagBoxes)
        if (dialog.findChild<QCheckBox *>(name)->isChecked())
            out << name;
    return out;
}
} // namespace

// Drives the dialog through its widgets, found by object name, and watches three outlets: the
// options file in a temporary working directory, the command signals and the message boxes. The
// file tests need the directory to exist before the dialog, which reads its options while being
// constructed. The command tests load an installation file first, fill the inputs, attach the
// recorders and then click one button.
class TestSecretDialog : public QObject
{
    Q_OBJECT
private slots:
    // BravikMode is a global that decides which controller the commands address, so a value left
    // by one test would change the command names in the next.
    void init() { BravikMode = false; }
    void cleanup()
    {
        BravikMode = false;
        // Also drops the pause function set by Sent, which points to an object that no longer
        // exists once the test has returned.
        Seams::ResetAll();
    }

    void formIsFixedAndStartsUnchecked()
    {
        TempWorkDir wd;
        SecretDialog dialog;
        QCOMPARE(dialog.windowTitle(), QString("Hidden function"));
        QCOMPARE(dialog.minimumSize(), QSize(513, 552));
        QCOMPARE(dialog.maximumSize(), QSize(513, 552));
        QVERIFY(!(dialog.windowFlags() & Qt::WindowContextHelpButtonHint));
        QCOMPARE(checkedBoxes(dialog), QStringList());
        // An untouched dialog shows no odometer type or bit rate as chosen; the tests of "no ODO
        // chosen" and "no bit rate chosen" start from this state.
        for (auto *radio : dialog.findChildren<QRadioButton *>())
            QVERIFY2(!radio->isChecked(), qPrintable(radio->objectName()));
        QCOMPARE(dialog.findChild<QLineEdit *>("currentEdit")->toolTip(), QString("0~100"));
    }

    void checkWithoutFileWritesSeventeenBytes()
    {
        // The directory is empty, so the dialog finds no options file and starts with its flags
        // off.
        TempWorkDir wd;
        SecretDialog dialog;
        QSignalSpy reread(&dialog, &SecretDialog::PostJumpProtocalState);
        BoxRecorder boxes;
        click(dialog, "checkBtn");
        // Nine zero flags between the leading number and the tag: 4 + 9 + 4 = 17 bytes.
        QCOMPARE(ContentOf(wd.filePath("quve.pri")), Hex("0000EA90 000000000000000000 51565545"));
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes[0].title, QString("Modifaction"));
        QCOMPARE(boxes.boxes[0].text, QString("The modification is complete, please restart the program."));
        QCOMPARE(reread.count(), 1);
    }

    void checkBoxesSetTheirFlags()
    {
        TempWorkDir wd;
        SecretDialog dialog;
        for (const char *name : {"oldbmsCheck", "BravikCheck", "dualbmsCheck", "jumpCadmerCheck"})
            dialog.findChild<QCheckBox *>(name)->click();
        BoxRecorder boxes;
        click(dialog, "jumpProtocalBtn");
        // The four boxes set flags 2, 5, 6 and 8, counted from 0. One button writes them together,
        // not just the jump target it is named for.
        QCOMPARE(ContentOf(wd.filePath("quve.pri")), optionsBytes("001001101"));
        // "None" clears the jump target that was chosen.
        dialog.findChild<QCheckBox *>("NoneJumpCheck")->click();
        // Flag 8 goes back to 0 while the other three stay. This is the state in memory; nothing
        // has been written since the button was pressed.
        QCOMPARE(flagText(dialog.GetFlags()), QString("001001100"));
    }

    void fileIsReadAtConstruction_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("flags");
        QTest::addColumn<QStringList>("checked");
        // The jump boxes exclude one another, so just one is shown although both jump flags may be
        // set. GetFlags still returns the nine flags as they were read, including those without a
        // box.
        QTest::newRow("all nine set: one jump box only")
            << optionsBytes("111111111") << "111111111"
            << QStringList({"oldbmsCheck", "BravikCheck", "dualbmsCheck", "jumpCadmerCheck"});
        QTest::newRow("dual control only") << optionsBytes("000001000") << "000001000" << QStringList({"BravikCheck"});
        // Files the reader rejects: every flag off, every box unchecked.
        QTest::newRow("wrong tag") << optionsBytes("111111111", "51565546") << "000000000" << QStringList();
        // mid(4) removes the valid leading number so that a wrong one can take its place; flags
        // and tag stay correct, which makes the number the sole reason for rejection.
        QTest::newRow("wrong leading number") << Hex("0000EA91") + optionsBytes("111111111").mid(4) << "000000000"
                                              << QStringList();
        // Ten bytes hold the leading number and six flags, with no tag. The flags that did arrive
        // must not be used.
        QTest::newRow("cut short") << optionsBytes("111111111").left(10) << "000000000" << QStringList();
        QTest::newRow("empty") << QByteArray() << "000000000" << QStringList();
    }
    void fileIsReadAtConstruction()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, flags);
        QFETCH(QStringList, checked);
        TempWorkDir wd;
        // The file has to be in place before the next line, because the constructor does the
        // reading.
        QVERIFY(wd.write("quve.pri", content));
        SecretDialog dialog;
        QCOMPARE(flagText(dialog.GetFlags()), flags);
        QCOMPARE(checkedBoxes(dialog), checked);
    }

    void rejectedFileIsNotCarriedIntoTheNextWrite()
    {
        TempWorkDir wd;
        // Nine set flags behind a wrong tag. If the reader kept the bytes it had read before
        // checking the tag, the click below would write them back as valid options.
        QVERIFY(wd.write("quve.pri", optionsBytes("111111111", "00000000")));
        SecretDialog dialog;
        BoxRecorder boxes;
        click(dialog, "checkBtn");
        QCOMPARE(ContentOf(wd.filePath("quve.pri")), optionsBytes("000000000"));
    }

    void dualControlCheckKeepsTheFileOtherFlags()
    {
        TempWorkDir wd;
        SecretDialog dialog;
        // The file changes after the dialog read it: flag 4 (no control) and flag 6 set.
        QVERIFY(wd.write("quve.pri", optionsBytes("000010100")));
        // The dialog's own flags were read when there was no file, so they hold just this box's
        // flag 5.
        dialog.findChild<QCheckBox *>("BravikCheck")->click();
        QSignalSpy reread(&dialog, &SecretDialog::PostJumpProtocalState);
        BoxRecorder boxes;
        click(dialog, "dualControlBtn");
        // The button starts from the file as it is now and changes flag 5: 000010100 becomes
        // 000011100. Writing the dialog's own copy would give 000001000 and lose flags 4 and 6.
        QCOMPARE(ContentOf(wd.filePath("quve.pri")), optionsBytes("000011100"));
        QCOMPARE(boxes.Titles(), QStringList({"Modifaction"}));
        QCOMPARE(reread.count(), 1);
    }

    void failedWriteIsToldAndNotCalledComplete()
    {
        TempWorkDir wd;
        SecretDialog dialog;
        // A directory with the file's name makes opening it for writing fail even for a privileged
        // user, which a read-only file would not ensure. It is created after the dialog, so
        // construction is unaffected.
        QVERIFY(QDir(wd.path()).mkdir("quve.pri"));
        QSignalSpy reread(&dialog, &SecretDialog::PostJumpProtocalState);
        BoxRecorder boxes;
        click(dialog, "checkBtn");
        QCOMPARE(boxes.Titles(), QStringList({"Error"}));
        QVERIFY(boxes.boxes[0].text.contains("quve.pri"));
        QVERIFY(QFileInfo(wd.filePath("quve.pri")).isDir());
        // The signal is sent after a failed write as well, once, just as after a good one.
        QCOMPARE(reread.count(), 1);
    }

    // The hidden service commands: inputs, button, second controller -> frames' names and parameters.
    // Guards of the test installation: iq_tag "IQTG" (49 51 54 47), service_a AA, service_b BB.
    void commands_data()
    {
        QTest::addColumn<QStringList>("setup");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("bravik");
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<QList<int>>("pauses");
        // The commands that need the service mode send InitialRoot first and pause 1 ms before the
        // actual command.
        const QList<int> root = {1};
        // The payload is the tag, then the value times 100 as a signed 16-bit number, low byte
        // first, then two zero bytes. In binary floating point 0.29 * 100 comes out just under 29,
        // so plain truncation would send 28 (1C) instead of 29 (1D).
        QTest::newRow("IQ 0.29 is 29, not 28") << QStringList({"lineEdit=0.29"}) << "pushButton_4" << false
                                               << QStringList({"InitialRoot", "InitialIQCommand:495154471D000000"}) << root;
        QTest::newRow("IQ 1.13 is 113, not 112") << QStringList({"lineEdit=1.13"}) << "pushButton_4" << false
                                                 << QStringList({"InitialRoot", "InitialIQCommand:4951544771000000"}) << root;
        // -150 is 0xFF6A in 16 bits, sent as 6A FF. The last two bytes stay zero; the sign is not
        // extended into them.
        QTest::newRow("IQ -1.5") << QStringList({"lineEdit=-1.5"}) << "pushButton_4" << false
                                 << QStringList({"InitialRoot", "InitialIQCommand:495154476AFF0000"}) << root;
        // 32767 and, in the next row, -32768 are the ends of the signed 16-bit range, and both are
        // still accepted.
        QTest::newRow("IQ 327.67") << QStringList({"lineEdit=327.67"}) << "pushButton_4" << false
                                   << QStringList({"InitialRoot", "InitialIQCommand:49515447FF7F0000"}) << root;
        QTest::newRow("IQ -327.68") << QStringList({"lineEdit=-327.68"}) << "pushButton_4" << false
                                    << QStringList({"InitialRoot", "InitialIQCommand:4951544700800000"}) << root;
        // Digits beyond the second decimal are cut, not rounded: 1.9 hundredths become 1. Together
        // with the 0.29 row this rules out both simple rounding and simple truncation.
        QTest::newRow("IQ 0.019 cut") << QStringList({"lineEdit=0.019"}) << "pushButton_4" << false
                                      << QStringList({"InitialRoot", "InitialIQCommand:4951544701000000"}) << root;
        // With BravikMode on, the suffix goes on both names, so the service mode is opened on the
        // same controller that gets the command. 1 is sent as 100 = 0x64.
        QTest::newRow("IQ second controller") << QStringList({"lineEdit=1"}) << "pushButton_4" << true
                                              << QStringList({"InitialRoot-BRAVIK", "InitialIQCommand-BRAVIK:4951544764000000"})
                                              << root;
        QTest::newRow("clear max value") << QStringList() << "pushButton" << false
                                         << QStringList({"InitialRoot", "InitialClearMaxValue"}) << root;
        QTest::newRow("clear ODO second controller") << QStringList() << "pushButton_2" << true
                                                     << QStringList({"InitialRoot-BRAVIK", "InitialClearODO-BRAVIK"}) << root;
        QTest::newRow("defaults") << QStringList() << "pushButton_3" << false
                                  << QStringList({"InitialRoot", "InitialDefaultValue"}) << root;
        // The first byte carries the choice, 1 for MCU and 0 for bike, and the last byte is guard
        // A. No service mode is opened, hence no pause.
        QTest::newRow("MCU ODO") << QStringList({"mcuODORadio=1"}) << "odoWriteBtn" << false
                                 << QStringList({"InitialWRODOType:01000000000000AA"}) << QList<int>();
        QTest::newRow("bike ODO") << QStringList({"bikeODORadio=1"}) << "odoWriteBtn" << false
                                  << QStringList({"InitialWRODOType:00000000000000AA"}) << QList<int>();
        QTest::newRow("no ODO chosen is bike ODO") << QStringList() << "odoWriteBtn" << false
                                                   << QStringList({"InitialWRODOType:00000000000000AA"}) << QList<int>();
        // The bit-rate code is in the second byte: 4 for 1 Mbit/s, 0 for 100 kbit/s.
        QTest::newRow("1 Mbit/s") << QStringList({"radio1M=1"}) << "baudrateWriteBtn" << false
                                  << QStringList({"InitialWRCANSetting:00040000000000AA"}) << QList<int>();
        QTest::newRow("100 kbit/s") << QStringList({"radio100=1"}) << "baudrateWriteBtn" << false
                                    << QStringList({"InitialWRCANSetting:00000000000000AA"}) << QList<int>();
        // The limit is sent unscaled in the first byte: 50 is 0x32.
        QTest::newRow("current limit 50") << QStringList({"currentEdit=50"}) << "currentWriteBtn" << false
                                          << QStringList({"InitialWRMaxCurrentLimit:32000000000000AA"}) << QList<int>();
        QTest::newRow("current limit read") << QStringList() << "currentReadBtn" << true
                                            << QStringList({"InitialRDMaxCurrentLimit-BRAVIK"}) << QList<int>();
        // Both numbers are scaled by 2^20 and sent low byte first: 14 * 1048576 = 0x00E00000 gives
        // 00 00 E0 00, and 0.5 gives 00 00 08 00. The fifth byte is the radio button's flag and
        // the last is guard B. The two frames are 10 ms apart.
        QTest::newRow("gain 14.0 flagged, PWM 0.5")
            << QStringList({"MFLineEdit=14.0", "pwmLineEdit=0.5", "MFRadio=1"}) << "MFWriteBtn" << false
            << QStringList({"InitialWRMFWeaking:0000E000010000BB", "InitialWRMF2Weaking:00000800000000BB"})
            << QList<int>({10});
        // 0.7 * 2^20 is 734003.2, sent as 734003 = 0x0B3333. With the radio button off, the fifth
        // byte is 0.
        QTest::newRow("gain 0.7, PWM 1.0")
            << QStringList({"MFLineEdit=0.7", "pwmLineEdit=1.0"}) << "MFWriteBtn" << false
            << QStringList({"InitialWRMFWeaking:33330B00000000BB", "InitialWRMF2Weaking:00001000000000BB"})
            << QList<int>({10});
        QTest::newRow("weakening read") << QStringList() << "MFReadBtn" << false
                                        << QStringList({"InitialRDMFWeaking", "InitialRDMF2Weaking"}) << QList<int>({10});
    }
    void commands()
    {
        QFETCH(QStringList, setup);
        QFETCH(QString, button);
        QFETCH(bool, bravik);
        QFETCH(QStringList, sent);
        QFETCH(QList<int>, pauses);
        TempWorkDir wd;
        QVERIFY(apptest::LoadSettings(wd.filePath("t.ini"), apptest::AllSettings()));
        SecretDialog dialog;
        applySetup(dialog, setup);
        Sent out(dialog);
        // One empty answer stands for a cancelled file dialog, which the current-limit row runs
        // into. Cancelling must neither hold back the command nor bring up a box.
        FileDialogScript dialogs({QString()});
        BoxRecorder boxes;
        // Set after construction, so the rows for the second controller pass only if the dialog
        // looks at the mode when the button is clicked.
        BravikMode = bravik;
        click(dialog, button);
        QCOMPARE(out.commands, sent);
        QCOMPARE(out.pauses, pauses);
        QVERIFY(boxes.boxes.isEmpty());
    }

    void currentWriteRecordsTheLimitInAChosenFile()
    {
        TempWorkDir wd;
        QVERIFY(apptest::LoadSettings(wd.filePath("t.ini"), apptest::AllSettings()));
        QVERIFY(wd.write("bike.json", "{\"A\": {\"A1\": {}}}"));
        SecretDialog dialog;
        applySetup(dialog, {"currentEdit=42"});
        Sent out(dialog);
        // The scripted answer picks an existing file, so the limit is merged as "MOPCL" into JSON
        // that has no such entry yet.
        FileDialogScript dialogs({wd.filePath("bike.json")});
        click(dialog, "currentWriteBtn");
        QCOMPARE(out.commands.size(), 1);
        QCOMPARE(dialogs.requests.size(), 1);
        QCOMPARE(dialogs.requests[0].caption, QString("Save file"));
        QVERIFY(ContentOf(wd.filePath("bike.json")).contains("\"MOPCL\": 42"));
    }

    void invalidInputWarnsAndSendsNothing_data()
    {
        QTest::addColumn<QStringList>("setup");
        QTest::addColumn<QString>("button");
        QTest::newRow("current before any value") << QStringList() << "currentWriteBtn";
        QTest::newRow("current over 100") << QStringList({"currentEdit=150"}) << "currentWriteBtn";
        QTest::newRow("IQ empty") << QStringList() << "pushButton_4";
        // 400 * 100 = 40000 does not fit in a signed 16-bit number, whose largest value is 32767.
        QTest::newRow("IQ over range") << QStringList({"lineEdit=400"}) << "pushButton_4";
        // 0.5 is the lowest PWM value accepted, as the command rows show, so 0.4 lies just below
        // the limit. The gain is valid here and cannot be the cause.
        QTest::newRow("PWM below 0.5") << QStringList({"MFLineEdit=1.0", "pwmLineEdit=0.4"}) << "MFWriteBtn";
        QTest::newRow("gain missing") << QStringList({"pwmLineEdit=0.5"}) << "MFWriteBtn";
        // Code 0 would move the controller to 100 kbit/s without anyone choosing it.
        QTest::newRow("no bit rate chosen") << QStringList() << "baudrateWriteBtn";
    }
    void invalidInputWarnsAndSendsNothing()
    {
        QFETCH(QStringList, setup);
        QFETCH(QString, button);
        TempWorkDir wd;
        QVERIFY(apptest::LoadSettings(wd.filePath("t.ini"), apptest::AllSettings()));
        SecretDialog dialog;
        applySetup(dialog, setup);
        Sent out(dialog);
        // No answers are scripted, since the input must be refused before a file is asked for.
        FileDialogScript dialogs;
        BoxRecorder boxes;
        click(dialog, button);
        QCOMPARE(out.commands, QStringList());
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes[0].title, QString("Error"));
        QCOMPARE(boxes.boxes[0].text, QString("Error Value"));
        QVERIFY(dialogs.requests.isEmpty());
    }

    void missingSettingSendsNothingAndNamesIt_data()
    {
        // The setup holds valid input wherever the button needs some, so the missing setting is
        // the one thing that can stop the command.
        QTest::addColumn<QString>("missing");   // the line left out of the installation file
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("setup");
        QTest::addColumn<QString>("button");
        QTest::newRow("root code, clear ODO") << "root_code" << "access/root_code" << QStringList() << "pushButton_2";
        QTest::newRow("root code, IQ") << "root_code" << "access/root_code" << QStringList({"lineEdit=1"})
                                       << "pushButton_4";
        // The service mode is not opened when the command after it could not go out.
        QTest::newRow("drive guard, clear ODO") << "drive" << "guards/drive" << QStringList() << "pushButton_2";
        QTest::newRow("IQ tag") << "iq_tag" << "guards/iq_tag" << QStringList({"lineEdit=1"}) << "pushButton_4";
        QTest::newRow("guard A, ODO type") << "service_a" << "guards/service_a" << QStringList() << "odoWriteBtn";
        QTest::newRow("guard A, current limit") << "service_a" << "guards/service_a" << QStringList({"currentEdit=5"})
                                                << "currentWriteBtn";
        // Guard B ends both weakening frames, so neither of the two may go out.
        QTest::newRow("guard B, weakening") << "service_b" << "guards/service_b"
                                            << QStringList({"MFLineEdit=1.0", "pwmLineEdit=0.5"}) << "MFWriteBtn";
    }
    void missingSettingSendsNothingAndNamesIt()
    {
        QFETCH(QString, missing);
        QFETCH(QString, key);
        QFETCH(QStringList, setup);
        QFETCH(QString, button);
        TempWorkDir wd;
        QVERIFY(apptest::LoadSettings(wd.filePath("t.ini"), apptest::SettingsWithout({missing})));
        SecretDialog dialog;
        applySetup(dialog, setup);
        Sent out(dialog);
        FileDialogScript dialogs;
        BoxRecorder boxes;
        click(dialog, button);
        // An empty list also excludes InitialRoot: the settings are checked before the first
        // command, not between the two.
        QCOMPARE(out.commands, QStringList());
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes[0].title, QString("Error"));
        // The box gives the key with its section, such as guards/drive, so the user can find the
        // line to add.
        QVERIFY2(boxes.boxes[0].text.contains(key), qPrintable(boxes.boxes[0].text));
        QVERIFY(dialogs.requests.isEmpty());
    }

    void answersFillTheFields()
    {
        TempWorkDir wd;
        SecretDialog dialog;
        auto *current = dialog.findChild<LineEditLimit *>("currentEdit");
        dialog.SetMaxCurrentLimit(50);
        QCOMPARE(current->text(), QString("50"));
        QCOMPARE(current->styleSheet(), QString());
        // A value outside 0 to 100 reported by the controller is marked red like a wrong entry,
        // without a message box.
        dialog.SetMaxCurrentLimit(150);
        QCOMPARE(current->styleSheet(), LineEditLimit::RedStyle);
        dialog.SetMFWeaking(true, 14.0);
        QVERIFY(dialog.findChild<QRadioButton *>("MFRadio")->isChecked());
        QCOMPARE(dialog.findChild<QLineEdit *>("MFLineEdit")->text(), QString("14.0"));
        dialog.SetMF2Weaking(0.5);
        // The PWM value is shown with four decimals, the gain above with one.
        QCOMPARE(dialog.findChild<QLineEdit *>("pwmLineEdit")->text(), QString("0.5000"));
        dialog.SetODOType(1);
        QVERIFY(dialog.findChild<QRadioButton *>("mcuODORadio")->isChecked());
        // 2 is no known type, so the earlier choice stays instead of falling back to bike ODO.
        dialog.SetODOType(2);
        QVERIFY(dialog.findChild<QRadioButton *>("mcuODORadio")->isChecked());
        dialog.SetCANSetting(4);
        QVERIFY(dialog.findChild<QRadioButton *>("radio1M")->isChecked());
        // 4 and 0 are the codes that the write command sends; an unknown code such as 5 leaves the
        // selection alone.
        dialog.SetCANSetting(5);
        QVERIFY(dialog.findChild<QRadioButton *>("radio1M")->isChecked());
        dialog.SetCANSetting(0);
        QVERIFY(dialog.findChild<QRadioButton *>("radio100")->isChecked());
        // The odometer and bit-rate groups are separate.
        QVERIFY(dialog.findChild<QRadioButton *>("mcuODORadio")->isChecked());
        // Checking radio100 must not clear a radio button outside its group, which would happen if
        // they all shared one parent without separate groups.
        QVERIFY(dialog.findChild<QRadioButton *>("MFRadio")->isChecked());
    }
};

QTEST_MAIN(TestSecretDialog)
#include "tst_secretdialog.moc"
