#pragma once
// The service page on the simulated bike: a protocol object of either adapter generation on its
// worker thread, wired to the page and to a facade as the adapter facade wires them.

#include "BaseDispatch.h"
#include "BaseDongle.h"
#include "BaseProtocal.h"
#include "Globals.h"
#include "ManageProtocal.h"
#include "ServiceTestSupport.h"
#include "ServiceWidget.h"
#include "SimConnection.h"
#include "SimFixture.h"
#include "WriteByteUnit.h"

#include <QStringList>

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

} // namespace servicetest
