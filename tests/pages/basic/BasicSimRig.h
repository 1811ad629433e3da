#pragma once
// The basic-settings page against the simulated bike: a protocol object on its worker thread, the
// real serial-port code, the page wired to it as the adapter facade wires it, and the simulator's
// demo bike on the other side of the pty.
//
// Gaps: Shortened runs each sequence at once inside the call that hands it over, sleeping at most
// 10 ms for each gap (the second-long ones that a controller needs around its service mode are
// cut short: the simulator needs none); Real leaves the gaps to the paced sender's timers, so
// commands after the first go out later and a test waits on conditions.
#include "BasicPageRig.h"
#include "BaseDispatch.h"
#include "BaseProtocal.h"
#include "Catalogue.h"
#include "Globals.h"
#include "ManageProtocal.h"
#include "PortWrites.h"
#include "ReplyRecord.h"
#include "SimConnection.h"
#include "SimFixture.h"
#include "SimWire.h"

#include <QElapsedTimer>
#include <QThread>
#include <QtTest>

namespace basictest {

constexpr int WaitMs = 10000;

enum class Gaps { Shortened, Real };

// The new adapter keeps the speed-frame request off the bus (the bike sends that frame by itself).
inline bool OnTheBus(const QString &name) { return name != QLatin1String("InitialRDPeriodicalFrame"); }
// The CAN identifier of a command name (the catalogue's); 0 for an unknown name.
inline quint32 IdOf(const QString &name)
{
    const int row = Catalogue::Find(name);
    return row < 0 ? 0 : Catalogue::At(row).id;
}

struct SimRig : PageRig {
    testsupport::SimFixture f;
    // What the protocol object wrote to the port, and when.
    testsupport::PortWrites writes;
    testsupport::SimConnection connection;
    BaseProtocal *protocal = nullptr;

    explicit SimRig(sim::Generation g = sim::Generation::New, Gaps gaps = Gaps::Shortened)
        : PageRig(testsupport::AllSettings(), true), f(g, testsupport::SimFixture::DemoScenarioPath()), writes(g)
    {
        if (gaps == Gaps::Shortened)
            Seams::SetPauseFunction([](int ms) { QThread::msleep(qMin(ms, 10)); });
        else
            Seams::SetPauseFunction(nullptr);
        // The bike obeys only commands that carry the test installation's guards and codes.
        f.sim().SetGuards({{"write_general", Hex("71")}, {"write_motor", Hex("72")}, {"root_code", "1234#5"},
                           {"defaults", Hex("DFDEDDDC")}, {"autolearn", Hex("A5A6A7A8")}, {"test", Hex("7E")},
                           {"maker_tag", "TAGT"}});
    }
    bool Connect()
    {
        if (!f.ok()) {
            qWarning().noquote() << f.error();
            return false;
        }
        SetCurrentSelection(testsupport::SettingsFor(f.portName()), f.portName());
        protocal = connection.Create(f.sim().generation() == sim::Generation::New ? ManageProtocal::NewAdapter
                                                                                  : ManageProtocal::OldAdapter);
        if (!protocal)
            return false;
        testsupport::ConnectCommands(&page, protocal);
        // When the page hands each command to the adapter, on its own thread.
        clock.start();
        QObject::connect(&page, &BaseContentWidgets::PostWriteWithStr, &page,
                         [this](QString name) { Hand(name); });
        QObject::connect(&page, &BaseContentWidgets::PostWriteWithStrOneParam, &page,
                         [this](QString name, QByteArray) { Hand(name); });
        QObject::connect(protocal->GetDispatch(), &BaseDispatch::PostToBasicSetting, &page,
                         &BasicSettingWidget::GetResoveByte);
        return connection.Connect(false, WaitMs);
    }
    // The commands the page has handed to the adapter, by identifier, each with when the page
    // handed it over (microseconds); the frames the adapter keeps off the bus are left out.
    QList<testsupport::SimFixture::TimedFrame> handed;
    QElapsedTimer clock;
    void Hand(const QString &name)
    {
        if (!OnTheBus(name))
            return;
        testsupport::SimFixture::TimedFrame t;
        t.usec = clock.nsecsElapsed() / 1000;
        t.frame.id = IdOf(name);
        handed << t;
    }
    // Every stage of the bike's auto-learn answers after ms.
    void StagesAnswerAfter(int ms)
    {
        sim::Scenario scenario = f.sim().CurrentScenario();
        for (sim::AutolearnStage &stage : scenario.autolearn)
            stage.delayMs = ms;
        f.sim().SetScenario(scenario);
    }
    // The identifiers of the frames the bike has received, in order.
    QList<quint32> Received()
    {
        QList<quint32> ids;
        for (const QByteArray &raw : f.sim().Frames(sim::CaptureKind::Received))
            ids << sim::Decode(f.sim().generation(), raw).id;
        return ids;
    }
    // The frames of the auto-learn's commands the bike has received (version, G1G2, service mode,
    // stages, motor parameters, hall table), by identifier in order; and the code of each stage asked.
    QList<uint> AutolearnTraffic()
    {
        static const QList<quint32> run = {0x10F, 0x201, 0x601, 0x1FD, 0x003, 0x271, 0x1FB};
        QList<uint> ids;
        for (quint32 id : Received())
            if (run.contains(id))
                ids << id;
        return ids;
    }
    QList<int> StagesAsked()
    {
        QList<int> codes;
        for (const QByteArray &raw : f.sim().Frames(sim::CaptureKind::Received)) {
            const sim::WireFrame frame = sim::Decode(f.sim().generation(), raw);
            if (frame.id == 0x1FD)
                codes << quint8(frame.data.at(4));
        }
        return codes;
    }
    // Everything Read all fills has arrived (the hall table and Ke come last), and everything it asks
    // for has reached the bike: the motor-parameter chain ends with a hall-table read that the page
    // sends as Ke's answer is shown, so a count of the bike's frames taken at that moment could
    // still grow.
    bool WaitForReadAll()
    {
        return QTest::qWaitFor(
            [this] {
                if (text("autolearn_6_edit").isEmpty() || text("motor_Ke_Edit").isEmpty())
                    return false;
                const QList<quint32> ids = Received();
                const int lastParameter = ids.lastIndexOf(0x271);
                return lastParameter >= 0 && ids.indexOf(0x1FB, lastParameter) > lastParameter;
            },
            WaitMs);
    }
};

} // namespace basictest
