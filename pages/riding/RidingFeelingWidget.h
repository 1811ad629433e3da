#pragma once
// The "Riding feeling" page: groups C1 (torque signal), C2 (riding), C3 (throttle), C4 (brake) and
// C5 (voltage regulation). It reads and writes them by command name, follows the controller's sensor
// support (a missing sensor's group reads "not support"), keeps the edits, range sliders, plain
// sliders and charts in step, and fills or applies section "C" of the configuration file.
//
// Commands go out through the paced sender, 10 ms apart (100 ms after the sensor query of a group
// read). Replies that arrive while it still sends are kept and handled in arrival order once the
// sequence has gone out (HoldReply); the absorption of one torque-limit answer per full read and the
// sensor-support rules rely on that order.

#include "BaseContentWidgets.h"
#include "RidingTables.h"

#include <QJsonObject>

namespace Ui { class RidingFeelingWidget; }
class QLineEdit;
class QPushButton;
class QSlider;

class RidingFeelingWidget : public BaseContentWidgets
{
    Q_OBJECT
public:
    explicit RidingFeelingWidget(QWidget *parent = nullptr);
    ~RidingFeelingWidget() override;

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

    // Shows or hides the brake group (C4); called by AnimationContent::SetOptionalWidgetsVisible.
    virtual void SetBrakeGroupVisible(bool visible);

    // Group writers: encode and send the group's write commands (no validation).
    void WriteTorqueGroup();
    void WriteRidingGroup();
    void WriteThrottleGroup();
    void WriteBrakeGroup();
    void WriteVoltageGroup();

    // Group enablers: a supported group's edits are emptied and editable; an unsupported group's read
    // "not support" and are read-only.
    void EnableTorqueGroups(bool supported);
    void EnableThrottleGroup(bool supported);
    void EnableBrakeGroup(bool supported);

    // The form, for tests and screenshots.
    Ui::RidingFeelingWidget *Form() const { return ui; }

    // The state flags, for tests.
    bool IsLoaded() const { return loaded; }
    bool IsReadPending() const { return readPending; }
    bool IsThrottleDisabled() const { return throttleDisabled; }
    bool IsTorqueDisabled() const { return torqueDisabled; }
    bool IsBrakeDisabled() const { return brakeDisabled; }
    bool IsSkippingNextTSLimit() const { return skipNextTSLimit; }

public slots:
    void GetResoveByte(QByteArray byte) override;

    void TorqueReadClicked(bool checked = false);
    void TorqueWriteClicked(bool checked = false);
    void RidingReadClicked(bool checked = false);
    void RidingWriteClicked(bool checked = false);
    void ThrottleReadClicked(bool checked = false);
    void ThrottleWriteClicked(bool checked = false);
    void BrakeLReadClicked(bool checked = false);
    void BrakeLWriteClicked(bool checked = false);
    void VoltageReadBtnClicked(bool checked = false);
    void VoltageWriteBtnClicked(bool checked = false);

    // Range-slider handles to edits, one set per sensor group (C1, C3, C4).
    void GetSlider1ValueChanged(float value);
    void GetSlider2ValueChanged(float value);
    void GetSlider3ValueChanged(float value);
    void GetSlider4ValueChanged(float value);
    void GetTHSlider1ValueChanged(float value);
    void GetTHSlider2ValueChanged(float value);
    void GetTHSlider3ValueChanged(float value);
    void GetTHSlider4ValueChanged(float value);
    void GetTHSliderL1ValueChanged(float value);
    void GetTHSliderL2ValueChanged(float value);
    void GetTHSliderL3ValueChanged(float value);
    void GetTHSliderL4ValueChanged(float value);

    // Plain sliders and charts to edits, and edits back to sliders.
    void GetTorqueFilterChartSliderChanged(double value);
    void GetTorqueFilterEditChanged(QString str);
    void GetRigingDivisorValueChanged(int value);
    void GetThrottleDivisorValueChanged(int value);
    void DivisorSliderTextChanged(QString str);
    void ThrottleDivisorSliderTextChanged(QString str);
    void GetFadeValueChanged(int value);
    void GetFadeValueTextChanged(QString str);
    void GetSwitchValueChanged(int value);
    void GetSwitchValueTextChanged(QString str);
    void VoltagePoint2EditChanged(QString str);

private:
    struct GroupUi {
        Riding::Group group;
        QWidget *container;
        QPushButton *writeButton;
        const char *errorText;
    };
    const GroupUi &GroupOf(Riding::Group group) const;

    LineEditLimit *Edit(Riding::EditOf edit) const;
    RangeSlider *Slider(Riding::SliderOf slider) const;

    void ReadGroup(Riding::Group group);
    // Validates the group as its Write button does; shows nothing.
    bool GroupValid(Riding::Group group);
    void WriteGroupClicked(Riding::Group group);
    // Sends the group's commands whose edits hold numbers; false (nothing sent) when a write guard
    // setting is missing, which has then been named to the user.
    bool SendGroupWrites(Riding::Group group);
    bool GuardsPresent(const QList<Riding::Group> &groups);

    // Direct QLineEdit children of a group container.
    QList<QLineEdit *> EditsOf(QWidget *container) const;
    static void MarkUnsupported(QLineEdit *edit);
    static void MarkSupported(QLineEdit *edit);
    // C3 or C4 as the controller's sensor support has it: its edits, its Write button (disabled
    // when unsupported) and its range slider.
    void EnableSensorGroup(Riding::Group group, bool supported);

    // Replies.
    void ApplySensorInputs(const QByteArray &data);
    void DecodeMarker(const Riding::SignalGroup &group, const QByteArray &data);
    void DecodeLimit(const Riding::SignalGroup &group, const QByteArray &data);
    void DecodeGain(const Riding::SignalGroup &group, const QByteArray &data);
    void DecodeFilter(const QByteArray &data);
    void DecodeRidingFade(const QByteArray &data);
    void DecodeThrottleDivisor(const QByteArray &data);
    void DecodeVoltage(const QByteArray &data);
    // The offset and full-range edits and handles 3 and 4 of a group: shown with their values, or
    // "not support" with the handles hidden.
    void ShowWindow(const Riding::SignalGroup &group, float marker, double offset, const QString &offsetText, double full,
                    const QString &fullText);
    void ShowWindowUnsupported(const Riding::SignalGroup &group);

    // Coupling.
    void HandleToEdit(Riding::Group group, int handle, float value);
    // A complete text of `length` characters (such as 1.0200 or 2.50) moves the slider to the
    // value x scale; partial typing does not.
    void TextToSlider(const QString &str, int length, double scale, QSlider *slider);
    void DivisorValueToEdit(int value, QLineEdit *edit);

    // Section "C".
    QJsonObject BuildSection() const;
    void ApplySection(const QJsonObject &section);
    void ApplySignalObject(const Riding::SignalGroup &group, const QJsonObject &object);
    void ApplyFilterRatio(const QString &text);

    Ui::RidingFeelingWidget *ui;
    QList<GroupUi> groups;
    bool initialised = false;

    bool throttleDisabled = false;
    bool torqueDisabled = false;
    bool brakeDisabled = false;
    bool torqueReadPending = false;
    bool ridingReadPending = false;
    bool throttleReadPending = false;
    bool brakeReadPending = false;
    bool skipNextTSLimit = false;
};
