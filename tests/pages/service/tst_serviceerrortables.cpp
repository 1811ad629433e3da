// The error texts behind the service page's explanations, and the fault-record decoder both inner
// pages share. A wrong row, a lost trailing blank or a text left over from the previous lookup
// would show the technician the wrong advice.

#include "Globals.h"
#include "InnerServiceNormal.h"

#include <QtTest>

// Looks up error texts by number and decodes single fault records on a page that is never
// initialised, since neither needs its widgets. Controller errors depend on the product name,
// which selects the table, while battery faults are looked up by bit number alone. The lookups
// return their three texts through reference arguments, so what the caller passes in matters as
// much as the number. Texts are compared letter for letter, including their spelling and blanks.
class TestServiceErrorTables : public QObject
{
    Q_OBJECT
private slots:
    void init() { ResetProcessValues(); }

    void controllerErrors_data()
    {
        QTest::addColumn<QString>("product");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("releasing");
        QTest::addColumn<QString>("handling");
        // Shared by several rows and spelled as the page gives it. The first row has its own
        // wording, so the two must not be merged.
        const QString restart = "Restart the syetem";
        QTest::newRow("1 first row") << "Torvane" << 1 << "HWOCBrake" << "Restart the system"
                                     << "Please return the controller to service unit";
        // Rows 7 and 8 have nearly the same advice, but only the second has a line break before
        // "b.", so one text cannot serve both.
        QTest::newRow("7 no break after fine") << "Torvane" << 7 << "T.S Over Limit" << restart
                                               << "a. Please check torque sensor connection is fineb.Please check torque sensor status";
        QTest::newRow("8 break") << "Torvane" << 8 << "T.S Under Limit" << restart
                                 << "a. Please check torque sensor connection is fine\r\nb.Please check torque sensor status";
        QTest::newRow("21 trailing blank") << "Torvane" << 21 << "Constant TS Voltage Error" << restart + " "
                                           << "a.Please check torque sensor connection is fine\r\nb.Please check torque sensor status";
        QTest::newRow("11 empty handling") << "Torvane" << 11 << "Mosfet Over Temperature"
                                           << "Wait until temperature back to nornal" << "";
        QTest::newRow("16 both empty") << "Torvane" << 16 << "Crank Over Speed" << "" << "";
        QTest::newRow("18 None") << "Torvane" << 18 << "Found BMS Error" << "No error message from BMS" << "None";
        QTest::newRow("31 last") << "Torvane" << 31 << "FW Update Error" << "Updating FW successfully"
                                 << "a. Please repeat update firmware for a few times\r\nb. Please return the controller to service unit";
        // Numbers inside the table's range without a row are tried along with those just outside
        // it, 0, 32 and -1. An index into a gapless list would give a neighbour's text for 25 or
        // 26.
        for (int code : {0, 25, 26, 28, 30, 32, -1})
            QTest::newRow(qPrintable(QString("unknown %1").arg(code))) << "Torvane" << code << "UnknowError" << "" << "";
        // Number 0 has a text in this edition but is unknown in the plain product, which shows
        // that the tables are separate and not merged.
        QTest::newRow("edition 0") << "Torvane_VELK" << 0 << "No error" << "" << "";
        QTest::newRow("edition 29") << "Torvane_VELK" << 29 << "Battery Latch Error" << "" << "";
        QTest::newRow("edition has no 1") << "Torvane_VELK" << 1 << "UnknowError" << "" << "";
        QTest::newRow("edition 32") << "Torvane_VELK" << 32 << "UnknowError" << "" << "";
        // Only the part after the first underscore selects the table; a further part is ignored.
        QTest::newRow("edition with third part") << "Torvane_VELK_X" << 30 << "Tail Light Broken" << "" << "";
        // An edition without a table leaves the caller's (fresh) texts alone.
        QTest::newRow("other edition") << "Torvane_OTHER" << 7 << "" << "" << "";
        // A trailing underscore still counts as naming an edition, an empty one, so the plain
        // product's table is not used as a fallback.
        QTest::newRow("empty second part") << "Torvane_" << 7 << "" << "" << "";
    }
    void controllerErrors()
    {
        QFETCH(QString, product);
        QFETCH(int, code);
        QFETCH(QString, name);
        QFETCH(QString, releasing);
        QFETCH(QString, handling);
        ProductName = product;
        InnerServiceNormal page;
        // The three texts must start empty, because the rows for an edition without a table expect
        // to find them unchanged.
        QString n, r, h;
        page.GetErrorText(code, n, r, h);
        QCOMPARE(n, name);
        QCOMPARE(r, releasing);
        QCOMPARE(h, handling);
    }

    // Stale texts from a caller's previous lookup are replaced, never kept.
    void lookupOverwritesEveryText()
    {
        InnerServiceNormal page;
        QString n = "old", r = "old", h = "old";
        // Number 16 has a name but neither of the other texts, so both old values have to be
        // replaced by empty ones.
        page.GetErrorText(16, n, r, h);
        QCOMPARE(QStringList({n, r, h}), QStringList({"Crank Over Speed", "", ""}));
        n = r = h = "old";
        page.GetBMSErrorText(0, n, r, h);
        QCOMPARE(QStringList({n, r, h}), QStringList({"Over discharge current", "", ""}));
    }

    void batteryFaults_data()
    {
        QTest::addColumn<int>("bit");
        QTest::addColumn<QString>("name");
        QTest::newRow("0") << 0 << "Over discharge current";
        QTest::newRow("5") << 5 << "Discharge Over temperature";
        QTest::newRow("10") << 10 << "AFE Fail";
        // Bit 15 has a text although 11 has none, so the lookup cannot stop at the first gap.
        QTest::newRow("11 no row") << 11 << "UnknowError";
        QTest::newRow("15") << 15 << "MOS_PF";
        QTest::newRow("16") << 16 << "UnknowError";
        QTest::newRow("negative") << -1 << "UnknowError";
    }
    void batteryFaults()
    {
        QFETCH(int, bit);
        QFETCH(QString, name);
        InnerServiceNormal page;
        // The last two start with a mark. They must come back empty even for an unknown bit.
        QString n, r = "x", h = "x";
        page.GetBMSErrorText(bit, n, r, h);
        QCOMPARE(n, name);
        QVERIFY(r.isEmpty() && h.isEmpty());
    }

    void faultRecord_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QStringList>("texts");
        // The bytes split into the type 01, the seconds 10 0E 00 00, the cell 07 00 and a last
        // byte that is not shown. Little-endian, 0x0E10 is 3600 seconds, one hour after the start
        // of 2000.
        QTest::newRow("one hour") << QByteArray::fromHex("01100E0000070000")
                                  << QStringList{"2000-01-01 01:00:00", "01", "7"};
        // The expected text is computed and not written out, so that it follows the local time
        // rules of the machine running the test.
        const QString far = QDateTime::fromString("2000-01-01 00:00:00", "yyyy-MM-dd hh:mm:ss")
                                .addSecs(4294967295LL)
                                .toString("yyyy-MM-dd hh:mm:ss");
        // Four bytes of FF must count as 4294967295 seconds; read as signed they would give a time
        // just before 2000. The cell bytes 00 01 are 256, and the type keeps its leading zero as
        // "0A".
        QTest::newRow("largest time, no sign") << QByteArray::fromHex("0AFFFFFFFF000100") << QStringList{far, "0A", "256"};
        // A record that is too short gives an empty list and not a partly filled one, so a caller
        // can tell that nothing was decoded.
        QTest::newRow("short record") << QByteArray::fromHex("0A0102") << QStringList{};
    }
    void faultRecord()
    {
        QFETCH(QByteArray, record);
        QFETCH(QStringList, texts);
        InnerServiceNormal page;
        QCOMPARE(page.DecodeFaultRecord(record), texts);
    }
};

QTEST_MAIN(TestServiceErrorTables)
#include "tst_serviceerrortables.moc"
