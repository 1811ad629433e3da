#include "BaseContentWidgets.h"

#include "CommandSettings.h"
#include "Globals.h"
#include "LineEditLimit.h"
#include "PacedSender.h"
#include "Seams.h"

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
    if (reconnect && !param.isEmpty()) {
        PacedSender::Instance().Queue(this, [this, name, param] { emit PostReConnectWithDongle(name, param); }, gapMs);
        return;
    }
    PacedSender::Instance().QueueCommand(this, this, &BaseContentWidgets::PostWriteWithStr,
                                         &BaseContentWidgets::PostWriteWithStrOneParam, name, param, gapMs);
}

void BaseContentWidgets::WaitPaced(int ms) { PacedSender::Instance().Queue(this, {}, ms); }

void BaseContentWidgets::AfterPaced(std::function<void()> act)
{
    PacedSender::Instance().Queue(this, std::move(act), PacedSender::NoGap);
}

void BaseContentWidgets::CancelPaced() { PacedSender::Instance().Cancel(this); }

bool BaseContentWidgets::HoldReply(std::function<void()> replay)
{
    return PacedSender::Instance().Hold(this, std::move(replay));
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
    emit PostWriteWithStr(command); // never suffixed
    Seams::Information(this, QStringLiteral("Clear"), QStringLiteral("Clear trip"), QMessageBox::Ok);
}

void BaseContentWidgets::ReadConfigData()
{
    emit PostWriteWithStr(QStringLiteral("InitialReadConfigData")); // never suffixed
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

void BaseContentWidgets::GetUpdateDataByteToView(bool) {}
void BaseContentWidgets::GetDongleFWByte(QByteArray) {}
void BaseContentWidgets::GetUpdateFinishState(QByteArray) {}
