/*
 * Turns connection events into a status triple that is sent out by signal. ManagePermission holds
 * one policy at a time, chosen by level, and a switch replaces the whole object, so receivers have
 * to connect to the new one.
 */
#include "Permission.h"

#include <QWidget>

BasePermission::BasePermission(QObject *parent)
    : QObject(parent)
{
}

// Works one way: nothing here enables the widget again.
void BasePermission::CheckWidgetPermission(QWidget *widget)
{
    if (widget)
        widget->setEnabled(false);
}

void BasePermission::CheckWidgetHide(QWidget *widget)
{
    if (widget)
        widget->hide();
}

// --- the two levels: the same table ------------------------------------------------------------

PermissionOEM::PermissionOEM(QObject *parent)
    : BasePermission(parent)
{
    name = QStringLiteral("OEM");
}

void PermissionOEM::ResetConnectStatus() { emit PostConnectStatus(false, false, false); }
// COM3 gives (true, false, false); an empty name gives the same triple as a reset.
void PermissionOEM::GetConnectPermission(QString portName) { emit PostConnectStatus(!portName.isEmpty(), false, false); }
void PermissionOEM::GetConnectSuccess() { emit PostConnectStatus(false, true, true); }
void PermissionOEM::GetConnectError() { emit PostConnectStatus(true, false, false); }

PermissionLeader::PermissionLeader(QObject *parent)
    : BasePermission(parent)
{
    name = QStringLiteral("Leader");
}

void PermissionLeader::ResetConnectStatus() { emit PostConnectStatus(false, false, false); }
void PermissionLeader::GetConnectPermission(QString portName) { emit PostConnectStatus(!portName.isEmpty(), false, false); }
void PermissionLeader::GetConnectSuccess() { emit PostConnectStatus(false, true, true); }
void PermissionLeader::GetConnectError() { emit PostConnectStatus(true, false, false); }

// --- manager -----------------------------------------------------------------------------------

ManagePermission::ManagePermission(QObject *parent)
    : QObject(parent)
{
}

void ManagePermission::CreatePermission(int level)
{
    // Deletion waits for the event loop, so a slot of the old policy that is still running can
    // finish.
    if (permission)
        permission->deleteLater();
    // The QPointer clears itself only on destruction, so without this line level 2 would leave the
    // old policy in place.
    permission = nullptr;
    if (level == 0)
        permission = new PermissionOEM(this);
    else if (level == 1)
        permission = new PermissionLeader(this);
}

BasePermission *ManagePermission::GetPermission() const { return permission.data(); }
