#pragma once
// The basic-settings page on its own, as the tests drive it: an installation with made-up guards,
// the page after InitPage, every command it sends recorded with its parameter, the pauses recorded
// instead of slept, and the message boxes answered by a chosen button.

#include "BasicSettingWidget.h"
#include "InstallSettings.h"
#include "ReplyRecord.h"
#include "Seams.h"
#include "TempWorkDir.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>

namespace basictest {

inline QByteArray Hex(const QString &text) { return QByteArray::fromHex(text.toLatin1()); }
inline QString HexOf(const QByteArray &bytes) { return QString::fromLatin1(bytes.toHex(' ').toUpper()); }

// Made-up guard values; distinct, so that a byte in the wrong place shows.
inline QStringList Guards()
{
    return {"[access]", "root_code=RT0123", "[guards]", "write_general=47", "write_motor=4D", "defaults=D1 D2 D3 D4",
            "autolearn=A1 A2 A3 A4", "test=7E", "maker_tag=MKTG"};
}
inline QStringList GuardsWithout(const QString &key)
{
    QStringList out;
    for (const QString &line : Guards())
        if (!line.startsWith(key + QLatin1Char('=')))
            out << line;
    return out;
}

struct Box {
    QString title;
    QString text;
};

struct PageRig {
    testsupport::TempWorkDir wd;
    BasicSettingWidget page;
    QStringList sent;              // "Name" or "Name HEX"
    QList<int> pauses;
    QList<Box> boxes;
    QMessageBox::StandardButton answer = QMessageBox::Ok; // what confirmations are answered with

    explicit PageRig(const QStringList &settings = Guards(), bool init = true)
    {
        QFile ini(wd.filePath("torvane.ini"));
        if (ini.open(QIODevice::WriteOnly)) {
            ini.write(settings.join('\n').toUtf8() + '\n');
            ini.close();
        }
        InstallSettings::Instance().Load(wd.filePath("torvane.ini"));
        Seams::SetPauseFunction([this](int ms) { pauses << ms; });
        Seams::SetSoundPlayer([](const QString &) {});
        Seams::SetMessageBoxRunner([this](QMessageBox &box) -> QAbstractButton * {
            boxes.append({box.windowTitle(), box.text()});
            if (QAbstractButton *chosen = box.button(answer))
                return chosen;
            const QList<QAbstractButton *> buttons = box.buttons();
            return buttons.isEmpty() ? nullptr : buttons.first();
        });
        QObject::connect(&page, &BaseContentWidgets::PostWriteWithStr, [this](QString n) { sent << n; });
        QObject::connect(&page, &BaseContentWidgets::PostWriteWithStrOneParam,
                         [this](QString n, QByteArray p) { sent << n + ' ' + HexOf(p); });
        if (init)
            page.InitPage();
    }
    ~PageRig() { Seams::ResetAll(); }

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
    QStringList titles() const
    {
        QStringList t;
        for (const Box &b : boxes)
            t << b.title;
        return t;
    }
};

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
