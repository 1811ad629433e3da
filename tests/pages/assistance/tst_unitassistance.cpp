// The assist-curve editor and its chart on their own: the curve follows the edits and the speed
// limit, dragging with real mouse events moves zones and handles within their bounds, the view
// turns pointer moves into steps past its threshold only, and the device values decode and encode.
#include "AssistanceChartView.h"
#include "BikeAssistanceWidget.h"
#include "DialogScripts.h"
#include "InstallationFile.h"
#include "InstallSettings.h"
#include "LineEditLimit.h"
#include "Seams.h"
#include "UnitAssistance.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtCharts/QChart>
#include <QtCharts/QLineSeries>
#include <QtCharts/QScatterSeries>
#include <QGraphicsSimpleTextItem>
#include <QtCharts/QValueAxis>
#include <QtTest>
#include <cmath>
#include <limits>
#include <memory>

using namespace QtCharts;
using Points = QList<QPointF>;
// QTest::addColumn and QFETCH pass their values through QMetaType, so the alias is declared before
// the curve tables below use it as a column type.
Q_DECLARE_METATYPE(Points)

namespace {

// Turns spaced hex text into raw bytes, so the tables can show a frame the way it is laid out: "05
// 19 96 00" becomes four bytes.
QByteArray Hex(const char *text) { return QByteArray::fromHex(QByteArray(text).replace(' ', "")); }

// The editor as the page sets it up: gains 0..40, y axis 0..400, torque variant.
std::unique_ptr<UnitAssistance> TorqueEditor()
{
    // The last argument of InitChart picks the variant: true gives the five torque edits, false
    // adds the speed limit and Iph rows (perModeVariant uses that one). Tests own the editor
    // through the pointer and get a fresh one for every row, so no values carry over.
    auto unit = std::make_unique<UnitAssistance>();
    unit->InitChart(0, 40, "Speed(km/h)", " Gain(%)", true);
    unit->SetTitle(UnitAssistance::TorqueTitle);
    unit->setStatusTip("6");
    return unit;
}

// The lookup goes by object name and type and gives null when nothing matches. The tests use the
// result without a check, so renaming a widget in the form means renaming it here too.
LineEditLimit *Edit(UnitAssistance &u, const char *name) { return u.findChild<LineEditLimit *>(name); }
QPushButton *Button(UnitAssistance &u, const char *name) { return u.findChild<QPushButton *>(name); }

// Series in the order the chart holds them: zone 1..3, ramp 1..2, handle 1..2.
QXYSeries *Series(UnitAssistance &u, int i) { return static_cast<QXYSeries *>(u.GetChartView()->chart()->series().at(i)); }
QValueAxis *AxisX(UnitAssistance &u)
{
    // The cast is unchecked: it holds as long as the chart's first horizontal axis is a
    // QValueAxis.
    return static_cast<QValueAxis *>(u.GetChartView()->chart()->axes(Qt::Horizontal).first());
}

QStringList NotSupported5() { return QStringList{"not support", "not support", "not support", "not support", "not support"}; }

// Types the texts into the edits in the order point 1, point 2, zone 1..3 gain. A shorter list
// leaves the later edits as they are: {"5", "20"} moves just the two points, and an empty list
// keeps the state after set-up. More than five texts would run past the names.
void SetCurve(UnitAssistance &u, const QStringList &texts)
{
    const char *names[5] = {"lineEdit", "lineEdit_2", "lineEdit_3", "lineEdit_4", "lineEdit_5"};
    for (int i = 0; i < texts.size(); ++i)
        Edit(u, names[i])->setText(texts[i]);
}

// Synthesised pointer on the view's viewport. A move carries the held buttons: QTest::mouseMove
// would move with none held, and a drag needs the left button down.
struct Pointer {
    // Not owned: the view has to outlive the pointer that drives it.
    AssistanceChartView *view;
    QWidget *vp() const { return view->viewport(); }
    // Goes from chart units to the chart item, then to the scene, then to viewport pixels. The
    // result depends on the current size and axis ranges, so it is asked for after the editor has
    // been laid out and its values are set.
    QPoint PixelOf(QPointF value) const
    {
        QChart *chart = view->chart();
        return view->mapFromScene(chart->mapToScene(chart->mapToPosition(value)));
    }
    // `button` is the button that changed and `held` the state after the event, so a press
    // includes the left button in both and a release has it in `button` alone. The event goes to
    // the viewport, where a scroll-area view gets its mouse input, and sendEvent returns after it
    // has been handled, so results can be checked on the next line.
    void Send(QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons held) const
    {
        QMouseEvent e(type, pos, vp()->mapToGlobal(pos), button, held, Qt::NoModifier);
        QApplication::sendEvent(vp(), &e);
    }
    void Hover(QPoint pos) const { Send(QEvent::MouseMove, pos, Qt::NoButton, Qt::NoButton); }
    void Press(QPoint pos) const { Send(QEvent::MouseButtonPress, pos, Qt::LeftButton, Qt::LeftButton); }
    void Drag(QPoint pos) const { Send(QEvent::MouseMove, pos, Qt::NoButton, Qt::LeftButton); }
    void Release(QPoint pos) const { Send(QEvent::MouseButtonRelease, pos, Qt::LeftButton, Qt::NoButton); }
    // Hover, press, then `steps` moves of `delta` each (one drag step per move), release.
    void DragFrom(QPointF value, QPoint delta, int steps) const
    {
        // The start pixel is worked out once. The pointer then travels on by `delta` even when the
        // line has stopped at a bound, and the hold taken by the press keeps the drag going
        // although the pointer is no longer over the line.
        QPoint p = PixelOf(value);
        // The hover sets the cursor shape that the press checks; without it the press would take
        // hold of nothing (see pressNeedsHover).
        Hover(p);
        Press(p);
        for (int i = 0; i < steps; ++i) {
            p += delta;
            Drag(p);
        }
        Release(p);
    }
};

Points PointsOf(QXYSeries *s) { return s->points(); }

// An editor on screen, for the tests that need real pixel positions. The order of the members
// matters: `pointer` is initialised from the view of `unit`, so `unit` has to come first.
struct ShownEditor {
    std::unique_ptr<UnitAssistance> unit = TorqueEditor();
    Pointer pointer{unit->GetChartView()};
    ShownEditor()
    {
        // Lies within the size limits that forms() checks, so the editor really gets this size and
        // the pixel distances are the same for each row.
        unit->resize(400, 600);
        unit->show();
        (void)QTest::qWaitForWindowExposed(unit.get());
    }
};

} // namespace

// Qt Test runs the private slots as tests, each once per row of its _data partner. LoadGuard
// stands under plain `private`, so it is a helper and not run as a test.
class TestUnitAssistance : public QObject
{
    Q_OBJECT
private:
    // Shared by all tests of the class and removed with it; every LoadGuard call uses the same
    // file name in it.
    QTemporaryDir dir;

    // The made-up installation; the shared write guard is 71.
    void LoadGuard(bool present)
    {
        // A failing QVERIFY leaves this helper alone, not the test that called it: the test is
        // marked as failed but runs on.
        QVERIFY(testsupport::LoadSettings(dir.filePath("torvane.ini"), present ? testsupport::AllSettings()
                                                                                : testsupport::SettingsWithout("write_general")));
    }

private slots:
    // Runs after every row, also after a failed one, so nothing set through the seams reaches the
    // next row.
    void cleanup() { Seams::ResetAll(); }

    // ---- the curve follows the values --------------------------------------------------------------
    void curveFollowsValues_data()
    {
        QTest::addColumn<QStringList>("texts"); // Point 1, Point 2, Zone 1..3 gains
        QTest::addColumn<Points>("zone1");
        QTest::addColumn<Points>("zone2");
        QTest::addColumn<Points>("zone3");
        QTest::addColumn<Points>("ramp1");
        QTest::addColumn<Points>("ramp2");
        QTest::addColumn<QPointF>("handle1");
        QTest::addColumn<QPointF>("handle2");
        // The edits are still empty here, yet the chart already draws a curve: points 5 and 25,
        // gains 15, 10 and 0. The rows with refused values below fall back on these same numbers.
        QTest::newRow("after set-up") << QStringList{}
            << Points{{0, 150}, {5, 150}} << Points{{6, 100}, {25, 100}} << Points{{26, 0}, {30, 0}}
            << Points{{5, 150}, {6, 100}} << Points{{25, 100}, {26, 0}} << QPointF(5.5, 125) << QPointF(25.5, 50);
        // Shows how the series derive from the texts. A gain counts ten on the y axis, so 12 gives
        // 120. Zone 1 runs from 0 to point 1 (8), zone 2 from point 1 + 1 (9) to point 2 (20),
        // zone 3 from 21 to the axis end 30. Each ramp joins the neighbouring ends, and its handle
        // sits in the middle: (8 + 9) / 2 = 8.5 and (120 + 300) / 2 = 210.
        QTest::newRow("demo bike") << QStringList{"8", "20", "12", "30", "25"}
            << Points{{0, 120}, {8, 120}} << Points{{9, 300}, {20, 300}} << Points{{21, 250}, {30, 250}}
            << Points{{8, 120}, {9, 300}} << Points{{20, 300}, {21, 250}} << QPointF(8.5, 210) << QPointF(20.5, 275);
        // At the extremes a zone shrinks to a single place but keeps two points: point 1 at 0 puts
        // both ends of zone 1 at x = 0, and point 2 at 29 starts zone 3 on the axis end, 30.
        QTest::newRow("gain bounds") << QStringList{"0", "29", "40", "0", "40"}
            << Points{{0, 400}, {0, 400}} << Points{{1, 0}, {29, 0}} << Points{{30, 400}, {30, 400}}
            << Points{{0, 400}, {1, 0}} << Points{{29, 0}, {30, 400}} << QPointF(0.5, 200) << QPointF(29.5, 200);
        // The point edits do not check each other: zone 2 runs backwards and handle 1 stops at its end.
        QTest::newRow("point 1 past point 2") << QStringList{"30", "25"}
            << Points{{0, 150}, {30, 150}} << Points{{31, 100}, {25, 100}} << Points{{26, 0}, {30, 0}}
            << Points{{30, 150}, {31, 100}} << Points{{25, 100}, {26, 0}} << QPointF(25, 125) << QPointF(30, 50);
        // Red edits never move the curve: out of range, not a number, empty, not finite.
        QTest::newRow("red values") << QStringList{"100", "abc", "45", "", "nan"}
            << Points{{0, 150}, {5, 150}} << Points{{6, 100}, {25, 100}} << Points{{26, 0}, {30, 0}}
            << Points{{5, 150}, {6, 100}} << Points{{25, 100}, {26, 0}} << QPointF(5.5, 125) << QPointF(25.5, 50);
        // The points equal those after set-up, so the row is about the gains: -1 and 9e99 lie
        // outside 0..40, and zone 1 stays at 150 and zone 3 at 0.
        QTest::newRow("gain -1 below the range") << QStringList{"5", "25", "-1", "1e1", "9e99"}
            << Points{{0, 150}, {5, 150}} << Points{{6, 100}, {25, 100}} << Points{{26, 0}, {30, 0}}
            << Points{{5, 150}, {6, 100}} << Points{{25, 100}, {26, 0}} << QPointF(5.5, 125) << QPointF(25.5, 50);
    }
    void curveFollowsValues()
    {
        QFETCH(QStringList, texts);
        QFETCH(Points, zone1);
        QFETCH(Points, zone2);
        QFETCH(Points, zone3);
        QFETCH(Points, ramp1);
        QFETCH(Points, ramp2);
        QFETCH(QPointF, handle1);
        QFETCH(QPointF, handle2);
        auto unit = TorqueEditor();
        // Setting the texts is the whole input. No event loop runs before the comparisons, so the
        // chart has to be up to date when setText returns.
        SetCurve(*unit, texts);
        QCOMPARE(PointsOf(Series(*unit, 0)), zone1);
        QCOMPARE(PointsOf(Series(*unit, 1)), zone2);
        QCOMPARE(PointsOf(Series(*unit, 2)), zone3);
        QCOMPARE(PointsOf(Series(*unit, 3)), ramp1);
        QCOMPARE(PointsOf(Series(*unit, 4)), ramp2);
        // A handle is a series of its own with exactly one point.
        QCOMPARE(PointsOf(Series(*unit, 5)), Points{handle1});
        QCOMPARE(PointsOf(Series(*unit, 6)), Points{handle2});
    }

    // ---- dragging with the mouse ----------------------------------------------------------------------
    void dragZone_data()
    {
        QTest::addColumn<int>("zone");
        QTest::addColumn<QPointF>("grip"); // a point on the zone line, in chart units
        // Six pixels is past the view's step threshold (viewThreshold_data: 3 px is no step, 4 px
        // is), so each move counts. Pixel y grows downwards, hence a negative dy raises the gain.
        QTest::addColumn<int>("dy");       // pixels per move
        QTest::addColumn<int>("expectedY");
        QTest::addColumn<QString>("expectedText");
        QTest::newRow("zone 1 up stops at 400") << 0 << QPointF(2.5, 150) << -6 << 400 << "40";
        QTest::newRow("zone 1 down stops at 0") << 0 << QPointF(2.5, 150) << 6 << 0 << "0";
        QTest::newRow("zone 2 up stops at 400") << 1 << QPointF(15, 100) << -6 << 400 << "40";
        QTest::newRow("zone 3 down stops at 0") << 2 << QPointF(28, 50) << 6 << 0 << "0";
        QTest::newRow("zone 3 up stops at 400") << 2 << QPointF(28, 50) << -6 << 400 << "40";
    }
    void dragZone()
    {
        QFETCH(int, zone);
        QFETCH(QPointF, grip);
        QFETCH(int, dy);
        QFETCH(int, expectedY);
        QFETCH(QString, expectedText);
        ShownEditor e;
        // Zone 3 starts at gain 5, not 0, so that it has room to move down as well and its line
        // lies at y = 50, where the table's grip takes hold.
        SetCurve(*e.unit, {"5", "25", "15", "10", "5"});
        // One move is one gain unit and the range holds 40 of them, so 60 moves reach either bound
        // from any start and go on pushing against it.
        e.pointer.DragFrom(grip, QPoint(0, dy), 60); // more steps than the range holds
        const Points line = PointsOf(Series(*e.unit, zone));
        QCOMPARE(line.at(0).y(), qreal(expectedY));
        QCOMPARE(line.at(1).y(), qreal(expectedY));
        const char *gains[3] = {"lineEdit_3", "lineEdit_4", "lineEdit_5"};
        QCOMPARE(Edit(*e.unit, gains[zone])->text(), expectedText);
        // The ramps that touch the zone follow it, and the release lets the zone go.
        if (zone < 2)
            QCOMPARE(Series(*e.unit, 3 + zone)->at(0).y(), qreal(expectedY));
        // Zone 2 touches both ramps: its start is the end of ramp 1 (series 3) and its end the
        // start of ramp 2 (series 4). Zones 1 and 3 touch one ramp each.
        if (zone > 0)
            QCOMPARE(Series(*e.unit, 3 + zone - 1)->at(1).y(), qreal(expectedY));
        AssistanceChartView *v = e.unit->GetChartView();
        QVERIFY(!v->IsZone1Pressed() && !v->IsZone2Pressed() && !v->IsZone3Pressed());
    }

    void dragZoneSteps()
    {
        // One step per move however far it goes: three moves lift zone 2 by three gain units.
        ShownEditor e;
        SetCurve(*e.unit, {"5", "25", "15", "10", "5"});
        e.pointer.DragFrom({15, 100}, QPoint(0, -40), 3);
        QCOMPARE(PointsOf(Series(*e.unit, 1)), (Points{{6, 130}, {25, 130}}));
        QCOMPARE(Edit(*e.unit, "lineEdit_4")->text(), QString("13"));
        // The handles stay in the middle of their ramps while the zone moves: (150 + 130) / 2 =
        // 140 for handle 1 and (130 + 50) / 2 = 90 for handle 2.
        QCOMPARE(PointsOf(Series(*e.unit, 5)), Points{QPointF(5.5, 140)});
        QCOMPARE(PointsOf(Series(*e.unit, 6)), Points{QPointF(25.5, 90)});
    }

    void dragHandle_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<int>("handle");
        QTest::addColumn<QPoint>("delta");
        QTest::addColumn<QString>("point1");
        QTest::addColumn<QString>("point2");
        QTest::addColumn<Points>("zone2");
        const QStringList demo = {"5", "25", "15", "10", "0"};
        // Point 1 goes from 5 down to 0, and zone 2, which starts one after it, now begins at 1.
        // The gain stays 100.
        QTest::newRow("handle 1 left stops at 0") << demo << 1 << QPoint(-6, 0) << "0" << "25" << Points{{1, 100}, {25, 100}};
        // Point 1 may come level with point 2 but not pass it. At 25 and 25, zone 2 runs from 26
        // back to 25.
        QTest::newRow("handle 1 right reaches point 2") << demo << 1 << QPoint(6, 0) << "25" << "25" << Points{{26, 100}, {25, 100}};
        // The bound on this side is tighter than for handle 1: point 2 stops one above point 1, at
        // 6, where zone 2 has its start and end in the same place.
        QTest::newRow("handle 2 left stops at point 1 + 1") << demo << 2 << QPoint(-6, 0) << "5" << "6" << Points{{6, 100}, {6, 100}};
        // The end is that of the speed axis, 30 after set-up, not the wider range that the point
        // edit accepts (99 is valid there).
        QTest::newRow("handle 2 right reaches the axis end") << demo << 2 << QPoint(6, 0) << "5" << "30" << Points{{6, 100}, {30, 100}};
        // A diagonal move is a horizontal step.
        QTest::newRow("diagonal moves handle 1 only") << demo << 1 << QPoint(6, 6) << "25" << "25" << Points{{26, 100}, {25, 100}};
        // Point 1 = point 2: handle 2 cannot move left past zone 2's start.
        QTest::newRow("handle 2 blocked by handle 1") << QStringList{"25", "25", "15", "10", "0"} << 2 << QPoint(-6, 0)
                                                      << "25" << "25" << Points{{26, 100}, {25, 100}};
    }
    void dragHandle()
    {
        QFETCH(QStringList, texts);
        QFETCH(int, handle);
        QFETCH(QPoint, delta);
        QFETCH(QString, point1);
        QFETCH(QString, point2);
        QFETCH(Points, zone2);
        ShownEditor e;
        SetCurve(*e.unit, texts);
        // The grip is read from the chart because the handle's place follows from the texts: with
        // the demo values handle 1 sits at (5.5, 125) and handle 2 at (25.5, 50). Handles 1 and 2
        // are series 5 and 6.
        const QPointF grip = Series(*e.unit, 4 + handle)->at(0);
        e.pointer.DragFrom(grip, delta, 60);
        QCOMPARE(Edit(*e.unit, "lineEdit")->text(), point1);
        QCOMPARE(Edit(*e.unit, "lineEdit_2")->text(), point2);
        QCOMPARE(PointsOf(Series(*e.unit, 1)), zone2);
        QCOMPARE(Series(*e.unit, 0)->at(0).y(), qreal(150)); // no zone moved
        QCOMPARE(Series(*e.unit, 1)->at(0).y(), qreal(100));
        QVERIFY(!e.unit->GetChartView()->IsHandle1Pressed() && !e.unit->GetChartView()->IsHandle2Pressed());
    }

    // The cursor shape is the gate for taking hold: the vertical cursor lets a zone be pressed,
    // the horizontal one a handle, and the arrow neither. This keeps a press near a ramp, where
    // lines and handles lie close together, from holding both.
    void pressNeedsHover()
    {
        ShownEditor e;
        SetCurve(*e.unit, {"5", "25", "15", "10", "5"});
        AssistanceChartView *v = e.unit->GetChartView();
        const QPoint zone1 = e.pointer.PixelOf({2.5, 150});
        const QPoint handle1 = e.pointer.PixelOf({5.5, 125});

        // A press while the arrow shows holds nothing, so a drag moves nothing.
        QCOMPARE(e.unit->cursor().shape(), Qt::ArrowCursor);
        // The press slots are called directly, without a hover, so the arrow is still showing when
        // they check it.
        e.unit->LeftPressed({2.5, 150});
        e.unit->ScatterLMPressed({5.5, 125});
        QVERIFY(!v->IsZone1Pressed() && !v->IsHandle1Pressed());

        // Hovering the line shows the vertical cursor, leaving it the arrow again.
        e.pointer.Hover(zone1);
        QCOMPARE(e.unit->cursor().shape(), Qt::SizeVerCursor);
        e.pointer.Hover(zone1 + QPoint(0, 60));
        QCOMPARE(e.unit->cursor().shape(), Qt::ArrowCursor);

        // A handle shows the horizontal cursor; a zone's press is refused while it shows.
        e.pointer.Hover(handle1);
        QCOMPARE(e.unit->cursor().shape(), Qt::SizeHorCursor);
        e.unit->LeftPressed({2.5, 150});
        QVERIFY(!v->IsZone1Pressed());
        // A real press this time: the horizontal cursor left by the hover lets the handle take it.
        e.pointer.Press(handle1);
        QVERIFY(v->IsHandle1Pressed());
        e.pointer.Release(handle1);
        QVERIFY(!v->IsHandle1Pressed());
    }

    // ---- the view's threshold ---------------------------------------------------------------------
    void viewThreshold_data()
    {
        QTest::addColumn<QString>("held"); // "zone", "handle" or ""
        QTest::addColumn<QList<QPoint>>("moves");
        QTest::addColumn<QList<int>>("ySteps");
        QTest::addColumn<QList<int>>("xSteps");
        const QList<QPoint> down3up4 = {{0, 3}, {0, 4}, {0, 1}, {0, 0}};
        // A step is the last position minus the new one, so moving down is negative. A move under
        // 4 px does not shift the last position: from 0, a move to 3 is ignored, and 4 then counts
        // as 0 - 4 = -4. Back up, 1 is 3 px away and ignored, and 0 gives 4 - 0 = 4.
        QTest::newRow("zone: 3 px is no step, 4 px is") << "zone" << down3up4 << QList<int>{-4, 4} << QList<int>{};
        // The same rule along x: to -4 gives 0 - (-4) = 4, -1 is 3 px away and ignored, and 0
        // gives -4 - 0 = -4. The 10 px down in the first move sends nothing, as a handle is held.
        QTest::newRow("handle: only horizontal steps") << "handle" << QList<QPoint>{{0, 10}, {-4, 10}, {-1, 10}, {0, 10}}
                                                       << QList<int>{} << QList<int>{4, -4};
        QTest::newRow("zone: horizontal moves send nothing") << "zone" << QList<QPoint>{{10, 0}, {20, 0}} << QList<int>{} << QList<int>{};
        // Without a press the position still follows the pointer: the second move is 2 px from the first.
        QTest::newRow("nothing held: position follows") << "" << QList<QPoint>{{0, 10}, {0, 12}} << QList<int>{} << QList<int>{};
        // The first move, with nothing held, brings the last position to 10. The zone is then
        // held: 12 is 2 px away and leaves the position alone, so 17 gives 10 - 17 = -7, not -5.
        QTest::newRow("held after moving: 2 px is no step") << "zone-after" << QList<QPoint>{{0, 10}, {0, 12}, {0, 17}}
                                                            << QList<int>{-7} << QList<int>{};
        QTest::newRow("diagonal with a zone held") << "zone" << QList<QPoint>{{5, 5}} << QList<int>{-5} << QList<int>{};
    }
    void viewThreshold()
    {
        QFETCH(QString, held);
        QFETCH(QList<QPoint>, moves);
        QFETCH(QList<int>, ySteps);
        QFETCH(QList<int>, xSteps);
        // A bare view, not shown: the events go straight to its viewport and the moves are plain
        // pixel positions, so neither a curve nor a window is needed.
        AssistanceChartView view;
        view.resize(300, 300);
        QSignalSpy y(&view, &AssistanceChartView::PostMouseYDirection);
        QSignalSpy x(&view, &AssistanceChartView::PostMouseXDirection);
        // Sets the hold directly, which leaves hover and press out of this test. A `held` text
        // that matches neither name, such as "zone-after", starts with nothing held.
        view.SetZone2Pressed(held == "zone");
        view.SetHandle2Pressed(held == "handle");
        Pointer pointer{&view};
        for (int i = 0; i < moves.size(); ++i) {
            // Takes hold between the first and the second move, after the position has already
            // followed the pointer.
            if (held == "zone-after" && i == 1)
                view.SetZone1Pressed(true);
            pointer.Drag(moves[i]);
        }
        QList<int> gotY, gotX;
        for (const auto &args : y)
            gotY << args.at(0).toInt();
        for (const auto &args : x)
            gotX << args.at(0).toInt();
        QCOMPARE(gotY, ySteps);
        QCOMPARE(gotX, xSteps);
    }

    // ---- device values ----------------------------------------------------------------------------
    void decodeTorqueTune_data()
    {
        QTest::addColumn<bool>("supported");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<bool>("valid");
        // The record is two point bytes and then three gains, each a 16-bit number in tenths with
        // the low byte first: 96 00 is 150 and shows 15, FA 00 is 250 and shows 25.
        QTest::newRow("demo bike") << true << Hex("05 19 96 00 64 00 FA 00") << QStringList{"5", "25", "15", "10", "25"} << true;
        // Zone 1 raw 255 cuts to 25; zone 3 raw 255 shows 25.5, which the integer edit marks red.
        QTest::newRow("raw 255") << true << Hex("05 19 FF 00 64 00 FF 00") << QStringList{"5", "25", "25", "10", "25.5"} << false;
        // 9A 01 is 0x019A = 410, shown as 41 and so above the limit of 40, which makes the editor
        // invalid. 90 01 is 400 and just fits, as does a point of 99.
        QTest::newRow("gain above the range") << true << Hex("00 63 00 00 9A 01 90 01") << QStringList{"0", "99", "0", "41", "40"} << false;
        // Seven bytes are one short of a full record. Nothing is taken over from it, so the edits
        // stay empty and the editor counts as invalid.
        QTest::newRow("short record ignored") << true << Hex("05 19 96 00 64 00 FA") << QStringList{"", "", "", "", ""} << false;
        QTest::newRow("unsupported keeps its texts") << false << Hex("05 19 96 00 64 00 FA 00")
                                                     << NotSupported5() << true;
    }
    void decodeTorqueTune()
    {
        QFETCH(bool, supported);
        QFETCH(QByteArray, data);
        QFETCH(QStringList, texts);
        QFETCH(bool, valid);
        auto unit = TorqueEditor();
        // Called for unsupported rows alone and before the record arrives, since the row checks
        // that a later record does not overwrite "not support".
        if (!supported)
            unit->SetSupported(false);
        unit->GetBasicTorqueTuneByte(data);
        QStringList got;
        for (LineEditLimit *edit : unit->GetEditList())
            got << edit->text();
        QCOMPARE(got, texts);
        QCOMPARE(unit->IsValid(), valid);
    }

    void encode_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QByteArray>("data1");
        QTest::addColumn<QByteArray>("data2");
        // The values go out in two frames, each eight bytes with the guard last: the two points in
        // the first, the three gains in the second. Gains are in tenths, low byte first, so 15
        // becomes 150 = 96 00.
        QTest::newRow("set-up curve") << QStringList{"5", "25", "15", "10", "0"} << Hex("05 19 00 00 00 00 00 71")
                                      << Hex("96 00 64 00 00 00 00 71");
        QTest::newRow("gain 40 is 400") << QStringList{"0", "99", "40", "40", "40"} << Hex("00 63 00 00 00 00 00 71")
                                        << Hex("90 01 90 01 90 01 00 71");
        // An unsupported editor still passes WriteUnit on its own; its texts are sent as zeros.
        // Keeping such a write from the bike is up to the caller.
        QTest::newRow("not support is 0") << NotSupported5() << Hex("00 00 00 00 00 00 00 71")
                                          << Hex("00 00 00 00 00 00 00 71");
    }
    void encode()
    {
        QFETCH(QStringList, texts);
        QFETCH(QByteArray, data1);
        QFETCH(QByteArray, data2);
        // The last byte of both frames comes from the settings, so they have to be loaded before
        // WriteUnit; without the guard nothing is emitted (see writeButton).
        LoadGuard(true);
        auto unit = TorqueEditor();
        SetCurve(*unit, texts);
        QSignalSpy spy(unit.get(), &UnitAssistance::PostTorqueWriteValue);
        QVERIFY(unit->WriteUnit());
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toByteArray().toHex(' '), data1.toHex(' '));
        QCOMPARE(spy.at(0).at(1).toByteArray().toHex(' '), data2.toHex(' '));
    }

    void perModeVariant_data()
    {
        QTest::addColumn<QString>("statusTip");
        QTest::addColumn<QByteArray>("iphInput");
        QTest::addColumn<QString>("iphText"); // what the Iph edit shows after GetIphModeSettingByte
        QTest::addColumn<QByteArray>("first");  // the write frames, empty when nothing is sent
        QTest::addColumn<QByteArray>("second");
        const QByteArray iph = Hex("0A 0B 0C 0D 0E");
        // The status tip is the mode, counted from 1, and picks the byte of the Iph input: mode 3
        // reads 0C = 12. It also leads both write frames. The gains here are whole bytes, not
        // tenths: 0F is 15. The second frame carries 14, the 20 typed in by the test.
        QTest::newRow("mode 3") << "3" << iph << "12" << Hex("03 05 19 0F 0A 05 19 71") << Hex("03 14 00 00 00 00 00 71");
        QTest::newRow("mode 5, last byte") << "5" << iph << "14" << Hex("05 05 19 0F 0A 05 19 71") << Hex("05 14 00 00 00 00 00 71");
        // There is no sixth byte, so the edit stays empty, but the write still goes out with mode
        // 6.
        QTest::newRow("mode 6 beyond the input") << "6" << iph << "" << Hex("06 05 19 0F 0A 05 19 71") << Hex("06 14 00 00 00 00 00 71");
        QTest::newRow("mode 1, empty input") << "1" << QByteArray() << "" << Hex("01 05 19 0F 0A 05 19 71") << Hex("01 14 00 00 00 00 00 71");
        // A mode below 1, or a tip that is no number, neither reads nor writes: WriteUnit returns
        // false although all values are valid.
        QTest::newRow("mode 0") << "0" << iph << "" << QByteArray() << QByteArray();
        QTest::newRow("negative") << "-1" << iph << "" << QByteArray() << QByteArray();
        QTest::newRow("no number") << "x" << iph << "" << QByteArray() << QByteArray();
        QTest::newRow("no status tip") << "" << iph << "" << QByteArray() << QByteArray();
    }
    void perModeVariant()
    {
        QFETCH(QString, statusTip);
        QFETCH(QByteArray, iphInput);
        QFETCH(QString, iphText);
        QFETCH(QByteArray, first);
        QFETCH(QByteArray, second);
        LoadGuard(true);
        UnitAssistance unit;
        unit.InitChart(0, 25, "Speed(km/h)", " Gain(%)", false);
        unit.setStatusTip(statusTip);
        QVERIFY(!Edit(unit, "lineEdit_6")->isHidden() && !Edit(unit, "lineEdit_7")->isHidden());
        QCOMPARE(unit.GetLabelList(), (QStringList{"Point 1", "Point 2", "Zone 1 gain", "Zone 2 gain", "Zone 3 gain",
                                                    "Speed limit", "Iph limit"}));
        unit.GetIphModeSettingByte(iphInput);
        QCOMPARE(Edit(unit, "lineEdit_7")->text(), iphText);

        unit.GetBasicModeSettingByte(Hex("05 19 0F 0A 05 19"));
        // Typed in for each row because some rows leave this edit empty, which would make the
        // editor invalid. With it filled, a refused write can be put down to the mode.
        Edit(unit, "lineEdit_7")->setText("20");
        QVERIFY(unit.IsValid());
        QSignalSpy a(&unit, &UnitAssistance::PostWriteValue);
        QSignalSpy b(&unit, &UnitAssistance::PostWriteIphValue);
        QCOMPARE(unit.WriteUnit(), !first.isEmpty());
        // The spy is asked whether it is empty first, since at(0) on an empty one would be out of
        // range; an empty array stands for nothing sent.
        QCOMPARE(a.isEmpty() ? QByteArray() : a.at(0).at(0).toByteArray(), first);
        QCOMPARE(b.isEmpty() ? QByteArray() : b.at(0).at(0).toByteArray(), second);
    }

    void validity_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<bool>("valid");
        QTest::newRow("all valid") << QStringList{"5", "25", "15", "10", "0"} << true;
        QTest::newRow("one empty") << QStringList{"5", "25", "", "10", "0"} << false;
        QTest::newRow("one red") << QStringList{"5", "25", "15", "10", "41"} << false;
        QTest::newRow("point out of range") << QStringList{"100", "25", "15", "10", "0"} << false;
        // The curve drawn after set-up does not count as input: empty edits are invalid.
        QTest::newRow("never filled") << QStringList{} << false;
    }
    void validity()
    {
        QFETCH(QStringList, texts);
        QFETCH(bool, valid);
        auto unit = TorqueEditor();
        SetCurve(*unit, texts);
        // The hidden speed-limit and Iph rows stay empty and do not count in the torque variant.
        QCOMPARE(unit->IsValid(), valid);
    }

    void writeButton()
    {
        LoadGuard(true);
        testsupport::BoxRecorder recorder;
        // Builds the list anew at each call, so it shows the boxes recorded up to that moment, as
        // "title|text".
        const auto boxes = [&] {
            QStringList out;
            for (const auto &box : recorder.boxes)
                out << box.title + "|" + box.text;
            return out;
        };
        auto unit = TorqueEditor();
        QPushButton *read = Button(*unit, "pushButton");
        QPushButton *write = Button(*unit, "pushButton_2");
        QSignalSpy reads(unit.get(), &UnitAssistance::PostReadValue);
        QSignalSpy writes(unit.get(), &UnitAssistance::PostTorqueWriteValue);
        QVERIFY(!write->isEnabled());

        // Pressing Read is enough to enable Write; no answer has come in at this point.
        read->click();
        QCOMPARE(reads.count(), 1);
        QVERIFY(write->isEnabled());

        // Invalid values: the warning, nothing emitted, the button stays.
        write->click();
        QCOMPARE(boxes(), QStringList{"Error|Assistance mode has error value"});
        QVERIFY(writes.isEmpty());
        QVERIFY(write->isEnabled());

        // A missing guard: the setting is named, nothing emitted, the button stays.
        SetCurve(*unit, {"5", "25", "15", "10", "0"});
        // The values are valid by now, so the guard is the one thing that stops this write.
        LoadGuard(false);
        // Has to come before the click: it expects the next matching warning, and the test fails
        // if none is logged.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("write_general"));
        write->click();
        QCOMPARE(boxes().size(), 2);
        QVERIFY2(boxes().at(1).startsWith("Error|") && boxes().at(1).contains("guards/write_general"), qPrintable(boxes().at(1)));
        QVERIFY(writes.isEmpty());
        QVERIFY(write->isEnabled());

        LoadGuard(true);
        write->click();
        QCOMPARE(writes.count(), 1);
        // A write that went out disables its own button, so another needs a Read or
        // SetWriteEnabled first. The focus moves to Read.
        QVERIFY(!write->isEnabled());
        QCOMPARE(unit->focusWidget(), static_cast<QWidget *>(read));
        QCOMPARE(boxes().size(), 2);
    }

    void support()
    {
        auto unit = TorqueEditor();
        SetCurve(*unit, {"5", "25", "15", "10", "0"});
        QPushButton *read = Button(*unit, "pushButton");
        QPushButton *write = Button(*unit, "pushButton_2");
        // Enables Write first, so that finding it disabled below is the work of
        // SetSupported(false).
        read->click();

        unit->SetSupported(false);
        // Looks for all edits, including the hidden speed limit and Iph rows that GetEditList
        // leaves out here.
        for (LineEditLimit *edit : unit->findChildren<LineEditLimit *>()) {
            QCOMPARE(edit->text(), QString("not support"));
            QVERIFY(!edit->isEnabled());
            QCOMPARE(edit->styleSheet(), QString());
        }
        QVERIFY(!read->isEnabled() && !write->isEnabled() && !unit->GetChartView()->isEnabled());
        QVERIFY(unit->IsValid()); // "not support" is neither red nor empty
        unit->SetWriteEnabled(true);
        QVERIFY(!write->isEnabled()); // not while Read is disabled

        // Coming back clears the texts rather than restoring the old values, and the empty edits
        // are not marked red. Write stays disabled until it is enabled separately.
        unit->SetSupported(true);
        for (LineEditLimit *edit : unit->findChildren<LineEditLimit *>()) {
            QCOMPARE(edit->text(), QString());
            QVERIFY(edit->isEnabled());
            QCOMPARE(edit->LimitState(), 0);
        }
        QVERIFY(read->isEnabled() && unit->GetChartView()->isEnabled());
        QVERIFY(!write->isEnabled());
        unit->SetWriteEnabled(true);
        QVERIFY(write->isEnabled());

        SetCurve(*unit, {"5", "25", "15", "10", "0"});
        unit->ClearUnit();
        for (LineEditLimit *edit : unit->GetEditList())
            QCOMPARE(edit->text(), QString());
        QVERIFY(!write->isEnabled());
    }

    // ---- the forms --------------------------------------------------------------------------------
    void forms()
    {
        // The editor stays within 300..750 wide and at least 500 high.
        auto unit = TorqueEditor();
        // The size limits are the editor's own, so resize() is cut to them in each direction: 2000
        // wide becomes 750, 100 high becomes 500.
        unit->resize(2000, 100);
        QCOMPARE(unit->size(), QSize(750, 500));
        unit->resize(10, 10);
        QCOMPARE(unit->size(), QSize(300, 500));
        QCOMPARE(unit->GetEditList().size(), 5);
        QVERIFY(Edit(*unit, "lineEdit_6")->isHidden() && Edit(*unit, "lineEdit_7")->isHidden());
        QCOMPARE(unit->GetLabelList(), (QStringList{"Point 1", "Point 2", "Zone 1 gain", "Zone 2 gain", "Zone 3 gain"}));
        QCOMPARE(Edit(*unit, "lineEdit_4")->toolTip(), QString("0~40"));
        QCOMPARE(unit->findChild<QLabel *>("x_label")->text(), QString("Speed(km/h)"));
        QCOMPARE(unit->findChild<QLabel *>("y_label")->text(), QString(" Gain(%)"));

        // A page smaller than its groups scrolls instead of squeezing them; every edit is limited.
        BikeAssistanceWidget page;
        page.resize(700, 600);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        auto *scroll = page.findChild<QScrollArea *>("scrollArea");
        // A maximum above 0 means the content is taller than the area showing it, so there is
        // something to scroll.
        QVERIFY(scroll->verticalScrollBar()->maximum() > 0);
        for (const char *group : {"mainAssistanceWidget", "secondAssistanceWidget", "regenerationWidget", "remainWidget"}) {
            QWidget *w = page.findChild<QWidget *>(group);
            QVERIFY2(w->height() >= w->minimumSizeHint().height(), group);
        }
        const QList<QLineEdit *> edits = page.findChildren<QLineEdit *>();
        // By group: ten edits in B1 (five phase currents, five speed limits), twelve for
        // regeneration, six for remaining range, and seven in the curve editor, its two hidden
        // rows included. Searching for the base class QLineEdit is what catches an edit without
        // limits.
        QCOMPARE(edits.size(), 10 + 12 + 6 + 7);
        for (QLineEdit *edit : edits)
            QVERIFY2(qobject_cast<LineEditLimit *>(edit), qPrintable(edit->objectName()));
    }

    // The speed axis runs to the limit with ticks at round speeds for any limit (every 5 km/h up to
    // 35, wider above, so that at most eight labels share the axis); a limit that is no positive
    // number changes nothing.
    void speedLimit_data()
    {
        QTest::addColumn<double>("limit");
        QTest::addColumn<double>("axisEnd");
        QTest::addColumn<QList<int>>("ticks");
        const QList<int> byFive = {0, 5, 10, 15, 20, 25, 30};
        QTest::newRow("25 km/h") << 25.0 << 25.0 << byFive.mid(0, 6);
        // The last tick stays at 30; the axis end, 32, gets no tick of its own.
        QTest::newRow("32 km/h") << 32.0 << 32.0 << byFive;
        QTest::newRow("32.5 km/h") << 32.5 << 32.5 << byFive;
        // Each step is kept up to exactly seven of it: at 35 the last tick is the limit itself.
        QTest::newRow("35 km/h: seven steps of 5") << 35.0 << 35.0 << (byFive + QList<int>{35});
        // 35.5 / 5 is more than seven steps, so the next wider step, 10, is used and the last tick
        // is at 30.
        QTest::newRow("35.5 km/h: past seven steps of 5") << 35.5 << 35.5 << QList<int>{0, 10, 20, 30};
        QTest::newRow("14 km/h: seven steps of 2") << 14.0 << 14.0 << QList<int>{0, 2, 4, 6, 8, 10, 12, 14};
        QTest::newRow("70 km/h: seven steps of 10") << 70.0 << 70.0 << QList<int>{0, 10, 20, 30, 40, 50, 60, 70};
        QTest::newRow("45 km/h") << 45.0 << 45.0 << QList<int>{0, 10, 20, 30, 40};
        QTest::newRow("100 km/h") << 100.0 << 100.0 << QList<int>{0, 20, 40, 60, 80, 100};
        QTest::newRow("8 km/h") << 8.0 << 8.0 << QList<int>{0, 2, 4, 6, 8};
        // 30 is the axis end from set-up, which a refused limit leaves in place along with its
        // ticks.
        QTest::newRow("0 ignored") << 0.0 << 30.0 << byFive;
        QTest::newRow("negative ignored") << -5.0 << 30.0 << byFive;
        QTest::newRow("nan ignored") << std::numeric_limits<double>::quiet_NaN() << 30.0 << byFive;
        QTest::newRow("infinity ignored") << std::numeric_limits<double>::infinity() << 30.0 << byFive;
    }
    void speedLimit()
    {
        QFETCH(double, limit);
        QFETCH(double, axisEnd);
        QFETCH(QList<int>, ticks);
        auto unit = TorqueEditor();
        SetCurve(*unit, {"5", "20", "15", "10", "5"});
        unit->GetSpeedLimit(limit);
        QValueAxis *axis = AxisX(*unit);
        QCOMPARE(axis->min(), 0.0);
        QCOMPARE(axis->max(), axisEnd);
        QCOMPARE(axis->tickType(), QValueAxis::TicksDynamic);
        QList<int> shown;
        // Walks the ticks as a dynamic axis places them, from the anchor in steps of the interval.
        // The small margin keeps a tick that falls on the axis end from being lost to rounding.
        for (double t = axis->tickAnchor(); t <= axis->max() + 1e-9; t += axis->tickInterval())
            shown << int(t);
        QCOMPARE(shown, ticks);
        // Zone 3 keeps its start at point 2 + 1 = 21 and ends at the new axis end, even when that
        // is smaller: with a limit of 8 it runs from 21 back to 8.
        QCOMPARE(PointsOf(Series(*unit, 2)), (Points{{21, 50}, {axisEnd, 50}}));
        QCOMPARE(PointsOf(Series(*unit, 0)), (Points{{0, 150}, {5, 150}})); // the points are not compared
    }

    // A zone that starts at or beyond the speed limit keeps its points but is not drawn, with the
    // ramp that leads to it, so that no stray piece of it sits on the chart's edge; a note on the
    // chart says which zones lie beyond the limit. Moving the point back shows them again.
    void zonesBeyondTheLimit_data()
    {
        QTest::addColumn<QStringList>("curve");
        QTest::addColumn<QList<bool>>("shown"); // zone 1..3, ramp 1..2
        QTest::addColumn<QString>("note");      // empty: no note
        QTest::newRow("point 2 below the limit") << QStringList{"5", "20"} << QList<bool>{true, true, true, true, true} << "";
        // Each part is judged by where it starts. Zone 3 starts at 24 + 1 = 25, on the limit, and
        // is hidden; ramp 2 starts at 24 and is still drawn.
        QTest::newRow("point 2 one below the limit") << QStringList{"5", "24"} << QList<bool>{true, true, false, true, true}
                                                     << "Zone 3 starts at or\nabove the speed limit";
        // Ramp 2 now starts at 25 as well, so it goes together with zone 3.
        QTest::newRow("point 2 at the limit") << QStringList{"5", "25"} << QList<bool>{true, true, false, true, false}
                                              << "Zone 3 starts at or\nabove the speed limit";
        // Zone 1 starts at 0 and stays, although its end, 30, lies past the limit. Ramp 1 starts
        // at 30, zone 2 at 31, ramp 2 at 40 and zone 3 at 41, so all four are hidden.
        QTest::newRow("point 1 beyond the limit") << QStringList{"30", "40"} << QList<bool>{true, false, false, false, false}
                                                  << "Zones 2, 3 start at or\nabove the speed limit";
    }
    void zonesBeyondTheLimit()
    {
        QFETCH(QStringList, curve);
        QFETCH(QList<bool>, shown);
        QFETCH(QString, note);
        auto unit = TorqueEditor();
        // The limit is set before the curve, so hiding has to follow from the edits that come
        // after it, not just from a change of the limit.
        unit->GetSpeedLimit(25.0);
        SetCurve(*unit, curve + QStringList{"15", "10", "25"});
        QList<bool> visible;
        for (int i = 0; i < 5; ++i)
            visible << Series(*unit, i)->isVisible();
        QCOMPARE(visible, shown);
        QVERIFY(Series(*unit, 5)->isVisible() && Series(*unit, 6)->isVisible()); // the handles stay to drag
        QString text;
        // The note is a text item placed directly on the chart. If no visible one is found, `text`
        // stays empty, which is what the row without a note expects.
        for (QGraphicsItem *item : unit->GetChartView()->chart()->childItems())
            if (auto *t = dynamic_cast<QGraphicsSimpleTextItem *>(item); t && t->isVisible())
                text = t->text();
        QCOMPARE(text, note);
        // Zone 3 then starts at 21, below the limit of 25, so all five parts have to come back.
        SetCurve(*unit, {"5", "20"});
        for (int i = 0; i < 5; ++i)
            QVERIFY(Series(*unit, i)->isVisible());
    }
};

// Creates the QApplication that widgets need, then runs the class. As the class is declared in a
// .cpp file, its moc output is included below.
QTEST_MAIN(TestUnitAssistance)
#include "tst_unitassistance.moc"
