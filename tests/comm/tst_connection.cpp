// End to end through the real QSerialPort code on the adapter simulator's pty: connect, the
// generation probe and switch, a probe answered late, bytes that make no frame, commands by name,
// polling units.

#include "BaseDispatch.h"
#include "BaseProtocal.h"
#include "Globals.h"
#include "InvokeProtocal.h"
#include "ManageProtocal.h"
#include "SerialSettings.h"
#include "SimConnection.h"
#include "SimFixture.h"
#include "SimWire.h"
#include "TempWorkDir.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QtTest>

using sim::CaptureKind;
using sim::Generation;
using testsupport::SettingsFor;
using testsupport::SimFixture;
using testsupport::TempWorkDir;

namespace {
QByteArray hex(const char *text) { return QByteArray::fromHex(QByteArray(text).replace(' ', "")); }

// What the GUI thread sees of a protocol object and its router: the signals arrive queued, as they
// do at the adapter facade.
class Watch : public QObject
{
public:
    // Starts counting afresh for a new protocol object.
    void Attach(BaseProtocal *p)
    {
        success = error = change = cancels = late = unframed = 0;
        changeAfterMs = -1;
        mainRecords.clear();
        connect(p, &BaseProtocal::PostConnectSuccess, this, [this] { ++success; });
        connect(p, &BaseProtocal::PostConnectError, this, [this] { ++error; });
        connect(p, &BaseProtocal::PostToChangeProtocal, this, [this] {
            ++change;
            changeAfterMs = clock.elapsed();
        });
        connect(p, &BaseProtocal::PostProbeAnsweredLate, this, [this] { ++late; });
        connect(p, &BaseProtocal::PostUnframedBytes, this, [this](int n) { unframed += n; });
        connect(p->GetDispatch(), &BaseDispatch::PostToMainWindow, this, [this](QByteArray b) { mainRecords << b; });
        connect(p->GetDispatch(), &BaseDispatch::PostCancleCaculateProtocalTimeOut, this, [this] { ++cancels; });
        clock.start();
    }
    // True when the value never turns true within ms: what may not happen, watched for a while.
    template <typename Fn> static bool Never(Fn &&fn, int ms) { return !QTest::qWaitFor(fn, ms); }
    int success = 0;
    int cancels = 0;   // probe answers that closed the probe window
    int late = 0;      // probe answers reported as come after the window
    int unframed = 0;  // bytes reported as making no frame
    int error = 0;
    int change = 0;
    qint64 changeAfterMs = -1;
    QElapsedTimer clock;
    QList<QByteArray> mainRecords;
};

// A connection as the facade makes it: a protocol object of the kind on its worker thread.
struct Connection {
    // Gone after the manager, which waits for the worker thread: nothing emits to it meanwhile.
    Watch watch;
    ManageProtocal manager;
    BaseProtocal *Create(int kind)
    {
        manager.CreateProtocal(kind);
        BaseProtocal *p = manager.GetProtocal();
        // A replaced object's thread ends first; the new one starts from this thread's event loop.
        if (!p || !QTest::qWaitFor([p] { return p->WaitInitialised(0); }, 20000))
            return nullptr;
        watch.Attach(p);
        return p;
    }
    void SendByName(const QString &name) const
    {
        QMetaObject::invokeMethod(manager.GetProtocal(), "WriteByteWithStr", Qt::QueuedConnection, Q_ARG(QString, name));
    }
    void SendByName(const QString &name, const QByteArray &param) const
    {
        QMetaObject::invokeMethod(manager.GetProtocal(), "WriteByteWithStrOneParameter", Qt::QueuedConnection,
                                  Q_ARG(QString, name), Q_ARG(QByteArray, param));
    }
};

// An old-adapter frame (EA cmd 00 00 | id, as given | data | six zeros | sum | 90), written here from
// the frame layout.
QByteArray oldFrame(quint8 command, const char *id, const QByteArray &data = QByteArray(8, '\0'))
{
    QByteArray f(24, '\0');
    f[0] = char(0xEA);
    f[1] = char(command);
    f.replace(4, 4, hex(id));
    f.replace(8, 8, data);
    quint8 sum = 0;
    for (int i = 0; i < 22; ++i)
        sum = quint8(sum + quint8(f[i]));
    f[22] = char(sum);
    f[23] = char(0x90);
    return f;
}

// The catalogue's frame with the identifier replaced and the sum recomputed, written here from the
// frame layout rather than with the program's shift.
QByteArray withIdentifier(QByteArray frame, quint32 id)
{
    for (int i = 0; i < 4; ++i)
        frame[4 + i] = char(id >> (24 - 8 * i));
    quint8 sum = 0;
    for (int i = 0; i < 18; ++i)
        sum = quint8(sum + quint8(frame[i]));
    frame[18] = char(sum);
    return frame;
}
} // namespace

class TestConnection : public QObject
{
    Q_OBJECT
private slots:
    void init() { ResetProcessValues(); }

    // The old adapter answers the probe: no switch, the connection stays on 24-byte frames.
    void oldAdapterAnswersProbe()
    {
        TempWorkDir wd;
        SimFixture f(Generation::Old);
        QVERIFY2(f.ok(), qPrintable(f.error()));
        // nothing chosen yet: the stored settings are taken
        QVERIFY(SaveSerialSetting(SettingsFor(f.portName(), 0x03)));

        Connection c;
        QVERIFY(c.Create(ManageProtocal::OldAdapter));
        emit c.manager.PostConnect(true);
        QTRY_COMPARE(c.watch.success, 1);
        QCOMPARE(CurrentPortName(), f.portName());
        QCOMPARE(CurrentCanBaudText(), QStringLiteral("500K BPS"));

        QVERIFY(f.WaitForCapture(CaptureKind::Received, 1));
        QCOMPARE(f.sim().Frames(CaptureKind::Received).at(0).toHex(' '),
                 hex("EA F0 0000000000000000000000000000000000000000 DA 90").toHex(' '));
        QVERIFY(f.WaitForCapture(CaptureKind::Sent, 1));   // the 0xF1 answer

        // The answer closed the window before it ran out, and it stays closed.
        QTRY_COMPARE(c.watch.cancels, 1);
        QCOMPARE(c.watch.change, 0);
        QVERIFY(Watch::Never([&] { return c.watch.change > 0; }, 1300));
        QCOMPARE(c.watch.late, 0);
        QCOMPARE(c.watch.unframed, 0);

        c.SendByName(QStringLiteral("InitialCANSetting"));
        QTRY_COMPARE(f.BusCommands().size(), 1);
        const sim::WireFrame sent = f.BusCommands().at(0);
        QCOMPARE(sent.raw.size(), 24);
        QCOMPARE(sent.id, 0x149u);
        QCOMPARE(sent.raw, BuildCommandFrame(QStringLiteral("InitialCANSetting24")));
    }

    // The new adapter ignores the probe: after about a second the switch is asked for; the new
    // connection sends the stored bit-rate code, and the adapter's answer reaches the main window.
    void newAdapterSilentSwitches()
    {
        TempWorkDir wd;
        SimFixture f(Generation::New);
        QVERIFY2(f.ok(), qPrintable(f.error()));
        QVERIFY(SaveSerialSetting(SettingsFor(f.portName(), 0x03)));

        Connection c;
        QPointer<BaseProtocal> old = c.Create(ManageProtocal::OldAdapter);
        QVERIFY(old);
        emit c.manager.PostConnect(true);
        QTRY_COMPARE(c.watch.success, 1);
        QTRY_COMPARE_WITH_TIMEOUT(c.watch.change, 1, 20000);
        // about one second; the upper bound only has to survive a loaded machine
        QVERIFY2(c.watch.changeAfterMs >= 900 && c.watch.changeAfterMs < 3000, qPrintable(QString::number(c.watch.changeAfterMs)));
        QVERIFY(Watch::Never([&] { return c.watch.change > 1; }, 1200));   // once

        // what the main window does on the switch signal: the same manager ends the old object's
        // thread, which closes its port, and builds the new adapter's object
        Connection &n = c;
        QVERIFY(n.Create(ManageProtocal::NewAdapter));
        QVERIFY(old.isNull());
        emit n.manager.PostConnect(false);
        QTRY_COMPARE(n.watch.success, 1);
        QTRY_COMPARE(f.sim().CanBitRateCode(), 3);
        QVERIFY(f.sim().Frames(CaptureKind::Received)
                    .contains(hex("EA 20 00 00 00 00 00 00 03 00 00 00 00 00 00 00 00 00 0D 90")));
        QTRY_COMPARE(n.watch.mainRecords.size(), 1);
        QCOMPARE(n.watch.mainRecords.at(0).size(), 14);
        QCOMPARE(quint8(n.watch.mainRecords.at(0).at(0)), quint8(0x20));
        QVERIFY(Watch::Never([&] { return n.watch.change > 0; }, 1200));   // the new adapter's object never opens a probe window
    }

    // An old adapter that answers its probe after the window: the switch is asked for when the window
    // runs out, and the answer, come while this port is still open, is reported as late, once.
    void oldAdapterAnswersLate()
    {
        TempWorkDir wd;
        sim::Faults slow;
        slow.delayMs = 1600;
        SimFixture f(Generation::Old, sim::Scenario{}, slow);
        QVERIFY2(f.ok(), qPrintable(f.error()));
        QVERIFY(SaveSerialSetting(SettingsFor(f.portName(), 0x03)));

        Connection c;
        QVERIFY(c.Create(ManageProtocal::OldAdapter));
        emit c.manager.PostConnect(true);
        QTRY_COMPARE_WITH_TIMEOUT(c.watch.change, 1, 20000);
        QCOMPARE(c.watch.late, 0);
        QTRY_COMPARE_WITH_TIMEOUT(c.watch.late, 1, 20000);
        QCOMPARE(c.watch.cancels, 1);
        QVERIFY(Watch::Never([&] { return c.watch.late > 1 || c.watch.change > 1; }, 1300));
    }

    // Bytes that make no frame of the new adapter's, before any frame has come since the port opened,
    // are reported with their count; an old adapter's probe answer among them (come after the old
    // adapter's window, when the new adapter is being tried) is reported as a late answer. After a
    // frame of its own nothing of that is reported.
    void newAdapterReportsWhatItCannotRead_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("unframed");
        QTest::addColumn<int>("late");
        const QByteArray answer = oldFrame(0xF1, "FFFFFFFF");
        QByteArray damaged = answer;
        damaged[8] = char(0x01);
        QTest::newRow("the old adapter's probe answer") << answer << 24 << 1;
        QTest::newRow("its probe answer under 00 00 FF FF") << oldFrame(0xF1, "0000FFFF") << 24 << 1;
        QTest::newRow("its probe answer under FF FF 00 00") << oldFrame(0xF1, "FFFF0000") << 24 << 1;
        QTest::newRow("a probe answer under another identifier") << oldFrame(0xF1, "12345678") << 24 << 0;
        QTest::newRow("a probe answer with a wrong sum") << damaged << 24 << 0;
        QTest::newRow("a bus frame of the old adapter") << oldFrame(0x20, "8A010000") << 24 << 0;
        QTest::newRow("bytes of no frame") << hex("01 02 03 EA 90") << 5 << 0;
        QTest::newRow("a frame of its own first") << hex("EA 20 00 00 00 00 00 00 03 00 00 00 00 00 00 00 00 00 0D 90") + answer
                                                  << 0 << 0;
    }
    void newAdapterReportsWhatItCannotRead()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, unframed);
        QFETCH(int, late);
        TempWorkDir wd;
        // The adapter's own answer to the bit rate withheld: only the bytes below come back.
        sim::Faults mute;
        mute.dropEvery = 1;
        SimFixture f(Generation::New, sim::Scenario{}, mute);
        QVERIFY2(f.ok(), qPrintable(f.error()));
        QVERIFY(SaveSerialSetting(SettingsFor(f.portName(), 0x03)));

        Connection c;
        QVERIFY(c.Create(ManageProtocal::NewAdapter));
        emit c.manager.PostConnect(false);
        QTRY_COMPARE(c.watch.success, 1);
        QTRY_COMPARE(f.sim().CanBitRateCode(), 3);
        f.sim().InjectRaw(bytes);
        // Read before anything else comes: bytes read together with a frame are no unanswered bytes.
        if (unframed > 0)
            QTRY_COMPARE_WITH_TIMEOUT(c.watch.unframed, unframed, 15000);
        // A bit-rate answer behind them: once it has reached the window, so has all they caused.
        const QByteArray marker = hex("EA 20 00 00 00 00 00 00 04 00 00 00 00 00 00 00 00 00 0E 90");
        f.sim().InjectRaw(marker);
        QTRY_VERIFY_WITH_TIMEOUT(!c.watch.mainRecords.isEmpty() && c.watch.mainRecords.last().at(6) == char(0x04), 15000);
        QCOMPARE(c.watch.unframed, unframed);
        QCOMPARE(c.watch.late, late);
        QCOMPARE(c.watch.change, 0);
    }

    // A Disconnect inside the probe window closes the window too: no switch, nothing reopened.
    void disconnectInsideFirstSecond()
    {
        TempWorkDir wd;
        SimFixture f(Generation::New);
        QVERIFY2(f.ok(), qPrintable(f.error()));
        QVERIFY(SaveSerialSetting(SettingsFor(f.portName(), 0x03)));

        Connection c;
        QVERIFY(c.Create(ManageProtocal::OldAdapter));
        emit c.manager.PostConnect(true);
        QTRY_COMPARE(c.watch.success, 1);
        emit c.manager.PostDisConnect();
        QTRY_COMPARE(c.watch.error, 1);
        QVERIFY(Watch::Never([&] { return c.watch.change > 0; }, 1300));
        QCOMPARE(f.sim().CanBitRateCode(), -1);
        QCOMPARE(f.sim().Count(CaptureKind::Received), 0);
    }

    // A command by name arrives byte for byte; in the second-controller form with its shifted identifier.
    void commandByName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("param");   // null: no parameter
        QTest::addColumn<QString>("method");
        QTest::addColumn<quint32>("id");

        QTest::newRow("InitialCANSetting") << "InitialCANSetting" << QByteArray() << "InitialCANSetting20" << 0x149u;
        QTest::newRow("second controller 149") << "InitialCANSetting-BRAVIK" << QByteArray() << "InitialCANSetting20" << 0x1149u;
        QTest::newRow("with parameter") << "InitialRDBMSFaultCmd" << hex("01 02") << "InitialRDBMSFaultCmd20" << 0x296u;
        QTest::newRow("second battery 296") << "InitialRDBMSFaultCmd-BRAVIK" << hex("01 02") << "InitialRDBMSFaultCmd20" << 0x2B6u;
        QTest::newRow("second battery 280") << "InitialRDBatteryFW-BRAVIK" << QByteArray() << "InitialRDBatteryFW20" << 0x2A0u;
        QTest::newRow("second controller 271") << "InitialRWMOTORParameter-BRAVIK" << hex("0A 0B") << "InitialRWMOTORParameter20" << 0x1271u;
    }
    void commandByName()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, param);
        QFETCH(QString, method);
        QFETCH(quint32, id);

        TempWorkDir wd;
        SimFixture f(Generation::New);
        QVERIFY2(f.ok(), qPrintable(f.error()));
        SetCurrentSelection(SettingsFor(f.portName(), 0x02), f.portName());
        Connection c;
        QVERIFY(c.Create(ManageProtocal::NewAdapter));
        emit c.manager.PostConnect(false);
        QTRY_COMPARE(c.watch.success, 1);

        if (param.isNull())
            c.SendByName(name);
        else
            c.SendByName(name, param);
        QTRY_COMPARE(f.BusCommands().size(), 1);
        const sim::WireFrame sent = f.BusCommands().at(0);
        QCOMPARE(sent.id, id);
        const QByteArray built = param.isNull() ? BuildCommandFrame(method) : BuildCommandFrame(method, &param);
        QVERIFY(!built.isEmpty());
        QCOMPARE(sent.raw.toHex(' '), withIdentifier(built, id).toHex(' '));
        QCOMPARE(f.sim().BadFrameCount(), 0);
    }

    // Names that must send nothing; a marker sent afterwards is the first command the adapter sees.
    void namesThatSendNothing_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("name");
        QTest::newRow("new: warning read ignored") << int(ManageProtocal::NewAdapter) << "InitialRDWarrning";
        QTest::newRow("new: periodical read ignored") << int(ManageProtocal::NewAdapter) << "InitialRDPeriodicalFrame";
        QTest::newRow("new: unknown suffix") << int(ManageProtocal::NewAdapter) << "InitialCANSetting-OTHER";
        QTest::newRow("new: unknown name") << int(ManageProtocal::NewAdapter) << "InitialNoSuchThing";
        QTest::newRow("old: no second controller") << int(ManageProtocal::OldAdapter) << "InitialCANSetting-BRAVIK";
        QTest::newRow("old: no bit-rate command") << int(ManageProtocal::OldAdapter) << "SetBaudRate";
    }
    void namesThatSendNothing()
    {
        QFETCH(int, kind);
        QFETCH(QString, name);
        TempWorkDir wd;
        const Generation g = kind == ManageProtocal::NewAdapter ? Generation::New : Generation::Old;
        SimFixture f(g);
        QVERIFY2(f.ok(), qPrintable(f.error()));
        SetCurrentSelection(SettingsFor(f.portName(), 0x02), f.portName());
        Connection c;
        QVERIFY(c.Create(kind));
        emit c.manager.PostConnect(false);
        QTRY_COMPARE(c.watch.success, 1);

        // Frames go out in order: once the second command is in, a frame of the first would be too.
        c.SendByName(name);
        c.SendByName(QStringLiteral("InitialCANSetting"));
        QTRY_VERIFY(!f.BusCommands().isEmpty() && f.BusCommands().last().id == 0x149u);
        QCOMPARE(f.BusCommands().size(), 1);
    }

    // The warning read is silent on the new adapter but goes out on the old one.
    void warningReadOnOldAdapter()
    {
        TempWorkDir wd;
        SimFixture f(Generation::Old);
        QVERIFY2(f.ok(), qPrintable(f.error()));
        SetCurrentSelection(SettingsFor(f.portName(), 0x02), f.portName());
        Connection c;
        QVERIFY(c.Create(ManageProtocal::OldAdapter));
        emit c.manager.PostConnect(false);
        QTRY_COMPARE(c.watch.success, 1);
        c.SendByName(QStringLiteral("InitialRDWarrning"));
        QTRY_COMPARE(f.BusCommands().size(), 1);
        QCOMPARE(f.BusCommands().at(0).raw, BuildCommandFrame(QStringLiteral("InitialRDWarrning24")));
    }

    // A polling unit re-sends at its interval until the units are removed.
    void pollingUnitSendsAtInterval()
    {
        TempWorkDir wd;
        SimFixture f(Generation::New);
        QVERIFY2(f.ok(), qPrintable(f.error()));
        SetCurrentSelection(SettingsFor(f.portName(), 0x02), f.portName());
        Connection c;
        BaseProtocal *p = c.Create(ManageProtocal::NewAdapter);
        QVERIFY(p);
        emit c.manager.PostConnect(false);
        QTRY_COMPARE(c.watch.success, 1);

        // any address stands for the page; the units never look inside it
        auto *page = reinterpret_cast<BaseContentWidgets *>(quintptr(0x1000));
        QMetaObject::invokeMethod(p, "AppendByteUnit", Qt::QueuedConnection, Q_ARG(QString, "InitialCANSetting"),
                                  Q_ARG(BaseContentWidgets *, page), Q_ARG(int, 100));
        QMetaObject::invokeMethod(p, "StartByteUnit", Qt::QueuedConnection, Q_ARG(QString, "InitialCANSetting"),
                                  Q_ARG(BaseContentWidgets *, page));
        // Five sends take four intervals at least; a loaded machine only makes them slower.
        QElapsedTimer t;
        t.start();
        QTRY_VERIFY_WITH_TIMEOUT(f.BusCommands().size() >= 5, 20000);
        QVERIFY2(t.elapsed() >= 350, qPrintable(QString::number(t.elapsed())));
        for (const sim::WireFrame &w : f.BusCommands())
            QCOMPARE(w.id, 0x149u);

        emit c.manager.PostDisConnect();   // removes every unit
        QTRY_COMPARE(c.watch.error, 1);
        // A frame or two may still be on the way; a unit still running would send one every 100 ms.
        const int after = f.BusCommands().size();
        QVERIFY(Watch::Never([&] { return f.BusCommands().size() > after + 2; }, 1000));
    }

    void removeAllUnitsStopsSending()
    {
        TempWorkDir wd;
        SimFixture f(Generation::New);
        QVERIFY2(f.ok(), qPrintable(f.error()));
        SetCurrentSelection(SettingsFor(f.portName(), 0x02), f.portName());
        Connection c;
        BaseProtocal *p = c.Create(ManageProtocal::NewAdapter);
        QVERIFY(p);
        emit c.manager.PostConnect(false);
        QTRY_COMPARE(c.watch.success, 1);

        auto *page = reinterpret_cast<BaseContentWidgets *>(quintptr(0x1000));
        QMetaObject::invokeMethod(p, "AppendByteUnit", Qt::QueuedConnection, Q_ARG(QString, "InitialCANSetting"),
                                  Q_ARG(BaseContentWidgets *, page), Q_ARG(int, 50));
        QMetaObject::invokeMethod(p, "StartByteUnit", Qt::QueuedConnection, Q_ARG(QString, "InitialCANSetting"),
                                  Q_ARG(BaseContentWidgets *, page));
        QTRY_VERIFY(f.BusCommands().size() >= 3);
        QMetaObject::invokeMethod(p, "RemoveAllByteUnit", Qt::QueuedConnection);
        // The port stays open: a command still goes out, behind every frame the units sent.
        c.SendByName(QStringLiteral("InitialMaxValue1"));
        QTRY_VERIFY(!f.BusCommands().isEmpty() && f.BusCommands().last().id == 0x190u);
        const int after = f.BusCommands().size();
        QVERIFY(Watch::Never([&] { return f.BusCommands().size() > after; }, 300));
    }

    // After an update the new adapter's port is reopened; without a command the connection ends.
    void reconnectWithoutCommand()
    {
        TempWorkDir wd;
        SimFixture f(Generation::New);
        QVERIFY2(f.ok(), qPrintable(f.error()));
        SetCurrentSelection(SettingsFor(f.portName(), 0x02), f.portName());
        Connection c;
        BaseProtocal *p = c.Create(ManageProtocal::NewAdapter);
        QVERIFY(p);
        emit c.manager.PostConnect(false);
        QTRY_COMPARE(c.watch.success, 1);
        QElapsedTimer t;
        t.start();
        QMetaObject::invokeMethod(p, "ReConnectWithDongle", Qt::QueuedConnection, Q_ARG(QString, QString()),
                                  Q_ARG(QByteArray, QByteArray()));
        QTRY_COMPARE_WITH_TIMEOUT(c.watch.error, 1, 20000);
        QVERIFY2(t.elapsed() >= 900, qPrintable(QString::number(t.elapsed())));
    }

    void reconnectWithCommand()
    {
        TempWorkDir wd;
        SimFixture f(Generation::New);
        QVERIFY2(f.ok(), qPrintable(f.error()));
        SetCurrentSelection(SettingsFor(f.portName(), 0x02), f.portName());
        Connection c;
        BaseProtocal *p = c.Create(ManageProtocal::NewAdapter);
        QVERIFY(p);
        emit c.manager.PostConnect(false);
        QTRY_COMPARE(c.watch.success, 1);
        QMetaObject::invokeMethod(p, "ReConnectWithDongle", Qt::QueuedConnection,
                                  Q_ARG(QString, QStringLiteral("InitialRDBMSFaultCmd-BRAVIK")), Q_ARG(QByteArray, hex("01")));
        QTRY_COMPARE_WITH_TIMEOUT(f.BusCommands().size(), 1, 20000);
        QCOMPARE(f.BusCommands().at(0).id, 0x2B6u);
        QVERIFY(Watch::Never([&] { return c.watch.error > 0; }, 1500));   // the command keeps the connection
    }
};

QTEST_GUILESS_MAIN(TestConnection)
#include "tst_connection.moc"
