// The one reader of the hidden options file "quve.pri": every fixture through OptionsFile::Read.
#include "OptionsFile.h"
#include "TempWorkDir.h"

#include <QtTest>

using OptionsFile::Status;
using testsupport::TempWorkDir;

namespace {
QByteArray hex(const char *text) { return QByteArray::fromHex(QByteArray(text).replace(' ', "")); }

// 00 00 EA 90 | nine flag bytes | 51 56 55 45, written here byte by byte rather than with the
// program's stream code, so that a wrong byte order in the reader shows.
QByteArray file(const QString &flags, const char *tag = "51565545")
{
    QByteArray b = hex("0000EA90");
    for (const QChar c : flags)
        b.append(char(c == QLatin1Char('1') ? 1 : 0));
    return b + hex(tag);
}

QString flagText(const OptionsFile::Flags &f)
{
    QString s;
    for (bool b : f)
        s += b ? QLatin1Char('1') : QLatin1Char('0');
    return s;
}
} // namespace

Q_DECLARE_METATYPE(OptionsFile::Status)

class TestOptionsFile : public QObject
{
    Q_OBJECT
private slots:
    void read_data()
    {
        QTest::addColumn<bool>("present");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<Status>("status");
        QTest::addColumn<QString>("flags");        // what every reader may use: all 0 unless valid
        QTest::addColumn<QString>("flagsAsRead");  // the bytes as far as the file went

        QTest::newRow("missing file") << false << QByteArray() << Status::Missing << "000000000" << "000000000";
        QTest::newRow("empty file") << true << QByteArray() << Status::BadHeader << "000000000" << "000000000";
        QTest::newRow("no flags set") << true << file("000000000") << Status::Valid << "000000000" << "000000000";
        QTest::newRow("all flags set") << true << file("111111111") << Status::Valid << "111111111" << "111111111";
        // Each flag alone lands in its own place: a reader that skips or swaps a byte fails here.
        for (int i = 0; i < OptionsFile::FlagCount; ++i) {
            QString f(OptionsFile::FlagCount, QLatin1Char('0'));
            f[i] = QLatin1Char('1');
            QTest::addRow("flag %d", i) << true << file(f) << Status::Valid << f << f;
        }
        QTest::newRow("flag byte 2 counts as set") << true << file("000000000").replace(4 + 5, 1, "\x02")
                                                   << Status::Valid << "000001000" << "000001000";
        QTest::newRow("header little-endian") << true << hex("90EA0000") + file("111111111").mid(4)
                                              << Status::BadHeader << "000000000" << "000000000";
        QTest::newRow("header off by one") << true << hex("0000EA91") + file("111111111").mid(4)
                                           << Status::BadHeader << "000000000" << "000000000";
        QTest::newRow("header only") << true << hex("0000EA90") << Status::Short << "000000000" << "000000000";
        QTest::newRow("short header") << true << hex("0000EA") << Status::BadHeader << "000000000" << "000000000";
        QTest::newRow("flags cut after five") << true << file("111111111").left(9) << Status::Short
                                              << "000000000" << "111110000";
        QTest::newRow("tag cut short") << true << file("101010101").left(15) << Status::Short << "000000000"
                                       << "101010101";
        QTest::newRow("bad tag") << true << file("101010101", "45555651") << Status::BadTag << "000000000"
                                 << "101010101";
        QTest::newRow("tag of text QUVE") << true << file("111111111", "51555645") << Status::BadTag
                                          << "000000000" << "111111111";
        // Bytes after the tag are not part of the format and are not read.
        QTest::newRow("trailing byte") << true << file("000010000") + hex("00") << Status::Valid << "000010000"
                                       << "000010000";
    }

    void read()
    {
        QFETCH(bool, present);
        QFETCH(QByteArray, content);
        QFETCH(Status, status);
        QFETCH(QString, flags);
        QFETCH(QString, flagsAsRead);

        TempWorkDir wd;
        QVERIFY(wd.isValid());
        if (present)
            QVERIFY(wd.write(QStringLiteral("quve.pri"), content));

        const OptionsFile::Contents c = OptionsFile::Read();
        QCOMPARE(int(c.status), int(status));
        QCOMPARE(c.IsValid(), status == Status::Valid);
        QCOMPARE(flagText(c.flags), flags);
        QCOMPARE(flagText(c.flagsAsRead), flagsAsRead);
    }

    // The reader reads the working directory's file, not one beside the program.
    void readsTheWorkingDirectory()
    {
        TempWorkDir wd;
        QVERIFY(wd.write(QStringLiteral("quve.pri"), file("000001000")));
        QVERIFY(OptionsFile::Read().Has(OptionsFile::DualControl));
        QCOMPARE(OptionsFile::Read(wd.filePath(QStringLiteral("missing.pri"))).status, Status::Missing);
    }
};

QTEST_GUILESS_MAIN(TestOptionsFile)
#include "tst_optionsfile.moc"
