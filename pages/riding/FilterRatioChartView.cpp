/*
 * Draws a rectangular pulse and a recursive filter's response to it in one chart. The constructor
 * fills both curves once; afterwards each bar movement recomputes the whole response, replaces its
 * points and emits the matching ratio. The pulse curve stays as it was built.
 */
#include "FilterRatioChartView.h"

#include "RidingChartSetup.h"

#include <QtCharts/QLineSeries>

using namespace QtCharts;

namespace {
constexpr int PulseStart = 26; // the pulse is high from x = 26 to 50
constexpr int PulseEnd = 50;
constexpr int StepPoints = 100;
constexpr int ResponsePoints = 76;

double Pulse(int x)
{
    return x >= PulseStart && x <= PulseEnd ? 100.0 : 0.0;
}
} // namespace

FilterRatioChartView::FilterRatioChartView(QWidget *parent)
    : QChartView(parent)
{
    const RidingChartSetup::AxisSpec axis {0, 100, 5, false, true};
    plot = RidingChartSetup::MakeChart(this, axis, axis, &axisX, &axisY);
    responseSeries = new QLineSeries;
    stepSeries = new QLineSeries;
    for (int x = 0; x < StepPoints; ++x)
        stepSeries->append(x, Pulse(x));
    // Until the bar first moves, the response is drawn as the pulse itself.
    for (int x = 0; x < ResponsePoints; ++x)
        responseSeries->append(x, Pulse(x));
    RidingChartSetup::AddSeries(plot, stepSeries, Qt::red, Qt::DashLine, axisX, axisY);
    RidingChartSetup::AddSeries(plot, responseSeries, Qt::darkGreen, Qt::SolidLine, axisX, axisY);
}

FilterRatioChartView::~FilterRatioChartView() = default;

double FilterRatioChartView::RatioForBar(int value)
{
    const double r = value * 0.1;
    // Maps the bar linearly: 170 gives r = 17.0 and thus 90.0, 969 gives r = 96.9 and thus 99.9.
    // The divisor 79.9 is the width of r's range.
    return (r - 17.0) / 79.9 * (99.9 - 90.0) + 90.0;
}

void FilterRatioChartView::SliderValueChanged(int value)
{
    // The curve uses r itself as the percentage kept from the previous point, not the narrower
    // ratio that is emitted, so the bar's effect on the shape is easy to see.
    const double r = value * 0.1;
    QVector<QPointF> points;
    points.reserve(ResponsePoints);
    double previous = 0.0;
    for (int x = 0; x < ResponsePoints; ++x) {
        double y = 0.0;
        // Each point keeps r percent of the last one and takes the rest from the input, 100 during
        // the pulse and 0 after it. At bar 500, r is 50: x = 26 gives 50, x = 27 gives 75, x = 28
        // gives 87.5, and after x = 50 each point halves.
        if (x >= PulseStart && x <= PulseEnd)
            y = previous * (r * 0.01) + (100 - r) * 0.01 * 100;
        else if (x > PulseEnd)
            y = previous * (r / 100) + (100 - r) / 100 * 0;
        points.append(QPointF(x, y));
        previous = y;
    }
    responseSeries->replace(points);
    emit PostSliderValueChanged(RatioForBar(value));
}
