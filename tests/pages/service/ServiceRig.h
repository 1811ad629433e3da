#pragma once
// The service page on the simulated bike: a protocol object of either adapter generation on its
// worker thread, wired to the page and to a facade as the adapter facade wires them.

#include "BaseDispatch.h"
#include "BaseDongle.h"
#include "BaseProtocal.h"
#include "Catalogue.h"
#include "Globals.h"
#include "InnerServiceBravik.h"
#include "InnerServiceNormal.h"
#include "InstallationFile.h"
#include "ManageProtocal.h"
#include "PacedCommands.h"
#include "PacedSender.h"
#include "PortWrites.h"
#include "ServiceTestSupport.h"
#include "ServiceWidget.h"
#include "SimConnection.h"
#include "SimFixture.h"
#include "TempWorkDir.h"
#include "WriteByteUnit.h"

#include <QElapsedTimer>
#include <QStringList>

#include <memory>

namespace servicetest {

using testsupport::SettingsFor;

struct Rig : testsupport::SimConnection {
    BaseDongle facade;

    // Builds the protocol object, wires it and asks it to connect to the chosen port.
    BaseProtocal *Connect(int kind, ServiceWidget &page)
    {
        BaseProtocal *p = Create(kind);
        if (!p)
            return nullptr;
        testsupport::ConnectCommands(&page, p);
        QObject::connect(p->GetDispatch(), &BaseDispatch::PostToServiceWidget, &page, &ServiceWidget::GetResoveByteFull);
        QObject::connect(&facade, &BaseDongle::PostAppendByteUnit, p, &BaseProtocal::AppendByteUnit);
        QObject::connect(&facade, &BaseDongle::PostStartByteUnit, p, &BaseProtocal::StartByteUnit);
        QObject::connect(&facade, &BaseDongle::PostStopByteUnit, p, &BaseProtocal::StopByteUnit);
        // The old adapter is probed first; the new one is taken as it is.
        StartConnect(kind == ManageProtocal::OldAdapter);
        return p;
    }

    // The units of the protocol object, read on its own thread: "name interval running".
    QStringList Units()
    {
        QStringList out;
        BaseProtocal *p = manager.GetProtocal();
        QMetaObject::invokeMethod(
            p,
            [&] {
                for (WriteByteUnit *u : p->Units())
                    out << QStringLiteral("%1 %2 %3").arg(u->GetName()).arg(u->Interval()).arg(u->IsRunning());
            },
            Qt::BlockingQueuedConnection);
        return out;
    }
};

// The service page connected to the simulated demo bike through a new adapter, in a working folder
// of its own with every installation setting; with dual, the options select dual control and an
// extension battery. Not entered: the polling units and the live values do not run.
struct Bench {
    testsupport::TempWorkDir wd;
    std::unique_ptr<testsupport::SimFixture> f;
    // What the protocol object wrote to the port, and when.
    std::unique_ptr<testsupport::PortWrites> writes;
    ServiceWidget service;
    Rig rig;

    bool Start(bool dual = false)
    {
        if (!testsupport::LoadSettings(wd.filePath("torvane.ini"), testsupport::AllSettings()))
            return false;
        if (dual && !wd.write(OptionsFile::FileName, OptionsWith(true, true)))
            return false;
        f = std::make_unique<testsupport::SimFixture>(sim::Generation::New, testsupport::SimFixture::DemoScenarioPath());
        if (!f->ok())
            return false;
        writes = std::make_unique<testsupport::PortWrites>(sim::Generation::New);
        SetCurrentSelection(SettingsFor(f->portName()), f->portName());
        service.InitPage();
        return rig.Connect(ManageProtocal::NewAdapter, service)
               && QTest::qWaitFor([&] { return rig.connected == 1; }, 10000);
    }
    InnerServiceNormal *Page(bool dual = false)
    {
        return dual ? static_cast<InnerServiceNormal *>(service.DualPage()) : service.NormalPage();
    }
};

// "identifier data" in hex of the bus commands received for the identifiers.
inline QStringList CommandsFor(const testsupport::SimFixture &f, const QList<quint32> &ids)
{
    QStringList out;
    for (const sim::WireFrame &w : f.BusCommands())
        if (ids.contains(w.id))
            out << QStringLiteral("%1 %2").arg(w.id, 3, 16, QLatin1Char('0')).arg(QString::fromLatin1(w.data.toHex(' ')));
    return out;
}

inline int ReceivedFor(const testsupport::SimFixture &f, quint32 id)
{
    int n = 0;
    for (const sim::WireFrame &w : f.BusCommands())
        n += (w.id == id);
    return n;
}

// Everything the page has handed over has reached the bike: the paced sender has nothing left to
// send, and a marker sent after that has arrived.
inline bool Settle(testsupport::SimFixture &f, ServiceWidget &page)
{
    if (!QTest::qWaitFor([] { return !PacedSender::Instance().Busy(); }, 15000))
        return false;
    const int before = ReceivedFor(f, 0x149);
    page.SendCommandAsNamed(QStringLiteral("InitialCANSetting"));
    return QTest::qWaitFor([&] { return ReceivedFor(f, 0x149) > before; }, 15000);
}

// The commands from `from` on whose identifiers are among ids, with their times.
inline QList<testsupport::SimFixture::TimedFrame> Among(const QList<testsupport::SimFixture::TimedFrame> &frames, int from,
                                                        const QList<quint32> &ids)
{
    QList<testsupport::SimFixture::TimedFrame> out;
    for (int i = from; i < frames.size(); ++i)
        if (ids.contains(frames.at(i).frame.id))
            out << frames.at(i);
    return out;
}
// Those the bike received, and those the program wrote to the port.
inline QList<testsupport::SimFixture::TimedFrame> TimedFor(const testsupport::SimFixture &f, int from,
                                                           const QList<quint32> &ids)
{
    return Among(f.BusCommandsTimed(), from, ids);
}
inline QList<testsupport::SimFixture::TimedFrame> WrittenFor(const testsupport::PortWrites &writes, int from,
                                                             const QList<quint32> &ids)
{
    return Among(writes.BusCommands(), from, ids);
}

// The commands the service page hands to the protocol object, with when (on a clock of the test):
// the point where the window used to pause. Kept as the simulator's timed frames, the identifier
// taken from the command catalogue, so that one comparison (SimFixture::ComparePaced) serves both
// ends. Normal-page commands only: a name the catalogue does not hold (a second-controller name) is
// kept with the identifier 0xFFFFFFFF.
struct HandOverLog : QObject {
    QElapsedTimer clock;
    QList<testsupport::SimFixture::TimedFrame> frames;

    explicit HandOverLog(ServiceWidget &page)
    {
        clock.start();
        connect(&page, &BaseContentWidgets::PostWriteWithStr, this, &HandOverLog::Add);
        connect(&page, &BaseContentWidgets::PostWriteWithStrOneParam, this, [this](const QString &name) { Add(name); });
    }
    void Add(const QString &name)
    {
        testsupport::SimFixture::TimedFrame t;
        t.usec = clock.nsecsElapsed() / 1000;
        const int row = Catalogue::Find(name);
        t.frame.id = row >= 0 ? Catalogue::At(row).id : 0xFFFFFFFFu;
        frames << t;
    }
    // Those whose identifiers are among ids.
    QList<testsupport::SimFixture::TimedFrame> For(const QList<quint32> &ids) const
    {
        QList<testsupport::SimFixture::TimedFrame> out;
        for (const testsupport::SimFixture::TimedFrame &t : frames)
            if (ids.contains(t.frame.id))
                out << t;
        return out;
    }
};

// A paced sequence held against each step (the shared rule: testsupport::ComparePacedEachStep); the
// lists are the sequence's own, from their first entry.
inline QString ComparePacedAtEachStep(const QList<testsupport::SimFixture::TimedFrame> &handedOver,
                                      const QList<testsupport::SimFixture::TimedFrame> &written,
                                      const QList<testsupport::SimFixture::TimedFrame> &received,
                                      const QList<testsupport::SimFixture::Paced> &wanted)
{
    return testsupport::ComparePacedEachStep(handedOver, 0, written, 0, received, 0, wanted);
}

} // namespace servicetest
