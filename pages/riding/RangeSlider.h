#pragma once
// RangeSlider: the window of one analogue sensor signal on a 0 to 5 V scale, hand-painted. Four
// draggable handles (1 under limit, 2 over limit, 3 end of the offset, 4 end of the full range) and
// one dashed marker line at the signal's measured low point. Handles 3 and 4 hold absolute positions.
//
// Dragging moves a handle 0.01 V per pixel of horizontal travel inside its bounds and reports every
// move; the four slots take the texts of the edits that belong to the handles. A hidden handle is
// not hit by a press: dragging it would put a number into an edit that reads "not support".

#include <QPoint>
#include <QWidget>

class RangeSlider : public QWidget
{
    Q_OBJECT
public:
    explicit RangeSlider(QWidget *parent = nullptr);

    void SetSliderEnabled(bool enabled);

    void SetSlider1Value(float value);
    void SetSlider2Value(float value);
    void SetSlider3Value(float value);
    void SetSlider4Value(float value);

    void SetSlider3Visible(bool visible);
    void SetSlider4Visible(bool visible);

    void SetMarkerValue(float value);
    float GetMarkerValue() const { return marker; }
    float GetSlider4Value() const { return slider4.value; }

    void SetSlider1Max(float value) { slider1.max = value; }
    void SetSlider1Min(float value) { slider1.min = value; }
    void SetSlider2Max(float value) { slider2.max = value; }
    void SetSlider2Min(float value) { slider2.min = value; }
    void SetSlider3Max(float value) { slider3.max = value; }
    void SetSlider3Min(float value) { slider3.min = value; }
    void SetSlider4Max(float value) { slider4.max = value; }
    void SetSlider4Min(float value) { slider4.min = value; }

    // Read-only views for the page and for tests; handle is 1 to 4.
    float SliderValue(int handle) const;
    float SliderMax(int handle) const;
    float SliderMin(int handle) const;
    bool SliderShown(int handle) const;
    bool SliderPressed(int handle) const;
    bool IsSliderEnabled() const { return sliderEnabled; }
    float LastStep() const { return lastStep; }
    QPoint LastPos() const { return lastPos; }

    // Top-left corner of the square of a value (also the marker's), in widget coordinates. Values off
    // the scale are held a scale's length beyond either end, so the pixel stays a sane integer and the
    // item stays out of sight; a value that is not a number sits at the far left.
    QPointF SquareOrigin(float value) const;

signals:
    void PostSlider1ValueChanged(float value);
    void PostSlider2ValueChanged(float value);
    void PostSlider3ValueChanged(float value);
    void PostSlider4ValueChanged(float value);

public slots:
    void GetSlider1Changed(QString str);
    void GetSlider2Changed(QString str);
    void GetSlider3Changed(QString str);
    void GetSlider4Changed(QString str);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    struct Handle {
        float value;
        float max;
        float min;
    };

    Handle *HandleAt(int handle);
    const Handle *HandleAt(int handle) const;
    void DragStep(Handle &handle, const QPoint &pos);
    bool HitsSquare(const Handle &handle, const QPoint &pos) const;
    void EmitValue(int handle);
    // Shared body of the four slots: base is what the text is added to (0 for handles 1 and 2).
    void ApplyText(int handle, const QString &str, float base);

    bool sliderEnabled = true;
    float minimum = 0.0f;
    float maximum = 5.0f;
    float span = 5.0f;
    // The bounds start as the whole scale until the page sets them from the device or a file.
    Handle slider1 {1.4f, 5.0f, 0.0f};
    Handle slider2 {2.0f, 5.0f, 0.0f};
    Handle slider3 {3.0f, 5.0f, 0.0f};
    Handle slider4 {4.0f, 5.0f, 0.0f};
    float marker = 0.0f;
    float lastStep = 0.0f;
    bool pressed[4] = {false, false, false, false};
    bool shown[4] = {true, true, true, true};
    bool showMarker = true;
    QPoint lastPos {0, 0};
};
