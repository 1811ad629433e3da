#pragma once
// RidingDivisorChartView: a rise and fall of assistance drawn as a spline through three points; the
// fall's end moves with the fade divisor (slider value = divisor x 10000). Display only: it passes
// the slider value on, and the page writes the divisor edit.

#include <QtCharts/QChartView>

namespace QtCharts {
class QChart;
class QSplineSeries;
class QValueAxis;
}

class RidingDivisorChartView : public QtCharts::QChartView
{
    Q_OBJECT
public:
    explicit RidingDivisorChartView(QWidget *parent = nullptr);
    ~RidingDivisorChartView() override;

    QtCharts::QSplineSeries *Curve() const { return curve; }

    // Where the fall ends on the x axis for a slider value.
    static double FallEndForSlider(int value);

signals:
    void PostSliderValueChanged(int value);

public slots:
    void SliderValueChanged(int value);

private:
    QtCharts::QChart *plot;
    QtCharts::QValueAxis *axisX;
    QtCharts::QValueAxis *axisY;
    QtCharts::QSplineSeries *curve;
};
