/*
 * Paints up to four handles and a marker on a voltage scale and keeps their positions in step with
 * the mouse and with edit texts. A press picks a handle, moves shift it through DragStep, and
 * release lets go; texts come in through ApplyText. Both ways end in EmitValue, whereas the plain
 * setters only repaint. SquareOrigin is the one mapping from value to pixel, shared by painting
 * and hit testing, so a handle is taken exactly where it is drawn.
 */
#include "RangeSlider.h"

#include "NumberText.h"

#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace {
const QColor HandleColours[4] = {QColor("#7a7a74"), QColor("#cb2a2a"), QColor("#cbbd55"), QColor("#5c83cb")};
constexpr float SquareSize = 10.0f;
constexpr float TickLength = 18.0f;
constexpr float VoltsPerPixel = 0.01f;
} // namespace

RangeSlider::RangeSlider(QWidget *parent)
    : QWidget(parent)
{
}

RangeSlider::Handle *RangeSlider::HandleAt(int handle)
{
    // Handles are numbered from 1, while the shown and pressed arrays start at 0. Any other number
    // gives null, which the read-only getters turn into 0.
    switch (handle) {
    case 1: return &slider1;
    case 2: return &slider2;
    case 3: return &slider3;
    case 4: return &slider4;
    default: return nullptr;
    }
}

const RangeSlider::Handle *RangeSlider::HandleAt(int handle) const
{
    return const_cast<RangeSlider *>(this)->HandleAt(handle);
}

float RangeSlider::SliderValue(int handle) const
{
    const Handle *h = HandleAt(handle);
    return h ? h->value : 0.0f;
}

float RangeSlider::SliderMax(int handle) const
{
    const Handle *h = HandleAt(handle);
    return h ? h->max : 0.0f;
}

float RangeSlider::SliderMin(int handle) const
{
    const Handle *h = HandleAt(handle);
    return h ? h->min : 0.0f;
}

bool RangeSlider::SliderShown(int handle) const
{
    return handle >= 1 && handle <= 4 && shown[handle - 1];
}

bool RangeSlider::SliderPressed(int handle) const
{
    return handle >= 1 && handle <= 4 && pressed[handle - 1];
}

void RangeSlider::SetSliderEnabled(bool enabled)
{
    // Blocks only the mouse handlers; setters and text slots still move the handles, and this flag
    // is separate from QWidget's own enabled state.
    sliderEnabled = enabled;
}

void RangeSlider::SetSlider1Value(float value)
{
    // Stored without a bounds check and without a signal, so filling in a value from outside does
    // not echo back to the listeners.
    slider1.value = value;
    update();
}

void RangeSlider::SetSlider2Value(float value)
{
    slider2.value = value;
    update();
}

void RangeSlider::SetSlider3Value(float value)
{
    slider3.value = value;
    update();
}

void RangeSlider::SetSlider4Value(float value)
{
    slider4.value = value;
    update();
}

void RangeSlider::SetSlider3Visible(bool visible)
{
    // Hiding stops painting and pressing only; the handle keeps its value and bounds.
    shown[2] = visible;
    update();
}

void RangeSlider::SetSlider4Visible(bool visible)
{
    shown[3] = visible;
    update();
}

void RangeSlider::SetMarkerValue(float value)
{
    marker = value;
    update();
}

QPointF RangeSlider::SquareOrigin(float value) const
{
    // Clamped before any pixel arithmetic: a huge or non-finite value must not reach an int.
    const float low = minimum - span;
    // With the 0 to 5 scale the held range is -5 to 10.
    const float high = maximum + span;
    float v = value;
    // NaN needs its own test because comparisons with it are false, so min and max would let it
    // through.
    if (std::isnan(v))
        v = low;
    v = std::min(std::max(v, low), high);

    const float difference = v - minimum;
    const float r = float(double(difference) / double(span));
    // The 24 pixels taken off the width leave 12 at each end. In a widget 524 wide, 2.5 V gives r
    // = 0.5 and x = 500 * 0.5 + 12 = 262.
    const float x = float(width() - 24) * r + 12.0f;
    // Puts the square's top 10 pixels below the middle, clear of the track, which reaches 4 pixels
    // below it.
    const float y = float(height()) * 0.5f + 10.0f;
    return QPointF(x, y);
}

bool RangeSlider::HitsSquare(const Handle &handle, const QPoint &pos) const
{
    const QPointF origin = SquareOrigin(handle.value);
    const float x = float(origin.x());
    const float y = float(origin.y());
    return float(pos.x()) >= x && float(pos.x()) <= x + SquareSize && float(pos.y()) >= y
           && float(pos.y()) <= y + SquareSize;
}

void RangeSlider::mousePressEvent(QMouseEvent *event)
{
    if (!sliderEnabled || !(event->buttons() & Qt::LeftButton))
        return;
    for (int i = 0; i < 4; ++i) {
        // A hidden handle belongs to an input the controller lacks; it is never taken.
        pressed[i] = shown[i] && HitsSquare(*HandleAt(i + 1), event->pos());
        if (pressed[i]) {
            // The first hit ends the search, so where squares overlap the lowest-numbered handle
            // is taken. The position stored here is the reference from which the first DragStep
            // measures.
            lastPos = event->pos();
            return;
        }
    }
}

void RangeSlider::mouseReleaseEvent(QMouseEvent *)
{
    if (!sliderEnabled)
        return;
    for (bool &p : pressed)
        p = false;
}

void RangeSlider::DragStep(Handle &handle, const QPoint &pos)
{
    // Travel since the last accepted position, not since the press: 30 pixels to the right are
    // 0.30 V, moving 1.40 to 1.70. The rate is fixed and does not follow the widget's width.
    const float step = float(pos.x() - lastPos.x()) * VoltsPerPixel;
    lastStep = step;
    const float moved = handle.value + step;
    if (handle.min <= moved && moved <= handle.max) {
        handle.value = moved;
        // The reference advances only with an accepted move; otherwise the same travel would be
        // counted again at the next event.
        lastPos = pos;
        return;
    }
    // Beyond a bound the handle rests on it and the reference point stays put.
    float base = handle.value;
    // From 4.90 with a maximum of 5.00, 20 pixels right would give 5.10, so the handle stops at
    // 5.00. As the reference is kept, the handle leaves the bound only once the pointer has come
    // back past it.
    if (moved > handle.max) {
        handle.value = handle.max;
        base = handle.max;
    }
    // The lower bound is tested from base, which is the maximum if the handle was just put there.
    if (handle.min > base + step)
        handle.value = handle.min;
}

void RangeSlider::EmitValue(int handle)
{
    switch (handle) {
    case 1: emit PostSlider1ValueChanged(slider1.value); break;
    case 2: emit PostSlider2ValueChanged(slider2.value); break;
    case 3: emit PostSlider3ValueChanged(slider3.value); break;
    case 4: emit PostSlider4ValueChanged(slider4.value); break;
    default: break;
    }
}

void RangeSlider::mouseMoveEvent(QMouseEvent *event)
{
    if (!sliderEnabled)
        return;
    for (int i = 0; i < 4; ++i) {
        if (!pressed[i])
            continue;
        // The handle moves before its value is emitted, so listeners get the position after
        // clamping.
        DragStep(*HandleAt(i + 1), event->pos());
        EmitValue(i + 1);
        // Handles 3 and 4 limit each other: after a move, the dragged one takes its partner's
        // position as its bound, which counts from the next move on.
        if (i == 2)
            slider3.max = slider4.value;
        else if (i == 3)
            slider4.min = slider3.value;
    }
    update();
}

void RangeSlider::ApplyText(int handle, const QString &str, float base)
{
    // Only a complete two-decimal value such as 1.40 moves a handle, so partial typing does not.
    // The shared number check comes first: "nan", "inf" or "9e99" never become a position.
    const std::optional<double> number = str.length() == 4 ? NumberText::Read(str) : std::nullopt;
    if (!number)
        return;
    const float v = float(*number);
    Handle *h = HandleAt(handle);
    // For handles 1 and 2, whose base is 0, a text that already shows the current position stops
    // here, so an edit updated from an emitted value does not emit again.
    if (str == QString::number(h->value, 'f', 2))
        return;
    // The text is a distance from base: with base 0.80, "0.40" puts the handle at 1.20.
    h->value = v + base;
    EmitValue(handle);
    update();
}

void RangeSlider::GetSlider1Changed(QString str)
{
    ApplyText(1, str, 0.0f);
}

void RangeSlider::GetSlider2Changed(QString str)
{
    ApplyText(2, str, 0.0f);
}

void RangeSlider::GetSlider3Changed(QString str)
{
    // The typed offset counts from the marker, so the marker has to be set before the text
    // arrives.
    ApplyText(3, str, marker);
}

void RangeSlider::GetSlider4Changed(QString str)
{
    // The typed range counts from handle 3, so handle 3 has to be in place first; moving it later
    // does not shift handle 4.
    ApplyText(4, str, slider3.value);
}

void RangeSlider::paintEvent(QPaintEvent *)
{
    QPainter painter(this);

    painter.setPen(QPen(QBrush(Qt::gray), 0.8, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(QBrush(QColor(208, 208, 208), Qt::SolidPattern));
    painter.drawRoundedRect(QRectF(12, height() / 2 - 4, width() - 12, 8), 1.0, 1.0, Qt::AbsoluteSize);

    // Draws with whatever pen is current, so callers set colour and dash first. The line starts at
    // the middle of the square's top edge and rises 18 pixels, crossing the track.
    const auto tick = [&painter](const QPointF &origin) {
        const float x = float(origin.x());
        const float y = float(origin.y());
        painter.drawLine(int(x + 5.0f), int(y), int(x + 5.0f), int(y - TickLength));
    };
    const auto drawHandle = [&](int handle) {
        if (!shown[handle - 1])
            return;
        const QColor colour = HandleColours[handle - 1];
        const QPointF origin = SquareOrigin(HandleAt(handle)->value);
        painter.setPen(QPen(QBrush(colour), 0, Qt::SolidLine));
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setBrush(QBrush(colour, Qt::SolidPattern));
        painter.drawRoundedRect(QRectF(origin, QSizeF(SquareSize, SquareSize)), 2.0, 2.0, Qt::AbsoluteSize);
        // The square needs a solid outline and the tick a dashed one, hence the second pen before
        // the call.
        painter.setPen(QPen(QBrush(colour), 1, Qt::DashLine));
        tick(origin);
    };

    // Later items cover earlier ones, so the marker lies over handles 1 and 2 and under 3 and 4.
    drawHandle(1);
    drawHandle(2);
    if (showMarker) {
        painter.setPen(QPen(QBrush(Qt::black), 2, Qt::DashLine));
        tick(SquareOrigin(marker));
    }
    drawHandle(3);
    drawHandle(4);
}
