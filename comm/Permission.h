#pragma once
// Page policy by user level: BasePermission turns connection events into the status
// triple (connect, disconnect, showContent) and disables or hides the widgets that pages name.
// PermissionOEM (level 0) and PermissionLeader (level 1) behave identically and differ in name.
// ManagePermission owns the current policy object.
//
// These touch widgets, so they live in their own target (torvane_policy), never in torvane_comm.
// GUI thread only.

#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

class BasePermission : public QObject
{
    Q_OBJECT
public:
    explicit BasePermission(QObject *parent = nullptr);
    QString GetName() const { return name; }

    virtual void ResetConnectStatus() = 0; // (false, false, false)

signals:
    void PostConnectStatus(bool connect, bool disconnect, bool showContent);

public slots:
    virtual void GetConnectPermission(QString name) = 0; // (!name.isEmpty(), false, false)
    virtual void GetConnectSuccess() = 0;                // (false, true, true)
    virtual void GetConnectError() = 0;                  // (true, false, false)
    virtual void CheckWidgetPermission(QWidget *widget); // disables the widget
    virtual void CheckWidgetHide(QWidget *widget);       // hides the widget

protected:
    QString name;
};

class PermissionOEM : public BasePermission
{
    Q_OBJECT
public:
    explicit PermissionOEM(QObject *parent = nullptr);
    void ResetConnectStatus() override;
public slots:
    void GetConnectPermission(QString name) override;
    void GetConnectSuccess() override;
    void GetConnectError() override;
};

class PermissionLeader : public BasePermission
{
    Q_OBJECT
public:
    explicit PermissionLeader(QObject *parent = nullptr);
    void ResetConnectStatus() override;
public slots:
    void GetConnectPermission(QString name) override;
    void GetConnectSuccess() override;
    void GetConnectError() override;
};

class ManagePermission : public QObject
{
    Q_OBJECT
public:
    explicit ManagePermission(QObject *parent = nullptr);

    // Releases the current policy object (deleteLater) and creates PermissionOEM for level 0 or
    // PermissionLeader for level 1 as a child; any other level leaves no policy object.
    void CreatePermission(int level);
    BasePermission *GetPermission() const;

private:
    QPointer<BasePermission> permission;
};
