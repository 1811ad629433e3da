// Unit conversion.
#include "BaseUnitConvert.h"
#include "UnitEnglish.h"

#include <QScopedPointer>
#include <QtTest>

// Checks the metric converter and its imperial subclass: the conversion of distance texts, their
// unit names, and the switch from one to the other. Conversions take and return strings with one
// decimal, and are driven by a data table through a base-class pointer. The switching test also
// fixes who owns a converter that NextUnit or PreviousUnit creates.
class TestUnitConvert : public QObject
{
    Q_OBJECT
private slots:
    void conversion_data()
    {
        QTest::addColumn<bool>("imperial");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("result");

        // 10 miles are 16.09 km, rounded to one decimal.
        QTest::newRow("metric FromMile 10") << false << "FromMile" << "10" << "16.1";
        QTest::newRow("metric FromMile 0") << false << "FromMile" << "0" << "0.0";
        QTest::newRow("metric FromMile 6.214") << false << "FromMile" << "6.214" << "10.0";
        QTest::newRow("metric FromKm 12.345") << false << "FromKm" << "12.345" << "12.3";
        QTest::newRow("metric FromKm 25") << false << "FromKm" << "25" << "25.0";
        // Text that is no number, empty text included, counts as zero and is still formatted with
        // a decimal.
        QTest::newRow("metric FromKm empty") << false << "FromKm" << "" << "0.0";
        QTest::newRow("metric FromKm word") << false << "FromKm" << "abc" << "0.0";
        QTest::newRow("metric FromMile word") << false << "FromMile" << "abc" << "0.0";
        // 100 km are about 62.14 miles. The row is sensitive to the factor: dividing by a rounded
        // 1.609 would give 62.15 and show 62.2.
        QTest::newRow("imperial FromKm 100") << true << "FromKm" << "100" << "62.1";
        QTest::newRow("imperial FromKm 16.093") << true << "FromKm" << "16.093" << "10.0";
        QTest::newRow("imperial FromMile 7") << true << "FromMile" << "7" << "7.0";
        // No conversion here, but the value is still rounded to one decimal.
        QTest::newRow("imperial FromMile 3.96") << true << "FromMile" << "3.96" << "4.0";
        QTest::newRow("imperial FromKm empty") << true << "FromKm" << "" << "0.0";
        QTest::newRow("imperial FromKm word") << true << "FromKm" << "km" << "0.0";
    }

    void conversion()
    {
        QFETCH(bool, imperial);
        QFETCH(QString, operation);
        QFETCH(QString, value);
        QFETCH(QString, result);
        QScopedPointer<BaseUnitConvert> c(imperial ? new UnitEnglish : new BaseUnitConvert);
        // Any operation other than "FromMile" runs FromKm, so a misspelt name in the table would
        // test the wrong method.
        QCOMPARE(operation == "FromMile" ? c->FromMile(value) : c->FromKm(value), result);
    }

    void texts()
    {
        BaseUnitConvert metric;
        // The blanks around the names and units belong to the expected text.
        QCOMPARE(metric.GetName(), QString(" Metric "));
        QCOMPARE(metric.GetDistanceUnit(), QString(" km"));
        QCOMPARE(metric.SpeedUnit(), QString("km/h"));
        UnitEnglish english;
        QCOMPARE(english.GetName(), QString("English"));
        QCOMPARE(english.GetDistanceUnit(), QString(" mile "));
        QCOMPARE(english.SpeedUnit(), QString("mile/h"));
    }

    void switching()
    {
        QObject page;
        auto *metric = new BaseUnitConvert(&page); // the page owns its first converter
        // The new converter has no parent, so the scoped pointer has to delete it.
        QScopedPointer<BaseUnitConvert> next(metric->NextUnit());
        QVERIFY(qobject_cast<UnitEnglish *>(next.data()));
        QVERIFY(next->parent() == nullptr); // the caller owns it
        QScopedPointer<BaseUnitConvert> back(next->NextUnit());
        // UnitEnglish is itself a BaseUnitConvert, so metric can be told only by the failing cast
        // to the subclass.
        QVERIFY(!qobject_cast<UnitEnglish *>(back.data()));
        QCOMPARE(back->GetName(), QString(" Metric "));
        // With two units, stepping back from metric also arrives at English.
        QScopedPointer<BaseUnitConvert> prev(metric->PreviousUnit());
        QVERIFY(qobject_cast<UnitEnglish *>(prev.data()));
        QScopedPointer<BaseUnitConvert> prevBack(prev->PreviousUnit());
        QCOMPARE(prevBack->GetName(), QString(" Metric "));
        // Just the first converter is a child; none of the four created by switching attached
        // itself to the page.
        QCOMPARE(page.children().size(), 1);
    }
};

QTEST_MAIN(TestUnitConvert)
#include "tst_unitconvert.moc"
