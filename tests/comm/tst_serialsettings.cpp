/*
 * Checks how serial settings are written to a file, read back and taken over as the process-wide
 * current settings. Some tests fix the exact bytes SaveSerialSetting() writes or send records
 * through save and load; others omit or damage the file and expect LoadSerialSetting() to report
 * it as not read, with a default record. The last one covers AdoptStoredSetting(), whose result
 * depends on whether a port was chosen before. init() removes the file and resets the process
 * values, so no test sees what an earlier one left.
 */
#include "Globals.h"
#include "SerialSettings.h"
#include "TempWorkDir.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

static QByteArray hex(const char *text) { return QByteArray::fromHex(QByteArray(text).replace(' ', "")); }

// The parameters follow the order of the fields in the file, not that of the comparison below.
// Four of them are neighbouring ints, so swapped arguments would compile without notice.
static SerialInfoStruct record(const QString &port, int parity, int baud, int dataBits, int stopBits,
                               const QByteArray &code, int flow)
{
    SerialInfoStruct s;
    s.portName = port;
    s.parity = parity;
    s.baudRate = baud;
    s.dataBits = dataBits;
    s.stopBits = stopBits;
    s.canBaudCode = code;
    s.flowControl = flow;
    return s;
}

// A failed QCOMPARE marks the test as failed but returns only from this function; the caller
// carries on.
static void compareRecords(const SerialInfoStruct &a, const SerialInfoStruct &b)
{
    QCOMPARE(a.portName, b.portName);
    QCOMPARE(a.baudRate, b.baudRate);
    QCOMPARE(a.dataBits, b.dataBits);
    QCOMPARE(a.parity, b.parity);
    QCOMPARE(a.stopBits, b.stopBits);
    QCOMPARE(a.flowControl, b.flowControl);
    QCOMPARE(a.canBaudCode, b.canBaudCode);
}

// WriteOnly truncates an existing file, and f is closed on return, so the bytes are on disk before
// the caller loads them.
static void writeFile(const QByteArray &bytes)
{
    QFile f(SerialSettingFileName());
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

class TestSerialSettings : public QObject
{
    Q_OBJECT
    testsupport::TempWorkDir workDir;   // "serial.dat" lives in the working directory

private slots:
    void initTestCase() { QVERIFY(workDir.isValid()); }
    void init()
    {
        QFile::remove(SerialSettingFileName());
        ResetProcessValues();
    }

    // A wrong field order, width or string encoding changes these bytes.
    void fileBytes_data()
    {
        QTest::addColumn<QByteArray>("code");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("COM3, CAN 03") << hex("03")
            << hex("00 00 00 08 00 43 00 4F 00 4D 00 33  00 00 00 00  00 01 C2 00  00 00 00 08  00 00 00 01"
                   "00 00 00 01 03  00 00 00 00");
        QTest::newRow("COM3, CAN 00") << hex("00")
            << hex("00 00 00 08 00 43 00 4F 00 4D 00 33  00 00 00 00  00 01 C2 00  00 00 00 08  00 00 00 01"
                   "00 00 00 01 00  00 00 00 00");
    }
    void fileBytes()
    {
        QFETCH(QByteArray, code);
        QFETCH(QByteArray, expected);
        QVERIFY(SaveSerialSetting(record("COM3", 0, 115200, 8, 1, code, 0)));
        QFile f(SerialSettingFileName());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // 4 + 8 for the name, four fields of 4, 4 + 1 for the CAN code and 4 for flow control make
        // 37.
        QCOMPARE(bytes.size(), 37);
        QCOMPARE(bytes.toHex(' '), expected.toHex(' '));
    }

    // Whatever the port name's length, a stored record reads back field for field.
    void roundTrip_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<QByteArray>("code");
        QTest::newRow("empty name") << QString() << hex("04");
        QTest::newRow("short") << QStringLiteral("COM3") << hex("01");
        QTest::newRow("device path") << QStringLiteral("/dev/serial/by-id/usb-QUVE_CAN_00000QUVECAN-if00-port0") << hex("02");
        QTest::newRow("no code") << QStringLiteral("COM12") << QByteArray();
    }
    void roundTrip()
    {
        QFETCH(QString, port);
        QFETCH(QByteArray, code);
        // The five numbers 3, 9600, 7, 2 and 1 all differ and none is 0, so a field that is
        // swapped or left unread shows up.
        const SerialInfoStruct s = record(port, 3, 9600, 7, 2, code, 1);
        QVERIFY(SaveSerialSetting(s));
        const LoadedSerialSetting loaded = LoadSerialSetting();
        QVERIFY(loaded.read);
        // The row with an empty name passes a null QString; null and empty strings compare equal,
        // so only the content counts.
        compareRecords(loaded.setting, record(port.isNull() ? QStringLiteral("") : port, 3, 9600, 7, 2, code, 1));
    }

    void missingFileIsNotRead()
    {
        const LoadedSerialSetting loaded = LoadSerialSetting();
        QVERIFY(!loaded.read);
        compareRecords(loaded.setting, SerialInfoStruct());
    }

    // A half-read file must not replace good settings with zeros.
    void damagedFileIsNotRead_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray good = EncodeSerialSetting(record("COM3", 0, 115200, 8, 1, hex("03"), 0));
        QTest::newRow("empty") << QByteArray();
        // Seven bytes hold the 4-byte length and 3 of the 8 name bytes.
        QTest::newRow("cut in the name") << good.left(7);
        // Everything up to the CAN code takes 33 bytes, so only flow control is absent; the cut at
        // 35 leaves half of it.
        QTest::newRow("cut before flow control") << good.left(33);
        QTest::newRow("cut in the last field") << good.left(35);
        // The length claims 0x1000 = 4096 bytes where two follow.
        QTest::newRow("name length past the end") << hex("00 00 10 00 00 43");
    }
    void damagedFileIsNotRead()
    {
        QFETCH(QByteArray, bytes);
        writeFile(bytes);
        const LoadedSerialSetting loaded = LoadSerialSetting();
        QVERIFY(!loaded.read);
        // Fields read before the damage must not leak out: the record has to equal a default one.
        compareRecords(loaded.setting, SerialInfoStruct());
    }

    void saveReplacesWholeFile()
    {
        // Longer than the 37 bytes of the record, so a save that did not truncate would leave a
        // file of 100.
        writeFile(QByteArray(100, 'x'));
        QVERIFY(SaveSerialSetting(record("COM3", 0, 115200, 8, 1, hex("03"), 0)));
        QCOMPARE(QFileInfo(SerialSettingFileName()).size(), qint64(37));
    }

    // A loaded file is taken only while no port has been chosen; an Apply that came first wins.
    void adoptOnlyWhileNothingChosen()
    {
        const SerialInfoStruct stored = record("COM7", 0, 115200, 8, 1, hex("04"), 0);
        QVERIFY(AdoptStoredSetting(stored, QStringLiteral("1M BPS")));
        QCOMPARE(CurrentPortName(), QStringLiteral("COM7"));
        QCOMPARE(CurrentCanBaudText(), QStringLiteral("1M BPS"));

        ResetProcessValues();
        SetCurrentSelection(record("COM3", 0, 9600, 8, 1, hex("00"), 0), QStringLiteral("COM3"));
        // A refusal has to leave all three values alone: port, settings and CAN text. The stored
        // record differs from the chosen one in port and baud rate, so a partial takeover would be
        // noticed.
        QVERIFY(!AdoptStoredSetting(stored, QStringLiteral("1M BPS")));
        QCOMPARE(CurrentPortName(), QStringLiteral("COM3"));
        QCOMPARE(CurrentSerialSetting().baudRate, 9600);
        QCOMPARE(CurrentCanBaudText(), QStringLiteral("UnKnow"));
    }
};

QTEST_GUILESS_MAIN(TestSerialSettings)
#include "tst_serialsettings.moc"
