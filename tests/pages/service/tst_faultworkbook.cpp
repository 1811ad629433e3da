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
        QList<QStringList> types;
        QVERIFY2(ReadWorkbook(path, &read, &error, &types), qPrintable(error));
        const QList<QStringList> header{{"Time", "Type", "Cell number"}};
        QCOMPARE(read, header + rows);
        const QStringList row{"datetime", "text", "number"};
        QCOMPARE(types, (QList<QStringList>{{"text", "text", "text"}, row, row}));
        QCOMPARE(Entries(wd.path()), QStringList{"book.xlsx"}); // no temporary file left
        QVERIFY(QFile::permissions(path) & QFileDevice::ReadOther);
    }

    // The cells under each header are typed for a spreadsheet user: the time a date-time, the cell
    // number a number, the event type (a hexadecimal code) text with its leading zero; a text that
    // does not read as its column's type stays text, as does anything under another header.
    void typesCellsByColumn_data()
    {
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("readBack");
        QTest::newRow("time") << "Time" << "2024-03-20 16:45:12" << "datetime" << "2024-03-20 16:45:12";
        QTest::newRow("time of the epoch") << "Time" << "2000-01-01 00:00:00" << "datetime" << "2000-01-01 00:00:00";
        QTest::newRow("time not a time") << "Time" << "2024-02-30 10:00:00" << "text" << "2024-02-30 10:00:00";
        QTest::newRow("type with a leading zero") << "Type" << "08" << "text" << "08";
        QTest::newRow("type of digits only") << "Type" << "12" << "text" << "12";
        QTest::newRow("cell number") << "Cell number" << "65535" << "number" << "65535";
        QTest::newRow("cell number zero") << "Cell number" << "0" << "number" << "0";
        QTest::newRow("cell number with a leading zero") << "Cell number" << "007" << "text" << "007";
        QTest::newRow("cell number not a number") << "Cell number" << "3a" << "text" << "3a";
        QTest::newRow("another header") << "Note" << "42" << "text" << "42";
    }
    void typesCellsByColumn()
    {
        QFETCH(QString, header);
        QFETCH(QString, text);
        QFETCH(QString, type);
        QFETCH(QString, readBack);
        testsupport::TempWorkDir wd;
        FaultWorkbook book;
        book.SetCell(1, 1, header);
        book.SetCell(2, 1, text);
        QString error;
        QVERIFY2(book.SaveAs(wd.filePath("typed.xlsx"), &error), qPrintable(error));
        QList<QStringList> read;
        QList<QStringList> types;
        QVERIFY2(ReadWorkbook(wd.filePath("typed.xlsx"), &read, &error, &types), qPrintable(error));
        QCOMPARE(types, (QList<QStringList>{{"text"}, {type}}));
        QCOMPARE(read.value(1), QStringList{readBack});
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
