// The update page as the technician meets it: its kinds and their file filters, the options file's
// radios, the file dialog with "path.dat", loading real files of every kind, and the "Encrypt"
// mode's output.
#include "AlgorithmEncDec.h"
#include "DialogScripts.h"
#include "ByteHelpers.h"
#include "FirmwareImage.h"
#include "Globals.h"
#include "LastPathFile.h"
#include "OptionsFile.h"
#include "Permission.h"
#include "TempWorkDir.h"
#include "UpdateTestSupport.h"
#include "UpdateWidget.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using testsupport::BoxRecorder;
using testsupport::FileDialogScript;
using testsupport::TempWorkDir;
using updatetest::KeyPair;

namespace {
// Serialised text is a four-byte big-endian length counted in bytes, then the characters as
// big-endian UTF-16. "AB" gives 00000004 00410042, and a null string gives the length word
// FFFFFFFF with nothing after it. The path file cases below cut and extend exactly this layout.
QByteArray streamed(const QString &text)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << text;
    return bytes;
}

// The letters a to z repeat, so a byte shows its position modulo 26. Neighbouring 112-byte slices
// start at different letters (112 mod 26 is 8), which makes swapped or dropped encryption blocks
// visible in a comparison.
QByteArray counting(int n)
{
    QByteArray b(n, '\0');
    for (int i = 0; i < n; ++i)
        b[i] = char('a' + i % 26);
    return b;
}

// The braces clear every flag first, so an index that is not listed is off. There is no range
// check: an index must lie within the flags array, and the tests use 0 to 6.
OptionsFile::Flags flagsOf(const QList<int> &on)
{
    OptionsFile::Flags f{};
    for (int i : on)
        f[i] = true;
    return f;
}

// A page made as the page stack makes it, in the current working directory.
struct Page {
    UpdateWidget w;
    // The page is initialised on construction, so a test that needs an options file must write it
    // into the working directory before it declares a Page.
    Page()
    {
        w.InitPage();
        w.resize(900, 700);
    }
    // A name that matches no child, or a child of another type, gives a null pointer. The callers
    // dereference it directly, so renaming a widget in the page makes these tests crash rather
    // than fail with a message.
    template <typename T = QWidget> T *get(const char *name) const { return w.findChild<T *>(QLatin1String(name)); }
    QRadioButton *radio(const QString &name) const { return w.findChild<QRadioButton *>(name); }
    QString text(const char *name) const { return get<QLineEdit>(name)->text(); }
    // Sends the press without a release. A radio button becomes checked only on release, so after
    // this call the kind may have changed while the radio is still unchecked; use click() where
    // the checked state matters.
    void press(QWidget *target) const { QTest::mousePress(target, Qt::LeftButton); }
    void click(QWidget *target) const { QTest::mouseClick(target, Qt::LeftButton); }
    // The filter the file dialog is opened with when the file line is pressed (the dialog cancelled).
    QString offeredFilter() const
    {
        // The empty answer stands for a cancelled dialog, so asking for the filter loads nothing.
        // The placeholder text turns a dialog that never opened into a readable comparison failure
        // instead of a call to first() on an empty list.
        FileDialogScript dialogs({""});
        press(get("fileLine"));
        return dialogs.requests.isEmpty() ? QStringLiteral("<no dialog>") : dialogs.requests.first().filter;
    }
    // Tests isHidden() and not isVisible(), because most tests never show the page and children of
    // an unshown window are never visible. This is not the negation of rowHidden(): if only some
    // of the three widgets are hidden, both return false.
    bool rowShown() const
    {
        return !get("ReadFWBtn")->isHidden() && !get("deviceVersionLabel")->isHidden() && !get("deviceVersionLineEdit")->isHidden();
    }
    bool rowHidden() const
    {
        return get("ReadFWBtn")->isHidden() && get("deviceVersionLabel")->isHidden() && get("deviceVersionLineEdit")->isHidden();
    }
    // Loads a file through the dialog with the current kind's filter.
    void load(const QString &path) const
    {
        // The scripted answer has to be in place before the press, since the press is what opens
        // the dialog. The script ends with this scope, so each load brings its own answer.
        FileDialogScript dialogs({path});
        press(get("fileLine"));
    }
};

// The order matters: optionsFile() walks this list to collect the offered radios and compares the
// result as an ordered list, so the expected lists there must follow the same sequence.
const QStringList allRadios = {"MCURadio", "BMSRadio", "BMS2Radio", "DongleRadio", "BLERadio", "DisplayRadio", "OtherRadio",
                               "Q4QRadio", "ispRadio", "ispDravoRadio", "ispZell47Radio", "velkRadio", "paskRadio"};
} // namespace

// One key pair is made for the whole run, while the process values and the installation are set up
// again before each test function and each data row. Tests may therefore replace the key settings
// freely, as loadsEncryptedImages() and encryptFile() do, without affecting the next one.
class TestUpdateWidget : public QObject
{
    Q_OBJECT
    QTemporaryDir keysDir;
    KeyPair keys;

private slots:
    void initTestCase()
    {
        keys = KeyPair::Make(keysDir.path(), "page");
        QVERIFY(keys.ok);
    }
    void init()
    {
        ResetProcessValues();
        QVERIFY(updatetest::LoadInstallation(keysDir.path(), updatetest::KeyLines(keys)));
    }
    // Qt Test calls this after a failed check as well, so a test that returns early does not leave
    // its seams set for the next one.
    void cleanup() { Seams::ResetAll(); }

    // Each kind: the radio that chooses it (with the options that offer it), the filter the file
    // dialog then offers, and whether the device-version row is shown.
    void kindsAndFilters_data()
    {
        // The indices of the options that are switched on; an empty list means that no options
        // file is written at all.
        QTest::addColumn<QList<int>>("flags");
        QTest::addColumn<QString>("radio");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<bool>("versionRow");
        const QList<int> none;
        QTest::newRow("0 motor controller") << none << "MCURadio" << 0 << "m2_bin (*.m2_bin);;mc_bin (*.mc_bin);;bin (*.bin)" << true;
        QTest::newRow("1 battery") << none << "BMSRadio" << 1 << "bms_bin(*.bms_bin);;bin (*.bin)" << true;
        QTest::newRow("2 adapter") << none << "DongleRadio" << 2 << "dg_bin (*.dg_bin)" << true;
        QTest::newRow("3 BLE") << none << "BLERadio" << 3 << "ble_bin(*.ble_bin);;bin (*.bin)" << true;
        QTest::newRow("4 display") << none << "DisplayRadio" << 4 << "dp_bin(*.dp_bin);;bin (*.bin)" << true;
        QTest::newRow("5 other") << none << "OtherRadio" << 5 << "or_bin(*.or_bin);;bin (*.bin)" << false;
        QTest::newRow("6 Q4Q") << none << "Q4QRadio" << 6 << "q4q_bin(*.q4q_bin);;bin (*.bin)" << false;
        // Option 0 offers two radios, this one for kind 7 and ispZell47Radio for kind 9, so the
        // option alone does not determine the kind.
        QTest::newRow("7 ISP (K9)") << QList<int>{0} << "ispRadio" << 7 << "bin (*.bin)" << false;
        QTest::newRow("8 ISP 2") << QList<int>{1} << "ispDravoRadio" << 8 << "bin (*.bin)" << false;
        QTest::newRow("9 ISP (K47)") << QList<int>{0} << "ispZell47Radio" << 9 << "bin (*.bin)" << false;
        // Option 2 adds no radio. The same BMSRadio that gives kind 1 by default gives kind 10
        // here, and the last row shows that option 6 beside it brings back kind 1.
        QTest::newRow("10 old battery") << QList<int>{2} << "BMSRadio" << 10 << "bms_bin(*.bms_bin);;bin (*.bin)" << true;
        QTest::newRow("11 Velk") << QList<int>{3} << "velkRadio" << 11 << "bin (*.bin)" << false;
        QTest::newRow("12 pask") << QList<int>{4} << "paskRadio" << 12 << "bin (*.bin)" << false;
        QTest::newRow("13 second battery") << QList<int>{6} << "BMS2Radio" << 13 << "bms_bin(*.bms_bin);;bin (*.bin)" << true;
        QTest::newRow("1 battery as master") << QList<int>{2, 6} << "BMSRadio" << 1 << "bms_bin(*.bms_bin);;bin (*.bin)" << true;
    }
    void kindsAndFilters()
    {
        QFETCH(QList<int>, flags);
        QFETCH(QString, radio);
        QFETCH(int, kind);
        QFETCH(QString, filter);
        QFETCH(bool, versionRow);
        TempWorkDir wd;
        if (!flags.isEmpty())
            QVERIFY(OptionsFile::Write(flagsOf(flags)));
        Page p;
        QVERIFY(!p.radio(radio)->isHidden());
        // Start from a kind with the other row state, so that the row visibly changes.
        p.press(p.radio(versionRow ? "OtherRadio" : "MCURadio"));
        // The text is put in so that the later check for an empty field proves that choosing a
        // kind clears it; without it the field could be empty from the start.
        p.get<QLineEdit>("deviceVersionLineEdit")->setText("01.02.03.04");
        p.press(p.radio(radio));   // the kind follows the press, before the release checks the radio
        QCOMPARE(UpdateTargetKind.load(), kind);
        QVERIFY(versionRow ? p.rowShown() : p.rowHidden());
        QVERIFY(p.text("deviceVersionLineEdit").isEmpty());
        QCOMPARE(p.offeredFilter(), filter);
    }

    void fileLineRightAfterConstruction()
    {
        // No radio is pressed here: a fresh page must already offer the filter of kind 0.
        TempWorkDir wd;
        Page p;
        QCOMPARE(p.offeredFilter(), QString("m2_bin (*.m2_bin);;mc_bin (*.mc_bin);;bin (*.bin)"));
    }

    // The options file decides which kinds are offered and how the battery radio is labelled.
    void optionsFile_data()
    {
        QTest::addColumn<QByteArray>("file");   // "-": none
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QString>("bmsLabel");
        const QStringList base = {"MCURadio", "BMSRadio", "DongleRadio", "BLERadio", "DisplayRadio", "OtherRadio", "Q4QRadio"};
        QTest::newRow("no file") << QByteArray("-") << base << "BMS";
        // Option 6 adds BMS2Radio, relabels the first battery and takes OtherRadio away. Option 5
        // also removes OtherRadio but leaves the label at "BMS", so neither list is simply the
        // base list with additions.
        QTest::newRow("flags 2 and 6: master, not old")
            << OptionsFile::Encode(flagsOf({2, 6}))
            << QStringList{"MCURadio", "BMSRadio", "BMS2Radio", "DongleRadio", "BLERadio", "DisplayRadio", "Q4QRadio"} << "BMS(Master)";
        QTest::newRow("flag 5 alone") << OptionsFile::Encode(flagsOf({5}))
                                      << QStringList{"MCURadio", "BMSRadio", "DongleRadio", "BLERadio", "DisplayRadio", "Q4QRadio"}
                                      << "BMS";
        QTest::newRow("flags 2 and 5: dual control resets the old battery")
            << OptionsFile::Encode(flagsOf({2, 5}))
            << QStringList{"MCURadio", "BMSRadio", "DongleRadio", "BLERadio", "DisplayRadio", "Q4QRadio"} << "BMS";
        // On its own, option 2 changes only the label; the offered radios stay the base list.
        QTest::newRow("flag 2: old battery") << OptionsFile::Encode(flagsOf({2})) << base << "BMS(old)";
        QTest::newRow("every kind") << OptionsFile::Encode(flagsOf({0, 1, 3, 4, 6}))
                                    << QStringList{"MCURadio", "BMSRadio", "BMS2Radio", "DongleRadio", "BLERadio", "DisplayRadio",
                                                   "Q4QRadio", "ispRadio", "ispDravoRadio", "ispZell47Radio", "velkRadio", "paskRadio"}
                                    << "BMS(Master)";
        // All seven flags are on, so if the damaged file were accepted, the radios and the label
        // would differ from the defaults and the row would fail. Only one byte is altered, which
        // ties the refusal to that byte.
        QByteArray badTag = OptionsFile::Encode(flagsOf({0, 1, 2, 3, 4, 5, 6}));
        badTag[16] = 'X';
        QTest::newRow("wrong tag: defaults") << badTag << base << "BMS";
        QByteArray badHeader = OptionsFile::Encode(flagsOf({0, 1, 2, 3, 4, 5, 6}));
        badHeader[0] = 1;
        QTest::newRow("wrong header: defaults") << badHeader << base << "BMS";
        QTest::newRow("short file: defaults") << OptionsFile::Encode(flagsOf({0, 3})).left(10) << base << "BMS";
    }
    void optionsFile()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, shown);
        QFETCH(QString, bmsLabel);
        TempWorkDir wd;
        if (file != "-")
            QVERIFY(wd.write(OptionsFile::FileName, file));
        Page p;
        QStringList visible;
        for (const QString &r : allRadios)
            if (!p.radio(r)->isHidden())
                visible << r;
        QCOMPARE(visible, shown);
        QCOMPARE(p.radio("BMSRadio")->text(), bmsLabel);
    }

    // The keyboard chooses kinds as the mouse does; setting the radio from code does not.
    void keyboardChoosesTheKind()
    {
        TempWorkDir wd;
        Page p;
        // The arrow keys move on from the button that has the focus, and a widget can hold the
        // focus only in a shown window, so this test has to show the page and wait for it.
        p.w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&p.w));
        p.radio("DongleRadio")->setFocus();
        // Space clicks the focused radio, and each Right then moves to the next one and checks it,
        // so the kind runs 2, 3, 4, 5 without any mouse press.
        QTest::keyClick(p.radio("DongleRadio"), Qt::Key_Space);
        QCOMPARE(UpdateTargetKind.load(), 2);
        QTest::keyClick(p.radio("DongleRadio"), Qt::Key_Right);
        QVERIFY(p.radio("BLERadio")->isChecked());
        QCOMPARE(UpdateTargetKind.load(), 3);
        QTest::keyClick(p.radio("BLERadio"), Qt::Key_Right);
        QVERIFY(p.radio("DisplayRadio")->isChecked());
        QCOMPARE(UpdateTargetKind.load(), 4);
        QTest::keyClick(p.radio("DisplayRadio"), Qt::Key_Right);
        QCOMPARE(UpdateTargetKind.load(), 5);
        QVERIFY(p.rowHidden());
        // After a reset the first radio is checked, but the kind waits for a choice or a start.
        p.w.ResetPage();
        QVERIFY(p.radio("MCURadio")->isChecked());
        QCOMPARE(UpdateTargetKind.load(), 5);
        // Takes the kind from the radio that is checked, here MCURadio, so the stale 5 becomes 0.
        p.w.TypeFromRadios();
        QCOMPARE(UpdateTargetKind.load(), 0);
    }

    void velkKeepsItsKind()
    {
        TempWorkDir wd;
        QVERIFY(OptionsFile::Write(flagsOf({3})));
        Page p;
        // A full click is used because the release is what checks the radio. TypeFromRadios() must
        // then leave 11 in place and not fall back to another kind.
        p.click(p.radio("velkRadio"));
        QCOMPARE(UpdateTargetKind.load(), 11);
        QCOMPARE(p.offeredFilter(), QString("bin (*.bin)"));
        p.w.TypeFromRadios();
        QCOMPARE(UpdateTargetKind.load(), 11);
    }

    // "path.dat" through its one reader: whatever is wrong with the file gives an empty path.
    void pathFile_data()
    {
        QTest::addColumn<QByteArray>("content");   // "-": no file
        QTest::addColumn<QString>("path");
        // The path has 18 characters, so the stream is 4 + 36 = 40 bytes. Cutting three leaves a
        // length word that promises 36 bytes with only 33 behind it.
        QByteArray good = streamed(QString("C:/fw/motor.m2_bin"));
        QTest::newRow("a path") << good << "C:/fw/motor.m2_bin";
        QTest::newRow("missing") << QByteArray("-") << "";
        QTest::newRow("empty file") << QByteArray() << "";
        QTest::newRow("truncated") << good.left(good.size() - 3) << "";
        QTest::newRow("length word only") << good.left(4) << "";
        // Three bytes cannot be a whole number of two-byte characters. Four bytes do follow, so
        // the file is not too short and the odd length is the point of this row.
        QTest::newRow("odd length") << QByteArray::fromHex("0000000300410042") << "";
        QTest::newRow("trailing bytes") << good + "xx" << "";
        // The length is even, so a parity check alone would let it through, yet only two bytes
        // follow. The reader has to compare it with the data present before relying on it.
        QTest::newRow("a length word of 2 GB") << QByteArray::fromHex("7FFFFFFE0041") << "";
        // This is a complete, well-formed string of 80004 bytes that is refused for its size
        // alone. The 32767 characters of the next case make 65538 bytes and must still be read, so
        // the limit lies between the two.
        QByteArray huge = streamed(QString(40000, QChar('a')));
        QTest::newRow("oversized") << huge << "";
        QByteArray longest = streamed(QString(32767, QChar('b')));
        QTest::newRow("the longest path") << longest << QString(32767, QChar('b'));
        QByteArray null = streamed(QString());
        QTest::newRow("a null string") << null << "";
    }
    void pathFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, path);
        TempWorkDir wd;
        if (content != "-")
            QVERIFY(wd.write(LastPathFile::FileName, content));
        QCOMPARE(LastPathFile::Read(), path);
    }

    // The dialog starts where the last choice was; a cancelled dialog changes nothing.
    void pathFileRoundTrip()
    {
        TempWorkDir wd;
        QVERIFY(wd.write("first.bin", counting(1000)));
        Page p;
        {
            // The answers are used in order: the first press picks the file, the second is
            // cancelled. The first request has no start directory because no path file exists yet
            // in the fresh folder.
            FileDialogScript dialogs({wd.filePath("first.bin"), ""});
            p.press(p.get("fileLine"));
            QCOMPARE(dialogs.requests.at(0).directory, QString());
            QCOMPARE(dialogs.requests.at(0).caption, QString("Select bin"));
            QCOMPARE(LastPathFile::Read(), wd.filePath("first.bin"));
            QCOMPARE(p.text("fileLine"), wd.filePath("first.bin"));
            const QString version = p.text("fileVersionLineEdit");
            p.press(p.get("fileLine"));
            // The start location is the complete path of the last file, not just its folder.
            QCOMPARE(dialogs.requests.at(1).directory, wd.filePath("first.bin"));
            QCOMPARE(p.text("fileLine"), wd.filePath("first.bin"));
            QCOMPARE(p.w.LoadedImage(), counting(1000));
            QCOMPARE(p.text("fileVersionLineEdit"), version);
        }
        // The file is replaced, never left half written: its bytes are exactly the new path.
        QByteArray expected = streamed(wd.filePath("first.bin"));
        QCOMPARE(updatetest::ReadAll(wd.filePath(LastPathFile::FileName)), expected);
    }

    // Loading real files through the page, by extension and kind.
    void loadsFiles_data()
    {
        QTest::addColumn<QString>("radio");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("imageSize");
        QTest::addColumn<QString>("version");
        // Controller files of this type are cut, not padded: 100002 bytes load as 100000. The
        // version sits in the last eight bytes that remain, 99992 to 99999.
        QByteArray mc = counting(100002);
        mc.replace(99992, 8, "01020315");
        QTest::newRow("controller mc_bin") << "MCURadio" << "motor.mc_bin" << mc << 100000 << "01.02.03.15";
        // 1003 bytes are filled with zeros to the next multiple of eight, 1008. The version is
        // read from the last eight bytes of the padded image, so it consists of the last three
        // file bytes and five zeros.
        QByteArray bms = counting(1003);
        QTest::newRow("battery bms_bin") << "BMSRadio" << "pack.bms_bin" << bms << 1008
                                         << VersionText(bms.right(3) + QByteArray(5, '\0'));
        // The length is already a multiple of eight, so nothing is added. The adapter's version is
        // read at offset 4288 and not at the end of the image.
        QByteArray dg = counting(5000);
        dg.replace(4288, 8, "UN020105");
        QTest::newRow("adapter dg_bin") << "DongleRadio" << "switch.dg_bin" << dg << 5000 << "UN.02.01.05";
        QTest::newRow("display dp_bin, short: padded") << "DisplayRadio" << "hmi.dp_bin" << counting(5) << 8
                                                      << VersionText(counting(5) + QByteArray(3, '\0'));
        // The file name has no extension, yet the image is padded like the others: 13 bytes become
        // 16, and the version covers bytes 8 to 15, five from the file and three zeros.
        QTest::newRow("BLE bin, no dot in its folder") << "BLERadio" << "ble" << counting(13) << 16
                                                       << VersionText(counting(13).mid(8) + QByteArray(3, '\0'));
    }
    void loadsFiles()
    {
        QFETCH(QString, radio);
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(int, imageSize);
        QFETCH(QString, version);
        TempWorkDir wd;
        QVERIFY(wd.write(name, content));
        Page p;
        p.press(p.radio(radio));
        BoxRecorder boxes;
        p.load(wd.filePath(name));
        QVERIFY(boxes.boxes.isEmpty());
        QCOMPARE(p.w.LoadedImage().size(), imageSize);
        // Compares only the part both have in common, since the image may be longer than the file
        // (padding) or shorter (the cut controller file).
        QCOMPARE(p.w.LoadedImage().left(qMin(imageSize, content.size())), content.left(qMin(imageSize, content.size())));
        QCOMPARE(p.text("fileVersionLineEdit"), version);
        QCOMPARE(p.text("fileLine"), wd.filePath(name));
    }

    // Encrypted images: what the program and what the openssl tool encrypted loads to the plain
    // image; a damaged one, or one without a usable key, is refused with a message and leaves
    // nothing loaded.
    void loadsEncryptedImages()
    {
        TempWorkDir wd;
        // 40961 bytes are 365 slices of 112 and one of 81, so the encrypted file has 366 blocks
        // with a short last one. The size is no multiple of eight, and the image must come back
        // without padding.
        QByteArray plain = counting(40961);
        plain.replace(40936, 8, "01020315");
        AlgorithmEncDec rsa;
        QByteArray encrypted;
        QVERIFY(rsa.LoadPublicKey() && rsa.EncryptImage(plain, &encrypted));
        QVERIFY(wd.write("motor.m2_bin", encrypted));
        QByteArray byTool;
        for (int p = 0; p < plain.size(); p += 112 * 100) {
            // the tool encrypts one slice per run; every hundredth slice keeps the test short
            QVERIFY(updatetest::WriteAll(wd.filePath("slice"), plain.mid(p, 112)));
            // This padding takes at least 11 bytes of a 128-byte block, so a 112-byte slice fits.
            // It is also random: the tool's blocks never equal the program's, and only the
            // decrypted images can be compared.
            QVERIFY(updatetest::Openssl({"pkeyutl", "-encrypt", "-pubin", "-inkey", keys.publicPath, "-pkeyopt",
                                         "rsa_padding_mode:pkcs1", "-in", wd.filePath("slice"), "-out", wd.filePath("block")}));
            byTool += updatetest::ReadAll(wd.filePath("block"));
        }
        QVERIFY(wd.write("tool.m2_bin", byTool));
        QByteArray damaged = encrypted;
        // Offset 899 lies in the eighth block (bytes 896 to 1023), which the message counts from
        // one as "Block 8 of 366". Flipping a bit guarantees a changed byte, whatever value was
        // there.
        damaged[128 * 7 + 3] = char(damaged.at(128 * 7 + 3) ^ 0x10);
        QVERIFY(wd.write("damaged.m2_bin", damaged));

        Page p;
        BoxRecorder boxes;
        p.load(wd.filePath("motor.m2_bin"));
        QVERIFY(boxes.boxes.isEmpty());
        QCOMPARE(p.w.LoadedImage(), plain);
        QCOMPARE(p.text("fileVersionLineEdit"), QString("01.02.03.15"));

        p.load(wd.filePath("tool.m2_bin"));
        QByteArray toolPlain;
        // The same step as in the tool loop picks the slices at 0, 11200, 22400 and 33600, so the
        // expected image is 448 bytes.
        for (int s = 0; s < plain.size(); s += 112 * 100)
            toolPlain += plain.mid(s, 112);
        QCOMPARE(p.w.LoadedImage(), toolPlain);

        p.load(wd.filePath("damaged.m2_bin"));
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes.at(0).title, QString("Error"));
        QVERIFY2(boxes.boxes.at(0).text.contains("Block 8 of 366"), qPrintable(boxes.boxes.at(0).text));
        // The tool's image was loaded just before, so this shows that a refused file also drops
        // the previous image and does not leave it ready to be sent.
        QVERIFY(p.w.LoadedImage().isEmpty());
        QVERIFY(p.text("fileLine").isEmpty());
        QVERIFY(p.text("fileVersionLineEdit").isEmpty());

        // Without the private key's setting: the message names it, nothing is loaded.
        p.load(wd.filePath("motor.m2_bin"));
        QCOMPARE(p.w.LoadedImage(), plain);
        // The settings change under a page that already exists; the next load must use them, so
        // the page may not hold on to a key from an earlier load.
        QVERIFY(updatetest::LoadInstallation(keysDir.path(), {"[rsa]", "public_key=" + keys.publicPath}));
        p.load(wd.filePath("motor.m2_bin"));
        QCOMPARE(boxes.boxes.size(), 2);
        QVERIFY2(boxes.boxes.at(1).text.contains("rsa/private_key"), qPrintable(boxes.boxes.at(1).text));
        QVERIFY(p.w.LoadedImage().isEmpty());
    }

    void unreadableFileIsReported()
    {
        TempWorkDir wd;
        Page p;
        BoxRecorder boxes;
        p.load(wd.filePath("gone.bin"));
        QCOMPARE(boxes.boxes.size(), 1);
        QVERIFY(boxes.boxes.at(0).text.contains("cannot be read"));
        QVERIFY(p.w.LoadedImage().isEmpty());
        QVERIFY(p.text("fileLine").isEmpty());
    }

    // The "Encrypt" mode's output, called directly (the page policy keeps the mode unreachable).
    void encryptFile()
    {
        TempWorkDir wd;
        QByteArray plain = counting(32000);
        QVERIFY(wd.write("plain.bin", plain));
        Page p;
        BoxRecorder boxes;
        p.load(wd.filePath("plain.bin"));

        {
            // The extension of the chosen name decides what is written: ".m2_bin" gives the
            // encrypted image, ".dg_bin" the adapter image.
            FileDialogScript dialogs({wd.filePath("out.m2_bin")});
            p.w.EncryptFile();
            QCOMPARE(dialogs.requests.at(0).kind, Seams::FileDialogKind::Save);
            QCOMPARE(dialogs.requests.at(0).filter, QString("m2_bin (*.m2_bin);;dg_bin (*.dg_bin)"));
            // The save dialog gets no start directory, although loading plain.bin has just
            // recorded a last path.
            QCOMPARE(dialogs.requests.at(0).directory, QString());
        }
        const QByteArray m2 = updatetest::ReadAll(wd.filePath("out.m2_bin"));
        // Rounds up to whole slices: 32000 bytes are 285 full slices and one of 80, so 286 blocks
        // of 128 bytes, 36608 in all.
        QCOMPARE(m2.size(), (32000 + 111) / 112 * 128);
        AlgorithmEncDec rsa;
        QByteArray back;
        QVERIFY(rsa.LoadPrivateKey() && rsa.DecryptImage(m2, &back));
        QCOMPARE(back, plain);

        {
            // The adapter image is written unencrypted, whatever the mode.
            FileDialogScript dialogs({wd.filePath("out.dg_bin")});
            p.w.EncryptFile();
        }
        QCOMPARE(updatetest::ReadAll(wd.filePath("out.dg_bin")), FirmwareImage::AdapterImage(plain));
        QVERIFY(boxes.boxes.isEmpty());

        {
            FileDialogScript dialogs({""});   // cancelled
            p.w.EncryptFile();
        }
        // Only out.m2_bin and out.dg_bin from the two earlier runs exist; the cancelled dialog
        // created no file.
        QCOMPARE(QDir(wd.path()).entryList({"out*"}, QDir::Files).size(), 2);

        // No public key: the message names the setting, the old file stays as it was.
        QVERIFY(updatetest::LoadInstallation(keysDir.path(), {"[rsa]", "private_key=" + keys.privatePath}));
        {
            FileDialogScript dialogs({wd.filePath("out.m2_bin")});
            p.w.EncryptFile();
        }
        QCOMPARE(boxes.boxes.size(), 1);
        QVERIFY2(boxes.boxes.at(0).text.contains("rsa/public_key"), qPrintable(boxes.boxes.at(0).text));
        // Encrypting again would give other bytes even for the same image, because the padding is
        // random, so equality proves that the file was not rewritten.
        QCOMPARE(updatetest::ReadAll(wd.filePath("out.m2_bin")), m2);
        // The adapter image needs no key.
        {
            FileDialogScript dialogs({wd.filePath("second.dg_bin")});
            p.w.EncryptFile();
        }
        QCOMPARE(updatetest::ReadAll(wd.filePath("second.dg_bin")), FirmwareImage::AdapterImage(plain));

        // A target that cannot be written is reported.
        {
            FileDialogScript dialogs({wd.filePath("no/such/folder/out.dg_bin")});
            p.w.EncryptFile();
        }
        // The count goes from one to two, which also shows that writing second.dg_bin without a
        // public key raised no message.
        QCOMPARE(boxes.boxes.size(), 2);
        QVERIFY(boxes.boxes.at(1).text.contains("could not be written"));
    }

    void encryptWithoutFile()
    {
        TempWorkDir wd;
        Page p;
        BoxRecorder boxes;
        FileDialogScript dialogs;
        p.w.EncryptFile();
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes.at(0).title, QString("Error"));
        QCOMPARE(boxes.boxes.at(0).text, QString("File path is empty!"));
        // The missing file is noticed before any dialog opens, so the user is not asked for a
        // target name in vain.
        QVERIFY(dialogs.requests.isEmpty());
    }

    // The page policy of either level disables the "Encrypt" mode and hides its group.
    void policyKeepsEncryptAway_data()
    {
        QTest::addColumn<int>("level");
        QTest::newRow("level 0") << 0;
        QTest::newRow("level 1") << 1;
    }
    void policyKeepsEncryptAway()
    {
        QFETCH(int, level);
        TempWorkDir wd;
        ManagePermission permission;
        permission.CreatePermission(level);
        UpdateWidget w;
        // The policy must be connected before InitPage() so that it can answer the signals sent
        // during initialisation. The Page helper is not used here because its constructor
        // initialises at once and leaves no moment to connect.
        connect(&w, &BaseContentWidgets::CheckPermissionLevel, permission.GetPermission(), &BasePermission::CheckWidgetPermission);
        connect(&w, &BaseContentWidgets::CheckWidgetHide, permission.GetPermission(), &BasePermission::CheckWidgetHide);
        w.InitPage();
        QVERIFY(!w.findChild<QRadioButton *>("encryptRadio")->isEnabled());
        QVERIFY(w.findChild<QGroupBox *>("groupBox_2")->isHidden());
        QVERIFY(w.findChild<QRadioButton *>("updateRadio")->isChecked());
    }
};

QTEST_MAIN(TestUpdateWidget)
#include "tst_updatewidget.moc"
