// LineEditLimit: the colour is the validation result.
#include "LineEditLimit.h"

#include <QDoubleValidator>
#include <QIntValidator>
#include <QLocale>
#include <QtTest>
#include <limits>

// Feeds a LineEditLimit with text and reads the verdict back from its style sheet and its enabled
// flag. Most cases are rows of one table: table_data() fills the columns, and table() fetches
// them, sets a limit and then the texts, and compares the end state. The other slots cover what a
// row cannot express, such as two limits in turn, the validator's ownership, typed keys and signal
// order. Each case builds its own widget, so the default locale is the one state that could leak
// between them.
static const QString Red = QStringLiteral("background-color: rgb(255, 0, 0)");
// A null QString compares equal to an empty one, so this matches a style sheet never set as well
// as one that was cleared.
static const QString Plain;

class TestLineEditLimit : public QObject
{
    Q_OBJECT
private slots:
    // Runs after each table row too, also after a failed one, so a row's German locale cannot
    // reach the next case.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    // One table over (mode, range, empty allowed, texts) -> (style sheet, enabled).
    // "texts" are set with setText in order after the limit; "before" is set before it.
    void table_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("mode"); // int, double, none
        QTest::addColumn<double>("min");
        QTest::addColumn<double>("max");
        QTest::addColumn<bool>("allowEmpty"); // int mode
        QTest::addColumn<int>("decimals");    // double mode
        QTest::addColumn<QString>("before");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("style");
        QTest::addColumn<bool>("enabled");

        const double inf = std::numeric_limits<double>::infinity();
        // Fills the locale column and returns the row, so that the caller streams the other nine
        // values in the order of the addColumn calls. The types must match the columns exactly,
        // which is why the bounds are written 0. and 100. and not as ints.
        auto row = [](const char *name) -> QTestData & { return QTest::newRow(name) << QStringLiteral("C"); };

        // Integer mode.
        row("int: red right after the limit") << "int" << 0. << 100. << false << 0 << "50" << QStringList{} << Red << true;
        // QLineEdit emits textChanged only when the text differs. Setting "50" over "50" is no
        // change, so the red from the limit stays although 50 is in range.
        row("int: same text twice stays red") << "int" << 0. << 100. << false << 0 << "50" << QStringList{"50"} << Red << true;
        row("int: a change recolours") << "int" << 0. << 100. << false << 0 << "50" << QStringList{"50", "51"} << Plain << true;
        row("int: lower bound") << "int" << 5. << 150. << false << 0 << "" << QStringList{"5"} << Plain << true;
        row("int: upper bound") << "int" << 5. << 150. << false << 0 << "" << QStringList{"150"} << Plain << true;
        row("int: below") << "int" << 5. << 150. << false << 0 << "" << QStringList{"4"} << Red << true;
        row("int: above") << "int" << 5. << 150. << false << 0 << "" << QStringList{"151"} << Red << true;
        row("int: a word") << "int" << 5. << 150. << false << 0 << "" << QStringList{"abc"} << Red << true;
        row("int: decimal text") << "int" << 5. << 150. << false << 0 << "" << QStringList{"7.5"} << Red << true;
        // The "7" comes first because a new field is already empty: setting "" alone would change
        // nothing. Here 7 makes the field plain, so the final red can only come from the empty
        // text.
        row("int: empty") << "int" << 5. << 150. << false << 0 << "" << QStringList{"7", ""} << Red << true;
        row("int: empty allowed") << "int" << 5. << 150. << true << 0 << "" << QStringList{"7", ""} << Plain << true;
        row("int: word with empty allowed") << "int" << 5. << 150. << true << 0 << "" << QStringList{"word"} << Red << true;
        row("int: negative range") << "int" << -40. << -10. << false << 0 << "" << QStringList{"-20"} << Plain << true;
        row("int: not support") << "int" << 5. << 150. << false << 0 << "" << QStringList{"not support"} << Plain << false;
        row("int: not support, then in range") << "int" << 0. << 100. << false << 0 << "" << QStringList{"not support", "3"} << Plain << true;
        // Enabled and colour are separate results: the 3 enables the field again, yet it is below
        // 5 and so red.
        row("int: not support, then out of range") << "int" << 5. << 150. << false << 0 << "" << QStringList{"not support", "3"} << Red << true;
        // The marker text is matched with its case; in any other spelling it is judged like "abc".
        row("int: Not Support is a word") << "int" << 5. << 150. << false << 0 << "" << QStringList{"Not Support"} << Red << true;

        // Decimal mode.
        row("double: lower bound") << "double" << 0.5 << 1.0 << false << 2 << "" << QStringList{"0.5"} << Plain << true;
        row("double: upper bound as integer text") << "double" << 0.5 << 1.0 << false << 2 << "" << QStringList{"1"} << Plain << true;
        row("double: just above") << "double" << 0.5 << 1.0 << false << 2 << "" << QStringList{"1.0001"} << Red << true;
        row("double: empty stays red") << "double" << 0.5 << 1.0 << false << 2 << "" << QStringList{"0.7", ""} << Red << true;
        row("double: comma is not a decimal point") << "double" << 0.5 << 1.0 << false << 2 << "" << QStringList{"0,7"} << Red << true;
        row("double: nan") << "double" << -1e9 << 1e9 << false << 2 << "" << QStringList{"nan"} << Red << true;
        row("double: inf") << "double" << -1e9 << 1e9 << false << 2 << "" << QStringList{"inf"} << Red << true;
        row("double: inf with an open range") << "double" << -inf << inf << false << 2 << "" << QStringList{"inf"} << Red << true;
        row("double: -inf with an open range") << "double" << -inf << inf << false << 2 << "" << QStringList{"-inf"} << Red << true;
        row("double: not support, then a number") << "double" << 0.5 << 1.0 << false << 2 << "" << QStringList{"not support", "0.75"} << Plain << true;
        row("double: same text twice stays red") << "double" << 0.5 << 1.0 << false << 2 << "0.7" << QStringList{"0.7"} << Red << true;

        // German default locale: the decimal point is still ".".
        QTest::newRow("de: 0.7 in range") << "de_DE" << "double" << 0.5 << 1.0 << false << 2 << "" << QStringList{"0.7"} << Plain << true;
        QTest::newRow("de: 0,7 is not a number") << "de_DE" << "double" << 0.5 << 1.0 << false << 2 << "" << QStringList{"0,7"} << Red << true;
        // In German "." separates thousands, so a locale-aware parser would read 1.000 as one
        // thousand, inside 0 to 5000. Red shows that the text is not read that way.
        QTest::newRow("de: int 1.000 is not a number") << "de_DE" << "int" << 0. << 5000. << false << 0 << "" << QStringList{"1.000"} << Red << true;
        QTest::newRow("de: nan") << "de_DE" << "double" << 0.5 << 1.0 << false << 2 << "" << QStringList{"nan"} << Red << true;

        // No range: the range step does nothing.
        row("none: keeps its colour") << "none" << 0. << 0. << false << 0 << "" << QStringList{"abc"} << Plain << true;
        // An empty text is red even with no limit set; "abc" is there to make the clearing a real
        // change.
        row("none: empty is red") << "none" << 0. << 0. << false << 0 << "" << QStringList{"abc", ""} << Red << true;
        row("none: not support") << "none" << 0. << 0. << false << 0 << "" << QStringList{"not support"} << Plain << false;
    }

    void table()
    {
        QFETCH(QString, locale);
        QFETCH(QString, mode);
        QFETCH(double, min);
        QFETCH(double, max);
        QFETCH(bool, allowEmpty);
        QFETCH(int, decimals);
        QFETCH(QString, before);
        QFETCH(QStringList, texts);
        QFETCH(QString, style);
        QFETCH(bool, enabled);

        // Must come before the widget is built, since objects that take the default locale pick it
        // up when they are constructed.
        QLocale::setDefault(QLocale(locale));
        LineEditLimit edit;
        // Set while no limit exists, so this text is not judged against the range. The limit that
        // follows must not judge it either: "50" with 0 to 100 is red until the text changes.
        edit.setText(before);
        // Mode "none" matches neither branch and leaves the field without a limit.
        if (mode == "int")
            edit.SetIntLimit(int(min), int(max), allowEmpty);
        else if (mode == "double")
            edit.SetDoubleLimit(min, max, decimals);
        for (const QString &t : texts)
            edit.setText(t);
        QCOMPARE(edit.styleSheet(), style);
        QCOMPARE(edit.isEnabled(), enabled);
    }

    void setDoubleLimitKeepsAllowEmpty()
    {
        LineEditLimit edit;
        // SetDoubleLimit has no parameter for empty text, so the true given here must outlive the
        // second limit for the last comparison to hold.
        edit.SetIntLimit(0, 10, true);
        edit.SetDoubleLimit(0.5, 1.0, 2);
        edit.setText("0.6");
        edit.setText("");
        QCOMPARE(edit.styleSheet(), Plain);
    }

    void formStyleReplacedByPlain()
    {
        LineEditLimit edit;
        edit.setStyleSheet("color: blue;");
        edit.setText("x");
        QCOMPARE(edit.styleSheet(), QString("color: blue;")); // no range: untouched
        edit.SetIntLimit(0, 9, false);
        // The form's own "color: blue;" is not merged with the verdict or restored after it: an
        // accepted value leaves no style at all.
        edit.setText("3");
        QCOMPARE(edit.styleSheet(), Plain);
    }

    void disabledByOtherCodeIsEnabledAgain()
    {
        LineEditLimit edit;
        edit.SetIntLimit(0, 9, false);
        edit.setEnabled(false);
        // The field does not remember who disabled it. An accepted text enables it even though
        // setEnabled(false) came from outside.
        edit.setText("3");
        QVERIFY(edit.isEnabled());
        edit.setEnabled(false);
        edit.setText("not support");
        QVERIFY(!edit.isEnabled());
    }

    void limitState()
    {
        LineEditLimit edit;
        // The state follows from the style sheet: 0 for the red text, 1 for the green one and 2
        // for the others tried here, including none at all.
        QCOMPARE(edit.LimitState(), 2);
        edit.SetIntLimit(0, 9, false);
        QCOMPARE(edit.LimitState(), 0);
        edit.setText("4");
        QCOMPARE(edit.LimitState(), 2);
        edit.setStyleSheet("background-color: rgb(0, 255, 0)");
        QCOMPARE(edit.LimitState(), 1);
        // The same green without spaces gives 2, not 1, so the style sheet is compared as text and
        // not as a colour.
        edit.setStyleSheet("background-color: rgb(0,255,0)");
        QCOMPARE(edit.LimitState(), 2);
    }

    void newLimitReplacesValidator()
    {
        LineEditLimit edit;
        edit.SetIntLimit(0, 10, false);
        edit.SetIntLimit(0, 20, false);
        edit.SetDoubleLimit(0.0, 1.0, 2);
        // No event loop runs between the calls, so a replaced validator has to be gone by the time
        // the next limit is set. A deferred deletion would leave three children here.
        QCOMPARE(edit.findChildren<QValidator *>().size(), 1);
        auto *v = qobject_cast<const QDoubleValidator *>(edit.validator());
        QVERIFY(v);
        // QLineEdit does not take ownership of its validator; the parent is what ties its lifetime
        // to the field.
        QCOMPARE(v->parent(), &edit);
        QCOMPARE(v->bottom(), 0.0);
        QCOMPARE(v->top(), 1.0);
        QCOMPARE(v->decimals(), 2);
        edit.SetIntLimit(3, 7, false);
        QCOMPARE(edit.findChildren<QValidator *>().size(), 1);
        auto *iv = qobject_cast<const QIntValidator *>(edit.validator());
        QVERIFY(iv);
        QCOMPARE(iv->bottom(), 3);
        QCOMPARE(iv->top(), 7);
    }

    // A German desktop types "0.7" into a decimal field: the validator lets it through and the
    // field is plain.
    void germanDesktopTypesDecimalPoint()
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        LineEditLimit edit;
        edit.SetDoubleLimit(0.5, 1.0, 2);
        // Unlike setText, key clicks pass through the validator one by one. The first "0" is below
        // 0.5 and must still be let through as an unfinished entry, or "0.7" could never be typed.
        QTest::keyClicks(&edit, "0.7");
        QCOMPARE(edit.text(), QString("0.7"));
        QCOMPARE(edit.styleSheet(), Plain);
        QString comma("0,7");
        int pos = 0;
        QVERIFY(edit.validator()->validate(comma, pos) != QValidator::Acceptable);
    }

    void programTextIsNotFiltered()
    {
        LineEditLimit edit;
        edit.SetIntLimit(0, 9, false);
        // setText bypasses the validator, so the whole text stays in the field and the colour is
        // the only sign that it is out of range.
        edit.setText("12345");
        QCOMPARE(edit.text(), QString("12345"));
        QCOMPARE(edit.styleSheet(), Red);
    }

    void styleUpdatedBeforeLaterConnections()
    {
        LineEditLimit edit;
        edit.SetIntLimit(0, 9, false);
        QString seen;
        // Slots run in the order they were connected. This one is connected last, so it must
        // already see the new colour; a form that reads the style in its own textChanged slot
        // depends on that.
        connect(&edit, &QLineEdit::textChanged, [&] { seen = edit.styleSheet(); });
        edit.setText("5");
        QCOMPARE(seen, Plain);
        edit.setText("50");
        QCOMPARE(seen, Red);
    }
};

// Creates the QApplication that widgets need before any slot runs.
QTEST_MAIN(TestLineEditLimit)
#include "tst_lineeditlimit.moc"
