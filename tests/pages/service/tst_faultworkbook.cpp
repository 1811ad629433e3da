// The fault-log workbook layer: the file name built from bus texts, a real workbook that an
// independent reader opens, and failures that leave nothing behind and keep an older workbook.

#include "FaultWorkbook.h"
#include "TempWorkDir.h"
#include "WorkbookReader.h"

#include <QDir>
#include <QFile>
#include <QtTest>
#include <sys/wait.h>
#include <unistd.h>

using servicetest::ReadWorkbook;

namespace {
QStringList Entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot | QDir::Dirs);
}
} // namespace

class TestFaultWorkbook : public QObject
{
    Q_OBJECT
private slots:
    void fileName_data()
    {
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QString>("production");
        QTest::addColumn<QString>("name");
        QTest::newRow("colon and slashes") << "AB:CD" << "2021/03/05" << "AB;CD_2021_03_05.xlsx";
        QTest::newRow("demo battery") << "12345678" << "2023/11/4" << "12345678_2023_11_4.xlsx";
        QTest::newRow("kept characters") << "Ab-9_x.y;z" << "2024/1/2" << "Ab-9_x.y;z_2024_1_2.xlsx";
        QTest::newRow("path out of the folder") << "../../etc/passwd" << "2024/1/2" << ".._.._etc_passwd_2024_1_2.xlsx";
        QTest::newRow("backslash and drive") << "C:\\Windows\\x" << "" << "C;_Windows_x_.xlsx";
        QTest::newRow("control and blank") << QString("QV\x01 48\n") << "20 24" << "QV__48__20_24.xlsx";
        QTest::newRow("non-ASCII letter") << QString::fromUtf8("B\u00E4tt") << "1" << "B_tt_1.xlsx";
        QTest::newRow("empty") << "" << "" << "_.xlsx";
        QTest::newRow("wildcards") << "*?<>|\"" << "%" << "________.xlsx";
    }
    void fileName()
    {
        QFETCH(QString, serial);
        QFETCH(QString, production);
        QFETCH(QString, name);
        QCOMPARE(FaultWorkbook::FileName(serial, production), name);
        QVERIFY(!FaultWorkbook::FileName(serial, production).contains('/'));
    }

    void writesARealWorkbook()
    {
        testsupport::TempWorkDir wd;
        const QString path = wd.filePath("book.xlsx");
        QVERIFY(wd.write("book.xlsx", "an older workbook"));
        FaultWorkbook book;
        book.SetCell(1, 1, "Time");
        book.SetCell(1, 2, "Type");
        book.SetCell(1, 3, "Cell number");
        const QList<QStringList> rows = {{"2024-01-05 08:30:00", "12", "3"}, {"2024-01-09 17:02:11", "21", "0"}};
        book.SetRange(2, 1, rows);
        QString error;
        QVERIFY2(book.SaveAs(path, &error), qPrintable(error));
        QList<QStringList> read;
        QVERIFY2(ReadWorkbook(path, &read, &error), qPrintable(error));
        const QList<QStringList> header{{"Time", "Type", "Cell number"}};
        QCOMPARE(read, header + rows);
        QCOMPARE(Entries(wd.path()), QStringList{"book.xlsx"}); // no temporary file left
        QVERIFY(QFile::permissions(path) & QFileDevice::ReadOther);
    }

    // The target's name is taken by a folder: the rename fails (for any user), nothing is left
    // beside it and the folder is untouched.
    void failureLeavesNothing()
    {
        testsupport::TempWorkDir wd;
        QVERIFY(QDir(wd.path()).mkpath("taken.xlsx/inside"));
        FaultWorkbook book;
        book.SetCell(1, 1, "Time");
        QString error;
        QVERIFY(!book.SaveAs(wd.filePath("taken.xlsx"), &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(Entries(wd.path()), QStringList{"taken.xlsx"});
        QVERIFY(QFileInfo(wd.filePath("taken.xlsx/inside")).isDir());

        QVERIFY(!book.SaveAs(wd.filePath("missing/book.xlsx"), &error));
        QCOMPARE(Entries(wd.path()), QStringList{"taken.xlsx"});
    }

    // A folder the user may not write into. Root writes anywhere, so the save runs in a child
    // process that drops to an unprivileged user first; the folder is made readable for it.
    void readOnlyFolder()
    {
        testsupport::TempWorkDir wd;
        QVERIFY(QDir(wd.path()).mkdir("Fault"));
        const QString folder = wd.filePath("Fault");
        const QFileDevice::Permissions readOnly = QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther
                                                  | QFileDevice::ExeOther;
        QVERIFY(QFile::setPermissions(wd.path(), readOnly | QFileDevice::WriteOwner));
        QVERIFY(QFile::setPermissions(folder, readOnly));
        const pid_t child = fork();
        if (child == 0) {
            if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
                _exit(2);
            FaultWorkbook book;
            book.SetCell(1, 1, "Time");
            QString error;
            const bool saved = book.SaveAs(folder + "/book.xlsx", &error);
            _exit(!saved && !error.isEmpty() ? 0 : 1);
        }
        QVERIFY(child > 0);
        int status = -1;
        QCOMPARE(waitpid(child, &status, 0), child);
        QFile::setPermissions(folder, readOnly | QFileDevice::WriteOwner);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0); // 1: saved or no reason given; 2: could not drop to another user
        QCOMPARE(Entries(folder), QStringList());
    }
};

QTEST_MAIN(TestFaultWorkbook)
#include "tst_faultworkbook.moc"
