// The "Parameters" page and the empty page skeletons' names.
#include "BaseDongle.h"
#include "ParametersWidget.h"

#include <QLabel>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

// Builds the page without showing it and reads its name, layout and label back, then calls the
// page's interface with signal spies attached. The first test fixes the form as it stands right
// after construction, before InitPage. The second makes the calls a host window would make and
// expects no write or reconnect signal, with the dongle pointer unchanged at the end.
class TestParametersWidget : public QObject
{
    Q_OBJECT
private slots:
    void form()
    {
        ParametersWidget page;
        QCOMPARE(page.objectName(), QString("ParametersWidget"));
        QCOMPARE(page.GetName(), QString("Parameters"));
        QCOMPARE(page.size(), QSize(700, 700));
        QCOMPARE(page.minimumSize(), QSize(700, 700));
        QCOMPARE(page.windowTitle(), QString("Form"));
        auto *layout = qobject_cast<QVBoxLayout *>(page.layout());
        QVERIFY(layout);
        QCOMPARE(layout->objectName(), QString("verticalLayout"));
        QCOMPARE(layout->spacing(), 0);
        QCOMPARE(layout->contentsMargins(), QMargins(0, 0, 0, 0));
        auto *label = page.findChild<QLabel *>("label");
        QVERIFY(label);
        QCOMPARE(label->text(), QString("\nFeature not turned on"));
        QCOMPARE(label->alignment(), Qt::AlignCenter);
        QCOMPARE(label->font().family(), QString("Arial"));
        QCOMPARE(label->font().pointSize(), 26);
    }

    void sendsNothingAndKeepsTheDongle()
    {
        ParametersWidget page;
        QSignalSpy a(&page, &BaseContentWidgets::PostWriteWithStr);
        QSignalSpy b(&page, &BaseContentWidgets::PostWriteWithStrOneParam);
        QSignalSpy c(&page, &BaseContentWidgets::PostWriteByte);
        QSignalSpy d(&page, &BaseContentWidgets::PostReConnectWithDongle);
        BaseDongle facade;
        BaseDongle *dongle = &facade;
        page.InitPage();
        page.SetDongle(dongle);
        page.EnterPage();
        page.LeavePage();
        page.ResetPage();
        page.ReadAllGroups();
        page.WriteAllGroups();
        // A null argument, an empty name, an empty JSON object and a reply of twelve zero bytes
        // must pass through without a signal.
        page.GetConfigData(nullptr, QString());
        page.SetConfigData("{}");
        page.GetResoveByte(QByteArray(12, 0));
        page.GetUpdateDataByteToView(true);
        // Counts cannot be negative, so a sum of zero proves that none of the four signals was
        // emitted.
        QCOMPARE(a.count() + b.count() + c.count() + d.count(), 0);
        QVERIFY(page.GetDongle() == dongle);
    }
};

QTEST_MAIN(TestParametersWidget)
#include "tst_parameterswidget.moc"
