#pragma once
// Dongle: the one object through which the rest of the program reaches the adapter. It
// owns the port scanner, protocol and page-policy managers and the connection-settings dialog, and
// each time it builds a protocol object or a policy object it makes every signal-and-slot
// connection between that object and the main window, the pages and the dialogs.
//
// It sees the window only as a DongleHost and the pages only as content pages that it recognises
// by class name; the rows to and from them are made by signature from one table (Dongle.cpp). It
// wires widgets, so it builds in its own target (torvane_dongle), never in torvane_comm.
// GUI thread only.

#include "BaseDongle.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QTimer;

class BaseProtocal;
class DongleHost;
class ManagePermission;
class ManageProtocal;
class ManageScanningCOM;
class SerialInfoDialog;

class Dongle : public BaseDongle
{
    Q_OBJECT
public:
    // How long ConnectProtocal waits for the previous protocol object's thread to end, so that the
    // new one can start. Every slot of a protocol object returns within about a second; a wait this
    // long means the previous worker is stuck.
    static constexpr int PreviousEndWaitMs = 10000;
    // How long a new protocol object's Initial may take, counted from its thread's start. Initial
    // only creates four objects; a wait this long means the worker is stuck.
    static constexpr int InitialWaitMs = 3000;

    explicit Dongle(QObject *parent = nullptr);
    ~Dongle() override;

    // Starts the port scanner once and wires it; emits PostStartScanning.
    void Initial();
    // Builds the policy object for the level and wires it to the window and its pages.
    void SetPermission(int level, DongleHost *host);
    // Builds the protocol object of the kind (0 new adapter, 1 old adapter) and wires it; returns
    // at once. Its thread starts once the previous one has ended, and the rows to its router and the
    // pages are made when its Initial has run there. A previous thread that does not end within
    // PreviousEndWaitMs, or an Initial that does not report within InitialWaitMs of the thread's
    // start, is a failed connect: the object stays unwired, a Connect asked for meanwhile is
    // dropped, and PostConnectError is emitted, then PostConnectFailed saying which.
    void ConnectProtocal(int kind, DongleHost *host);
    // Opens the port through the current protocol object; asked for before its Initial has run,
    // the Connect waits for it.
    void Connect(bool check);
    // Closes the port; a Connect still waiting for the object's Initial is dropped.
    void DisConnect();

    // The current protocol object has run its Initial and is wired.
    bool IsProtocalReady() const { return protocalReady; }
    QString GetPermissionName() const;   // "OEM", "Leader", or "UnKnow"
    QString GetProtocalName() const override;   // "New Dongle", "Old Dongle", or "Unknow"
    void ShowSerialInfoDialog();

    SerialInfoDialog *GetSerialInfoDialog() const { return dialog; }
    ManageScanningCOM *GetScanningManager() const { return scanner; }
    ManageProtocal *GetProtocalManager() const { return protocal; }
    ManagePermission *GetPermissionManager() const { return permission; }

    // The table rows of the last wiring whose signal or slot was not found on its object (each as
    // "sender signal -> receiver slot"); empty when every row was made. A renamed slot shows here
    // instead of silently losing its connection.
    QStringList GetUnmadeRows() const { return unmadeRows; }

    // Test seam: whether a protocol object's report that its Initial has run is taken (empty:
    // always). A report not taken leaves the object unwired until InitialWaitMs have passed.
    using InitialSeen = std::function<bool(BaseProtocal *protocal)>;
    void SetInitialSeen(InitialSeen seen) { initialSeen = std::move(seen); }
    // Test seam: the wait for the previous thread's end (PreviousEndWaitMs when not set).
    void SetPreviousEndWaitMs(int ms) { previousEndWaitMs = ms; }

signals:
    void PostStartScanning();
    // The protocol object built last has run its Initial and is wired (a Connect asked for went).
    void PostProtocalReady();
    void PostConnectSuccess();
    void PostConnectError();
    // A connect could not be set up (see ConnectProtocal): what to tell the user. Emitted just
    // after its PostConnectError.
    void PostConnectFailed(QString text);
    // The port scanner no longer sees the chosen port. Emitted just before the PostConnectError
    // that follows, so that a receiver still finds the state the loss interrupts.
    void PostPortMissing(QString port);
    // The seven polling-unit signals are BaseDongle's.

public slots:
    void GetConnectSuccess();
    void GetConnectError();
    // The scanner's error: PostPortMissing, then as GetConnectError.
    void GetPortMissing();

private:
    struct Ends;
    // The protocol object has run its Initial: its router and pages are wired, a waiting Connect goes.
    void ProtocalInitialised(BaseProtocal *object, DongleHost *host);
    // The new object's thread has started: its Initial is watched from now on.
    void ProtocalStarted();
    void PreviousEndTimedOut();
    void InitialTimedOut();
    // Ends a connect that could not be set up, telling the user why.
    void SetUpFailed(const QString &text);
    void WireProtocal(BaseProtocal *object, DongleHost *host);
    void WirePages(BaseProtocal *object, DongleHost *host);
    void MakeRows(bool late, const Ends &ends, QList<QMetaObject::Connection> &connections);
    static void Disconnect(QList<QMetaObject::Connection> &connections);

    ManageScanningCOM *scanner = nullptr;
    ManageProtocal *protocal = nullptr;
    ManagePermission *permission = nullptr;
    SerialInfoDialog *dialog = nullptr;

    // The connections made for the current protocol object and policy object, broken when either
    // is replaced.
    QList<QMetaObject::Connection> protocalConnections;
    QList<QMetaObject::Connection> permissionConnections;
    // The current protocol object finished its Initial and is wired; Connect waits otherwise.
    bool protocalReady = false;
    // The current object is being set up: built, not ready, and not given up on.
    bool settingUp = false;
    // A Connect asked for before the object was ready: its check flag.
    std::optional<bool> pendingConnect;
    QTimer *previousEndWatch = nullptr;
    QTimer *initialWatch = nullptr;
    int previousEndWaitMs = PreviousEndWaitMs;
    QStringList unmadeRows;

    InitialSeen initialSeen;
};
