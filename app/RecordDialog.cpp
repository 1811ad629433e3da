/*
 * Shows record replies as decimal numbers in the dialog's line edits. A reply's identifier selects
 * a table row, and the row names the edits that take its values. InitWidget must run first: until
 * it has filled the hash, lookups give null and replies leave no trace.
 */
#include "RecordDialog.h"
#include "ui_RecordDialog.h"

#include "ReplyRecord.h"
#include "TorvaneResources.h"

#include <QLineEdit>

namespace {
// Each reply carries up to four unsigned 16-bit little-endian values, d0-d1 to d6-d7; a row names
// the field of each (by its object name), or nothing where the value is not used. The second
// controller's twin identifier (+0x1000) fills the same fields.
struct RecordRow {
    quint32 id;
    const char *field[4];
};
const RecordRow RecordRows[] = {
    {0x190, {"maxBatteryCurrentLabel", "maxBatteryVoltageLabe", "maxTorqueInutLabel", "MaxSpeedLabel"}},
    {0x191, {"maxControllerTLabel", "maxMotorTLabel", "maxMosfetTLabel", "maxCrankRPMLabel"}},
    {0x196, {"ECFrontLight", "ECBatteryOverCurrentLabel", "ECPhaseCurrentOveLabel", "ECOverVoltageLabel"}},
    {0x197, {"ECHallErrorLabel", "ECTurnblockLabel", "ECTSOverLimitLabel", "ECTSUnderLimitLabel"}},
    {0x198, {"ECMosfetOverTemperatureLabel", "ECMotorOverTemperatureLabel", "ECRearLight", nullptr}},
};

// The order has no effect, as the names end up in a hash. A field named in RecordRows but absent
// here would never be filled.
const char *const FieldOrder[] = {
    "maxBatteryCurrentLabel", "maxBatteryVoltageLabe", "maxTorqueInutLabel", "MaxSpeedLabel",
    "maxControllerTLabel", "maxMotorTLabel", "maxMosfetTLabel", "maxCrankRPMLabel",
    "ECBatteryOverCurrentLabel", "ECPhaseCurrentOveLabel", "ECOverVoltageLabel", "ECHallErrorLabel",
    "ECTurnblockLabel", "ECTSOverLimitLabel", "ECTSUnderLimitLabel", "ECMosfetOverTemperatureLabel",
    "ECMotorOverTemperatureLabel", "ECFrontLight", "ECRearLight",
};
} // namespace

RecordDialog::RecordDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::RecordDialog)
{
    TorvaneInitResources();
    ui->setupUi(this);
}

RecordDialog::~RecordDialog() { delete ui; }

void RecordDialog::InitWidget()
{
    fields.clear();
    for (const char *name : FieldOrder)
        fields.insert(QLatin1String(name), findChild<QLineEdit *>(QLatin1String(name)));
}

void RecordDialog::GetResultByte(QByteArray byte)
{
    // The loop below indexes d up to d[7] with no check of its own, so it depends on this one.
    if (!ReplyRecord::HasLength(byte, ReplyRecord::MainWindowLength))
        return;
    const quint32 id = ReplyRecord::MainWindowIdentifier(byte);
    const QByteArray d = ReplyRecord::MainWindowData(byte);
    for (const RecordRow &row : RecordRows) {
        if (!ReplyRecord::IsEither(id, row.id))
            continue;
        for (int k = 0; k < 4; ++k) {
            if (!row.field[k])
                continue;
            // The quint8 casts keep bytes from 0x80 up from turning negative where char is signed.
            // Bytes 2C 01 give 44 + 256 * 1 = 300.
            const uint value = quint8(d[2 * k]) + 256u * quint8(d[2 * k + 1]);
            if (QLineEdit *field = fields.value(QLatin1String(row.field[k])))
                field->setText(QString::number(value));
        }
        // The row identifiers are distinct, so no later row could match.
        return;
    }
}
