// The number check every page runs before a typed text becomes a number: C locale whatever the
// desktop's, finite, within +-1e9, blanks around ignored.
#include "NumberText.h"

#include <QLocale>
#include <cmath>
#include <QtTest>
#include <optional>


// Both functions set the desktop's locale through QLocale::setDefault before they convert, then
// compare whether a value came back at all and, if so, which one.
class TestNumberText : public QObject
{
    Q_OBJECT
private slots:
    // The default locale belongs to the whole process. Qt Test runs this after every row, also a
    // failed one, so no German setting leaks into the next.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void read_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<double>("value");
        // Depends on how the text is written and not just on its value: "1e9" and "2." are whole
        // numbers, but the exponent and the point make ReadInt refuse them.
        QTest::addColumn<bool>("isInt");   // also accepted by ReadInt

        // A German desktop reads "1,5" as 1.5 and "1.5" as 15 (group separator); the check must not.
        for (const QString &locale : {QStringLiteral("C"), QStringLiteral("de_DE")}) {
            // Returns a pointer so that the row can be filled with << on the same line. newRow
            // copies the tag, so the temporary text may go; the locale in front keeps the tags of
            // the two passes apart.
            auto row = [&](const char *name) { return &QTest::newRow(qPrintable(locale + ": " + name)); };
            *row("1.5") << locale << "1.5" << true << 1.5 << false;
            *row("1,5") << locale << "1,5" << false << 0.0 << false;
            *row("1,000") << locale << "1,000" << false << 0.0 << false;
            *row("blanks around") << locale << " 2 " << true << 2.0 << true;
            *row("blank inside") << locale << "1 5" << false << 0.0 << false;
            *row("nan") << locale << "nan" << false << 0.0 << false;
            *row("NaN") << locale << "NaN" << false << 0.0 << false;
            *row("inf") << locale << "inf" << false << 0.0 << false;
            *row("-inf") << locale << "-inf" << false << 0.0 << false;
            *row("-0") << locale << "-0" << true << 0.0 << true;
            *row("9e99") << locale << "9e99" << false << 0.0 << false;
            *row("1e10") << locale << "1e10" << false << 0.0 << false;
            *row("1e9 is the limit") << locale << "1e9" << true << 1e9 << false;
            *row("-1000000000") << locale << "-1000000000" << true << -1e9 << true;
            *row("1000000001") << locale << "1000000001" << false << 0.0 << false;
            *row("many digits") << locale << "99999999999999999999" << false << 0.0 << false;
            *row("empty") << locale << "" << false << 0.0 << false;
            *row("blanks only") << locale << "  " << false << 0.0 << false;
            *row("sign only") << locale << "-" << false << 0.0 << false;
            *row("dot only") << locale << "." << false << 0.0 << false;
            *row("+.5") << locale << "+.5" << true << 0.5 << false;
            *row("2.") << locale << "2." << true << 2.0 << false;
            *row("hex") << locale << "0x10" << false << 0.0 << false;
            *row("trailing text") << locale << "12abc" << false << 0.0 << false;
            *row("-12") << locale << "-12" << true << -12.0 << true;
        }
    }

    void read()
    {
        QFETCH(QString, locale);
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QFETCH(double, value);
        QFETCH(bool, isInt);
        // Must come before the conversion, which is expected to give the same result under either
        // locale.
        QLocale::setDefault(QLocale(locale));
        const std::optional<double> got = NumberText::Read(text);
        QCOMPARE(got.has_value(), accepted);
        if (accepted) {
            QCOMPARE(*got, value);
            // The comparison above cannot see this, because -0.0 equals 0.0. For "-0" value is 0,
            // so a set sign bit fails; for "-12" value is below 0 and the sign may stay.
            QVERIFY2(!std::signbit(*got) || value < 0, "a zero must not keep its minus sign");
        }
        const std::optional<int> asInt = NumberText::ReadInt(text);
        QCOMPARE(asInt.has_value(), isInt);
        // The cast cannot overflow: accepted values end at 1e9 either way, and a 32-bit int
        // reaches 2147483647.
        if (isInt)
            QCOMPARE(*asInt, int(value));
    }

    // The scaled form is the shared conversion: 0.29 x 100 is 29, not 28.
    void scaled_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("scale");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<qint64>("value");
        // As doubles 0.29 * 100 gives 28.999999999999996, so cutting off the decimals would yield
        // 28. The conversion has to round, and the next row asks the same of the negative side.
        QTest::newRow("0.29 x 100") << "0.29" << 100.0 << true << qint64(29);
        QTest::newRow("-0.29 x 100") << "-0.29" << 100.0 << true << qint64(-29);
        // 1e9 * 1048576 is far beyond 32 bits, hence the qint64 result; it is below 2^53, so the
        // double in between still holds it exactly.
        QTest::newRow("limit x 2^20") << "1e9" << 1048576.0 << true << qint64(1048576000000000);
        QTest::newRow("nan") << "nan" << 100.0 << false << qint64(0);
        QTest::newRow("1,5") << "1,5" << 10.0 << false << qint64(0);
    }

    void scaled()
    {
        QFETCH(QString, text);
        QFETCH(double, scale);
        QFETCH(bool, accepted);
        QFETCH(qint64, value);
        // Every row runs under German settings, where a locale-aware reading would take "1,5" as
        // 1.5 and return 15 instead of refusing it.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const std::optional<qint64> got = NumberText::Scaled(text, scale);
        QCOMPARE(got.has_value(), accepted);
        if (accepted)
            QCOMPARE(*got, value);
    }
};

QTEST_MAIN(TestNumberText)
#include "tst_numbertext.moc"
