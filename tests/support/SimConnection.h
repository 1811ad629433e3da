#pragma once
// The program's side of a connection to the simulator, for the tests that drive the real protocol
// object, router and serial port: the settings a user would have stored for the simulator's port,
// and a protocol object on its worker thread made and wired as the adapter facade makes it.
//
//     SetCurrentSelection(testsupport::SettingsFor(f.portName()), f.portName());
//     testsupport::SimConnection c;
//     BaseProtocal *p = c.Create(ManageProtocal::NewAdapter);
//     testsupport::ConnectCommands(&page, p);
//     QObject::connect(p->GetDispatch(), &BaseDispatch::PostToBasicSetting, &page, &BasicSettingWidget::GetResoveByte);
//     QVERIFY(c.Connect(false));
//
// Header only: it needs the wire layer (torvane_comm), which every test that uses it links.

#include "BaseProtocal.h"
#include "ManageProtocal.h"
#include "SerialInfoStruct.h"

#include <QByteArray>
#include <QString>
#include <QtTest>

namespace testsupport {

// The settings a user would have stored for a port: 115200 8N1 without flow control, and the
// adapter's CAN bit-rate code.
inline SerialInfoStruct SettingsFor(const QString &port, char canBaudCode = '\x03')
{
    SerialInfoStruct s;
    s.portName = port;
    s.baudRate = 115200;
    s.dataBits = 8;
    s.parity = 0;
    s.stopBits = 1;
    s.flowControl = 0;
    s.canBaudCode = QByteArray(1, canBaudCode);
    return s;
}

// A page's commands by name to the protocol object, as the facade's rows wire every page, and the
// gaps of the program's paced sender (made with the first page) to the protocol object's port.
template <typename Page> void ConnectCommands(Page *page, BaseProtocal *protocal)
{
    QObject::connect(page, &Page::PostWriteWithStr, protocal, &BaseProtocal::WriteByteWithStr);
    QObject::connect(page, &Page::PostWriteWithStrOneParam, protocal, &BaseProtocal::WriteByteWithStrOneParameter);
    if (QObject *paced = QCoreApplication::instance()->findChild<QObject *>(QStringLiteral("PacedSender"), Qt::FindDirectChildrenOnly))
        QObject::connect(paced, SIGNAL(PostGap(int)), protocal, SLOT(KeepGap(int)), Qt::UniqueConnection);
}

// A protocol object of one adapter generation on its worker thread, owned by a ManageProtocal as
// the facade owns it; its connect successes are counted on the GUI thread.
struct SimConnection {
    ManageProtocal manager;
    BaseProtocal *protocal = nullptr;
    int connected = 0;

    // Builds the protocol object of the kind (ManageProtocal::NewAdapter or OldAdapter) and waits
    // for its Initial; null when it does not finish in time.
    BaseProtocal *Create(int kind, int initialWaitMs = 10000)
    {
        manager.CreateProtocal(kind);
        protocal = manager.GetProtocal();
        if (!protocal || !protocal->WaitInitialised(initialWaitMs))
            return protocal = nullptr;
        QObject::connect(protocal, &BaseProtocal::PostConnectSuccess, &manager, [this] { ++connected; });
        return protocal;
    }

    // Asks the protocol object to connect to the stored port; check probes the adapter first (what
    // the facade does for the old adapter).
    void StartConnect(bool check) { emit manager.PostConnect(check); }

    // StartConnect, then waits for the connect's success.
    bool Connect(bool check, int waitMs = 10000)
    {
        const int before = connected;
        StartConnect(check);
        return QTest::qWaitFor([&] { return connected > before; }, waitMs);
    }
};

} // namespace testsupport
