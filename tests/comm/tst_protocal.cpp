#include "BaseDispatch.h"
#include "Globals.h"
#include "ManageProtocal.h"
#include "PortWrites.h"
#include "Protocal20.h"
#include "Protocal24.h"
#include "SerialSettings.h"
#include "SimConnection.h"
#include "SimFixture.h"
#include "TempWorkDir.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <unistd.h>

static QByteArray hex(const char *text) { return QByteArray::fromHex(QByteArray(text).replace(' ', "")); }

// A new-adapter command frame with the given identifier (EA 10 01 00 | id | data | 08 00 | sum | 90).
static QByteArray command20(quint32 id, const QByteArray &data = QByteArray(8, '\0'))
{
    QByteArray f(20, '\0');
    f[0] = char(0xEA);
    f[1] = 0x10;
    f[2] = 0x01;
    for (int i = 0; i < 4; ++i)
        f[4 + i] = char(id >> (24 - 8 * i));
    f.replace(8, 8, data);
    f[16] = 0x08;
    quint8 sum = 0;
    for (int i = 0; i < 18; ++i)
        sum = quint8(sum + quint8(f[i]));
    f[18] = char(sum);
    f[19] = char(0x90);
    return f;
}

class TestProtocal : public QObject
{
    Q_OBJECT
    testsupport::TempWorkDir workDir;   // "serial.dat" lives in the working directory

private slots:
    void initTestCase() { QVERIFY(workDir.isValid()); }
    void init()
    {
        QFile::remove(SerialSettingFileName());
        ResetProcessValues();
    }

    // The second controller's identifiers: batteries move in the low byte, everything else in byte 2.
    void secondControllerShift_data()
    {
        QTest::addColumn<quint32>("id");
        QTest::addColumn<quint32>("shifted");
        QTest::newRow("149") << 0x149u << 0x1149u;
        QTest::newRow("18A") << 0x18Au << 0x118Au;
        QTest::newRow("288 battery") << 0x288u << 0x2A8u;
        QTest::newRow("280 battery, first") << 0x280u << 0x2A0u;
        QTest::newRow("29F battery, last") << 0x29Fu << 0x2BFu;
        QTest::newRow("2A0 is no battery request") << 0x2A0u << 0x12A0u;
        QTest::newRow("271") << 0x271u << 0x1271u;
        QTest::newRow("602") << 0x602u << 0x1602u;
    }
    void secondControllerShift()
    {
        QFETCH(quint32, id);
        QFETCH(quint32, shifted);
        const QByteArray data = hex("01 02 03 04 05 06 07 08");
        QByteArray f = command20(id, data);
        QVERIFY(Protocal20::ShiftToSecondController(f));
        QCOMPARE(f.toHex(' '), command20(shifted, data).toHex(' '));
    }

    void shiftNeedsWholeFrame()
    {
        QByteArray f = command20(0x149).left(19);
        const QByteArray before = f;
        QVERIFY(!Protocal20::ShiftToSecondController(f));
        QCOMPARE(f, before);
    }

    void canBaudLabels_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("newAdapter");
        QTest::addColumn<QString>("oldAdapter");
        QTest::newRow("00") << "00" << "100K BPS" << "100K BPS";
        QTest::newRow("01") << "01" << "125K BPS" << "125K BPS";
        QTest::newRow("02") << "02" << "250K BPS" << "250K BPS";
        QTest::newRow("03") << "03" << "500K BPS" << "500K BPS";
        QTest::newRow("04") << "04" << "1M BPS" << "UnKnow";
        QTest::newRow("07") << "07" << "UnKnow" << "UnKnow";
        QTest::newRow("none") << "" << "UnKnow" << "UnKnow";
    }
    void canBaudLabels()
    {
        QFETCH(QString, code);
        QFETCH(QString, newAdapter);
        QFETCH(QString, oldAdapter);
        QCOMPARE(Protocal20::CanBaudLabel(code), newAdapter);
        QCOMPARE(Protocal24::CanBaudLabel(code), oldAdapter);
    }

    // Nothing chosen and nothing stored: the open fails, nothing is written, no probe window opens.
    void connectWithoutSettings()
    {
        Protocal24 p;
        p.Initial();
        QSignalSpy errors(&p, &BaseProtocal::PostConnectError);
        QSignalSpy successes(&p, &BaseProtocal::PostConnectSuccess);
        QSignalSpy switches(&p, &BaseProtocal::PostToChangeProtocal);
        p.Connect(true);
        QCOMPARE(errors.count(), 1);
        QCOMPARE(successes.count(), 0);
        QVERIFY(!QFile::exists(SerialSettingFileName()));
        QVERIFY(!switches.wait(1200));   // no probe window runs out
    }

    // Loading "serial.dat" sets the chosen port and the bit-rate label of the generation.
    void connectLoadsStoredSettings_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("label");
        QTest::newRow("new adapter") << 0 << "1M BPS";
        QTest::newRow("old adapter") << 1 << "UnKnow";
    }
    void connectLoadsStoredSettings()
    {
        QFETCH(int, kind);
        QFETCH(QString, label);
        SerialInfoStruct s;
        s.portName = workDir.filePath(QStringLiteral("no-such-port"));
        s.baudRate = 115200;
        s.dataBits = 8;
        s.stopBits = 1;
        s.canBaudCode = hex("04");
        QVERIFY(SaveSerialSetting(s));

        std::unique_ptr<BaseProtocal> p(kind == 0 ? static_cast<BaseProtocal *>(new Protocal20) : new Protocal24);
        p->Initial();
        QSignalSpy errors(p.get(), &BaseProtocal::PostConnectError);
        p->Connect(false);
        QCOMPARE(errors.count(), 1);
        QCOMPARE(CurrentPortName(), s.portName);
        QCOMPARE(CurrentCanBaudText(), label);
        QCOMPARE(CurrentSerialSetting().canBaudCode, hex("04"));
    }

    // Frames the port cannot take at once wait in the port's buffer, and later frames queue behind
    // them: with the far end reading nothing until the end, every frame still arrives whole and in
    // order. (A raw pseudo-terminal, so that the far end can stop reading.)
    void framesKeepTheirOrderWhenThePortIsFull_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("before");   // bytes the connect itself writes
        QTest::newRow("new adapter") << 0 << 20;
        QTest::newRow("old adapter") << 1 << 0;
    }
    void framesKeepTheirOrderWhenThePortIsFull()
    {
        QFETCH(int, kind);
        QFETCH(int, before);
        const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        QVERIFY(master >= 0);
        const auto closeMaster = qScopeGuard([master] { ::close(master); });
        QVERIFY(::grantpt(master) == 0 && ::unlockpt(master) == 0);
        SerialInfoStruct s;
        s.portName = QString::fromLocal8Bit(::ptsname(master));
        s.baudRate = 115200;
        s.dataBits = 8;
        s.stopBits = 1;
        s.canBaudCode = hex("03");
        SetCurrentSelection(s, s.portName);

        std::unique_ptr<BaseProtocal> p(kind == 0 ? static_cast<BaseProtocal *>(new Protocal20) : new Protocal24);
        p->Initial();
        QSignalSpy successes(p.get(), &BaseProtocal::PostConnectSuccess);
        p->Connect(false);
        QCOMPARE(successes.count(), 1);

        QByteArray expected;
        const auto writeFrames = [&](int from, int to) {
            for (int i = from; i < to; ++i) {
                const QByteArray f = command20(0x100 + quint32(i % 0x600), QByteArray::number(i).rightJustified(8, '0'));
                p->WriteByte(f);
                expected += f;
            }
        };
        QByteArray received;
        const auto drain = [&] {
            char buffer[4096];
            ssize_t n;
            while ((n = ::read(master, buffer, sizeof buffer)) > 0)
                received.append(buffer, int(n));
            return received.size();
        };

        writeFrames(0, 10000);
        int queued = 0;
        QVERIFY(::ioctl(master, FIONREAD, &queued) == 0);
        QVERIFY2(queued < before + expected.size(), "the pseudo-terminal took everything: nothing was held back");
        // Room again, while the port still holds frames back: the next frames must not overtake them.
        drain();
        writeFrames(10000, 10100);

        QTRY_VERIFY_WITH_TIMEOUT(drain() >= before + expected.size(), 30000);
        QCOMPARE(received.size(), before + expected.size());
        QVERIFY(received.mid(before) == expected);
    }

    // A gap asked for after a frame is kept where the port is written: the next frames, written at
    // once, go to the port's descriptor no sooner than the gap allows, in their order, and reach the
    // device in that order. Gaps with no frame written between them (a wait after a command's own
    // gap, or a command the adapter keeps off the bus) add up. The end of the connection drops what
    // a gap still holds back.
    void gapsKeptAtThePort()
    {
        testsupport::SimFixture f(sim::Generation::New);
        QVERIFY2(f.ok(), qPrintable(f.error()));
        testsupport::PortWrites writes(sim::Generation::New);
        SetCurrentSelection(testsupport::SettingsFor(f.portName()), f.portName());
        Protocal20 p;
        p.Initial();
        QSignalSpy successes(&p, &BaseProtocal::PostConnectSuccess);
        p.Connect(false);
        QCOMPARE(successes.count(), 1);
        const int before = f.BusCommandsTimed().size();
        const int written = writes.size();

        p.WriteByte(command20(0x101));
        p.KeepGap(25);
        p.KeepGap(15);
        p.WriteByte(command20(0x102));   // held back by the gaps
        p.KeepGap(20);
        p.KeepGap(15);
        p.WriteByte(command20(0x103));
        p.WriteByte(command20(0x104));
        QTRY_COMPARE(f.BusCommandsTimed().size(), before + 4);
        const QList<testsupport::SimFixture::Paced> wanted = {{0x101, 40}, {0x102, 35}, {0x103, 0}, {0x104, 0}};
        QString differs = testsupport::SimFixture::ComparePaced(writes.BusCommands(), written, wanted);
        QVERIFY2(differs.isEmpty(), qPrintable(differs));
        differs = testsupport::SimFixture::ComparePacedAtDevice(f.BusCommandsTimed(), before, wanted);
        QVERIFY2(differs.isEmpty(), qPrintable(differs));

        p.WriteByte(command20(0x105));
        p.KeepGap(300);
        p.WriteByte(command20(0x106));
        p.DisConnect();
        // Connected again, a new frame comes alone: the held one went with the connection (had it
        // stayed, it would have gone out first).
        p.Connect(false);
        QCOMPARE(successes.count(), 2);
        p.WriteByte(command20(0x107));
        QTRY_COMPARE(f.BusCommandsTimed().size(), before + 6);
        QCOMPARE(f.BusCommandsTimed().at(before + 4).frame.id, 0x105u);
        QCOMPARE(f.BusCommandsTimed().at(before + 5).frame.id, 0x107u);
    }

    // A transfer frame that waits at the port for a gap a page asked for is not written once its run
    // has ended meanwhile; the frames behind it still are. While the run goes on it goes out in its
    // place.
    void heldRunFrameGoesWithItsRun_data()
    {
        QTest::addColumn<bool>("runEnds");
        QTest::newRow("run ends") << true;
        QTest::newRow("run goes on") << false;
    }
    void heldRunFrameGoesWithItsRun()
    {
        QFETCH(bool, runEnds);
        testsupport::SimFixture f(sim::Generation::New);
        QVERIFY2(f.ok(), qPrintable(f.error()));
        SetCurrentSelection(testsupport::SettingsFor(f.portName()), f.portName());
        Protocal20 p;
        p.Initial();
        p.Connect(false);
        const int before = f.BusCommands().size();
        UpdateRunNumber = 7;
        p.WriteByte(command20(0x101));
        p.KeepGap(100);
        p.WriteRunFrame(command20(0x102), 7);
        if (runEnds)
            UpdateRunNumber = 0;
        p.WriteByte(command20(0x103));
        QTRY_VERIFY(f.BusCommands().size() >= before + 2 && f.BusCommands().last().id == 0x103u);
        QList<quint32> ids;
        for (const sim::WireFrame &w : f.BusCommands().mid(before))
            ids << w.id;
        QCOMPARE(ids, runEnds ? (QList<quint32>{0x101, 0x103}) : (QList<quint32>{0x101, 0x102, 0x103}));
        UpdateRunNumber = 0;
    }

    // The manager builds the object of the kind on a worker thread of its own; replacing it asks the
    // previous thread to end, without waiting for it, and the new one starts once it has.
    void managerReplacesObject()
    {
        ManageProtocal manager;
        QCOMPARE(manager.GetProtocal(), nullptr);

        manager.CreateProtocal(ManageProtocal::OldAdapter);
        QPointer<BaseProtocal> first = manager.GetProtocal();
        QVERIFY(first);
        QCOMPARE(first->GetName(), QStringLiteral("Old Dongle"));
        QVERIFY(first->WaitInitialised(10000));
        QVERIFY(first->GetDispatch());
        QVERIFY(first->thread() != QThread::currentThread());
        QCOMPARE(first->GetDispatch()->thread(), first->thread());

        // Nothing waits for the old thread: the new one starts once it has ended (with its object).
        QPointer<QThread> firstThread = first->thread();
        manager.CreateProtocal(ManageProtocal::NewAdapter);
        BaseProtocal *second = manager.GetProtocal();
        QVERIFY(second);
        QCOMPARE(second->GetName(), QStringLiteral("New Dongle"));
        QVERIFY(second->thread() != firstThread);
        QTRY_VERIFY(second->WaitInitialised(0));
        QTRY_VERIFY(first.isNull());

        manager.CreateProtocal(7);
        QCOMPARE(manager.GetProtocal(), nullptr);
    }

    // Connect through the manager's signal reaches the worker thread's object.
    void managerSignalsReachWorker()
    {
        ManageProtocal manager;
        manager.CreateProtocal(ManageProtocal::NewAdapter);
        BaseProtocal *p = manager.GetProtocal();
        QVERIFY(p->WaitInitialised(10000));
        QSignalSpy errors(p, &BaseProtocal::PostConnectError);
        emit manager.PostConnect(false);
        QTRY_COMPARE(errors.count(), 1);
        emit manager.PostDisConnect();
        QTRY_COMPARE(errors.count(), 2);
    }
};

QTEST_GUILESS_MAIN(TestProtocal)
#include "tst_protocal.moc"
