/*
 * Puts a styled widget under a chart and its captions and keeps it sized around them. Behind
 * creates it as a sibling of the chart and gives it a Follower, which filters the held widgets'
 * events and recomputes the frame when one moves, resizes, shows or hides. The Follower is a child
 * of the frame and goes with it.
 */
#include "ChartFrame.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace ChartFrame {

namespace {

// Room between the frame's edge and what it holds.
constexpr int Padding = 4;
// The selector matches by object name, so it must agree with the name set in Behind.
const char *const Style = "QWidget#chartFrame { background-color: rgb(255, 255, 255); border: 1px solid rgb(200, 200, 200); }";

class Follower : public QObject
{
public:
    Follower(QWidget *frame, QList<QWidget *> held)
        : QObject(frame)
        , frame(frame)
    {
        for (QWidget *w : held) {
            this->held << w;
            w->installEventFilter(this);
        }
        Follow();
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            Follow();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void Follow()
    {
        // A null rectangle united with another yields the other, so the first widget counted sets
        // the area. A 100 x 50 chart at (10, 10) and a 40 x 12 caption at (10, 62) unite to 100 x
        // 64, framed as 108 x 72 at (6, 6).
        QRect area;
        for (const QPointer<QWidget> &w : held)
            if (w && !w->isHidden())
                area = area.united(w->geometry());
        frame->setGeometry(area.adjusted(-Padding, -Padding, Padding, Padding));
        frame->lower();
    }

    QWidget *frame;
    // Guarded pointers, since a held widget may be deleted before the frame.
    QList<QPointer<QWidget>> held;
};

} // namespace

QWidget *Behind(QWidget *chart, const QList<QWidget *> &captions)
{
    auto *frame = new QWidget(chart->parentWidget());
    frame->setObjectName(QStringLiteral("chartFrame"));
    frame->setAttribute(Qt::WA_StyledBackground);
    frame->setStyleSheet(QLatin1String(Style));
    frame->lower();
    frame->show();
    new Follower(frame, QList<QWidget *>{chart} + captions);
    return frame;
}

} // namespace ChartFrame
