/*
 * Draws a fixed rise and a fall whose end follows a slider value, then forwards that value
 * unchanged.
 */
#include "RidingDivisorChartView.h"

#include "RidingChartSetup.h"

#include <QtCharts/QSplineSeries>

using namespace QtCharts;

RidingDivisorChartView::RidingDivisorChartView(QWidget *parent)
    : QChartView(parent)
{
    const RidingChartSetup::AxisSpec axis {0, 100, 5, false, false};
    plot = RidingChartSetup::MakeChart(this, axis, axis, &axisX, &axisY);
    curve = new QSplineSeries;
    curve->append(0, 0);
    curve->append(25, 80);
    curve->append(50, 0);
    RidingChartSetup::AddSeries(plot, curve, Qt::darkGreen, Qt::SolidLine, axisX, axisY);
}

RidingDivisorChartView::~RidingDivisorChartView() = default;

double RidingDivisorChartView::FallEndForSlider(int value)
{
    // The end moves left as the value grows: 0 gives 150 and 10000 gives 100.
    return 150 - value * 0.0001 * 100 * 0.5;
}

void RidingDivisorChartView::SliderValueChanged(int value)
{
    // The constructor's last point is replaced, so the curve must not be empty.
    curve->replace(curve->count() - 1, QPointF(FallEndForSlider(value), 0));
    emit PostSliderValueChanged(value);
}
