#pragma once
// UnitAssistance: the assist-curve editor. Five values (two speed break points and three zone
// gains) shown in edits and drawn as a curve of three flat zones joined by two one-km/h ramps, with
// a round handle in the middle of each ramp. Dragging a zone changes its gain, dragging a handle
// moves its break point; typing a valid value redraws the curve. The editor sends no command: it
// asks its page to read or write by signals.
//
// The torque-tune variant (title "mode#6") edits the five curve values; the per-mode variant has
// two more rows, the mode's speed limit and phase-current limit, and takes its mode number from its
// own status tip.

#include <QByteArray>
#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QWidget>

class AssistanceChartView;
class LineEditLimit;
class QGraphicsSimpleTextItem;
class QLabel;
class QPushButton;
namespace QtCharts {
class QChart;
class QLineSeries;
class QScatterSeries;
class QValueAxis;
} // namespace QtCharts
namespace Ui { class UnitAssistance; }

class UnitAssistance : public QWidget
{
    Q_OBJECT
public:
    static const QString TorqueTitle; // "mode#6"

    explicit UnitAssistance(QWidget *parent = nullptr);
    ~UnitAssistance() override;

    // Once, before anything else: edit limits, connections and the chart. min and max bound the zone
    // gains (the y axis runs 0..max x 10).
    void InitChart(int min, int max, QString xTitle, QString yTitle, bool torque);
    void SetTitle(QString title);
    QString GetTitle() const;
    QLabel *GetTitleLabel() const;
    // Point 1, Point 2, Zone 1..3; then Speed limit and Iph unless this is the torque variant.
    QList<LineEditLimit *> GetEditList() const;
    QStringList GetLabelList() const;
    bool IsValid() const;
    void ClearUnit();
    void SetSupported(const bool &supported);
    void SetWriteEnabled(bool enable);
    // Emits the write frames, each followed by a 10 ms wait in the paced sender (PacedSender.h). False
    // when nothing was emitted (a missing installation setting, which is reported, or a per-mode
    // editor without a usable mode number).
    bool WriteUnit();

    AssistanceChartView *GetChartView() const;

signals:
    void PostReadValue();
    void PostTorqueWriteValue(QByteArray data1, QByteArray data2);
    void PostWriteValue(QByteArray data);
    void PostWriteIphValue(QByteArray data);

public slots:
    void GetBasicTorqueTuneByte(QByteArray byte);
    void GetBasicModeSettingByte(QByteArray byte);
    void GetIphModeSettingByte(QByteArray byte);
    void GetSpeedLimit(double limit);
    void ReadBtnClicked(bool isClick);
    void WriteBtnClicked(bool isClick);
    void Point1EditChanged(QString str);
    void Point2EditChanged(QString str);
    void Zone1EditChanged(QString str);
    void Zone2EditChanged(QString str);
    void Zone3EditChanged(QString str);
    void SpeedLimitEditChanged(QString str);

    // Chart: hover toggles the cursor, a press while the matching cursor shows holds a line or a
    // handle, a release lets it go.
    void hovered(QPointF point, bool state);
    void ScatterHovered(QPointF point, bool state);
    void LeftPressed(QPointF point);
    void MiddlePressed(QPointF point);
    void RightPressed(QPointF point);
    void LeftReleased(QPointF point);
    void MiddleReleased(QPointF point);
    void RightReleased(QPointF point);
    void ScatterLMPressed(QPointF point);
    void ScatterMRPressed(QPointF point);
    void ScatterLMReleased(QPointF point);
    void ScatterMRReleased(QPointF point);
    void GetMouseYDir(int dir);
    void GetMouseXDir(int dir);

private:
    bool IsTorque() const;
    void WaitAfterWrite();
    // The mode number of the per-mode variant, from the status tip; false when it is not one.
    bool ModeNumber(int *mode) const;
    QList<LineEditLimit *> AllEdits() const;
    // The value of a curve edit that may move the curve: enabled, not marked red, a finite number.
    bool CurveValue(LineEditLimit *edit, const QString &text, int *value) const;

    void SetZoneY(int zone, qreal y);
    void SetPoint1(qreal x);
    void SetPoint2(qreal x);
    void UpdateHandle1();
    void UpdateHandle2();
    void UpdateHandles(int zone);
    // Ticks at round speeds for the axis' end.
    void SetAxisEnd(qreal end);
    // A line that lies wholly at or beyond the end of the speed axis (a zone that starts above the
    // speed limit) would show only as a stray mark on the chart's edge: it is hidden, and a note on
    // the chart names the zones that lie beyond the limit.
    void ShowTheCurveInsideTheAxis();
    void PlaceBeyondNote();

    Ui::UnitAssistance *ui;
    QtCharts::QChart *chart = nullptr;
    QtCharts::QLineSeries *zones[3] = {nullptr, nullptr, nullptr};
    QtCharts::QLineSeries *ramps[2] = {nullptr, nullptr};
    QtCharts::QScatterSeries *handles[2] = {nullptr, nullptr};
    QtCharts::QValueAxis *axisX = nullptr;
    QtCharts::QValueAxis *axisY = nullptr;
    QGraphicsSimpleTextItem *beyondNote = nullptr;
    int yMin10 = 0;
    int yMax10 = 0;
};
