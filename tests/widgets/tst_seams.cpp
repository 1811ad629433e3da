// The seams that tests replace: pause, message box, file dialog, warning sound.
#include "Seams.h"

#include <QDir>
#include <QElapsedTimer>
#include <QPushButton>
#include <QtTest>

class TestSeams : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { Seams::ResetAll(); }

    void pauseDefaultSleeps()
    {
        QElapsedTimer t;
        t.start();
        Seams::Pause(20);
        QVERIFY(t.elapsed() >= 19);
    }

    void pauseReplaced()
    {
        QList<int> pauses;
        Seams::SetPauseFunction([&](int ms) { pauses << ms; });
        QElapsedTimer t;
        t.start();
        Seams::Pause(10);
        Seams::Pause(1000);
        QVERIFY(t.elapsed() < 500);
        QCOMPARE(pauses, QList<int>({10, 1000}));
        Seams::SetPauseFunction(nullptr);
        t.restart();
        Seams::Pause(15);
        QVERIFY(t.elapsed() >= 14);
    }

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
        QMessageBox *seen = nullptr;
        QString title, text;
        QWidget *seenParent = nullptr;
        int seenIcon = -1;
        QMessageBox::StandardButton seenDefault = QMessageBox::NoButton;
        Seams::SetMessageBoxRunner([&](QMessageBox &box) -> QAbstractButton * {
            seen = &box;
            title = box.windowTitle();
            text = box.text();
            seenParent = box.parentWidget();
            seenIcon = box.icon();
            seenDefault = box.standardButton(box.defaultButton());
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
        QCOMPARE(Seams::RunMessageBox(box), static_cast<QAbstractButton *>(confirm));
    }

    void noButtonChosen()
    {
        Seams::SetMessageBoxRunner([](QMessageBox &) -> QAbstractButton * { return nullptr; });
        QCOMPARE(Seams::Warning(nullptr, "Error", "x"), QMessageBox::NoButton);
    }

    void fileDialogs()
    {
        QList<Seams::FileDialogRequest> requests;
        Seams::SetFileDialogChooser([&](const Seams::FileDialogRequest &r) {
            requests << r;
            return r.kind == Seams::FileDialogKind::Open ? QString("/tmp/in.json") : QString();
        });
        QWidget parent;
        QCOMPARE(Seams::GetOpenFileName(&parent, "Load file", ".", "Config (*.json)"), QString("/tmp/in.json"));
        QCOMPARE(Seams::GetSaveFileName(nullptr, "Save file", "", "Config (*.json)"), QString());
        QCOMPARE(requests.size(), 2);
        QCOMPARE(requests[0].kind, Seams::FileDialogKind::Open);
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
        Seams::ResetAll();
        Seams::PlayWarningSound("/nonexistent/WindowsDing.wav"); // default: a missing file plays nothing
    }
};

QTEST_MAIN(TestSeams)
#include "tst_seams.moc"
