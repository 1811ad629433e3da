// The atomic writer: a write puts a new file in the old one's place instead of rewriting the old
// one in place, and a write that fails leaves the old file as it was and says so.

#include "AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

namespace {
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// Lowers this process's largest file size for its lifetime, as a full disk would stop a write
// part-way; it works whatever the user, root included. The signal the kernel sends on the limit
// is ignored, so that the write itself reports the failure.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &saved);
        previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = saved;
        lowered.rlim_cur = bytes;
        ok = setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previousHandler);
    }
    bool ok = false;

private:
    rlimit saved{};
    void (*previousHandler)(int) = nullptr;
};
} // namespace

class TestAtomicFile : public QObject
{
    Q_OBJECT
private slots:
    // A second name for the old file (a hard link) still holds the old bytes after the write: the
    // new bytes went to a new file that took the name, so a reader holding the old file, or a
    // crash half-way, never sees a mixture.
    void replacesTheFile()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("serial.dat"));
        const QString link = dir.filePath(QStringLiteral("old-serial.dat"));
        const QByteArray oldBytes("old bytes, longer than the new ones");
        QVERIFY(AtomicFile::Write(path, oldBytes));
        QCOMPARE(::link(QFile::encodeName(path).constData(), QFile::encodeName(link).constData()), 0);

        QString error;
        QVERIFY(AtomicFile::Write(path, "new", &error));
        QVERIFY(error.isEmpty());
        QCOMPARE(readAll(path), QByteArray("new"));
        QCOMPARE(readAll(link), oldBytes);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"old-serial.dat", "serial.dat"}));
    }

    // A write that cannot finish (the file size limit stands in for a full disk) or cannot start
    // (no such folder) reports false with a reason, and leaves the old file and no temporary one.
    void failedWriteKeepsTheOldFile_data()
    {
        QTest::addColumn<bool>("limited");
        QTest::addColumn<QString>("name");
        QTest::newRow("stopped part-way") << true << "config.cnf";
        QTest::newRow("no such folder") << false << "missing/config.cnf";
    }
    void failedWriteKeepsTheOldFile()
    {
        QFETCH(bool, limited);
        QFETCH(QString, name);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(name);
        const QByteArray oldBytes("iPH=30\n");
        if (limited)
            QVERIFY(AtomicFile::Write(path, oldBytes));

        QString error;
        bool written = true;
        if (limited) {
            FileSizeLimit limit(4096);
            QVERIFY(limit.ok);
            written = AtomicFile::Write(path, QByteArray(64 * 1024, 'x'), &error);
        } else {
            written = AtomicFile::Write(path, QByteArray(64 * 1024, 'x'), &error);
        }
        QVERIFY(!written);
        QVERIFY(!error.isEmpty());
        if (limited)
            QCOMPARE(readAll(path), oldBytes);
        else
            QVERIFY(!QFile::exists(path));
        const QStringList left = QDir(QFileInfo(path).path()).entryList(QDir::Files | QDir::Hidden);
        QCOMPARE(left, limited ? QStringList{name} : QStringList{});
    }
};

QTEST_GUILESS_MAIN(TestAtomicFile)
#include "tst_atomicfile.moc"
