/*
 * Drives the serial options dialog through its widgets and checks what it leaves behind: the
 * settings file, the process-wide current port and settings, and the PostConnectPermission signal.
 * A test creates the dialog, calls InitWidget() to fill the boxes and, where ports matter, hands
 * it names through GetAvailableComNameList(). The file and the process values outlive a dialog, so
 * init() clears both before each test and each data row, and the whole run works in a temporary
 * directory.
 */
#include "Globals.h"
#include "SerialInfoDialog.h"
#include "SerialSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

static QByteArray hex(const char *text) { return QByteArray::fromHex(QByteArray(text).replace(' ', "")); }

// Writes each entry as text=data. A byte array is shown in hex, so the one-byte code 00 gives
// "=00" where an integer 0 would give "=0"; the lists compared below thus also pin the type of the
// CAN codes.
static QStringList itemsOf(QComboBox *box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i) {
        const QVariant data = box->itemData(i);
        const QString value = data.type() == QVariant::ByteArray ? QString::fromLatin1(data.toByteArray().toHex())
                                                                 : data.toString();
        items << box->itemText(i) + QLatin1Char('=') + value;
    }
    return items;
}

class TestSerialInfoDialog : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;
    // The working directory before the run, put back by cleanupTestCase().
    QString previous;

    // Looks a box up by its object name, so a box renamed in the dialog has to be renamed in these
    // tests too; findChild() returns null for an unknown name.
    QComboBox *box(SerialInfoDialog &d, const char *name) { return d.findChild<QComboBox *>(QLatin1String(name)); }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        previous = QDir::currentPath();
        QDir::setCurrent(dir.path());
    }
    // Leaves the temporary directory before dir is destroyed and deletes it; some platforms refuse
    // to delete a current directory.
    void cleanupTestCase() { QDir::setCurrent(previous); }
    void init()
    {
        QFile::remove(SerialSettingFileName());
        ResetProcessValues();
    }

    // Item data is what gets stored: a swapped parity or stop-bit value would configure the port wrongly.
    void comboContents()
    {
        SerialInfoDialog d;
        d.InitWidget();
        QCOMPARE(itemsOf(box(d, "BaudRateBox")),
                 QStringList({"1200=1200", "2400=2400", "4800=4800", "9600=9600", "19200=19200", "38400=38400",
                              "57600=57600", "115200=115200"}));
        QCOMPARE(itemsOf(box(d, "DataByteBox")), QStringList({"5=5", "6=6", "7=7", "8=8"}));
        // The data are the QSerialPort::Parity values, which do not follow the order shown: Mark
        // is 5 and Space is 4, and 1 is no parity value at all.
        QCOMPARE(itemsOf(box(d, "CheckBox")), QStringList({"None=0", "Even=2", "Odd=3", "Mark=5", "Space=4"}));
        // QSerialPort::StopBits numbers one and a half stop bits as 3, so the data cannot be
        // derived from the text.
        QCOMPARE(itemsOf(box(d, "StopBox")), QStringList({"1=1", "1.5=3", "2=2"}));
        QCOMPARE(itemsOf(box(d, "ControlBox")), QStringList({"None=0", "RTS/CTS=1", "XON/XOFF=2"}));
        QCOMPARE(itemsOf(box(d, "DongleBaudRateBox")),
                 QStringList({"100K BPS=00", "125K BPS=01", "250K BPS=02", "500K BPS=03", "1M BPS=04"}));
        QCOMPARE(d.windowTitle(), QStringLiteral("Option"));
        QCOMPARE(d.size(), QSize(600, 440));
    }

    // The stored CAN code picks its entry; the other boxes always start at their defaults.
    void preselection_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("can");
        auto stored = [](const QByteArray &code) {
            // Every field besides the CAN code differs from the dialog's default (9600 against
            // 115200, 7 against 8, and so on), so a box that followed the file would fail the
            // checks in preselection().
            SerialInfoStruct s;
            s.portName = QStringLiteral("COM9");
            s.baudRate = 9600;
            s.dataBits = 7;
            s.parity = 2;
            s.stopBits = 2;
            s.flowControl = 1;
            s.canBaudCode = code;
            return EncodeSerialSetting(s);
        };
        // A null array stands for no file at all; preselection() then writes nothing.
        QTest::newRow("fresh installation") << QByteArray() << "100K BPS";
        QTest::newRow("code 04") << stored(hex("04")) << "1M BPS";
        QTest::newRow("code 01") << stored(hex("01")) << "125K BPS";
        // A file that reads well but has an unknown code, or none, leads to 250K BPS, unlike a
        // missing file, which leads to 100K BPS.
        QTest::newRow("code 07") << stored(hex("07")) << "250K BPS";
        QTest::newRow("no code") << stored(QByteArray()) << "250K BPS";
        // Twenty bytes end after the baud rate: 4 for the name length, 8 for "COM9", 4 for parity
        // and 4 for the rate. Such a file counts as missing, so its code 04 has no effect.
        QTest::newRow("truncated file") << stored(hex("04")).left(20) << "100K BPS";
    }
    void preselection()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, can);
        if (!file.isNull()) {
            // f is closed at the end of this block, which flushes the bytes to disk before the
            // dialog is created.
            QFile f(SerialSettingFileName());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(file);
        }
        SerialInfoDialog d;
        d.InitWidget();
        QCOMPARE(box(d, "BaudRateBox")->currentText(), QStringLiteral("115200"));
        QCOMPARE(box(d, "DataByteBox")->currentText(), QStringLiteral("8"));
        QCOMPARE(box(d, "CheckBox")->currentText(), QStringLiteral("None"));
        QCOMPARE(box(d, "StopBox")->currentText(), QStringLiteral("1"));
        QCOMPARE(box(d, "ControlBox")->currentText(), QStringLiteral("None"));
        QCOMPARE(box(d, "DongleBaudRateBox")->currentText(), can);
    }

    void applyStoresAndAnnounces()
    {
        SerialInfoDialog d;
        d.InitWidget();
        // Nothing is in use yet, so the first port listed is selected, and Apply must take COM3.
        d.GetAvailableComNameList({QStringLiteral("COM3"), QStringLiteral("COM4")});
        QSignalSpy spy(&d, &SerialInfoDialog::PostConnectPermission);
        d.findChild<QPushButton *>(QStringLiteral("ApplyButton"))->click();

        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("COM3"));
        QCOMPARE(CurrentPortName(), QStringLiteral("COM3"));
        QCOMPARE(CurrentSerialSetting().baudRate, 115200);
        // Apply stores the selected CAN code in the file but leaves the current CAN text at its
        // reset value.
        QCOMPARE(CurrentCanBaudText(), QStringLiteral("UnKnow"));
        QFile f(SerialSettingFileName());
        QVERIFY(f.open(QIODevice::ReadOnly));
        // In order: name length 8 in bytes, "COM3" as four two-byte characters, parity 0, baud
        // rate 0x1C200 = 115200, 8 data bits, 1 stop bit, code length 1 with code 00 (100K BPS),
        // flow control 0.
        QCOMPARE(f.readAll().toHex(' '),
                 hex("00 00 00 08 00 43 00 4F 00 4D 00 33  00 00 00 00  00 01 C2 00  00 00 00 08  00 00 00 01"
                     "00 00 00 01 00  00 00 00 00").toHex(' '));
    }

    void applyWithEmptyList()
    {
        SerialInfoDialog d;
        d.InitWidget();
        QSignalSpy spy(&d, &SerialInfoDialog::PostConnectPermission);
        // With no port listed the signal is still sent, carrying an empty name, and the current
        // port becomes empty instead of keeping the "-1" of nothing chosen.
        d.ApplyBtnClicked(false);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toString(), QString());
        QCOMPARE(CurrentPortName(), QString());
    }

    void cancelChangesNothing()
    {
        SerialInfoDialog d;
        d.InitWidget();
        d.GetAvailableComNameList({QStringLiteral("COM3")});
        QSignalSpy spy(&d, &SerialInfoDialog::PostConnectPermission);
        d.findChild<QPushButton *>(QStringLiteral("CancelButton"))->click();
        QCOMPARE(spy.count(), 0);
        QCOMPARE(CurrentPortName(), QStringLiteral("-1"));
        QVERIFY(!QFile::exists(SerialSettingFileName()));
    }

    // The same ports in another order must not move the user's selection.
    void portReports()
    {
        SerialInfoDialog d;
        d.InitWidget();
        QComboBox *ports = box(d, "comNameBox");
        d.GetAvailableComNameList({"COM1", "COM2", "COM3"});
        QCOMPARE(ports->currentText(), QStringLiteral("COM1"));
        // Moves off the first entry, so that a list rebuilt with its default selection would show
        // up as COM1 below.
        ports->setCurrentIndex(1);

        d.GetAvailableComNameList({"COM3", "COM1", "COM2"});
        QCOMPARE(ports->count(), 3);
        // COM1 still comes first although COM3 led the report: an unchanged set of ports leaves
        // the list as it was, order included.
        QCOMPARE(ports->itemText(0), QStringLiteral("COM1"));
        QCOMPARE(ports->currentText(), QStringLiteral("COM2"));

        d.GetAvailableComNameList({"COM1", "COM2"});
        QCOMPARE(ports->count(), 2);
        // Which entry is selected after a port has gone is left open; it only has to be a real
        // one, not -1.
        QVERIFY(ports->currentIndex() >= 0);

        d.GetAvailableComNameList({"COM1", "COM2", "COM5"});
        QCOMPARE(ports->count(), 3);
        QCOMPARE(ports->itemText(2), QStringLiteral("COM5"));

        d.GetAvailableComNameList({});
        QCOMPARE(ports->count(), 0);
    }

    // The port list starts at the port in use, so that Apply without looking keeps the connection
    // working: the chosen port, else the one "serial.dat" names (by name or by its device path),
    // else the first listed. A port picked in the open dialog stays picked while it is listed; the
    // next showing starts at the port in use again (a port picked stays when none is in use).
    void portInUsePreselected_data()
    {
        QTest::addColumn<QString>("chosen");   // CurrentPortName ("-1": nothing chosen yet)
        QTest::addColumn<QString>("stored");   // the port of "serial.dat" (empty: no file)
        QTest::addColumn<QString>("selected");
        QTest::addColumn<bool>("inUse");       // the selection is the port in use
        const QString sim = QStringLiteral("/tmp/build/run/ttyTorvaneSim");
        QTest::newRow("nothing chosen or stored") << "-1" << "" << "ttyS0" << false;
        QTest::newRow("stored simulator link") << "-1" << sim << sim << true;
        // The file holds a full device path while the list has the bare name; the two must be
        // matched.
        QTest::newRow("stored device path") << "-1" << "/dev/ttyS1" << "ttyS1" << true;
        QTest::newRow("chosen before stored") << "ttyS1" << sim << "ttyS1" << true;
        QTest::newRow("in use, not listed") << "/dev/ttyUSB0" << "" << "ttyS0" << false;
    }
    void portInUsePreselected()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, stored);
        QFETCH(QString, selected);
        QFETCH(bool, inUse);
        // The first entry is what the dialog falls back to, so the rows with a port in use expect
        // one of the other two.
        const QStringList listed = {"ttyS0", "ttyS1", "/tmp/build/run/ttyTorvaneSim"};
        if (!stored.isEmpty()) {
            SerialInfoStruct s;
            s.portName = stored;
            s.baudRate = 115200;
            s.canBaudCode = hex("03");
            QVERIFY(SaveSerialSetting(s));
        }
        // Has to precede the dialog's port report, which picks the selection from this value and
        // the file.
        SetCurrentPortName(chosen);
        SerialInfoDialog d;
        d.InitWidget();
        QComboBox *ports = box(d, "comNameBox");
        d.GetAvailableComNameList(listed);
        QCOMPARE(ports->currentText(), selected);

        // A listed port other than the selected one, to play the user's own choice.
        const QString other = selected == QLatin1String("ttyS0") ? QStringLiteral("ttyS1") : QStringLiteral("ttyS0");
        ports->setCurrentText(other);
        // The extra port makes this a changed list, so the choice has to survive a real update and
        // not just an ignored report.
        d.GetAvailableComNameList(listed + QStringList{"ttyACM0"});
        QCOMPARE(ports->currentText(), other);
        d.show();
        // Compared straight after show(), without running the event loop, so the selection has to
        // move back during show() itself.
        QCOMPARE(ports->currentText(), inUse ? selected : other);
        d.hide();
    }

    void filterClearsList()
    {
        SerialInfoDialog d;
        d.InitWidget();
        d.GetAvailableComNameList({"COM1", "COM2"});
        QCheckBox *quve = d.findChild<QCheckBox *>(QStringLiteral("checkQUVE"));
        // Ticking the box must set the shared filter flag and empty the list at once; no new port
        // report is given here, so nothing fills it again.
        quve->click();
        QCOMPARE(box(d, "comNameBox")->count(), 0);
        QVERIFY(AdapterPortFilter.load());
        quve->click();
        QVERIFY(!AdapterPortFilter.load());
    }
};

// The dialog needs a QApplication, which the guiless main would not create.
QTEST_MAIN(TestSerialInfoDialog)
#include "tst_serialinfodialog.moc"
