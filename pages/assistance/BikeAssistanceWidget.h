#pragma once
// BikeAssistanceWidget: the "Bike assistance" page. Four groups of controller parameters, each read,
// checked and written on its own or with the window's "Read all" / "Write all":
//   B1 assistance modes (phase current and speed limit of modes 1 to 5; the modes' assist curves
//      travel in a cache from the controller's answer or a file to the write),
//   B2 torque tune (the assist-curve editor mode6Widget),
//   B3 regeneration, B4 remaining-range data.
// Whether the controller supports B2, B3 and B4 is asked when the page is entered while not loaded;
// after "Read all" only the first support answer is applied. The data of the page (answers, reads,
// limits, payloads, JSON keys) are the tables of AssistanceTables.
//
// Commands go out through the paced sender, 10 ms apart. Replies that arrive while it still sends
// are kept and handled in arrival order once the sequence has gone out (HoldReply): the support
// rule relies on that order.

#include "AssistanceTables.h"
#include "BaseContentWidgets.h"

#include <QByteArray>
#include <QList>
#include <QString>

class LineEditLimit;
class QPushButton;
class UnitAssistance;
namespace Ui { class BikeAssistanceWidget; }

class BikeAssistanceWidget : public BaseContentWidgets
{
    Q_OBJECT
public:
    explicit BikeAssistanceWidget(QWidget *parent = nullptr);
    ~BikeAssistanceWidget() override;

    void InitPage() override;
    void ResetPage() override;
    void SetDongle(BaseDongle *dongle) override;
    void EnterPage() override;
    void LeavePage() override;
    void GetConfigData(ConfigHandOver *window, const QString &text) override;
    void SetConfigData(const QString &text) override;
    void WriteAllGroups() override;
    void ReadAllGroups() override;
    bool CheckAllGroups() override;

    bool eventFilter(QObject *watched, QEvent *event) override;

public slots:
    void GetResoveByte(QByteArray byte) override;

    void AssistanceReadBtnClicked(bool isClicked);
    void AssistanceWriteBtnClicked(bool isClicked);
    void RegenReadBtn(bool isClicked);
    void RegenWriteBtn(bool isClicked);
    void RemainingReadBtn(bool isClicked);
    void RemainingWriteBtn(bool isClicked);

    void GetUnitAssistanceTorqueRead();
    void GetUnitTorqueWrite(QByteArray data1, QByteArray data2);

signals:
    void PostSpeedLimit(double limit);
    void PostTorqueTuneByte(QByteArray byte);

private:
    void ApplyRegenerationSupport(bool supported);
    void ApplyRemainingSupport(bool supported);
    // A group's edits enabled and emptied when supported; otherwise disabled, plain and showing
    // "not support", with the group's write button disabled.
    void ApplyGroupSupport(const QStringList &editNames, QPushButton *writeButton, bool supported);
    void ApplySupport(const QByteArray &data, int reply);
    void ApplyRegenerationRatioRule();
    void WriteAssistanceGroup();
    void WriteRegenerationGroup();
    void WriteRemainingGroup();
    // Sends each frame with its guard, 10 ms apart.
    void SendFrames(const QVector<AssistanceTables::WriteFrame> &frames);
    QList<UnitAssistance *> GetUnitAssistances() const;

    void SendAll(const QStringList &commands);
    LineEditLimit *Edit(const QString &objectName) const;
    QString EditText(const QString &objectName) const;
    // The current edits' range from a maximum phase current in amperes.
    void LimitRegenerationCurrents(double maxCurrent);
    // Modes whose cache entry cannot give a basic-mode frame ("2, 4"); empty when all can.
    QString ModesWithoutCache() const;
    // The checks before a write, each with its warning box: values, mode cache, installation
    // settings. False when something is wrong and nothing may be sent.
    bool ConfirmModeCache();
    bool ConfirmGuards(const QList<const char *> &keys);
    bool AllGroupsValid() const;

    Ui::BikeAssistanceWidget *ui;
    QByteArray basicModeSettingBytes[5];
    QString maxPhaseCurrent;
    bool initialised = false;
    // The last verdicts applied; a group the controller reported unsupported is not written.
    bool torqueSupported = true;
    bool regenerationSupported = true;
    bool remainingSupported = true;
};
