// The JSON configuration file: its frame, saving and loading, and the "Ex" rewrite.
#include "AppTestSupport.h"
#include "JsonHandle.h"
#include "TempWorkDir.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTextCodec>
#include <QtTest>

using apptest::BoxRecorder;
using apptest::ContentOf;
using apptest::FileDialogScript;
using testsupport::TempWorkDir;

namespace {
// A text that does not parse, or whose root is not an object, gives an empty list, just as an
// empty object does; a test that must tell these apart checks isObject() as well. QJsonObject
// returns its keys sorted, so the expected lists stand in alphabetical order whatever the order in
// the file.
QStringList keysOf(const QByteArray &json) { return QJsonDocument::fromJson(json).object().keys(); }

// Text of one top-level section as it stands in the file: from its key to the line that closes it.
QByteArray sectionText(const QByteArray &file, const QByteArray &key)
{
    // The search relies on the layout of QJsonDocument's indented output: four spaces before a
    // top-level key, with the opening brace on the key's own line.
    const int start = file.indexOf("    \"" + key + "\": {");
    // Closing braces of nested objects stand at eight spaces or more, so the first brace at
    // exactly four closes the section itself.
    const int end = file.indexOf("\n    }", start);
    // The 6 covers the line break, the four spaces and the brace. A comma after the brace stays
    // out, so the text does not depend on whether another section follows. A missing key gives an
    // empty array.
    return start < 0 || end < 0 ? QByteArray() : file.mid(start, end - start + 6);
}

// Non-ASCII text in a section: it must survive whatever the locale's 8-bit encoding is.
const QByteArray SectionA = QByteArray("{\"A1\": {\"Name\": \"Temp \xC2\xB0" "C \xE2\x80\x94 max\", \"Wheel\": \"27.5\"}}");
// A section that parses, so that in the tests using it the result depends on the other input: the
// file name, the dialog's answer or a second section.
const QByteArray SectionVersion = "{\"FW version\": \"01.02.03.04\", \"Switch version\": \"01.00.01.05\", "
                                  "\"Torvane version\": \"Torvane V1.0.61.1\"}";
} // namespace

// Each test works in its own temporary directory and never opens a real dialog: FileDialogScript
// hands out its paths in the order given, one per dialog, with a null string standing for Cancel,
// and BoxRecorder collects the message boxes. A test therefore lists one path for each SaveFile,
// LoadFile or SaveMOPCL call it makes, in call order.
class TestJsonHandle : public QObject
{
    Q_OBJECT
private slots:
    // A null codec makes Qt go back to the default one for the locale, so each test and data row
    // starts from the same encoding.
    void init() { QTextCodec::setCodecForLocale(nullptr); }
    // Qt Test runs this even when a check failed and left the test early, so the process-wide
    // codec and the seams do not carry over to the next test.
    void cleanup()
    {
        QTextCodec::setCodecForLocale(nullptr);
        Seams::ResetAll();
    }

    // Saves four sections, then loads the same file through the same handle, checking the bytes in
    // between so that an encoding error in writing cannot be cancelled out by the same error in
    // reading.
    void saveThenLoadRoundTrip()
    {
        TempWorkDir wd;
        // A Latin-1 locale: the file must still be written and read as UTF-8.
        QTextCodec::setCodecForLocale(QTextCodec::codecForName("ISO-8859-1"));
        JsonHandle handle;
        handle.SetBasicSettingJson(SectionA);
        handle.SetBikeAssistanceJson("{\"B1\": {\"Mode 1 Iph limit\": \"12\"}}");
        handle.SetRidingFeelingJson("{\"C1\": {}}");
        handle.SetVersionJson(SectionVersion);
        const QString path = wd.filePath("bike.json");
        // The first path answers the Save dialog, the second the Open dialog of LoadFile further
        // down.
        FileDialogScript dialogs({path, path});
        BoxRecorder boxes;
        QCOMPARE(handle.SaveFile(), JsonHandle::Result::Written);
        QCOMPARE(dialogs.requests.size(), 1);
        QCOMPARE(dialogs.requests[0].kind, Seams::FileDialogKind::Save);
        QCOMPARE(dialogs.requests[0].caption, QString("Save file"));
        QCOMPARE(dialogs.requests[0].filter, QString("Config (*.json)"));
        QCOMPARE(dialogs.requests[0].directory, QDir::currentPath());
        QVERIFY(dialogs.requests[0].parent == nullptr);

        const QByteArray written = ContentOf(path);
        QCOMPARE(keysOf(written), QStringList({"A", "B", "C", "Version"}));
        // Parsing and writing again must give the same bytes, which proves the indented layout
        // that sectionText depends on.
        QCOMPARE(written, QJsonDocument::fromJson(written).toJson(QJsonDocument::Indented));
        // The degree sign is C2 B0 in UTF-8 but the single byte B0 in Latin-1, and the dash E2 80
        // 94 has no Latin-1 code at all, so a save through the locale's codec fails here. The
        // literal is split before the C because the hex escape would otherwise take that letter as
        // a further digit.
        QVERIFY(written.contains("Temp \xC2\xB0" "C \xE2\x80\x94 max"));

        const QString loaded = handle.LoadFile();
        QCOMPARE(dialogs.requests[1].kind, Seams::FileDialogKind::Open);
        QCOMPARE(dialogs.requests[1].caption, QString("Load file"));
        // If the load went through Latin-1, C2 B0 would come back as two characters and the texts
        // would differ.
        QCOMPARE(loaded, QString::fromUtf8(written));
        // Compared as parsed objects because SectionA is written compactly while the file is
        // indented.
        QCOMPARE(QJsonDocument::fromJson(loaded.toUtf8()).object().value("A").toObject(),
                 QJsonDocument::fromJson(SectionA).object());
        QVERIFY(boxes.boxes.isEmpty());
    }

    void sectionsThatAreNotObjectsAreLeftOut_data()
    {
        QTest::addColumn<QByteArray>("basic");
        QTest::addColumn<QByteArray>("version");
        QTest::addColumn<QStringList>("keys");
        // With no usable section the save still succeeds and writes an object without keys.
        QTest::newRow("all empty: an empty object") << QByteArray() << QByteArray() << QStringList();
        QTest::newRow("array left out") << QByteArray("[1, 2]") << SectionVersion << QStringList({"Version"});
        QTest::newRow("number left out") << QByteArray("42") << SectionVersion << QStringList({"Version"});
        QTest::newRow("broken left out") << QByteArray("{\"A1\": ") << SectionVersion << QStringList({"Version"});
        // The reverse case: a broken version does not take the good section with it.
        QTest::newRow("only version broken") << SectionA << QByteArray("{") << QStringList({"A"});
    }
    // A section that is not a JSON object is dropped without failing the save: SaveFile still
    // reports Written. The two sections that are never set here must stay out of the file in the
    // same way.
    void sectionsThatAreNotObjectsAreLeftOut()
    {
        QFETCH(QByteArray, basic);
        QFETCH(QByteArray, version);
        QFETCH(QStringList, keys);
        TempWorkDir wd;
        JsonHandle handle;
        handle.SetBasicSettingJson(basic);
        handle.SetVersionJson(version);
        const QString path = wd.filePath("out.json");
        FileDialogScript dialogs({path});
        QCOMPARE(handle.SaveFile(), JsonHandle::Result::Written);
        const QByteArray written = ContentOf(path);
        // Needed for the row with no keys, where keysOf alone would also accept an empty or broken
        // file.
        QVERIFY(QJsonDocument::fromJson(written).isObject());
        QCOMPARE(keysOf(written), keys);
    }

    // A name typed without a suffix is saved with ".json", so the load dialog's filter shows it; a
    // name with ".json" or another suffix is kept. Replacing a file the typed name did not name is
    // asked first.
    void saveSuffix_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("saved");
        QTest::addColumn<bool>("existing");   // the saved name exists already
        QTest::addColumn<int>("answer");      // to the replace question (NoButton: none asked)
        QTest::addColumn<bool>("written");
        QTest::newRow("without suffix") << "bike" << "bike.json" << false << int(QMessageBox::NoButton) << true;
        QTest::newRow("with .json") << "bike.json" << "bike.json" << false << int(QMessageBox::NoButton) << true;
        QTest::newRow("with another suffix") << "bike.txt" << "bike.txt" << false << int(QMessageBox::NoButton) << true;
        // The dot already typed is used, giving "bike.json" and not "bike..json".
        QTest::newRow("trailing dot") << "bike." << "bike.json" << false << int(QMessageBox::NoButton) << true;
        // The last dot of the whole path is in the folder name; it must not be taken for a suffix
        // of the file.
        QTest::newRow("dotted folder, no suffix") << "v1.2/bike" << "v1.2/bike.json" << false << int(QMessageBox::NoButton) << true;
        QTest::newRow("suffixed name exists, replace") << "bike" << "bike.json" << true << int(QMessageBox::Yes) << true;
        QTest::newRow("suffixed name exists, keep") << "bike" << "bike.json" << true << int(QMessageBox::No) << false;
        QTest::newRow("typed .json exists: the dialog asked") << "bike.json" << "bike.json" << true << int(QMessageBox::NoButton) << true;
    }

    void saveSuffix()
    {
        QFETCH(QString, typed);
        QFETCH(QString, saved);
        QFETCH(bool, existing);
        QFETCH(int, answer);
        QFETCH(bool, written);
        TempWorkDir wd;
        // The row with the dotted folder needs it to exist, since the save is expected to write
        // into it; the other rows ignore it.
        QVERIFY(QDir(wd.path()).mkpath("v1.2"));
        if (existing)
            QVERIFY(wd.write(saved, "old"));
        JsonHandle handle;
        handle.SetVersionJson(SectionVersion);
        FileDialogScript dialogs({wd.filePath(typed)});
        BoxRecorder boxes;
        // An answer is prepared just for the rows that expect the question; the count of boxes
        // below shows whether it was asked.
        if (answer != QMessageBox::NoButton)
            boxes.Answer(QMessageBox::StandardButton(answer));
        QCOMPARE(handle.SaveFile(), written ? JsonHandle::Result::Written : JsonHandle::Result::Cancelled);
        QCOMPARE(boxes.boxes.size(), answer == QMessageBox::NoButton ? 0 : 1);
        if (answer != QMessageBox::NoButton)
            QVERIFY(boxes.boxes[0].text.contains("bike.json already exists"));
        // The earlier content "old" is not JSON and has no keys, so finding "Version" proves the
        // file was replaced, and not finding it proves the answer No kept it.
        QCOMPARE(keysOf(ContentOf(wd.filePath(saved))).contains("Version"), written);
        // When a suffix was added, the name as typed must not have been created as a second file.
        if (typed != saved)
            QVERIFY(!QFileInfo::exists(wd.filePath(typed)) || QFileInfo(wd.filePath(typed)).isDir());
    }

    // Cancel is an ordinary outcome with its own result: no file appears and no message box is
    // shown.
    void cancelledSaveWritesNothing()
    {
        TempWorkDir wd;
        JsonHandle handle;
        handle.SetVersionJson(SectionVersion);
        FileDialogScript dialogs({QString()});
        BoxRecorder boxes;
        QCOMPARE(handle.SaveFile(), JsonHandle::Result::Cancelled);
        QCOMPARE(QDir(wd.path()).entryList(QDir::Files), QStringList());
        QVERIFY(boxes.boxes.isEmpty());
    }

    // The tests run as root, where file modes do not stop a write; these places cannot be written
    // by anyone.
    void failedWriteIsReportedAndKeepsTheOldFile_data()
    {
        QTest::addColumn<bool>("parentIsFile");
        QTest::newRow("parent is a regular file") << true;
        QTest::newRow("directory in place of the file") << false;
    }
    void failedWriteIsReportedAndKeepsTheOldFile()
    {
        QFETCH(bool, parentIsFile);
        TempWorkDir wd;
        QVERIFY(wd.write("old.json", "{\"A\": {}}\n"));
        QString path;
        if (parentIsFile) {
            // A path below a regular file: "old.json" would have to be a directory for this to be
            // created.
            path = wd.filePath("old.json") + "/new.json";
        } else {
            QVERIFY(QDir(wd.path()).mkdir("taken.json"));
            path = wd.filePath("taken.json");
        }
        JsonHandle handle;
        handle.SetVersionJson(SectionVersion);
        FileDialogScript dialogs({path});
        BoxRecorder boxes;
        QCOMPARE(handle.SaveFile(), JsonHandle::Result::Failed);
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes[0].title, QString("Error"));
        QVERIFY(boxes.boxes[0].text.contains("could not be written"));
        // In the first row this file stands in the way of the path, in the second it is a
        // bystander; its content must be the same in both.
        QCOMPARE(ContentOf(wd.filePath("old.json")), QByteArray("{\"A\": {}}\n"));
        if (!parentIsFile)
            QVERIFY(QFileInfo(path).isDir());
    }

    // Both cases return the same empty text, so the message box is what tells a cancelled load
    // from a failed one. The recorder is shared, hence the check for no boxes between the two
    // calls.
    void loadCancelledOrUnreadableGivesEmptyText()
    {
        TempWorkDir wd;
        QVERIFY(QDir(wd.path()).mkdir("folder.json"));
        JsonHandle handle;
        FileDialogScript dialogs({QString(), wd.filePath("folder.json")});
        BoxRecorder boxes;
        QCOMPARE(handle.LoadFile(), QString());
        QVERIFY(boxes.boxes.isEmpty());
        QCOMPARE(handle.LoadFile(), QString());
        QCOMPARE(boxes.Titles(), QStringList({"Error"}));
    }

    void mopclReplacesExAndKeepsTheOtherSections()
    {
        TempWorkDir wd;
        QTextCodec::setCodecForLocale(QTextCodec::codecForName("ISO-8859-1"));
        JsonHandle saver;
        saver.SetBasicSettingJson(SectionA);
        saver.SetVersionJson(SectionVersion);
        const QString path = wd.filePath("bike.json");
        FileDialogScript dialogs({path, path, path});
        QCOMPARE(saver.SaveFile(), JsonHandle::Result::Written);
        const QByteArray before = ContentOf(path);

        // A fresh handle with no sections set: whatever A and Version hold after SaveMOPCL can
        // come from the file alone.
        JsonHandle handle;
        QCOMPARE(handle.SaveMOPCL(30), JsonHandle::Result::Written);
        // The file to change is picked with an Open dialog although its caption says "Save file".
        QCOMPARE(dialogs.requests[1].kind, Seams::FileDialogKind::Open);
        QCOMPARE(dialogs.requests[1].caption, QString("Save file"));
        QByteArray after = ContentOf(path);
        QCOMPARE(keysOf(after), QStringList({"A", "Ex", "Version"}));
        QCOMPARE(QJsonDocument::fromJson(after).object().value("Ex").toObject(), QJsonObject({{"MOPCL", 30}}));
        // Guards the comparison that follows: sectionText gives an empty array for a section it
        // cannot find, and two empty arrays would compare equal.
        QVERIFY(!sectionText(before, "A").isEmpty());
        QCOMPARE(sectionText(after, "A"), sectionText(before, "A"));
        QCOMPARE(sectionText(after, "Version"), sectionText(before, "Version"));

        QCOMPARE(handle.SaveMOPCL(25), JsonHandle::Result::Written);
        after = ContentOf(path);
        QCOMPARE(QJsonDocument::fromJson(after).object().value("Ex").toObject(), QJsonObject({{"MOPCL", 25}}));
        // The number 30 occurs nowhere in the other sections, so finding it would mean the first
        // value was left beside the new one.
        QVERIFY(!after.contains("30"));
        QCOMPARE(sectionText(after, "A"), sectionText(before, "A"));
    }

    void mopclLeavesFilesThatAreNotObjects_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("array") << QByteArray("[\n    1,\n    2\n]\n");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("broken") << QByteArray("{\"A\": ");
    }
    // The new section can only go into an object, so other content is refused with one error box
    // and the file keeps its bytes, the empty file included.
    void mopclLeavesFilesThatAreNotObjects()
    {
        QFETCH(QByteArray, content);
        TempWorkDir wd;
        QVERIFY(wd.write("x.json", content));
        JsonHandle handle;
        FileDialogScript dialogs({wd.filePath("x.json")});
        BoxRecorder boxes;
        QCOMPARE(handle.SaveMOPCL(30), JsonHandle::Result::Failed);
        QCOMPARE(ContentOf(wd.filePath("x.json")), content);
        QCOMPARE(boxes.Titles(), QStringList({"Error"}));
    }

    void mopclCancelledChangesNothing()
    {
        TempWorkDir wd;
        JsonHandle handle;
        FileDialogScript dialogs({QString()});
        BoxRecorder boxes;
        QCOMPARE(handle.SaveMOPCL(30), JsonHandle::Result::Cancelled);
        QVERIFY(boxes.boxes.isEmpty());
        QCOMPARE(QDir(wd.path()).entryList(QDir::Files), QStringList());
    }
};

QTEST_MAIN(TestJsonHandle)
#include "tst_jsonhandle.moc"
