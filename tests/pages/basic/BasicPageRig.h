#pragma once
// The basic-settings page on its own, as the tests drive it: the test installation (guards: general
// 71, motor 72), the page after InitPage, every command it sends recorded with its parameter, the
// pauses recorded instead of slept, and the message boxes recorded and answered.

#include "BasicSettingWidget.h"
#include "DialogScripts.h"
#include "InstallationFile.h"
#include "ReplyRecord.h"
#include "Seams.h"
#include "TempWorkDir.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>

namespace basictest {

inline QByteArray Hex(const QString &text) { return QByteArray::fromHex(text.toLatin1()); }
inline QString HexOf(const QByteArray &bytes) { return QString::fromLatin1(bytes.toHex(' ').toUpper()); }

struct PageRig {
    testsupport::TempWorkDir wd;
    testsupport::BoxRecorder boxes; // confirmations are answered Ok unless a test queues another answer
    BasicSettingWidget page;
    QStringList sent; // "Name" or "Name HEX"
    QList<int> pauses;

    explicit PageRig(const QStringList &settings = testsupport::AllSettings(), bool init = true)
    {
        testsupport::LoadSettings(wd.filePath("torvane.ini"), settings);
        boxes.SetDefaultAnswer(QMessageBox::Ok);
        Seams::SetPauseFunction([this](int ms) { pauses << ms; });
        Seams::SetSoundPlayer([](const QString &) {});
        QObject::connect(&page, &BaseContentWidgets::PostWriteWithStr, [this](QString n) { sent << n; });
        QObject::connect(&page, &BaseContentWidgets::PostWriteWithStrOneParam,
                         [this](QString n, QByteArray p) { sent << n + ' ' + HexOf(p); });
        if (init)
            page.InitPage();
    }
    ~PageRig()
    {
        Seams::SetPauseFunction(nullptr);
        Seams::SetSoundPlayer(nullptr);
    }

    template <typename T> T *find(const QString &name) const
    {
        T *w = page.findChild<T *>(name);
        if (!w)
            qWarning("no widget %s", qPrintable(name));
        return w;
    }
    QLineEdit *edit(const QString &name) const { return find<QLineEdit>(name); }
    QRadioButton *radio(const QString &name) const { return find<QRadioButton>(name); }
    QPushButton *button(const QString &name) const { return find<QPushButton>(name); }
    QString text(const QString &name) const { return edit(name)->text(); }
    bool red(const QString &name) const
    {
        return edit(name)->styleSheet() == QLatin1String("background-color: rgb(255, 0, 0)");
    }

    // Applies "edit=text", "radio" (checked), "check+" / "check-" (the assistance check box clicked
    // into that state).
    void apply(const QStringList &settings)
    {
        for (const QString &s : settings) {
            const int eq = s.indexOf('=');
            if (eq > 0) {
                edit(s.left(eq))->setText(s.mid(eq + 1));
            } else if (s == QLatin1String("check+") || s == QLatin1String("check-")) {
                auto *box = find<QCheckBox>("bike_AssistanceDefaultCheck");
                if (box->isChecked() != (s == QLatin1String("check+")))
                    box->click();
            } else {
                radio(s)->setChecked(true);
            }
        }
    }

    void feed(quint32 id, const QByteArray &data) { page.GetResoveByte(ReplyRecord::Make(id, data)); }
    QString status() const { return find<QTextEdit>("autolearn_status_text")->toPlainText(); }
    QStringList titles() const { return boxes.Titles(); }
};

// The intervals of the page's running timers, in ascending order.
inline QList<int> RunningTimers(const BasicSettingWidget &page)
{
    QList<int> intervals;
    for (QTimer *t : page.findChildren<QTimer *>())
        if (t->isActive())
            intervals << t->interval();
    std::sort(intervals.begin(), intervals.end());
    return intervals;
}

// The first expectation the page does not meet, or an empty text. Expectations: "name=text" (an
// edit's text), "name:red" / "name:plain", "name:on" / "name:off" (enabled), "name~tip" (tool tip),
// "name" (a radio that is checked), "!name" (one that is not), "check" / "!check" (the assistance box),
// "writes:on" / "writes:off" (the six group Write buttons).
inline QString Mismatch(const PageRig &rig, const QStringList &expected)
{
    static const char *const writes[] = {"bike_write_Btn", "motor_write_Btn", "voltage_write_Btn",
                                         "tem_write_Btn", "out_write_btn", "snr_write_Btn"};
    for (const QString &e : expected) {
        const int eq = e.indexOf('=');
        const int colon = e.indexOf(':');
        const int tilde = e.indexOf('~');
        bool ok = true;
        QString shown;
        if (e == "writes:on" || e == "writes:off") {
            for (const char *w : writes)
                ok = ok && rig.button(w)->isEnabled() == (e == "writes:on");
        } else if (eq > 0) {
            shown = rig.text(e.left(eq));
            ok = shown == e.mid(eq + 1);
        } else if (tilde > 0) {
            shown = rig.edit(e.left(tilde))->toolTip();
            ok = shown == e.mid(tilde + 1);
        } else if (colon > 0) {
            const QString name = e.left(colon);
            const QString what = e.mid(colon + 1);
            if (what == "red" || what == "plain")
                ok = rig.red(name) == (what == "red");
            else
                ok = rig.edit(name)->isEnabled() == (what == "on");
        } else if (e == "check" || e == "!check") {
            ok = rig.find<QCheckBox>("bike_AssistanceDefaultCheck")->isChecked() == (e == "check");
        } else if (e.startsWith('!')) {
            ok = !rig.radio(e.mid(1))->isChecked();
        } else {
            ok = rig.radio(e)->isChecked();
        }
        if (!ok)
            return shown.isNull() ? e : e + " (shown: \"" + shown + "\")";
    }
    return QString();
}

// Valid values for every group (the demo bike's, read as the page shows them).
inline QStringList ValidFill()
{
    return {"bike_wheel_Edit=700", "bike_speed_Edit=25", "bike_assistance_Edit=5", "bike_AssistanceDefaultEdit=2",
            "bike_regeneration_Edit=3",
            "motor_number_Edit=16", "motor_gear_Edit=4.3", "motor_speed_Edit=1", "motor_Rs_Edit=0.085",
            "motor_Ls_Edit=0.000125",
            "voltage_over_limit_Edit=54.6", "voltage_re_over_Edit=52", "voltage_under_limit_Edit=39",
            "voltage_re_under_Edit=42", "voltage_under_trigger_Edit=2.5", "voltage_battery_Edit=18",
            "voltage_phase_Edit=45", "voltage_regeneration_Edit=5",
            "tem_motor_over_temp_Edit=130", "tem_motor_red_temp_Edit=110", "tem_motor_red_power_Edit=50",
            "tem_mcu_over_temp_Edit=90", "tem_mcu_red_power_Edit=80", "tem_mcu_red_ratio_Edit=50",
            "out_walk_time_out_Edit=6", "out_walk_speed_limit_Edit=6", "out_boost_time_out_Edit=3",
            "out_boost_speed_Edit=25", "out_horn_duty_Edit=50", "out_tail1_Edit=30", "out_tail2_Edit=100",
            "out_head_Edit=80", "directionalLightNF_Edit=3", "directionalLightFF_Edit=1.5",
            "snr_crank_sensor_Edit=1", "snr_crank_poles_Edit=12", "cadenceRPMEdit=10", "snr_ratio_Edit=3",
            "snr_brake_Edit=10"};
}

} // namespace basictest
