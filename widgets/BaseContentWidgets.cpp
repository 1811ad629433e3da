#include "BaseContentWidgets.h"

#include "CommandSettings.h"
#include "Globals.h"
#include "LineEditLimit.h"
#include "PacedSender.h"
#include "RunningJobs.h"
#include "Seams.h"

#include <QDebug>
#include <QLineEdit>

#include <mutex>

BaseContentWidgets::BaseContentWidgets(QWidget *parent)
    : QWidget(parent)
{
    // The wire layer identifies a page's polling units by the page name; it reads the name, which
    // is set in the page's constructor and never changes, through this lookup.
    static std::once_flag installed;
    std::call_once(installed, [] {
        RegisterBaseContentWidgetsMetaType();
        // Made with the first page, so that what wires a page can find it.
        PacedSender::Instance();
        SetPageNameLookup([](const BaseContentWidgets *page) { return page ? page->GetName() : QString(); });
    });
}

BaseContentWidgets::~BaseContentWidgets() = default;

void BaseContentWidgets::SendCommand(QString name, QByteArray param, bool reconnect)
{
    SendPaced(std::move(name), std::move(param), PacedSender::NoGap, reconnect);
}

void BaseContentWidgets::SendPaced(QString name, QByteArray param, int gapMs, bool reconnect)
{
    if (BravikMode && !name.contains(QLatin1String("BRAVIK"), Qt::CaseSensitive))
        name.append(QLatin1String("-BRAVIK"));
    SendCommandAsNamed(name, param, reconnect, gapMs);
}

void BaseContentWidgets::SendCommandAsNamed(const QString &name, const QByteArray &param, bool reconnect, int gapMs)
{
    quiet = false;
    // A reconnect without a parameter goes out as a plain write.
    PacedSender::Instance().QueueCommand(
        this, name, param, gapMs, [this](const QString &n) { emit PostWriteWithStr(n, QPrivateSignal()); },
        [this, reconnect](const QString &n, const QByteArray &p) {
            if (reconnect)
                emit PostReConnectWithDongle(n, p, QPrivateSignal());
            else
                emit PostWriteWithStrOneParam(n, p, QPrivateSignal());
        },
        [this](const QString &n) { CommandWithheld(n); });
}

void BaseContentWidgets::SendKeepingQuiet(QString name, QByteArray param, int gapMs)
{
    const bool wasQuiet = quiet;
    SendPaced(std::move(name), std::move(param), gapMs);
    quiet = wasQuiet;
}

void BaseContentWidgets::QueueReconnect()
{
    PacedSender::Instance().Queue(this, [this] {
        if (PacedSender::Instance().MayEmit(QStringLiteral("reconnect")))
            emit PostReConnectWithDongle(QString(), QByteArray(), QPrivateSignal());
    }, PacedSender::NoGap);
}

void BaseContentWidgets::WaitPaced(int ms) { PacedSender::Instance().Queue(this, {}, ms); }

void BaseContentWidgets::AfterPaced(std::function<void()> act)
{
    PacedSender::Instance().Queue(this, std::move(act), PacedSender::NoGap);
}

void BaseContentWidgets::CancelPaced() { PacedSender::Instance().Cancel(this); }

void BaseContentWidgets::DropPaced(bool quietUntilAsked)
{
    // The kept answers first: a Cancel that leaves the sender idle hands on what is kept.
    PacedSender::Instance().DropReplies(this);
    PacedSender::Instance().Cancel(this);
    quiet = quietUntilAsked;
    // What the page's jobs had still to do is gone with its queue: they are over.
    RunningJobs::Instance().DoneAll(this);
}

bool BaseContentWidgets::HoldReply(std::function<void()> replay)
{
    if (quiet)
        return true;
    return PacedSender::Instance().Hold(this, std::move(replay));
}

bool BaseContentWidgets::RefusedOffTurn(const QString &name)
{
    if (!PacedSender::Instance().OnTurn()) {
        qWarning().noquote() << QStringLiteral("The command %1 was not sent: commands leave through the paced sender only.")
                                    .arg(name);
        return true;
    }
    return !PacedSender::Instance().MayEmit(name);
}

void BaseContentWidgets::GetWriteByte(QByteArray byte)
{
    if (!RefusedOffTurn(QStringLiteral("frame")))
        emit PostWriteByte(byte, QPrivateSignal());
}

void BaseContentWidgets::GetWriteWithStr(QString str)
{
    if (!RefusedOffTurn(str))
        emit PostWriteWithStr(str, QPrivateSignal());
}

void BaseContentWidgets::GetWriteWithStrOneParam(QString str, QByteArray para1)
{
    if (!RefusedOffTurn(str))
        emit PostWriteWithStrOneParam(str, para1, QPrivateSignal());
}

void BaseContentWidgets::GetReConnectWithDongle(QString funcName, QByteArray byte)
{
    if (!RefusedOffTurn(funcName))
        emit PostReConnectWithDongle(funcName, byte, QPrivateSignal());
}

QString BaseContentWidgets::GetName() const { return name; }

void BaseContentWidgets::GetConfigData(ConfigHandOver *, const QString &) {}
void BaseContentWidgets::SetConfigData(const QString &) {}
void BaseContentWidgets::WriteAllGroups() {}
void BaseContentWidgets::ReadAllGroups() {}

void BaseContentWidgets::ClearTrip()
{
    // Without its guard the command has no frame: say which setting is missing instead of
    // reporting a clear that never went out.
    const QString command = QStringLiteral("InitialClearTrip");
    if (!CommandSettings::Confirm(this, {command}))
        return;
    SendCommandAsNamed(command, QByteArray(), false, CommandGapMs); // never suffixed
    Seams::Information(this, QStringLiteral("Clear"), QStringLiteral("Clear trip"), QMessageBox::Ok);
}

void BaseContentWidgets::ReadConfigData()
{
    SendCommandAsNamed(QStringLiteral("InitialReadConfigData"), QByteArray(), false, CommandGapMs); // never suffixed
}

bool BaseContentWidgets::CheckAllGroups() { return true; }

bool BaseContentWidgets::CheckLineEditsValid(QWidget *container, bool onlyRed)
{
    if (!container)
        return true;
    for (QObject *child : container->children()) {
        auto *edit = qobject_cast<QLineEdit *>(child);
        if (!edit || edit->isReadOnly())
            continue;
        if (edit->styleSheet() == LineEditLimit::RedStyle)
            return false;
        if (!onlyRed && edit->text().isEmpty())
            return false;
    }
    return true;
}

void BaseContentWidgets::CommandWithheld(const QString &) {}

void BaseContentWidgets::GetUpdateDataByteToView(bool) {}
void BaseContentWidgets::GetDongleFWByte(QByteArray) {}
void BaseContentWidgets::GetUpdateFinishState(QByteArray) {}
