// The record dialog's decoding: a main-window record in, the texts of its 19 fields out.
#include "RecordDialog.h"
#include "ReplyRecord.h"

#include <QLineEdit>
#include <QtTest>

namespace {
// Spaces in the literal just group the bytes for reading and are removed before decoding, so "01
// 00" gives two bytes.
QByteArray hex(const char *text) { return QByteArray::fromHex(QByteArray(text).replace(' ', "")); }

// A main-window record as the new adapter's router builds it: command 0x11, format 0x00, the
// identifier most significant byte first, the eight data bytes.
QByteArray record(quint32 id, const char *data)
{
    // Make with empty data is used for its first four bytes, the identifier. With command, format
    // and eight data bytes the record is 14 bytes long.
    return ReplyRecord::MakeMainWindow(0x11, 0x00, ReplyRecord::Make(id, QByteArray()).left(4), hex(data));
}

// Object names of the line edits, spelled exactly as in the form because findChild looks them up
// by these strings. A field added to the dialog has to be listed here too, or the tests will not
// notice it changing.
const QStringList Fields = {
    "maxBatteryCurrentLabel", "maxBatteryVoltageLabe", "maxTorqueInutLabel", "MaxSpeedLabel",
    "maxControllerTLabel", "maxMotorTLabel", "maxMosfetTLabel", "maxCrankRPMLabel",
    "ECBatteryOverCurrentLabel", "ECPhaseCurrentOveLabel", "ECOverVoltageLabel", "ECHallErrorLabel",
    "ECTurnblockLabel", "ECTSOverLimitLabel", "ECTSUnderLimitLabel", "ECMosfetOverTemperatureLabel",
    "ECMotorOverTemperatureLabel", "ECFrontLight", "ECRearLight",
};

using Texts = QMap<QString, QString>;
} // namespace

// Hands records to GetResultByte and reads the outcome from the line edits by object name.
// decode() compares the whole form, so a value landing in a wrong field fails as surely as a
// missing one. valuesStay() sends several records to one dialog, and form() checks the dialog as
// constructed.
class TestRecordDialog : public QObject
{
    Q_OBJECT
private:
    // Every field's text, "" where empty.
    static Texts texts(RecordDialog &d)
    {
        Texts t;
        for (const QString &name : Fields) {
            // The marker keeps an absent line edit apart from one that is present but empty.
            auto *edit = d.findChild<QLineEdit *>(name);
            t.insert(name, edit ? edit->text() : QStringLiteral("<missing>"));
        }
        return t;
    }

private slots:
    void decode_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<Texts>("changed");   // the fields that change, with their text; others stay empty

        // Each value is two bytes, low byte first, and unsigned: 34 12 is 0x1234 = 4660, and 10 FF
        // is 0xFF10 = 65296 rather than -240.
        QTest::newRow("0x190 maxima, little-endian") << record(0x190, "01 00 34 12 10 FF C8 00")
            << Texts{{"maxBatteryCurrentLabel", "1"}, {"maxBatteryVoltageLabe", "4660"},
                     {"maxTorqueInutLabel", "65296"}, {"MaxSpeedLabel", "200"}};
        // The second controller's identifier is the first one's plus 0x1000. The final 00 01 gives
        // 256, which a decoder reading the high byte first would show as 1.
        QTest::newRow("0x1190 second controller, same fields") << record(0x1190, "02 00 00 00 00 00 00 01")
            << Texts{{"maxBatteryCurrentLabel", "2"}, {"maxBatteryVoltageLabe", "0"},
                     {"maxTorqueInutLabel", "0"}, {"MaxSpeedLabel", "256"}};
        QTest::newRow("0x191 temperatures and crank") << record(0x191, "41 00 50 00 5A 00 FF FF")
            << Texts{{"maxControllerTLabel", "65"}, {"maxMotorTLabel", "80"}, {"maxMosfetTLabel", "90"},
                     {"maxCrankRPMLabel", "65535"}};
        QTest::newRow("0x1191") << record(0x1191, "01 00 02 00 03 00 04 00")
            << Texts{{"maxControllerTLabel", "1"}, {"maxMotorTLabel", "2"}, {"maxMosfetTLabel", "3"},
                     {"maxCrankRPMLabel", "4"}};
        // d0-d1 of 0x196 is the front-light counter, not the first counter of the form.
        QTest::newRow("0x196 counters") << record(0x196, "07 00 01 00 02 00 03 00")
            << Texts{{"ECFrontLight", "7"}, {"ECBatteryOverCurrentLabel", "1"}, {"ECPhaseCurrentOveLabel", "2"},
                     {"ECOverVoltageLabel", "3"}};
        // Zero counters are shown as "0"; a field stays empty only when no record has reached it.
        QTest::newRow("0x1196") << record(0x1196, "00 01 00 00 00 00 00 00")
            << Texts{{"ECFrontLight", "256"}, {"ECBatteryOverCurrentLabel", "0"}, {"ECPhaseCurrentOveLabel", "0"},
                     {"ECOverVoltageLabel", "0"}};
        QTest::newRow("0x197 counters") << record(0x197, "04 00 05 00 06 00 07 00")
            << Texts{{"ECHallErrorLabel", "4"}, {"ECTurnblockLabel", "5"}, {"ECTSOverLimitLabel", "6"},
                     {"ECTSUnderLimitLabel", "7"}};
        QTest::newRow("0x1197") << record(0x1197, "09 00 00 00 00 00 00 00")
            << Texts{{"ECHallErrorLabel", "9"}, {"ECTurnblockLabel", "0"}, {"ECTSOverLimitLabel", "0"},
                     {"ECTSUnderLimitLabel", "0"}};
        // Three fields; d6-d7 are not used.
        QTest::newRow("0x198 three fields") << record(0x198, "08 00 09 00 0A 00 FF FF")
            << Texts{{"ECMosfetOverTemperatureLabel", "8"}, {"ECMotorOverTemperatureLabel", "9"},
                     {"ECRearLight", "10"}};
        QTest::newRow("0x1198") << record(0x1198, "01 00 01 00 01 00 01 00")
            << Texts{{"ECMosfetOverTemperatureLabel", "1"}, {"ECMotorOverTemperatureLabel", "1"},
                     {"ECRearLight", "1"}};
        QTest::newRow("unknown identifier") << record(0x192, "01 00 01 00 01 00 01 00") << Texts{};
        // The low twelve bits are 0x190 here as well, so a decoder that masked off the upper bits
        // would wrongly accept it.
        QTest::newRow("identifier 0x2190 is no twin") << record(0x2190, "01 00 01 00 01 00 01 00") << Texts{};
        // Thirteen bytes lack the last data byte. The whole record is dropped, including the three
        // values that are still complete.
        QTest::newRow("short record ignored") << record(0x190, "01 00 01 00 01 00 01 00").left(13) << Texts{};
        QTest::newRow("empty record ignored") << QByteArray() << Texts{};
    }

    void decode()
    {
        QFETCH(QByteArray, reply);
        QFETCH(Texts, changed);

        RecordDialog d;
        d.InitWidget();
        // The snapshot is taken before the reply and overlaid with the expected changes. Taken
        // afterwards, it would already contain an unwanted change and hide it.
        Texts expected = texts(d);
        for (auto it = changed.cbegin(); it != changed.cend(); ++it)
            expected[it.key()] = it.value();
        d.GetResultByte(reply);
        QCOMPARE(texts(d), expected);
    }

    // Values stay until the next matching reply; another identifier leaves them alone.
    void valuesStay()
    {
        RecordDialog d;
        d.InitWidget();
        d.GetResultByte(record(0x190, "05 00 06 00 07 00 08 00"));
        d.GetResultByte(record(0x191, "01 00 01 00 01 00 01 00"));
        // 0x200 belongs to no group of fields, and 0x191 fills other ones, so the 8 from the first
        // record must survive both.
        d.GetResultByte(record(0x200, "09 00 09 00 09 00 09 00"));
        QCOMPARE(d.findChild<QLineEdit *>("MaxSpeedLabel")->text(), QStringLiteral("8"));
        // The twin identifier writes to the same field: 0B 00 replaces the 8 with 11.
        d.GetResultByte(record(0x1190, "00 00 00 00 00 00 0B 00"));
        QCOMPARE(d.findChild<QLineEdit *>("MaxSpeedLabel")->text(), QStringLiteral("11"));
    }

    void form()
    {
        // InitWidget is not called, so title, size and read-only state must come from the
        // constructor.
        RecordDialog d;
        QCOMPARE(d.windowTitle(), QStringLiteral("Record values"));
        QCOMPARE(d.size(), QSize(574, 428));
        for (const QString &name : Fields) {
            auto *edit = d.findChild<QLineEdit *>(name);
            QVERIFY2(edit, qPrintable(name));
            QVERIFY2(edit->isReadOnly(), qPrintable(name));
        }
    }
};

QTEST_MAIN(TestRecordDialog)
#include "tst_recorddialog.moc"
