// The four-handle range slider driven as a user drives it: synthesised presses, drags and releases.
// QTest::mouseMove moves the cursor with no button held and a widget without mouse tracking drops
// it, so the drags here are MouseMove events with the left button held, sent straight to the widget.
#include "RangeSlider.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QtTest>

namespace {
void Send(RangeSlider &s, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent event(type, QPointF(pos), QPointF(s.mapToGlobal(pos)), button, held, Qt::NoModifier);
    QApplication::sendEvent(&s, &event);
}
void Press(RangeSlider &s, QPoint pos)
{
    Send(s, QEvent::MouseButtonPress, pos, Qt::LeftButton, Qt::LeftButton);
}
void Move(RangeSlider &s, QPoint pos)
{
    Send(s, QEvent::MouseMove, pos, Qt::NoButton, Qt::LeftButton);
}
void Release(RangeSlider &s, QPoint pos)
{
    Send(s, QEvent::MouseButtonRelease, pos, Qt::LeftButton, Qt::NoButton);
}

// The integer pixel at the middle of a handle's square.
QPoint Centre(const RangeSlider &s, int handle)
{
    const QPointF o = s.SquareOrigin(s.SliderValue(handle));
    return QPoint(int(std::ceil(o.x())) + 4, int(std::ceil(o.y())) + 4);
}

// A slider 324 pixels wide with every bound at the ends of the scale.
struct Fixture {
    RangeSlider s;
    Fixture()
    {
        s.resize(324, 50);
        for (int h = 1; h <= 4; ++h)
            SetBounds(h, 0.0f, 5.0f);
    }
    void SetBounds(int h, float min, float max)
    {
        switch (h) {
        case 1: s.SetSlider1Min(min); s.SetSlider1Max(max); break;
        case 2: s.SetSlider2Min(min); s.SetSlider2Max(max); break;
        case 3: s.SetSlider3Min(min); s.SetSlider3Max(max); break;
        default: s.SetSlider4Min(min); s.SetSlider4Max(max); break;
        }
    }
    void SetValue(int h, float v)
    {
        switch (h) {
        case 1: s.SetSlider1Value(v); break;
        case 2: s.SetSlider2Value(v); break;
        case 3: s.SetSlider3Value(v); break;
        default: s.SetSlider4Value(v); break;
        }
    }
};

QSignalSpy *SpyFor(RangeSlider &s, int h)
{
    switch (h) {
    case 1: return new QSignalSpy(&s, &RangeSlider::PostSlider1ValueChanged);
    case 2: return new QSignalSpy(&s, &RangeSlider::PostSlider2ValueChanged);
    case 3: return new QSignalSpy(&s, &RangeSlider::PostSlider3ValueChanged);
    default: return new QSignalSpy(&s, &RangeSlider::PostSlider4ValueChanged);
    }
}
} // namespace

class TestRangeSlider : public QObject
{
    Q_OBJECT
private slots:
    void construction()
    {
        RangeSlider s(nullptr);
        QVERIFY(s.IsSliderEnabled());
        QCOMPARE(s.SliderValue(1), 1.4f);
        QCOMPARE(s.SliderValue(2), 2.0f);
        QCOMPARE(s.SliderValue(3), 3.0f);
        QCOMPARE(s.SliderValue(4), 4.0f);
        QCOMPARE(s.GetMarkerValue(), 0.0f);
        for (int h = 1; h <= 4; ++h) {
            QVERIFY(s.SliderShown(h));
            QVERIFY(!s.SliderPressed(h));
        }
        QVERIFY(!s.hasMouseTracking());
    }

    // Where a value lands: left edge of the square, and the tick 5 pixels further right.
    void valueToPosition_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<float>("value");
        QTest::addColumn<double>("squareX");
        QTest::addColumn<int>("tickX");
        QTest::addColumn<double>("squareY");
        QTest::addRow("0.0 at the left end") << 324 << 50 << 0.0f << 12.0 << 17 << 35.0;
        QTest::addRow("5.0 at the right end") << 324 << 50 << 5.0f << 312.0 << 317 << 35.0;
        QTest::addRow("2.5 in the middle") << 324 << 50 << 2.5f << 162.0 << 167 << 35.0;
        QTest::addRow("1.4 on 300 wide") << 300 << 51 << 1.4f << 12.0 + 276 * 0.28f << int(12 + 276 * 0.28f + 5) << 35.5;
        QTest::addRow("beyond the scale is held a span away") << 324 << 50 << 80.0f << 612.0 << 617 << 35.0;
        QTest::addRow("far below the scale") << 324 << 50 << -1e30f << -288.0 << -283 << 35.0;
        QTest::addRow("infinity") << 324 << 50 << std::numeric_limits<float>::infinity() << 612.0 << 617 << 35.0;
        QTest::addRow("not a number at the far left") << 324 << 50 << std::numeric_limits<float>::quiet_NaN() << -288.0
                                                      << -283 << 35.0;
    }
    void valueToPosition()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(float, value);
        QFETCH(double, squareX);
        QFETCH(int, tickX);
        QFETCH(double, squareY);
        RangeSlider s;
        s.resize(width, height);
        const QPointF o = s.SquareOrigin(value);
        QVERIFY2(qAbs(o.x() - squareX) < 1e-3, qPrintable(QString::number(o.x())));
        QCOMPARE(int(float(o.x()) + 5.0f), tickX);
        QCOMPARE(o.y(), squareY);
    }

    // The painted square carries its handle's colour at its centre; the marker tick is black.
    void paintedHandleColours()
    {
        RangeSlider s;
        s.resize(324, 50);
        s.SetMarkerValue(2.5f);
        const QImage image = s.grab().toImage();
        QCOMPARE(image.pixelColor(Centre(s, 1)), QColor("#7a7a74"));
        QCOMPARE(image.pixelColor(Centre(s, 2)), QColor("#cb2a2a"));
        QCOMPARE(image.pixelColor(Centre(s, 3)), QColor("#cbbd55"));
        QCOMPARE(image.pixelColor(Centre(s, 4)), QColor("#5c83cb"));
        // A dash of the marker's tick at x = 167, well above the groove.
        bool black = false;
        for (int y = 17; y <= 35; ++y)
            black = black || image.pixelColor(167, y) == QColor(Qt::black);
        QVERIFY(black);

        s.SetSlider3Visible(false);
        const QImage hidden = s.grab().toImage();
        QVERIFY(hidden.pixelColor(Centre(s, 3)) != QColor("#cbbd55"));
    }

    // Presses one pixel outside each square, on every side, start no drag.
    void pressBesideEverySquare_data()
    {
        QTest::addColumn<int>("handle");
        QTest::addColumn<QPoint>("offset"); // from the square's top-left corner
        for (int h = 1; h <= 4; ++h) {
            QTest::addRow("handle %d left", h) << h << QPoint(-1, 5);
            QTest::addRow("handle %d right", h) << h << QPoint(11, 5);
            QTest::addRow("handle %d above", h) << h << QPoint(5, -1);
            QTest::addRow("handle %d below", h) << h << QPoint(5, 11);
        }
    }
    void pressBesideEverySquare()
    {
        QFETCH(int, handle);
        QFETCH(QPoint, offset);
        Fixture f;
        // Whole-pixel squares, so the edge test is exact: values that put x on an integer.
        const float values[4] = {0.5f, 1.5f, 2.5f, 3.5f}; // x = 42, 102, 162, 222
        for (int h = 1; h <= 4; ++h)
            f.SetValue(h, values[h - 1]);
        const QPointF o = f.s.SquareOrigin(values[handle - 1]);
        QCOMPARE(o, QPointF(12 + 60.0 * values[handle - 1], 35));
        QScopedPointer<QSignalSpy> spies[4] = {QScopedPointer<QSignalSpy>(SpyFor(f.s, 1)),
                                                QScopedPointer<QSignalSpy>(SpyFor(f.s, 2)),
                                                QScopedPointer<QSignalSpy>(SpyFor(f.s, 3)),
                                                QScopedPointer<QSignalSpy>(SpyFor(f.s, 4))};
        const QPoint at = o.toPoint() + offset;
        Press(f.s, at);
        Move(f.s, at + QPoint(20, 0));
        Move(f.s, at + QPoint(40, 0));
        Release(f.s, at + QPoint(40, 0));
        for (int h = 1; h <= 4; ++h) {
            QCOMPARE(f.s.SliderValue(h), values[h - 1]);
            QCOMPARE(spies[h - 1]->count(), 0);
        }

        // The corners themselves belong to the square (edges included).
        Press(f.s, o.toPoint() + QPoint(10, 10));
        QVERIFY(f.s.SliderPressed(handle));
    }

    // Where two squares overlap, the lower-numbered handle is taken and only it moves.
    void overlapTakesLowerHandle_data()
    {
        QTest::addColumn<int>("lower");
        QTest::addColumn<int>("upper");
        QTest::addRow("1 over 2") << 1 << 2;
        QTest::addRow("2 over 3") << 2 << 3;
        QTest::addRow("3 over 4") << 3 << 4;
        QTest::addRow("1 over 4") << 1 << 4;
    }
    void overlapTakesLowerHandle()
    {
        QFETCH(int, lower);
        QFETCH(int, upper);
        Fixture f;
        const float apart[4] = {0.3f, 4.0f, 4.4f, 4.8f};
        for (int h = 1; h <= 4; ++h)
            f.SetValue(h, apart[h - 1]);
        f.SetValue(lower, 2.0f);
        f.SetValue(upper, 2.04f); // 2.4 pixels apart: the squares overlap
        QScopedPointer<QSignalSpy> lowerSpy(SpyFor(f.s, lower));
        QScopedPointer<QSignalSpy> upperSpy(SpyFor(f.s, upper));
        const QPoint at = Centre(f.s, upper) - QPoint(2, 0);
        Press(f.s, at);
        QVERIFY(f.s.SliderPressed(lower));
        QVERIFY(!f.s.SliderPressed(upper));
        Move(f.s, at - QPoint(10, 0));
        QCOMPARE(lowerSpy->count(), 1);
        QCOMPARE(upperSpy->count(), 0);
        QCOMPARE(f.s.SliderValue(upper), 2.04f);
        QVERIFY(qAbs(f.s.SliderValue(lower) - 1.9f) < 1e-5f);
    }

    // 0.01 V per pixel of horizontal travel; every move event reports the handle's value.
    void dragMovesByHundredthPerPixel_data()
    {
        QTest::addColumn<int>("handle");
        for (int h = 1; h <= 4; ++h)
            QTest::addRow("handle %d", h) << h;
    }
    void dragMovesByHundredthPerPixel()
    {
        QFETCH(int, handle);
        Fixture f;
        const float start = f.s.SliderValue(handle);
        QScopedPointer<QSignalSpy> spy(SpyFor(f.s, handle));
        const QPoint at = Centre(f.s, handle);
        Press(f.s, at);
        for (int dx = 1; dx <= 37; ++dx)
            Move(f.s, at + QPoint(dx, 0));
        QCOMPARE(spy->count(), 37);
        QVERIFY2(qAbs(f.s.SliderValue(handle) - (start + 0.37f)) < 1e-4f,
                 qPrintable(QString::number(f.s.SliderValue(handle), 'f', 6)));
        QCOMPARE(spy->last().at(0).toFloat(), f.s.SliderValue(handle));
        QVERIFY(qAbs(f.s.LastStep() - 0.01f) < 1e-6f);

        // One long step goes as far as many short ones.
        Release(f.s, at + QPoint(37, 0));
        Fixture g;
        const QPoint at2 = Centre(g.s, handle);
        Press(g.s, at2);
        Move(g.s, at2 + QPoint(37, 0));
        QVERIFY(qAbs(g.s.SliderValue(handle) - (start + 0.37f)) < 1e-4f);

        // Purely vertical travel reports the unchanged value on every event.
        const float held = g.s.SliderValue(handle);
        QScopedPointer<QSignalSpy> vertical(SpyFor(g.s, handle));
        Move(g.s, at2 + QPoint(37, 10));
        Move(g.s, at2 + QPoint(37, -10));
        QCOMPARE(vertical->count(), 2);
        QCOMPARE(vertical->at(1).at(0).toFloat(), held);
        QCOMPARE(g.s.SliderValue(handle), held);

        // After the release nothing is held.
        Release(g.s, at2);
        Move(g.s, at2 + QPoint(60, 0));
        QCOMPARE(vertical->count(), 2);
    }

    // Beyond a bound the handle rests on it and the reference point stays where the last accepted
    // step left it.
    void dragAtTheBounds()
    {
        Fixture f;
        f.SetBounds(2, 3.2f, 5.0f);
        f.SetValue(2, 4.9f);
        const QPoint at = Centre(f.s, 2);
        Press(f.s, at);
        QCOMPARE(f.s.LastPos(), at);
        Move(f.s, at + QPoint(20, 0));
        QCOMPARE(f.s.SliderValue(2), 5.0f);
        QCOMPARE(f.s.LastPos(), at);
        Move(f.s, at + QPoint(-1, 0));
        QVERIFY(qAbs(f.s.SliderValue(2) - 4.99f) < 1e-5f);
        QCOMPARE(f.s.LastPos(), at + QPoint(-1, 0));
        Release(f.s, at);

        // Below the lower bound the handle rests on it.
        Fixture g;
        g.SetBounds(1, 0.0f, 1.4f);
        g.SetValue(1, 0.1f);
        const QPoint p = Centre(g.s, 1);
        Press(g.s, p);
        Move(g.s, p + QPoint(-30, 0));
        QCOMPARE(g.s.SliderValue(1), 0.0f);
        QCOMPARE(g.s.LastPos(), p);
        Move(g.s, p + QPoint(5, 0));
        QVERIFY(qAbs(g.s.SliderValue(1) - 0.05f) < 1e-5f);
    }

    // Handle 3 caps at handle 4 after each of its moves, handle 4 floors at handle 3.
    void draggingCouplesHandlesThreeAndFour()
    {
        Fixture f;
        const QPoint three = Centre(f.s, 3);
        Press(f.s, three);
        Move(f.s, three + QPoint(10, 0));
        QCOMPARE(f.s.SliderMax(3), f.s.SliderValue(4));
        Release(f.s, three);
        const QPoint four = Centre(f.s, 4);
        Press(f.s, four);
        Move(f.s, four + QPoint(-10, 0));
        QCOMPARE(f.s.SliderMin(4), f.s.SliderValue(3));
        Release(f.s, four);
        // Handle 3 now stops at handle 4 (its cap is renewed after each of its own moves).
        const QPoint again = Centre(f.s, 3);
        Press(f.s, again);
        Move(f.s, again + QPoint(200, 0));
        Move(f.s, again + QPoint(210, 0));
        QCOMPARE(f.s.SliderValue(3), f.s.SliderValue(4));
    }

    // A hidden handle belongs to an input reading "not support": a press on it takes nothing.
    void hiddenHandleDoesNotMove_data()
    {
        QTest::addColumn<int>("handle");
        QTest::addRow("offset end") << 3;
        QTest::addRow("full-range end") << 4;
    }
    void hiddenHandleDoesNotMove()
    {
        QFETCH(int, handle);
        Fixture f;
        handle == 3 ? f.s.SetSlider3Visible(false) : f.s.SetSlider4Visible(false);
        QVERIFY(!f.s.SliderShown(handle));
        QScopedPointer<QSignalSpy> spy(SpyFor(f.s, handle));
        const float before = f.s.SliderValue(handle);
        const QPoint at = Centre(f.s, handle);
        Press(f.s, at);
        QVERIFY(!f.s.SliderPressed(handle));
        Move(f.s, at + QPoint(30, 0));
        QCOMPARE(f.s.SliderValue(handle), before);
        QCOMPARE(spy->count(), 0);

        // Shown again, it is taken again.
        handle == 3 ? f.s.SetSlider3Visible(true) : f.s.SetSlider4Visible(true);
        Press(f.s, at);
        QVERIFY(f.s.SliderPressed(handle));
    }

    // Switched off, the mouse does nothing; setters and slots still work.
    void disabledSliderIgnoresTheMouse()
    {
        Fixture f;
        f.s.SetSliderEnabled(false);
        QSignalSpy spy(&f.s, &RangeSlider::PostSlider1ValueChanged);
        const QPoint at = Centre(f.s, 1);
        Press(f.s, at);
        QVERIFY(!f.s.SliderPressed(1));
        Move(f.s, at + QPoint(20, 0));
        QCOMPARE(spy.count(), 0);

        f.s.SetSliderEnabled(true);
        Press(f.s, at);
        f.s.SetSliderEnabled(false);
        Release(f.s, at); // a release while switched off leaves the hold
        QVERIFY(f.s.SliderPressed(1));
        Move(f.s, at + QPoint(20, 0));
        QCOMPARE(spy.count(), 0);

        f.s.SetSlider1Value(0.7f);
        QCOMPARE(f.s.SliderValue(1), 0.7f);
        f.s.GetSlider1Changed("0.90");
        QCOMPARE(f.s.SliderValue(1), 0.9f);
        QCOMPARE(spy.count(), 1);
    }

    // A press needs the left button among the held buttons.
    void pressNeedsTheLeftButton()
    {
        Fixture f;
        const QPoint at = Centre(f.s, 1);
        Send(f.s, QEvent::MouseButtonPress, at, Qt::RightButton, Qt::RightButton);
        QVERIFY(!f.s.SliderPressed(1));
        Send(f.s, QEvent::MouseButtonPress, at, Qt::RightButton, Qt::LeftButton | Qt::RightButton);
        QVERIFY(f.s.SliderPressed(1));
    }

    // The edit texts: only a finite value of exactly four characters that differs from the handle's
    // own two-decimal text moves it, relative to the marker (3) or to handle 3 (4).
    void slotTexts_data()
    {
        QTest::addColumn<int>("handle");
        QTest::addColumn<QString>("text");
        QTest::addColumn<float>("expected");
        QTest::addColumn<int>("emits");
        QTest::addRow("1.4 too short") << 1 << "1.4" << 1.4f << 0;
        QTest::addRow("1.400 too long") << 1 << "1.400" << 1.4f << 0;
        QTest::addRow("1.40 equals the handle") << 1 << "1.40" << 1.4f << 0;
        QTest::addRow("0.90 moves handle 1") << 1 << "0.90" << 0.9f << 1;
        QTest::addRow("4.99 beyond the bound taken as is") << 1 << "4.99" << 4.99f << 1;
        QTest::addRow("3.50 moves handle 2") << 2 << "3.50" << 3.5f << 1;
        QTest::addRow("offset 0.50 over marker 0.60") << 3 << "0.50" << 1.1f << 1;
        QTest::addRow("full range 2.00 over handle 3") << 4 << "2.00" << 5.0f << 1;
        QTest::addRow("letters") << 1 << "abcd" << 1.4f << 0;
        QTest::addRow("nan") << 1 << "nan" << 1.4f << 0;
        QTest::addRow("-nan") << 1 << "-nan" << 1.4f << 0;
        QTest::addRow("inf") << 2 << "inf" << 2.0f << 0;
        QTest::addRow("-inf") << 2 << "-inf" << 2.0f << 0;
        QTest::addRow("+inf") << 3 << "+inf" << 3.0f << 0;
        QTest::addRow("9e99") << 3 << "9e99" << 3.0f << 0;
        QTest::addRow("1e10") << 4 << "1e10" << 4.0f << 0;
        QTest::addRow("decimal comma") << 1 << "0,90" << 1.4f << 0;
        QTest::addRow("empty") << 1 << "" << 1.4f << 0;
    }
    void slotTexts()
    {
        QFETCH(int, handle);
        QFETCH(QString, text);
        QFETCH(float, expected);
        QFETCH(int, emits);
        RangeSlider s;
        s.SetMarkerValue(0.6f);
        QScopedPointer<QSignalSpy> spy(SpyFor(s, handle));
        switch (handle) {
        case 1: s.GetSlider1Changed(text); break;
        case 2: s.GetSlider2Changed(text); break;
        case 3: s.GetSlider3Changed(text); break;
        default: s.GetSlider4Changed(text); break;
        }
        QVERIFY2(qAbs(s.SliderValue(handle) - expected) < 1e-5f, qPrintable(QString::number(s.SliderValue(handle))));
        QCOMPARE(spy->count(), emits);
        if (emits)
            QCOMPARE(spy->at(0).at(0).toFloat(), s.SliderValue(handle));
    }

    void fullRangeFollowsTheOffsetEnd()
    {
        RangeSlider s;
        s.SetMarkerValue(0.6f);
        s.GetSlider3Changed("0.50");
        QVERIFY(qAbs(s.SliderValue(3) - 1.1f) < 1e-5f);
        s.GetSlider4Changed("2.00");
        QVERIFY(qAbs(s.SliderValue(4) - 3.1f) < 1e-5f);
        QCOMPARE(s.GetSlider4Value(), s.SliderValue(4));
    }

    // Setters neither emit nor apply the bounds.
    void settersAreSilent()
    {
        Fixture f;
        QSignalSpy a(&f.s, &RangeSlider::PostSlider1ValueChanged);
        QSignalSpy b(&f.s, &RangeSlider::PostSlider4ValueChanged);
        f.SetBounds(1, 0.0f, 1.4f);
        f.s.SetSlider1Value(3.0f);
        f.s.SetSlider4Value(4.5f);
        f.s.SetMarkerValue(5.5f);
        f.s.SetSlider3Visible(false);
        QCOMPARE(f.s.SliderValue(1), 3.0f);
        QCOMPARE(f.s.GetMarkerValue(), 5.5f);
        QCOMPARE(a.count() + b.count(), 0);
    }
};

QTEST_MAIN(TestRangeSlider)
#include "tst_rangeslider.moc"
