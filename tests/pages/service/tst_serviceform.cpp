// The two inner forms built by one builder: the names, texts, places and field classes the rest of
// the page finds its widgets by. A renamed widget or a lost trailing blank breaks the page silently,
// so both variants are held against the same table.

#include "HandleExportDialog.h"
#include "InnerServiceBravik.h"
#include "InnerServiceNormal.h"
#include "ServiceTestSupport.h"
#include "SpecLineEdit.h"
#include "ServiceWidget.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QScrollArea>
#include <QtTest>
#include <memory>

using namespace servicetest;

namespace {
// Hands out either variant through the InnerServiceNormal pointer, so one test body can run
// against both. InitWidget() is not called here: texts() and structure() see the form as its
// constructor leaves it.
std::unique_ptr<InnerServiceNormal> MakePage(bool dual)
{
    if (dual)
        return std::make_unique<InnerServiceBravik>();
    return std::make_unique<InnerServiceNormal>();
}

// Row, column, row span and column span of a widget's cell in gridLayout_2 (or of the layout it
// carries / its container).
QList<int> Cell(QWidget *page, const QString &item)
{
    // The lookup goes by object name and the result is used at once, so the page passed in must
    // own a grid called gridLayout_2.
    auto *grid = page->findChild<QGridLayout *>("gridLayout_2");
    for (int i = 0; i < grid->count(); ++i) {
        QLayoutItem *it = grid->itemAt(i);
        // A grid item holds a widget, a nested layout or a spacer. The casts bring the first two
        // to a common type so that the name can be read; a spacer gives null and is skipped.
        QObject *o = it->widget() ? static_cast<QObject *>(it->widget()) : static_cast<QObject *>(it->layout());
        if (!o)
            continue;
        bool match = o->objectName() == item;
        // A widget in the grid also matches by the name of the layout set on it. An area is
        // therefore found under the same layout name whether the layout sits in the grid directly
        // or inside a container widget, and one table of cells serves both variants.
        if (!match && it->widget() && it->widget()->layout())
            match = it->widget()->layout()->objectName() == item;
        if (match) {
            int r, c, rs, cs;
            grid->getItemPosition(i, &r, &c, &rs, &cs);
            return {r, c, rs, cs};
        }
    }
    // An empty list never equals a four-number cell, so an item that is not in the grid fails the
    // comparison in structure().
    return {};
}
} // namespace

// Each test slot builds its own page or host, so no state passes from one test to the next and
// their order does not matter.
class TestServiceForm : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test pairs this with texts() by the _data suffix and runs texts() once per row.
    void texts_data()
    {
        QTest::addColumn<QString>("object");
        QTest::addColumn<QString>("text");
        // Leading and trailing blanks are part of the expected text, since the comparison is
        // exact: "Voltage" without its seven blanks would fail.
        const QList<QPair<const char *, const char *>> rows = {
            {"groupBox", "Basic infomation"},    {"label_2", "Ebike brand  "},
            {"label", "Name of dealer or service unit"},
            {"label_assistance", "Null"},        {"label_6", "Assistance Level"},
            {"label_currentunit", " Metric "},   {"label_11", "Current Unit"},
            {"groupBox_2", "Motor controller"},  {"label_36", "System version"},
            {"groupBox_3", "Battery"},           {"label_18", "S/N "},
            {"label_21", "FW version "},         {"label_22", "Voltage       "},
            {"label_24", "Production date    "}, {"label_23", "Last recharge date"},
            {"bmsEventBtn", "Event log export"}, {"groupBox_5", "Display"},
            {"label_45", "HIM version"},         {"groupBox_4", "Error handle"},
            {"btn_emailReport", "Report"},
            {"label_27", "Please find below information and follow the instruction to check"},
            {"label_39", "Select All"},          {"label_31", "Cadence rotation direction"},
            {"label_9", "Digital brake status"}, {"label_41", "MotorTorque"},
            {"saveRPMBtn", "Start"},             {"label_40", "No load RPM test"},
            {"jumpQuveBtn", "Jump to Quve Protocol"}, {"label_4", ""},
        };
        // Each entry becomes two rows, 29 entries giving 58. For label_2 the tags are "normal
        // label_2" and "dual label_2", and the object column holds "label_2" and "dual:label_2";
        // the prefix carries the variant to texts() without a third column.
        for (bool dual : {false, true})
            for (const auto &r : rows)
                QTest::newRow(qPrintable(QString("%1 %2").arg(dual ? "dual" : "normal", r.first)))
                    << (dual ? "dual:" : "") + QString(r.first) << QString(r.second);
    }
    void texts()
    {
        QFETCH(QString, object);
        QFETCH(QString, text);
        const bool dual = object.startsWith("dual:");
        auto page = MakePage(dual);
        // Drops the five characters of "dual:", so "dual:label_2" is looked up as "label_2".
        const QString name = dual ? object.mid(5) : object;
        QObject *o = page->findChild<QObject *>(name);
        // QVERIFY2 leaves the function on failure, so a missing widget is reported by name and the
        // code below never works on null.
        QVERIFY2(o, qPrintable(name));
        // A group box keeps its caption in title() and a button in text(), hence the split by
        // class; whatever is neither goes through the Text() helper.
        if (auto *g = qobject_cast<QGroupBox *>(o))
            QCOMPARE(g->title(), text);
        else if (auto *b = qobject_cast<QPushButton *>(o))
            QCOMPARE(b->text(), text);
        else
            QCOMPARE(Text(page.get(), name), text);
    }

    void structure_data()
    {
        QTest::addColumn<bool>("dual");
        QTest::newRow("normal") << false;
        QTest::newRow("dual") << true;
    }
    void structure()
    {
        QFETCH(bool, dual);
        auto page = MakePage(dual);
        QCOMPARE(page->objectName(), QString(dual ? "InnerServiceBravik" : "InnerServiceNormal"));
        QCOMPARE(page->size(), dual ? QSize(947, 672) : QSize(1097, 817));
        QCOMPARE(page->minimumSize(), QSize(700, 600));
        QCOMPARE(page->windowTitle(), QString("Form"));
        QVERIFY(page->findChild<QScrollArea *>("scrollArea")->widgetResizable());

        QCOMPARE(Cell(page.get(), "groupBox"), QList<int>({0, 1, 1, 4}));
        QCOMPARE(Cell(page.get(), "gridLayout"), QList<int>({1, 1, 1, 1}));
        QCOMPARE(Cell(page.get(), "gridLayout_4"), QList<int>({1, 3, 1, 1}));
        QCOMPARE(Cell(page.get(), "groupBox_2"), QList<int>({2, 1, 1, 4}));
        QCOMPARE(Cell(page.get(), "groupBox_3"), QList<int>({3, 1, 1, 4}));
        QCOMPARE(Cell(page.get(), "groupBox_5"), QList<int>({4, 1, 1, 4}));
        QCOMPARE(Cell(page.get(), "groupBox_4"), QList<int>({5, 1, 1, 4}));
        QCOMPARE(Cell(page.get(), "verticalLayout_10"), QList<int>({0, 5, 6, 1}));
        auto *grid = page->findChild<QGridLayout *>("gridLayout_2");
        // Only the outer columns 0 and 6 stretch. The content lies in columns 1 to 5 (the group
        // boxes span 1 to 4, verticalLayout_10 is in 5), so spare width goes to the two margins
        // and the content stays centred.
        for (int column = 0; column <= 6; ++column)
            QCOMPARE(grid->columnStretch(column), (column == 0 || column == 6) ? 1 : 0);

        // The containers of the dual form and the classes of its value fields.
        for (const char *c : {"dynamicControlWidget", "assistanceLevelControlWidget", "unitControlWidget"})
            QCOMPARE(page->findChild<QWidget *>(c) != nullptr, dual);
        int spec = 0;
        for (QLineEdit *e : page->findChildren<QLineEdit *>()) {
            const bool filler = QStringList({"line_motorBrake", "lineEdit_5", "lineEdit"}).contains(e->objectName());
            const bool isSpec = qobject_cast<SpecLineEdit *>(e) != nullptr;
            // In the dual form every line edit except the three fillers must be a SpecLineEdit; in
            // the normal form none may be.
            QVERIFY2(isSpec == (dual && !filler), qPrintable(e->objectName()));
            spec += isSpec;
        }
        // The loop above checks only the fields it finds, so the total is what catches a field
        // that has disappeared.
        QCOMPARE(spec, dual ? 38 : 0);

        // Read-only as the form gives it: only the basic information, display, motor RPM and
        // torque and one filler accept typing.
        const QStringList typing = {"line_country", "line_brand", "line_serviceUnit", "line_hmiSerial",
                                    "line_hmiVersion", "line_hmiProduction", "line_motorRPM", "line_motorTorque",
                                    "lineEdit_5"};
        // The inequality demands exactly one of the two: a field is read-only, or it is in the
        // typing list.
        for (QLineEdit *e : page->findChildren<QLineEdit *>())
            QVERIFY2(e->isReadOnly() != typing.contains(e->objectName()), qPrintable(e->objectName()));
        QCOMPARE(page->findChildren<QCheckBox *>().size(), 17); // 15 log boxes, select all, no-load test
        for (QCheckBox *c : page->findChildren<QCheckBox *>())
            QVERIFY(!c->isChecked() && c->statusTip().isEmpty());

        // Widgets of an area are its children, so that switching the area off reaches them.
        QWidget *live = dual ? page->findChild<QWidget *>("dynamicControlWidget")
                             : page->findChild<QWidget *>("scrollAreaWidgetContents_2");
        QCOMPARE(page->findChild<QCheckBox *>("check_power")->parentWidget(), live);
        QCOMPARE(page->findChild<QLineEdit *>("line_batterySN")->parentWidget(),
                 page->findChild<QWidget *>("groupBox_3"));
        QVERIFY(!page->findChild<QPushButton *>("btn_plusAssistance")->icon().isNull());
        QCOMPARE(page->findChild<QPushButton *>("btn_plusAssistance")->iconSize(), QSize(40, 40));
    }

    // A disabled area: its SpecLineEdit fields refuse text, its labels keep theirs, fillers never clear.
    void dualAreasSwitchOff()
    {
        InnerServiceBravik page;
        page.InitWidget();
        page.SetControlAreaEnabled(false);
        QVERIFY(!Child<QCheckBox>(&page, "check_power")->isEnabled());
        QVERIFY(!Child<QPushButton>(&page, "jumpQuveBtn")->isEnabled());
        QVERIFY(!Child<QPushButton>(&page, "btn_plusAssistance")->isEnabled());
        // QLineEdit::setText is not virtual, so this call through the base pointer runs the plain
        // version. The refusal has to come from the field reacting to the change, not from a
        // setText of its own.
        Child<QLineEdit>(&page, "line_torqueV")->setText("0.80 (V)");
        QCOMPARE(Text(&page, "line_torqueV"), QString());
        Child<QLineEdit>(&page, "lineEdit_5")->setText("filler");
        QCOMPARE(Text(&page, "lineEdit_5"), QString("filler"));
        Child<QLabel>(&page, "label_assistance")->setText("3");
        QCOMPARE(Text(&page, "label_assistance"), QString("3"));
        page.SetControlAreaEnabled(true);
        // Switching the area back on does not bring the refused text back; the value has to be
        // written again, as the next step does.
        QCOMPARE(Text(&page, "line_torqueV"), QString());
        Child<QLineEdit>(&page, "line_torqueV")->setText("0.80 (V)");
        QCOMPARE(Text(&page, "line_torqueV"), QString("0.80 (V)"));

        // The title follows the flag as well as the enabled state: false gives the plain "Battery"
        // that a newly built form also shows, true adds the suffix.
        page.SetBatteryGroup(false);
        QVERIFY(!Child<QGroupBox>(&page, "groupBox_3")->isEnabled());
        QCOMPARE(Child<QGroupBox>(&page, "groupBox_3")->title(), QString("Battery"));
        page.SetBatteryGroup(true);
        QCOMPARE(Child<QGroupBox>(&page, "groupBox_3")->title(), QString("Battery(Extensioner)"));
    }

    void exportDialog()
    {
        InnerServiceNormal page;
        page.InitWidget();
        auto *dialog = page.findChild<HandleExportDialog *>("HandleExportDialog");
        QVERIFY(dialog);
        QCOMPARE(dialog->size(), QSize(330, 115));
        // Equal minimum and maximum sizes mean the dialog cannot be resized.
        QCOMPARE(dialog->minimumSize(), dialog->maximumSize());
        QVERIFY(dialog->windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(dialog->styleSheet(), QString("background-color: rgb(255, 255, 255);"));
        QCOMPARE(Text(dialog, "currentStateLabel"), QString("Handle Export!"));
        QCOMPARE(Child<QLabel>(dialog, "currentStateLabel")->font().family(), QString("Arial"));
        QVERIFY(Child<QLabel>(dialog, "currentStateLabel")->font().bold());
        QCOMPARE(QStringList({Text(dialog, "currentIndexLabel"), Text(dialog, "label_3"), Text(dialog, "faultNumberLabel")}),
                 QStringList({"0", "/", "0"}));
        // The test emits the page's own signals and reads the labels straight afterwards without
        // running an event loop, so the dialog must be updated synchronously. With 9 faults and
        // index 4 the labels read "4", "/", "9".
        emit page.PostFaultNumber(9);
        emit page.PostCurrentFaultIndex(4);
        emit page.PostCurrentFaultState("Export data!");
        QCOMPARE(QStringList({Text(dialog, "currentStateLabel"), Text(dialog, "currentIndexLabel"),
                              Text(dialog, "faultNumberLabel")}),
                 QStringList({"Export data!", "4", "9"}));
    }

    void host()
    {
        ServiceWidget page;
        QCOMPARE(page.objectName(), QString("ServiceWidget"));
        QCOMPARE(page.size(), QSize(1123, 852));
        QCOMPARE(page.minimumSize(), QSize(700, 600));
        auto *layout = page.findChild<QHBoxLayout *>("serviceLayout");
        QVERIFY(layout);
        // The order in the layout is fixed, normal form first. Inside the host the forms go by
        // other object names than the ones structure() expects of a form built alone.
        QCOMPARE(layout->itemAt(0)->widget()->objectName(), QString("ServiceNormalWidget"));
        QCOMPARE(layout->itemAt(1)->widget()->objectName(), QString("ServiceBravikWidget"));
        QCOMPARE(layout->stretch(0), 0);
        QCOMPARE(layout->stretch(1), 0);
        // The host's style sheet refers to these labels by object name, so renaming one of them in
        // the form also means changing the sheet.
        QVERIFY(page.styleSheet().contains("label_assistance"));
        QVERIFY(page.styleSheet().contains("label_currentunit"));
    }
};

// Supplies main() with the application object that widgets need. The moc file is included after it
// because a Q_OBJECT class declared in a .cpp has no header from which its meta-object code could
// be built.
QTEST_MAIN(TestServiceForm)
#include "tst_serviceform.moc"
