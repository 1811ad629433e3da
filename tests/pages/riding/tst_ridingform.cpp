// The riding-feel form on its own: every widget by its name, with its text, tip, range and style,
// and nothing hidden, disabled or filled before the page takes over.
#include "ui_RidingFeelingWidget.h"

#include <QtCharts/QLineSeries>
#include <QtCharts/QSplineSeries>
#include <QtTest>

namespace {
// One expected line edit: its object name, the object name of its direct parent panel, and its
// tool tip as the form sets it.
struct EditRow {
    const char *name;
    const char *panel;
    const char *tip;
};
// The list has to be complete, because edits() compares its length with the number of
// LineEditLimit objects in the form. The C5 rows have empty tips: the form sets none, and a range
// such as 48.0~60.0 appears only once the page has values. Names are matched exactly, including
// the capital E in throttle_switch_Edit and throttle_divisor_Edit.
const EditRow Edits[] = {
    {"torque_overlimit_edit", "torqueWidget", "3.20~5.00"},
    {"torque_filterratio_edit", "torqueWidget", "90.0~99.9"},
    {"torque_underlimit_edit", "torqueWidget", "0.00~1.40"},
    {"torque_offset_edit", "torqueWidget", "0.01~1.22"},
    {"torque_fullrange_edit", "torqueWidget", "0.00~5.00"},
    {"torque_signalgain_edit", "torqueWidget", "0~255"},
    {"riding_startspeed_edit", "ridingsettingWidget", "0.0~5.0"},
    {"riding_fadetime_edit", "ridingsettingWidget", "0.0000~0.0050"},
    {"riding_motordelay_edit", "ridingsettingWidget", "0.000~0.500"},
    {"riding_fadeswitch_edit", "ridingsettingWidget", "0.00~5.00"},
    {"riding_fadedivisor_edit", "ridingsettingWidget", "1.0200~2.0000"},
    {"throttle_overlimit_edit", "throttleWidget", "3.20~5.00"},
    {"throttle_switch_Edit", "throttleWidget", "0.00~3.00"},
    {"throttle_underlimit_edit", "throttleWidget", "0.00~1.40"},
    {"throttle_divisor_Edit", "throttleWidget", "1.0010~2.0000"},
    {"throttle_offset_edit", "throttleWidget", "0.01~1.22"},
    {"throttle_full_edit", "throttleWidget", "0.00~5.00"},
    {"throttle_gain_edit", "throttleWidget", "0~255"},
    {"throttle_overlimit_edit_2", "throttleWidget_2", "3.20~5.00"},
    {"throttle_underlimit_edit_2", "throttleWidget_2", "0.00~1.40"},
    {"throttle_offset_edit_2", "throttleWidget_2", "0.01~1.22"},
    {"throttle_full_edit_2", "throttleWidget_2", "0.00~5.00"},
    {"throttle_gain_edit_2", "throttleWidget_2", "0~255"},
    {"voltagePoint1Edit", "voltageWidget", ""},
    {"voltagePoint2Edit", "voltageWidget", ""},
    {"voltageGain1Edit", "voltageWidget", ""},
    {"voltageGain2Edit", "voltageWidget", ""},
    {"voltageCurrentEdit", "voltageWidget", ""},
};
} // namespace

// The tests read one shared form that is built once and not changed by them, so their order does
// not matter. tallWindow() needs a shown and resized window and therefore builds its own.
class TestRidingForm : public QObject
{
    Q_OBJECT
    QWidget root;
    // Holds plain pointers that are valid once setupUi() has run. The widgets belong to root,
    // which deletes them.
    Ui::RidingFeelingWidget ui;

    // Returns null when no descendant has the name or when the one that has it is of another type,
    // so a test of the result checks both.
    template <typename T> T *Find(const char *name)
    {
        return root.findChild<T *>(QString::fromLatin1(name));
    }

private slots:
    // QTest runs this once before the other tests. A second setupUi() on the same root would add
    // another set of widgets with the same names and upset the count in edits().
    void initTestCase()
    {
        ui.setupUi(&root);
    }

    // The underscore keeps the slot apart from the member named root.
    void root_()
    {
        QCOMPARE(root.objectName(), QString("RidingFeelingWidget"));
        QCOMPARE(root.windowTitle(), QString("Form"));
        QCOMPARE(root.minimumSize(), QSize(700, 600));
        QCOMPARE(root.size(), QSize(1121, 805));
        // With this set, the contents grow along with the scroll area. tallWindow() relies on it:
        // otherwise extra window height would not reach the panels.
        QVERIFY(ui.scrollArea->widgetResizable());
        const QString sheet = root.styleSheet();
        // The number of blocks is checked, then the wording of the first and the last one. Each of
        // the selectors seen here names one object by its id, so the border does not spread to the
        // widgets inside the panel.
        QCOMPARE(sheet.count("border-style: outset;"), 6);
        QVERIFY(sheet.startsWith("QWidget#torqueWidget{\nborder-color: rgb(0, 0, 0);\nborder-style: outset;\n"
                                 " border-width: 1px;\n border-radius: 2px;\n}\n\nQWidget#ridingsettingWidget{"));
        QVERIFY(sheet.endsWith("QWidget#voltageWidget{\nborder-color: rgb(0, 0, 0);\nborder-style: outset;\n"
                               " border-width: 1px;\n border-radius: 2px;\n}\n"));
    }

    void edits()
    {
        int count = 0;
        for (const EditRow &row : Edits) {
            auto *edit = Find<LineEditLimit>(row.name);
            QVERIFY2(edit, row.name);
            // This looks at the direct parent, so wrapping an edit in another container widget
            // fails the test even if it looks the same on screen.
            QCOMPARE(edit->parentWidget()->objectName(), QString(row.panel));
            QCOMPARE(edit->toolTip(), QString(row.tip));
            QVERIFY(edit->text().isEmpty());
            QVERIFY(edit->isEnabled());
            QVERIFY(!edit->isReadOnly());
            // The form supplies the range only as a tip; nothing restricts typing yet.
            QVERIFY(!edit->validator());
            // The root is never shown, so isVisible() would be false for every child.
            // isVisibleTo() tells whether the edit would appear if the root were shown.
            QVERIFY(edit->isVisibleTo(&root));
            ++count;
        }
        // The loop proves that each listed edit exists; the equal totals prove that the form has
        // none beyond the list.
        QCOMPARE(root.findChildren<LineEditLimit *>().size(), count);
        // The fixed number catches an edit that is removed from the form and from the table
        // together.
        QCOMPARE(count, 28);
    }

    void groups_data()
    {
        QTest::addColumn<QString>("panel");
        QTest::addColumn<QString>("titleLabel");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("readButton");
        QTest::addColumn<QString>("writeButton");
        QTest::addColumn<QString>("rowLayout");
        QTest::addColumn<int>("lastStretch");
        QTest::addRow("C1") << "torqueWidget" << "torque_title_label" << "C1 Torque signal setting" << "torque_read_btn"
                            << "torque_write_btn" << "horizontalLayout_2" << 3;
        QTest::addRow("C2") << "ridingsettingWidget" << "ridingTitleLabel" << "C2 Riding setting" << "riding_read_btn"
                            << "riding_write_btn" << "horizontalLayout_5" << 3;
        QTest::addRow("C3") << "throttleWidget" << "throttleTitleLabel" << "C3 Throttle setting" << "throttle_read_btn"
                            << "throttle_write_btn" << "horizontalLayout_6" << 3;
        // C4 uses the C3 names with "_2" added, and it is the one group whose last stretch is 5
        // instead of 3.
        QTest::addRow("C4") << "throttleWidget_2" << "throttleTitleLabel_2" << "C4 BRAKE setting"
                            << "throttle_read_btn_2" << "throttle_write_btn_2" << "horizontalLayout_7" << 5;
        QTest::addRow("C5") << "voltageWidget" << "titleLabel" << "C5 Voltage regulation" << "voltage_read_btn"
                            << "voltage_write_btn" << "horizontalLayout_4" << 3;
    }
    void groups()
    {
        QFETCH(QString, panel);
        QFETCH(QString, titleLabel);
        QFETCH(QString, title);
        QFETCH(QString, readButton);
        QFETCH(QString, writeButton);
        QFETCH(QString, rowLayout);
        QFETCH(int, lastStretch);
        auto *widget = root.findChild<QWidget *>(panel);
        QVERIFY(widget);
        QVERIFY(widget->isVisibleTo(&root));
        // Having the scroll contents as direct parent also puts all panels in one coordinate
        // system, which the comparisons in tallWindow() need.
        QCOMPARE(widget->parentWidget(), ui.scrollAreaWidgetContents);
        // The search starts at the panel, not at the root, so a title or button that was moved
        // into another panel is not found.
        auto *label = widget->findChild<QLabel *>(titleLabel);
        QCOMPARE(label->text(), title);
        // %1 becomes the title label's name, which ties the bold font to that label alone. Tabs
        // and line breaks have to match exactly; further rules may follow, as only the start is
        // compared.
        QVERIFY(widget->styleSheet().startsWith(
            QString("QLabel#%1\n{\n\t\tfont-weight: bold;\n\tfont: 12pt \"Calibri\";\n}").arg(titleLabel)));
        auto *read = widget->findChild<QPushButton *>(readButton);
        auto *write = widget->findChild<QPushButton *>(writeButton);
        QCOMPARE(read->text(), QString("Read"));
        QCOMPARE(write->text(), QString("Write"));
        QVERIFY(read->isEnabled() && write->isEnabled());
        // Layouts are QObjects with names of their own, so they can be found like widgets,
        // including those nested in another layout.
        auto *row = widget->findChild<QHBoxLayout *>(rowLayout);
        QVERIFY(row);
        QCOMPARE(row->count(), 4);
        QCOMPARE(row->itemAt(0)->widget(), static_cast<QWidget *>(read));
        QCOMPARE(row->itemAt(2)->widget(), static_cast<QWidget *>(write));
        // The items next to the buttons take up the spare width. Item 3 gets three times the share
        // of item 1, or five times in C4, which keeps both buttons towards the left.
        QCOMPARE(row->stretch(1), 1);
        QCOMPARE(row->stretch(3), lastStretch);
    }

    void captionsAndNotes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("sheet");
        // Sheets are compared character by character, so the leading and trailing line breaks in
        // these strings count. The same caption has the same colour in the panels listed: Over
        // limit is red, Offset dark yellow and Full range dark blue. An empty sheet means that the
        // label has no style of its own.
        QTest::addRow("C1 over") << "label" << "Over limit" << "color: rgb(200, 0, 0);\nc";
        QTest::addRow("C1 under") << "label_2" << "Under limit" << "color: rgb(80, 80, 80);";
        QTest::addRow("C1 offset") << "label_4" << "Offset" << "\ncolor: rgb(159, 159, 0);\n";
        QTest::addRow("C1 full") << "label_5" << "Full range" << "color: rgb(0, 0, 127);";
        QTest::addRow("C3 over") << "label_26" << "Over limit" << "\ncolor: rgb(200, 0, 0);";
        QTest::addRow("C3 offset") << "label_30" << "Offset" << "color: rgb(159, 159, 0);";
        QTest::addRow("C4 over") << "label_41" << "Over limit" << "\ncolor: rgb(200, 0, 0);";
        QTest::addRow("C4 full") << "label_39" << "Full range" << "color: rgb(0, 0, 127);";
        QTest::addRow("filter ratio") << "label_13" << "Filter ratio" << "";
        QTest::addRow("C2 start speed unit") << "label_23" << "km/h" << "";
        QTest::addRow("C5 point 1") << "label_49" << "Voltage point 1(Hi)" << "";
        QTest::addRow("C5 point 2") << "label_50" << "Voltage point 2 (Low)" << "";
        QTest::addRow("C5 current") << "label_58" << "Minimum current" << "";
        QTest::addRow("fade chart y") << "label_25" << "Torque effective value(V)" << "";
        QTest::addRow("fade chart x") << "label_36" << "Holding time(S)" << "";
        QTest::addRow("throttle chart x") << "label_56" << "time" << "";
        // The three panels share one wording, so it is kept in one place. The space before the
        // closing bracket is part of the text.
        const QString note = "(Motor power will be cut off while Voltage isn't in limit range )";
        QTest::addRow("C1 note") << "label_3" << note << "";
        QTest::addRow("C3 note") << "label_29" << note << "";
        QTest::addRow("C4 note") << "label_43" << note << "";
    }
    void captionsAndNotes()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QString, sheet);
        auto *label = root.findChild<QLabel *>(name);
        QVERIFY(label);
        QCOMPARE(label->text(), text);
        QCOMPARE(label->styleSheet(), sheet);
    }

    void plainSliders_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("orientation");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("pageStep");
        QTest::addColumn<int>("value");
        // The integer ranges are the edits' ranges scaled up: 10200 to 20000 stands for
        // 1.0200~2.0000, 0 to 50 for 0.0000~0.0050, 0 to 500 for 0.00~5.00 and 10010 to 20000 for
        // 1.0010~2.0000. The filter bar is the exception: 170 to 969 maps to 90.0~99.9 by a curve,
        // not by a factor. A changed limit has to be changed on both sides.
        QTest::addRow("filter bar") << "torque_filter_bar" << int(Qt::Horizontal) << 170 << 969 << 10 << 170;
        QTest::addRow("divisor") << "riding_divisor_slider" << int(Qt::Vertical) << 10200 << 20000 << 10 << 10200;
        QTest::addRow("fade time") << "riding_fadetime_slider" << int(Qt::Vertical) << 0 << 50 << 10 << 50;
        // The two riding-fade sliders for time and switch start at their maximum, the other three
        // at their minimum.
        QTest::addRow("fade switch") << "riding_switch_slider" << int(Qt::Horizontal) << 0 << 500 << 1 << 500;
        QTest::addRow("throttle fade") << "throttle_fade_slider" << int(Qt::Vertical) << 10010 << 20000 << 10 << 10010;
    }
    void plainSliders()
    {
        QFETCH(QString, name);
        QFETCH(int, orientation);
        QFETCH(int, minimum);
        QFETCH(int, maximum);
        QFETCH(int, pageStep);
        QFETCH(int, value);
        auto *slider = root.findChild<QSlider *>(name);
        QVERIFY(slider);
        QCOMPARE(int(slider->orientation()), orientation);
        QCOMPARE(slider->minimum(), minimum);
        QCOMPARE(slider->maximum(), maximum);
        QCOMPARE(slider->pageStep(), pageStep);
        QCOMPARE(slider->value(), value);
        QCOMPARE(slider->singleStep(), 1);
        QVERIFY(slider->isEnabled());
    }

    void rangeSlidersAndCharts()
    {
        for (RangeSlider *s : {ui.torque_rangeslider, ui.throttle_rangeslider, ui.throttle_rangeslider_2}) {
            QCOMPARE(s->minimumSize(), QSize(300, 50));
            // Handles are numbered from 1, and the bare form shows all four; hiding 3 and 4 is
            // left to the page when it has no usable window.
            for (int h = 1; h <= 4; ++h)
                QVERIFY(s->SliderShown(h));
            QVERIFY(s->IsSliderEnabled());
        }
        // The maximum equals the minimum checked above, so this slider has a fixed size of 300 by
        // 50.
        QCOMPARE(ui.torque_rangeslider->maximumSize(), QSize(300, 50));
        QCOMPARE(ui.throttle_rangeslider->styleSheet(), QString("background-color: rgb(170, 255, 255);"));
        // The divisor slider keeps its width and takes whatever height the layout offers.
        QCOMPARE(ui.riding_divisor_slider->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
        QCOMPARE(ui.riding_divisor_slider->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);

        QCOMPARE(ui.filterraioWidget->parentWidget(), ui.torqueRidingWidget);
        QCOMPARE(ui.filterraioWidget->minimumSize(), QSize(400, 0));
        QCOMPARE(ui.riding_fade_chartview->parentWidget(), ui.fade_main_widget);
        QCOMPARE(ui.fade_main_widget->minimumSize(), QSize(300, 200));
        QCOMPARE(ui.riding_diviaor_chartview->minimumSize(), QSize(300, 200));
        QCOMPARE(ui.throttle_fade_ChartView->minimumSize(), QSize(300, 200));
        QCOMPARE(ui.riding_diviaor_chartview->styleSheet(), QString("background-color: rgb(255, 255, 255);"));

        // The sliders got their starting values before anything was connected: no chart redrew.
        QCOMPARE(ui.filterraioWidget->ResponseSeries()->at(26).y(), 100.0);
        // The divisor slider stands at 10200, which would have moved this end point to x = 99; 50
        // is the chart's own starting value. In the same way, a filter bar at 170 would have
        // brought the response at sample 26 down to 83.
        QCOMPARE(ui.riding_diviaor_chartview->Curve()->at(2), QPointF(50, 0));
        // These two values agree with the sliders' starting positions 50 and 500, so here chart
        // and slider match from the beginning.
        QCOMPARE(ui.riding_fade_chartview->FadeTime(), 0.005);
        QCOMPARE(ui.riding_fade_chartview->FadeSwitch(), 5.0);
    }

    // The spacer between C3 and C4 takes the extra height, so C4 and C5 sit at the bottom.
    void tallWindow()
    {
        QWidget tall;
        Ui::RidingFeelingWidget form;
        form.setupUi(&tall);
        // Much taller than the form's own 805 pixels, so that there is spare height for the spacer
        // to take.
        tall.resize(1400, 2600);
        tall.show();
        // The layout gets its final geometry once the window is on screen; sizes read before that
        // could still be the old ones.
        QVERIFY(QTest::qWaitForWindowExposed(&tall));
        const int contentsBottom = form.scrollAreaWidgetContents->height();
        // The check is repeated until it holds or times out, because the layout may settle a
        // little later. Only the panel's position is read again, while the height of the contents
        // was taken once above. The 40 pixels leave room for the margin below C5.
        QTRY_VERIFY(form.voltageWidget->geometry().bottom() > contentsBottom - 40);
        // A gap of more than 100 pixels is beyond normal layout spacing, so the spare height must
        // have gone between C3 and C4 and not into the panels or below C5.
        QVERIFY(form.throttleWidget_2->geometry().top() - form.throttleWidget->geometry().bottom() > 100);
    }
};

// These are widget tests, so QTEST_MAIN has to provide a QApplication before the class, with its
// QWidget member, is constructed.
QTEST_MAIN(TestRidingForm)
#include "tst_ridingform.moc"
