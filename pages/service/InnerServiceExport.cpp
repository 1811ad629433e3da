// The battery fault event-log export, and the read of the battery's long serial number that names
// the workbook.
#include "InnerServiceNormal.h"

#include "InnerServiceForm.h"
#include "ServiceDecoding.h"

#include <QDebug>
#include <QLineEdit>
#include <QTimer>

namespace {
// The serial read stops once the field holds this many characters.
constexpr int SerialLength = 30;
constexpr int SerialTimeoutMs = 2000;
} // namespace

void InnerServiceNormal::RequestSerialPiece(int held)
{
    QByteArray param(8, '\0');
    param[0] = char(held & 0xFF);
    param[1] = char((held >> 8) & 0xFF);
    Send(QStringLiteral("InitialRDBMSFaultSN"), param);
    bmsSerialTimer->start(SerialTimeoutMs);
}

void InnerServiceNormal::BatterySerialPiece(const QByteArray &d, bool)
{
    bmsSerialTimer->stop();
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
    bmsSerialTimer->stop();
    qDebug() << "BMS SN Timeout";
    const int held = ui->line_batterySN->text().size();
    if (held < SerialLength)
        RequestSerialPiece(held);
}

void InnerServiceNormal::InitExportDialog() {}
void InnerServiceNormal::EventLogBtnClicked(bool) {}
void InnerServiceNormal::CheckFaultDataTimeout() {}
void InnerServiceNormal::FaultCountReply(const QByteArray &, bool) {}
void InnerServiceNormal::FaultRecordReply(const QByteArray &, bool) {}
void InnerServiceNormal::ExportFaultLog() {}
