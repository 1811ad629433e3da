// The three riding-feel chart views: what each draws for a slider position and what it passes on.
#include "FilterRatioChartView.h"
#include "RidingDivisorChartView.h"
#include "RidingFadeChartView.h"

#include <QSignalSpy>
#include <QtCharts/QLineSeries>
#include <QtCharts/QSplineSeries>
#include <QtCharts/QValueAxis>
#include <QtTest>
#include <cmath>

using namespace QtCharts;

namespace {
// Gives 25 samples at 100, from x = 26 to x = 50 with both ends included. Sample x inside the
// pulse is n = x - 25 steps in, so 26 is n = 1 and 50 is n = 25; the expected values in
// filterResponse_data() count this way.
double Pulse(int x)
{
    return x >= 26 && x <= 50 ? 100.0 : 0.0;
}
} // namespace

// Each test builds its own views, and QTest calls a data-driven slot anew for each row, so no
// slider position carries over from one case to the next.
class TestRidingCharts : public QObject
{
    Q_OBJECT
private slots:
    void sharedSetUp()
    {
        FilterRatioChartView filter;
        RidingDivisorChartView divisor;
        RidingFadeChartView fade;
        // The casts give the braced list a single element type; with three different pointer types
        // the loop would not compile.
        for (QChartView *view : {static_cast<QChartView *>(&filter), static_cast<QChartView *>(&divisor),
                                 static_cast<QChartView *>(&fade)}) {
            QChart *chart = view->chart();
            QVERIFY(!chart->legend()->isVisible());
            QCOMPARE(chart->margins(), QMargins(0, 0, 0, 0));
            QVERIFY(view->renderHints() & QPainter::Antialiasing);
            QCOMPARE(chart->axes(Qt::Horizontal).size(), 1);
            QCOMPARE(chart->axes(Qt::Vertical).size(), 1);
            for (QAbstractSeries *series : chart->series()) {
                // The chart has one axis in each direction, so two attached axes mean the series
                // follows both ranges.
                QCOMPARE(series->attachedAxes().size(), 2);
                QCOMPARE(static_cast<QXYSeries *>(series)->pen().widthF(), 2.0);
            }
        }
        // The pulse is drawn first, in red dashes, under the green response.
        QCOMPARE(filter.chart()->series().first(), static_cast<QAbstractSeries *>(filter.StepSeries()));
        QCOMPARE(filter.StepSeries()->pen().style(), Qt::DashLine);
        QCOMPARE(filter.StepSeries()->pen().color(), QColor(Qt::red));
        QCOMPARE(filter.ResponseSeries()->pen().color(), QColor(Qt::darkGreen));
        auto *fadeX = static_cast<QValueAxis *>(fade.chart()->axes(Qt::Horizontal).first());
        QCOMPARE(fadeX->max(), 5.0);
        QCOMPARE(fadeX->tickCount(), 6);
        auto *divisorY = static_cast<QValueAxis *>(divisor.chart()->axes(Qt::Vertical).first());
        QVERIFY(!divisorY->labelsVisible());
        QVERIFY(!divisorY->isGridLineVisible());
    }

    // Until the bar first moves, the response is the input pulse itself.
    void filterStartsAsThePulse()
    {
        FilterRatioChartView view;
        QCOMPARE(view.StepSeries()->count(), 100);
        // The response ends at x = 75, 25 samples after the pulse, while the pulse series runs on
        // to x = 99.
        QCOMPARE(view.ResponseSeries()->count(), 76);
        for (int x = 0; x < 100; ++x)
            QCOMPARE(view.StepSeries()->at(x), QPointF(x, Pulse(x)));
        for (int x = 0; x < 76; ++x)
            QCOMPARE(view.ResponseSeries()->at(x), QPointF(x, Pulse(x)));
    }

    // The response of the filter with coefficient a = r / 100 is, n samples into the pulse,
    // 100 (1 - a^n), and it decays by a per sample after the pulse.
    void filterResponse_data()
    {
        QTest::addColumn<int>("bar");
        QTest::addColumn<int>("x");
        QTest::addColumn<double>("y");
        // This is where y = a * y + (1 - a) * 100 arrives after n steps from 0: 83 for a = 0.17
        // and n = 1, 3.1 for a = 0.969. The rows pair bar 170 with 0.17 and 969 with 0.969, so the
        // coefficient is the bar position divided by 1000.
        const auto rise = [](double a, int n) { return 100 * (1 - std::pow(a, n)); };
        QTest::addRow("170 before the pulse") << 170 << 25 << 0.0;
        QTest::addRow("170 jumps to 83") << 170 << 26 << 83.0;
        QTest::addRow("170 at the pulse end") << 170 << 50 << rise(0.17, 25);
        QTest::addRow("170 decays") << 170 << 51 << rise(0.17, 25) * 0.17;
        QTest::addRow("969 starts at 3.1") << 969 << 26 << 3.1;
        QTest::addRow("969 at the pulse end") << 969 << 50 << rise(0.969, 25);
        QTest::addRow("969 decays") << 969 << 75 << rise(0.969, 25) * std::pow(0.969, 25);
        QTest::addRow("597 midway") << 597 << 30 << rise(0.597, 5);
    }
    void filterResponse()
    {
        QFETCH(int, bar);
        QFETCH(int, x);
        QFETCH(double, y);
        FilterRatioChartView view;
        view.SliderValueChanged(bar);
        QCOMPARE(view.ResponseSeries()->count(), 76);
        QCOMPARE(view.StepSeries()->count(), 100);
        QCOMPARE(view.ResponseSeries()->at(x).x(), double(x));
        // QCOMPARE judges doubles relative to their size, which leaves no room around the 0.0
        // expected before the pulse; hence the absolute tolerance.
        QVERIFY2(qAbs(view.ResponseSeries()->at(x).y() - y) < 1e-9,
                 qPrintable(QString::number(view.ResponseSeries()->at(x).y(), 'g', 17)));
    }

    void filterRatio_data()
    {
        QTest::addColumn<int>("bar");
        QTest::addColumn<QString>("ratio"); // as the page shows it, one decimal
        QTest::addRow("minimum") << 170 << "90.0";
        QTest::addRow("maximum") << 969 << "99.9";
        QTest::addRow("95.3") << 597 << "95.3";
    }
    void filterRatio()
    {
        QFETCH(int, bar);
        QFETCH(QString, ratio);
        FilterRatioChartView view;
        QSignalSpy spy(&view, &FilterRatioChartView::PostSliderValueChanged);
        view.SliderValueChanged(bar);
        view.SliderValueChanged(bar); // unchanged still reports
        QCOMPARE(spy.count(), 2);
        QCOMPARE(QString::number(spy.at(0).at(0).toDouble(), 'f', 1), ratio);
        // The text "90.0" would also accept 90.04, so the lower end of the range is checked again
        // as a number.
        if (bar == 170)
            QCOMPARE(spy.at(0).at(0).toDouble(), 90.0);
    }

    void divisorEnd_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<double>("endX");
        // The end point moves linearly with the divisor d = value / 10000: x = 150 - 50 * d. So
        // 2.0000 gives 50, 1.0200 gives 99 and 1.0010 gives 99.95.
        QTest::addRow("2.0000") << 20000 << 50.0;
        QTest::addRow("1.0200") << 10200 << 99.0;
        QTest::addRow("1.0010") << 10010 << 99.95;
    }
    void divisorEnd()
    {
        QFETCH(int, value);
        QFETCH(double, endX);
        RidingDivisorChartView view;
        // The curve starts as if the divisor were 2.0000. The extra parentheses keep the
        // preprocessor from splitting the braced list at its commas.
        QCOMPARE(view.Curve()->points(), (QList<QPointF> {{0, 0}, {25, 80}, {50, 0}}));
        QSignalSpy spy(&view, &RidingDivisorChartView::PostSliderValueChanged);
        view.SliderValueChanged(value);
        view.SliderValueChanged(value);
        // Still three points after two calls: the end point is replaced, not appended.
        QCOMPARE(view.Curve()->count(), 3);
        QCOMPARE(view.Curve()->at(1), QPointF(25, 80));
        QVERIFY(qAbs(view.Curve()->at(2).x() - endX) < 1e-9);
        QCOMPARE(view.Curve()->at(2).y(), 0.0);
        QCOMPARE(spy.count(), 2);
        QCOMPARE(spy.at(1).at(0).toInt(), value);
    }

    // Fade chart: x = t x 4096 / 5 x fade time, cut at the switch time.
    void fadeCurve_data()
    {
        QTest::addColumn<int>("fadeSlider"); // -1: leave at construction
        QTest::addColumn<int>("switchSlider");
        QTest::addColumn<int>("index");
        QTest::addColumn<double>("x");
        // At construction the fade time is 0.005 and the switch time 5.0, so x = 1.2 * 819.2 *
        // 0.005 = 4.9152. One step later the product is 5.3248, which is past the switch time and
        // is cut to 5.0.
        QTest::addRow("construction t=1.2") << -1 << -1 << 12 << 4.9152;
        QTest::addRow("construction t=1.3 cut") << -1 << -1 << 13 << 5.0;
        QTest::addRow("construction last cut") << -1 << -1 << 50 << 5.0;
        QTest::addRow("fade time 0 vertical") << 0 << -1 << 50 << 0.0;
        QTest::addRow("switch 0") << -1 << 0 << 1 << 0.0;
        QTest::addRow("0.0035 at t=1.0") << 35 << -1 << 10 << 0.0035 * 4096 / 5 * 1.0;
        // Slider 35 means 0.0035 and 150 means 1.50. At t = 1.0 the uncut x is 2.8672, so it
        // becomes 1.5; at t = 0.5 it is 1.4336 and stays.
        QTest::addRow("switch 1.50 cuts t=1.0") << 35 << 150 << 10 << 1.5;
        QTest::addRow("switch 1.50 keeps t=0.5") << 35 << 150 << 5 << 0.5 * 4096 / 5 * 0.0035;
    }
    void fadeCurve()
    {
        QFETCH(int, fadeSlider);
        QFETCH(int, switchSlider);
        QFETCH(int, index);
        QFETCH(double, x);
        RidingFadeChartView view;
        if (fadeSlider >= 0)
            view.FadeSliderValueChanged(fadeSlider);
        if (switchSlider >= 0)
            view.SwitchSliderValueChanged(switchSlider);
        QCOMPARE(view.Curve()->count(), 51);
        // The last y must lie just below 5.0, as a running sum of fifty steps of 0.1 does.
        // Computing it as 50 * 0.1 gives exactly 5.0 and would fail here.
        QVERIFY(view.Curve()->at(50).y() < 5.0);
        QVERIFY(view.Curve()->at(50).y() > 4.99);
        QVERIFY2(qAbs(view.Curve()->at(index).x() - x) < 1e-9,
                 qPrintable(QString::number(view.Curve()->at(index).x(), 'g', 17)));
        QVERIFY(qAbs(view.Curve()->at(index).y() - index * 0.1) < 1e-9);
    }

    void fadeReportsEveryCall()
    {
        RidingFadeChartView view;
        QCOMPARE(view.FadeTime(), 0.005);
        QCOMPARE(view.FadeSwitch(), 5.0);
        QSignalSpy fade(&view, &RidingFadeChartView::PostFadeSliderValueChanged);
        QSignalSpy sw(&view, &RidingFadeChartView::PostSwitchSliderValueChanged);
        // Position 50 is the fade time the view already has, so neither call changes the value,
        // yet both must be reported. The signals carry the raw position, while FadeSwitch()
        // returns it scaled, 250 as 2.5.
        view.FadeSliderValueChanged(50);
        view.FadeSliderValueChanged(50);
        view.SwitchSliderValueChanged(250);
        QCOMPARE(fade.count(), 2);
        QCOMPARE(fade.at(0).at(0).toInt(), 50);
        QCOMPARE(sw.count(), 1);
        QCOMPARE(sw.at(0).at(0).toInt(), 250);
        QCOMPARE(view.FadeSwitch(), 2.5);
    }
};

QTEST_MAIN(TestRidingCharts)
#include "tst_ridingcharts.moc"
