#pragma once
// FilterRatioChartView: a first-order low-pass filter's answer to a rectangular pulse, its coefficient
// taken from the filter bar (170 to 969). Display only: it reports the filter ratio in percent
// (90.0 to 99.9) for the bar position it was given, and the page writes the edit.

#include <QtCharts/QChartView>

namespace QtCharts {
class QChart;
class QLineSeries;
class QValueAxis;
}

class FilterRatioChartView : public QtCharts::QChartView
{
    Q_OBJECT
public:
    explicit FilterRatioChartView(QWidget *parent = nullptr);
    ~FilterRatioChartView() override;

    QtCharts::QLineSeries *ResponseSeries() const { return responseSeries; }
    QtCharts::QLineSeries *StepSeries() const { return stepSeries; }

    // The ratio in percent that a bar position stands for.
    static double RatioForBar(int value);

signals:
    void PostSliderValueChanged(double value);

public slots:
    void SliderValueChanged(int value);

private:
    QtCharts::QChart *plot;
    QtCharts::QValueAxis *axisX;
    QtCharts::QValueAxis *axisY;
    QtCharts::QLineSeries *responseSeries;
    QtCharts::QLineSeries *stepSeries;
};
