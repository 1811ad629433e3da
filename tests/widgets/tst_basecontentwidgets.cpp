// BaseContentWidgets: SendCommand, ClearTrip, ReadConfigData, CheckLineEditsValid.
#include "BaseContentWidgets.h"
#include "Globals.h"
#include "LineEditLimit.h"
#include "Seams.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QMetaType>
#include <QSignalSpy>
#include <QtTest>

namespace {
class TestPage : public BaseContentWidgets
{
    Q_OBJECT
public:
    using BaseContentWidgets::BaseContentWidgets;
    void InitPage() override {}
    void ResetPage() override {}
    void SetDongle(Dongle *d) override { dongle = d; }
    void EnterPage() override {}
    void LeavePage() override {}
public slots:
    void GetResoveByte(QByteArray) override {}
};

const QString Red = QStringLiteral("background-color: rgb(255, 0, 0)");
} // namespace

class TestBaseContentWidgets : public QObject
{
    Q_OBJECT
private slots:
    void cleanup()
    {
        ResetProcessValues();
        Seams::ResetAll();
    }

    void construction()
    {
        TestPage page;
        QCOMPARE(page.GetName(), QString());
        QVERIFY(page.GetDongle() == nullptr);
        QVERIFY(page.CheckAllGroups());
    }

    // (second-controller mode, name, parameter, reconnect) -> (signal, name, parameter)
    void sendCommand_data()
    {
        QTest::addColumn<bool>("bravik");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("param");
        QTest::addColumn<bool>("reconnect");
        QTest::addColumn<QString>("signal");
        QTest::addColumn<QString>("sentName");
        QTest::addColumn<QByteArray>("sentParam");

        const QByteArray eight = QByteArray::fromHex("0102030405060708");
        const QByteArray six = QByteArray::fromHex("A1B2C3D4E5F6");
        QTest::newRow("plain read") << false << "InitialRDBMSHealth" << QByteArray() << false << "str" << "InitialRDBMSHealth" << QByteArray();
        QTest::newRow("bravik read gets suffix") << true << "InitialRDBMSHealth" << QByteArray() << false << "str" << "InitialRDBMSHealth-BRAVIK" << QByteArray();
        QTest::newRow("bravik already suffixed") << true << "InitialRDBMSHealth-BRAVIK" << QByteArray() << false << "str" << "InitialRDBMSHealth-BRAVIK" << QByteArray();
        QTest::newRow("BRAVIK anywhere") << true << "BRAVIKInitialX" << QByteArray() << false << "str" << "BRAVIKInitialX" << QByteArray();
        QTest::newRow("lower-case bravik gets suffix") << true << "InitialX-bravik" << QByteArray() << false << "str" << "InitialX-bravik-BRAVIK" << QByteArray();
        QTest::newRow("clear mode never changes") << false << "InitialX-bravik" << QByteArray() << false << "str" << "InitialX-bravik" << QByteArray();
        QTest::newRow("write with 8 bytes") << false << "InitialWRTSLimit1" << eight << false << "param" << "InitialWRTSLimit1" << eight;
        QTest::newRow("bravik write with 8 bytes") << true << "InitialWRTSLimit1" << eight << false << "param" << "InitialWRTSLimit1-BRAVIK" << eight;
        QTest::newRow("reconnect with parameter") << false << "InitialEraserByte" << six << true << "reconnect" << "InitialEraserByte" << six;
        QTest::newRow("bravik reconnect") << true << "InitialEraserByte" << six << true << "reconnect" << "InitialEraserByte-BRAVIK" << six;
        QTest::newRow("reconnect without parameter is a plain write") << false << "Initial10FByte" << QByteArray() << true << "str" << "Initial10FByte" << QByteArray();
        QTest::newRow("reconnect with empty non-null parameter") << false << "Initial10FByte" << QByteArray("") << true << "str" << "Initial10FByte" << QByteArray();
    }

    void sendCommand()
    {
        QFETCH(bool, bravik);
        QFETCH(QString, name);
        QFETCH(QByteArray, param);
        QFETCH(bool, reconnect);
        QFETCH(QString, signal);
        QFETCH(QString, sentName);
        QFETCH(QByteArray, sentParam);

        BravikMode = bravik;
        TestPage page;
        QSignalSpy bytes(&page, &BaseContentWidgets::PostWriteByte);
        QSignalSpy str(&page, &BaseContentWidgets::PostWriteWithStr);
        QSignalSpy withParam(&page, &BaseContentWidgets::PostWriteWithStrOneParam);
        QSignalSpy reconnectSpy(&page, &BaseContentWidgets::PostReConnectWithDongle);
        page.SendCommand(name, param, reconnect);

        QCOMPARE(bytes.count(), 0);
        QCOMPARE(str.count(), signal == "str" ? 1 : 0);
        QCOMPARE(withParam.count(), signal == "param" ? 1 : 0);
        QCOMPARE(reconnectSpy.count(), signal == "reconnect" ? 1 : 0);
        QSignalSpy &spy = signal == "str" ? str : signal == "param" ? withParam : reconnectSpy;
        QCOMPARE(spy.at(0).at(0).toString(), sentName);
        if (signal != "str")
            QCOMPARE(spy.at(0).at(1).toByteArray(), sentParam);
    }

    void clearTrip_data()
    {
        QTest::addColumn<bool>("bravik");
        QTest::newRow("first controller") << false;
        QTest::newRow("second controller") << true;
    }

    void clearTrip()
    {
        QFETCH(bool, bravik);
        BravikMode = bravik;
        TestPage page;
        QSignalSpy str(&page, &BaseContentWidgets::PostWriteWithStr);
        QStringList order;
        QString title, text;
        QList<QMessageBox::StandardButton> buttons;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        connect(&page, &BaseContentWidgets::PostWriteWithStr, [&] { order << "sent"; });
        Seams::SetMessageBoxRunner([&](QMessageBox &box) -> QAbstractButton * {
            order << "box";
            title = box.windowTitle();
            text = box.text();
            icon = box.icon();
            for (QAbstractButton *b : box.buttons())
                buttons << box.standardButton(b);
            return box.button(QMessageBox::Ok);
        });
        page.ClearTrip();
        QCOMPARE(str.count(), 1);
        QCOMPARE(str.at(0).at(0).toString(), QString("InitialClearTrip"));
        QCOMPARE(order, QStringList({"sent", "box"}));
        QCOMPARE(title, QString("Clear"));
        QCOMPARE(text, QString("Clear trip"));
        QCOMPARE(icon, QMessageBox::Information);
        QCOMPARE(buttons, QList<QMessageBox::StandardButton>{QMessageBox::Ok});
    }

    void readConfigData()
    {
        BravikMode = true;
        TestPage page;
        QSignalSpy str(&page, &BaseContentWidgets::PostWriteWithStr);
        QSignalSpy other(&page, &BaseContentWidgets::PostWriteWithStrOneParam);
        page.ReadConfigData();
        QCOMPARE(str.count(), 1);
        QCOMPARE(str.at(0).at(0).toString(), QString("InitialReadConfigData"));
        QCOMPARE(other.count(), 0);
    }

    void baseBodiesSendNothing()
    {
        TestPage page;
        QSignalSpy str(&page, &BaseContentWidgets::PostWriteWithStr);
        QSignalSpy withParam(&page, &BaseContentWidgets::PostWriteWithStrOneParam);
        page.GetConfigData(nullptr, QString());
        page.SetConfigData("{}");
        page.WriteAllGroups();
        page.ReadAllGroups();
        page.GetUpdateDataByteToView(true);
        page.GetDongleFWByte(QByteArray(8, 1));
        page.GetUpdateFinishState(QByteArray(8, 0));
        QCOMPARE(str.count() + withParam.count(), 0);
    }

    void checkLineEditsValid()
    {
        TestPage page;
        QWidget container;
        QVERIFY(page.CheckLineEditsValid(&container, false)); // no line edits
        QVERIFY(page.CheckLineEditsValid(&container, true));

        auto *a = new QLineEdit(&container);
        auto *b = new LineEditLimit(&container);
        b->SetIntLimit(0, 9, true);
        b->setText("x");
        b->setText(""); // plain, empty
        QVERIFY(page.CheckLineEditsValid(&container, true));   // all empty, none red
        QVERIFY(!page.CheckLineEditsValid(&container, false)); // empty fails

        a->setText("1");
        b->setText("2");
        QVERIFY(page.CheckLineEditsValid(&container, false));

        b->setText("22"); // red
        QVERIFY(!page.CheckLineEditsValid(&container, true));
        b->setReadOnly(true); // a read-only red edit does not count
        QVERIFY(page.CheckLineEditsValid(&container, true));
        b->setReadOnly(false);
        b->setEnabled(false); // a disabled red edit counts
        QVERIFY(!page.CheckLineEditsValid(&container, true));
        b->setText("3");
        QVERIFY(page.CheckLineEditsValid(&container, false));

        // A red edit inside a group box is a grandchild: not seen.
        auto *group = new QGroupBox(&container);
        auto *inner = new QLineEdit(group);
        inner->setStyleSheet(Red);
        QVERIFY(page.CheckLineEditsValid(&container, false));
        QVERIFY(!page.CheckLineEditsValid(group, true));

        // Read-only empty edit with onlyRed false does not count either.
        auto *ro = new QLineEdit(&container);
        ro->setReadOnly(true);
        QVERIFY(page.CheckLineEditsValid(&container, false));
        QVERIFY(page.CheckLineEditsValid(nullptr, false));
    }

    void pagePointerMetatype()
    {
        TestPage page;
        QVERIFY(QMetaType::type("BaseContentWidgets*") != QMetaType::UnknownType);
        QCOMPARE(PageNameOf(&page), QString()); // the page name, empty for this page
    }
};

QTEST_MAIN(TestBaseContentWidgets)
#include "tst_basecontentwidgets.moc"
