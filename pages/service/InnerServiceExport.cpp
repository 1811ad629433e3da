// The battery fault event-log export, and the read of the battery's long serial number that names
// the workbook.
#include "InnerServiceNormal.h"

#include "ByteHelpers.h"
#include "FaultLogWriter.h"
#include "FaultWorkbook.h"
#include "Frames.h"
#include "HandleExportDialog.h"
#include "InnerServiceForm.h"
#include "PacedSender.h"
#include "RunningJobs.h"
#include "Seams.h"
#include "ServiceDecoding.h"

#include <QDir>
#include <QLineEdit>
#include <QTimer>

namespace {
// The serial read stops once the field holds this many characters.
constexpr int SerialLength = 30;
constexpr int SerialTimeoutMs = 2000;
// The gap after each batch request.
constexpr int BatchGapMs = 50;
} // namespace

const QString InnerServiceNormal::ExportJob = QStringLiteral("Event log export");

void InnerServiceNormal::ExportEnded() { RunningJobs::Instance().Done(this, ExportJob); }

// --- battery serial pieces ----------------------------------------------------------------------

void InnerServiceNormal::RequestSerialPiece(int held)
{
    QByteArray param(8, '\0');
    param[0] = char(held & 0xFF);
    param[1] = char((held >> 8) & 0xFF);
    Send(batteryReads, QStringLiteral("InitialRDBMSFaultSN"), param);
    bmsSerialTimer->StartWhenSent(SerialTimeoutMs);
}

void InnerServiceNormal::BatterySerialPiece(const QByteArray &d, bool)
{
    bmsSerialTimer->Stop();
    QString text = ui->line_batterySN->text();
    // Three pieces of eight characters, then one of six.
    text += ServiceDecoding::Characters(d, 0, text.size() < 24 ? 7 : 5);
    ui->line_batterySN->setText(text);
    ui->line_batterySN->home(false); // a serial longer than the field shows its beginning
    if (text.size() < SerialLength)
        RequestSerialPiece(text.size());
}

void InnerServiceNormal::CheckBMSFaultSNTimeout()
{
    bmsSerialTimer->Stop();
    WriteDebugLog(1, QStringLiteral("BMS SN Timeout"));
    const int held = ui->line_batterySN->text().size();
    if (held < SerialLength)
        RequestSerialPiece(held);
}

// --- fault records ------------------------------------------------------------------------------

void InnerServiceNormal::InitExportDialog()
{
    exportDialog = new HandleExportDialog(this);
    connect(this, &InnerServiceBase::PostFaultNumber, exportDialog, &HandleExportDialog::GetFaultNumber);
    connect(this, &InnerServiceBase::PostCurrentFaultIndex, exportDialog, &HandleExportDialog::GetCurrentFaultIndex);
    connect(this, &InnerServiceBase::PostCurrentFaultState, exportDialog, &HandleExportDialog::GetCurrentState);
}

void InnerServiceNormal::EventLogBtnClicked(bool)
{
    // The chain: firmware (only a version ending in "C" keeps a log), serial and date (they name
    // the workbook), the record count, the records.
    faultExportPending = true;
    RunningJobs::Instance().Begin(this, ExportJob, RunningJobs::Kind::Plain, [this] { EndBatteryReads(false); });
    Send(batteryReads, QStringLiteral("InitialRDBatteryFW"), {}, CommandGapMs);
}

void InnerServiceNormal::RequestFaultBatch(quint32 firstIndex)
{
    QByteArray param(8, '\0');
    for (int i = 0; i < 4; ++i)
        param[i] = char(firstIndex >> (8 * i));
    WriteDebugLog(1, ByteArrayToHexString(param, true));
    Send(batteryReads, QStringLiteral("InitialRDBMSFaultCmd"), param, BatchGapMs);
}

void InnerServiceNormal::CarryFaultStep(const FaultLogRetrieval::Step &step)
{
    if (step.progress >= 0)
        emit PostCurrentFaultIndex(step.progress);
    for (quint32 index : step.requests)
        RequestFaultBatch(index);
    if (step.startTimer)
        faultDataTimer->StartWhenSent(recordWaitMs);
}

void InnerServiceNormal::FaultCountReply(const QByteArray &d, bool)
{
    const qint32 count = qint32(Frames::ReadLittleEndian32(d, 0));
    WriteDebugLog(1, QStringLiteral("BMS Fault Num: %1").arg(count));
    faultDataTimer->Stop();
    ++exportRun;
    const FaultLogRetrieval::Step step = faultLog.Start(count);
    switch (step.end) {
    case FaultLogRetrieval::End::BadCount:
        ExportEnded();
        exportDialog->reject();
        Seams::Warning(this, QStringLiteral("Issue"), QStringLiteral("Invalid fault record count: %1").arg(count));
        return;
    case FaultLogRetrieval::End::NoData:
        ExportEnded();
        exportDialog->reject();
        Seams::Information(this, QStringLiteral("Issue"), QStringLiteral("No Data"));
        return;
    default:
        break;
    }
    emit PostFaultNumber(count);
    emit PostCurrentFaultIndex(0);
    emit PostCurrentFaultState(QStringLiteral("Handle Export!"));
    CarryFaultStep(step);
    // Modal for the user, but without an event loop of its own: the records and time-outs that
    // carry the retrieval arrive through the program's loop (the records of the first batch once
    // its gap has passed).
    exportDialog->open();
}

void InnerServiceNormal::FaultRecordReply(const QByteArray &d, bool)
{
    const FaultLogRetrieval::Step step = faultLog.Record(d);
    if (step.end == FaultLogRetrieval::End::Ignored)
        return;
    faultDataTimer->Stop();
    if (DebugLogWanted(1))
        WriteDebugLog(1, QStringLiteral("%1 : %2 Data: %3")
                             .arg(faultLog.Count())
                             .arg(faultLog.Records().size())
                             .arg(ByteArrayToHexString(d, true)));
    if (step.end == FaultLogRetrieval::End::Export) {
        emit PostCurrentFaultIndex(step.progress);
        emit PostCurrentFaultState(QStringLiteral("Export data!"));
        exportDialog->repaint();
        ExportFaultLog();
        return;
    }
    CarryFaultStep(step);
}

void InnerServiceNormal::CheckFaultDataTimeout()
{
    faultDataTimer->Stop();
    const FaultLogRetrieval::Step step = faultLog.Timeout();
    if (step.end == FaultLogRetrieval::End::Ignored)
        return;
    if (step.end == FaultLogRetrieval::End::Timeout) {
        ExportEnded();
        exportDialog->reject();
        Seams::Warning(this, QStringLiteral("Issue"), QStringLiteral("Timeout!"));
        return;
    }
    WriteDebugLog(1, QStringLiteral("BMS Fault Time out"));
    CarryFaultStep(step);
}

// --- leaving the page ----------------------------------------------------------------------------

void InnerServiceNormal::EndBatteryReads(bool tell)
{
    ExportEnded();
    PacedSender::Instance().Cancel(batteryReads);
    if (bmsSerialTimer)
        bmsSerialTimer->Stop();
    // An export asked for but not yet under way must not go on from a later battery answer.
    faultExportPending = false;
    if (faultDataTimer)
        faultDataTimer->Stop();
    if (!faultLog.Active())
        return;
    faultLog.Cancel();
    exportDialog->reject();
    // The connection's end is told of by the window, with the other jobs it cut short.
    if (!tell)
        return;
    // Told once the host has finished leaving: a box here would run its own event loop in the middle
    // of a page change or a connection state change.
    QTimer::singleShot(0, this, [this] {
        Seams::Warning(this, QStringLiteral("Issue"),
                       QStringLiteral("Export stopped: the service page was left before every fault record had arrived."));
    });
}

// --- workbook -----------------------------------------------------------------------------------

void InnerServiceNormal::ExportFaultLog()
{
    const QString folder = QDir::currentPath() + QStringLiteral("/Fault");
    const QString path = folder + QLatin1Char('/')
                         + FaultWorkbook::FileName(ui->line_batterySN->text(), ui->line_batteryProduction->text());
    WriteDebugLog(1, QStringLiteral("Path: %1").arg(QDir::toNativeSeparators(path)));
    // Decoded and written on a thread of its own; the dialog shows "Export data!" meanwhile. The
    // device has given every record: the connection's end no longer concerns the export.
    ExportEnded();
    const int run = exportRun;
    faultLogWriter->Start(path, faultLog.Records(),
                          [this, run](bool saved, const QString &error) { FaultLogWritten(run, saved, error); });
}

void InnerServiceNormal::FaultLogWritten(int run, bool saved, const QString &error)
{
    if (!saved)
        WriteDebugLog(1, QStringLiteral("Export failed: %1").arg(error));
    // A retrieval started since owns the dialog.
    if (run == exportRun)
        exportDialog->reject();
    if (saved)
        Seams::Information(this, QStringLiteral("Export"), QStringLiteral("Export success!"));
    else
        Seams::Warning(this, QStringLiteral("Issue"), QStringLiteral("Export failed!"));
}
