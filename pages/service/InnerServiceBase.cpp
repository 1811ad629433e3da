/*
 * Gives the service pages their shared plumbing: a command is queued in the common paced sender
 * under a job object and, at its turn, leaves as a signal of this page. Cancelling the job of the
 * live-value reads therefore leaves commands queued under the page itself in place. Error texts
 * come from tables, the controller's being chosen by product edition.
 */
#include "InnerServiceBase.h"

#include "CommandSettings.h"
#include "Globals.h"
#include "PacedSender.h"
#include "Seams.h"
#include "ServiceDecoding.h"
#include "ServiceErrorTables.h"

#include <QTimer>

InnerServiceBase::InnerServiceBase(QWidget *parent)
    : QWidget(parent)
    , liveReads(new QObject(this))
{
}

InnerServiceBase::~InnerServiceBase() = default;

void InnerServiceBase::SetStateTimer(bool start, int interval)
{
    if (!stateTimer)
        return;
    if (start) {
        stateTimer->start(interval);
    } else {
        stateTimer->stop();
        PacedSender::Instance().Cancel(liveReads);
    }
}

// The emitting lambdas are built here because QPrivateSignal is private to this class: the sender
// cannot raise these signals itself, so it receives one callback for a bare command and one for a
// command with a parameter.
void InnerServiceBase::QueueCommand(QObject *job, const QString &command, const QByteArray &param, int gapMs)
{
    PacedSender::Instance().QueueCommand(
        job, command, param, gapMs, [this](const QString &n) { emit PostWriteWithStr(n, QPrivateSignal()); },
        [this](const QString &n, const QByteArray &p) { emit PostWriteWithStrOneParam(n, p, QPrivateSignal()); });
}

void InnerServiceBase::ClearTrip()
{
    // As the content pages' clear trip: no "Clear trip" for a command that has no frame.
    const QString command = QStringLiteral("InitialClearTrip");
    if (!CommandSettings::Confirm(this, {command}))
        return;
    QueueCommand(this, command, QByteArray(), CommandGapMs); // never suffixed
    Seams::Information(this, tr("Clear"), tr("Clear trip"), QMessageBox::Ok);
}

void InnerServiceBase::ReadConfigData()
{
    QueueCommand(this, QStringLiteral("InitialReadConfigData"), QByteArray(), CommandGapMs);
}

// A code missing from the chosen table gets the unknown name, and the other two texts are emptied
// so that nothing from an earlier lookup lingers.
void InnerServiceBase::GetErrorText(int code, QString &name, QString &releasing, QString &handling)
{
    using namespace ServiceErrorTables;
    const ErrorText *row = nullptr;
    QString edition;
    if (ProductEdition(&edition)) {
        if (edition != QLatin1String("VELK"))
            return; // an edition without a table of its own explains nothing
        row = EditionError(code);
    } else {
        row = ControllerError(code);
    }
    if (!row) {
        name = QString::fromLatin1(UnknownName);
        releasing.clear();
        handling.clear();
        return;
    }
    name = QString::fromLatin1(row->name);
    releasing = QString::fromLatin1(row->releasing);
    handling = QString::fromLatin1(row->handling);
}

// Overwrites all three texts on every call, even for a bit without a row, so callers may reuse
// their strings here.
void InnerServiceBase::GetBMSErrorText(int bit, QString &name, QString &releasing, QString &handling)
{
    const ServiceErrorTables::ErrorText *row = ServiceErrorTables::BatteryFault(bit);
    name = QString::fromLatin1(row ? row->name : ServiceErrorTables::UnknownName);
    releasing.clear();
    handling.clear();
}

// Optional hooks do nothing by default, so a page overrides just those it supports.
void InnerServiceBase::SetControlAreaEnabled(bool) {}
void InnerServiceBase::SetBatteryGroup(bool) {}
void InnerServiceBase::ExportFaultLog() {}

QStringList InnerServiceBase::DecodeFaultRecord(QByteArray record) { return ServiceDecoding::FaultRecord(record); }

void InnerServiceBase::GetDongleFWByte(QByteArray) {}
void InnerServiceBase::GetUpdateFinishState(QByteArray) {}
void InnerServiceBase::CheckStateTimeout() {}
