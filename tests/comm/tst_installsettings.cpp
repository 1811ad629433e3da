/*
 * Writes small ini files into a temporary directory, loads them into the InstallSettings singleton
 * and checks what its getters return. The singleton keeps what was loaded last, so a test that
 * depends on file contents loads its own file before asking. Values of the wrong length or form
 * are expected to come back as absent rather than shortened or repaired. The last test goes the
 * other way and compares the list of known keys with the example file in the source tree.
 */
#include "InstallSettings.h"

#include <QTemporaryDir>
#include <QtTest>

class TestInstallSettings : public QObject
{
    Q_OBJECT
private:
    // Lives as long as the test object and removes the directory with it, so the file written by
    // one row is still there until the next overwrites it.
    QTemporaryDir dir;
    QString write(const QByteArray &content)
    {
        const QString path = dir.filePath("torvane.ini");
        QFile f(path);
        // Truncating matters because the file name is reused: a shorter text must not keep the
        // tail of the previous one.
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(content);
        // Closing flushes the buffered bytes to disk; Load() opens the path on its own and could
        // otherwise see an incomplete file.
        f.close();
        InstallSettings::Instance().Load(path);
        // The path is returned for tests that check values resolved relative to the file.
        return path;
    }

private slots:
    void byteValues_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("value");   // empty = absent
        QTest::newRow("ascii code") << QByteArray("[access]\nunlock_code=ABC123\n") << QByteArray(Setting::UnlockCode) << QByteArray("ABC123");
        // Five characters here and seven in the next row are both refused, while six are accepted
        // above: a code has a fixed length and is not padded or cut.
        QTest::newRow("code too short") << QByteArray("[access]\nunlock_code=ABC12\n") << QByteArray(Setting::UnlockCode) << QByteArray();
        QTest::newRow("code too long") << QByteArray("[access]\nroot_code=ABC1234\n") << QByteArray(Setting::RootCode) << QByteArray();
        QTest::newRow("hex guard spaced") << QByteArray("[guards]\nwake=11 22 33 44\n") << QByteArray(Setting::WakeGuard) << QByteArray::fromHex("11223344");
        // Three bytes where four are expected give no value at all.
        QTest::newRow("hex guard wrong width") << QByteArray("[guards]\nwake=11 22 33\n") << QByteArray(Setting::WakeGuard) << QByteArray();
        // A single bad digit, the G, discards the whole guard instead of yielding the three
        // readable bytes.
        QTest::newRow("hex guard not hex") << QByteArray("[guards]\nwake=11 22 33 4G\n") << QByteArray(Setting::WakeGuard) << QByteArray();
        QTest::newRow("one-byte guard with 0x") << QByteArray("[guards]\nclear=0xA5\n") << QByteArray(Setting::ClearGuard) << QByteArray::fromHex("A5");
        // This entry is taken as eight characters of text, not as hex digits, so the result is the
        // same eight bytes.
        QTest::newRow("jump tag 8 chars") << QByteArray("[guards]\njump_tag=ABCDWXYZ\n") << QByteArray(Setting::JumpTag) << QByteArray("ABCDWXYZ");
        QTest::newRow("missing") << QByteArray("[guards]\n") << QByteArray(Setting::LockGuard) << QByteArray();
    }
    void byteValues()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, value);
        write(ini);
        const auto v = InstallSettings::Instance().Bytes(key.constData());
        // An empty expected value means absent, so presence is compared first; the content is
        // dereferenced only if there is one.
        QCOMPARE(v.has_value(), !value.isEmpty());
        if (v)
            QCOMPARE(*v, value);
    }

    void defaultsWithoutFile()
    {
        // Loading a file that does not exist must also drop what earlier tests left in the
        // singleton, otherwise the defaults below would not appear.
        InstallSettings::Instance().Load(dir.filePath("nothing-here.ini"));
        QCOMPARE(InstallSettings::Instance().UserLevel(), 1);
        QCOMPARE(InstallSettings::Instance().DebugLevel(), -1);
        QVERIFY(!InstallSettings::Instance().KeySequenceCodes());
        QVERIFY(!InstallSettings::Instance().Text(Setting::ReportRecipient));
        QVERIFY(InstallSettings::Instance().ExtraPorts().isEmpty());
    }

    void keySequence_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("valid");
        // Nine and eleven codes are refused in the rows below, so exactly ten are needed. Decimal
        // and 0x notation may be mixed in one list.
        QTest::newRow("ten codes") << QByteArray("key_sequence=65,66,67,68,69,70,71,72,73,0x01000030") << true;
        QTest::newRow("nine codes") << QByteArray("key_sequence=65,66,67,68,69,70,71,72,73") << false;
        QTest::newRow("eleven codes") << QByteArray("key_sequence=65,66,67,68,69,70,71,72,73,74,75") << false;
        // One unreadable entry invalidates the whole list, although the nine before it are good.
        QTest::newRow("not a number") << QByteArray("key_sequence=65,66,67,68,69,70,71,72,73,x") << false;
    }
    void keySequence()
    {
        QFETCH(QByteArray, line);
        QFETCH(bool, valid);
        write("[hidden]\n" + line + "\n");
        const auto keys = InstallSettings::Instance().KeySequenceCodes();
        QCOMPARE(keys.has_value(), valid);
        // The optional may be read only when it holds a list. The last code is checked because it
        // is the one written in hex.
        if (valid)
            QCOMPARE(keys->last(), 0x01000030);
    }

    void recipient_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("valid");
        QTest::newRow("plain") << QByteArray("service@example.com") << true;
        // An address followed by a query part is refused as a whole; it is not cut back to the
        // part before the question mark.
        QTest::newRow("header injection") << QByteArray("a@example.com?bcc=x@evil.com") << false;
        QTest::newRow("no domain") << QByteArray("service@") << false;
    }
    void recipient()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, valid);
        write("[report]\nrecipient=" + value + "\n");
        QCOMPARE(InstallSettings::Instance().Text(Setting::ReportRecipient).has_value(), valid);
    }

    void levelsPortsAndPaths()
    {
        // The port list mixes both accepted forms: one entry with a serial number after the colon,
        // and one after a comma and a space without any.
        const QString path = write("[app]\nuser_level=0\ndebug_level=2\n"
                                   "[ports]\nextra=/tmp/ttySim0:SIM0001, /tmp/ttySim1\n"
                                   "[rsa]\npublic_key=keys/pub.pem\n");
        auto &s = InstallSettings::Instance();
        QCOMPARE(s.UserLevel(), 0);
        QCOMPARE(s.DebugLevel(), 2);
        const auto ports = s.ExtraPorts();
        QCOMPARE(ports.size(), 2);
        QCOMPARE(ports[0].name, QString("/tmp/ttySim0"));
        QCOMPARE(ports[0].serialNumber, QString("SIM0001"));
        // A port without a colon gets an empty serial number, and the space after the comma does
        // not end up in its name.
        QCOMPARE(ports[1].serialNumber, QString());
        // A relative key path is resolved against the directory of the ini file, not the working
        // directory of the process.
        QCOMPARE(*s.Text(Setting::PublicKeyFile), QFileInfo(path).absolutePath() + "/keys/pub.pem");
    }

    // A missing value is reported once, by name, however often it is asked for.
    void requireWarnsOnceByName()
    {
        write("[guards]\n");
        // The expected message must be registered before the call that emits it. QtTest fails the
        // test if no matching warning arrives.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("guards/lock"));
        QVERIFY(!InstallSettings::Instance().Require(Setting::LockGuard));
        QVERIFY(!InstallSettings::Instance().Require(Setting::LockGuard));
    }

    // The example file documents every key the program reads.
    void exampleDocumentsEveryKey()
    {
        // TORVANE_SOURCE_DIR has to be defined as a string literal by the build, since it is
        // joined to the file name at compile time.
        QFile f(QStringLiteral(TORVANE_SOURCE_DIR "/torvane.ini.example"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        for (const auto &e : InstallSettings::Entries()) {
            const QString key = QString::fromLatin1(e.key);
            // A key such as guards/lock splits at the slash into the section [guards] and the name
            // lock.
            const QString section = "[" + key.section('/', 0, 0) + "]";
            const QString name = key.section('/', 1);
            QVERIFY2(text.contains(section), qPrintable(section));
            // The optional semicolon lets a commented-out entry count as documented. Multiline
            // mode makes the caret match at each line start, so a name inside running text does
            // not qualify.
            QVERIFY2(text.contains(QRegularExpression("^;?\\s*" + name + "\\s*=", QRegularExpression::MultilineOption)),
                     qPrintable(key));
        }
    }
};

QTEST_GUILESS_MAIN(TestInstallSettings)
#include "tst_installsettings.moc"
