// Which files Start takes for which kind, on the simulated bike through the whole program: a file
// whose extension only other kinds take is refused at Start, with a message naming its kind and what
// the chosen kind takes, and the bike gets nothing; ".bin", the kind's own extensions and those the
// G1G2 step takes go on (the run's first question reaches the bike), and so does an extension that
// no kind names. One program for the whole table: a run a row started ends before the next row.
#include "OptionsFile.h"
#include "UpdateSimSupport.h"

#include <QtTest>

using sim::Generation;
using updatesim::Bench;
using updatesim::Encrypted;
using updatesim::Image;

class TestUpdateFiles : public QObject
{
    Q_OBJECT
    std::unique_ptr<Bench> b;

private slots:
    void initTestCase()
    {
        b = std::make_unique<Bench>();
        // "BMS(Master)" and "BMS(Extensioner)" as in the dual-battery bike, and an ISP kind; the
        // dual battery hides "Other".
        QVERIFY(b->Build(Generation::New, {OptionsFile::DualBms, OptionsFile::IspK9K47}));
        QVERIFY(b->Connect());
    }
    void cleanupTestCase() { b.reset(); }
    // Whatever a row left (a run a failed row did not end), the next starts from a settled program.
    void init()
    {
        b->page->AbandonRun();
        QVERIFY(b->SettleAll());
        b->boxes.boxes.clear();
    }

    void fileKindAtStart_data()
    {
        QTest::addColumn<QString>("loadRadio");    // the kind chosen when the file is loaded
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("startRadio");   // the kind chosen at Start
        QTest::addColumn<QString>("refusal");      // empty: the run goes on

        const auto refusal = [](const char *file, const char *extension, const char *owners, const char *kind,
                                const char *takes) {
            return QStringLiteral("%1 is a \".%2\" file, an image for %3. %4 takes %5 files: choose one of those and "
                                  "press Start again. Nothing was sent.")
                .arg(QLatin1String(file), QLatin1String(extension), QLatin1String(owners), QLatin1String(kind),
                     QLatin1String(takes));
        };
        const char *controllerTakes = R"(".m2_bin", ".mc_bin", ".bin" or ".dg_bin")";

        QTest::newRow("battery image, radio switched to Display")
            << "BMSRadio" << "battery.bms_bin" << "DisplayRadio"
            << refusal("battery.bms_bin", "bms_bin", "BMS(Master) or BMS(Extensioner)", "Display", R"(".dp_bin" or ".bin")");
        QTest::newRow("display image for the battery")
            << "DisplayRadio" << "display.dp_bin" << "BMSRadio"
            << refusal("display.dp_bin", "dp_bin", "Display", "BMS(Master)", R"(".bms_bin" or ".bin")");
        QTest::newRow("battery image for the controller")
            << "MCURadio" << "battery.bms_bin" << "MCURadio"
            << refusal("battery.bms_bin", "bms_bin", "BMS(Master) or BMS(Extensioner)", "Motor controller", controllerTakes);
        QTest::newRow("BLE image for the extension battery")
            << "BMS2Radio" << "ble.ble_bin" << "BMS2Radio"
            << refusal("ble.ble_bin", "ble_bin", "BLE", "BMS(Extensioner)", R"(".bms_bin" or ".bin")");
        QTest::newRow("display image for the BLE module")
            << "BLERadio" << "display.dp_bin" << "BLERadio"
            << refusal("display.dp_bin", "dp_bin", "Display", "BLE", R"(".ble_bin", ".bin", ".m2_bin", ".mc_bin" or ".dg_bin")");
        QTest::newRow("encrypted controller image for the adapter")
            << "DongleRadio" << "motor.m2_bin" << "DongleRadio"
            << refusal("motor.m2_bin", "m2_bin", "Motor controller or BLE", "Switch/Dongle", R"(".dg_bin" or ".bin")");
        QTest::newRow("image of a hidden kind for Q4Q")
            << "Q4QRadio" << "other.or_bin" << "Q4QRadio"
            << refusal("other.or_bin", "or_bin", "another device", "Q4Q", R"(".q4q_bin" or ".bin")");
        QTest::newRow("plain controller image for ISP")
            << "ispRadio" << "motor.mc_bin" << "ispRadio"
            << refusal("motor.mc_bin", "mc_bin", "Motor controller or BLE", "ISP (K9)", R"(".bin")");

        // The demo images and the README's table, ".bin" for every kind, the G1G2 step's families.
        const struct {
            const char *radio;
            const char *file;
        } goOn[] = {
            {"MCURadio", "motor-controller.m2_bin"}, {"MCURadio", "motor.mc_bin"}, {"MCURadio", "motor.bin"},
            {"MCURadio", "adapter.dg_bin"},          {"BMSRadio", "battery.bms_bin"}, {"BMSRadio", "battery.bin"},
            {"BMS2Radio", "extension-battery.bms_bin"}, {"DongleRadio", "adapter.dg_bin"}, {"DongleRadio", "adapter.bin"},
            {"BLERadio", "ble.m2_bin"},              {"BLERadio", "ble.ble_bin"},  {"BLERadio", "ble.bin"},
            {"DisplayRadio", "display.dp_bin"},      {"DisplayRadio", "display.bin"}, {"Q4QRadio", "q4q.q4q_bin"},
            {"ispRadio", "isp.bin"},
            // No kind names it: nothing is judged.
            {"MCURadio", "motor.hex"},
        };
        for (const auto &row : goOn)
            QTest::addRow("%s for %s", row.file, row.radio) << row.radio << row.file << row.radio << QString();
    }
    void fileKindAtStart()
    {
        QFETCH(QString, loadRadio);
        QFETCH(QString, file);
        QFETCH(QString, startRadio);
        QFETCH(QString, refusal);
        // A controller image's size and version place, so that no other check stops the run.
        const QByteArray plain = Image(40960, 40936);
        b->Choose(qPrintable(loadRadio));
        QVERIFY(b->Load(file, file.endsWith(".m2_bin") ? Encrypted(plain) : plain));
        b->Choose(qPrintable(startRadio));
        QVERIFY(b->Get<QRadioButton>(qPrintable(startRadio))->isChecked());
        const int before = b->f->BusCommands().size();
        const int probes = b->SentTo(0x10F);

        b->Start();
        if (refusal.isEmpty()) {
            QVERIFY2(b->boxes.boxes.isEmpty(), qPrintable(b->boxes.Texts().join('\n')));
            QVERIFY(b->page->RunActive());
            QTRY_VERIFY_WITH_TIMEOUT(b->SentTo(0x10F) > probes, 15000);
            return;
        }
        QCOMPARE(b->boxes.Titles(), QStringList{"Error"});
        QCOMPARE(b->boxes.Texts().value(0), refusal);
        QVERIFY(!b->page->RunActive());
        // The bike got nothing but the settle's own marker command.
        QVERIFY(b->SettleAll());
        QCOMPARE(b->BusIdsFrom(before).size(), 1);
        QCOMPARE(b->SentTo(0x10F), probes);
    }
};

QTEST_MAIN(TestUpdateFiles)
#include "tst_updatefiles.moc"
