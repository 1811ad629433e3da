// The page kit's shared pieces: the guarded write payload, the configuration section both ways and
// the confirmation box with its warning sound.
#include "ConfigSection.h"
#include "Confirmation.h"
#include "DialogScripts.h"
#include "GuardedPayload.h"
#include "InstallationFile.h"
#include "Seams.h"
#include "TempWorkDir.h"

#include <QJsonDocument>
#include <QMessageBox>
#include <QtTest>

class TestPageKit : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { Seams::ResetAll(); }

    void guardedPayload()
    {
        testsupport::TempWorkDir wd;
        QVERIFY(testsupport::LoadSettings(wd.filePath("torvane.ini"), testsupport::SettingsWithout("write_soc")));
        const QByteArray data = QByteArray::fromHex("01020304050607");
        QCOMPARE(GuardedPayload::With(data, "guards/write_general").value_or("none"),
                 QByteArray::fromHex("0102030405060771"));
        // A longer input is cut to 8 bytes before the guard goes in; another place is honoured.
        QCOMPARE(GuardedPayload::With(QByteArray(10, '\x09'), "guards/write_motor", 3).value_or("none"),
                 QByteArray::fromHex("0909097209090909"));
        QVERIFY(!GuardedPayload::With(data, "guards/write_soc"));
        // A guard that does not fit behind the offset is refused, never written past the end.
        QVERIFY(!GuardedPayload::With(data, "guards/autolearn", 6));
    }

    void readSection_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("found");
        QTest::newRow("section") << R"({"A": {"x": 1}, "B": {}})" << true;
        QTest::newRow("no such section") << R"({"B": {}})" << false;
        QTest::newRow("section not an object") << R"({"A": [1, 2]})" << false;
        QTest::newRow("array") << R"([{"A": {}}])" << false;
        QTest::newRow("not JSON") << "A = 1" << false;
        QTest::newRow("cut short") << R"({"A": {"x": 1)" << false;
        QTest::newRow("empty") << "" << false;
    }

    void readSection()
    {
        QFETCH(QString, text);
        QFETCH(bool, found);
        const std::optional<QJsonObject> section = ConfigSection::Read(text, "A");
        QCOMPARE(section.has_value(), found);
        if (found)
            QCOMPARE(ConfigSection::Read(QString::fromUtf8(R"({"A": )" + ConfigSection::Text(*section) + "}"), "A"),
                     section);
    }

    void sectionTextIsIndented()
    {
        const QByteArray text = ConfigSection::Text(QJsonObject{{"Wheel", "27.5"}});
        QVERIFY(text.contains("\n    \"Wheel\": \"27.5\"\n"));
    }

    // The warning sound starts before the box is shown; the box has no parent and the font markup.
    void confirmation()
    {
        QStringList order;
        testsupport::BoxRecorder boxes;
        boxes.Answer(QMessageBox::Cancel);
        Seams::SetSoundPlayer([&](const QString &path) {
            order << "sound:" + QFileInfo(path).fileName() + QString(" boxes:%1").arg(boxes.boxes.size());
        });
        QMessageBox box(QMessageBox::NoIcon, "Default setting",
                        Confirmation::Text("Warning! the controller would be reseted if proceeding."),
                        QMessageBox::Ok | QMessageBox::Cancel);
        QAbstractButton *clicked = Confirmation::Run(box);
        QCOMPARE(clicked, box.button(QMessageBox::Cancel));
        QCOMPARE(order, QStringList{"sound:WindowsDing.wav boxes:0"});
        QCOMPARE(boxes.Texts(),
                 QStringList{"<font size=3>Warning! the controller would be reseted if proceeding.</font>"});
        QVERIFY(!boxes.boxes.at(0).hasParent);
    }
};

QTEST_MAIN(TestPageKit)
#include "tst_pagekit.moc"
