// The seams that tests replace: the gaps, message box, file dialog, warning sound, URL opener; and the
// shared recorders of tests/support that replace them.
#include "DialogScripts.h"
#include "Seams.h"

#include <QAudioDeviceInfo>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QPushButton>
#include <QtTest>

// Checks the replaceable seams by installing lambdas or the shared recorders in place of the real
// gap, message box, file dialog, sound and URL opener. Each test installs its replacement, calls
// the seam the way application code would, and compares both what the replacement received and
// what the caller got back. The replacements are process-wide state and mostly capture locals of
// the test by reference, so they must be removed before another test runs. The later tests cover
// the default sound player and the recorders themselves.
class TestSeams : public QObject
{
    Q_OBJECT
private slots:
    // QtTest runs this after each test function and each data row, also after a failed one, so no
    // installed lambda outlives the locals it refers to.
    void cleanup() { Seams::ResetAll(); }

    // The gaps: replaced, each is reported and none is to be waited; restored, the sender waits them.
    void gapsReplaced()
    {
        // False tells the caller that nothing took the gap over and that it has to wait the time
        // itself.
        QVERIFY(!Seams::GapReplaced(10));
        QList<int> pauses;
        Seams::SetPauseFunction([&](int ms) { pauses << ms; });
        QVERIFY(Seams::GapReplaced(10));
        QVERIFY(Seams::GapReplaced(1000));
        QCOMPARE(pauses, QList<int>({10, 1000}));
        Seams::SetPauseFunction(nullptr);
        QVERIFY(!Seams::GapReplaced(15));
        // Still two entries: the 15 ms request after the removal did not reach the old lambda.
        QCOMPARE(pauses.size(), 2);
    }

    // Each row pairs a wrapper, picked by number in the switch of standardBoxes(), with the icon
    // its box must show. The icon is stored as int to match the column type.
    void standardBoxes_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("icon");
        QTest::newRow("information") << 0 << int(QMessageBox::Information);
        QTest::newRow("warning") << 1 << int(QMessageBox::Warning);
        QTest::newRow("question") << 2 << int(QMessageBox::Question);
        QTest::newRow("critical") << 3 << int(QMessageBox::Critical);
    }

    void standardBoxes()
    {
        QFETCH(int, kind);
        QFETCH(int, icon);
        QWidget parent;
        // Serves only as a sign that the runner was called; it is compared with null and not
        // dereferenced, because the box may be gone once the wrapper returns.
        QMessageBox *seen = nullptr;
        QString title, text;
        QWidget *seenParent = nullptr;
        int seenIcon = -1;
        QMessageBox::StandardButton seenDefault = QMessageBox::NoButton;
        // Copies what it needs while the box still exists, since the checks run after the wrapper
        // has returned.
        Seams::SetMessageBoxRunner([&](QMessageBox &box) -> QAbstractButton * {
            seen = &box;
            title = box.windowTitle();
            text = box.text();
            seenParent = box.parentWidget();
            seenIcon = box.icon();
            seenDefault = box.standardButton(box.defaultButton());
            // Cancel differs from the default button Ok, so a wrapper that returned its default
            // instead of the runner's choice would fail.
            return box.button(QMessageBox::Cancel);
        });
        const auto buttons = QMessageBox::Ok | QMessageBox::Cancel;
        QMessageBox::StandardButton r = QMessageBox::NoButton;
        switch (kind) {
        case 0: r = Seams::Information(&parent, "T", "X", buttons, QMessageBox::Ok); break;
        case 1: r = Seams::Warning(&parent, "T", "X", buttons, QMessageBox::Ok); break;
        case 2: r = Seams::Question(&parent, "T", "X", buttons, QMessageBox::Ok); break;
        default: r = Seams::Critical(&parent, "T", "X", buttons, QMessageBox::Ok); break;
        }
        QVERIFY(seen);
        QCOMPARE(r, QMessageBox::Cancel);
        QCOMPARE(title, QString("T"));
        QCOMPARE(text, QString("X"));
        QCOMPARE(seenParent, &parent);
        QCOMPARE(seenIcon, icon);
        QCOMPARE(seenDefault, QMessageBox::Ok);
    }

    // A box built by the caller goes through RunMessageBox, which must hand back the very button
    // the runner picked. Custom buttons have no distinct standard value, so the pointer is the
    // answer.
    void customButtonsBox()
    {
        QMessageBox box;
        QPushButton *confirm = box.addButton("Confirm", QMessageBox::ApplyRole);
        box.addButton("Stop", QMessageBox::AcceptRole);
        Seams::SetMessageBoxRunner([&](QMessageBox &b) -> QAbstractButton * {
            for (QAbstractButton *btn : b.buttons())
                if (btn->text() == "Confirm")
                    return btn;
            return nullptr;
        });
        // The cast gives both sides the same type, which QCOMPARE requires.
        QCOMPARE(Seams::RunMessageBox(box), static_cast<QAbstractButton *>(confirm));
    }

    // A null button from the runner must come out of the standard wrappers as NoButton.
    void noButtonChosen()
    {
        Seams::SetMessageBoxRunner([](QMessageBox &) -> QAbstractButton * { return nullptr; });
        QCOMPARE(Seams::Warning(nullptr, "Error", "x"), QMessageBox::NoButton);
    }

    void fileDialogs()
    {
        QList<Seams::FileDialogRequest> requests;
        // One chooser serves both dialogs and tells them apart by kind. The empty string for Save
        // must reach the caller unchanged, as a dialog without a chosen file.
        Seams::SetFileDialogChooser([&](const Seams::FileDialogRequest &r) {
            requests << r;
            return r.kind == Seams::FileDialogKind::Open ? QString("/tmp/in.json") : QString();
        });
        QWidget parent;
        QCOMPARE(Seams::GetOpenFileName(&parent, "Load file", ".", "Config (*.json)"), QString("/tmp/in.json"));
        QCOMPARE(Seams::GetSaveFileName(nullptr, "Save file", "", "Config (*.json)"), QString());
        QCOMPARE(requests.size(), 2);
        QCOMPARE(requests[0].kind, Seams::FileDialogKind::Open);
        // The parent must be passed through as the same pointer.
        QCOMPARE(requests[0].parent, &parent);
        QCOMPARE(requests[0].caption, QString("Load file"));
        QCOMPARE(requests[0].directory, QString("."));
        QCOMPARE(requests[0].filter, QString("Config (*.json)"));
        QCOMPARE(requests[1].kind, Seams::FileDialogKind::Save);
        QCOMPARE(requests[1].caption, QString("Save file"));
    }

    void warningSound()
    {
        QStringList played;
        Seams::SetSoundPlayer([&](const QString &p) { played << p; });
        Seams::PlayWarningSound(Seams::WarningSoundPath());
        QCOMPARE(played, QStringList{QDir::currentPath() + "/WindowsDing.wav"});
        // Puts the default player back in the middle of the test, so the next call runs the real
        // code; it passes by returning normally.
        Seams::ResetAll();
        Seams::PlayWarningSound("/nonexistent/WindowsDing.wav"); // default: a missing file plays nothing
    }

    // Without a sound device the default player says so in one line, once, however often a
    // confirmation asks for the tone; the multimedia backend's own complaints never show.
    void toneWithoutSoundDeviceSaysSoOnce()
    {
        // The message under test appears only without an output device, so elsewhere there is
        // nothing to check.
        if (!QAudioDeviceInfo::availableDevices(QAudio::AudioOutput).isEmpty())
            QSKIP("this machine has a sound device");
        QTemporaryDir dir;
        const QString wav = dir.filePath("WindowsDing.wav");
        QFile f(wav);
        // The four bytes make the file exist, so the default player does not stop at its
        // missing-file case.
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write("RIFF") == 4);
        f.close();
        // Static because qInstallMessageHandler takes a plain function pointer: the lambda may
        // capture nothing, but it can use a static. The list outlives a call, hence the clear.
        static QStringList lines;
        lines.clear();
        const auto previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &m) { lines << m; });
        for (int i = 0; i < 3; ++i)
            Seams::PlayWarningSound(wav);
        // Restored before the comparison, since a failing QCOMPARE returns at once and would leave
        // the handler installed.
        qInstallMessageHandler(previous);
        QCOMPARE(lines, QStringList{"No sound device: the confirmation tone stays silent."});
    }

    // A report's mailto address reaches the recorder whole, and no mail program starts: the
    // desktop handler is not called while the recorder is installed, nor after a reset to it.
    void urlOpenerRecords()
    {
        const QUrl report("mailto:service@example.invalid?subject=Error report&body=E1%0AE2");
        {
            // The block ends the recorder's life before the next opener is installed, so its
            // destructor cannot interfere with that one.
            testsupport::UrlRecorder urls;
            QVERIFY(Seams::OpenUrl(report));
            // Refusing changes just the result: OpenUrl returns false, yet the second address is
            // recorded as well.
            urls.SetAccepted(false);
            QVERIFY(!Seams::OpenUrl(QUrl("https://example.invalid/")));
            QCOMPARE(urls.urls, QList<QUrl>({report, QUrl("https://example.invalid/")}));
            // The encoded form shows that the %0A line break in the body and the blank in the
            // subject arrive as they were sent.
            QCOMPARE(urls.urls.at(0).toString(QUrl::FullyEncoded), report.toString(QUrl::FullyEncoded));
        }
        QList<QUrl> seen;
        Seams::SetUrlOpener([&](const QUrl &u) { seen << u; return true; });
        QVERIFY(Seams::OpenUrl(report));
        QCOMPARE(seen.size(), 1);
    }

    // The recorder closes each box with the button asked for: by text, by role, by standard button,
    // else the first; an answer that fits no button is reported, not guessed.
    void boxRecorderChoosesButtons()
    {
        // Answers are used up in the order given, one per box. "Stop" closes the first box,
        // ApplyRole picks "Confirm" in the second, Cancel closes the third, "Yes" the fourth, and
        // "Retry" fits nothing in the fifth.
        testsupport::BoxRecorder boxes;
        boxes.Answer("Stop");
        boxes.Answer(QMessageBox::ApplyRole);
        boxes.Answer(QMessageBox::Cancel);
        boxes.Answer("Yes");
        boxes.Answer("Retry");
        auto confirmStop = [] {
            QMessageBox box;
            box.setWindowTitle("Auto learn warning");
            box.addButton("Confirm", QMessageBox::ApplyRole);
            QPushButton *stop = box.addButton("Stop", QMessageBox::AcceptRole);
            QAbstractButton *clicked = Seams::RunMessageBox(box);
            // "Stop" is recognised by its pointer, another button by its text, and no button gives
            // an empty string.
            return clicked == stop ? QString("Stop") : clicked ? clicked->text() : QString();
        };
        QCOMPARE(confirmStop(), QString("Stop"));
        QCOMPARE(confirmStop(), QString("Confirm"));
        QCOMPARE(Seams::Question(nullptr, "Report", "x", QMessageBox::Apply | QMessageBox::Cancel), QMessageBox::Cancel);
        QCOMPARE(Seams::Question(nullptr, "Q", "x"), QMessageBox::Yes);
        QCOMPARE(Seams::Warning(nullptr, "W", "x"), QMessageBox::NoButton);
        // The five answers are used up by now, so this sixth box falls back to its first button,
        // Ok.
        QCOMPARE(Seams::Warning(nullptr, "Error", "x", QMessageBox::Ok | QMessageBox::Cancel), QMessageBox::Ok);
        QCOMPARE(boxes.Titles(), QStringList({"Auto learn warning", "Auto learn warning", "Report", "Q", "W", "Error"}));
        QStringList buttons = boxes.boxes.at(0).buttons;
        // Sorted so that the check does not depend on the order in which the box lists its
        // buttons.
        buttons.sort();
        QCOMPARE(buttons, QStringList({"Confirm", "Stop"}));
        // Index 4 is the "Retry" box: it is recorded like the others, but with an empty clicked
        // text.
        QCOMPARE(boxes.boxes.at(4).clicked, QString());
        QCOMPARE(boxes.Unmatched().size(), 1);
        QVERIFY(boxes.Unmatched().at(0).contains("Retry"));
    }
};

// Q_OBJECT in a .cpp file needs the moc output included at the end of that same file.
QTEST_MAIN(TestSeams)
#include "tst_seams.moc"
