// Firmware transfers and the display update end to end: a protocol object on its worker thread,
// the real serial port code, and the simulator's transfer targets on the other side of the pty.
// The test drives the router as the update page does: erase by name, the image through
// GetUpdateByteFromWidget or GetVelkUpdate, and the router's signals back on this thread.

#include "BaseDispatch.h"
#include "BaseProtocal.h"
#include "DisplayNode.h"
#include "Globals.h"
#include "InstallSettings.h"
#include "IspNode.h"
#include "ManageProtocal.h"
#include "RawTarget.h"
#include "SimFixture.h"
#include "SimWire.h"
#include "TempWorkDir.h"

#include <QElapsedTimer>
#include <QtTest>

using sim::CaptureKind;
inline QString Hex(const QByteArray &b) { return QString::fromLatin1(b.toHex().toUpper()); }
using sim::Generation;
using testsupport::SimFixture;
using testsupport::TempWorkDir;

Q_DECLARE_METATYPE(sim::TransferFaults)

namespace {
const QByteArray MakerTag = "TAG1";
const QByteArray StartMarker = QByteArray::fromHex("5AA5010203040506");
const QByteArray EndMarker = QByteArray::fromHex("A55A060504030201");

QByteArray image(int size, int seed = 1)
{
    QByteArray b(size, '\0');
    quint32 x = quint32(seed);
    for (int i = 0; i < size; ++i) {
        x = x * 1103515245u + 12345u;
        b[i] = char(x >> 16);
    }
    return b;
}

// Transfer faults with one knob set.
sim::TransferFaults knob(int sim::TransferFaults::*field, int frame)
{
    sim::TransferFaults f;
    f.*field = frame;
    return f;
}

QByteArray le32(int v)
{
    QByteArray b;
    for (int i = 0; i < 4; ++i)
        b += char(v >> (8 * i));
    return b;
}

// What the update page receives from the router.
class UpdatePage : public QObject
{
public:
    void Attach(BaseDispatch *d)
    {
        connect(d, &BaseDispatch::PostUpdateDataByteToView, this, [this](bool finished) { (finished ? trues : falses)++; });
        connect(d, &BaseDispatch::PostUpdateFinishState, this, [this](QByteArray s) { states << s; });
        connect(d, &BaseDispatch::PostToUpdateWidget, this, [this](QByteArray r) { records << r; });
        connect(d, &BaseDispatch::PostVelkUpdateToView, this, [this](QString s, QByteArray b) {
            velk << s;
            velkData << b;
        });
        connect(d, &BaseDispatch::PostToConnectStatus, this, [this] { ++routed; });
        connect(d, &BaseDispatch::PostDongleFWToWidget, this, [this] { ++firmwareAnswers; });
    }
    int routed = 0;            // frames through the router while nothing is queued
    int firmwareAnswers = 0;
    int falses = 0;
    int trues = 0;
    QList<QByteArray> states;
    QList<QByteArray> records;
    QStringList velk;
    QList<QByteArray> velkData;
};

// One connection to the simulator, as the adapter facade makes it.
struct Rig {
    explicit Rig(Generation g) : f(g) {}
    TempWorkDir wd;
    SimFixture f;
    // Declared before the manager, so gone after it: the manager waits for the worker thread to
    // end, and the router, which emits to the page from that thread, is never emitting while the
    // page is taken apart.
    UpdatePage page;
    ManageProtocal manager;
    BaseProtocal *protocal = nullptr;
    int connected = 0;

    // A transfer target on the simulator's side.
    template <typename Target, typename... Args> std::shared_ptr<Target> Add(Args &&...args)
    {
        auto target = std::make_shared<Target>(std::forward<Args>(args)...);
        f.sim().AddTransferTarget(target);
        return target;
    }
    bool Connect()
    {
        if (!f.ok()) {
            qWarning().noquote() << f.error();
            return false;
        }
        SerialInfoStruct s;
        s.portName = f.portName();
        s.baudRate = 115200;
        s.dataBits = 8;
        s.stopBits = 1;
        s.canBaudCode = QByteArray::fromHex("03");
        SetCurrentSelection(s, f.portName());
        manager.CreateProtocal(f.sim().generation() == Generation::New ? ManageProtocal::NewAdapter : ManageProtocal::OldAdapter);
        protocal = manager.GetProtocal();
        if (!protocal || !protocal->WaitInitialised(20000))
            return false;
        page.Attach(protocal->GetDispatch());
        QObject::connect(protocal, &BaseProtocal::PostConnectSuccess, &page, [this] { ++connected; });
        emit manager.PostConnect(false);
        return QTest::qWaitFor([this] { return connected == 1; }, 20000);
    }
    // As the update page does it: the image is handed over first, then the erase goes out. The
    // target's answer to the erase fetches the first frame, so a router that got the image only
    // after that answer (this thread held up between the two calls on a loaded machine) would wait
    // for ever.
    void Update(int kind, quint8 eraseId, const QByteArray &bytes)
    {
        UpdateTargetKind = kind;
        HandOver(bytes);
        QMetaObject::invokeMethod(protocal, "WriteByteWithStrOneParameter", Qt::QueuedConnection,
                                  Q_ARG(QString, QStringLiteral("InitialEraserByte")),
                                  Q_ARG(QByteArray, QByteArray(1, char(eraseId)) + QByteArray::fromHex("2001020300")));
    }
    void HandOver(const QByteArray &bytes)
    {
        QMetaObject::invokeMethod(protocal->GetDispatch(), "GetUpdateByteFromWidget", Qt::QueuedConnection, Q_ARG(QByteArray, bytes));
    }
    // Waits until everything the simulator sent so far has been through the router: the adapter's
    // firmware answer, asked for now, comes behind it.
    bool Flush()
    {
        const int before = page.firmwareAnswers;
        QMetaObject::invokeMethod(protocal, "WriteByteWithStr", Qt::QueuedConnection,
                                  Q_ARG(QString, QStringLiteral("InitialCheckDongleFW")));
        return QTest::qWaitFor([&] { return page.firmwareAnswers > before; }, 20000);
    }
    // A command followed by a gap of ms, as the paced sender has the port keep one after a page's
    // command: whatever the router writes meanwhile waits at the port until the gap has passed.
    void CommandWithGap(const QString &name, const QByteArray &parameter, int ms)
    {
        if (parameter.isEmpty())
            QMetaObject::invokeMethod(protocal, "WriteByteWithStr", Qt::QueuedConnection, Q_ARG(QString, name));
        else
            QMetaObject::invokeMethod(protocal, "WriteByteWithStrOneParameter", Qt::QueuedConnection,
                                      Q_ARG(QString, name), Q_ARG(QByteArray, parameter));
        QMetaObject::invokeMethod(protocal, "KeepGap", Qt::QueuedConnection, Q_ARG(int, ms));
    }
    // The update page ends its run: the run's number is taken back and the router drops the transfer.
    void EndRun()
    {
        UpdateRunNumber = 0;
        QMetaObject::invokeMethod(protocal->GetDispatch(), "EndTransfer", Qt::QueuedConnection);
    }
    // Cuts every step's time limit short: a transfer that stalls now fails at once.
    void LimitStepTime(int ms)
    {
        QMetaObject::invokeMethod(protocal->GetDispatch(), "LimitStepTime", Qt::QueuedConnection, Q_ARG(int, ms));
    }
    void DisplayUpdate(const QByteArray &bytes)
    {
        UpdateTargetKind = UpdateVelkDisplay;
        QMetaObject::invokeMethod(protocal->GetDispatch(), "GetVelkUpdate", Qt::QueuedConnection,
                                  Q_ARG(QByteArray, le32(bytes.size()) + QByteArray(4, '\0')), Q_ARG(QByteArray, bytes));
    }
    // NMT commands the program sent, as "cs node" pairs.
    QStringList NmtSent()
    {
        QStringList out;
        for (const QByteArray &raw : f.sim().Frames(CaptureKind::Received)) {
            const sim::WireFrame w = sim::Decode(Generation::New, raw);
            if (w.command == 0x10 && w.format == 0x00 && w.id == 0)
                out << QString::fromLatin1(w.data.left(2).toHex().toUpper());
        }
        return out;
    }
};

// The erase identifier the update page uses for a raw target of the new adapter: its base - 2.
quint8 eraseIdOf(int kind)
{
    static const quint8 bases[] = {0x07, 0x47, 0x07, 0x57, 0x77, 0x87, 0x97, 0, 0, 0, 0x17, 0, 0, 0x87};
    return quint8(bases[kind] - 2);
}
} // namespace

class TestTransferSim : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    void initTestCase()
    {
        const QString path = dir.filePath(QStringLiteral("torvane.ini"));
        QFile ini(path);
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[guards]\nmaker_tag=" + MakerTag + "\ndisplay_start=" + StartMarker.toHex() + "\ndisplay_end=" + EndMarker.toHex() + "\n");
        ini.close();
        InstallSettings::Instance().Load(path);
    }
    void init() { ResetProcessValues(); }

    // Each raw target kind: the image arrives byte for byte (the last chunk padded with zeros), the
    // progress reaches its end and the target's verdict is a pass.
    void rawTransfer_data()
    {
        QTest::addColumn<bool>("newAdapter");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("progressSteps");
        QTest::newRow("new, motor controller, 101 frames") << true << 0 << 803 << 16;
        QTest::newRow("new, battery, 3 frames") << true << 1 << 20 << 2;
        QTest::newRow("new, the adapter itself") << true << 2 << 20 << 2;
        QTest::newRow("new, BLE, whole chunks") << true << 3 << 64 << 7;
        QTest::newRow("new, display") << true << 4 << 9 << 1;
        QTest::newRow("new, other node") << true << 5 << 8 << 0;
        QTest::newRow("new, Q4Q") << true << 6 << 41 << 5;
        QTest::newRow("new, battery (old)") << true << 10 << 77 << 9;
        QTest::newRow("new, second battery") << true << 13 << 100 << 12;
        QTest::newRow("old, motor controller, 51 frames") << false << 0 << 803 << 16;
        QTest::newRow("old, battery, 2 frames") << false << 1 << 20 << 1;
        QTest::newRow("old, the adapter itself") << false << 2 << 33 << 2;
        QTest::newRow("old, BLE") << false << 3 << 16 << 0;
        QTest::newRow("old, display") << false << 4 << 100 << 6;
        QTest::newRow("old, other node") << false << 5 << 47 << 2;
    }
    void rawTransfer()
    {
        QFETCH(bool, newAdapter);
        QFETCH(int, kind);
        QFETCH(int, size);
        QFETCH(int, progressSteps);
        const Generation g = newAdapter ? Generation::New : Generation::Old;
        Rig rig(g);
        auto target = rig.Add<sim::RawTarget>(g, kind);
        const QByteArray bytes = image(size, kind + 1);
        target->SetExpectedImage(bytes);
        QVERIFY(rig.Connect());

        rig.Update(kind, newAdapter ? eraseIdOf(kind) : 0x05, bytes);
        const bool done = QTest::qWaitFor([&] { return target->Finishes() == 1 && rig.page.trues == 1; }, 30000);
        if (!done)
            rig.f.PrintCapture();
        QVERIFY(done);
        QVERIFY(target->Passed());
        const int chunk = target->ChunkSize();
        const int padded = (size + chunk - 1) / chunk * chunk;
        QCOMPARE(target->Image().size(), padded);
        QCOMPARE(target->Image().left(size), bytes);
        QCOMPARE(target->Image().mid(size), QByteArray(padded - size, '\0'));
        QCOMPARE(target->DataFrames(), padded / chunk);
        QCOMPARE(rig.page.falses, progressSteps);
        if (newAdapter) {
            QTRY_COMPARE(rig.page.states.size(), 1);
            QCOMPARE(quint8(rig.page.states.at(0).at(1)), quint8(0x00));
        } else {
            // The old adapter's page reads the end from the finished answer, identifier in the adapter's order.
            static const quint8 targetBytes[] = {0x07, 0x17, 0x27, 0x37, 0x37, 0x87};
            const quint8 finished = quint8(targetBytes[kind] + 3);
            QTRY_VERIFY(!rig.page.records.isEmpty() && quint8(rig.page.records.last().at(0)) == finished);
            QCOMPARE(rig.page.states.size(), 0);
        }
        QCOMPARE(rig.f.sim().BadFrameCount(), 0);
    }

    // Faults on the way: a lost or damaged answer stalls the transfer, and the stalled step ends it
    // as failed; a damaged chunk fails it at the target. Nothing is ever reported as a success.
    void rawFaults_data()
    {
        QTest::addColumn<bool>("newAdapter");
        QTest::addColumn<sim::TransferFaults>("faults");
        QTest::addColumn<int>("stallAt");   // the data frame after which the transfer stalls; 0: it fails
        QTest::newRow("new, answer dropped") << true << knob(&sim::TransferFaults::dropAnswerAt, 2) << 2;
        QTest::newRow("new, answer corrupted") << true << knob(&sim::TransferFaults::corruptAnswerAt, 3) << 3;
        QTest::newRow("new, target silent") << true << knob(&sim::TransferFaults::silentFromFrame, 4) << 4;
        QTest::newRow("new, chunk damaged") << true << knob(&sim::TransferFaults::corruptDataAt, 2) << 0;
        QTest::newRow("old, answer dropped") << false << knob(&sim::TransferFaults::dropAnswerAt, 2) << 2;
        QTest::newRow("old, chunk damaged") << false << knob(&sim::TransferFaults::corruptDataAt, 2) << 0;
    }
    void rawFaults()
    {
        QFETCH(bool, newAdapter);
        QFETCH(sim::TransferFaults, faults);
        QFETCH(int, stallAt);
        const Generation g = newAdapter ? Generation::New : Generation::Old;
        Rig rig(g);
        auto target = rig.Add<sim::RawTarget>(g, 1);
        const QByteArray bytes = image(100);
        target->SetExpectedImage(bytes);
        target->SetFaults(faults);
        QVERIFY(rig.Connect());

        if (stallAt)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("did not answer frame"));
        rig.Update(1, newAdapter ? eraseIdOf(1) : 0x15, bytes);
        if (stallAt) {
            QVERIFY(QTest::qWaitFor([&] { return target->DataFrames() >= stallAt; }, 20000));
            rig.LimitStepTime(50);
            QTRY_COMPARE_WITH_TIMEOUT(rig.page.states.size(), 1, 20000);
            QCOMPARE(Hex(rig.page.states.at(0)), QStringLiteral("84FF000020000000"));
            QCOMPARE(target->DataFrames(), stallAt);
            QCOMPARE(rig.page.trues, 0);
            QCOMPARE(target->Finishes(), 0);
        } else {
            QVERIFY(QTest::qWaitFor([&] { return target->Finishes() == 1; }, 20000));
            QVERIFY(!target->Passed());
            if (newAdapter) {
                QTRY_COMPARE_WITH_TIMEOUT(rig.page.states.size(), 1, 20000);
                QVERIFY(rig.page.states.at(0).at(1) != 0x00);
            } else {
                QTRY_VERIFY_WITH_TIMEOUT(!rig.page.records.isEmpty() && quint8(rig.page.records.last().at(0)) == 0x1A, 20000);
                QVERIFY(rig.page.records.last().at(5) != 0x00);   // data byte 1: the target's verdict
            }
        }
    }

    // A target that never answers its erase: the router's step clock, started at the hand-over,
    // ends the transfer as failed on either adapter, and no data frame goes out.
    void eraseNeverAnswered_data()
    {
        QTest::addColumn<bool>("newAdapter");
        QTest::newRow("new adapter") << true;
        QTest::newRow("old adapter") << false;
    }
    void eraseNeverAnswered()
    {
        QFETCH(bool, newAdapter);
        const Generation g = newAdapter ? Generation::New : Generation::Old;
        Rig rig(g);   // no transfer target: nothing on the bus answers the erase
        QVERIFY(rig.Connect());

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("did not answer the erase in time"));
        rig.Update(1, newAdapter ? eraseIdOf(1) : 0x15, image(100));
        rig.LimitStepTime(50);
        QTRY_COMPARE_WITH_TIMEOUT(rig.page.states.size(), 1, 20000);
        QCOMPARE(Hex(rig.page.states.at(0)), QStringLiteral("84FF00001F000000"));
        QVERIFY(rig.Flush());
        QCOMPARE(rig.page.trues, 0);
        QCOMPARE(rig.page.falses, 0);
        for (const QByteArray &raw : rig.f.sim().Frames(CaptureKind::Received)) {
            const sim::WireFrame w = sim::Decode(g, raw);
            QVERIFY2(newAdapter ? !(w.command == 0x10 && w.id == 0x47) : w.command != 0xE2, qPrintable(sim::Hex(raw)));
        }
    }

    // A transfer frame that waits at the port behind a gap (a command's, as the paced sender keeps
    // it) when the update page ends its run never reaches the target; while the run goes on it goes
    // out in its place and the update ends well. The router hands the port each frame with the
    // number of the run it belongs to: the first data frame of a raw transfer on either adapter,
    // fetched by the erase's answer during the erase's gap, and the display update's start frame,
    // written at the hand-over behind another command's gap. An earlier run, ended, comes first:
    // its number must not stick to the frames of the next.
    void heldFrameGoesWithItsRun_data()
    {
        QTest::addColumn<QString>("scheme");
        QTest::addColumn<bool>("runEnds");
        for (const char *scheme : {"new adapter raw", "old adapter raw", "display"}) {
            QTest::addRow("%s, run ended", scheme) << QString::fromLatin1(scheme) << true;
            QTest::addRow("%s, run goes on", scheme) << QString::fromLatin1(scheme) << false;
        }
    }
    void heldFrameGoesWithItsRun()
    {
        QFETCH(QString, scheme);
        QFETCH(bool, runEnds);
        // Long enough that the target's answer and this thread's end of the run both come inside
        // it on a loaded machine; checked below rather than trusted.
        constexpr int GapMs = 3000;
        const bool display = scheme == "display";
        const Generation g = scheme == "old adapter raw" ? Generation::Old : Generation::New;
        Rig rig(g);
        std::shared_ptr<sim::RawTarget> target;
        std::shared_ptr<sim::DisplayNode> node;
        const QByteArray bytes = image(100);
        if (display) {
            node = rig.Add<sim::DisplayNode>(sim::DisplayNode::Options{StartMarker, EndMarker, 10, 10});
        } else {
            target = rig.Add<sim::RawTarget>(g, 1);
            target->SetExpectedImage(bytes);
        }
        QVERIFY(rig.Connect());

        // An earlier run: the router took its image (the flush's command is behind the hand-over)
        // and the run was ended before anything of it went out.
        UpdateTargetKind = 1;
        UpdateRunNumber = 6;
        rig.HandOver(bytes);
        QVERIFY(rig.Flush());
        rig.EndRun();

        UpdateTargetKind = display ? UpdateVelkDisplay : 1;
        UpdateRunNumber = 7;
        QElapsedTimer sinceGap;
        sinceGap.start();
        bool held = false;   // the router has handed the frame to the port
        if (display) {
            const int shown = rig.page.velk.size();
            // A command whose answer the display update swallows, and Flush below never takes for its own.
            rig.CommandWithGap(QStringLiteral("InitialCANSetting"), QByteArray(), GapMs);
            rig.DisplayUpdate(bytes);
            // "Start" is told as the start frame is written, in the same step.
            held = QTest::qWaitFor([&] { return rig.page.velk.mid(shown).contains(QStringLiteral("Start")); }, GapMs);
        } else {
            const quint8 resend = g == Generation::New ? 0x46 : 0x16;
            const int records = rig.page.records.size();
            rig.HandOver(bytes);
            rig.CommandWithGap(QStringLiteral("InitialEraserByte"),
                               QByteArray(1, char(g == Generation::New ? eraseIdOf(1) : 0x15)) + QByteArray::fromHex("2001020300"),
                               GapMs);
            // The router writes the first frame on the erase's answer before passing the answer on.
            const int idByte = g == Generation::New ? 3 : 0;
            held = QTest::qWaitFor([&] {
                for (const QByteArray &r : rig.page.records.mid(records))
                    if (r.size() > idByte && quint8(r.at(idByte)) == resend)
                        return true;
                return false;
            }, GapMs);
        }
        if (runEnds)
            rig.EndRun();
        QVERIFY2(held && sinceGap.elapsed() < GapMs,
                 qPrintable(QStringLiteral("the router's frame and the run's end did not both come within the gap of %1 ms (%2 ms)")
                                .arg(GapMs).arg(sinceGap.elapsed())));

        if (runEnds) {
            // Whatever the port writes next waits behind the held frame: its answer comes after it.
            QVERIFY(rig.Flush());
            if (display)
                QCOMPARE(node->Events().count(QStringLiteral("start")), 0);
            else
                QCOMPARE(target->DataFrames(), 0);
            QCOMPARE(rig.page.trues, 0);
            QCOMPARE(rig.page.states.size(), 0);
        } else if (display) {
            QVERIFY(QTest::qWaitFor([&] { return node->Ended() && rig.page.velk.contains(QStringLiteral("EXIT")); }, 30000));
            QCOMPARE(node->Image(), bytes);
            QCOMPARE(rig.page.states.size(), 0);
        } else {
            QVERIFY(QTest::qWaitFor([&] { return target->Finishes() == 1 && rig.page.trues == 1; }, 30000));
            QVERIFY(target->Passed());
            QCOMPARE(target->Image().left(bytes.size()), bytes);
        }
    }

    // A re-sent chunk and a doubled answer still end in the right image.
    void rawRecovers_data()
    {
        QTest::addColumn<sim::TransferFaults>("faults");
        QTest::newRow("re-send asked") << knob(&sim::TransferFaults::resendAt, 3);
        QTest::newRow("answer doubled") << knob(&sim::TransferFaults::duplicateAnswerAt, 2);
    }
    void rawRecovers()
    {
        QFETCH(sim::TransferFaults, faults);
        Rig rig(Generation::New);
        auto target = rig.Add<sim::RawTarget>(Generation::New, 0);
        const QByteArray bytes = image(60);
        target->SetExpectedImage(bytes);
        target->SetFaults(faults);
        QVERIFY(rig.Connect());
        rig.Update(0, eraseIdOf(0), bytes);
        QVERIFY(QTest::qWaitFor([&] { return target->Finishes() >= 1 && !rig.page.states.isEmpty(); }, 20000));
        QVERIFY(rig.Flush());
        QVERIFY(target->Passed());
        QCOMPARE(rig.page.states.size(), 1);   // a second finished answer finds no transfer
        QCOMPARE(quint8(rig.page.states.at(0).at(1)), quint8(0x00));
    }

    // In-system programming of each kind: the boot loader receives the body byte for byte, the
    // length announced matches, the node is reset and its application started again. A node that
    // beats every millisecond, or sends every answer twice, gets each request once: one length
    // announcement, one download.
    void ispTransfer_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("heartbeatMs");
        QTest::addColumn<bool>("repeat");
        QTest::addColumn<bool>("running");   // the application is up and beating before the update
        QTest::addColumn<QString>("reset");
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("progressSteps");
        QTest::newRow("K9, 15 bytes") << 7 << 15 << 20 << false << false << "8172" << "0102" << 2;
        QTest::newRow("pask, 100 bytes") << 12 << 100 << 20 << false << false << "8172" << "0102" << 14;
        QTest::newRow("K47, 64 bytes") << 9 << 64 << 20 << false << false << "8176" << "0106" << 9;
        QTest::newRow("ISP 2, 50 bytes") << 8 << 50 << 20 << false << false << "8102" << "0102" << 7;
        QTest::newRow("K9, heartbeat every 1 ms") << 7 << 3000 << 1 << false << false << "8172" << "0102" << 16;
        QTest::newRow("K9, every answer twice") << 7 << 300 << 1 << true << false << "8172" << "0102" << 16;
        QTest::newRow("pask, every answer twice") << 12 << 64 << 1 << true << false << "8172" << "0102" << 9;
        QTest::newRow("K47, every answer twice") << 9 << 300 << 1 << true << false << "8176" << "0106" << 16;
        QTest::newRow("K47, application running") << 9 << 64 << 1 << true << true << "8176" << "0106" << 9;
        QTest::newRow("ISP 2, heartbeat every 1 ms") << 8 << 300 << 1 << false << false << "8102" << "0102" << 16;
        QTest::newRow("ISP 2, every answer twice") << 8 << 300 << 1 << true << false << "8102" << "0102" << 16;
        QTest::newRow("ISP 2, application running") << 8 << 50 << 1 << true << true << "8102" << "0102" << 7;
    }
    void ispTransfer()
    {
        QFETCH(int, kind);
        QFETCH(int, size);
        QFETCH(int, heartbeatMs);
        QFETCH(bool, repeat);
        QFETCH(bool, running);
        QFETCH(QString, reset);
        QFETCH(QString, start);
        QFETCH(int, progressSteps);
        Rig rig(Generation::New);
        sim::IspNode::Options o;
        o.makerTag = MakerTag;
        o.heartbeatMs = heartbeatMs;
        o.repeatAnswers = repeat;
        auto node = rig.Add<sim::IspNode>(kind, o);
        QVERIFY(rig.Connect());
        UpdateTargetKind = kind;
        if (running) {
            // The application boots up and is started, as when the bike is switched on.
            QVERIFY(rig.f.sim().Run([node](sim::SimContext &c) { node->PowerOn(c); }));
            QVERIFY(QTest::qWaitFor([&] { return node->ApplicationStarted(); }, 20000));
        }

        const QByteArray body = image(size, kind);
        rig.HandOver(body + le32(size));
        const bool done = QTest::qWaitFor([&] {
            return node->Resets() > 0 && node->CurrentMode() == sim::IspNode::Mode::ApplicationOperational && rig.page.trues > 0;
        }, 30000);
        if (!done)
            qWarning().noquote() << node->Events().join(QLatin1String("\n"));
        QVERIFY(done);
        QCOMPARE(node->AnnouncedSize(), quint32(size));
        QVERIFY(node->DownloadComplete());
        QCOMPARE(node->Image(), body);
        QCOMPARE(node->Aborts(), 0);
        QCOMPARE(node->Resets(), 1);
        QCOMPARE(node->Events().count(QStringLiteral("download of %1 bytes").arg(size)), 1);
        QVERIFY(!node->Events().contains(QStringLiteral("download interrupted by another request")));
        QVERIFY(rig.Flush());
        QCOMPARE(rig.page.trues, 1);
        QCOMPARE(rig.page.falses, progressSteps);
        QCOMPARE(rig.page.states.size(), 0);
        const QStringList nmt = rig.NmtSent();
        QCOMPARE(nmt.count(reset), 1);
        QCOMPARE(nmt.last(), start);
    }

    // An abort or the wrong toggle on the first segment fails the update at once; a lost or damaged
    // answer, or a toggle that could be the answer before once more, stalls it until the step's
    // time runs out. Never a success, never a reset of the node after a failure.
    void ispFaults_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<sim::TransferFaults>("faults");
        QTest::addColumn<int>("failure");   // byte 0 of the failure state
        QTest::newRow("K9, abort at segment 3") << 7 << knob(&sim::TransferFaults::abortAtSegment, 3) << 0x80;
        QTest::newRow("ISP 2, abort at segment 3") << 8 << knob(&sim::TransferFaults::abortAtSegment, 3) << 0x80;
        QTest::newRow("K47, wrong toggle at segment 1") << 9 << knob(&sim::TransferFaults::wrongToggleAtSegment, 1) << 0x81;
        QTest::newRow("pask, wrong toggle at segment 2") << 12 << knob(&sim::TransferFaults::wrongToggleAtSegment, 2) << 0x84;
        QTest::newRow("K9, answer dropped") << 7 << knob(&sim::TransferFaults::dropAnswerAt, 2) << 0x84;
        QTest::newRow("ISP 2, answer corrupted") << 8 << knob(&sim::TransferFaults::corruptAnswerAt, 4) << 0x84;
        QTest::newRow("K47, node silent") << 9 << knob(&sim::TransferFaults::silentFromFrame, 3) << 0x84;
    }
    void ispFaults()
    {
        QFETCH(int, kind);
        QFETCH(sim::TransferFaults, faults);
        QFETCH(int, failure);
        Rig rig(Generation::New);
        sim::IspNode::Options o;
        o.makerTag = MakerTag;
        o.heartbeatMs = 20;
        auto node = rig.Add<sim::IspNode>(kind, o);
        node->SetFaults(faults);
        QVERIFY(rig.Connect());

        UpdateTargetKind = kind;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("abort|toggle|in time"));
        const QByteArray body = image(70);
        rig.HandOver(body + le32(body.size()));
        const int faultFrame = qMax(qMax(faults.abortAtSegment, faults.wrongToggleAtSegment),
                                    qMax(qMax(faults.dropAnswerAt, faults.corruptAnswerAt), faults.silentFromFrame));
        QVERIFY(QTest::qWaitFor([&] { return node->DataFrames() >= faultFrame; }, 20000));
        if (failure == 0x84)
            rig.LimitStepTime(50);
        QTRY_COMPARE_WITH_TIMEOUT(rig.page.states.size(), 1, 20000);
        QCOMPARE(quint8(rig.page.states.at(0).at(0)), quint8(failure));
        QVERIFY(rig.page.states.at(0).at(1) != 0x00);
        QCOMPARE(node->DataFrames(), faultFrame);
        if (!faults.silentFromFrame) {
            // Heartbeats keep coming: nothing may restart the transfer.
            const int routed = rig.page.routed;
            QTRY_VERIFY_WITH_TIMEOUT(rig.page.routed >= routed + 5, 20000);
            QVERIFY(rig.Flush());
        }
        QCOMPARE(rig.page.trues, 0);
        QCOMPARE(rig.page.states.size(), 1);
        QCOMPARE(node->Resets(), 0);
        QVERIFY(!node->DownloadComplete());
        for (const QString &nmt : rig.NmtSent())
            QVERIFY2(!nmt.startsWith(QLatin1String("81")), qPrintable(nmt));
    }

    // A node that merely shows up on the bus, in pre-operational with its heartbeat, is started
    // when the target is its kind and is never told to stop its application.
    void nodeShowsUp()
    {
        Rig rig(Generation::New);
        sim::IspNode::Options o;
        o.heartbeatMs = 10;
        auto node = rig.Add<sim::IspNode>(8, o);
        QVERIFY(rig.Connect());
        UpdateTargetKind = 8;
        QVERIFY(rig.f.sim().Run([node](sim::SimContext &c) { node->PowerOn(c); }));
        QVERIFY(QTest::qWaitFor([&] { return node->ApplicationStarted(); }, 20000));
        const int routed = rig.page.routed;
        QTRY_VERIFY_WITH_TIMEOUT(rig.page.routed >= routed + 5, 20000);   // heartbeats keep coming
        QVERIFY(rig.Flush());
        QCOMPARE(node->CurrentMode(), sim::IspNode::Mode::ApplicationOperational);
        QCOMPARE(rig.NmtSent(), QStringList{"0102"});
        for (const QByteArray &raw : rig.f.sim().Frames(CaptureKind::Received))
            QVERIFY2(sim::Decode(Generation::New, raw).id != 0x602, qPrintable(sim::Hex(raw)));
    }

    // The display update from start to end, as the page sees it.
    void displayUpdate()
    {
        Rig rig(Generation::New);
        auto display = rig.Add<sim::DisplayNode>(sim::DisplayNode::Options{StartMarker, EndMarker, 10, 10});
        QVERIFY(rig.Connect());

        const QByteArray bytes = image(13);
        rig.DisplayUpdate(bytes);
        QVERIFY(QTest::qWaitFor([&] { return display->Ended() && rig.page.velk.contains(QStringLiteral("EXIT")); }, 20000));
        QCOMPARE(rig.page.velk, (QStringList{"Start", "Waiting", "Start Update", "Erasing", "Validating", "Updated", "EXIT"}));
        QCOMPARE(rig.page.velkData.at(0), QByteArray::fromHex("00000003"));
        QCOMPARE(display->AnnouncedSize(), 13u);
        QCOMPARE(display->Image(), bytes);
        QCOMPARE(display->Sequences(), (QList<int>{0, 1, 2}));
        QCOMPARE(display->SequenceErrors(), 0);
        QCOMPARE(rig.page.states.size(), 0);
    }

    // 601 image frames: one "Chunk", with the 600th acknowledgement's first two data bytes.
    void displayChunk()
    {
        Rig rig(Generation::New);
        auto display = rig.Add<sim::DisplayNode>(sim::DisplayNode::Options{StartMarker, EndMarker, 1, 1});
        QVERIFY(rig.Connect());
        const QByteArray bytes = image(3606);
        rig.DisplayUpdate(bytes);
        QVERIFY(QTest::qWaitFor([&] { return display->Ended() && rig.page.velk.contains(QStringLiteral("EXIT")); }, 30000));
        QCOMPARE(display->Image(), bytes);
        QCOMPARE(rig.page.velk.count(QStringLiteral("Chunk")), 1);
        // acknowledgement 600 follows image frame 598: 599 image frames received
        QCOMPARE(rig.page.velkData.at(rig.page.velk.indexOf(QStringLiteral("Chunk"))), QByteArray::fromHex("5702"));
    }

    // A lost acknowledgement stalls the display update until the step's time runs out: no
    // "EXIT", the failure to the page, and no further frame.
    void displayStalls()
    {
        Rig rig(Generation::New);
        auto display = rig.Add<sim::DisplayNode>(sim::DisplayNode::Options{StartMarker, EndMarker, 1, 1});
        display->SetFaults(knob(&sim::TransferFaults::dropAnswerAt, 2));
        QVERIFY(rig.Connect());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("did not answer in time"));
        rig.DisplayUpdate(image(60));
        QVERIFY(QTest::qWaitFor([&] { return display->DataFrames() >= 2; }, 20000));
        rig.LimitStepTime(50);
        QTRY_COMPARE_WITH_TIMEOUT(rig.page.states.size(), 1, 20000);
        QCOMPARE(Hex(rig.page.states.at(0)), QStringLiteral("84FF000011000000"));
        QVERIFY(rig.page.velk.last().startsWith(QLatin1String("The display did not answer")));
        QVERIFY(!rig.page.velk.contains(QStringLiteral("EXIT")));
        QCOMPARE(display->DataFrames(), 2);
        QVERIFY(!display->Ended());
    }
};

QTEST_GUILESS_MAIN(TestTransferSim)
#include "tst_transfersim.moc"
