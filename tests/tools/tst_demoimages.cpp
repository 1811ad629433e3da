// The demo images run.sh makes for the simulated bike: for each kind the bike takes, the image
// loads through the update page's loader with the version the page shows, fits the erase and
// version checks, and a whole update with it passes on the demo bike through the program, as a
// newcomer following the README would run it. So the images cannot rot unseen when the page's
// rules or the demo bike change.
#include "DemoImages.h"
#include "FirmwareImage.h"
#include "Globals.h"
#include "RawTarget.h"
#include "UpdateSimSupport.h"
#include "UpdateTables.h"

#include <QLineEdit>
#include <QtTest>

using sim::Generation;

namespace {
// The kinds run.sh offers a transfer target for, by adapter generation, that have a demo image (the
// old adapter cannot carry its own update: tst_updatefaults).
const QList<int> NewAdapterKinds = {UpdateMotorController, UpdateBattery, UpdateDongle, UpdateBle, UpdateDisplay,
                                    UpdateSecondBattery};
const QList<int> OldAdapterKinds = {UpdateMotorController, UpdateBattery, UpdateBle};

DemoImages::Bike DemoBike(Generation generation)
{
    DemoImages::Bike bike;
    QString error;
    if (!DemoImages::BikeOf(testsupport::SimFixture::DemoScenarioPath(), generation == Generation::New, &bike, &error))
        qWarning().noquote() << error;
    return bike;
}
} // namespace

class TestDemoImages : public QObject
{
    Q_OBJECT

    static void kindRows(const QList<int> &kinds)
    {
        QTest::addColumn<int>("kind");
        for (int kind : kinds)
            QTest::newRow(UpdateTables::Kind(kind).radio) << kind;
    }

    void update(Generation generation)
    {
        QFETCH(int, kind);
        const std::optional<DemoImages::Image> image = DemoImages::Make(kind, DemoBike(generation));
        QVERIFY(image);
        updatesim::Bench b;
        // The extension battery's radio shows only with the hidden option "Dual BMS".
        QVERIFY(b.Build(generation, kind == UpdateSecondBattery ? QList<int>{OptionsFile::DualBms} : QList<int>{}));
        QVERIFY(b.Connect());
        b.Choose(UpdateTables::Kind(kind).radio);
        QCOMPARE(UpdateTargetKind.load(), kind);
        auto target = std::make_shared<sim::RawTarget>(generation, kind);
        target->SetExpectedImage(image->plain);
        b.f->sim().AddTransferTarget(target);

        const QByteArray file = image->encrypted ? updatesim::Encrypted(image->plain) : image->plain;
        QVERIFY(!file.isEmpty());
        QVERIFY(b.Load(image->fileName, file));
        QCOMPARE(b.Get<QLineEdit>("fileVersionLineEdit")->text(), image->version);
        b.Start();
        const bool ended = b.WaitEnd();
        if (!ended || b.boxes.Texts() != QStringList{updatesim::SuccessBox})
            b.f->PrintCapture();
        QVERIFY2(ended, qPrintable(b.Log()));
        QCOMPARE(b.boxes.Texts(), QStringList{updatesim::SuccessBox});
        QVERIFY(target->Passed());
        QCOMPARE(target->Image().left(image->plain.size()), image->plain);
    }

private slots:
    void init() { ResetProcessValues(); }
    void cleanup() { Seams::ResetAll(); }

    // Each image loads through the page's loader into itself with an 11-character version, fits the
    // erase parameter's layouts and the version comparison; the controller's and the BLE module's
    // are encrypted because the demo controller answers the G1G2 question.
    void loadsForItsKind_data()
    {
        QTest::addColumn<bool>("newAdapter");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("fileName");
        for (bool newAdapter : {true, false}) {
            const QString g = newAdapter ? "new adapter, " : "old adapter, ";
            const QStringList names = {"motor-controller.m2_bin", "battery.bms_bin", "extension-battery.bms_bin",
                                       "adapter.dg_bin", "ble.m2_bin", "display.dp_bin", "other.or_bin",
                                       "q4q.q4q_bin", "old-battery.bms_bin"};
            const QVector<int> kinds = DemoImages::Kinds();
            QCOMPARE(kinds.size(), names.size());
            for (int i = 0; i < kinds.size(); ++i)
                QTest::newRow(qPrintable(g + names[i])) << newAdapter << kinds[i] << names[i];
        }
    }
    void loadsForItsKind()
    {
        QFETCH(bool, newAdapter);
        QFETCH(int, kind);
        QFETCH(QString, fileName);
        testsupport::TempWorkDir wd;
        const QString ini = wd.filePath("torvane.ini");
        QVERIFY(testsupport::LoadSettings(ini, testsupport::Installation(1)) && testsupport::WriteKeyPair(ini));
        const DemoImages::Bike bike = DemoBike(newAdapter ? Generation::New : Generation::Old);
        QVERIFY(bike.generationR); // the demo controller, behind either adapter
        QVERIFY(bike.answersG1G2);
        const std::optional<DemoImages::Image> image = DemoImages::Make(kind, bike);
        if (kind == UpdateDongle && !newAdapter) {
            QVERIFY(!image); // the old adapter cannot read its own main code, so it is never updated
            return;
        }
        QVERIFY(image);
        QCOMPARE(image->fileName, fileName);
        const QByteArray file = image->encrypted ? updatesim::Encrypted(image->plain) : image->plain;
        QVERIFY(!file.isEmpty());
        QString error;
        QVERIFY2(DemoImages::Check(*image, file, bike, wd.filePath("keys/private.pem"), &error), qPrintable(error));
        QVERIFY(!image->version.isEmpty());
        // Nothing in an image is a real firmware: a checked image that was changed is refused.
        DemoImages::Image other = *image;
        other.version = "99.99.99.99";
        QVERIFY(!DemoImages::Check(other, file, bike, wd.filePath("keys/private.pem"), &error));
    }

    void updatesOnTheNewAdapter_data() { kindRows(NewAdapterKinds); }
    void updatesOnTheNewAdapter() { update(Generation::New); }
    void updatesOnTheOldAdapter_data() { kindRows(OldAdapterKinds); }
    void updatesOnTheOldAdapter() { update(Generation::Old); }
};

QTEST_MAIN(TestDemoImages)
#include "tst_demoimages.moc"
