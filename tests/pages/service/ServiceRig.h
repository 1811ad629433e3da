#pragma once
// The service page on the simulated bike: a protocol object of either adapter generation on its
// worker thread, wired to the page and to a facade as the adapter facade wires them.

#include "BaseDispatch.h"
#include "BaseDongle.h"
#include "BaseProtocal.h"
#include "Globals.h"
#include "ManageProtocal.h"
#include "OptionsFile.h"
#include "ServiceWidget.h"
#include "SimFixture.h"
#include "SimWire.h"
#include "WriteByteUnit.h"

#include <QStringList>

namespace servicetest {

inline SerialInfoStruct SettingsFor(const QString &port)
{
    SerialInfoStruct s;
    s.portName = port;
    s.baudRate = 115200;
    s.dataBits = 8;
    s.parity = 0;
    s.stopBits = 1;
    s.flowControl = 0;
    s.canBaudCode = QByteArray(1, '\x03');
    return s;
}

inline QByteArray OptionsWith(bool dualControl, bool dualBms)
{
    OptionsFile::Flags flags{};
    flags[OptionsFile::DualControl] = dualControl;
    flags[OptionsFile::DualBms] = dualBms;
    return OptionsFile::Encode(flags);
}

struct Rig {
    ManageProtocal manager;
    BaseDongle facade;
    int connected = 0;

    // Builds the protocol object, wires it and asks it to connect to the chosen port.
    BaseProtocal *Connect(int kind, ServiceWidget &page)
    {
        manager.CreateProtocal(kind);
        BaseProtocal *p = manager.GetProtocal();
        if (!p || !p->WaitInitialised(2000))
            return nullptr;
        QObject::connect(p, &BaseProtocal::PostConnectSuccess, &facade, [this] { ++connected; });
        QObject::connect(&page, &BaseContentWidgets::PostWriteWithStr, p, &BaseProtocal::WriteByteWithStr);
        QObject::connect(&page, &BaseContentWidgets::PostWriteWithStrOneParam, p,
                         &BaseProtocal::WriteByteWithStrOneParameter);
        QObject::connect(p->GetDispatch(), &BaseDispatch::PostToServiceWidget, &page, &ServiceWidget::GetResoveByteFull);
        QObject::connect(&facade, &BaseDongle::PostAppendByteUnit, p, &BaseProtocal::AppendByteUnit);
        QObject::connect(&facade, &BaseDongle::PostStartByteUnit, p, &BaseProtocal::StartByteUnit);
        QObject::connect(&facade, &BaseDongle::PostStopByteUnit, p, &BaseProtocal::StopByteUnit);
        // The old adapter is probed first; the new one is taken as it is.
        emit manager.PostConnect(kind == ManageProtocal::OldAdapter);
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

// The bus commands the simulator received (command 0x10), decoded by its own reader.
inline QList<sim::WireFrame> BusCommands(testsupport::SimFixture &f)
{
    QList<sim::WireFrame> out;
    for (const QByteArray &raw : f.sim().Frames(sim::CaptureKind::Received)) {
        const sim::WireFrame w = sim::Decode(f.sim().generation(), raw);
        if (w.command == 0x10)
            out << w;
    }
    return out;
}

// "identifier data" in hex of the bus commands received for the identifiers.
inline QStringList CommandsFor(testsupport::SimFixture &f, const QList<quint32> &ids)
{
    QStringList out;
    for (const sim::WireFrame &w : BusCommands(f))
        if (ids.contains(w.id))
            out << QStringLiteral("%1 %2").arg(w.id, 3, 16, QLatin1Char('0')).arg(QString::fromLatin1(w.data.toHex(' ')));
    return out;
}

inline int ReceivedFor(testsupport::SimFixture &f, quint32 id)
{
    int n = 0;
    for (const sim::WireFrame &w : BusCommands(f))
        n += (w.id == id);
    return n;
}

} // namespace servicetest
