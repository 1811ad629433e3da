/*
 * Builds the widget tree of the inner service page for both variants; the variant decides the
 * start size, the class of the value fields and whether three areas get a container widget of
 * their own. setupUi creates and names the widgets, nests them in layouts and fills the form's
 * members, taking the live-value column from a table. Once the tree is complete it calls
 * retranslateUi, which finds the widgets by object name and gives them their texts, and last
 * connects the page's slots by name. The object names therefore tie the layout code, the text
 * table and the slot connection together and must change together.
 */
#include "InnerServiceForm.h"

#include "FileIcon.h"
#include "TorvaneResources.h"

#include "SpecLineEdit.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpacerItem>
#include <QTextEdit>
#include <QVBoxLayout>

namespace Ui {
namespace {

// Every text of the form, by object name. Empty texts are set too, as the form sets them.
struct FormText {
    // Must equal the name given in setupUi. A name that finds no widget is passed over in silence,
    // so a typing slip shows up as a blank label or button.
    const char *object;
    // Source text and at the same time the key of the translation. The context is ClassName(), so
    // one text may be translated differently for each variant.
    const char *text;
};

// Both variants share this table. Spelling and trailing blanks belong to the translation key, so a
// changed text is shown untranslated until the translation files carry the new key. The order of
// the rows has no effect, as each name is looked up by itself.
const FormText formTexts[] = {
    {"groupBox", "Basic infomation"},
    {"label_3", "Your country"},
    {"label_2", "Ebike brand  "},
    {"label", "Name of dealer or service unit"},
    {"label_4", ""},
    {"label_assistance", "Null"},
    {"label_6", "Assistance Level"},
    {"label_currentunit", " Metric "},
    {"label_11", "Current Unit"},
    {"btn_minusAssistance", ""},
    {"btn_plusAssistance", ""},
    {"btn_leftUnit", ""},
    {"btn_rightUnit", ""},
    {"groupBox_2", "Motor controller"},
    {"label_7", "S/N"},
    {"label_8", "Trip"},
    {"label_13", "ODO"},
    {"label_14", "FW version"},
    {"label_12", "Lock status"},
    {"label_36", "System version"},
    {"label_17", "Production date"},
    {"label_10", "Speed"},
    {"label_16", ""},
    {"label_5", ""},
    {"groupBox_3", "Battery"},
    {"label_18", "S/N "},
    {"label_19", "SOC"},
    {"label_20", "SOH"},
    {"label_21", "FW version "},
    {"label_22", "Voltage       "},
    {"label_25", "Cycle count"},
    {"label_24", "Production date    "},
    {"label_23", "Last recharge date"},
    {"bmsEventBtn", "Event log export"},
    {"groupBox_5", "Display"},
    {"label_44", "S/N"},
    {"label_45", "HIM version"},
    {"label_46", "Production date"},
    {"groupBox_4", "Error handle"},
    {"label_26", "Error number"},
    {"btn_emailReport", "Report"},
    {"label_27", "Please find below information and follow the instruction to check"},
    {"label_39", "Select All"},
    {"label_28", "Torque input voltage"},
    {"label_43", "Torque percentage"},
    {"label_29", "Throttle input voltage"},
    {"label_42", "Throttle percentage"},
    {"label_30", "Cadence RPM"},
    {"label_31", "Cadence rotation direction"},
    {"label_32", "MCU temperature"},
    {"label_33", "Mosfet temperature"},
    {"label_34", "Motor temperature"},
    {"label_35", "Output power"},
    {"label_9", "Digital brake status"},
    {"label_15", "Analog brake status R"},
    {"label_37", "Analog brake status L"},
    {"label_38", "Motor RPM"},
    {"saveRPMBtn", "Start"},
    {"label_41", "MotorTorque"},
    {"label_40", "No load RPM test"},
    {"jumpQuveBtn", "Jump to Quve Protocol"},
};

// The fifteen live-value blocks, top to bottom: boxes, caption, field, read-only, log box, and
// whether the caption sits bottom-left with word wrap.
struct LiveBlock {
    const char *vbox;
    const char *hbox;
    const char *caption;
    // A pointer to member: it tells setupUi which member of the form receives the new field. The
    // table holds no widget itself and so can serve several forms.
    QLineEdit *InnerServiceForm::*field;
    // The object name has to be given as text as well, because a pointer to member yields no name.
    // In the table it equals the member's name; the same goes for the check box below.
    const char *fieldName;
    bool readOnly;
    QCheckBox *InnerServiceForm::*check;
    const char *checkName;
    bool wrappedCaption;
};

// The order of the rows is the order on the page. The last two fields, line_motorRPM and
// line_motorTorque, are the editable ones. setupUi treats these two rows specially, but recognises
// them by their field pointer and not by position, so rows can be moved freely.
const LiveBlock liveBlocks[] = {
    {"verticalLayout_12", "horizontalLayout_9", "label_28", &InnerServiceForm::line_torqueV, "line_torqueV", true,
     &InnerServiceForm::check_torqueV, "check_torqueV", true},
    {"verticalLayout_25", "horizontalLayout_15", "label_43", &InnerServiceForm::line_torqueP, "line_torqueP", true,
     &InnerServiceForm::check_torqueP, "check_torqueP", false},
    {"verticalLayout_13", "horizontalLayout_27", "label_29", &InnerServiceForm::line_throttleV, "line_throttleV",
     true, &InnerServiceForm::check_throttleV, "check_throttleV", true},
    {"verticalLayout_24", "horizontalLayout_10", "label_42", &InnerServiceForm::line_throttleP, "line_throttleP",
     true, &InnerServiceForm::check_throttleP, "check_throttleP", false},
    {"verticalLayout_14", "horizontalLayout_28", "label_30", &InnerServiceForm::line_candenceRPM,
     "line_candenceRPM", true, &InnerServiceForm::check_candenceRPM, "check_candenceRPM", true},
    {"verticalLayout_15", "horizontalLayout_29", "label_31", &InnerServiceForm::line_candenceRotDir,
     "line_candenceRotDir", true, &InnerServiceForm::check_candenceRotDir, "check_candenceRotDir", true},
    {"verticalLayout_16", "horizontalLayout_30", "label_32", &InnerServiceForm::line_MCUT, "line_MCUT", true,
     &InnerServiceForm::check_MCUT, "check_MCUT", true},
    {"verticalLayout_17", "horizontalLayout_31", "label_33", &InnerServiceForm::line_mosfetT, "line_mosfetT", true,
     &InnerServiceForm::check_mosfetT, "check_mosfetT", true},
    {"verticalLayout_18", "horizontalLayout_32", "label_34", &InnerServiceForm::line_motorT, "line_motorT", true,
     &InnerServiceForm::check_motorT, "check_motorT", true},
    {"verticalLayout_19", "horizontalLayout_33", "label_35", &InnerServiceForm::line_power, "line_power", true,
     &InnerServiceForm::check_power, "check_power", true},
    {"verticalLayout_22", "horizontalLayout_2", "label_9", &InnerServiceForm::bstatus_Edit, "bstatus_Edit", true,
     &InnerServiceForm::chec_bstatus, "chec_bstatus", false},
    {"verticalLayout_20", "horizontalLayout_6", "label_15", &InnerServiceForm::bstatus1_Edit, "bstatus1_Edit", true,
     &InnerServiceForm::check_bstatus1, "check_bstatus1", false},
    {"verticalLayout_23", "horizontalLayout_8", "label_37", &InnerServiceForm::bstatus2_Edit, "bstatus2_Edit", true,
     &InnerServiceForm::check_bstatus2, "check_bstatus2", false},
    {"verticalLayout_21", "horizontalLayout", "label_38", &InnerServiceForm::line_motorRPM, "line_motorRPM", false,
     &InnerServiceForm::check_motorRPM, "check_motorRPM", false},
    {"verticalLayout", "horizontalLayout_11", "label_41", &InnerServiceForm::line_motorTorque, "line_motorTorque",
     false, &InnerServiceForm::check_motorTorque, "check_motorTorque", false},
};

// Takes away background and border, so that a filler without text is not seen but still takes up
// its room in the layout.
const char *const FillerStyle = "background:transparent;\nborder-width:0;\nborder-style:outset;";
const char *const GroupTitleStyle = "QGroupBox::title{\nfont-size: 13px;\nfont-weight: bold;\n}";

// The width and height are the preferred size, not a fixed one: the spacer grows sideways into
// spare room. The layout it is added to becomes its owner.
QSpacerItem *horizontalSpacer(int w, int h)
{
    return new QSpacerItem(w, h, QSizePolicy::Expanding, QSizePolicy::Minimum);
}

} // namespace

// Serves both as the default object name of the page and as the translation context. Renaming a
// page class means changing the text here and the context in the translation files.
const char *InnerServiceForm::ClassName() const
{
    return variant == Variant::Normal ? "InnerServiceNormal" : "InnerServiceBravik";
}

// Meant to run once for a page: it creates new widgets and overwrites the members without deleting
// earlier ones. The members it fills can be used only after it has run.
void InnerServiceForm::setupUi(QWidget *page)
{
    const bool dual = variant == Variant::Bravik;
    // A name set by the caller beforehand is kept.
    if (page->objectName().isEmpty())
        page->setObjectName(QString::fromLatin1(ClassName()));
    if (dual) {
        page->resize(947, 672);
    } else {
        page->resize(1097, 817);
        page->setStyleSheet(QString());
    }
    // Holds for both variants. Contents that need more room than the window gives are reached
    // through the scroll area.
    page->setMinimumSize(QSize(700, 600));

    auto named = [](QObject *o, const char *name) { o->setObjectName(QString::fromLatin1(name)); };
    // The label stays blank here; retranslateUi fills it by this name. A new label needs a row in
    // formTexts to show anything.
    auto label = [&](QWidget *parent, const char *name) {
        auto *l = new QLabel(parent);
        named(l, name);
        return l;
    };
    // Value fields: SpecLineEdit on the dual page; the fillers stay plain line edits on both.
    auto field = [&](QWidget *parent, const char *name, bool readOnly, bool filler = false) {
        // Both classes are handled as QLineEdit from here on, so the members and the code below
        // need not know the variant. For example, line_torqueV is a SpecLineEdit on the dual page
        // and a QLineEdit on the normal one, while the filler lineEdit is a QLineEdit on both.
        QLineEdit *e = (dual && !filler) ? new SpecLineEdit(parent) : new QLineEdit(parent);
        named(e, name);
        e->setReadOnly(readOnly);
        if (filler)
            e->setStyleSheet(QString::fromLatin1(FillerStyle));
        return e;
    };
    auto fillerLabel = [&](QWidget *parent, const char *name) {
        QLabel *l = label(parent, name);
        l->setStyleSheet(QString::fromLatin1(FillerStyle));
        return l;
    };
    auto button = [&](QWidget *parent, const char *name) {
        auto *b = new QPushButton(parent);
        named(b, name);
        return b;
    };
    // The button images live in the program's resources; a page made without the main window
    // (its tests, a tool) registers them itself.
    TorvaneInitResources();
    auto iconButton = [&](QWidget *parent, const char *name, const char *icon) {
        QPushButton *b = button(parent, name);
        // Read when first drawn: the 512 x 512 images are shown at 40 x 40 only.
        b->setIcon(FileIcon::FromFile(QString::fromLatin1(icon)));
        b->setIconSize(QSize(40, 40));
        // A flat button draws no frame until it is pressed, and the icon buttons have empty texts
        // in formTexts, so just the image is seen.
        b->setFlat(true);
        return b;
    };
    // With a parent the layout becomes that widget's own top layout. Without one it belongs to
    // nobody until addLayout puts it into another layout, which then owns it. hbox and grid below
    // work the same way.
    auto vbox = [&](const char *name, QWidget *parent = nullptr) {
        auto *l = new QVBoxLayout(parent);
        named(l, name);
        return l;
    };
    auto hbox = [&](const char *name, QWidget *parent = nullptr) {
        auto *l = new QHBoxLayout(parent);
        named(l, name);
        return l;
    };
    auto grid = [&](const char *name, QWidget *parent = nullptr) {
        auto *l = new QGridLayout(parent);
        named(l, name);
        return l;
    };
    // The point size and weight set on the box also pass down to the widgets inside it, unless
    // they set their own. With familyToo false the font family stays the default one, as for
    // groupBox_5.
    auto group = [&](QWidget *parent, const char *name, bool familyToo) {
        auto *g = new QGroupBox(parent);
        named(g, name);
        QFont f;
        if (familyToo)
            f.setFamily(QStringLiteral("Calibri"));
        f.setPointSize(13);
        f.setBold(false);
        f.setWeight(QFont::Normal);
        g->setFont(f);
        g->setStyleSheet(QString::fromLatin1(GroupTitleStyle));
        return g;
    };
    // A caption and its field in one row of a two-column grid.
    auto row = [&](QGridLayout *g, int r, QWidget *parent, const char *caption, QLineEdit *InnerServiceForm::*member,
                   const char *name, bool readOnly) {
        // The caption goes to column 0 and the field to column 1 of row r. The caption is returned
        // because some callers set more on it; the others ignore it.
        QLabel *l = label(parent, caption);
        g->addWidget(l, r, 0, 1, 1);
        // The pointer to member picks the target: passing &InnerServiceForm::line_country stores
        // the new field in line_country.
        this->*member = field(parent, name, readOnly);
        g->addWidget(this->*member, r, 1, 1, 1);
        return l;
    };
    // Sets nothing but the font; the callers set the centred alignment themselves.
    auto centredLabelFont = [](QLabel *l, const char *family, int points) {
        QFont f;
        f.setFamily(QString::fromLatin1(family));
        f.setPointSize(points);
        f.setBold(false);
        f.setItalic(false);
        f.setWeight(QFont::Normal);
        l->setFont(f);
    };

    verticalLayout_29 = vbox("verticalLayout_29", page);
    scrollArea = new QScrollArea(page);
    named(scrollArea, "scrollArea");
    // Lets the contents widen with the window. Without it they would keep their own size, and the
    // column stretches set at the end would have no spare width to share out.
    scrollArea->setWidgetResizable(true);
    // Has no parent yet. The scroll area takes it over in setWidget near the end; until then its
    // widgets are not children of the page and cannot be found from there.
    scrollAreaWidgetContents_2 = new QWidget();
    named(scrollAreaWidgetContents_2, "scrollAreaWidgetContents_2");
    QWidget *contents = scrollAreaWidgetContents_2;
    // The main grid of the page. Columns 1 to 4 carry the group boxes and, in row 1, the two
    // controls; column 5 carries the live values beside all six rows; columns 0 and 6 are the
    // margins.
    gridLayout_2 = grid("gridLayout_2", contents);

    // --- "Basic infomation" ---------------------------------------------------------------------
    groupBox = group(contents, "groupBox", true);
    groupBox->setMinimumSize(QSize(500, 100));
    QHBoxLayout *horizontalLayout_4 = hbox("horizontalLayout_4", groupBox);
    QGridLayout *gridLayout_11 = grid("gridLayout_11");
    row(gridLayout_11, 0, groupBox, "label_3", &InnerServiceForm::line_country, "line_country", false);
    row(gridLayout_11, 1, groupBox, "label_2", &InnerServiceForm::line_brand, "line_brand", false);
    horizontalLayout_4->addLayout(gridLayout_11);
    QVBoxLayout *verticalLayout_11 = vbox("verticalLayout_11");
    QHBoxLayout *horizontalLayout_3 = hbox("horizontalLayout_3");
    horizontalLayout_3->addWidget(label(groupBox, "label"));
    line_serviceUnit = field(groupBox, "line_serviceUnit", false);
    horizontalLayout_3->addWidget(line_serviceUnit);
    verticalLayout_11->addLayout(horizontalLayout_3);
    // A row of fillers: it gives this column two rows, like the country and brand rows to its
    // left.
    QHBoxLayout *horizontalLayout_5 = hbox("horizontalLayout_5");
    horizontalLayout_5->addWidget(fillerLabel(groupBox, "label_4"));
    lineEdit = field(groupBox, "lineEdit", true, true);
    horizontalLayout_5->addWidget(lineEdit);
    verticalLayout_11->addLayout(horizontalLayout_5);
    horizontalLayout_4->addLayout(verticalLayout_11);
    horizontalLayout_4->addItem(horizontalSpacer(40, 20));
    // The numbers are row, column, row span and column span: row 0, columns 1 to 4. That is as
    // wide as row 1 with its controls in columns 1 and 3 and its spacers in columns 2 and 4.
    gridLayout_2->addWidget(groupBox, 0, 1, 1, 4);

    // --- assistance-level control ---------------------------------------------------------------
    QWidget *assistParent = contents;
    // On the dual page a container holds the control, so SetControlAreaEnabled can switch it as a
    // whole. On the normal page the widgets lie directly in the contents and setupUi leaves
    // assistanceLevelControlWidget alone, so code for that page must not rely on it.
    if (dual) {
        assistanceLevelControlWidget = new QWidget(contents);
        named(assistanceLevelControlWidget, "assistanceLevelControlWidget");
        assistParent = assistanceLevelControlWidget;
    }
    // A layout already installed on a widget cannot also be added to another layout. The dual page
    // therefore adds the container to the main grid further down, and the normal page adds this
    // layout itself.
    gridLayout = grid("gridLayout", dual ? assistanceLevelControlWidget : nullptr);
    // A container adds no margins of its own (here and below): the dual page lines up with the
    // normal one, and in a small window its areas need no more room than the normal page's.
    if (dual)
        gridLayout->setContentsMargins(0, 0, 0, 0);
    btn_minusAssistance = iconButton(assistParent, "btn_minusAssistance", ":/Image/Image/negative.png");
    // The buttons and the value span rows 0 to 2, which leaves row 3 for the caption under the
    // value.
    gridLayout->addWidget(btn_minusAssistance, 0, 0, 3, 1);
    label_assistance = label(assistParent, "label_assistance");
    centredLabelFont(label_assistance, "Calibri", 18);
    label_assistance->setAlignment(Qt::AlignCenter);
    gridLayout->addWidget(label_assistance, 0, 1, 3, 1);
    btn_plusAssistance = iconButton(assistParent, "btn_plusAssistance", ":/Image/Image/plus.png");
    gridLayout->addWidget(btn_plusAssistance, 0, 2, 3, 1);
    label_6 = label(assistParent, "label_6");
    {
        QFont f;
        f.setFamily(QStringLiteral("Arial"));
        f.setPointSize(10);
        label_6->setFont(f);
    }
    label_6->setMinimumSize(QSize(0, 20));
    label_6->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label_6->setWordWrap(false);
    gridLayout->addWidget(label_6, 3, 1, 1, 1);
    // With a stretch on column 0 alone, spare width goes to the column of the minus button.
    gridLayout->setColumnStretch(0, 1);
    if (dual)
        gridLayout_2->addWidget(assistanceLevelControlWidget, 1, 1, 1, 1);
    else
        gridLayout_2->addLayout(gridLayout, 1, 1, 1, 1);

    // --- unit control -----------------------------------------------------------------------------
    QWidget *unitParent = contents;
    // The same choice between a container and the bare contents as for the assistance level;
    // liveParent below follows it too.
    if (dual) {
        unitControlWidget = new QWidget(contents);
        named(unitControlWidget, "unitControlWidget");
        unitParent = unitControlWidget;
    }
    gridLayout_4 = grid("gridLayout_4", dual ? unitControlWidget : nullptr);
    if (dual)
        gridLayout_4->setContentsMargins(0, 0, 0, 0);
    btn_leftUnit = iconButton(unitParent, "btn_leftUnit", ":/Image/Image/left-chevron.png");
    gridLayout_4->addWidget(btn_leftUnit, 0, 0, 2, 1);
    label_currentunit = label(unitParent, "label_currentunit");
    centredLabelFont(label_currentunit, "Calibri", 18);
    label_currentunit->setAlignment(Qt::AlignCenter);
    gridLayout_4->addWidget(label_currentunit, 0, 1, 2, 1);
    btn_rightUnit = iconButton(unitParent, "btn_rightUnit", ":/Image/Image/right-chevron.png");
    gridLayout_4->addWidget(btn_rightUnit, 0, 2, 2, 1);
    label_11 = label(unitParent, "label_11");
    label_11->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    gridLayout_4->addWidget(label_11, 2, 1, 1, 1);
    if (dual)
        gridLayout_2->addWidget(unitControlWidget, 1, 3, 1, 1);
    else
        gridLayout_2->addLayout(gridLayout_4, 1, 3, 1, 1);

    // --- "Motor controller" -----------------------------------------------------------------------
    groupBox_2 = group(contents, "groupBox_2", true);
    QHBoxLayout *horizontalLayout_16 = hbox("horizontalLayout_16", groupBox_2);
    QVBoxLayout *verticalLayout_2 = vbox("verticalLayout_2");
    QGridLayout *gridLayout_6 = grid("gridLayout_6");
    // An explicit direction on the caption keeps it left to right even if the page around it is
    // laid out right to left.
    row(gridLayout_6, 0, groupBox_2, "label_7", &InnerServiceForm::line_motorSN, "line_motorSN", true)
        ->setLayoutDirection(Qt::LeftToRight);
    row(gridLayout_6, 1, groupBox_2, "label_8", &InnerServiceForm::line_motorTrip, "line_motorTrip", true)
        ->setLayoutDirection(Qt::LeftToRight);
    row(gridLayout_6, 2, groupBox_2, "label_13", &InnerServiceForm::line_motorODO, "line_motorODO", true)
        ->setLayoutDirection(Qt::LeftToRight);
    verticalLayout_2->addLayout(gridLayout_6);
    horizontalLayout_16->addLayout(verticalLayout_2);
    QVBoxLayout *verticalLayout_3 = vbox("verticalLayout_3");
    QGridLayout *gridLayout_5 = grid("gridLayout_5");
    row(gridLayout_5, 0, groupBox_2, "label_14", &InnerServiceForm::line_motorFW, "line_motorFW", true);
    row(gridLayout_5, 1, groupBox_2, "label_12", &InnerServiceForm::line_motorLock, "line_motorLock", true);
    row(gridLayout_5, 2, groupBox_2, "label_36", &InnerServiceForm::line_systemversion, "line_systemversion", true);
    verticalLayout_3->addLayout(gridLayout_5);
    horizontalLayout_16->addLayout(verticalLayout_3);
    QVBoxLayout *verticalLayout_4 = vbox("verticalLayout_4");
    QGridLayout *gridLayout_3 = grid("gridLayout_3");
    row(gridLayout_3, 0, groupBox_2, "label_17", &InnerServiceForm::line_motorProduction, "line_motorProduction",
        true);
    row(gridLayout_3, 1, groupBox_2, "label_10", &InnerServiceForm::line_motorSpeed, "line_motorSpeed", true);
    verticalLayout_4->addLayout(gridLayout_3);
    QHBoxLayout *horizontalLayout_14 = hbox("horizontalLayout_14");
    horizontalLayout_14->addWidget(fillerLabel(groupBox_2, "label_16"));
    // Built as a filler despite its name: no border, no background, a plain QLineEdit on both
    // pages, and the caption label_16 beside it has an empty text.
    line_motorBrake = field(groupBox_2, "line_motorBrake", true, true);
    horizontalLayout_14->addWidget(line_motorBrake);
    horizontalLayout_14->addWidget(fillerLabel(groupBox_2, "label_5"));
    lineEdit_5 = field(groupBox_2, "lineEdit_5", false, true);
    horizontalLayout_14->addWidget(lineEdit_5);
    verticalLayout_4->addLayout(horizontalLayout_14);
    horizontalLayout_16->addLayout(verticalLayout_4);
    horizontalLayout_16->addItem(horizontalSpacer(40, 20));
    gridLayout_2->addWidget(groupBox_2, 2, 1, 1, 4);

    // --- "Battery" --------------------------------------------------------------------------------
    groupBox_3 = group(contents, "groupBox_3", true);
    QHBoxLayout *horizontalLayout_25 = hbox("horizontalLayout_25", groupBox_3);
    QVBoxLayout *verticalLayout_5 = vbox("verticalLayout_5");
    QGridLayout *gridLayout_7 = grid("gridLayout_7");
    // More than a display: the serial read counts the characters held here to find its next
    // position. With 8 held it asks for the piece from 8 on, and at 30 it stops. A placeholder put
    // in with setText, or a shorter maximum length, would upset that count. The export also names
    // its workbook after this text.
    row(gridLayout_7, 0, groupBox_3, "label_18", &InnerServiceForm::line_batterySN, "line_batterySN", true);
    row(gridLayout_7, 1, groupBox_3, "label_19", &InnerServiceForm::line_batterySOC, "line_batterySOC", true);
    row(gridLayout_7, 2, groupBox_3, "label_20", &InnerServiceForm::line_batterySOH, "line_batterySOH", true);
    verticalLayout_5->addLayout(gridLayout_7);
    horizontalLayout_25->addLayout(verticalLayout_5);
    QVBoxLayout *verticalLayout_6 = vbox("verticalLayout_6");
    QGridLayout *gridLayout_8 = grid("gridLayout_8");
    row(gridLayout_8, 0, groupBox_3, "label_21", &InnerServiceForm::line_batteryFW, "line_batteryFW", true);
    row(gridLayout_8, 1, groupBox_3, "label_22", &InnerServiceForm::line_batteryVoltage, "line_batteryVoltage", true);
    row(gridLayout_8, 2, groupBox_3, "label_25", &InnerServiceForm::line_batteryCycle, "line_batteryCycle", true);
    verticalLayout_6->addLayout(gridLayout_8);
    horizontalLayout_25->addLayout(verticalLayout_6);
    QVBoxLayout *verticalLayout_7 = vbox("verticalLayout_7");
    QGridLayout *gridLayout_9 = grid("gridLayout_9");
    // The text of this field goes into the workbook's file name as well, next to the serial
    // number.
    row(gridLayout_9, 0, groupBox_3, "label_24", &InnerServiceForm::line_batteryProduction,
        "line_batteryProduction", true);
    row(gridLayout_9, 1, groupBox_3, "label_23", &InnerServiceForm::line_batteryLastDate, "line_batteryLastDate",
        true);
    verticalLayout_7->addLayout(gridLayout_9);
    QHBoxLayout *horizontalLayout_37 = hbox("horizontalLayout_37");
    bmsEventBtn = button(groupBox_3, "bmsEventBtn");
    horizontalLayout_37->addWidget(bmsEventBtn);
    verticalLayout_7->addLayout(horizontalLayout_37);
    horizontalLayout_25->addLayout(verticalLayout_7);
    horizontalLayout_25->addItem(horizontalSpacer(40, 20));
    gridLayout_2->addWidget(groupBox_3, 3, 1, 1, 4);

    // --- "Display" --------------------------------------------------------------------------------
    groupBox_5 = group(contents, "groupBox_5", false);
    QHBoxLayout *horizontalLayout_13 = hbox("horizontalLayout_13", groupBox_5);
    const struct {
        const char *column;
        const char *grid;
        const char *caption;
        QLineEdit *InnerServiceForm::*field;
        const char *name;
    } displayColumns[] = {
        {"verticalLayout_26", "gridLayout_12", "label_44", &InnerServiceForm::line_hmiSerial, "line_hmiSerial"},
        {"verticalLayout_27", "gridLayout_10", "label_45", &InnerServiceForm::line_hmiVersion, "line_hmiVersion"},
        {"verticalLayout_28", "gridLayout_13", "label_46", &InnerServiceForm::line_hmiProduction,
         "line_hmiProduction"},
    };
    for (const auto &c : displayColumns) {
        QVBoxLayout *column = vbox(c.column);
        QGridLayout *g = grid(c.grid);
        // Read-only is false here: the three display fields can be typed into, unlike the value
        // rows of the motor controller and battery boxes.
        row(g, 0, groupBox_5, c.caption, c.field, c.name, false);
        column->addLayout(g);
        horizontalLayout_13->addLayout(column);
    }
    horizontalLayout_13->addItem(horizontalSpacer(40, 20));
    gridLayout_2->addWidget(groupBox_5, 4, 1, 1, 4);

    // --- "Error handle" ---------------------------------------------------------------------------
    groupBox_4 = group(contents, "groupBox_4", true);
    QHBoxLayout *horizontalLayout_38 = hbox("horizontalLayout_38", groupBox_4);
    QVBoxLayout *verticalLayout_9 = vbox("verticalLayout_9");
    QHBoxLayout *horizontalLayout_26 = hbox("horizontalLayout_26");
    horizontalLayout_26->addWidget(label(groupBox_4, "label_26"));
    line_errorNumber = field(groupBox_4, "line_errorNumber", true);
    horizontalLayout_26->addWidget(line_errorNumber);
    btn_emailReport = button(groupBox_4, "btn_emailReport");
    horizontalLayout_26->addWidget(btn_emailReport);
    horizontalLayout_26->addItem(horizontalSpacer(40, 20));
    // The index follows the order of adding: 0 is the caption, 1 the error number, 2 the button, 3
    // the spacer. The number field thus takes the spare width ahead of the spacer. An item
    // inserted before it would shift the index.
    horizontalLayout_26->setStretch(1, 2);
    verticalLayout_9->addLayout(horizontalLayout_26);
    QVBoxLayout *verticalLayout_8 = vbox("verticalLayout_8");
    label_27 = label(groupBox_4, "label_27");
    verticalLayout_8->addWidget(label_27);
    text_errorInfo = new QTextEdit(groupBox_4);
    named(text_errorInfo, "text_errorInfo");
    text_errorInfo->setReadOnly(true);
    text_errorInfo->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    verticalLayout_8->addWidget(text_errorInfo);
    verticalLayout_9->addLayout(verticalLayout_8);
    horizontalLayout_38->addLayout(verticalLayout_9);
    gridLayout_2->addWidget(groupBox_4, 5, 1, 1, 4);

    // --- live-value column ------------------------------------------------------------------------
    QWidget *liveParent = contents;
    if (dual) {
        dynamicControlWidget = new QWidget(contents);
        named(dynamicControlWidget, "dynamicControlWidget");
        liveParent = dynamicControlWidget;
    }
    verticalLayout_10 = vbox("verticalLayout_10", dual ? dynamicControlWidget : nullptr);
    if (dual)
        verticalLayout_10->setContentsMargins(0, 0, 0, 0);
    QHBoxLayout *horizontalLayout_12 = hbox("horizontalLayout_12");
    horizontalLayout_12->addWidget(label(liveParent, "label_39"));
    horizontalLayout_12->addItem(horizontalSpacer(40, 20));
    changeAllCheck = new QCheckBox(liveParent);
    named(changeAllCheck, "changeAllCheck");
    horizontalLayout_12->addWidget(changeAllCheck);
    verticalLayout_10->addLayout(horizontalLayout_12);
    // Each table row becomes a caption above a line with the field and its check box. A new live
    // value needs a row in liveBlocks, its two members in the form and a caption text in
    // formTexts.
    for (const LiveBlock &b : liveBlocks) {
        QVBoxLayout *block = vbox(b.vbox);
        QLabel *caption = label(liveParent, b.caption);
        if (b.wrappedCaption) {
            caption->setAlignment(Qt::AlignBottom | Qt::AlignLeft);
            caption->setWordWrap(true);
        }
        block->addWidget(caption);
        QHBoxLayout *line = hbox(b.hbox);
        // The dot binds tighter than ->*, so b.field is read first and the new widget lands in the
        // member it points to, line_torqueV for the first row. The call on the right is the helper
        // above, not the table's member.
        this->*b.field = field(liveParent, b.fieldName, b.readOnly);
        line->addWidget(this->*b.field);
        auto *check = new QCheckBox(liveParent);
        named(check, b.checkName);
        this->*b.check = check;
        line->addWidget(check);
        // The motor RPM line alone carries a third widget, the button that starts and stops the
        // recording, placed after the check box.
        if (b.field == &InnerServiceForm::line_motorRPM) {
            saveRPMBtn = button(liveParent, "saveRPMBtn");
            line->addWidget(saveRPMBtn);
        }
        // The other captions of the column are reachable by object name only; this one is also
        // kept in a member.
        if (b.field == &InnerServiceForm::line_motorTorque)
            label_41 = caption;
        block->addLayout(line);
        verticalLayout_10->addLayout(block);
    }
    QHBoxLayout *horizontalLayout_7 = hbox("horizontalLayout_7");
    horizontalLayout_7->addWidget(label(liveParent, "label_40"));
    // The page's no-load code clears this box itself when a start is refused or cancelled and when
    // the connection's end cuts a test, so its state does not come from the user alone.
    checkNoload = new QCheckBox(liveParent);
    named(checkNoload, "checkNoload");
    checkNoload->setLayoutDirection(Qt::LeftToRight);
    horizontalLayout_7->addWidget(checkNoload);
    verticalLayout_10->addLayout(horizontalLayout_7);
    jumpQuveBtn = button(liveParent, "jumpQuveBtn");
    verticalLayout_10->addWidget(jumpQuveBtn);
    // Takes up the spare height at the bottom, so the blocks above stay together at the top.
    verticalLayout_10->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    if (dual)
        gridLayout_2->addWidget(dynamicControlWidget, 0, 5, 6, 1);
    else
        gridLayout_2->addLayout(verticalLayout_10, 0, 5, 6, 1);

    // The elastic margins and the room between the two controls of row 1.
    gridLayout_2->addItem(horizontalSpacer(20, 20), 1, 0, 1, 1);
    gridLayout_2->addItem(horizontalSpacer(40, 20), 1, 2, 1, 1);
    gridLayout_2->addItem(horizontalSpacer(130, 20), 1, 4, 1, 1);
    gridLayout_2->addItem(horizontalSpacer(20, 20), 0, 6, 1, 1);
    // Columns 0 and 6 share the spare width equally, 1 to 1, which keeps columns 1 to 5 in the
    // middle of a wide window.
    for (int column = 0; column <= 6; ++column)
        gridLayout_2->setColumnStretch(column, (column == 0 || column == 6) ? 1 : 0);

    // Comes after the contents have their layout, as QScrollArea expects. From here on the scroll
    // area owns the contents, and with the next line they belong to the page's tree.
    scrollArea->setWidget(scrollAreaWidgetContents_2);
    verticalLayout_29->addWidget(scrollArea);

    // Must follow setWidget: before it, a search from the page would not reach the widgets in the
    // contents, and their texts would stay empty.
    retranslateUi(page);
    // Also searches the finished tree by name. It connects slots of the page called on_<object
    // name>_<signal>, so renaming a widget silently detaches such a slot at build time; Qt can
    // only warn at run time.
    QMetaObject::connectSlotsByName(page);
}

// Can be run again after a change of language, but it puts back the starting texts too:
// label_currentunit shows " Metric " again, saveRPMBtn "Start" and groupBox_3 "Battery", whatever
// the page has set since. The caller then has to restore the current ones.
void InnerServiceForm::retranslateUi(QWidget *page)
{
    const char *context = ClassName();
    page->setWindowTitle(QCoreApplication::translate(context, "Form"));
    for (const FormText &t : formTexts) {
        // Searches all levels below the page and returns one match, so a name used twice would
        // leave the other widget without its text.
        QObject *o = page->findChild<QObject *>(QString::fromLatin1(t.object));
        // Without a matching translation the source text comes back unchanged.
        const QString text = QCoreApplication::translate(context, t.text);
        // The first cast that fits decides how the text is set. A null object fails all three and
        // is skipped. The button branch would serve check boxes too, since they are also
        // QAbstractButtons; another kind of widget needs a branch of its own.
        if (auto *l = qobject_cast<QLabel *>(o))
            l->setText(text);
        else if (auto *b = qobject_cast<QAbstractButton *>(o))
            b->setText(text);
        else if (auto *g = qobject_cast<QGroupBox *>(o))
            g->setTitle(text);
    }
}

} // namespace Ui
