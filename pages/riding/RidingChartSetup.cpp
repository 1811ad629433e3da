#include "RidingChartSetup.h"

#include <QGraphicsLayout>
#include <QPainter>
#include <QPen>

using namespace QtCharts;

namespace RidingChartSetup {

namespace {
QValueAxis *MakeAxis(const AxisSpec &spec)
{
    auto *axis = new QValueAxis;
    axis->setRange(spec.min, spec.max);
    axis->setTickCount(spec.ticks);
    axis->setLabelsVisible(spec.labels);
    axis->setGridLineVisible(spec.grid);
    return axis;
}
} // namespace

QChart *MakeChart(QChartView *view, const AxisSpec &x, const AxisSpec &y, QValueAxis **axisX, QValueAxis **axisY)
{
    auto *chart = new QChart;
    chart->legend()->hide();
    chart->setMargins(QMargins(0, 0, 0, 0));
    // The chart's own background fills the view: no band of the view's colour around it.
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    chart->setBackgroundRoundness(0);
    *axisX = MakeAxis(x);
    *axisY = MakeAxis(y);
    chart->addAxis(*axisX, Qt::AlignBottom);
    chart->addAxis(*axisY, Qt::AlignLeft);
    // The view came with a chart of its own, which setChart hands back instead of deleting.
    QChart *previous = view->chart();
    view->setChart(chart);
    delete previous;
    view->setRenderHint(QPainter::Antialiasing);
    return chart;
}

void AddSeries(QChart *chart, QXYSeries *series, const QColor &colour, Qt::PenStyle style, QValueAxis *axisX,
               QValueAxis *axisY)
{
    series->setPen(QPen(QBrush(colour), 2, style));
    chart->addSeries(series);
    series->attachAxis(axisX);
    series->attachAxis(axisY);
}

} // namespace RidingChartSetup
