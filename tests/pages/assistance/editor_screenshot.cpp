// Shows the assist-curve editor as the page sets it up, fills it with the demo bike's torque tune
// and speed limit, drags zone 2 up three steps with real mouse events and writes a PNG of the
// window as the display shows it.
//
//   editor_screenshot <out.png>
//
// Run it under Xvfb: tests/pages/assistance/screenshot.sh.

#include "AssistanceChartView.h"
#include "UnitAssistance.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QtCharts/QChart>

namespace {
void Send(QWidget *vp, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent e(type, pos, vp->mapToGlobal(pos), button, held, Qt::NoModifier);
    QApplication::sendEvent(vp, &e);
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        qWarning("usage: editor_screenshot <out.png>");
        return 2;
    }
    UnitAssistance unit;
    unit.InitChart(0, 40, "Speed(km/h)", " Gain(%)", true);
    unit.SetTitle(UnitAssistance::TorqueTitle);
    unit.setStatusTip("6");
    unit.resize(420, 560);
    unit.show();
    unit.GetSpeedLimit(25.0);
    unit.GetBasicTorqueTuneByte(QByteArray::fromHex("051496006400FA00"));

    QTimer::singleShot(500, [&] {
        AssistanceChartView *view = unit.GetChartView();
        QtCharts::QChart *chart = view->chart();
        QPoint p = view->mapFromScene(chart->mapToScene(chart->mapToPosition(QPointF(15, 100))));
        Send(view->viewport(), QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton);
        Send(view->viewport(), QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
        for (int i = 0; i < 3; ++i) {
            p -= QPoint(0, 8);
            Send(view->viewport(), QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton);
        }
        Send(view->viewport(), QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
        QTimer::singleShot(300, [&] {
            const bool ok = unit.grab().save(QString::fromLocal8Bit(argv[1]));
            app.exit(ok ? 0 : 1);
        });
    });
    return app.exec();
}
