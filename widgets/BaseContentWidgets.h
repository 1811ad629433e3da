#pragma once
// BaseContentWidgets: the base class of every content page in the page stack. One
// lifecycle that the page stack and the main window drive, one way to send a device command by
// name (SendCommand), the signals through which commands leave a page and the slots through which
// routed replies come back.
//
// The pages see the adapter facade as BaseDongle (its polling-unit signals) and the main window as
// ConfigHandOver (where GetConfigData hands in a section of the file being saved), so a page links
// nothing of the shell. GetConfigData's text is unused; callers pass an empty one.

#include "PacedSender.h"

#include <QByteArray>
#include <QString>
#include <QWidget>
#include <functional>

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

    // The gap the device needs after most commands.
    static constexpr int CommandGapMs = 10;

    // Appends "-BRAVIK" in the second-controller mode unless the name holds "BRAVIK"; then, at its
    // turn in the paced sender (PacedSender.h), emits PostReConnectWithDongle (reconnect and a
    // parameter), PostWriteWithStrOneParam (a parameter) or PostWriteWithStr (no parameter). The
    // mode counts as it is now. Never waits: while the sender is idle the command goes out before
    // this returns, otherwise behind what is queued. This, SendPaced and SendCommandAsNamed are the
    // only ways a page's command leaves: the write signals are private to the page base.
    void SendCommand(QString name, QByteArray param = QByteArray(), bool reconnect = false);
    // The same, followed by a gap of gapMs before the next command of anyone.
    void SendPaced(QString name, QByteArray param = QByteArray(), int gapMs = CommandGapMs, bool reconnect = false);
    // The same without the second-controller suffix: the command goes out under the name given.
    void SendCommandAsNamed(const QString &name, const QByteArray &param = QByteArray(), bool reconnect = false,
                            int gapMs = PacedSender::NoGap);
    // The reconnect road without a command: at its turn the protocol object closes and reopens the
    // port (after an update, when the adapter restarts).
    void QueueReconnect();
    // SendPaced for a page that has just been reset (DropPaced): the command goes out (a job's way
    // out of a mode, after a reset cut it), and the page still takes no answer of what it asked
    // before the reset.
    void SendKeepingQuiet(QString name, QByteArray param = QByteArray(), int gapMs = CommandGapMs);
    // A wait of ms in the paced sender, as after a command.
    void WaitPaced(int ms);
    // Runs act at its turn in the paced sender: after everything queued before it, gaps included.
    // A step of a sequence that waits inside (the next command after a second); dropped by CancelPaced.
    void AfterPaced(std::function<void()> act);
    // Drops what this page still has queued (the end of a procedure of the page).
    void CancelPaced();
    // The page's reset: what it still has queued and the answers kept for it are dropped, its
    // running jobs are over, and until it asks something again it takes no answer (those of
    // questions asked before the reset may still be on their way), so that a cleared page stays
    // cleared.
    void DropPaced(bool quietUntilAsked = true);
    // A reply that arrives while the paced sender is still sending: kept and replayed later, in
    // arrival order (PacedSender::Hold); dropped while the page is quiet after a reset. True when
    // kept or dropped; the reply slot returns then.
    bool HoldReply(std::function<void()> replay);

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
    // A command of this page was dropped at its turn because an update holds the bus: a page whose
    // chain of questions waits for its answer ends the chain here. Default: nothing waits.
    virtual void CommandWithheld(const QString &name);

signals:
    void CheckPermissionLevel(QWidget *widget);
    void CheckWidgetHide(QWidget *widget);
    // The commands to the protocol object. Private: only the page base emits them, at a command's
    // turn in the paced sender.
    void PostWriteByte(QByteArray byte, QPrivateSignal);
    void PostWriteWithStr(QString str, QPrivateSignal);
    void PostWriteWithStrOneParam(QString str, QByteArray para1, QPrivateSignal);
    void PostReConnectWithDongle(QString funcName, QByteArray byte, QPrivateSignal);

public slots:
    virtual void GetResoveByte(QByteArray byte) = 0;
    virtual void GetUpdateDataByteToView(bool isFinish);
    virtual void GetDongleFWByte(QByteArray byte);
    virtual void GetUpdateFinishState(QByteArray data);

protected slots:
    // A page that hosts other widgets hands on their commands through these. The hosted widgets
    // emit them at their turn in the paced sender; anything else is refused.
    void GetWriteByte(QByteArray byte);
    void GetWriteWithStr(QString str);
    void GetWriteWithStrOneParam(QString str, QByteArray para1);
    void GetReConnectWithDongle(QString funcName, QByteArray byte);

protected:
    bool loaded = false;
    bool readPending = false;
    QString name;
    BaseDongle *dongle = nullptr; // the adapter facade; not owned

private:
    // Something else than a command step of the paced sender is trying to send: refused.
    static bool RefusedOffTurn(const QString &name);

    bool quiet = false; // reset, and nothing asked since
};
