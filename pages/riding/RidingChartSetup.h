#pragma once
// The one set-up that the riding-feel chart views share: a plain chart without legend or margins,
// a value axis at the bottom and one at the left, antialiased rendering.

#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QValueAxis>

#include <QtCharts/QXYSeries>

namespace RidingChartSetup {

struct AxisSpec {
    double min;
    double max;
    int ticks;
    bool labels;
    bool grid;
};

// Creates the chart and both axes for the view and hands the chart to it (the view owns it).
QtCharts::QChart *MakeChart(QtCharts::QChartView *view, const AxisSpec &x, const AxisSpec &y,
                            QtCharts::QValueAxis **axisX, QtCharts::QValueAxis **axisY);

// Adds the series to the chart with a pen of width 2 and attaches it to both axes.
void AddSeries(QtCharts::QChart *chart, QtCharts::QXYSeries *series, const QColor &colour,
               Qt::PenStyle style, QtCharts::QValueAxis *axisX, QtCharts::QValueAxis *axisY);

} // namespace RidingChartSetup
