/*
 * Edits one assist curve as number fields beside a chart: three flat zones joined by two ramps,
 * with gains drawn ten times their value. Field text drives the curve: typing or a device answer
 * fires textChanged, whose slots move the series, while a drag moves the series first and then
 * updates the field. InitChart has to run before anything that touches the curve, because it
 * creates the chart, series and axes. The title decides between the torque editor and a per-mode
 * editor, and the status tip holds the mode number. Writes leave as guarded frames through
 * signals, each followed by a pause in the paced sender.
 */
#include "UnitAssistance.h"
#include "ui_UnitAssistance.h"

#include "AssistanceChartView.h"
#include "ChartFrame.h"
#include "CommandSettings.h"
#include "GuardedPayload.h"
#include "InstallSettings.h"
#include "LineEditLimit.h"
#include "NumberText.h"
#include "PacedSender.h"
#include "Seams.h"

#include <QCursor>
#include <QGraphicsSimpleTextItem>
#include <QLabel>
#include <QPainter>
#include <QPen>
#include <QPushButton>
#include <QtCharts/QChart>
#include <QtCharts/QLineSeries>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>
#include <cmath>

using namespace QtCharts;

// This exact text is what IsTorque() compares the title with, so changing it or the label also
// changes the frames sent and the fields checked.
const QString UnitAssistance::TorqueTitle = QStringLiteral("mode#6");

namespace {

// The curve after set-up: break points 5 and 25, gains 15, 10 and 0 (drawn x 10), axis end 30.
struct InitialPoints {
    QPointF first;
    QPointF second;
};
// Neighbouring pieces share their end points: zone 1 ends at (5, 150), where the first ramp
// starts, and that ramp ends at (6, 100), where zone 2 starts. Each ramp is one speed unit wide,
// as SetPoint1 and SetPoint2 keep it.
const InitialPoints InitialZones[3] = {{{0, 150}, {5, 150}}, {{6, 100}, {25, 100}}, {{26, 0}, {30, 0}}};
const InitialPoints InitialRamps[2] = {{{5, 150}, {6, 100}}, {{25, 100}, {26, 0}}};
// Each handle sits on the middle of its ramp: (5 + 6) / 2 = 5.5 and (150 + 100) / 2 = 125 for the
// first.
const QPointF InitialHandles[2] = {{5.5, 125}, {25.5, 50}};
constexpr int InitialAxisEnd = 30;
// Six ticks make five equal parts, so a highest gain of 20 gives an axis of 0 to 200 with a tick
// every 40.
constexpr int YTicks = 6;
// The speed axis has a tick at every multiple of the first of these steps that leaves at most
// MaxSpeedSteps steps up to the axis' end: 0, 5, ... 25 for 25 km/h, as the set-up's 0 to 30 shows.
constexpr int SpeedTickSteps[] = {1, 2, 5, 10, 20, 25, 50};
constexpr int MaxSpeedSteps = 7;
// A drag step moves a zone by one gain unit, drawn x 10.
constexpr int GainStep = 10;
constexpr int PauseAfterWriteMs = 10;

const QString WarningTitle = QStringLiteral("Error");
const QString InvalidText = QStringLiteral("Assistance mode has error value");

QPen LinePen(Qt::PenStyle style)
{
    return QPen(QBrush(Qt::darkGreen), 2.0, style, Qt::RoundCap, Qt::RoundJoin);
}

// An edit's integer; text that is no integer ("not support", empty, "25.5") is 0.
int IntegerOf(const LineEditLimit *edit) { return NumberText::ReadInt(edit->text()).value_or(0); }

// A value as the device carries it: the integer cut to its low byte.
char LowByte(const LineEditLimit *edit) { return static_cast<char>(IntegerOf(edit) & 0xFF); }

// Stores the low byte first: 300 becomes 0x2C, 0x01. The caller provides an array that reaches at
// least offset + 1.
void PutLittle16(QByteArray &data, int offset, int value)
{
    data[offset] = static_cast<char>(value & 0xFF);
    data[offset + 1] = static_cast<char>((value >> 8) & 0xFF);
}

} // namespace

UnitAssistance::UnitAssistance(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::UnitAssistance)
{
    ui->setupUi(this);
    // The form sets the axis captions beside the chart; a white frame takes them in.
    ChartFrame::Behind(ui->widget_2, {ui->y_label, ui->x_label});
}

UnitAssistance::~UnitAssistance() { delete ui; }

// The bounds min and max are gains, not drawn heights. Call this once: a second call would connect
// the fields and buttons again and run their slots twice per event. The torque flag only hides the
// last two fields, while later code asks IsTorque(), so flag and title have to agree.
void UnitAssistance::InitChart(int min, int max, QString xTitle, QString yTitle, bool torque)
{
    // The fixed ranges in this block stay below 256, so LowByte cuts nothing off a value that is
    // within them.
    ui->lineEdit->SetIntLimit(0, 99, false);
    ui->lineEdit_2->SetIntLimit(0, 99, false);
    // The gains take their range from the caller. In a per-mode editor a gain travels in one byte,
    // so max must not exceed 255 there; the torque editor sends gain x 10 in 16 bits.
    for (LineEditLimit *zone : {ui->lineEdit_3, ui->lineEdit_4, ui->lineEdit_5}) {
        zone->SetIntLimit(min, max, false);
        zone->setToolTip(QStringLiteral("%1~%2").arg(min).arg(max));
    }
    ui->lineEdit_6->SetIntLimit(0, 100, false);
    ui->lineEdit_7->SetIntLimit(5, 99, false);
    // Kept in drawn units because GetMouseYDir compares them with series heights: a range of 0 to
    // 15 allows heights from 0 to 150.
    yMin10 = min * 10;
    yMax10 = max * 10;

    // From here on a change of text runs slots that reach into the series, so no field may be
    // filled before the series below exist.
    connect(ui->lineEdit, &QLineEdit::textChanged, this, &UnitAssistance::Point1EditChanged);
    connect(ui->lineEdit_2, &QLineEdit::textChanged, this, &UnitAssistance::Point2EditChanged);
    connect(ui->lineEdit_3, &QLineEdit::textChanged, this, &UnitAssistance::Zone1EditChanged);
    connect(ui->lineEdit_4, &QLineEdit::textChanged, this, &UnitAssistance::Zone2EditChanged);
    connect(ui->lineEdit_5, &QLineEdit::textChanged, this, &UnitAssistance::Zone3EditChanged);
    connect(ui->lineEdit_6, &QLineEdit::textChanged, this, &UnitAssistance::SpeedLimitEditChanged);
    connect(ui->pushButton, &QPushButton::clicked, this, &UnitAssistance::ReadBtnClicked);
    connect(ui->pushButton_2, &QPushButton::clicked, this, &UnitAssistance::WriteBtnClicked);

    chart = new QChart();
    chart->legend()->hide();
    for (int i = 0; i < 3; ++i) {
        zones[i] = new QLineSeries(chart);
        zones[i]->setPen(LinePen(Qt::SolidLine));
        zones[i]->append(InitialZones[i].first);
        zones[i]->append(InitialZones[i].second);
        chart->addSeries(zones[i]);
    }
    for (int i = 0; i < 2; ++i) {
        ramps[i] = new QLineSeries(chart);
        ramps[i]->setPen(LinePen(Qt::DotLine));
        ramps[i]->append(InitialRamps[i].first);
        ramps[i]->append(InitialRamps[i].second);
        chart->addSeries(ramps[i]);
    }
    for (int i = 0; i < 2; ++i) {
        handles[i] = new QScatterSeries(chart);
        handles[i]->setMarkerShape(QScatterSeries::MarkerShapeCircle);
        handles[i]->setMarkerSize(10.0);
        handles[i]->setPen(QPen(Qt::red));
        handles[i]->setBrush(QBrush(Qt::red, Qt::SolidPattern));
        handles[i]->append(InitialHandles[i]);
        chart->addSeries(handles[i]);
    }

    axisX = new QValueAxis(chart);
    // Dynamic ticks are counted from the anchor at a fixed interval, which puts them on whole
    // multiples of the step whatever the axis' end is.
    axisX->setTickType(QValueAxis::TicksDynamic);
    axisX->setTickAnchor(0);
    SetAxisEnd(InitialAxisEnd);
    axisX->setLabelFormat(QStringLiteral("%i"));
    axisY = new QValueAxis(chart);
    axisY->setRange(0, yMax10); // the gains' lower bound is not the axis' start
    axisY->setTickCount(YTicks);
    axisY->setLabelFormat(QStringLiteral("%i"));
    chart->addAxis(axisX, Qt::AlignBottom);
    chart->addAxis(axisY, Qt::AlignLeft);
    // Attaching works only for series and axes that the chart already holds, so this loop comes
    // after the addSeries and addAxis calls.
    for (QAbstractSeries *series : chart->series()) {
        series->attachAxis(axisX);
        series->attachAxis(axisY);
    }
    ui->x_label->setText(xTitle);
    ui->y_label->setText(yTitle);
    // As a child of the chart the note is drawn in the chart's coordinates and deleted with it.
    beyondNote = new QGraphicsSimpleTextItem(chart);
    beyondNote->setBrush(Qt::darkGray);
    beyondNote->hide();
    // The plot area changes with the size of the view, and the note is placed relative to its
    // right edge.
    connect(chart, &QChart::plotAreaChanged, this, &UnitAssistance::PlaceBeyondNote);

    connect(zones[0], &QLineSeries::hovered, this, &UnitAssistance::hovered);
    connect(zones[0], &QLineSeries::pressed, this, &UnitAssistance::LeftPressed);
    connect(zones[0], &QLineSeries::released, this, &UnitAssistance::LeftReleased);
    connect(zones[1], &QLineSeries::hovered, this, &UnitAssistance::hovered);
    connect(zones[1], &QLineSeries::pressed, this, &UnitAssistance::MiddlePressed);
    connect(zones[1], &QLineSeries::released, this, &UnitAssistance::MiddleReleased);
    connect(zones[2], &QLineSeries::hovered, this, &UnitAssistance::hovered);
    connect(zones[2], &QLineSeries::pressed, this, &UnitAssistance::RightPressed);
    connect(zones[2], &QLineSeries::released, this, &UnitAssistance::RightReleased);
    connect(handles[0], &QScatterSeries::hovered, this, &UnitAssistance::ScatterHovered);
    connect(handles[0], &QScatterSeries::pressed, this, &UnitAssistance::ScatterLMPressed);
    connect(handles[0], &QScatterSeries::released, this, &UnitAssistance::ScatterLMReleased);
    connect(handles[1], &QScatterSeries::hovered, this, &UnitAssistance::ScatterHovered);
    connect(handles[1], &QScatterSeries::pressed, this, &UnitAssistance::ScatterMRPressed);
    connect(handles[1], &QScatterSeries::released, this, &UnitAssistance::ScatterMRReleased);

    // The view came with a chart of its own, which setChart hands back instead of deleting.
    QChart *previous = ui->widget_2->chart();
    ui->widget_2->setChart(chart);
    delete previous;
    ui->widget_2->setRenderHint(QPainter::Antialiasing);
    connect(ui->widget_2, &AssistanceChartView::PostMouseYDirection, this, &UnitAssistance::GetMouseYDir);
    connect(ui->widget_2, &AssistanceChartView::PostMouseXDirection, this, &UnitAssistance::GetMouseXDir);

    if (torque) {
        for (QWidget *w : std::initializer_list<QWidget *>{ui->lineEdit_6, ui->label_13, ui->label_14, ui->lineEdit_7,
                                                          ui->label_15, ui->label_16})
            w->hide();
    }
    // There is nothing worth writing yet; a click on read or a call of SetWriteEnabled enables the
    // button.
    ui->pushButton_2->setEnabled(false);
}

void UnitAssistance::SetTitle(QString title) { ui->label->setText(title); }
QString UnitAssistance::GetTitle() const { return ui->label->text(); }
QLabel *UnitAssistance::GetTitleLabel() const { return ui->label; }
AssistanceChartView *UnitAssistance::GetChartView() const { return ui->widget_2; }
bool UnitAssistance::IsTorque() const { return GetTitle() == TorqueTitle; }

// The order is a contract: break points 1 and 2, the three gains, the speed limit, then
// lineEdit_7. The frames and device answers address the fields by these indexes, and the torque
// editor uses the first five.
QList<LineEditLimit *> UnitAssistance::AllEdits() const
{
    return {ui->lineEdit, ui->lineEdit_2, ui->lineEdit_3, ui->lineEdit_4, ui->lineEdit_5, ui->lineEdit_6, ui->lineEdit_7};
}

QList<LineEditLimit *> UnitAssistance::GetEditList() const
{
    QList<LineEditLimit *> edits = AllEdits();
    if (IsTorque())
        edits = edits.mid(0, 5);
    return edits;
}

// Has the same length as GetEditList(): five entries for the torque editor and seven otherwise.
// Change both together.
QStringList UnitAssistance::GetLabelList() const
{
    QStringList labels = {ui->label_2->text(), ui->label_3->text(), ui->label_4->text(), ui->label_5->text(),
                          ui->label_6->text()};
    if (!IsTorque())
        labels << ui->label_13->text() << ui->label_15->text();
    return labels;
}

// A field counts as good when it has text and no style sheet. The style sheet thus serves as the
// error mark, and any other styling set on a field would block the write.
bool UnitAssistance::IsValid() const
{
    const auto valid = [](const LineEditLimit *edit) { return edit->styleSheet().isEmpty() && !edit->text().isEmpty(); };
    const QList<LineEditLimit *> edits = AllEdits();
    for (int i = 0; i < 5; ++i)
        if (!valid(edits[i]))
            return false;
    // The last two fields are hidden in the torque editor and take no part in its frames, so they
    // must not hold up its write.
    if (IsTorque())
        return true;
    return valid(ui->lineEdit_6) && valid(ui->lineEdit_7);
}

// Empties the fields but leaves the curve as last drawn, since CurveValue turns empty text away.
void UnitAssistance::ClearUnit()
{
    for (LineEditLimit *edit : ui->widget->findChildren<LineEditLimit *>())
        edit->setText(QString());
    ui->pushButton_2->setEnabled(false);
}

// Disabling the fields also shuts out later answers, because the device slots skip a disabled
// field. Calling this again with true empties the fields, so values have to be filled in
// afterwards.
void UnitAssistance::SetSupported(const bool &supported)
{
    const QList<LineEditLimit *> edits = AllEdits();
    for (LineEditLimit *edit : edits)
        edit->setEnabled(supported);
    ui->widget_2->setEnabled(supported);
    ui->pushButton->setEnabled(supported);
    if (supported) {
        for (LineEditLimit *edit : edits)
            edit->setText(QString());
        // The write button keeps its state here; support alone does not enable it.
        return;
    }
    for (LineEditLimit *edit : edits) {
        // Drops a red mark left from an earlier value, so that the unsupported text appears plain.
        edit->setStyleSheet(QString());
        edit->setText(LineEditLimit::NotSupportText);
    }
    ui->pushButton_2->setEnabled(false);
}

void UnitAssistance::SetWriteEnabled(bool enable)
{
    // The read button is off while the editor is unsupported, so its state keeps a caller that
    // enables writing everywhere from enabling it here.
    ui->pushButton_2->setEnabled(enable && ui->pushButton->isEnabled());
}

// Reads the mode from the status tip. "3" gives 3, while an empty tip, "0" or "256" returns false
// and leaves *mode untouched.
bool UnitAssistance::ModeNumber(int *mode) const
{
    bool ok = false;
    const int n = statusTip().toInt(&ok, 10);
    // The mode travels in one byte; 0 names no mode.
    if (!ok || n < 1 || n > 0xFF)
        return false;
    *mode = n;
    return true;
}

// Does not check the fields; callers run IsValid() first, because LowByte would send a non-number
// as 0. False means that no frame was emitted.
bool UnitAssistance::WriteUnit()
{
    // A per-mode editor without a mode number has nothing to write.
    int mode = 0;
    if (!IsTorque() && !ModeNumber(&mode))
        return false;
    // Every frame carries the shared write guard; without it nothing may go out.
    if (!CommandSettings::Confirm(this, {}, {Setting::WriteGuard}))
        return false;
    // The result is dereferenced without a test, which relies on Confirm having just accepted the
    // same setting; keep the two in this order.
    const auto guarded = [](const QByteArray &data) { return *GuardedPayload::With(data, Setting::WriteGuard); };

    if (IsTorque()) {
        // The torque curve takes two frames, break points in the first and gains in the second,
        // with the unused bytes left at zero.
        QByteArray data1(8, '\0');
        data1[0] = LowByte(ui->lineEdit);
        data1[1] = LowByte(ui->lineEdit_2);
        QByteArray data2(8, '\0');
        // Gains go out in tenths: 15 is sent as 150, bytes 0x96, 0x00, which
        // GetBasicTorqueTuneByte divides by 10 again.
        PutLittle16(data2, 0, IntegerOf(ui->lineEdit_3) * 10);
        PutLittle16(data2, 2, IntegerOf(ui->lineEdit_4) * 10);
        PutLittle16(data2, 4, IntegerOf(ui->lineEdit_5) * 10);
        emit PostTorqueWriteValue(guarded(data1), guarded(data2));
        WaitAfterWrite();
        return true;
    }

    QByteArray first(8, '\0');
    first[0] = static_cast<char>(mode);
    const QList<LineEditLimit *> edits = AllEdits();
    // The first six fields follow the mode byte. Mode 3 with 5, 25, 15, 10, 0 and a limit of 25
    // gives 03 05 19 0F 0A 00 19 00 in hex before the guard is added.
    for (int i = 0; i < 6; ++i)
        first[1 + i] = LowByte(edits[i]);
    emit PostWriteValue(guarded(first));
    WaitAfterWrite();

    // The seventh value has a frame of its own, which repeats the mode number so that it can be
    // assigned without the first frame.
    QByteArray second(8, '\0');
    second[0] = static_cast<char>(mode);
    second[1] = LowByte(ui->lineEdit_7);
    emit PostWriteIphValue(guarded(second));
    WaitAfterWrite();
    return true;
}

// Must follow the emit directly, and the signal needs a direct connection: with a queued one the
// pause would enter the sender ahead of the command it belongs to.
void UnitAssistance::WaitAfterWrite()
{
    // The page has queued the frame's command in the paced sender while the signal was emitted;
    // the wait goes behind it. The page's reset cancels it with the editor's other steps.
    PacedSender::Instance().Queue(this, {}, PauseAfterWriteMs);
}

// ---- device values ------------------------------------------------------------------------------

void UnitAssistance::GetBasicTorqueTuneByte(QByteArray byte)
{
    // The third gain ends in byte 7, so a shorter answer is dropped whole instead of filling some
    // of the fields.
    if (byte.size() < 8)
        return;
    const auto u8 = [&](int i) { return static_cast<quint8>(byte.at(i)); };
    // Low byte first, the reverse of PutLittle16: 0x2C, 0x01 gives 300, a gain of 30.
    const auto u16 = [&](int i) { return u8(i) | (u8(i + 1) << 8); };
    const QString texts[5] = {QString::number(u8(0)), QString::number(u8(1)), QString::number(u16(2) / 10),
                              QString::number(u16(4) / 10), QString::number(u16(6) / 10.0, 'g', 6)};
    const QList<LineEditLimit *> edits = AllEdits();
    // The curve is not touched here; each setText that changes the text fires textChanged and the
    // slot moves the series. A disabled field keeps its unsupported text.
    for (int i = 0; i < 5; ++i)
        if (edits[i]->isEnabled())
            edits[i]->setText(texts[i]);
}

// Expects the values without a leading mode byte: byte i belongs to field i, whereas the written
// frame has it at 1 + i.
void UnitAssistance::GetBasicModeSettingByte(QByteArray byte)
{
    if (byte.size() < 6)
        return;
    const QList<LineEditLimit *> edits = AllEdits();
    for (int i = 0; i < 6; ++i)
        if (edits[i]->isEnabled())
            edits[i]->setText(QString::number(static_cast<quint8>(byte.at(i))));
}

// The answer holds one byte per mode, and each editor picks its own: mode 3 takes byte 2. A mode
// beyond the end of the answer changes nothing.
void UnitAssistance::GetIphModeSettingByte(QByteArray byte)
{
    bool ok = false;
    const int n = statusTip().toInt(&ok, 10);
    if (!ok || n < 1 || n > byte.size())
        return;
    if (ui->lineEdit_7->isEnabled())
        ui->lineEdit_7->setText(QString::number(static_cast<quint8>(byte.at(n - 1))));
}

void UnitAssistance::GetSpeedLimit(double limit)
{
    // A limit that is no positive, finite number would fold the axis or reach a pixel as garbage.
    if (!std::isfinite(limit) || limit <= 0 || limit > NumberText::Limit)
        return;
    // The axis end has to be set before the visibility check below, which compares the lines with
    // the axis' maximum.
    SetAxisEnd(limit);
    const QPointF end = zones[2]->at(1);
    // Zone 3 always ends at the limit. With break point 2 at 25 and a limit of 25 it runs from 26
    // back to 25, a case that ShowTheCurveInsideTheAxis hides.
    zones[2]->replace(1, QPointF(limit, end.y()));
    ShowTheCurveInsideTheAxis();
}

// ---- buttons ------------------------------------------------------------------------------------

void UnitAssistance::ReadBtnClicked(bool)
{
    emit PostReadValue();
    // Writing is enabled with the request itself, without waiting for the answer.
    ui->pushButton_2->setEnabled(true);
}

void UnitAssistance::WriteBtnClicked(bool)
{
    if (!IsValid()) {
        Seams::Warning(this, WarningTitle, InvalidText);
        return;
    }
    // A refused write leaves the button enabled, so the user can try again without reading first.
    if (!WriteUnit())
        return;
    ui->pushButton_2->setEnabled(false);
    // Qt would move the focus on from a button that gets disabled; this settles where it goes.
    ui->pushButton->setFocus(Qt::OtherFocusReason);
}

// ---- edits move the curve -----------------------------------------------------------------------

bool UnitAssistance::CurveValue(LineEditLimit *edit, const QString &text, int *value) const
{
    // A red field holds a rejected value, so the curve stays at the last good one. Text that is no
    // integer, such as "" or "25.5", is refused as well, and *value is then not set.
    if (!edit->isEnabled() || edit->styleSheet() == LineEditLimit::RedStyle)
        return false;
    const std::optional<int> v = NumberText::ReadInt(text);
    if (!v)
        return false;
    *value = *v;
    return true;
}

// After a drag this runs a second time with the value already drawn, which puts the same points
// back.
void UnitAssistance::Point1EditChanged(QString str)
{
    int v = 0;
    if (CurveValue(ui->lineEdit, str, &v))
        SetPoint1(v);
}

void UnitAssistance::Point2EditChanged(QString str)
{
    int v = 0;
    if (CurveValue(ui->lineEdit_2, str, &v))
        SetPoint2(v);
}

void UnitAssistance::Zone1EditChanged(QString str)
{
    int g = 0;
    // The comparison stops the echo of a drag: GetMouseYDir has already drawn 160 when the text
    // becomes "16", so the zone is not moved again.
    if (CurveValue(ui->lineEdit_3, str, &g) && zones[0]->at(0).y() != g * 10)
        SetZoneY(0, g * 10);
}

void UnitAssistance::Zone2EditChanged(QString str)
{
    int g = 0;
    if (CurveValue(ui->lineEdit_4, str, &g) && zones[1]->at(0).y() != g * 10)
        SetZoneY(1, g * 10);
}

void UnitAssistance::Zone3EditChanged(QString str)
{
    int g = 0;
    if (CurveValue(ui->lineEdit_5, str, &g) && zones[2]->at(0).y() != g * 10)
        SetZoneY(2, g * 10);
}

// Typing a limit leaves the chart alone; the axis follows GetSpeedLimit.
void UnitAssistance::SpeedLimitEditChanged(QString) {}

// ---- curve geometry -----------------------------------------------------------------------------

void UnitAssistance::SetZoneY(int zone, qreal y)
{
    // Both end points get the same height, which keeps the zone flat.
    zones[zone]->replace(0, QPointF(zones[zone]->at(0).x(), y));
    zones[zone]->replace(1, QPointF(zones[zone]->at(1).x(), y));
    // The ramps that touch the zone follow it: a ramp's start touches the zone before it, its end
    // the zone after it.
    if (zone < 2)
        ramps[zone]->replace(0, QPointF(ramps[zone]->at(0).x(), y));
    if (zone > 0)
        ramps[zone - 1]->replace(1, QPointF(ramps[zone - 1]->at(1).x(), y));
    // Comes last, since the handles are computed from the ramps just changed.
    UpdateHandles(zone);
}

// Moves the end of zone 1, the whole first ramp and the start of zone 2 together, so the curve
// stays joined. For x = 10 zone 1 ends at 10, the ramp runs from 10 to 11 and zone 2 starts at 11;
// the heights do not change.
void UnitAssistance::SetPoint1(qreal x)
{
    const qreal y1 = zones[0]->at(1).y();
    const qreal y2 = zones[1]->at(0).y();
    zones[0]->replace(1, QPointF(x, y1));
    ramps[0]->replace(0, QPointF(x, y1));
    ramps[0]->replace(1, QPointF(x + 1, y2));
    zones[1]->replace(0, QPointF(x + 1, y2));
    UpdateHandle1();
    ShowTheCurveInsideTheAxis();
}

// The counterpart for the second ramp: for x = 20 zone 2 ends at 20 and zone 3 starts at 21.
void UnitAssistance::SetPoint2(qreal x)
{
    const qreal y2 = zones[1]->at(1).y();
    const qreal y3 = zones[2]->at(0).y();
    zones[2]->replace(0, QPointF(x + 1, y3));
    ramps[1]->replace(1, QPointF(x + 1, y3));
    ramps[1]->replace(0, QPointF(x, y2));
    zones[1]->replace(1, QPointF(x, y2));
    UpdateHandle2();
    ShowTheCurveInsideTheAxis();
}

// Zone indexes count from 0. The middle zone touches both ramps, so it moves both handles; an
// outer zone moves one.
void UnitAssistance::UpdateHandles(int zone)
{
    if (zone <= 1)
        UpdateHandle1();
    if (zone >= 1)
        UpdateHandle2();
}

void UnitAssistance::UpdateHandle1()
{
    const QPointF a = ramps[0]->at(0);
    const QPointF b = ramps[0]->at(1);
    // The handle takes the ramp's middle but stays between 0 and the end of zone 2. With both
    // break points at 25 the middle is 25.5 and the handle is put at 25.
    qreal x = std::max<qreal>(0, (a.x() + b.x()) / 2);
    const qreal zone2End = zones[1]->at(1).x();
    if (x > zone2End)
        x = zone2End;
    handles[0]->replace(0, QPointF(x, (a.y() + b.y()) / 2));
}

void UnitAssistance::UpdateHandle2()
{
    const QPointF a = ramps[1]->at(0);
    const QPointF b = ramps[1]->at(1);
    // Held between the start of zone 2 and the end of zone 3. The upper bound is applied last and
    // wins if the two conflict: with break point 2 and the limit both at 25, the middle 25.5
    // becomes 25.
    qreal x = (a.x() + b.x()) / 2;
    const qreal zone2Start = zones[1]->at(0).x();
    if (zone2Start > x)
        x = zone2Start;
    const qreal zone3End = zones[2]->at(1).x();
    if (x > zone3End)
        x = zone3End;
    handles[1]->replace(0, QPointF(x, (a.y() + b.y()) / 2));
}

void UnitAssistance::SetAxisEnd(qreal end)
{
    axisX->setRange(0, end);
    // The largest step is the fallback when none fits. The loop takes the first match, so the
    // table must stay in ascending order: an end of 25 gives 5, while 36 gives 10, because 36 / 5
    // = 7.2 exceeds 7.
    int step = SpeedTickSteps[std::size(SpeedTickSteps) - 1];
    for (int s : SpeedTickSteps)
        if (end / s <= MaxSpeedSteps) {
            step = s;
            break;
        }
    axisX->setTickInterval(step);
}

void UnitAssistance::ShowTheCurveInsideTheAxis()
{
    const qreal end = axisX->max();
    // Takes the smaller end because zone 3 can run backwards after a low limit. The comparison is
    // strict, so a line that begins exactly at the axis' end counts as outside.
    const auto inside = [end](const QLineSeries *line) { return std::min(line->at(0).x(), line->at(1).x()) < end; };
    QStringList beyond;
    for (int i = 0; i < 3; ++i) {
        zones[i]->setVisible(inside(zones[i]));
        if (!zones[i]->isVisible())
            beyond << QString::number(i + 1);
    }
    for (QLineSeries *ramp : ramps)
        ramp->setVisible(inside(ramp));
    // With break points 5 and 25 and a limit of 5, zone 2 starts at 6 and zone 3 reaches down only
    // to 5, so the note names zones 2, 3.
    beyondNote->setText(beyond.isEmpty() ? QString()
                        : beyond.size() == 1
                            ? QStringLiteral("Zone %1 starts at or\nabove the speed limit").arg(beyond.first())
                            : QStringLiteral("Zones %1 start at or\nabove the speed limit").arg(beyond.join(QStringLiteral(", "))));
    beyondNote->setVisible(!beyond.isEmpty());
    // The new text has another width, and the note is aligned by its right edge.
    PlaceBeyondNote();
}

void UnitAssistance::PlaceBeyondNote()
{
    // Top right inside the plot, where the highest gain rarely lies.
    const QRectF plot = chart->plotArea();
    beyondNote->setPos(plot.right() - beyondNote->boundingRect().width() - 4, plot.top() + 4);
}

// ---- dragging -----------------------------------------------------------------------------------

void UnitAssistance::hovered(QPointF, bool)
{
    // Qt sends this signal both on entering and on leaving a series, so each call flips the
    // cursor. The pressed slots read the shape as the sign that a zone can be dragged.
    setCursor(cursor().shape() == Qt::SizeVerCursor ? Qt::ArrowCursor : Qt::SizeVerCursor);
}

void UnitAssistance::ScatterHovered(QPointF, bool)
{
    setCursor(cursor().shape() == Qt::SizeHorCursor ? Qt::ArrowCursor : Qt::SizeHorCursor);
}

// A press only sets a flag in the view. The drag itself arrives through the view's direction
// signals, and GetMouseYDir or GetMouseXDir looks up the flag to see what to move.
void UnitAssistance::LeftPressed(QPointF)
{
    if (cursor().shape() == Qt::SizeVerCursor)
        ui->widget_2->SetZone1Pressed(true);
}

void UnitAssistance::MiddlePressed(QPointF)
{
    if (cursor().shape() == Qt::SizeVerCursor)
        ui->widget_2->SetZone2Pressed(true);
}

void UnitAssistance::RightPressed(QPointF)
{
    if (cursor().shape() == Qt::SizeVerCursor)
        ui->widget_2->SetZone3Pressed(true);
}

// Releasing clears the flag whatever the cursor looks like, so a changed cursor cannot keep a drag
// going.
void UnitAssistance::LeftReleased(QPointF) { ui->widget_2->SetZone1Pressed(false); }
void UnitAssistance::MiddleReleased(QPointF) { ui->widget_2->SetZone2Pressed(false); }
void UnitAssistance::RightReleased(QPointF) { ui->widget_2->SetZone3Pressed(false); }

void UnitAssistance::ScatterLMPressed(QPointF)
{
    if (cursor().shape() == Qt::SizeHorCursor)
        ui->widget_2->SetHandle1Pressed(true);
}

void UnitAssistance::ScatterMRPressed(QPointF)
{
    if (cursor().shape() == Qt::SizeHorCursor)
        ui->widget_2->SetHandle2Pressed(true);
}

void UnitAssistance::ScatterLMReleased(QPointF) { ui->widget_2->SetHandle1Pressed(false); }
void UnitAssistance::ScatterMRReleased(QPointF) { ui->widget_2->SetHandle2Pressed(false); }

void UnitAssistance::GetMouseYDir(int dir)
{
    const AssistanceChartView *view = ui->widget_2;
    int zone = -1;
    if (view->IsZone1Pressed())
        zone = 0;
    else if (view->IsZone2Pressed())
        zone = 1;
    else if (view->IsZone3Pressed())
        zone = 2;
    // Movement without a pressed zone is ignored; a pressed handle is left to GetMouseXDir.
    if (zone < 0)
        return;

    const qreal current = zones[zone]->at(0).y();
    // One step is one gain: 150 becomes 160 or 140. With a highest gain of 15 the 160 is refused
    // and the zone stays where it is.
    const int y = static_cast<int>(std::trunc(dir > 0 ? current + GainStep : current - GainStep));
    if (y > yMax10 || y < yMin10)
        return;
    // Draw first, then set the text: the text's slot finds the height already in place and does
    // nothing more.
    SetZoneY(zone, y);
    LineEditLimit *gainEdits[3] = {ui->lineEdit_3, ui->lineEdit_4, ui->lineEdit_5};
    gainEdits[zone]->setText(QString::number(y / 10));
}

void UnitAssistance::GetMouseXDir(int dir)
{
    const AssistanceChartView *view = ui->widget_2;
    const bool right = dir < 0; // dir > 0: the pointer moved left
    if (view->IsHandle1Pressed()) {
        const qreal current = zones[0]->at(1).x();
        const int n = static_cast<int>(std::trunc(right ? current + 1 : current - 1));
        // Only the bound in the direction of movement is tested. The first break point may go down
        // to 0 and up to the end of zone 2.
        if (right ? n > zones[1]->at(1).x() : n < 0)
            return;
        SetPoint1(n);
        ui->lineEdit->setText(QString::number(n));
    } else if (view->IsHandle2Pressed()) {
        const qreal current = zones[1]->at(1).x();
        const int n = static_cast<int>(std::trunc(right ? current + 1 : current - 1));
        // Testing one side lets a point beyond the limit come back: with zone 3 ending at 25 and
        // the point at 30, a move to 31 is refused but one to 29 is accepted. To the left it stops
        // at the start of zone 2.
        if (right ? n > zones[2]->at(1).x() : n < zones[1]->at(0).x())
            return;
        SetPoint2(n);
        ui->lineEdit_2->setText(QString::number(n));
    }
}
