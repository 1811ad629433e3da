#include "Dongle.h"

#include "AnimationContent.h"
#include "BaseDispatch.h"
#include "BaseProtocal.h"
#include "BasicSettingWidget.h"
#include "BikeAssistanceWidget.h"
#include "MainWindow.h"
#include "ManageProtocal.h"
#include "ManageScanningCOM.h"
#include "Permission.h"
#include "RidingFeelingWidget.h"
#include "SearchCOM.h"
#include "SecretDialog.h"
#include "SerialInfoDialog.h"
#include "ServiceWidget.h"
#include "UpdateWidget.h"

#include <QStackedWidget>

namespace {
// The pages of the window's stack, in stack order; pages that are not stacked get no connections.
QList<QWidget *> stackedPages(MainWindow *window)
{
    QList<QWidget *> pages;
    if (!window || !window->GetAnimationContent())
        return pages;
    QStackedWidget *stack = window->GetAnimationContent()->GetStackedWidget();
    if (!stack)
        return pages;
    for (int i = 0; i < stack->count(); ++i)
        pages << stack->widget(i);
    return pages;
}
} // namespace

Dongle::Dongle(QObject *parent) : BaseDongle(parent)
{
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

void Dongle::Initial()
{
    if (!scanner) {
        scanner = new ManageScanningCOM(this);
        scanner->StartScanning();
        SearchCOM *search = scanner->GetSearchCOM();
        connect(this, &Dongle::PostStartScanning, search, &SearchCOM::StartSearchCOM);
        search->SetSearchState(false);
        connect(search, &SearchCOM::PostAvailableComList, dialog, &SerialInfoDialog::GetAvailableComNameList);
        connect(scanner, &ManageScanningCOM::PostError, this, &Dongle::GetConnectError);
    }
    emit PostStartScanning();
}

void Dongle::SetPermission(int level, MainWindow *window)
{
    if (!permission)
        permission = new ManagePermission(this);
    Disconnect(permissionConnections);
    permission->CreatePermission(level);
    BasePermission *policy = permission->GetPermission();
    if (!policy)
        return;

    permissionConnections
        << connect(dialog, &SerialInfoDialog::PostConnectPermission, policy, &BasePermission::GetConnectPermission)
        << connect(this, &Dongle::PostConnectSuccess, policy, &BasePermission::GetConnectSuccess)
        << connect(this, &Dongle::PostConnectError, policy, &BasePermission::GetConnectError);
    if (window)
        permissionConnections << connect(policy, &BasePermission::PostConnectStatus, window, &MainWindow::GetConnectStatus);
    for (QWidget *widget : stackedPages(window)) {
        auto *page = qobject_cast<BaseContentWidgets *>(widget);
        if (!page)
            continue;
        permissionConnections
            << connect(page, &BaseContentWidgets::CheckPermissionLevel, policy, &BasePermission::CheckWidgetPermission)
            << connect(page, &BaseContentWidgets::CheckWidgetHide, policy, &BasePermission::CheckWidgetHide);
    }
    policy->ResetConnectStatus();
}

void Dongle::ConnectProtocal(int kind, MainWindow *window)
{
    if (!protocal)
        protocal = new ManageProtocal(this);
    Disconnect(protocalConnections);
    protocalReady = false;
    // Ends the previous worker thread, which takes the previous object and its router with it.
    protocal->CreateProtocal(kind);
    BaseProtocal *object = protocal->GetProtocal();
    if (!object)
        return;
    RegisterBaseContentWidgetsMetaType();
    WireProtocal(object, window);

    // The router exists only once Initial has run on the worker thread.
    const bool initialised = initialWait ? initialWait(object, InitialWaitMs) : object->WaitInitialised(InitialWaitMs);
    if (!initialised || !object->GetDispatch()) {
        Disconnect(protocalConnections);
        emit PostConnectError();
        return;
    }
    WirePages(object, window);
    protocalReady = true;
}

// The connection rows: commands in, connect results and the generation switch out, the
// polling-unit requests forwarded.
void Dongle::WireProtocal(BaseProtocal *p, MainWindow *window)
{
    QList<QMetaObject::Connection> &c = protocalConnections;
    if (window) {
        c << connect(window, &MainWindow::PostWriteByteWithStr, p, &BaseProtocal::WriteByteWithStr)
          << connect(window, &MainWindow::PostWriteWithStrOneParam, p, &BaseProtocal::WriteByteWithStrOneParameter);
    }
    // The hidden-functions dialog's commands.
    if (window && window->GetSecretDialog()) {
        const SecretDialog *s = window->GetSecretDialog();
        c << connect(s, &SecretDialog::PostWriteByte, p, &BaseProtocal::WriteByte)
          << connect(s, &SecretDialog::PostWriteWithStr, p, &BaseProtocal::WriteByteWithStr)
          << connect(s, &SecretDialog::PostWriteWithStrOneParam, p, &BaseProtocal::WriteByteWithStrOneParameter);
    }
    c << connect(p, &BaseProtocal::PostConnectSuccess, this, &Dongle::GetConnectSuccess)
      << connect(p, &BaseProtocal::PostConnectError, this, &Dongle::GetConnectError);
    if (window)
        c << connect(p, &BaseProtocal::PostToChangeProtocal, window, &MainWindow::GetChangeToProtocal);
    c << connect(this, &Dongle::PostAppendByteUnit, p, &BaseProtocal::AppendByteUnit)
      << connect(this, &Dongle::PostStartByteUnit, p, &BaseProtocal::StartByteUnit)
      << connect(this, &Dongle::PostStopByteUnit, p, &BaseProtocal::StopByteUnit)
      << connect(this, &Dongle::PostChangeByteUnitInterval, p, &BaseProtocal::ChangeByteUnitInterval)
      << connect(this, &Dongle::PostRemoveByteUnitAt, p, &BaseProtocal::RemoveByteUnitAt)
      << connect(this, &Dongle::PostRemoveAllByteUnit, p, &BaseProtocal::RemoveAllByteUnit)
      << connect(this, &Dongle::PostStopAllByteUnitWithWidget, p, &BaseProtocal::StopAllByteUnitWithWidget);
}

// Rows 16 to 18 and the page rows, once the router exists.
void Dongle::WirePages(BaseProtocal *p, MainWindow *window)
{
    QList<QMetaObject::Connection> &c = protocalConnections;
    BaseDispatch *r = p->GetDispatch();
    if (window) {
        c << connect(r, &BaseDispatch::PostToConnectStatus, window, &MainWindow::GetToConnectStatus)
          << connect(r, &BaseDispatch::PostToMainWindow, window, &MainWindow::GetResultByte)
          << connect(r, &BaseDispatch::PostDongleFWToWidget, window, &MainWindow::GetDongleFWByte);
    }
    // Each page's own commands and the router's signal for it.
    auto writesOf = [&](BaseContentWidgets *page) {
        c << connect(page, &BaseContentWidgets::PostWriteWithStr, p, &BaseProtocal::WriteByteWithStr)
          << connect(page, &BaseContentWidgets::PostWriteWithStrOneParam, p, &BaseProtocal::WriteByteWithStrOneParameter);
    };
    for (QWidget *widget : stackedPages(window)) {
        if (auto *u = qobject_cast<UpdateWidget *>(widget)) {
            c << connect(r, &BaseDispatch::PostToUpdateWidget, u, &UpdateWidget::GetResoveByte)
              << connect(r, &BaseDispatch::PostUpdateDataByteToView, u, &UpdateWidget::GetUpdateDataByteToView)
              << connect(r, &BaseDispatch::PostVelkUpdateToView, u, &UpdateWidget::GetVelkUpdateToView)
              << connect(r, &BaseDispatch::PostDongleFWToWidget, u, &UpdateWidget::GetDongleFWByte)
              << connect(r, &BaseDispatch::PostUpdateFinishState, u, &UpdateWidget::GetUpdateFinishState)
              << connect(u, &BaseContentWidgets::PostWriteByte, p, &BaseProtocal::WriteByte);
            writesOf(u);
            c << connect(u, &UpdateWidget::PostUpdateByte, r, &BaseDispatch::GetUpdateByteFromWidget)
              << connect(u, &UpdateWidget::PostUpdateVelkByte, r, &BaseDispatch::GetVelkUpdate)
              << connect(u, &BaseContentWidgets::PostReConnectWithDongle, p, &BaseProtocal::ReConnectWithDongle);
        } else if (auto *s = qobject_cast<ServiceWidget *>(widget)) {
            writesOf(s);
            c << connect(r, &BaseDispatch::PostToServiceWidget, s, &ServiceWidget::GetResoveByteFull);
        } else if (auto *b = qobject_cast<BasicSettingWidget *>(widget)) {
            writesOf(b);
            c << connect(r, &BaseDispatch::PostToBasicSetting, b, &BasicSettingWidget::GetResoveByte);
        } else if (auto *a = qobject_cast<BikeAssistanceWidget *>(widget)) {
            writesOf(a);
            c << connect(r, &BaseDispatch::PostToBikeAssistance, a, &BikeAssistanceWidget::GetResoveByte);
        } else if (auto *rf = qobject_cast<RidingFeelingWidget *>(widget)) {
            writesOf(rf);
            c << connect(r, &BaseDispatch::PostToRidingFeeling, rf, &RidingFeelingWidget::GetResoveByte);
        }
    }
}

void Dongle::Disconnect(QList<QMetaObject::Connection> &connections)
{
    for (const QMetaObject::Connection &c : qAsConst(connections))
        QObject::disconnect(c);
    connections.clear();
}

void Dongle::Connect(bool check)
{
    if (!protocal || !protocalReady)
        return;
    emit protocal->PostConnect(check);
}

void Dongle::DisConnect()
{
    if (!protocal)
        return;
    emit protocal->PostDisConnect();
}

void Dongle::GetConnectSuccess() { emit PostConnectSuccess(); }

void Dongle::GetConnectError() { emit PostConnectError(); }

QString Dongle::GetPermissionName() const
{
    if (permission && permission->GetPermission())
        return permission->GetPermission()->GetName();
    return QStringLiteral("UnKnow");
}

QString Dongle::GetProtocalName() const
{
    if (protocal && protocal->GetProtocal())
        return protocal->GetProtocal()->GetName();
    return QStringLiteral("Unknow");
}

void Dongle::ShowSerialInfoDialog() { dialog->exec(); }
