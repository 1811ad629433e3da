#pragma once
// InnerServiceNormal: the normal inner service page (first controller, master battery, display).
// It decodes the service replies into its form, explains active errors, polls the live values whose
// log boxes are checked, and carries the page's controls and the battery fault-log export.
//
// Its commands go out through the paced sender in three jobs: the live-value reads (the base's),
// the battery reads (the fault-log export and the serial read), which leaving or resetting the
// page drops, and the technician's own commands (assistance, no-load test, jump), owned by the page
// itself, which go out whole whatever happens to the page; only the end of the connection drops
// them.
//
// The dual-controller page (InnerServiceBravik) is this page talking to the second set of devices:
// it passes a Variant with its own form, name, reply identifiers and command suffix, and overrides
// only what switches its areas on and off. The bodies are shared, never copied.

#include "FaultLogRetrieval.h"
#include "InnerServiceBase.h"
#include "AnswerWait.h"
#include "PacedSender.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>

class BaseUnitConvert;
class FaultLogWriter;
class HandleExportDialog;
class QCheckBox;
class QLineEdit;
class QUrl;

namespace Ui { class InnerServiceForm; }

class InnerServiceNormal : public InnerServiceBase
{
    Q_OBJECT
public:
    explicit InnerServiceNormal(QWidget *parent = nullptr);
    ~InnerServiceNormal() override;

    void InitWidget() override;
    void ClearView() override;
    void SetJumpButtonVisible(bool visible) override;
    void GetResoveByteFull(QByteArray byte, QByteArray fullbyte) override;
    void SetBatteryGroup(bool dualBms) override;
    void ExportFaultLog() override;
    // Ends the battery's serial read and a fault-log export under way (which says so, unless tell
    // is false: the connection's end is told of by the window), timers and commands still queued
    // included, so that nothing of them is sent once the host has left or reset the page, or the
    // connection has ended. A workbook being written is finished and reported: its records are all in.
    void EndBatteryReads(bool tell = true);

    // What RPM recording has collected and not yet saved.
    QString RpmRecordText() const { return rpmRecordText; }

    // The suffix this page appends to the names of the commands it sends itself.
    QString CommandSuffix() const { return variant.commandSuffix; }
    // The reply identifier this page decodes for a normal-page identifier; 0 when it has none.
    quint32 ReplyIdentifier(quint32 normalId) const;

    // How long an export waits for the next record before it asks for the batch again, from when
    // the request has gone out with its gap.
    static constexpr int RecordWaitMs = 100;
    // For tests that count the requests: a longer wait, so that a loaded machine's late answer is
    // not asked for again.
    void SetRecordWaitMs(int ms) { recordWaitMs = ms; }

public slots:
    void GetResoveByte(QByteArray byte) override;
    void EmailButtonClicked(bool check);
    void PlusAssistanceClicked(bool check);
    void MinusAssistanceClicked(bool check);
    void ADCCheckBoxChecked(bool isCheck);
    void LeftUnitChangClicked(bool checked);
    void RightUnitChangClicked(bool checked);
    void JumpToQUVEClicked(bool isclicked);
    void StartSaveRPMClicked(bool isClicked);
    void ChangeAllCheckClicked(bool check);
    void ChangeNoLoadRPMTestClicked(bool check);
    void EventLogBtnClicked(bool check);
    void CheckFaultDataTimeout();
    void CheckBMSFaultSNTimeout();
    void CheckStateTimeout() override;

protected:
    // What tells the two inner pages apart.
    struct Variant {
        QString pageName;
        QString commandSuffix;          // "" or "-BRAVIK"
        bool secondIdentifiers;         // replies of the second controller and the extension battery
        bool batterySerialPieces;       // reads the battery's long serial number piece by piece
        QString batteryErrorPrefix;     // "#B" or "#EB"
        bool explainOnlyWhileEnabled;   // controller explanations only while the error box is enabled
    };

    InnerServiceNormal(const Variant &variant, Ui::InnerServiceForm *form, QWidget *parent);

    // Sends a command of this page, the name with the page's suffix, as a step of job in the paced
    // sender followed by gapMs.
    void Send(QObject *job, const QString &command, const QByteArray &param = QByteArray(),
              int gapMs = PacedSender::NoGap);

    Ui::InnerServiceForm *ui;
    Variant variant;

    BaseUnitConvert *unitConverter = nullptr;
    QSet<int> shownErrorCodes;
    QByteArray lastMcErrorFrame;
    QList<QCheckBox *> logChecks;
    bool rpmRecording = false;
    QString rpmRecordText;
    bool faultExportPending = false;
    // The fault-record read: records held, announced count, retries (see FaultLogRetrieval).
    FaultLogRetrieval faultLog;
    // The waits for the next fault record and the next serial piece: each counts from when its
    // request has gone out with its gap, and runs out behind the answers that came before it.
    AnswerWait *faultDataTimer = nullptr;
    int recordWaitMs = RecordWaitMs;
    AnswerWait *bmsSerialTimer = nullptr;
    HandleExportDialog *exportDialog = nullptr;
    // The job of the battery reads in the paced sender.
    QObject *batteryReads = nullptr;
    // Counts the retrievals: a workbook written for an earlier one leaves the dialog alone.
    int exportRun = 0;
    FaultLogWriter *faultLogWriter = nullptr;

private:
    using Handler = void (InnerServiceNormal::*)(const QByteArray &d, bool valid);
    struct ReplyRow {
        quint32 id;       // normal-page identifier
        Handler handler;
    };
    static const QList<ReplyRow> &ReplyRows();

    // The export's name among the program's running jobs, and its end there (the device has no
    // more part in it).
    static const QString ExportJob;
    void ExportEnded();
    // The no-load test is on: the motor turns until it is switched off.
    static const QString NoLoadJob;
    void NoLoadEnded(bool cut);

    // Live-value timer rows resolved to this page's widgets.
    struct LiveRow {
        QList<QLineEdit *> fields;
        QList<QCheckBox *> checks;
        QString command;
    };

    void BuildReplyTable();
    void InitExportDialog();
    // Asks the battery for the serial characters after the first `held`.
    void RequestSerialPiece(int held);
    // Carries out a step of the fault-record read: batch requests, the record timer, progress.
    void CarryFaultStep(const FaultLogRetrieval::Step &step);
    void RequestFaultBatch(quint32 firstIndex);
    // The end of a workbook written for retrieval run.
    void FaultLogWritten(int run, bool saved, const QString &error);
    void SendAssistanceLevel(int step);
    void ReplaceUnitConverter(BaseUnitConvert *next);
    void SendNoLoadTest(const QByteArray &iqParameter);
    // The report's mailto address: no address before the query; to, subject, empty body.
    static QUrl ReportUrl(const QString &recipient);
    static bool IsLogged(const QCheckBox *check);
    // A logged line shows its text only when the answer is valid for display; else it is emptied.
    static void ShowLogged(QLineEdit *field, const QCheckBox *check, bool valid, const QString &text);
    void WriteErrorLine();
    void ShowMotorSerial();

    // Reply handlers, one per answer.
    void IgnoreReply(const QByteArray &d, bool valid);
    void ShowSystemVersion(const QByteArray &d, bool valid);
    void ShowBrakeRight(const QByteArray &d, bool valid);
    void ShowBrakeLeft(const QByteArray &d, bool valid);
    void ShowSpeedFrame(const QByteArray &d, bool valid);
    void ShowPower(const QByteArray &d, bool valid);
    void ShowMotorRpm(const QByteArray &d, bool valid);
    void ShowCadence(const QByteArray &d, bool valid);
    void ShowTemperatures(const QByteArray &d, bool valid);
    void ShowMcuTemperature(const QByteArray &d, bool valid);
    void ShowMotorFirmware(const QByteArray &d, bool valid);
    void ShowMotorSerialFirst(const QByteArray &d, bool valid);
    void ShowMotorSerialSecond(const QByteArray &d, bool valid);
    void FaultCountReply(const QByteArray &d, bool valid);
    void FaultSerialDebugReply(const QByteArray &d, bool valid);
    void FaultRecordReply(const QByteArray &d, bool valid);
    void BatterySerialPiece(const QByteArray &d, bool valid);
    void ShowBatterySerialAndProduction(const QByteArray &d, bool valid);
    void ShowBatteryFirmware(const QByteArray &d, bool valid);
    void ShowStateOfCharge(const QByteArray &d, bool valid);
    void ShowStateOfHealth(const QByteArray &d, bool valid);
    void ShowCycleCount(const QByteArray &d, bool valid);
    void ShowMotorProduction(const QByteArray &d, bool valid);
    void ShowInputVoltages(const QByteArray &d, bool valid);
    void ShowTorquePercentage(const QByteArray &d, bool valid);
    void ShowThrottlePercentage(const QByteArray &d, bool valid);
    void ShowControllerErrors(const QByteArray &d, bool valid);
    void ShowBatteryErrors(const QByteArray &d, bool valid);
    void ShowDisplayVersion(const QByteArray &d, bool valid);
    void ShowDisplaySerial(const QByteArray &d, bool valid);

    QHash<quint32, Handler> replies;
    QList<LiveRow> liveRows;
    // The controller serial's two halves as they arrived.
    QString motorSerialFirst;
    QString motorSerialSecond;
};
