#include "AssistanceChartView.h"

#include <QMouseEvent>

namespace {
// A move must pass this many pixels on an axis to count as a step.
constexpr int StepThreshold = 3;
} // namespace

AssistanceChartView::AssistanceChartView(QWidget *parent)
    : QtCharts::QChartView(parent)
{
}

AssistanceChartView::~AssistanceChartView() = default;

void AssistanceChartView::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->pos();
    const int dy = last.y() - pos.y();
    const int dx = last.x() - pos.x();

    // One step per event however far the pointer went; a short move leaves the recorded position,
    // so slow moves add up until they pass the threshold.
    if (dy < -StepThreshold || dy > StepThreshold) {
        if (zone1Pressed || zone2Pressed || zone3Pressed)
            emit PostMouseYDirection(dy);
        last = pos;
    }
    if (dx < -StepThreshold || dx > StepThreshold) {
        if (handle1Pressed || handle2Pressed)
            emit PostMouseXDirection(dx);
        last = pos;
    }
    QtCharts::QChartView::mouseMoveEvent(event);
}
