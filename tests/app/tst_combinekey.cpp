// The key-sequence detector of the hidden-functions dialog.
#include "AppTestSupport.h"
#include "CombineKey.h"
#include "InstallSettings.h"
#include "TempWorkDir.h"

#include <QKeyEvent>
#include <QSignalSpy>
#include <QtTest>

using testsupport::TempWorkDir;

namespace {
// The sequence that AllSettings installs: A, B, ... J.
const QList<int> Sequence = {Qt::Key_A, Qt::Key_B, Qt::Key_C, Qt::Key_D, Qt::Key_E,
                             Qt::Key_F, Qt::Key_G, Qt::Key_H, Qt::Key_I, Qt::Key_J};

// The event is built on the stack and handed straight to CheckKey, so no widget, focus or event
// delivery takes part. The return value says whether the key matched; done comes back through the
// reference.
bool release(CombineKey &detector, int key, bool &done)
{
    QKeyEvent event(QEvent::KeyRelease, key, Qt::NoModifier);
    return detector.CheckKey(&event, done);
}

// Types keys; returns how many reported done and the last match result.
int typeKeys(CombineKey &detector, const QList<int> &keys, bool *lastMatched = nullptr)
{
    int completions = 0;
    for (int key : keys) {
        // Starting from true means that a CheckKey that left done untouched would be counted as a
        // completion, so the counts in the tests also require it to be cleared on ordinary keys.
        bool done = true;
        const bool matched = release(detector, key, done);
        if (lastMatched)
            *lastMatched = matched;
        completions += done ? 1 : 0;
    }
    return completions;
}
} // namespace

class TestCombineKey : public QObject
{
    Q_OBJECT
private slots:
    void fullSequenceCompletesAndStartsOver()
    {
        TempWorkDir wd;
        QVERIFY(apptest::LoadSettings(wd.filePath("t.ini"), apptest::AllSettings()));
        CombineKey detector;
        QVERIFY(detector.HasSequence());
        // mid(0, 9) is A to I, which leaves the detector one key short at position 9. mid(9) is J
        // alone and completes it, and the position returns to 0.
        QCOMPARE(typeKeys(detector, Sequence.mid(0, 9)), 0);
        QCOMPARE(detector.Position(), 9);
        QCOMPARE(typeKeys(detector, Sequence.mid(9)), 1);
        QCOMPARE(detector.Position(), 0);
        // Ready again at once.
        QCOMPARE(typeKeys(detector, Sequence), 1);
    }

    void wrongKeyStartsOverWithoutCountingItself()
    {
        TempWorkDir wd;
        QVERIFY(apptest::LoadSettings(wd.filePath("t.ini"), apptest::AllSettings()));
        CombineKey detector;
        bool matched = true;
        typeKeys(detector, Sequence.mid(0, 3));
        // The wrong key is the sequence's first: it still does not begin a new attempt.
        typeKeys(detector, {Sequence.first()}, &matched);
        QVERIFY(!matched);
        QCOMPARE(detector.Position(), 0);
        // B to J would complete a sequence whose A had been taken from the wrong key. Zero
        // completions, together with position 0 above, rule that out.
        QCOMPARE(typeKeys(detector, Sequence.mid(1)), 0);
        QCOMPARE(typeKeys(detector, Sequence), 1);
    }

    void pauseStartsOver()
    {
        TempWorkDir wd;
        QVERIFY(apptest::LoadSettings(wd.filePath("t.ini"), apptest::AllSettings()));
        CombineKey detector;
        // 30 ms keeps the test short. The timer can expire only while events are processed, so the
        // check for position 5 cannot race with it; the wait after it runs the event loop for up
        // to a second.
        detector.SetResetInterval(30);
        typeKeys(detector, Sequence.mid(0, 5));
        QCOMPARE(detector.Position(), 5);
        QTRY_COMPARE_WITH_TIMEOUT(detector.Position(), 0, 1000);
        // The sixth key is now compared with the first entry.
        bool matched = true;
        typeKeys(detector, {Sequence.at(5)}, &matched);
        QVERIFY(!matched);
        QCOMPARE(typeKeys(detector, Sequence), 1);
    }

    void defaultPauseIsOneAndAHalfSeconds()
    {
        TempWorkDir wd;
        QVERIFY(apptest::LoadSettings(wd.filePath("t.ini"), apptest::AllSettings()));
        CombineKey detector;
        // The timer is reached as a child object of the detector, which lets the test read the
        // interval instead of waiting it out.
        QTimer *timer = detector.findChild<QTimer *>();
        QVERIFY(timer);
        typeKeys(detector, Sequence.mid(0, 2));
        QVERIFY(timer->isActive());
        QCOMPARE(timer->interval(), 1500);
        // Calling timeout directly stands for the expiry, so 1.5 seconds need not pass.
        detector.timeout();
        QCOMPARE(detector.Position(), 0);
    }

    // The README's sequence for the demo installation, typed as a keyboard types it: each key's
    // release, and after a capital the release of the Shift that made it. As the README says it
    // opens the dialog; the same keys with Shift, as it once said, do not.
    void readmeSequenceOpensTheDemoDialog_data()
    {
        QTest::addColumn<bool>("withShift");
        QTest::addColumn<bool>("opens");
        QTest::newRow("as the README says") << false << true;
        QTest::newRow("the letters typed with Shift") << true << false;
    }
    void readmeSequenceOpensTheDemoDialog()
    {
        QFETCH(bool, withShift);
        QFETCH(bool, opens);
        QFile readme(QStringLiteral(TORVANE_README));
        QVERIFY(readme.open(QIODevice::ReadOnly | QIODevice::Text));
        // Nine single characters each followed by white space, then a tenth right before the
        // comma. The white space may include line breaks, so the README's text can wrap anywhere
        // in the list.
        const QRegularExpression said(QStringLiteral("type\\s+the ten keys\\s+((?:\\S\\s+){9}\\S),"));
        const QRegularExpressionMatch m = said.match(QString::fromUtf8(readme.readAll()));
        QVERIFY2(m.hasMatch(), "the README names no ten keys to type");
        // The capture still holds the white space between the keys; without it ten characters
        // remain, one for each key.
        QString keys = m.captured(1).remove(QRegularExpression(QStringLiteral("\\s")));
        if (withShift)
            keys = keys.toUpper();
        InstallSettings::Instance().Load(QStringLiteral(TORVANE_DEMO_INI));
        CombineKey detector;
        QVERIFY(detector.HasSequence());
        int completions = 0;
        for (const QChar c : keys) {
            bool done = false;
            // A letter's or digit's key code is its upper-case character's.
            const bool shifted = c.isUpper();
            QKeyEvent release(QEvent::KeyRelease, int(c.toUpper().unicode()), shifted ? Qt::ShiftModifier : Qt::NoModifier,
                              QString(c));
            detector.CheckKey(&release, done);
            completions += done ? 1 : 0;
            // The Shift release goes through the same detector and shares done, so a completion
            // reported on it would be counted as well.
            if (shifted) {
                QKeyEvent shift(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);
                detector.CheckKey(&shift, done);
                completions += done ? 1 : 0;
            }
        }
        QCOMPARE(completions, opens ? 1 : 0);
    }

    void withoutTenValidCodesNothingCompletes_data()
    {
        QTest::addColumn<QString>("line");
        QTest::newRow("absent") << QString();
        // 65 to 73 are A to I, so this row lacks the J (74) that would make ten.
        QTest::newRow("nine codes") << "key_sequence=65,66,67,68,69,70,71,72,73";
        QTest::newRow("eleven codes") << "key_sequence=65,66,67,68,69,70,71,72,73,74,75";
        QTest::newRow("a code that is not a number") << "key_sequence=65,66,67,68,69,70,71,72,73,x";
        QTest::newRow("a zero code") << "key_sequence=65,66,67,68,69,70,71,72,73,0";
    }
    void withoutTenValidCodesNothingCompletes()
    {
        QFETCH(QString, line);
        TempWorkDir wd;
        // The installation's own key_sequence is taken out first, so the row's line is the sole
        // one; the absent row adds none.
        QStringList lines = apptest::SettingsWithout({"key_sequence"});
        if (!line.isEmpty())
            lines << line;
        QVERIFY(apptest::LoadSettings(wd.filePath("t.ini"), lines));
        CombineKey detector;
        QVERIFY(!detector.HasSequence());
        QCOMPARE(typeKeys(detector, Sequence + Sequence), 0);
        // Ten zero keys would match a detector that had kept unset or unreadable codes as 0 and
        // compared against them.
        QCOMPARE(typeKeys(detector, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), 0);
    }
};

QTEST_GUILESS_MAIN(TestCombineKey)
#include "tst_combinekey.moc"
