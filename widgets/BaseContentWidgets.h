#pragma once
// BaseContentWidgets: the base class of every content page in the page stack. One
// lifecycle that the page stack and the main window drive, one way to send a device command by
// name (SendCommand), the signals through which commands leave a page and the slots through which
// routed replies come back.
//
// The pages see the adapter facade as BaseDongle (its polling-unit signals) and the main window as
// ConfigHandOver (where GetConfigData hands in a section of the file being saved), so a page links
// nothing of the shell. GetConfigData's text is unused; callers pass an empty one.

#include <QByteArray>
#include <QString>
#include <QWidget>

class BaseDongle;
class ConfigHandOver;

// The metatype of BaseContentWidgets* (carried by the polling-unit signals) belongs to the wire layer.
#include "BaseContentWidgetsPtr.h"

class BaseContentWidgets : public QWidget
{
    Q_OBJECT
public:
    explicit BaseContentWidgets(QWidget *parent = nullptr);
    ~BaseContentWidgets() override;

    // Appends "-BRAVIK" in the second-controller mode unless the name holds "BRAVIK"; then emits
    // PostReConnectWithDongle (reconnect and a parameter), PostWriteWithStrOneParam (a parameter)
    // or PostWriteWithStr (no parameter). Never pauses.
    void SendCommand(QString name, QByteArray param = QByteArray(), bool reconnect = false);
    // The same without the second-controller suffix: the command goes out under the name given.
    void SendCommandAsNamed(const QString &name, const QByteArray &param = QByteArray(), bool reconnect = false);

    QString GetName() const;
    BaseDongle *GetDongle() const { return dongle; }

    virtual void InitPage() = 0;
    virtual void ResetPage() = 0;
    virtual void SetDongle(BaseDongle *dongle) = 0;
    virtual void EnterPage() = 0;
    virtual void LeavePage() = 0;
    virtual void GetConfigData(ConfigHandOver *window, const QString &text);
    virtual void SetConfigData(const QString &text);
    virtual void WriteAllGroups();
    virtual void ReadAllGroups();
    virtual void ClearTrip();
    virtual void ReadConfigData();
    virtual bool CheckAllGroups();
    virtual bool CheckLineEditsValid(QWidget *container, bool onlyRed);

signals:
    void CheckPermissionLevel(QWidget *widget);
    void CheckWidgetHide(QWidget *widget);
    void PostWriteByte(QByteArray byte);
    void PostWriteWithStr(QString str);
    void PostWriteWithStrOneParam(QString str, QByteArray para1);
    void PostReConnectWithDongle(QString funcName, QByteArray byte);

public slots:
    virtual void GetResoveByte(QByteArray byte) = 0;
    virtual void GetUpdateDataByteToView(bool isFinish);
    virtual void GetDongleFWByte(QByteArray byte);
    virtual void GetUpdateFinishState(QByteArray data);

protected:
    bool loaded = false;
    bool readPending = false;
    QString name;
    BaseDongle *dongle = nullptr; // the adapter facade; not owned
};
