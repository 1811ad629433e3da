// The service page against the simulated demo bike, through the real protocol object, serial port
// and router, wired as the adapter facade wires it: entering the page polls at the host's
// intervals and fills the page; leaving it stops every unit. Once for each adapter generation.

#include "BaseDispatch.h"
#include "BaseDongle.h"
#include "BaseProtocal.h"
#include "Globals.h"
#include "InnerServiceBravik.h"
#include "InnerServiceNormal.h"
#include "InstallationFile.h"
#include "ManageProtocal.h"
#include "OptionsFile.h"
#include "Seams.h"
#include "ServiceRig.h"
#include "ServiceTestSupport.h"
#include "ServiceWidget.h"
#include "SimFixture.h"
#include "SimWire.h"
#include "TempWorkDir.h"
#include "WriteByteUnit.h"

#include <QtTest>

using namespace servicetest;
using sim::CaptureKind;
using sim::Generation;
using testsupport::SimFixture;

namespace {
constexpr int Wait = 8000;
} // namespace

class TestServiceSim : public QObject
{
    Q_OBJECT
private slots:
    void init() { ResetProcessValues(); }
    void cleanup() { Seams::ResetAll(); }

    void generations_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("new adapter") << int(ManageProtocal::NewAdapter);
        QTest::newRow("old adapter") << int(ManageProtocal::OldAdapter);
    }
    void generations()
    {
        QFETCH(int, kind);
        const bool isNew = kind == ManageProtocal::NewAdapter;
        testsupport::TempWorkDir wd;
        QVERIFY(testsupport::LoadSettings(wd.filePath("torvane.ini"), testsupport::AllSettings()));
        SimFixture f(isNew ? Generation::New : Generation::Old, SimFixture::DemoScenarioPath());
        QVERIFY2(f.ok(), qPrintable(f.error()));
        SetCurrentSelection(SettingsFor(f.portName()), f.portName());

        ServiceWidget page;
        page.InitPage();
        Rig rig;
        QVERIFY(rig.Connect(kind, page));
        QTRY_COMPARE_WITH_TIMEOUT(rig.connected, 1, Wait);
        page.SetDongle(&rig.facade);
        page.EnterPage();

        // The units at the host's intervals, all running.
        const QStringList units = {"InitialRDBMSHealth 430 1",        "InitialRDBMSDisCharge 460 1",
                                   "ReadFWVersion 490 1",             "InitialRDSerialNumberLOW 520 1",
                                   "InitialRDSerialNumberHIGH 550 1", "InitialRDDisplayVersion 580 1",
                                   "InitialRDDisplaySerial 610 1"};
        QTRY_COMPARE_WITH_TIMEOUT(rig.Units(), units, Wait);
        // Each unit re-sends: the state-of-health read goes out again and again.
        QTRY_VERIFY_WITH_TIMEOUT(ReceivedFor(f, 0x290) >= 3, Wait);

        InnerServiceNormal *normal = page.NormalPage();
        const QList<QPair<const char *, QString>> filled = {
            {"line_motorSN", "QV48C001/23110457"},
            {"line_motorFW", "01.02.03.15"},
            {"line_motorProduction", "2024/03/15"},
            {"line_batteryFW", "01.02.03.1C"},
            {"line_batterySN", "12345678"},
            {"line_batteryProduction", "2023/11/4"},
            {"line_batterySOC", "85.5%"},
            {"line_batteryCycle", "123"},
            {"line_batterySOH", "96%"},
            {"line_motorSpeed", "25.3 km/h"},
            {"line_motorTrip", "12.3 km"},
            {"line_motorODO", "1234 km"},
            {"label_assistance", "3"},
            {"line_errorNumber", "#8,/#B5,"},
        };
        for (const auto &field : filled)
            QTRY_COMPARE_WITH_TIMEOUT(Text(normal, field.first), field.second, Wait);
        QVERIFY(Text(normal, "text_errorInfo").contains("Error Diagnosis: T.S Under Limit"));
        QVERIFY(Text(normal, "text_errorInfo").contains("Error Diagnosis: Discharge Over temperature"));

        // A live value shows once its box is set; the live-value timer polls it.
        QCOMPARE(Text(normal, "line_power"), QString());
        Child<QCheckBox>(normal, "check_power")->setChecked(true);
        QTRY_COMPARE_WITH_TIMEOUT(Text(normal, "line_power"), QString("250 Watt"), Wait);
        QCOMPARE(Text(normal, "line_motorT"), QString());

        // Both adapters pass on the system version; the old one none of the display's answers.
        QTRY_COMPARE_WITH_TIMEOUT(Text(normal, "line_systemversion"), QString("R48V/2403"), Wait);
        QCOMPARE(Text(normal, "line_hmiSerial"), isNew ? QString("A1B2C3D4") : QString());

        page.LeavePage();
        QTRY_COMPARE_WITH_TIMEOUT(rig.Units().filter(" 1").size(), 0, Wait);
    }

    // With dual control the second controller and the extension battery fill the dual page.
    void dualControl()
    {
        testsupport::TempWorkDir wd;
        QVERIFY(testsupport::LoadSettings(wd.filePath("torvane.ini"), testsupport::AllSettings()));
        QVERIFY(wd.write(OptionsFile::FileName, OptionsWith(true, true)));
        SimFixture f(Generation::New, SimFixture::DemoScenarioPath());
        QVERIFY2(f.ok(), qPrintable(f.error()));
        SetCurrentSelection(SettingsFor(f.portName()), f.portName());

        ServiceWidget page;
        page.InitPage();
        Rig rig;
        QVERIFY(rig.Connect(ManageProtocal::NewAdapter, page));
        QTRY_COMPARE_WITH_TIMEOUT(rig.connected, 1, Wait);
        page.SetDongle(&rig.facade);
        page.EnterPage();
        QTRY_COMPARE_WITH_TIMEOUT(rig.Units().size(), 14, Wait);

        InnerServiceBravik *dual = page.DualPage();
        QVERIFY(dual);
        const QList<QPair<const char *, QString>> filled = {
            {"line_motorSN", "QV48C002/23110458"},
            {"line_batterySN", "12345679"},
            {"line_batterySOC", "75%"},
        };
        for (const auto &field : filled)
            QTRY_COMPARE_WITH_TIMEOUT(Text(dual, field.first), field.second, Wait);
        QTRY_COMPARE_WITH_TIMEOUT(Text(page.NormalPage(), "line_motorSN"), QString("QV48C001/23110457"), Wait);
        page.LeavePage();
        QTRY_COMPARE_WITH_TIMEOUT(rig.Units().filter(" 1").size(), 0, Wait);
    }
};

QTEST_MAIN(TestServiceSim)
#include "tst_servicesim.moc"
