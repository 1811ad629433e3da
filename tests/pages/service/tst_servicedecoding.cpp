// The service replies decoded into the inner page's fields: one table of (identifier, data, unit
// system, log boxes, how the answer was carried) -> field texts. A wrong byte order, scale or
// condition would show a technician a plausible but false value.

#include "Globals.h"
#include "InnerServiceBravik.h"
#include "InnerServiceNormal.h"
#include "ServiceTestSupport.h"

#include <QPushButton>
#include <QtTest>

using namespace servicetest;

// Pushes raw answers into an inner page through GetResoveByteFull and reads the result back from
// its widgets by object name, so the tests depend on those names as much as on the values. The
// large table is decode_data, whose rows decode runs one by one on a fresh page with a chosen
// unit, log boxes and starting texts. The later tests send several answers to one page, change the
// product name or use the dual page. Carrier is registered as a metatype here because addColumn
// and QFETCH need that to hold it in a table column.
Q_DECLARE_METATYPE(servicetest::Carrier)

namespace {
// "field=text" pairs.
using Fields = QStringList;

void SetAllLogBoxes(QWidget *page, bool on)
{
    // One box is named without the k, so the "check" prefix alone would miss it and the brake rows
    // would run with their box in the wrong state.
    for (QCheckBox *c : page->findChildren<QCheckBox *>())
        if (c->objectName().startsWith("check") || c->objectName() == "chec_bstatus")
            c->setChecked(on);
}

void Preset(QWidget *page, const Fields &fields)
{
    // The split is at the first "=", so "bstatus_Edit=" gives an empty text and a value may itself
    // contain "=".
    for (const QString &f : fields) {
        const int eq = f.indexOf('=');
        Child<QLineEdit>(page, f.left(eq))->setText(f.mid(eq + 1));
    }
}

// QVERIFY2 returns from this helper only, not from the test that called it. The first wrong field
// ends the comparison, and a caller that goes on afterwards would still run its next steps.
void Expect(QWidget *page, const Fields &fields)
{
    for (const QString &f : fields) {
        const int eq = f.indexOf('=');
        const QString name = f.left(eq);
        QVERIFY2(Text(page, name) == f.mid(eq + 1),
                 qPrintable(QString("%1: got '%2', want '%3'").arg(name, Text(page, name), f.mid(eq + 1))));
    }
}
} // namespace

class TestServiceDecoding : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls init before each data row as well as before each plain test, so no row
    // inherits process values changed by an earlier one.
    void init() { ResetProcessValues(); }

    // "before" holds texts put into the fields ahead of the answer. A row that expects an emptied
    // or untouched field needs one, since a field that starts empty could not tell the two apart.
    void decode_data()
    {
        QTest::addColumn<quint32>("id");
        QTest::addColumn<QString>("data");
        QTest::addColumn<bool>("imperial");
        QTest::addColumn<bool>("logged");
        QTest::addColumn<Carrier>("carrier");
        QTest::addColumn<Fields>("before");
        QTest::addColumn<Fields>("after");
        const Carrier n = Carrier::New, n0 = Carrier::NewStandard, old = Carrier::Old;

        // Identification, shown always.
        QTest::newRow("system version") << 0x10Fu << "text:R48V2403" << false << false << n << Fields{}
                                        << Fields{"line_systemversion=R48V/2403"};
        QTest::newRow("controller firmware") << 0x110u << "text:01020315" << false << false << n0 << Fields{}
                                             << Fields{"line_motorFW=01.02.03.15"};
        // After a leading zero byte the data is ASCII "150324", read as day 15, month 03, year 24.
        QTest::newRow("production date") << 0x117u << "00 31 35 30 33 32 34 00" << false << false << n << Fields{}
                                         << Fields{"line_motorProduction=2024/03/15"};
        // The characters "513042" give no valid date as they stand. With each pair swapped they
        // become 15, 03, 24, and the same date is shown.
        QTest::newRow("production date, pairs reversed") << 0x117u << "00 35 31 33 30 34 32 00" << false << false << n
                                                         << Fields{} << Fields{"line_motorProduction=2024/03/15"};
        // "150300" read straight has year 00, which is refused, so the swapped pairs 51, 30, 00
        // are shown. The swapped reading is the fallback and is not checked again.
        QTest::newRow("production date, year 0 is no date") << 0x117u << "00 31 35 30 33 30 30 00" << false << false
                                                             << n << Fields{} << Fields{"line_motorProduction=2000/30/51"};
        // The straight reading is refused on the calendar and not just on ranges: 31, 02, 24 has a
        // possible day and a possible month. Swapping gives 13, 20, 42.
        QTest::newRow("production date, 31 February") << 0x117u << "00 33 31 30 32 32 34 00" << false << false << n
                                                      << Fields{} << Fields{"line_motorProduction=2042/20/13"};
        QTest::newRow("battery firmware") << 0x280u << "text:0102031C" << false << false << n << Fields{}
                                          << Fields{"line_batteryFW=01.02.03.1C"};
        // The serial is the first four bytes in hex, in the order they arrive. The date is binary,
        // unlike the controller's: 04, 0B, 17 are day 4, month 11, year 23, shown without leading
        // zeros.
        QTest::newRow("battery serial and date") << 0x282u << "12 34 56 78 00 04 0B 17" << false << false << n
                                                 << Fields{}
                                                 << Fields{"line_batterySN=12345678", "line_batteryProduction=2023/11/4"};
        // The voltage is little-endian, 0xCB84 = 52100, and is shown unscaled. The charge counts
        // half percents, so 0xAB = 171 gives 85.5.
        QTest::newRow("SOC half percent") << 0x283u << "84 CB 00 00 00 00 AB 00" << false << false << n << Fields{}
                                          << Fields{"line_batterySOC=85.5%", "line_batteryVoltage=52100"};
        // 0xC8 = 200 halves gives exactly 100, and a whole percentage is shown without ".0".
        QTest::newRow("SOC full") << 0x283u << "00 00 00 00 00 00 C8 00" << false << false << n << Fields{}
                                  << Fields{"line_batterySOC=100%", "line_batteryVoltage=0"};
        QTest::newRow("cycle count") << 0x285u << "00 00 00 00 7B 00" << false << false << n << Fields{}
                                     << Fields{"line_batteryCycle=123"};
        // After the health byte (0x60 = 96) the time runs from its smallest part to its largest:
        // 7, 14, 9, 3, 5 is shown from the back as 2005/3/9-14-7.
        QTest::newRow("SOH and last recharge") << 0x290u << "60 07 0E 09 03 05" << false << false << n << Fields{}
                                               << Fields{"line_batterySOH=96%", "line_batteryLastDate=2005/3/9-14-7"};
        // The fifth byte is not part of the version; just the first four appear.
        QTest::newRow("display version") << 0x301u << "A1 B2 C3 D4 01" << false << false << n << Fields{}
                                         << Fields{"line_hmiVersion=A1B2C3D4"};
        QTest::newRow("display serial and date") << 0x302u << "0A B2 C3 D4 00 0F 06 17" << false << false << n
                                                 << Fields{}
                                                 << Fields{"line_hmiSerial=0AB2C3D4", "line_hmiProduction=2023/6/15"};

        // Speed frame: speed, trip and odometer in the page's units, whatever the log boxes say.
        QTest::newRow("speed metric") << 0x18Au << "64 00 00 00 00 00 00 00" << false << false << n << Fields{}
                                      << Fields{"line_motorSpeed=10.0 km/h", "line_motorTrip=0.0 km",
                                                "line_motorODO=0 km", "label_assistance=0", "line_motorLock=0"};
        // The raw 100 is tenths of km/h, so 10.0 km/h becomes 6.2 miles. The distance texts end in
        // a blank with this unit, and the comparison is exact.
        QTest::newRow("speed imperial") << 0x18Au << "64 00 00 00 00 00 00 00" << true << false << n << Fields{}
                                        << Fields{"line_motorSpeed=6.2 mile/h", "line_motorTrip=0.0 mile ",
                                                  "line_motorODO=0 mile "};
        // 0x20 in the last byte says that the device itself counts in miles. The raw 10.0 is then
        // converted the other way, to 16.1 km/h, because the page is metric.
        QTest::newRow("device reports miles, metric page") << 0x18Au << "64 00 00 00 00 00 00 20" << false << false
                                                           << n << Fields{} << Fields{"line_motorSpeed=16.1 km/h"};
        // 12346 km are 7671.66 miles: shown "7671.7" by the converter, then cut, not rounded.
        QTest::newRow("odometer whole miles") << 0x18Au << "00 00 00 00 3A 30 00 00" << true << false << n << Fields{}
                                              << Fields{"line_motorODO=7671 mile "};
        // All the numbers of the frame at once: 0x00FD = 253 tenths, 0x007B = 123 tenths, 0x04D2 =
        // 1234 whole kilometres, and level 3 in the seventh byte. Each value differs, so a swapped
        // offset shows.
        QTest::newRow("demo speed frame") << 0x18Au << "FD 00 7B 00 D2 04 03 00" << false << false << n << Fields{}
                                          << Fields{"line_motorSpeed=25.3 km/h", "line_motorTrip=12.3 km",
                                                    "line_motorODO=1234 km", "label_assistance=3"};
        // The level is a signed byte: 0xFF must read as -1 and not as 255.
        QTest::newRow("assistance level signed") << 0x18Au << "00 00 00 00 00 00 FF 00" << false << false << n
                                                 << Fields{} << Fields{"label_assistance=-1"};
        QTest::newRow("lock and brake logged") << 0x18Au << "00 00 00 00 00 00 00 03" << false << true << n << Fields{}
                                               << Fields{"line_motorLock=1", "bstatus_Edit=1"};
        QTest::newRow("brake unlogged emptied") << 0x18Au << "00 00 00 00 00 00 00 03" << false << false << n
                                                << Fields{"bstatus_Edit=1"} << Fields{"bstatus_Edit="};
        // The speed is expected too, to show that the frame was decoded and that just the brake
        // field is withheld for this carrier.
        QTest::newRow("brake, standard identifier emptied") << 0x18Au << "00 00 00 00 00 00 00 02" << false << true
                                                            << n0 << Fields{"bstatus_Edit=1"}
                                                            << Fields{"bstatus_Edit=", "line_motorSpeed=0.0 km/h"};

        // Live values: shown when logged and valid, else emptied.
        QTest::newRow("power") << 0x182u << "00 00 00 00 00 00 FA 00" << false << true << n << Fields{}
                               << Fields{"line_power=250 Watt"};
        // The starting text must disappear. If it stayed, an old reading would look like a live
        // one.
        QTest::newRow("power unlogged") << 0x182u << "00 00 00 00 00 00 FA 00" << false << false << n
                                        << Fields{"line_power=1 Watt"} << Fields{"line_power="};
        // The box is ticked here, so the carrier alone empties the field. The next row has the old
        // adapter, whose answer is accepted.
        QTest::newRow("power, standard identifier") << 0x182u << "00 00 00 00 00 00 FA 00" << false << true << n0
                                                    << Fields{"line_power=1 Watt"} << Fields{"line_power="};
        QTest::newRow("power, old adapter") << 0x182u << "00 00 00 00 00 00 FA 00" << false << true << old << Fields{}
                                            << Fields{"line_power=250 Watt"};
        // The speed is 0x00B4 = 180 in the third and fourth bytes. This frame is decoded with the
        // same carrier that empties the power field above, so the validity rule differs between
        // identifiers.
        QTest::newRow("RPM ignores byte 2") << 0x184u << "00 00 B4 00 2C 01" << false << true << n0 << Fields{}
                                            << Fields{"line_motorRPM=180 RPM"};
        QTest::newRow("RPM unlogged") << 0x184u << "00 00 B4 00" << false << false << n << Fields{"line_motorRPM=9 RPM"}
                                      << Fields{"line_motorRPM="};
        QTest::newRow("cadence forward") << 0x1ABu << "3C 00 01 0C 01" << false << true << n << Fields{}
                                         << Fields{"line_candenceRPM=60", "line_candenceRotDir=Forward"};
        // The direction comes from the last byte: 01 is forward and 0xFE is backward.
        QTest::newRow("cadence backward") << 0x1ABu << "3C 00 01 0C FE" << false << true << n << Fields{}
                                          << Fields{"line_candenceRotDir=Backward"};
        // The first value is the motor's, 0x23 = 35. The other three are 40, 65 and 52, and the
        // field shows the largest, which is placed in the middle so that taking the first or the
        // last would fail.
        QTest::newRow("temperatures, hottest MOSFET") << 0x180u << "23 00 28 00 41 00 34 00" << false << true << n
                                                      << Fields{}
                                                      << Fields{"line_motorT=35 \u00B0C", "line_mosfetT=65 \u00B0C"};
        QTest::newRow("temperatures unlogged") << 0x180u << "23 00 28 00 41 00 34 00" << false << false << n
                                               << Fields{"line_motorT=1", "line_mosfetT=1"}
                                               << Fields{"line_motorT=", "line_mosfetT="};
        QTest::newRow("MCU temperature, old adapter") << 0x181u << "26 00" << false << true << old << Fields{}
                                                      << Fields{"line_MCUT=38 \u00B0C"};
        // The raw values are 0x02B8 = 696 and 0x028F = 655, about 819 counts to the volt, which
        // gives 0.85 and 0.80.
        QTest::newRow("input voltages") << 0x186u << "00 00 00 00 B8 02 8F 02" << false << true << n << Fields{}
                                        << Fields{"line_throttleV=0.85 (V)", "line_torqueV=0.80 (V)"};
        // The percentage is the fifth byte, 0x0C = 12. The 0x64 after it would read as a plausible
        // 100 if the offset were one too high.
        QTest::newRow("torque percentage") << 0x1A7u << "00 00 00 00 0C 64" << false << true << n << Fields{}
                                           << Fields{"line_torqueP=12 (%)"};
        QTest::newRow("throttle percentage") << 0x1A1u << "00 00 00 00 64" << false << true << n << Fields{}
                                             << Fields{"line_throttleP=100 (%)"};
        // 0x02E1 = 737 at the same 819 counts to the volt gives 0.90. Here the value starts at the
        // first byte.
        QTest::newRow("brake R") << 0x211u << "E1 02 00 00 00 64" << false << true << n << Fields{}
                                 << Fields{"bstatus1_Edit=0.90 (V)"};
        // Unlike the power or temperature fields, the two brake voltages are left as they are when
        // the box is off or the answer is not valid.
        QTest::newRow("brake R unlogged keeps its text") << 0x211u << "E1 02" << false << false << n
                                                         << Fields{"bstatus1_Edit=1.00 (V)"}
                                                         << Fields{"bstatus1_Edit=1.00 (V)"};
        QTest::newRow("brake L invalid keeps its text") << 0x216u << "E1 02" << false << true << n0
                                                        << Fields{"bstatus2_Edit=1.00 (V)"}
                                                        << Fields{"bstatus2_Edit=1.00 (V)"};
        // 0x199A = 6554 counts gives 8.00, so the scale holds well above the range of the other
        // voltage rows.
        QTest::newRow("brake L, old adapter") << 0x216u << "9A 19" << false << true << old << Fields{}
                                              << Fields{"bstatus2_Edit=8.00 (V)"};

        // Answers that change nothing.
        QTest::newRow("ignored reply") << 0x1B1u << "00 00 00 00 00 00 FA 00" << false << true << n
                                       << Fields{"line_power=1 Watt"} << Fields{"line_power=1 Watt"};
        QTest::newRow("unknown identifier") << 0x123u << "01" << false << true << n << Fields{"line_power=1 Watt"}
                                            << Fields{"line_power=1 Watt"};
        // 0x1182 is the dual page's form of 0x182. The normal page must not take it, or the second
        // controller's power would replace the first's.
        QTest::newRow("second controller's twin") << 0x1182u << "00 00 00 00 00 00 FA 00" << false << true << n
                                                  << Fields{"line_power=1 Watt"} << Fields{"line_power=1 Watt"};
    }
    // The unit is switched by a real click, since the page picks it up from its button. The
    // starting texts go in last, so that nothing the earlier steps write can replace them.
    void decode()
    {
        QFETCH(quint32, id);
        QFETCH(QString, data);
        QFETCH(bool, imperial);
        QFETCH(bool, logged);
        QFETCH(Carrier, carrier);
        QFETCH(Fields, before);
        QFETCH(Fields, after);

        InnerServiceNormal page;
        page.InitWidget();
        if (imperial)
            Child<QPushButton>(&page, "btn_rightUnit")->click();
        SetAllLogBoxes(&page, logged);
        Preset(&page, before);
        page.GetResoveByteFull(Record(id, Data(data)), Frame(carrier));
        Expect(&page, after);
    }

    // Records shorter than 12 bytes and frames shorter than 3 are dropped before anything is read.
    void shortInputsIgnored()
    {
        InnerServiceNormal page;
        page.InitWidget();
        const QByteArray record = Record(0x110, Data("text:01020315"));
        // Each of the first two calls has one input exactly one byte too short and the other one
        // complete, so each limit is tried by itself.
        page.GetResoveByteFull(record.left(11), Frame(Carrier::New));
        page.GetResoveByteFull(record, Frame(Carrier::New).left(2));
        page.GetResoveByteFull(QByteArray(), QByteArray());
        QCOMPARE(Text(&page, "line_motorFW"), QString());
        // Three frame bytes are the smallest accepted length. The same record now gets through,
        // which proves that it was the length that stopped it before.
        page.GetResoveByteFull(record, Frame(Carrier::New).left(3));
        QCOMPARE(Text(&page, "line_motorFW"), QString("01.02.03.15"));
    }

    // The two halves of the controller serial are kept as they came; a slash inside a half does
    // not move the other half.
    void serialHalves()
    {
        InnerServiceNormal page;
        page.InitWidget();
        auto send = [&](quint32 id, const char *text) {
            page.GetResoveByteFull(Record(id, Data(QString("text:") + text)), Frame(Carrier::New));
            return Text(&page, "line_motorSN");
        };
        // The second half may arrive first. The slash is already shown, with nothing before it.
        QCOMPARE(send(0x114, "23110457"), QString("/23110457"));
        QCOMPARE(send(0x113, "QV48C001"), QString("QV48C001/23110457"));
        QCOMPARE(send(0x113, "QV/8C002"), QString("QV/8C002/23110457"));
        QCOMPARE(send(0x114, "2311/458"), QString("QV/8C002/2311/458"));
        // Clearing must also forget the stored halves and not just the text, or the old second
        // half would reappear behind the new first one.
        page.ClearView();
        QCOMPARE(send(0x113, "ABCDEFGH"), QString("ABCDEFGH/"));
    }

    // The motor torque of the edition; hidden and never written otherwise.
    void editionTorque()
    {
        for (const QString &product : {QString("Torvane"), QString("Torvane_VELK")}) {
            // The product name is set before the page is built, so that the page sets up its
            // fields for this edition.
            ProductName = product;
            InnerServiceNormal page;
            page.InitWidget();
            const bool velk = product.endsWith("VELK");
            QCOMPARE(Child<QLineEdit>(&page, "line_motorTorque")->isHidden(), !velk);
            QCOMPARE(Child<QCheckBox>(&page, "check_motorTorque")->isHidden(), !velk);
            QCOMPARE(Child<QLabel>(&page, "label_41")->isHidden(), !velk);
            SetAllLogBoxes(&page, true);
            // The torque is the last two bytes in tenths, cut to a whole number: 0x012D = 301
            // gives 30.
            page.GetResoveByteFull(Record(0x184, Data("00 00 B4 00 2D 01")), Frame(Carrier::NewStandard));
            QCOMPARE(Text(&page, "line_motorTorque"), velk ? QString("30") : QString());
            // With the box off, the edition's page empties the field. The other page must leave
            // the 7 alone, which shows that it does not touch the hidden field at all.
            Child<QCheckBox>(&page, "check_motorTorque")->setChecked(false);
            Child<QLineEdit>(&page, "line_motorTorque")->setText("7");
            page.GetResoveByteFull(Record(0x184, Data("00 00 B4 00 2D 01")), Frame(Carrier::New));
            QCOMPARE(Text(&page, "line_motorTorque"), velk ? QString() : QString("7"));
        }
    }

    // The dual page answers the shifted identifiers and leaves the normal ones alone.
    void dualPageIdentifiers_data()
    {
        QTest::addColumn<quint32>("id");
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::newRow("controller serial 0x1113") << 0x1113u << "text:QV48C002" << "line_motorSN" << "QV48C002/";
        QTest::newRow("normal 0x113 ignored") << 0x113u << "text:QV48C002" << "line_motorSN" << "";
        // 0x96 = 150 half percents, so 75%. The row with 0x283 sends the same data, and only the
        // identifier decides whether it is shown.
        QTest::newRow("extension battery SOC 0x2A3") << 0x2A3u << "00 00 00 00 00 00 96 00" << "line_batterySOC"
                                                     << "75%";
        QTest::newRow("master SOC 0x283 ignored") << 0x283u << "00 00 00 00 00 00 96 00" << "line_batterySOC" << "";
        QTest::newRow("display 0x1302") << 0x1302u << "0A B2 C3 D4 00 0F 06 17" << "line_hmiSerial" << "0AB2C3D4";
        QTest::newRow("speed 0x118A") << 0x118Au << "64 00" << "line_motorSpeed" << "10.0 km/h";
        // 0x29C has no counterpart on the dual page, so a serial piece sent with it is dropped.
        QTest::newRow("no serial pieces") << 0x29Cu << "text:QVB48V17" << "line_batterySN" << "";
    }
    void dualPageIdentifiers()
    {
        QFETCH(quint32, id);
        QFETCH(QString, data);
        QFETCH(QString, field);
        QFETCH(QString, text);
        InnerServiceBravik page;
        page.InitWidget();
        page.GetResoveByteFull(Record(id, Data(data)), Frame(Carrier::New));
        QCOMPARE(Text(&page, field), text);
    }
};

// The macro supplies main with an application object, which the widgets need. The .moc is included
// below because the Q_OBJECT class is declared in this source and not in a header.
QTEST_MAIN(TestServiceDecoding)
#include "tst_servicedecoding.moc"
