/*
 * Lets the user pick the serial port, line settings and CAN bit rate. InitWidget fills the boxes
 * and must run before port lists arrive, because it creates the model they are put into. Apply
 * makes the choice current, stores it and announces the port name; Cancel just closes. Incoming
 * port lists refresh the name box while trying to keep the selection steady.
 */
#include "SerialInfoDialog.h"

#include "ui_SerialInfoDialog.h"

#include "ByteHelpers.h"
#include "Globals.h"
#include "Seams.h"
#include "SerialSettings.h"

#include <QStringListModel>

namespace {
struct Item {
    const char *text;
    int data;
};

const Item BaudRates[] = {{"1200", 1200},   {"2400", 2400},   {"4800", 4800},   {"9600", 9600},
                          {"19200", 19200}, {"38400", 38400}, {"57600", 57600}, {"115200", 115200}};
const Item DataBits[] = {{"5", 5}, {"6", 6}, {"7", 7}, {"8", 8}};
// The numbers are QSerialPort's enum values, not positions in the list, hence Mark 5 before Space
// 4. In the same way 1.5 stop bits carries 3 and 2 stop bits carries 2.
const Item Parities[] = {{"None", 0}, {"Even", 2}, {"Odd", 3}, {"Mark", 5}, {"Space", 4}};
const Item StopBits[] = {{"1", 1}, {"1.5", 3}, {"2", 2}};
const Item FlowControls[] = {{"None", 0}, {"RTS/CTS", 1}, {"XON/XOFF", 2}};
const Item CanBaudRates[] = {{"100K BPS", 0x00}, {"125K BPS", 0x01}, {"250K BPS", 0x02},
                             {"500K BPS", 0x03}, {"1M BPS", 0x04}};

// Taking the array by reference lets the compiler supply its length. A preselected text that is
// not among the items gives index -1, which leaves the box without a selection.
template <size_t N>
void fill(QComboBox *box, const Item (&items)[N], const char *preselected)
{
    for (const Item &item : items)
        box->addItem(QString::fromLatin1(item.text), item.data);
    box->setCurrentIndex(box->findText(QString::fromLatin1(preselected)));
}
} // namespace

SerialInfoDialog::SerialInfoDialog(QWidget *parent)
    : QDialog(parent), ui(new Ui::SerialInfoDialog)
{
    ui->setupUi(this);
    // A title bar without close, minimise or maximise buttons; the size is fixed by the form.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(600, 440);
    comNameBox = ui->comNameBox;
    baudRateBox = ui->BaudRateBox;
    dataByteBox = ui->DataByteBox;
    checkBox = ui->CheckBox;
    stopBox = ui->StopBox;
    controlBox = ui->ControlBox;
    dongleBaudRateBox = ui->DongleBaudRateBox;
    applyButton = ui->ApplyButton;
    cancelButton = ui->CancelButton;
    checkQUVE = ui->checkQUVE;
}

SerialInfoDialog::~SerialInfoDialog()
{
    delete ui;
}

// The result is a row of CanBaudRates, so both lists must keep the same order. A code of 0x03
// reads "03" and gives row 3, 500K BPS; an unknown or empty code gives row 2, 250K BPS.
int SerialInfoDialog::CanBaudIndexForCode(const QByteArray &code)
{
    const QString text = ByteArrayToHexString(code, false);
    static const char *const codes[] = {"00", "01", "02", "03", "04"};
    for (int i = 0; i < 5; ++i)
        if (text == QLatin1String(codes[i]))
            return i;
    return 2;
}

void SerialInfoDialog::InitWidget()
{
    connect(checkQUVE, &QCheckBox::clicked, this, &SerialInfoDialog::CheckQUVEClicked);
    connect(applyButton, &QPushButton::clicked, this, &SerialInfoDialog::ApplyBtnClicked);
    connect(cancelButton, &QPushButton::clicked, this, &SerialInfoDialog::CancelBtnClicked);

    comNameModel = new QStringListModel(this);
    comNameBox->setModel(comNameModel);

    fill(baudRateBox, BaudRates, "115200");
    fill(dataByteBox, DataBits, "8");
    fill(checkBox, Parities, "None");
    fill(stopBox, StopBits, "1");
    fill(controlBox, FlowControls, "None");
    // Filled by hand because each entry carries a one-byte array, the form in which the code is
    // stored and sent, where fill would attach an int.
    for (const Item &item : CanBaudRates)
        dongleBaudRateBox->addItem(QString::fromLatin1(item.text), QByteArray(1, char(item.data)));
    // The first rate stands only when no stored settings could be read.
    dongleBaudRateBox->setCurrentIndex(0);

    const LoadedSerialSetting stored = LoadSerialSetting();
    if (stored.read)
        dongleBaudRateBox->setCurrentIndex(CanBaudIndexForCode(stored.setting.canBaudCode));
}

void SerialInfoDialog::ApplyBtnClicked(bool)
{
    const QString name = comNameBox->currentText();
    SerialInfoStruct s;
    s.portName = name;
    s.baudRate = baudRateBox->currentData().toInt();
    s.dataBits = dataByteBox->currentData().toInt();
    s.parity = checkBox->currentData().toInt();
    s.stopBits = stopBox->currentData().toInt();
    s.flowControl = controlBox->currentData().toInt();
    s.canBaudCode = dongleBaudRateBox->currentData().toByteArray();
    s.reserved = false;

    // Name and settings change together, so the worker never connects with one without the other.
    SetCurrentSelection(s, name);
    // A failed save only brings a warning. The selection is already in force for this session, so
    // the connection request still goes out.
    QString reason;
    if (!SaveSerialSetting(s, &reason))
        Seams::Warning(this, QStringLiteral("Error"), SerialSettingNotSavedText(reason));

    emit PostConnectPermission(name);
    close();
}

void SerialInfoDialog::CancelBtnClicked(bool)
{
    close();
}

// Empties the list at once, so that ports gathered under the previous filter setting can't be
// picked before the next list arrives.
void SerialInfoDialog::CheckQUVEClicked(bool)
{
    comNameModel->setStringList({});
    AdapterPortFilter = checkQUVE->isChecked();
}

void SerialInfoDialog::GetAvailableComNameList(QStringList comList)
{
    if (comList.isEmpty()) {
        comNameModel->setStringList({});
        return;
    }
    // The order of names is ignored: COM3, COM4 and COM4, COM3 count as the same list. Leaving the
    // model alone then spares the user a selection reset every time a list comes in.
    const QStringList current = comNameModel->stringList();
    bool same = current.size() == comList.size();
    for (int i = 0; same && i < current.size(); ++i)
        same = comList.contains(current.at(i));
    if (!same) {
        // A port chosen in the open dialog stays chosen while it is listed.
        const QString chosen = comNameBox->currentText();
        comNameModel->setStringList(comList);
        // Replacing the model's strings resets the box, so the earlier choice has to be looked up
        // again by name; its row may have moved.
        const int kept = chosen.isEmpty() ? -1 : comList.indexOf(chosen);
        if (kept >= 0)
            comNameBox->setCurrentIndex(kept);
        else
            SelectPortInUse();
    }
    if (comNameBox->currentIndex() < 0)
        SelectPortInUse();
}

// An exact match wins. Otherwise a list entry also matches its full device path, so "ttyUSB0" is
// found for "/dev/ttyUSB0". Returns -1 for an empty or unlisted port.
int SerialInfoDialog::IndexOfPort(const QStringList &list, const QString &port)
{
    if (port.isEmpty())
        return -1;
    const int same = list.indexOf(port);
    if (same >= 0)
        return same;
    for (int i = 0; i < list.size(); ++i)
        if (QStringLiteral("/dev/") + list.at(i) == port)
            return i;
    return -1;
}

void SerialInfoDialog::SelectPortInUse()
{
    QString inUse = CurrentPortName();
    // "-1" is the current name when no port has been chosen yet; the stored port is tried in its
    // place.
    if (inUse == QLatin1String("-1")) {
        const LoadedSerialSetting stored = LoadSerialSetting();
        inUse = stored.read ? stored.setting.portName : QString();
    }
    const int index = IndexOfPort(comNameModel->stringList(), inUse);
    // When the port in use isn't listed, an existing selection stays, and the first entry is taken
    // only if nothing is selected.
    if (index >= 0)
        comNameBox->setCurrentIndex(index);
    else if (comNameBox->currentIndex() < 0 && comNameModel->rowCount() > 0)
        comNameBox->setCurrentIndex(0);
}

void SerialInfoDialog::showEvent(QShowEvent *event)
{
    // The dialog could be shown before InitWidget has created the model, and then there is nothing
    // to select from.
    if (comNameModel)
        SelectPortInUse();
    QDialog::showEvent(event);
}
