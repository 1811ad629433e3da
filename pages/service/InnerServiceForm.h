#pragma once
// The forms of the two inner service pages, built in code from one builder: the normal page
// (Ui::InnerServiceNormal) and the dual-controller page (Ui::InnerServiceBravik) share one widget
// tree. The dual variant wraps the live-value column, the assistance control and the unit control in
// container widgets (so each can be switched off as a whole), makes its value fields SpecLineEdit,
// starts smaller and uses its own translation context. Object names and texts are the system's own,
// trailing blanks and typos included; the logic finds every widget by these names.

#include <QString>

class QCheckBox;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QTextEdit;
class QVBoxLayout;
class QWidget;

namespace Ui {

class InnerServiceForm
{
public:
    enum class Variant { Normal, Bravik };

    explicit InnerServiceForm(Variant variant) : variant(variant) {}

    // Builds the tree on page (named after the variant's class unless it has a name already) and
    // sets the texts.
    void setupUi(QWidget *page);
    // Sets the window title, captions, button texts and group titles through the translation
    // function with the form's class name as context.
    void retranslateUi(QWidget *page);

    Variant GetVariant() const { return variant; }
    const char *ClassName() const;

    // Top level.
    QVBoxLayout *verticalLayout_29 = nullptr;
    QScrollArea *scrollArea = nullptr;
    QWidget *scrollAreaWidgetContents_2 = nullptr;
    QGridLayout *gridLayout_2 = nullptr;

    // Containers of the dual variant; null in the normal one.
    QWidget *dynamicControlWidget = nullptr;
    QWidget *assistanceLevelControlWidget = nullptr;
    QWidget *unitControlWidget = nullptr;

    // "Basic infomation".
    QGroupBox *groupBox = nullptr;
    QLineEdit *line_country = nullptr;
    QLineEdit *line_brand = nullptr;
    QLineEdit *line_serviceUnit = nullptr;
    QLineEdit *lineEdit = nullptr;

    // Assistance-level and unit controls.
    QGridLayout *gridLayout = nullptr;
    QPushButton *btn_minusAssistance = nullptr;
    QLabel *label_assistance = nullptr;
    QPushButton *btn_plusAssistance = nullptr;
    QLabel *label_6 = nullptr;
    QGridLayout *gridLayout_4 = nullptr;
    QPushButton *btn_leftUnit = nullptr;
    QLabel *label_currentunit = nullptr;
    QPushButton *btn_rightUnit = nullptr;
    QLabel *label_11 = nullptr;

    // "Motor controller".
    QGroupBox *groupBox_2 = nullptr;
    QLineEdit *line_motorSN = nullptr;
    QLineEdit *line_motorTrip = nullptr;
    QLineEdit *line_motorODO = nullptr;
    QLineEdit *line_motorFW = nullptr;
    QLineEdit *line_motorLock = nullptr;
    QLineEdit *line_systemversion = nullptr;
    QLineEdit *line_motorProduction = nullptr;
    QLineEdit *line_motorSpeed = nullptr;
    QLineEdit *line_motorBrake = nullptr;
    QLineEdit *lineEdit_5 = nullptr;

    // "Battery".
    QGroupBox *groupBox_3 = nullptr;
    QLineEdit *line_batterySN = nullptr;
    QLineEdit *line_batterySOC = nullptr;
    QLineEdit *line_batterySOH = nullptr;
    QLineEdit *line_batteryFW = nullptr;
    QLineEdit *line_batteryVoltage = nullptr;
    QLineEdit *line_batteryCycle = nullptr;
    QLineEdit *line_batteryProduction = nullptr;
    QLineEdit *line_batteryLastDate = nullptr;
    QPushButton *bmsEventBtn = nullptr;

    // "Display".
    QGroupBox *groupBox_5 = nullptr;
    QLineEdit *line_hmiSerial = nullptr;
    QLineEdit *line_hmiVersion = nullptr;
    QLineEdit *line_hmiProduction = nullptr;

    // "Error handle".
    QGroupBox *groupBox_4 = nullptr;
    QLineEdit *line_errorNumber = nullptr;
    QPushButton *btn_emailReport = nullptr;
    QLabel *label_27 = nullptr;
    QTextEdit *text_errorInfo = nullptr;

    // Live-value column.
    QVBoxLayout *verticalLayout_10 = nullptr;
    QCheckBox *changeAllCheck = nullptr;
    QLineEdit *line_torqueV = nullptr;
    QCheckBox *check_torqueV = nullptr;
    QLineEdit *line_torqueP = nullptr;
    QCheckBox *check_torqueP = nullptr;
    QLineEdit *line_throttleV = nullptr;
    QCheckBox *check_throttleV = nullptr;
    QLineEdit *line_throttleP = nullptr;
    QCheckBox *check_throttleP = nullptr;
    QLineEdit *line_candenceRPM = nullptr;
    QCheckBox *check_candenceRPM = nullptr;
    QLineEdit *line_candenceRotDir = nullptr;
    QCheckBox *check_candenceRotDir = nullptr;
    QLineEdit *line_MCUT = nullptr;
    QCheckBox *check_MCUT = nullptr;
    QLineEdit *line_mosfetT = nullptr;
    QCheckBox *check_mosfetT = nullptr;
    QLineEdit *line_motorT = nullptr;
    QCheckBox *check_motorT = nullptr;
    QLineEdit *line_power = nullptr;
    QCheckBox *check_power = nullptr;
    QLineEdit *bstatus_Edit = nullptr;
    QCheckBox *chec_bstatus = nullptr;
    QLineEdit *bstatus1_Edit = nullptr;
    QCheckBox *check_bstatus1 = nullptr;
    QLineEdit *bstatus2_Edit = nullptr;
    QCheckBox *check_bstatus2 = nullptr;
    QLineEdit *line_motorRPM = nullptr;
    QCheckBox *check_motorRPM = nullptr;
    QPushButton *saveRPMBtn = nullptr;
    QLineEdit *line_motorTorque = nullptr;
    QCheckBox *check_motorTorque = nullptr;
    QLabel *label_41 = nullptr;
    QCheckBox *checkNoload = nullptr;
    QPushButton *jumpQuveBtn = nullptr;

private:
    Variant variant;
};

class InnerServiceNormal : public InnerServiceForm
{
public:
    InnerServiceNormal() : InnerServiceForm(Variant::Normal) {}
};

class InnerServiceBravik : public InnerServiceForm
{
public:
    InnerServiceBravik() : InnerServiceForm(Variant::Bravik) {}
};

} // namespace Ui
