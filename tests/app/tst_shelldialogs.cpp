// The about, configuration-data and splash dialogs: what other parts rely on.
#include "ConfigDataDialog.h"
#include "LogoDialog.h"
#include "VersionDialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QSequentialAnimationGroup>
#include <QtTest>

// Checks what other code may read from three dialogs: title, size, window flags, object names and
// initial field contents. Each test builds its own dialogs on the stack or in a scoped pointer, so
// no state passes between tests. Only the last test shows its dialogs and runs the event loop; the
// others inspect them straight after construction.
class TestShellDialogs : public QObject
{
    Q_OBJECT
private slots:
    // The save road records this exact text as the program's version.
    void versionText()
    {
        VersionDialog d;
        QCOMPARE(d.GetVersionText(), QStringLiteral("Torvane V1.0.61.1"));
        QCOMPARE(d.windowTitle(), QStringLiteral("About Torvane"));
    }

    void fixedSizesWithoutHelpButton_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QSize>("size");
        QTest::newRow("version") << "version" << QSize(646, 200);
        QTest::newRow("config data") << "config" << QSize(400, 120);
    }

    void fixedSizesWithoutHelpButton()
    {
        QFETCH(QString, dialog);
        QFETCH(QSize, size);
        // Any tag other than "version" builds a ConfigDataDialog, so a new data row for another
        // dialog needs its own branch here. The casts give both branches one pointer type, which
        // the conditional operator requires.
        QScopedPointer<QDialog> d(dialog == "version" ? static_cast<QDialog *>(new VersionDialog)
                                                      : static_cast<QDialog *>(new ConfigDataDialog));
        // Equal minimum and maximum, e.g. 646 x 200 for both, are what stop the user resizing the
        // dialog.
        QCOMPARE(d->minimumSize(), size);
        QCOMPARE(d->maximumSize(), size);
        QVERIFY(!(d->windowFlags() & Qt::WindowContextHelpButtonHint));
    }

    void configDataFields()
    {
        ConfigDataDialog d;
        QCOMPARE(d.windowTitle(), QStringLiteral("Config Data"));
        // Callers fill these fields through the getters, so each must exist before its state is
        // read.
        for (QLineEdit *edit : {d.GetClientCodeEdit(), d.GetSkuEdit(), d.GetSerialNumberEdit()}) {
            QVERIFY(edit);
            QVERIFY(edit->isReadOnly());
            QVERIFY(edit->text().isEmpty());
        }
        QCOMPARE(d.GetClientCodeEdit()->objectName(), QStringLiteral("ccEdit"));
        QCOMPARE(d.GetSkuEdit()->objectName(), QStringLiteral("skuEdit"));
        QCOMPARE(d.GetSerialNumberEdit()->objectName(), QStringLiteral("snEdit"));
    }

    void splashForm()
    {
        LogoDialog d;
        QCOMPARE(d.objectName(), QStringLiteral("LogoDialog"));
        QCOMPARE(d.size(), QSize(224, 56));
        QVERIFY(d.windowFlags() & Qt::FramelessWindowHint);
        auto *label = d.findChild<QLabel *>("label");
        QVERIFY(label);
        QVERIFY(!label->pixmap(Qt::ReturnByValue).isNull());
        QCOMPARE(label->pixmap(Qt::ReturnByValue).size(), QSize(224, 56));
        QVERIFY(label->text().isEmpty());
    }

    // A splash without a group stays open; with one it closes when the group finishes.
    void splashClosesWithItsGroup()
    {
        // Declared before the dialogs, so it is destroyed after them and withGroup's pointer stays
        // valid.
        QSequentialAnimationGroup group;
        group.addPause(10);
        LogoDialog alone;
        LogoDialog withGroup(nullptr, &group);
        alone.show();
        withGroup.show();
        group.start();
        QTRY_VERIFY(!withGroup.isVisible());
        // Checked only after withGroup has closed, so the group's finish has already had its
        // chance to affect this one.
        QVERIFY(alone.isVisible());
    }
};

QTEST_MAIN(TestShellDialogs)
#include "tst_shelldialogs.moc"
