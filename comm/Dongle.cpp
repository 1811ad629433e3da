/*
 * Joins the window, its dialogs and pages, the protocol object and its router by signals and
 * slots, and follows a connection's set-up until commands may go out. The connections stand in a
 * table of signatures, looked up at run time and made in two passes, because the router comes into
 * being later than its protocol object. ConnectProtocal makes the first pass, ProtocalStarted
 * changes from one watch timer to the other, and ProtocalInitialised makes the second pass and
 * releases a waiting Connect; SetUpFailed ends a set-up that takes too long. These steps share
 * settingUp, protocalReady and pendingConnect. The permission policy has its own connection list,
 * so it can be replaced without touching the protocol's rows.
 */
#include "Dongle.h"

#include "BaseContentWidgets.h"
#include "BaseDispatch.h"
#include "BaseProtocal.h"
#include "DongleHost.h"
#include "Globals.h"
#include "ManageProtocal.h"
#include "ManageScanningCOM.h"
#include "Permission.h"
#include "SearchCOM.h"
#include "SerialSettings.h"
#include "SerialInfoDialog.h"

#include <QDebug>
#include <QMetaMethod>
#include <QPointer>
#include <QTimer>

namespace {

// Who stands at one end of a connection row. Pages are recognised by their class name, so that
// each page class gets exactly its rows and the facade needs none of their headers.
enum class End {
    // The order matters: IsPage compares against UpdatePage, so page kinds must stay at the end
    // and other kinds before it.
    Facade,
    Protocal,
    Router,
    Window,
    Hidden,          // the window's hidden-functions dialog
    Sender,          // the program's paced sender
    UpdatePage,
    ServicePage,
    BasicPage,
    AssistancePage,
    RidingPage,
};

// Ties a page kind to the class name that Ends::At looks for among the stacked pages. A page kind
// without an entry here finds no object, and its rows are then skipped without a warning.
struct PageClass {
    End end;
    const char *className;
};
const PageClass PageClasses[] = {
    {End::UpdatePage, "UpdateWidget"},
    {End::ServicePage, "ServiceWidget"},
    {End::BasicPage, "BasicSettingWidget"},
    {End::AssistancePage, "BikeAssistanceWidget"},
    {End::RidingPage, "RidingFeelingWidget"},
};

bool IsPage(End end) { return end >= End::UpdatePage; }

// The connections made for each protocol object. Rows 1 to 15 are made as soon as the object
// exists; the rest only once its Initial has made the router (the page rows among them).
struct Row {
    // Used for the warning text alone, so it need not be unique: B1, A1 and C1 each stand for two
    // rows.
    const char *id;
    End from;
    const char *signal;
    End to;
    const char *slot;
};
// The compiler does not check these signatures. A renamed signal or slot shows up at run time, as
// a warning and an entry in unmadeRows, so both sides must be changed together with the row.
const Row Rows[] = {
    {"1", End::Window, "PostWriteByteWithStr(QString)", End::Protocal, "WriteByteWithStr(QString)"},
    {"2", End::Window, "PostWriteWithStrOneParam(QString,QByteArray)", End::Protocal, "WriteByteWithStrOneParameter(QString,QByteArray)"},
    {"3", End::Hidden, "PostWriteByte(QByteArray)", End::Protocal, "WriteByte(QByteArray)"},
    {"4", End::Hidden, "PostWriteWithStr(QString)", End::Protocal, "WriteByteWithStr(QString)"},
    {"5", End::Hidden, "PostWriteWithStrOneParam(QString,QByteArray)", End::Protocal, "WriteByteWithStrOneParameter(QString,QByteArray)"},
    {"5a", End::Sender, "PostGap(int)", End::Protocal, "KeepGap(int)"},
    {"6", End::Protocal, "PostConnectSuccess()", End::Facade, "GetConnectSuccess()"},
    {"7", End::Protocal, "PostConnectError()", End::Facade, "GetConnectError()"},
    {"8", End::Protocal, "PostToChangeProtocal()", End::Window, "GetChangeToProtocal()"},
    {"8a", End::Protocal, "PostSettingsNotSaved(QString)", End::Window, "GetSettingsNotSaved(QString)"},
    {"8b", End::Protocal, "PostPortNotOpened(QString)", End::Window, "GetPortNotOpened(QString)"},
    // What the connect watch counts, and the old adapter's answer after its probe's window.
    {"8c", End::Protocal, "PostUnframedBytes(int)", End::Window, "GetUnframedBytes(int)"},
    {"8d", End::Protocal, "PostProbeAnsweredLate()", End::Window, "GetProbeAnsweredLate()"},
    {"9", End::Facade, "PostAppendByteUnit(QString,BaseContentWidgets*,int)", End::Protocal, "AppendByteUnit(QString,BaseContentWidgets*,int)"},
    {"10", End::Facade, "PostStartByteUnit(QString,BaseContentWidgets*)", End::Protocal, "StartByteUnit(QString,BaseContentWidgets*)"},
    {"11", End::Facade, "PostStopByteUnit(QString,BaseContentWidgets*)", End::Protocal, "StopByteUnit(QString,BaseContentWidgets*)"},
    {"12", End::Facade, "PostChangeByteUnitInterval(QString,BaseContentWidgets*,int)", End::Protocal, "ChangeByteUnitInterval(QString,BaseContentWidgets*,int)"},
    {"13", End::Facade, "PostRemoveByteUnitAt(QString,BaseContentWidgets*)", End::Protocal, "RemoveByteUnitAt(QString,BaseContentWidgets*)"},
    {"14", End::Facade, "PostRemoveAllByteUnit()", End::Protocal, "RemoveAllByteUnit()"},
    {"15", End::Facade, "PostStopAllByteUnitWithWidget(BaseContentWidgets*)", End::Protocal, "StopAllByteUnitWithWidget(BaseContentWidgets*)"},
    {"16", End::Router, "PostToConnectStatus()", End::Window, "GetToConnectStatus()"},
    {"17", End::Router, "PostToMainWindow(QByteArray)", End::Window, "GetResultByte(QByteArray)"},
    {"18", End::Router, "PostDongleFWToWidget(QByteArray)", End::Window, "GetDongleFWByte(QByteArray)"},
    {"U1", End::Router, "PostToUpdateWidget(QByteArray)", End::UpdatePage, "GetResoveByte(QByteArray)"},
    {"U2", End::Router, "PostUpdateDataByteToView(bool)", End::UpdatePage, "GetUpdateDataByteToView(bool)"},
    {"U3", End::Router, "PostVelkUpdateToView(QString,QByteArray)", End::UpdatePage, "GetVelkUpdateToView(QString,QByteArray)"},
    {"U4", End::Router, "PostDongleFWToWidget(QByteArray)", End::UpdatePage, "GetDongleFWByte(QByteArray)"},
    {"U5", End::Router, "PostUpdateFinishState(QByteArray)", End::UpdatePage, "GetUpdateFinishState(QByteArray)"},
    {"U6", End::UpdatePage, "PostWriteByte(QByteArray)", End::Protocal, "WriteByte(QByteArray)"},
    {"U7", End::UpdatePage, "PostWriteWithStr(QString)", End::Protocal, "WriteByteWithStr(QString)"},
    {"U8", End::UpdatePage, "PostWriteWithStrOneParam(QString,QByteArray)", End::Protocal, "WriteByteWithStrOneParameter(QString,QByteArray)"},
    {"U9", End::UpdatePage, "PostUpdateByte(QByteArray)", End::Router, "GetUpdateByteFromWidget(QByteArray)"},
    {"U10", End::UpdatePage, "PostUpdateVelkByte(QByteArray,QByteArray)", End::Router, "GetVelkUpdate(QByteArray,QByteArray)"},
    {"U11", End::UpdatePage, "PostReConnectWithDongle(QString,QByteArray)", End::Protocal, "ReConnectWithDongle(QString,QByteArray)"},
    // An update run ends for the page and the router together, whichever of them ends it; the
    // connection's end (Disconnect, the adapter unplugged) ends it too.
    {"U12", End::UpdatePage, "PostEndTransfer()", End::Router, "EndTransfer()"},
    {"U13", End::Router, "PostTransferFailed(QString)", End::UpdatePage, "GetTransferFailed(QString)"},
    {"U14", End::Facade, "PostConnectError()", End::UpdatePage, "GetConnectionLost()"},
    {"S1", End::ServicePage, "PostWriteWithStr(QString)", End::Protocal, "WriteByteWithStr(QString)"},
    {"S2", End::ServicePage, "PostWriteWithStrOneParam(QString,QByteArray)", End::Protocal, "WriteByteWithStrOneParameter(QString,QByteArray)"},
    {"S3", End::Router, "PostToServiceWidget(QByteArray,QByteArray)", End::ServicePage, "GetResoveByteFull(QByteArray,QByteArray)"},
    {"B1", End::BasicPage, "PostWriteWithStr(QString)", End::Protocal, "WriteByteWithStr(QString)"},
    {"B1", End::BasicPage, "PostWriteWithStrOneParam(QString,QByteArray)", End::Protocal, "WriteByteWithStrOneParameter(QString,QByteArray)"},
    {"B2", End::Router, "PostToBasicSetting(QByteArray)", End::BasicPage, "GetResoveByte(QByteArray)"},
    {"A1", End::AssistancePage, "PostWriteWithStr(QString)", End::Protocal, "WriteByteWithStr(QString)"},
    {"A1", End::AssistancePage, "PostWriteWithStrOneParam(QString,QByteArray)", End::Protocal, "WriteByteWithStrOneParameter(QString,QByteArray)"},
    {"A2", End::Router, "PostToBikeAssistance(QByteArray)", End::AssistancePage, "GetResoveByte(QByteArray)"},
    {"C1", End::RidingPage, "PostWriteWithStr(QString)", End::Protocal, "WriteByteWithStr(QString)"},
    {"C1", End::RidingPage, "PostWriteWithStrOneParam(QString,QByteArray)", End::Protocal, "WriteByteWithStrOneParameter(QString,QByteArray)"},
    {"C2", End::Router, "PostToRidingFeeling(QByteArray)", End::RidingPage, "GetResoveByte(QByteArray)"},
};

// Tells which of the two passes makes a row. Page rows wait even when the router is at neither
// end: U6 runs from a page to the protocol object, yet is late, so a page cannot send commands
// before the router's answers have a way back.
bool IsLate(const Row &row)
{
    return row.from == End::Router || row.to == End::Router || IsPage(row.from) || IsPage(row.to);
}

// The content pages of the host's stack, in stack order; widgets that are no content page are
// skipped.
QList<BaseContentWidgets *> stackedPages(DongleHost *host)
{
    QList<BaseContentWidgets *> pages;
    if (!host)
        return pages;
    for (QWidget *widget : host->HostStackedPages())
        if (auto *page = qobject_cast<BaseContentWidgets *>(widget))
            pages << page;
    return pages;
}

// Looks a method up by its signature text, normalised first because the meta-object stores
// signatures in that form. An unknown signature gives an invalid QMetaMethod, which callers must
// test with isValid before connecting.
QMetaMethod methodOf(const QObject *object, const char *signature, bool signal)
{
    const QByteArray normal = QMetaObject::normalizedSignature(signature);
    const QMetaObject *meta = object->metaObject();
    const int index = signal ? meta->indexOfSignal(normal.constData()) : meta->indexOfMethod(normal.constData());
    return index < 0 ? QMetaMethod() : meta->method(index);
}

} // namespace

// The objects at the ends of the rows for one wiring.
struct Dongle::Ends {
    Dongle *facade = nullptr;
    BaseProtocal *protocal = nullptr;
    BaseDispatch *router = nullptr;
    QObject *window = nullptr;
    QObject *hidden = nullptr;
    QObject *sender = nullptr;
    QList<BaseContentWidgets *> pages;

    // Every object standing at this end: one, none, or each stacked page of the class.
    QList<QObject *> At(End end) const
    {
        switch (end) {
        case End::Facade: return {facade};
        case End::Protocal: return {protocal};
        case End::Router: return router ? QList<QObject *>{router} : QList<QObject *>{};
        case End::Window: return window ? QList<QObject *>{window} : QList<QObject *>{};
        case End::Hidden: return hidden ? QList<QObject *>{hidden} : QList<QObject *>{};
        case End::Sender: return sender ? QList<QObject *>{sender} : QList<QObject *>{};
        // What remains are the page kinds, which are searched by class name below.
        default: break;
        }
        QList<QObject *> found;
        // inherits also accepts subclasses, so a page derived from a listed class gets that
        // class's rows too.
        for (const PageClass &pc : PageClasses)
            if (pc.end == end)
                for (BaseContentWidgets *page : pages)
                    if (page->inherits(pc.className))
                        found << page;
        return found;
    }
};

// Makes one pass over the table and appends what it connects to the given list, which is later
// used to undo it. The two passes split the table without overlap, so running both does not double
// a row.
void Dongle::MakeRows(bool late, const Ends &ends, QList<QMetaObject::Connection> &connections)
{
    for (const Row &row : Rows) {
        if (IsLate(row) != late)
            continue;
        // Connects each sender with each receiver of the row: with two UpdateWidget pages in the
        // stack, U1 yields two connections from the one router.
        for (QObject *sender : ends.At(row.from)) {
            for (QObject *receiver : ends.At(row.to)) {
                const QMetaMethod signal = methodOf(sender, row.signal, true);
                const QMetaMethod slot = methodOf(receiver, row.slot, false);
                QMetaObject::Connection c;
                if (signal.isValid() && slot.isValid())
                    c = connect(sender, signal, receiver, slot);
                // An invalid signal or slot leaves c empty, and a refused connect returns an empty
                // one as well, so this one test covers both. The row is noted and the loop goes
                // on, so one bad row does not cost the others.
                if (!c) {
                    const QString unmade = QStringLiteral("%1: %2 %3 -> %4 %5")
                                               .arg(QLatin1String(row.id), QLatin1String(sender->metaObject()->className()),
                                                    QLatin1String(row.signal), QLatin1String(receiver->metaObject()->className()),
                                                    QLatin1String(row.slot));
                    qWarning().noquote() << "Connection row not made:" << unmade;
                    unmadeRows << unmade;
                    continue;
                }
                connections << c;
            }
        }
    }
}

Dongle::Dongle(QObject *parent) : BaseDongle(parent)
{
    // Created without a parent, so the destructor has to delete it.
    dialog = new SerialInfoDialog;
    dialog->InitWidget();
}

Dongle::~Dongle()
{
    // Threads first, so that nothing is queued towards the dialog or the window while they go.
    delete scanner;
    delete protocal;
    delete permission;
    dialog->close();
    delete dialog;
}

// May be called again: the scanner and its connections are made the first time, and later calls
// just ask for another search.
void Dongle::Initial()
{
    if (!scanner) {
        scanner = new ManageScanningCOM(this);
        scanner->StartScanning();
        SearchCOM *search = scanner->GetSearchCOM();
        connect(this, &Dongle::PostStartScanning, search, &SearchCOM::StartSearchCOM);
        search->SetSearchState(false);
        connect(search, &SearchCOM::PostAvailableComList, dialog, &SerialInfoDialog::GetAvailableComNameList);
        connect(scanner, &ManageScanningCOM::PostError, this, &Dongle::GetPortMissing);
    }
    emit PostStartScanning();
}

// Replaces the policy for the given level. Without a host the policy is still created and
// connected to the dialog and the facade, but to no window or pages.
void Dongle::SetPermission(int level, DongleHost *host)
{
    if (!permission)
        permission = new ManagePermission(this);
    // The old policy's connections go before the new one is made; otherwise a second call would
    // leave the facade, dialog and pages connected twice wherever the objects stay the same.
    Disconnect(permissionConnections);
    permission->CreatePermission(level);
    BasePermission *policy = permission->GetPermission();
    if (!policy)
        return;

    permissionConnections
        << connect(dialog, &SerialInfoDialog::PostConnectPermission, policy, &BasePermission::GetConnectPermission)
        << connect(this, &Dongle::PostConnectSuccess, policy, &BasePermission::GetConnectSuccess)
        << connect(this, &Dongle::PostConnectError, policy, &BasePermission::GetConnectError);
    // The window is known here as a plain QObject, so its slot is found by signature. If it is
    // missing, a warning is logged and the rest of the policy's wiring goes on.
    if (QObject *window = host ? host->HostWindow() : nullptr) {
        const char *status = "GetConnectStatus(bool,bool,bool)";
        const QMetaMethod slot = methodOf(window, status, false);
        QMetaObject::Connection c;
        if (slot.isValid())
            c = connect(policy, QMetaMethod::fromSignal(&BasePermission::PostConnectStatus), window, slot);
        if (c)
            permissionConnections << c;
        else
            qWarning().noquote() << "Connection not made: policy PostConnectStatus ->" << status;
    }
    for (BaseContentWidgets *page : stackedPages(host)) {
        permissionConnections
            << connect(page, &BaseContentWidgets::CheckPermissionLevel, policy, &BasePermission::CheckWidgetPermission)
            << connect(page, &BaseContentWidgets::CheckWidgetHide, policy, &BasePermission::CheckWidgetHide);
    }
    // Comes last, so that a status it reports already finds the window connected.
    policy->ResetConnectStatus();
}

// Starts a set-up and returns without waiting for the worker. Its outcome comes later through
// PostProtocalReady, or through PostConnectError with PostConnectFailed. The host pointer is kept
// for the second pass, so the host must live until then.
void Dongle::ConnectProtocal(int kind, DongleHost *host)
{
    if (!protocal) {
        protocal = new ManageProtocal(this);
        connect(protocal, &ManageProtocal::PostProtocalStarted, this, &Dongle::ProtocalStarted);
    }
    if (!initialWatch) {
        previousEndWatch = new QTimer(this);
        previousEndWatch->setSingleShot(true);
        connect(previousEndWatch, &QTimer::timeout, this, &Dongle::PreviousEndTimedOut);
        initialWatch = new QTimer(this);
        initialWatch->setSingleShot(true);
        connect(initialWatch, &QTimer::timeout, this, &Dongle::InitialTimedOut);
    }
    // The old rows are cut before the new object exists, so late signals of the previous object or
    // router no longer reach the window and pages through them.
    Disconnect(protocalConnections);
    protocalReady = false;
    pendingConnect.reset();
    unmadeRows.clear();
    previousEndWatch->stop();
    initialWatch->stop();
    // Must be set before CreateProtocal: ProtocalStarted may run inside that call, and it starts
    // the second timer only while settingUp holds.
    settingUp = true;
    // The previous worker thread ends on its own time, taking the previous object and its router
    // with it; nothing here waits for it or for the new one. When the new thread starts at once,
    // ProtocalStarted runs inside this call.
    protocal->CreateProtocal(kind);
    BaseProtocal *object = protocal->GetProtocal();
    // No object for this kind: the set-up ends quietly, with no error signal. The timer is stopped
    // because ProtocalStarted may already have started it.
    if (!object) {
        settingUp = false;
        initialWatch->stop();
        return;
    }
    // Rows 9 to 13 and 15 carry a BaseContentWidgets pointer, and Qt can queue an argument to
    // another thread only if its type is registered.
    RegisterBaseContentWidgetsMetaType();
    WireProtocal(object, host);

    // The router exists only once Initial has run on the worker thread.
    if (!protocal->IsProtocalStarted())
        previousEndWatch->start(previousEndWaitMs);
    // The call is queued, so the object may be gone when it runs; the QPointer is then null and
    // nothing happens. If both the connection and the direct check below queue a call, the
    // protocalReady test in ProtocalInitialised drops the second.
    const QPointer<BaseProtocal> guarded = object;
    const auto initialised = [this, guarded, host] {
        if (guarded)
            ProtocalInitialised(guarded, host);
    };
    protocalConnections << connect(object, &BaseProtocal::PostInitialFinished, this, initialised, Qt::QueuedConnection);
    // It may have run before that connection was made.
    if (object->WaitInitialised(0))
        QMetaObject::invokeMethod(this, initialised, Qt::QueuedConnection);
}

// Ends the wait for the previous worker and begins the wait for the new object's Initial, so the
// two phases have separate limits.
void Dongle::ProtocalStarted()
{
    previousEndWatch->stop();
    // A connect given up on stays given up on: its object is not wired when it does come up.
    if (settingUp)
        initialWatch->start(InitialWaitMs);
}

void Dongle::ProtocalInitialised(BaseProtocal *object, DongleHost *host)
{
    // Drops a call that comes twice, after the set-up was given up, for an object since replaced,
    // or while the Initial timer is not running.
    if (protocalReady || !settingUp || !protocal || protocal->GetProtocal() != object || !initialWatch->isActive())
        return;
    // An optional hook, asked before the timer stops. If it returns false the timer runs on, and
    // unless a later announcement is accepted the set-up ends in InitialTimedOut.
    if (initialSeen && !initialSeen(object))
        return;
    initialWatch->stop();
    // Initial ended without a router, so the late rows could not be made. It fails at once with
    // the time-out's text instead of waiting for the timer.
    if (!object->GetDispatch()) {
        InitialTimedOut();
        return;
    }
    // The late rows come before the waiting connect is released, so the first answers from the
    // port already find the window and pages connected.
    WirePages(object, host);
    protocalReady = true;
    settingUp = false;
    if (pendingConnect) {
        // Copied out and cleared before the signal, so a slot that calls back into this object
        // does not find the request still waiting. A Connect(false) made during set-up is sent
        // here as PostConnect(false).
        const bool check = *pendingConnect;
        pendingConnect.reset();
        emit protocal->PostConnect(check);
    }
    emit PostProtocalReady();
}

// The texts take seconds: a wait of 5000 ms is passed as 5.
void Dongle::PreviousEndTimedOut() { SetUpFailed(PreviousWorkerStuckText(previousEndWaitMs / 1000)); }

void Dongle::InitialTimedOut() { SetUpFailed(WorkerNotReadyText(InitialWaitMs / 1000)); }

// Reports a failed set-up once: the first call clears settingUp, and later ones stop at the test
// below. The protocol object itself is left in place, but with protocalReady false a later Connect
// does nothing until ConnectProtocal runs again.
void Dongle::SetUpFailed(const QString &text)
{
    previousEndWatch->stop();
    initialWatch->stop();
    if (protocalReady || !settingUp)
        return;
    settingUp = false;
    // Also removes the PostInitialFinished connection, so an object that comes up late is not
    // wired by it.
    Disconnect(protocalConnections);
    pendingConnect.reset();
    emit PostConnectError();
    emit PostConnectFailed(text);
}

// Rows 1 to 15: commands in, connect results and the generation switch out, the polling-unit
// requests forwarded.
void Dongle::WireProtocal(BaseProtocal *p, DongleHost *host)
{
    // The router and pages stay unset, since the early rows have neither at their ends.
    Ends ends;
    ends.facade = this;
    ends.protocal = p;
    ends.window = host ? host->HostWindow() : nullptr;
    ends.hidden = host ? host->HostHiddenFunctions() : nullptr;
    ends.sender = host ? host->HostPacedSender() : nullptr;
    MakeRows(false, ends, protocalConnections);
}

// Rows 16 to 18 and the page rows, once the router exists.
void Dongle::WirePages(BaseProtocal *p, DongleHost *host)
{
    Ends ends;
    ends.facade = this;
    ends.protocal = p;
    ends.router = p->GetDispatch();
    ends.window = host ? host->HostWindow() : nullptr;
    ends.hidden = host ? host->HostHiddenFunctions() : nullptr;
    ends.sender = host ? host->HostPacedSender() : nullptr;
    ends.pages = stackedPages(host);
    MakeRows(true, ends, protocalConnections);
}

// Cuts the listed connections and empties the list. Entries whose sender or receiver has already
// been destroyed do no harm: disconnect merely returns false for them.
void Dongle::Disconnect(QList<QMetaObject::Connection> &connections)
{
    for (const QMetaObject::Connection &c : qAsConst(connections))
        QObject::disconnect(c);
    connections.clear();
}

// Opens the port now if the set-up is done. During set-up the request is kept, and a second one
// replaces the first, so the last check value counts; after a failed set-up it is dropped.
void Dongle::Connect(bool check)
{
    if (!protocal || !protocal->GetProtocal())
        return;
    if (!protocalReady) {
        // pendingConnect tells no request apart from a request with check false, so test whether
        // it is set and not just its value.
        if (settingUp)
            pendingConnect = check;
        return;
    }
    emit protocal->PostConnect(check);
}

// Passed on even while the set-up is still running, unlike Connect, which waits for it.
void Dongle::DisConnect()
{
    if (!protocal)
        return;
    // A Connect still waiting for the object's Initial would open the port after this.
    pendingConnect.reset();
    emit protocal->PostDisConnect();
}

// Rows 6 and 7 end in these two slots. Sending the result on as the facade's own signal lets the
// policy and the update page stay connected to the facade while protocol objects come and go.
void Dongle::GetConnectSuccess() { emit PostConnectSuccess(); }

void Dongle::GetConnectError() { emit PostConnectError(); }

// Sends the port's name first, then takes the same path as a connect error, so the policy and
// update page react to a missing port as to a lost connection.
void Dongle::GetPortMissing()
{
    emit PostPortMissing(CurrentPortName());
    GetConnectError();
}

QString Dongle::GetPermissionName() const
{
    if (permission && permission->GetPermission())
        return permission->GetPermission()->GetName();
    // Spelled differently from the fallback of GetProtocalName, so code that compares either name
    // must use the exact text.
    return QStringLiteral("UnKnow");
}

QString Dongle::GetProtocalName() const
{
    if (protocal && protocal->GetProtocal())
        return protocal->GetProtocal()->GetName();
    return QStringLiteral("Unknow");
}

// Blocks the caller until the dialog closes, but exec runs its own event loop, so timers and
// queued signals are still handled and a set-up can finish or fail meanwhile.
void Dongle::ShowSerialInfoDialog() { dialog->exec(); }
