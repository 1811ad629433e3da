#include "Globals.h"
#include "ManageScanningCOM.h"
#include "SearchCOM.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>

Q_DECLARE_METATYPE(QList<PortEntry>)

// Ports as a test wants them; calls onList on the scanner thread after each listing.
class FakeLister : public PortLister
{
public:
    QList<PortEntry> AvailablePorts() const override
    {
        QList<PortEntry> copy;
        {
            QMutexLocker l(&lock);
            copy = ports;
        }
        listed.release();
        if (onList)
            onList();
        return copy;
    }
    void Set(const QList<PortEntry> &p)
    {
        QMutexLocker l(&lock);
        ports = p;
    }
    std::function<void()> onList;
    mutable QSemaphore listed;

private:
    mutable QMutex lock;
    QList<PortEntry> ports;
};

static const PortEntry adapter{QStringLiteral("ttyUSB0"), QStringLiteral("/dev/ttyUSB0"), QStringLiteral("00000QUVECAN")};
static const PortEntry other{QStringLiteral("ttyS0"), QStringLiteral("/dev/ttyS0"), QString()};
static const PortEntry lookalike{QStringLiteral("ttyUSB1"), QStringLiteral("/dev/ttyUSB1"), QStringLiteral("00000QUVECAN0")};
static const PortEntry sim{QStringLiteral("/tmp/ttyTorvaneSim"), QStringLiteral("/tmp/ttyTorvaneSim"), QStringLiteral("00000QUVECAN")};

class TestPortScanner : public QObject
{
    Q_OBJECT
private slots:
    void init() { ResetProcessValues(); }

    // The system's listing runs when the device folder changed, for a while after a change, and at
    // least every RefreshMs; otherwise the last one is reused. Steps: time (ms), what happens to
    // the folder before the cycle ("" nothing, "+name" a new entry, "-name" one removed, "~name"
    // one removed and made again), and whether the cycle lists.
    void systemListingOnlyWhenNeeded_data()
    {
        QTest::addColumn<QList<qint64>>("times");
        QTest::addColumn<QStringList>("changes");
        QTest::addColumn<QList<bool>>("lists");
        constexpr qint64 S = SystemPortLister::SettleMs;
        constexpr qint64 R = SystemPortLister::RefreshMs;
        QTest::newRow("quiet folder") << QList<qint64>{0, 1000, S - 1, S, S + 2000}
                                      << QStringList{"", "", "", "", ""} << QList<bool>{true, true, true, false, false};
        QTest::newRow("refresh") << QList<qint64>{0, S - 1, S, S - 1 + R - 1, S - 1 + R, S - 1 + R + 1000}
                                 << QStringList{"", "", "", "", "", ""} << QList<bool>{true, true, false, false, true, false};
        QTest::newRow("port plugged") << QList<qint64>{0, S - 1, S + 1000, S + 2000, S + 3000, 2 * S + 1999, 2 * S + 2000}
                                      << QStringList{"", "", "", "+ttyUSB0", "", "", ""}
                                      << QList<bool>{true, true, false, true, true, true, false};
        QTest::newRow("port unplugged") << QList<qint64>{0, S - 1, S + 1000, S + 2000}
                                        << QStringList{"+ttyUSB0", "", "", "-ttyUSB0"} << QList<bool>{true, true, false, true};
        QTest::newRow("node made again") << QList<qint64>{0, S - 1, S + 1000, S + 2000}
                                         << QStringList{"+ttyUSB0", "", "", "~ttyUSB0"} << QList<bool>{true, true, false, true};
    }
    void systemListingOnlyWhenNeeded()
    {
        QFETCH(QList<qint64>, times);
        QFETCH(QStringList, changes);
        QFETCH(QList<bool>, lists);
        QTemporaryDir dev;
        QVERIFY(dev.isValid());
        QVERIFY(QFile(dev.filePath("tty0")).open(QIODevice::WriteOnly));
        int listings = 0;
        qint64 now = 0;
        SystemPortLister lister([&listings] { return QList<PortEntry>{{QString("ttyS%1").arg(++listings), QString(), QString()}}; },
                                dev.path(), [&now] { return now; });
        for (int i = 0; i < times.size(); ++i) {
            now = times[i];
            const QString change = changes[i];
            const QString path = dev.filePath(change.mid(1));
            if (change.startsWith('+') || change.startsWith('~')) {
                if (change.startsWith('~')) {
                    QVERIFY(QFile::remove(path));
                    QTest::qSleep(5);   // another change time for the new node
                }
                QFile f(path);
                QVERIFY(f.open(QIODevice::WriteOnly));
            } else if (change.startsWith('-')) {
                QVERIFY(QFile::remove(path));
            }
            const int before = listings;
            const QList<PortEntry> ports = lister.AvailablePorts();
            QVERIFY2((listings > before) == lists[i], qPrintable(QString("step %1 at %2 ms").arg(i).arg(now)));
            // Always the latest listing's result.
            QCOMPARE(ports.value(0).name, QString("ttyS%1").arg(listings));
        }
    }

    // One cycle: ports, filter and chosen port -> the list reported (absent: none) and whether an error came.
    void cycle_data()
    {
        QTest::addColumn<QList<PortEntry>>("ports");
        QTest::addColumn<bool>("filter");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<bool>("listReported");
        QTest::addColumn<QStringList>("list");
        QTest::addColumn<bool>("error");

        QTest::newRow("nothing chosen yet") << QList<PortEntry>{other, adapter} << false << "-1"
                                            << true << QStringList{"ttyS0", "ttyUSB0"} << true;
        QTest::newRow("chosen port present") << QList<PortEntry>{other, adapter} << false << "ttyUSB0"
                                             << true << QStringList{"ttyS0", "ttyUSB0"} << false;
        QTest::newRow("chosen by device path") << QList<PortEntry>{other, adapter} << false << "/dev/ttyUSB0"
                                               << true << QStringList{"ttyS0", "ttyUSB0"} << false;
        QTest::newRow("extra port by path") << QList<PortEntry>{other, sim} << false << "/tmp/ttyTorvaneSim"
                                            << true << QStringList{"ttyS0", "/tmp/ttyTorvaneSim"} << false;
        QTest::newRow("chosen port unplugged") << QList<PortEntry>{other} << false << "ttyUSB0"
                                               << true << QStringList{"ttyS0"} << true;
        QTest::newRow("no port at all") << QList<PortEntry>{} << false << "ttyUSB0"
                                        << false << QStringList{} << true;
        QTest::newRow("filter keeps the adapter") << QList<PortEntry>{other, adapter, lookalike} << true << "ttyUSB0"
                                                  << true << QStringList{"ttyUSB0"} << false;
        QTest::newRow("filter hides the chosen port") << QList<PortEntry>{other, adapter} << true << "ttyS0"
                                                      << true << QStringList{"ttyUSB0"} << true;
        QTest::newRow("filter, no adapter") << QList<PortEntry>{other, lookalike} << true << "ttyS0"
                                            << true << QStringList{} << true;
    }
    void cycle()
    {
        QFETCH(QList<PortEntry>, ports);
        QFETCH(bool, filter);
        QFETCH(QString, chosen);
        QFETCH(bool, listReported);
        QFETCH(QStringList, list);
        QFETCH(bool, error);

        AdapterPortFilter = filter;
        SetCurrentPortName(chosen);
        auto lister = std::make_shared<FakeLister>();
        lister->Set(ports);
        SearchCOM scanner(lister);
        scanner.SetCycleInterval(0);
        // Run exactly one cycle on this thread.
        lister->onList = [&] { scanner.SetSearchState(true); };
        QSignalSpy lists(&scanner, &SearchCOM::PostAvailableComList);
        QSignalSpy errors(&scanner, &SearchCOM::PostError);
        scanner.StartSearchCOM();

        QCOMPARE(lists.count(), listReported ? 1 : 0);
        if (listReported)
            QCOMPARE(lists.at(0).at(0).toStringList(), list);
        QCOMPARE(errors.count(), error ? 1 : 0);
        if (error)
            QCOMPARE(errors.at(0).at(0).toString(), chosen);
    }

    void stoppedLoopDoesNotRun()
    {
        auto lister = std::make_shared<FakeLister>();
        SearchCOM scanner(lister);
        scanner.SetSearchState(true);
        scanner.StartSearchCOM();
        QVERIFY(!lister->listed.tryAcquire());
    }

    // An error computed against an older choice must not undo a newer connect; a current one passes.
    void staleError_data()
    {
        QTest::addColumn<bool>("choiceChanges");
        QTest::addColumn<bool>("errorPassed");
        QTest::newRow("choice unchanged") << false << true;
        QTest::newRow("newer connect") << true << false;
    }
    void staleError()
    {
        QFETCH(bool, choiceChanges);
        QFETCH(bool, errorPassed);

        auto lister = std::make_shared<FakeLister>();
        lister->Set({adapter});
        ManageScanningCOM manager;
        manager.StartScanning(lister);
        QSignalSpy errors(&manager, &ManageScanningCOM::PostError);
        manager.GetSearchCOM()->SetCycleInterval(5);
        QMetaObject::invokeMethod(manager.GetSearchCOM(), "StartSearchCOM", Qt::QueuedConnection);

        // A cycle has read "-1" and its error is on its way; the GUI thread has not seen it yet.
        QVERIFY(lister->listed.tryAcquire(1, 5000));
        if (choiceChanges)
            SetCurrentPortName(QStringLiteral("ttyUSB0"));   // what a successful connect leaves behind
        if (errorPassed)
            QTRY_VERIFY_WITH_TIMEOUT(errors.count() > 0, 20000);
        else
            QVERIFY(errors.isEmpty() && !errors.wait(300));
    }

    // Why the scanner misses a chosen port, as the user is told: the port's device is gone, it is
    // there but listed nowhere (a pty not named under [ports] extra), or it is listed and the
    // adapter-only filter hid it; listed again without the filter, it was away for a moment.
    void whyPortMissing_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<bool>("listed");
        QTest::addColumn<bool>("filter");
        QTest::addColumn<int>("why");
        QTest::newRow("device gone") << false << false << false << int(PortAbsence::Gone);
        QTest::newRow("device gone, filter on") << false << false << true << int(PortAbsence::Gone);
        QTest::newRow("device there, not listed") << true << false << false << int(PortAbsence::NotListed);
        QTest::newRow("listed, filter on") << true << true << true << int(PortAbsence::Filtered);
        QTest::newRow("listed, filter off") << true << true << false << int(PortAbsence::Gone);
    }
    void whyPortMissing()
    {
        QFETCH(bool, exists);
        QFETCH(bool, listed);
        QFETCH(bool, filter);
        QFETCH(int, why);
        QTemporaryDir dir;
        const QString port = dir.filePath(QStringLiteral("ttyTorvaneSim"));
        if (exists) {
            QFile file(port);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        FakeLister lister;
        lister.Set(listed ? QList<PortEntry>{other, {port, port, QStringLiteral("SIM00001")}} : QList<PortEntry>{other});
        AdapterPortFilter = filter;
        QCOMPARE(int(WhyPortMissing(port, lister)), why);
    }

    // Closing must not wait out the one-second pause.
    void destroyWhileSleeping()
    {
        auto lister = std::make_shared<FakeLister>();
        lister->Set({adapter});
        auto *manager = new ManageScanningCOM;
        manager->StartScanning(lister);
        QMetaObject::invokeMethod(manager->GetSearchCOM(), "StartSearchCOM", Qt::QueuedConnection);
        QVERIFY(lister->listed.tryAcquire(1, 5000));   // the first cycle ran; the next pause is 1 s
        QElapsedTimer t;
        t.start();
        delete manager;
        // Well under the pause, with room for a loaded machine.
        QVERIFY2(t.elapsed() < 900, qPrintable(QString::number(t.elapsed())));
    }

    void reportsOncePerInterval()
    {
        auto lister = std::make_shared<FakeLister>();
        lister->Set({adapter});
        ManageScanningCOM manager;
        manager.StartScanning(lister);
        // Counted on this thread, as the settings dialog receives them.
        int lists = 0;
        qint64 firstAfterMs = -1;
        QElapsedTimer t;
        QObject receiver;
        connect(manager.GetSearchCOM(), &SearchCOM::PostAvailableComList, &receiver, [&] {
            if (++lists == 1)
                firstAfterMs = t.elapsed();
        });
        t.start();
        QMetaObject::invokeMethod(manager.GetSearchCOM(), "StartSearchCOM", Qt::QueuedConnection);
        // The first report comes a second after the start; a loaded machine only delays it.
        QTRY_VERIFY_WITH_TIMEOUT(lists >= 1, 20000);
        QVERIFY2(firstAfterMs >= 900, qPrintable(QString::number(firstAfterMs)));
    }
};

QTEST_GUILESS_MAIN(TestPortScanner)
#include "tst_portscanner.moc"
