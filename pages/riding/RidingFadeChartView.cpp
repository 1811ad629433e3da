#include "RidingFadeChartView.h"

#include "RidingChartSetup.h"

#include <QtCharts/QLineSeries>

using namespace QtCharts;

RidingFadeChartView::RidingFadeChartView(QWidget *parent)
    : QChartView(parent)
{
    plot = RidingChartSetup::MakeChart(this, {0, 5, 6, true, true}, {0, 5, 5, true, true}, &axisX, &axisY);
    // Five ticks from 0 to 5 V fall on quarters: labels of one decimal would show 1.25 as 1.3.
    axisY->setLabelFormat(QStringLiteral("%.2f"));
    curve = new QLineSeries;
    RidingChartSetup::AddSeries(plot, curve, Qt::darkGreen, Qt::SolidLine, axisX, axisY);
    Rebuild();
}

RidingFadeChartView::~RidingFadeChartView() = default;

void RidingFadeChartView::Rebuild()
{
    QVector<QPointF> points;
    // t advances by repeated addition, so the last point lies just below 5.0 (51 points).
    for (double t = 0; t <= 5.0; t += 0.1)
        points.append(QPointF(t * 4096 / 5 * fadeTime, t));
    // Beyond the switch time the curve runs straight up.
    for (QPointF &p : points) {
        if (p.x() >= fadeSwitch)
            p.setX(fadeSwitch);
    }
    curve->replace(points);
}

void RidingFadeChartView::FadeSliderValueChanged(int value)
{
    fadeTime = value * 0.0001;
    Rebuild();
    emit PostFadeSliderValueChanged(value);
}

void RidingFadeChartView::SwitchSliderValueChanged(int value)
{
    fadeSwitch = value * 0.01;
    Rebuild();
    emit PostSwitchSliderValueChanged(value);
}

void RidingFadeChartView::mouseMoveEvent(QMouseEvent *event)
{
    QChartView::mouseMoveEvent(event);
}
