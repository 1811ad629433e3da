#pragma once
// AssistanceChartView: the chart view of the assist-curve editor. It turns pointer moves into drag
// steps: while a zone line is held, every vertical move of more than 3 pixels is one step up or
// down; while a handle is held, every horizontal move of more than 3 pixels is one step sideways.
// Which line or handle is held is told by the editor through the press flags.

#include <QPoint>
#include <QtCharts/QChartView>

class AssistanceChartView : public QtCharts::QChartView
{
    Q_OBJECT
public:
    explicit AssistanceChartView(QWidget *parent = nullptr);
    ~AssistanceChartView() override;

    void SetZone1Pressed(bool pressed) { zone1Pressed = pressed; }
    void SetZone2Pressed(bool pressed) { zone2Pressed = pressed; }
    void SetZone3Pressed(bool pressed) { zone3Pressed = pressed; }
    void SetHandle1Pressed(bool pressed) { handle1Pressed = pressed; }
    void SetHandle2Pressed(bool pressed) { handle2Pressed = pressed; }
    bool IsZone1Pressed() const { return zone1Pressed; }
    bool IsZone2Pressed() const { return zone2Pressed; }
    bool IsZone3Pressed() const { return zone3Pressed; }
    bool IsHandle1Pressed() const { return handle1Pressed; }
    bool IsHandle2Pressed() const { return handle2Pressed; }

signals:
    // dir > 0: the pointer moved up.
    void PostMouseYDirection(int dir);
    // dir > 0: the pointer moved left.
    void PostMouseXDirection(int dir);

protected:
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    QPoint last; // the position of the last move that counted, in view coordinates
    bool zone1Pressed = false;
    bool zone2Pressed = false;
    bool zone3Pressed = false;
    bool handle1Pressed = false;
    bool handle2Pressed = false;
};
