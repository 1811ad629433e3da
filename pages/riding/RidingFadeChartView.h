#pragma once
// RidingFadeChartView: holding time (x, seconds) against the torque signal's effective value
// (y, volts) for a fade time per signal step, cut at the fade switch time. Display only: it passes
// the two slider values on, and the page writes the fade-time and fade-switch edits.

#include <QtCharts/QChartView>

namespace QtCharts {
class QChart;
class QLineSeries;
class QValueAxis;
}

class RidingFadeChartView : public QtCharts::QChartView
{
    Q_OBJECT
public:
    explicit RidingFadeChartView(QWidget *parent = nullptr);
    ~RidingFadeChartView() override;

    QtCharts::QLineSeries *Curve() const { return curve; }
    double FadeTime() const { return fadeTime; }
    double FadeSwitch() const { return fadeSwitch; }

signals:
    void PostFadeSliderValueChanged(int value);
    void PostSwitchSliderValueChanged(int value);

public slots:
    void FadeSliderValueChanged(int value);
    void SwitchSliderValueChanged(int value);

protected:
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void Rebuild();

    QtCharts::QChart *plot;
    QtCharts::QValueAxis *axisX;
    QtCharts::QValueAxis *axisY;
    QtCharts::QLineSeries *curve;
    double fadeTime = 0.005;
    double fadeSwitch = 5.0;
};
