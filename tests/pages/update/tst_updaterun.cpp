// An update run on the page, step by step, against answers the test plays the router's part for:
// what each step sends, which answers count (only those the waiting step asked for), the limits of
// every wait, the refusals before anything is sent, the locked controls, the finish and its
// failures, the progress arithmetic and the adapter's own messages.
#include "AlgorithmEncDec.h"
#include "BaseDongle.h"
#include "DialogScripts.h"
#include "FirmwareImage.h"
#include "Globals.h"
#include "InstallationFile.h"
#include "OptionsFile.h"
#include "PacedSender.h"
#include "ReplyRecord.h"
#include "TempWorkDir.h"
#include "UpdateWidget.h"

#include <QElapsedTimer>
#include <QGroupBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QtTest>

using testsupport::BoxRecorder;
using testsupport::FileDialogScript;
using testsupport::TempWorkDir;

namespace {

class Facade : public BaseDongle
{
public:
    QString name = QStringLiteral("New Dongle");
    QString GetProtocalName() const override { return name; }
};

QByteArray hex(const char *text) { return QByteArray::fromHex(QByteArray(text).replace(' ', "")); }

// An image of n bytes with the version text bytes at the offset its rule reads.
QByteArray image(int n, int versionAt = -1, const QByteArray &version = "01020315")
{
    QByteArray b(n, '\0');
    for (int i = 0; i < n; ++i)
        b[i] = char(i * 7 + 3);
    if (versionAt >= 0)
        b.replace(versionAt, 8, version);
    return b;
}

// The new adapter's transfer record (identifier 00 00 00 xx) and the old adapter's (xx 00 00 00).
QByteArray newRecord(quint8 id, const QByteArray &data = QByteArray(8, '\0')) { return ReplyRecord::Make(quint32(id), data); }
QByteArray oldRecord(quint8 id, const QByteArray &data = QByteArray(8, '\0'))
{
    return QByteArray(1, char(id)) + QByteArray(3, '\0') + data;
}

UpdateTables::RunTimes shortTimes()
{
    UpdateTables::RunTimes t;
    // Long enough for a test to act on a step before its limit, short enough to wait out.
    t.probe = 40;
    t.g1g2 = 400;
    t.version = 400;
    t.watch = 400;
    t.transferWatch = 600;
    t.wakePause = 0;
    t.mainCodePause = 0;
    t.ispFinishPause = 0;
    t.resendErasePause = 0;
    return t;
}

// The page as the page stack makes it, with the facade, short step times and a record of what it
// sends: "Name" for a command, "Name:hex" with a parameter, "reconnect:Name:hex", "image:<bytes>",
// "velk:<size bytes>:<bytes>".
struct Page {
    TempWorkDir wd;
    Facade facade;
    UpdateWidget w;
    QStringList sent;
    QList<QByteArray> images;
    int transferEnds = 0;   // PostEndTransfer: the router told to drop the run
    BoxRecorder boxes;

    explicit Page(const QList<int> &flags = {})
    {
        if (!flags.isEmpty()) {
            OptionsFile::Flags f{};
            for (int i : flags)
                f[i] = true;
            OptionsFile::Write(f);
        }
        w.SetDongle(&facade);
        w.InitPage();
        w.SetRunTimes(shortTimes());
        // Laid out and shown, so that a click lands on a radio's label as it would.
        w.resize(1400, 800);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QObject::connect(&w, &BaseContentWidgets::PostWriteWithStr, [this](QString n) { sent << n; });
        QObject::connect(&w, &BaseContentWidgets::PostWriteWithStrOneParam,
                         [this](QString n, QByteArray p) { sent << n + ":" + p.toHex().toUpper(); });
        QObject::connect(&w, &BaseContentWidgets::PostReConnectWithDongle,
                         [this](QString n, QByteArray p) { sent << "reconnect:" + n + ":" + p.toHex().toUpper(); });
        QObject::connect(&w, &UpdateWidget::PostUpdateByte, [this](QByteArray b) {
            sent << QStringLiteral("image:%1").arg(b.size());
            images << b;
        });
        QObject::connect(&w, &UpdateWidget::PostEndTransfer, [this] { ++transferEnds; });
        QObject::connect(&w, &UpdateWidget::PostUpdateVelkByte, [this](QByteArray s, QByteArray b) {
            sent << QStringLiteral("velk:%1:%2").arg(QString::fromLatin1(s.toHex().toUpper())).arg(b.size());
            images << b;
        });
    }
    template <typename T = QWidget> T *get(const char *name) const { return w.findChild<T *>(QLatin1String(name)); }
    // A click on the radio's indicator (a laid-out radio is wider than what takes clicks).
    void choose(const char *radio) const
    {
        QWidget *r = get(radio);
        QTest::mouseClick(r, Qt::LeftButton, Qt::NoModifier, QPoint(6, r->height() / 2));
    }
    void load(const QString &name, const QByteArray &content)
    {
        QVERIFY(wd.write(name, content));
        FileDialogScript dialogs({wd.filePath(name)});
        QTest::mousePress(get("fileLine"), Qt::LeftButton);
    }
    void start() const { QTest::mouseClick(get("StartUpdateBtn"), Qt::LeftButton); }
    void answer(quint32 id, const QByteArray &data) { w.GetResoveByte(ReplyRecord::Make(id, data)); }
    QString log() const { return get<QTextEdit>("functionInfoText")->toPlainText(); }
    QProgressBar *bar() const { return get<QProgressBar>("progressBar"); }
    bool locked() const
    {
        return !get("StartUpdateBtn")->isEnabled() && !get("ReadFWBtn")->isEnabled() && !get("groupBox")->isEnabled()
            && !get("fileLine")->isEnabled();
    }
    bool free() const
    {
        return get("StartUpdateBtn")->isEnabled() && get("ReadFWBtn")->isEnabled() && get("groupBox")->isEnabled()
            && get("fileLine")->isEnabled() && !w.RunActive();
    }
    // Takes what was sent so far.
    QStringList take()
    {
        const QStringList s = sent;
        sent.clear();
        return s;
    }
};

const QString successBox = QStringLiteral("Update is successful and will reconnected");

} // namespace

class TestUpdateRun : public QObject
{
    Q_OBJECT
    QTemporaryDir installation;
    QString ini;

    void loadSettings(const QStringList &lines) { QVERIFY(testsupport::LoadSettings(ini, lines)); }

private slots:
    void initTestCase()
    {
        ini = installation.filePath("torvane.ini");
        QVERIFY(testsupport::WriteKeyPair(ini));
    }
    void init()
    {
        ResetProcessValues();
        loadSettings(testsupport::AllSettings());
        Seams::SetPauseFunction([](int) {});
    }
    void cleanup() { Seams::ResetAll(); }

    // A start that cannot succeed is refused with a message, and nothing is sent.
    void startRefusals_data()
    {
        QTest::addColumn<QList<int>>("flags");
        QTest::addColumn<QString>("radio");
        QTest::addColumn<QString>("file");   // "": none chosen
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("without");
        QTest::addColumn<QString>("adapter");
        QTest::addColumn<QString>("message");
        const QList<int> none;
        QTest::newRow("no file") << none << "MCURadio" << "" << QByteArray() << "" << "New Dongle" << "File path is empty!";
        QTest::newRow("an empty file") << none << "BMSRadio" << "empty.bin" << QByteArray() << "" << "New Dongle" << "holds no image";
        QTest::newRow("controller image of no layout") << none << "MCURadio" << "c.bin" << image(1000, 992) << "" << "New Dongle"
                                                       << "File length doesn't match";
        QTest::newRow("BLE image of no layout") << none << "BLERadio" << "b.bin" << image(50000, 49992) << "" << "New Dongle"
                                                << "File length doesn't match";
        QTest::newRow("display image too large") << QList<int>{3} << "velkRadio" << "d.bin" << image(65536 * 6 + 1) << ""
                                                 << "New Dongle" << "File length doesn't match";
        QTest::newRow("no maker tag") << none << "BMSRadio" << "p.bin" << image(100) << "maker_tag" << "New Dongle" << "guards/maker_tag";
        QTest::newRow("ISP without maker tag") << QList<int>{0} << "ispRadio" << "k.bin" << image(100) << "maker_tag" << "New Dongle"
                                               << "guards/maker_tag";
        QTest::newRow("display without its start marker") << QList<int>{3} << "velkRadio" << "d.bin" << image(100) << "display_start"
                                                          << "New Dongle" << "guards/display_start";
        QTest::newRow("old adapter, Q4Q") << none << "Q4QRadio" << "q.bin" << image(100) << "" << "Old Dongle"
                                          << "The old adapter cannot update this device (Q4Q)";
        QTest::newRow("old adapter, second battery") << QList<int>{6} << "BMS2Radio" << "s.bin" << image(100) << "" << "Old Dongle"
                                                     << "(BMS(Extensioner))";
        QTest::newRow("old adapter, ISP") << QList<int>{0} << "ispZell47Radio" << "k.bin" << image(100) << "" << "Old Dongle"
                                          << "(ISP (K47))";
        QTest::newRow("old adapter, Velk") << QList<int>{3} << "velkRadio" << "v.bin" << image(100) << "" << "Old Dongle" << "(Velk)";
    }
    void startRefusals()
    {
        QFETCH(QList<int>, flags);
        QFETCH(QString, radio);
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QFETCH(QString, without);
        QFETCH(QString, adapter);
        QFETCH(QString, message);
        Page p(flags);
        p.facade.name = adapter;
        p.choose(radio.toLatin1());
        if (!file.isEmpty())
            p.load(file, content);
        if (!without.isEmpty())
            loadSettings(testsupport::SettingsWithout(without));
        p.start();
        QCOMPARE(p.boxes.boxes.size(), 1);
        QCOMPARE(p.boxes.boxes.at(0).title, QString("Error"));
        QVERIFY2(p.boxes.boxes.at(0).text.contains(message), qPrintable(p.boxes.boxes.at(0).text));
        QCOMPARE(p.sent, QStringList());
        QVERIFY(p.free());
        QVERIFY(!UpdatePageReplyPending);
    }

    // A raw run from Start to the finish: the steps' commands in order, the hand-over before the
    // erase, the erase parameter, the success and the reconnect.
    void batteryRun()
    {
        Page p;
        p.choose("BMSRadio");
        const QByteArray bytes = image(1003);
        p.load("pack.bms_bin", bytes);
        p.start();
        QVERIFY(p.locked());
        // Set only when the page's own G1G2 question goes out, which a battery run never asks.
        QVERIFY(!UpdatePageReplyPending);
        QCOMPARE(p.take(), QStringList{"Initial10FByte"});
        // No probe answer: after the probe's time the wake-up, then straight to the transfer.
        QTRY_COMPARE(p.sent, (QStringList{"InitialMCWakeup", "image:1008", "reconnect:InitialEraserByte:450000000001"}));
        p.take();
        QCOMPARE(p.images.at(0), bytes + QByteArray(5, '\0'));
        QVERIFY(!UpdatePageReplyPending);   // no G1G2 question: the next answer is the basic-settings page's
        QVERIFY(p.log().contains("====Erase===="));
        QCOMPARE(p.bar()->maximum(), 1008);

        p.w.GetResoveByte(newRecord(0x46));   // erased: the first frame is asked for
        QVERIFY(p.log().contains("====Eraser Complete===="));
        QVERIFY(p.log().contains("====Start Update===="));
        QVERIFY(p.locked());
        for (int i = 0; i < 16; ++i) {
            p.w.GetResoveByte(newRecord(0x48));
            p.w.GetUpdateDataByteToView(false);
        }
        p.w.GetUpdateDataByteToView(true);
        QCOMPARE(p.bar()->value(), 1008);
        QVERIFY(p.log().contains("====Finish===="));
        p.w.GetUpdateFinishState(QByteArray(8, '\0'));
        p.w.GetResoveByte(newRecord(0x4A));
        QVERIFY(p.log().contains("====UPDATE PASS===="));
        QVERIFY(p.log().contains("====Success===="));
        QCOMPARE(p.boxes.Texts(), QStringList{successBox});
        QCOMPARE(p.boxes.boxes.at(0).title, QString("Update"));
        QCOMPARE(p.take(), QStringList{"reconnect::"});
        QVERIFY(p.free());
    }

    // A file chosen while a run waits for its probe (not through the locked file line) changes
    // nothing: the run hands over the image it started with.
    void loadDuringRunIgnored()
    {
        Page p;
        p.choose("BMSRadio");
        const QByteArray bytes = image(1003);
        p.load("pack.bms_bin", bytes);
        const QByteArray loaded = p.w.LoadedImage();
        p.start();
        QCOMPARE(p.take(), QStringList{"Initial10FByte"});
        QVERIFY(p.wd.write("empty.bms_bin", QByteArray()));
        {
            FileDialogScript dialogs({p.wd.filePath("empty.bms_bin")});
            p.w.SelectAndLoadFile(QStringLiteral("*"));
        }
        QCOMPARE(p.w.LoadedImage(), loaded);
        QVERIFY(p.boxes.boxes.isEmpty());
        QTRY_VERIFY(p.sent.contains("image:1008"));
        QCOMPARE(p.images.at(0), bytes + QByteArray(5, '\0'));
    }

    // The controller: probe answered (generation R), G1G2 answered, version read, checked, erased.
    void controllerRun()
    {
        Page p;
        QByteArray plain = image(40961, 40936);
        AlgorithmEncDec rsa;
        QByteArray encrypted;
        QVERIFY(rsa.LoadPublicKey() && rsa.EncryptImage(plain, &encrypted));
        p.load("motor.m2_bin", encrypted);
        QCOMPARE(p.get<QLineEdit>("fileVersionLineEdit")->text(), QString("01.02.03.15"));
        p.start();
        QCOMPARE(p.take(), QStringList{"Initial10FByte"});
        p.answer(0x10F, "R48V2403");
        QVERIFY(ControllerGenerationR);
        QCOMPARE(p.take(), (QStringList{"InitialMCWakeup", "InitialAskG1G2"}));
        p.answer(0x201, "G1G2");
        QCOMPARE(p.take(), (QStringList{"InitialMCWakeup", "ReadFWVersion"}));
        p.answer(0x110, "01020315");
        // layout 0x20 (40 KiB, generation R), hardware type "01", client number "1"
        QCOMPARE(p.take(), (QStringList{"image:40961", "reconnect:InitialEraserByte:052030313100"}));
        QCOMPARE(p.images.at(0), plain);
        p.w.GetResoveByte(newRecord(0x06));
        p.w.GetResoveByte(newRecord(0x0A));
        QCOMPARE(p.boxes.Texts(), QStringList{successBox});
    }

    void adapterRun()
    {
        Page p;
        p.choose("DongleRadio");
        const QByteArray bytes = image(5000, 192, "02010007");
        p.load("switch.dg_bin", bytes);
        p.start();
        QCOMPARE(p.take(), QStringList{"Initial10FByte"});
        // The adapter's main code is read without the second-controller suffix, and has a limit.
        QTRY_COMPARE(p.sent, (QStringList{"InitialMCWakeup", "InitialRDMainCodeVersion"}));
        p.take();
        p.w.GetDongleFWByte(QByteArray("02010005"));
        const QByteArray adapterImage = FirmwareImage::AdapterImage(bytes);
        QCOMPARE(p.take(), (QStringList{"InitialMCWakeup", "image:32768", "reconnect:InitialEraserByte:252030323002"}));
        QCOMPARE(p.images.at(0), adapterImage);
        p.w.GetResoveByte(newRecord(0x06));
        p.w.GetResoveByte(newRecord(0x0A));
        QCOMPARE(p.boxes.Texts(), QStringList{successBox});
    }

    void adapterOfAnotherFamily()
    {
        Page p;
        p.choose("DongleRadio");
        p.load("switch.dg_bin", image(5000, 4288, "UN010203"));
        p.start();
        QTRY_VERIFY(p.sent.contains("InitialRDMainCodeVersion"));
        p.w.GetDongleFWByte(QByteArray("02010005"));
        QCOMPARE(p.boxes.Texts(), QStringList{"Main code version not match!"});
        QVERIFY(p.free());
        QVERIFY(!p.sent.contains("image:32768"));
    }

    void displayRuns()
    {
        Page p;
        p.choose("DisplayRadio");
        p.load("hmi.dp_bin", image(100));
        p.start();
        QTRY_COMPARE(p.sent, (QStringList{"Initial10FByte", "InitialMCWakeup", "image:104", "reconnect:InitialEraserByte:750000000000"}));
        p.w.GetResoveByte(newRecord(0x76));
        p.w.GetResoveByte(newRecord(0x7A));
        QCOMPARE(p.boxes.Texts(), QStringList{successBox});
    }

    // The Velk display: the wake-ups, the G1G2 question answered or not, the image with its size.
    void velkRun()
    {
        Page p({3});
        p.choose("velkRadio");
        p.load("hmi.bin", image(13));
        p.start();
        QTRY_COMPARE(p.sent,
                     (QStringList{"Initial10FByte", "InitialMCWakeup", "InitialVelkWackup", "InitialAskG1G2", "velk:0D00000000000000:13"}));
        QVERIFY(!UpdatePageReplyPending);
        p.w.GetVelkUpdateToView("Start", hex("00010000"));
        QCOMPARE(p.bar()->maximum(), 65536);
        QCOMPARE(p.bar()->value(), 0);
        p.w.GetVelkUpdateToView("Waiting", QByteArray(20, '\0'));
        p.w.GetVelkUpdateToView("Erasing", QByteArray());
        for (int i = 0; i < 120; ++i)
            p.w.GetVelkUpdateToView("Chunk", hex("5802"));
        QCOMPARE(p.bar()->value(), 65400);
        QVERIFY(p.locked());
        p.w.GetVelkUpdateToView("Updated", QByteArray());
        p.w.GetVelkUpdateToView("EXIT", QByteArray());
        QCOMPARE(p.bar()->value(), 65536);
        QCOMPARE(p.log(), QString("Start\nWaiting\nErasing\nUpdating...\nUpdated\nEXIT"));
        QVERIFY(p.boxes.boxes.isEmpty());
        QVERIFY(p.free());
    }

    // In-system programming: the image with its length; the router's end is the page's.
    void ispRun_data()
    {
        QTest::addColumn<QString>("radio");
        QTest::addColumn<int>("flag");
        QTest::addColumn<QString>("title");
        QTest::newRow("K9") << "ispRadio" << 0 << "====Start update ISP====";
        QTest::newRow("ISP 2") << "ispDravoRadio" << 1 << "====Start update ISP(Dravo)====";
        QTest::newRow("pask") << "paskRadio" << 4 << "====Start update ISP====";
    }
    void ispRun()
    {
        QFETCH(QString, radio);
        QFETCH(int, flag);
        QFETCH(QString, title);
        Page p({flag});
        p.choose(radio.toLatin1());
        const QByteArray bytes = image(300);
        p.load("isp.bin", bytes);
        p.start();
        QTRY_COMPARE(p.sent, (QStringList{"Initial10FByte", "InitialMCWakeup", "image:304"}));
        QCOMPARE(p.images.at(0), bytes + hex("2C010000"));
        QCOMPARE(p.log(), title + "\n====Erase file====");
        QCOMPARE(p.bar()->maximum(), 300);
        p.w.GetUpdateDataByteToView(false);
        QCOMPARE(p.bar()->value(), 18);
        p.w.GetUpdateDataByteToView(true);
        QCOMPARE(p.bar()->value(), 300);
        QVERIFY(p.log().endsWith("====Finish===="));
        QVERIFY(p.free());
        QVERIFY(p.boxes.boxes.isEmpty());
    }

    // Answers count only while the step that asked for them waits.
    void lateAndForeignAnswers()
    {
        Page p;
        QByteArray encrypted;
        AlgorithmEncDec rsa;
        // 30000 bytes: a layout of the generation the unanswered probe leaves.
        QVERIFY(rsa.LoadPublicKey() && rsa.EncryptImage(image(30000, 29992), &encrypted));
        p.load("motor.m2_bin", encrypted);
        p.start();
        // The probe times out; its late answer does not set the generation or wake anything twice.
        QTRY_VERIFY(p.sent.contains("InitialAskG1G2"));
        p.answer(0x10F, "R48V2403");
        QVERIFY(!ControllerGenerationR);
        QCOMPARE(p.sent.count("InitialMCWakeup"), 1);
        // A version answer before the version is asked for, and the version answer of another device.
        p.answer(0x110, "01020315");
        p.answer(0x2A0, "01020315");
        QCOMPARE(p.sent.count("ReadFWVersion"), 0);
        p.answer(0x201, "G1G2");
        QCOMPARE(p.take().mid(3), (QStringList{"InitialMCWakeup", "ReadFWVersion"}));
        p.answer(0x280, "01020315");   // the battery, not the controller
        p.answer(0x301, "01020315");   // the display
        QCOMPARE(p.sent, QStringList());
        p.answer(0x1110, "01020315");   // the second controller's twin is the controller's
        QCOMPARE(p.sent.size(), 2);
        // Answers to steps that are over change nothing.
        p.answer(0x201, "G1G2");
        p.answer(0x110, "01020315");
        QCOMPARE(p.sent.size(), 2);
    }

    // After a G1G2 time-out the pending flag is cleared, and the late answer moves nothing.
    void g1g2TimeOut_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("goesOn");
        QTest::newRow("encrypted image: refused") << "motor.m2_bin" << false;
        QTest::newRow("plain image: goes on") << "motor.bin" << true;
    }
    void g1g2TimeOut()
    {
        QFETCH(QString, file);
        QFETCH(bool, goesOn);
        Page p;
        QByteArray content = image(40961, 40936);
        if (file.endsWith("m2_bin")) {
            AlgorithmEncDec rsa;
            QByteArray plain = content;
            QVERIFY(rsa.LoadPublicKey() && rsa.EncryptImage(plain, &content));
        }
        p.load(file, content);
        p.start();
        p.answer(0x10F, "R48V2403");
        QVERIFY(UpdatePageReplyPending);
        QTRY_VERIFY(!UpdatePageReplyPending);
        if (goesOn) {
            QCOMPARE(p.take(), (QStringList{"Initial10FByte", "InitialMCWakeup", "InitialAskG1G2", "InitialMCWakeup", "ReadFWVersion"}));
            QVERIFY(p.boxes.boxes.isEmpty());
        } else {
            QCOMPARE(p.boxes.Titles(), QStringList{"Warning"});
            QCOMPARE(p.boxes.Texts(), QStringList{"Controller version does not match"});
            QVERIFY(p.free());
        }
        p.take();
        p.answer(0x201, "G1G2");
        QCOMPARE(p.sent, QStringList());
        QCOMPARE(p.boxes.boxes.size(), goesOn ? 0 : 1);
    }

    void controllerTakesOnlyEncryptedImagesWhenItAnswersG1G2()
    {
        Page p;
        p.load("motor.mc_bin", image(40960, 40952));
        p.start();
        p.answer(0x10F, "R48V2403");
        p.answer(0x201, "G1G2");
        QCOMPARE(p.boxes.Texts(), QStringList{"Controller version does not match"});
        QVERIFY(p.free());
    }

    // Every wait has a limit, and each says what it waited for.
    void timeOuts_data()
    {
        QTest::addColumn<QList<int>>("flags");
        QTest::addColumn<QString>("radio");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("eraseAnswered");
        QTest::addColumn<QString>("message");
        const QList<int> none;
        QTest::newRow("no controller version") << none << "Q4QRadio" << "q.bin" << image(100) << false << "Can't load FW version";
        QTest::newRow("the adapter's main code never comes") << none << "DongleRadio" << "s.dg_bin" << image(300) << false
                                                             << "Can't load FW version";
        QTest::newRow("no erase answer, display") << none << "DisplayRadio" << "d.bin" << image(100) << false << "Display Update error";
        QTest::newRow("no erase answer, battery") << none << "BMSRadio" << "b.bin" << image(100) << false << "Battery Update error";
        QTest::newRow("transfer stalls, other node") << none << "OtherRadio" << "o.bin" << image(100) << true << "Other Update error";
        QTest::newRow("ISP stalls") << QList<int>{0} << "ispZell47Radio" << "k.bin" << image(100) << false << "MCU Update error";
        QTest::newRow("display update stalls") << QList<int>{3} << "velkRadio" << "v.bin" << image(100) << false
                                               << "Display Update error";
    }
    void timeOuts()
    {
        QFETCH(QList<int>, flags);
        QFETCH(QString, radio);
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QFETCH(bool, eraseAnswered);
        QFETCH(QString, message);
        Page p(flags);
        p.choose(radio.toLatin1());
        p.load(file, content);
        p.start();
        if (eraseAnswered) {
            QTRY_VERIFY(p.sent.contains("reconnect:InitialEraserByte:850000000000"));
            p.w.GetResoveByte(newRecord(0x86));
        }
        QTRY_COMPARE_WITH_TIMEOUT(p.boxes.boxes.size(), 1, 5000);
        QCOMPARE(p.boxes.boxes.at(0).title, QString("Error"));
        QCOMPARE(p.boxes.boxes.at(0).text, message);
        QVERIFY(p.free());
        QVERIFY(!p.log().contains("====Success===="));
    }

    // A sign of life of the transfer keeps the watch from firing.
    void signsOfLifeKeepTheWatch()
    {
        Page p;
        p.choose("BMSRadio");
        p.load("b.bin", image(100));
        p.start();
        QTRY_VERIFY(p.sent.contains("reconnect:InitialEraserByte:450000000001"));
        p.w.GetResoveByte(newRecord(0x46));
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 500) {
            p.w.GetResoveByte(newRecord(0x48));
            QTest::qWait(30);
        }
        QVERIFY(p.boxes.boxes.isEmpty());
        QVERIFY(p.w.RunActive());
        QTRY_COMPARE(p.boxes.Texts(), QStringList{"Battery Update error"});
    }

    // Failures reported by the router or the device end the run with the error text, never the
    // success text.
    void failures_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("log");
        QTest::addColumn<bool>("reconnect");
        QTest::newRow("the target's verdict: fail") << "state 0001000000000000, finish 0001000000000000" << "====Error====" << true;
        QTest::newRow("finish data not all zero") << "finish 0000000000000001" << "====Error====" << true;
        QTest::newRow("the router gave up (no answer)") << "state 84FF000020000000, failed" << "====UPDATE NG====" << false;
        QTest::newRow("eraser error") << "erase 0001000000000000" << "====Erase====" << false;
    }
    void failures()
    {
        QFETCH(QString, script);
        QFETCH(QString, log);
        QFETCH(bool, reconnect);
        Page p;
        p.choose("OtherRadio");
        p.load("o.bin", image(100));
        p.start();
        QTRY_VERIFY(p.sent.contains("reconnect:InitialEraserByte:850000000000"));
        p.take();
        if (!script.startsWith("erase"))
            p.w.GetResoveByte(newRecord(0x86));
        for (const QString &step : script.split(", ")) {
            const QStringList parts = step.split(' ');
            const QByteArray data = QByteArray::fromHex(parts.value(1).toLatin1());
            if (parts.at(0) == "failed")
                p.w.GetTransferFailed(QStringLiteral("The target did not answer frame 2 of 13 in time; the update is stopped."));
            else if (parts.at(0) == "state")
                p.w.GetUpdateFinishState(data);
            else if (parts.at(0) == "finish")
                p.w.GetResoveByte(newRecord(0x8A, data));
            else
                p.w.GetResoveByte(newRecord(0x86, data));
        }
        QTRY_COMPARE(p.boxes.boxes.size(), 1);
        QCOMPARE(p.boxes.boxes.at(0).title, QString("Error"));
        QVERIFY2(p.boxes.boxes.at(0).text == "Other Update error" || p.boxes.boxes.at(0).text == "Eraser Error"
                     || p.boxes.boxes.at(0).text == "Other Update error: The target did not answer frame 2 of 13 in time; the update is stopped.",
                 qPrintable(p.boxes.boxes.at(0).text));
        QVERIFY(p.log().contains(log));
        QVERIFY(!p.log().contains("====Success===="));
        QCOMPARE(p.take(), reconnect ? QStringList{"reconnect::"} : QStringList());
        QVERIFY(p.free());
        // Nothing that comes later ends anything twice.
        p.w.GetResoveByte(newRecord(0x8A));
        p.w.GetUpdateFinishState(QByteArray(8, '\0'));
        QTest::qWait(20);
        QCOMPARE(p.boxes.boxes.size(), 1);
    }

    void ispAndDisplayFailures_data()
    {
        QTest::addColumn<int>("flag");
        QTest::addColumn<QString>("radio");
        QTest::addColumn<QString>("velkText");   // empty: the router's failure state instead
        QTest::newRow("SDO abort") << 0 << "ispRadio" << "";
        QTest::newRow("display: image refused") << 3 << "velkRadio" << "Image too large: 400000 bytes";
        QTest::newRow("display: no answer") << 3 << "velkRadio" << "The display did not answer in time (to report ready)";
        QTest::newRow("display: failure state") << 3 << "velkRadio" << "";
    }
    void ispAndDisplayFailures()
    {
        QFETCH(int, flag);
        QFETCH(QString, radio);
        QFETCH(QString, velkText);
        Page p({flag});
        p.choose(radio.toLatin1());
        p.load("x.bin", image(100));
        p.start();
        QTRY_VERIFY(!p.sent.isEmpty() && (p.sent.last().startsWith("image") || p.sent.last().startsWith("velk")));
        if (velkText.isEmpty())
            p.w.GetTransferFailed(QStringLiteral("Node 0x72 aborted an SDO request; the update is stopped."));
        else
            p.w.GetVelkUpdateToView(velkText, QByteArray());
        QCOMPARE(p.boxes.boxes.size(), 1);
        QVERIFY(p.boxes.boxes.at(0).text.startsWith(flag == 3 ? "Display Update error" : "MCU Update error"));
        QVERIFY(p.free());
        p.w.GetUpdateDataByteToView(true);
        p.w.GetVelkUpdateToView("EXIT", QByteArray());
        QVERIFY(!p.log().contains("====Finish===="));
        QVERIFY(!p.log().contains("EXIT"));
    }

    // Whatever ends a run ends it for the router too: the run's number goes, and the router is told
    // to drop what it holds, once per end. Every end but the success, once the erase has gone out,
    // leaves the page saying the device is half-written. The connection's end is told of by the
    // window with the other jobs it cut, not by a box of the page.
    void everyEndReachesTheRouter_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("box");   // empty: none
        QTest::addColumn<QString>("halfWritten");   // why, in the page's half-written line; empty: no line
        QTest::newRow("the erase watch") << "watch" << "Other Update error" << "(Other Update error)";
        QTest::newRow("the erase's error status") << "erase-error" << "Eraser Error" << "(Eraser Error)";
        QTest::newRow("the device's verdict") << "finish" << successBox << "";
        QTest::newRow("the router's failure") << "failed" << "Other Update error: The target did not answer frame 1 of 13 in time."
                                              << "(Other Update error: The target did not answer frame 1 of 13 in time)";
        QTest::newRow("the connection ended") << "lost" << "" << "(the connection to the adapter ended)";
        QTest::newRow("the page reset") << "reset" << "" << "(the page was reset)";
    }
    void everyEndReachesTheRouter()
    {
        QFETCH(QString, how);
        QFETCH(QString, box);
        QFETCH(QString, halfWritten);
        Page p;
        p.choose("OtherRadio");
        p.load("o.bin", image(100));
        p.start();
        const quint32 run = UpdateRunNumber;
        QVERIFY(run != 0);
        QTRY_VERIFY(p.sent.contains("reconnect:InitialEraserByte:850000000000"));
        QCOMPARE(p.transferEnds, 0);
        if (how == "watch") {
            QTRY_VERIFY(!p.w.RunActive());
        } else if (how == "erase-error") {
            p.w.GetResoveByte(newRecord(0x86, hex("0001000000000000")));
        } else if (how == "finish") {
            p.w.GetResoveByte(newRecord(0x86));
            p.w.GetResoveByte(newRecord(0x8A));
        } else if (how == "failed") {
            p.w.GetResoveByte(newRecord(0x86));
            p.w.GetTransferFailed(QStringLiteral("The target did not answer frame 1 of 13 in time."));
        } else if (how == "lost") {
            p.w.GetConnectionLost();
        } else {
            p.w.ResetPage();
        }
        QVERIFY(p.free());
        QCOMPARE(UpdateRunNumber.load(), 0u);
        QCOMPARE(p.transferEnds, 1);
        QCOMPARE(p.boxes.Texts(), box.isEmpty() ? QStringList() : QStringList{box});
        if (halfWritten.isEmpty())
            QCOMPARE(p.w.HalfWrittenText(), QString());
        else
            QCOMPARE(p.w.HalfWrittenText(),
                     "Other: the update stopped before its end " + halfWritten
                         + ". The device is left half-written and must be updated again before the bike is used.");
        // What the router or the port report afterwards belongs to no run.
        p.w.GetTransferFailed(QStringLiteral("late"));
        p.w.GetConnectionLost();
        QCOMPARE(p.boxes.boxes.size(), box.isEmpty() ? 0 : 1);
        // The next run has a number of its own.
        p.choose("OtherRadio");
        p.load("o.bin", image(100));
        p.start();
        QVERIFY(UpdateRunNumber != 0 && UpdateRunNumber != run);
    }

    // With "2nd" chosen nothing starts; a switch to "2nd" during a run leaves the run's commands
    // on the first controller.
    void secondController()
    {
        Page p;
        p.choose("BMSRadio");
        p.load("b.bin", image(100));
        BravikMode = true;
        p.start();
        QCOMPARE(p.boxes.boxes.size(), 1);
        QVERIFY2(p.boxes.boxes.at(0).text.contains("first controller only"), qPrintable(p.boxes.boxes.at(0).text));
        QCOMPARE(p.sent, QStringList());
        QVERIFY(p.free());
        QCOMPARE(UpdateRunNumber.load(), 0u);

        BravikMode = false;
        p.start();
        QCOMPARE(p.take(), QStringList{"Initial10FByte"});
        BravikMode = true;
        QTRY_COMPARE(p.sent, (QStringList{"InitialMCWakeup", "image:100", "reconnect:InitialEraserByte:450000000001"}));
        // Outside a run the toolbar's choice holds again.
        p.w.GetConnectionLost();
        p.take();
        p.choose("BMSRadio");
        QTest::mouseClick(p.get("ReadFWBtn"), Qt::LeftButton);
        QCOMPARE(p.sent, (QStringList{"InitialMCWakeup-BRAVIK", "InitialRDBatteryFW-BRAVIK"}));
    }

    // The G1G2 answers go to this page only while its own question waits: one arriving during the
    // probe (the basic-settings page's) neither takes the flag nor ends the run.
    void g1g2FlagOnlyForOwnQuestion()
    {
        Page p;
        QByteArray encrypted;
        AlgorithmEncDec rsa;
        QVERIFY(rsa.LoadPublicKey() && rsa.EncryptImage(image(40961, 40936), &encrypted));
        p.load("motor.m2_bin", encrypted);
        p.start();
        QVERIFY(!UpdatePageReplyPending);
        p.answer(0x201, "G1G2");
        QVERIFY(p.w.RunActive());
        QVERIFY(p.boxes.boxes.isEmpty());
        QTRY_VERIFY(p.sent.contains("InitialAskG1G2"));
        QVERIFY(UpdatePageReplyPending);
        p.answer(0x201, "G1G2");
        QVERIFY(!UpdatePageReplyPending);
        QCOMPARE(p.take().mid(3), (QStringList{"InitialMCWakeup", "ReadFWVersion"}));
    }

    // The wait after the wake-up is a timed step: the window goes on meanwhile, the next command
    // comes no sooner than the wait allows, and a reset during the wait drops the rest of the step.
    void wakeUpIsATimedStep_data()
    {
        QTest::addColumn<bool>("reset");
        QTest::newRow("waited out") << false;
        QTest::newRow("reset during the wait") << true;
    }
    void wakeUpIsATimedStep()
    {
        QFETCH(bool, reset);
        Page p;
        Seams::SetPauseFunction(nullptr);
        UpdateTables::RunTimes times = shortTimes();
        times.wakePause = 200;
        p.w.SetRunTimes(times);
        p.choose("BMSRadio");
        p.load("b.bin", image(100));
        QElapsedTimer clock;
        qint64 wokenAt = -1, erasedAt = -1;
        connect(&p.w, &BaseContentWidgets::PostWriteWithStr, this, [&](QString name) {
            if (name == "InitialMCWakeup")
                wokenAt = clock.elapsed();
        });
        connect(&p.w, &BaseContentWidgets::PostReConnectWithDongle, this, [&] { erasedAt = clock.elapsed(); });
        clock.start();
        p.start();
        QTRY_VERIFY(wokenAt >= 0);
        // The rest of the step waits its turn: nothing of it has gone out yet.
        QCOMPARE(p.sent.last(), QStringLiteral("InitialMCWakeup"));
        if (reset) {
            p.w.ResetPage();
            QTRY_VERIFY(!PacedSender::Instance().Busy());
            QCOMPARE(p.sent.last(), QStringLiteral("InitialMCWakeup"));
            QCOMPARE(erasedAt, -1);
            QVERIFY(p.images.isEmpty());
            return;
        }
        QTRY_VERIFY(erasedAt >= 0);
        QVERIFY2(erasedAt - wokenAt >= 200, qPrintable(QString::number(erasedAt - wokenAt)));
        QCOMPARE(p.images.size(), 1);
    }

    // The controls are held for the whole run.
    void controlsLockedDuringRun()
    {
        Page p;
        p.choose("BMSRadio");
        p.load("b.bin", image(100));
        p.start();
        QVERIFY(p.locked());
        {
            FileDialogScript dialogs({p.wd.filePath("b.bin")});
            QTest::mousePress(p.get("fileLine"), Qt::LeftButton);
            QVERIFY(dialogs.requests.isEmpty());
        }
        QTest::mousePress(p.get("MCURadio"), Qt::LeftButton);
        QCOMPARE(UpdateTargetKind.load(), 1);
        p.w.StartClicked(false);
        p.w.ReadFWVersionClicked(false);
        QCOMPARE(p.sent.count("Initial10FByte"), 1);
        QCOMPARE(p.sent.count("InitialRDBatteryFW"), 0);
        QTRY_VERIFY(p.sent.contains("reconnect:InitialEraserByte:450000000001"));
        QVERIFY(p.locked());
        p.w.GetResoveByte(newRecord(0x46));
        QVERIFY(p.locked());
        p.w.GetResoveByte(newRecord(0x4A));
        QVERIFY(p.free());
        p.w.ResetPage();
        QVERIFY(p.free());
    }

    // The progress bar moves by 6 % of its maximum in single precision and never past its end.
    void progressArithmetic()
    {
        Page p;
        p.choose("BMSRadio");
        p.load("b.bin", image(1000));
        p.start();
        QTRY_VERIFY(p.sent.contains("reconnect:InitialEraserByte:450000000001"));
        p.w.GetResoveByte(newRecord(0x46));
        QList<int> values;
        for (int i = 0; i < 17; ++i) {
            p.w.GetUpdateDataByteToView(false);
            values << p.bar()->value();
        }
        QCOMPARE(values.mid(0, 3), (QList<int>{60, 120, 180}));
        QCOMPARE(values.at(15), 960);
        QCOMPARE(values.at(16), 960);   // 1020 is refused
        p.w.GetUpdateDataByteToView(true);
        QCOMPARE(p.bar()->value(), 1000);
    }

    // Short or foreign records are dropped without a trace.
    void shortRecords()
    {
        {
            Page p;
            p.choose("BMSRadio");
            p.load("b.bin", image(100));
            p.start();
            QTRY_VERIFY(p.sent.contains("reconnect:InitialEraserByte:450000000001"));
            p.take();
            for (const QByteArray &r : {QByteArray(), hex("E6"), hex("E601"), hex("1401"), hex("14010101"), newRecord(0x46).left(11),
                                        newRecord(0x46) + "x", hex("000000460000")})
                p.w.GetResoveByte(r);
            p.w.GetUpdateFinishState(hex("00"));
            p.w.GetDongleFWByte(hex("0102"));
            QCOMPARE(p.sent, QStringList());
            QVERIFY(!p.log().contains("Eraser Complete"));
            QVERIFY(p.boxes.boxes.isEmpty());
            QVERIFY(p.w.RunActive());
        }

        Page v({3});
        v.choose("velkRadio");
        v.load("v.bin", image(100));
        v.start();
        QTRY_VERIFY(!v.sent.isEmpty() && v.sent.last().startsWith("velk"));
        v.w.GetVelkUpdateToView("Start", hex("000100"));
        QCOMPARE(v.bar()->maximum(), 100);
        QVERIFY(v.boxes.boxes.isEmpty());
    }

    // The adapter's own messages, during a raw run only.
    void adapterMessages()
    {
        Page p;
        p.choose("BMSRadio");
        const QByteArray bytes = image(1000);
        p.load("b.bin", bytes);
        p.w.GetResoveByte(hex("140101"));   // no run: nothing
        p.w.GetResoveByte(hex("E60101"));
        QCOMPARE(p.sent, QStringList());
        p.start();
        QTRY_VERIFY(p.sent.contains("reconnect:InitialEraserByte:450000000001"));
        p.take();
        p.images.clear();
        p.w.GetResoveByte(hex("140000"));
        QVERIFY(p.log().contains("====File version error===="));
        QCOMPARE(p.sent, QStringList());
        // Accepted: the image again with its zero tail, and the erase.
        p.w.GetResoveByte(hex("140101"));
        QCOMPARE(p.take(), (QStringList{"image:1016", "reconnect:InitialEraserByte:450000000001"}));
        QCOMPARE(p.images.at(0), bytes + QByteArray(16, '\0'));
        // Asked for the erase again: with the hardware type and client number, with and without the
        // reconnect.
        const QString version = p.get<QLineEdit>("fileVersionLineEdit")->text();
        QCOMPARE(version.size(), 11);
        const QString again = "InitialEraserByte:4500" + QString::fromLatin1(version.toLatin1().mid(0, 2).toHex().toUpper())
            + QString::fromLatin1(version.toLatin1().mid(9, 1).toHex().toUpper()) + "01";
        p.w.GetResoveByte(hex("E60101"));
        QCOMPARE(p.take(), QStringList{"reconnect:" + again});
        p.w.GetResoveByte(hex("E60000"));
        QCOMPARE(p.take(), QStringList{again});
        QVERIFY(p.boxes.boxes.isEmpty());
    }

    void adapterAsksAgainForAControllerErase()
    {
        Page p;
        p.load("motor.bin", image(40960, 40936));
        p.start();
        p.answer(0x10F, "R48V2403");
        QTRY_VERIFY(p.sent.contains("ReadFWVersion"));   // G1G2 unanswered, plain image
        p.answer(0x110, "01020315");
        QVERIFY(p.sent.contains("reconnect:InitialEraserByte:052030313100"));
        p.take();
        p.w.GetResoveByte(hex("E60101"));
        QCOMPARE(p.boxes.Texts(), QStringList{"File length doesn't match"});
        QCOMPARE(p.sent, QStringList());
        QVERIFY(p.free());
    }

    // "Read firmware version": what each kind reads, and only its answer is shown.
    void readFirmwareVersion_data()
    {
        QTest::addColumn<QList<int>>("flags");
        QTest::addColumn<QString>("radio");
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<quint32>("shown");
        QTest::addColumn<quint32>("notShown");
        QTest::addColumn<QString>("text");
        const QList<int> none;
        QTest::newRow("controller") << none << "MCURadio" << QStringList{"InitialMCWakeup", "ReadFWVersion"} << 0x1110u << 0x125u
                                    << "01.02.03.15";
        QTest::newRow("battery") << none << "BMSRadio" << QStringList{"InitialMCWakeup", "InitialRDBatteryFW"} << 0x280u << 0x2A0u
                                 << "01.02.03.15";
        QTest::newRow("second battery") << QList<int>{6} << "BMS2Radio" << QStringList{"InitialMCWakeup", "InitialRDBatteryFW-BRAVIK"}
                                        << 0x2A0u << 0x280u << "01.02.03.15";
        QTest::newRow("BLE: its own version, three pairs") << none << "BLERadio" << QStringList{"InitialMCWakeup", "InitialBLEFW"}
                                                          << 0x125u << 0x110u << "01.02.03";
        QTest::newRow("display: no wake-up") << none << "DisplayRadio" << QStringList{"InitialRDDisplayFW"} << 0x1301u << 0x110u
                                             << "01.02.03.15";
    }
    void readFirmwareVersion()
    {
        QFETCH(QList<int>, flags);
        QFETCH(QString, radio);
        QFETCH(QStringList, sent);
        QFETCH(quint32, shown);
        QFETCH(quint32, notShown);
        QFETCH(QString, text);
        Page p(flags);
        p.choose(radio.toLatin1());
        QTest::mouseClick(p.get("ReadFWBtn"), Qt::LeftButton);
        QCOMPARE(p.sent, sent);
        p.answer(notShown, "99999999");
        QVERIFY(p.get<QLineEdit>("deviceVersionLineEdit")->text().isEmpty());
        p.answer(shown, "01020315");
        QCOMPARE(p.get<QLineEdit>("deviceVersionLineEdit")->text(), text);
        QVERIFY(p.free());
    }

    void readAdapterVersion()
    {
        Page p;
        p.choose("DongleRadio");
        QTest::mouseClick(p.get("ReadFWBtn"), Qt::LeftButton);
        QCOMPARE(p.sent, (QStringList{"InitialMCWakeup", "InitialCheckDongleFW"}));
        p.answer(0x110, "01020315");
        QVERIFY(p.get<QLineEdit>("deviceVersionLineEdit")->text().isEmpty());
        p.w.GetDongleFWByte(hex("FFFFFFFF") + "02010005");
        QCOMPARE(p.get<QLineEdit>("deviceVersionLineEdit")->text(), QString("02.01.00.05"));
        // A version nobody asked for (the main window's own query after another kind was chosen).
        p.choose("MCURadio");
        p.w.GetDongleFWByte(QByteArray("02010006"));
        QVERIFY(p.get<QLineEdit>("deviceVersionLineEdit")->text().isEmpty());
    }

    // The old adapter's transfer records, in its own byte order, reach the same steps.
    void oldAdapterRecords()
    {
        Page p;
        p.facade.name = "Old Dongle";
        p.choose("BMSRadio");
        p.load("b.bin", image(100));
        p.start();
        QTRY_VERIFY(p.sent.contains("reconnect:InitialEraserByte:450000000001"));
        p.w.GetResoveByte(oldRecord(0x16));
        QVERIFY(p.log().contains("====Eraser Complete===="));
        p.w.GetResoveByte(oldRecord(0x18));
        p.w.GetResoveByte(oldRecord(0x1A));
        QCOMPARE(p.boxes.Texts(), QStringList{successBox});
    }
};

QTEST_MAIN(TestUpdateRun)
#include "tst_updaterun.moc"
