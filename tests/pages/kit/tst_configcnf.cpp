// The driving-current preset file "config.cnf": its one parser and its rewriting.
#include "ConfigCnf.h"
#include "TempWorkDir.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using testsupport::TempWorkDir;

namespace {
// Returns a marker when the file cannot be opened, so that a missing file and an empty one compare
// differently.
QByteArray contentOf(const QString &path)
{
    // Opened without the Text flag: the bytes come back as stored, and a changed line end would
    // show in the comparison.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}
} // namespace

// Every test first makes a TempWorkDir. The preset file is looked up in the current directory, so
// this keeps the tests away from a real one and from each other.
class TestConfigCnf : public QObject
{
    Q_OBJECT
private slots:
    void readPreset_data()
    {
        QTest::addColumn<QByteArray>("content");
        // 0 can stand for "none" because the accepted presets are 1, 3 and 5.
        QTest::addColumn<int>("preset");   // 0: none
        QTest::newRow("as created") << QByteArray("iPH=1") << 1;
        QTest::newRow("five") << QByteArray("iPH=5\n") << 5;
        QTest::newRow("three among other keys") << QByteArray("a=b\niPH=3\nc=d\n") << 3;
        QTest::newRow("blanks after = removed") << QByteArray("iPH= 5 \n") << 5;
        // Blanks are removed from the value but not from the key: "iPH " is not "iPH".
        QTest::newRow("blank before = is another key") << QByteArray("iPH =5\n") << 0;
        QTest::newRow("other case is another key") << QByteArray("iph=5\n") << 0;
        QTest::newRow("value out of the three") << QByteArray("iPH=2\n") << 0;
        QTest::newRow("key without value") << QByteArray("iPH\n") << 0;
        QTest::newRow("empty value") << QByteArray("iPH=\n") << 0;
        QTest::newRow("last match wins") << QByteArray("iPH=3\niPH=5\n") << 5;
        // 7 is no preset, so the line counts as no match and the 3 found before it stays.
        QTest::newRow("invalid later line keeps earlier") << QByteArray("iPH=3\niPH=7\n") << 3;
        // Splitting at each "=" gives x, iPH and 3; the key may be any part that has a value after
        // it.
        QTest::newRow("key in a later part") << QByteArray("x=iPH=3\n") << 3;
        QTest::newRow("Windows line ends") << QByteArray("a=1\r\niPH=5\r\n") << 5;
        QTest::newRow("empty file") << QByteArray() << 0;
    }
    void readPreset()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, preset);
        TempWorkDir wd;
        QVERIFY(wd.write(ConfigCnf::FileName, content));
        QCOMPARE(ConfigCnf::ReadPreset().value_or(0), preset);
    }

    void missingFileIsCreatedAsFiveCharacters()
    {
        TempWorkDir wd;
        // Reading does not create the file; that is left to EnsureExists.
        QVERIFY(!ConfigCnf::ReadLines().has_value());
        QVERIFY(!ConfigCnf::ReadPreset().has_value());
        QVERIFY(ConfigCnf::EnsureExists());
        QCOMPARE(contentOf(ConfigCnf::DefaultPath()), QByteArray("iPH=1"));
        QCOMPARE(ConfigCnf::ReadPreset().value_or(0), 1);
        QCOMPARE(ConfigCnf::DefaultPath(), QDir::currentPath() + "/config.cnf");
    }

    void existingFileIsNotTouchedByEnsure()
    {
        TempWorkDir wd;
        // Has no line end at its close, so even an added newline would be noticed.
        QVERIFY(wd.write(ConfigCnf::FileName, "iPH=5\nx=y"));
        QVERIFY(ConfigCnf::EnsureExists());
        QCOMPARE(contentOf(ConfigCnf::DefaultPath()), QByteArray("iPH=5\nx=y"));
    }

    void writePreset_data()
    {
        // Tells a missing file from an empty one, as both have empty content in "before".
        QTest::addColumn<bool>("present");
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<int>("amperes");
        QTest::addColumn<QByteArray>("after");
        // The last line had no line end and gets one: a rewrite closes every line with a newline.
        QTest::newRow("two lines, the other kept") << true << QByteArray("iPH=1\nother=7") << 3
                                                   << QByteArray("iPH=3\nother=7\n");
        QTest::newRow("as created") << true << QByteArray("iPH=1") << 5 << QByteArray("iPH=5\n");
        // A line is replaced when it contains iPH anywhere, even if it is not of the form
        // key=value, so two such lines give two equal preset lines.
        QTest::newRow("every iPH line replaced") << true << QByteArray("iPH=1\nx=1\nold iPH line\n") << 3
                                                 << QByteArray("iPH=3\nx=1\niPH=3\n");
        // Without these the chosen preset would be lost: the line is appended instead.
        QTest::newRow("no iPH line gets one") << true << QByteArray("x=1\n") << 5 << QByteArray("x=1\niPH=5\n");
        QTest::newRow("empty file gets the line") << true << QByteArray() << 3 << QByteArray("iPH=3\n");
        QTest::newRow("missing file gets the line") << false << QByteArray() << 5 << QByteArray("iPH=5\n");
    }
    void writePreset()
    {
        QFETCH(bool, present);
        QFETCH(QByteArray, before);
        QFETCH(int, amperes);
        QFETCH(QByteArray, after);
        TempWorkDir wd;
        if (present)
            QVERIFY(wd.write(ConfigCnf::FileName, before));
        QVERIFY(ConfigCnf::WritePreset(amperes));
        QCOMPARE(contentOf(ConfigCnf::DefaultPath()), after);
        // Reads the result back through the parser, so writer and reader have to agree on the
        // format.
        QCOMPARE(ConfigCnf::ReadPreset().value_or(0), amperes);
    }

    void unwritablePlaceReportsFailure()
    {
        // A directory of that name makes opening for writing fail even for a user whom file
        // permissions would not stop.
        TempWorkDir wd;
        // A directory where the file should be: neither created nor rewritten, and no crash.
        QVERIFY(QDir(wd.path()).mkdir(ConfigCnf::FileName));
        QVERIFY(!ConfigCnf::WritePreset(3));
        // The directory must still be there: a failed write may not remove or replace what it
        // found.
        QVERIFY(QFileInfo(ConfigCnf::DefaultPath()).isDir());
        QVERIFY(!ConfigCnf::ReadPreset().has_value());
    }
};

// No widgets are involved, so a QCoreApplication is enough and the test runs without a display.
QTEST_GUILESS_MAIN(TestConfigCnf)
#include "tst_configcnf.moc"
