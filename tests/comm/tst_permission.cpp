// Page policy by user level.
#include "Permission.h"

#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

// The manager builds a policy object from a level number, and that object answers connection
// events through PostConnectStatus. The tests cover its answers, its lifetime and its effect on
// widgets.
class TestPermission : public QObject
{
    Q_OBJECT
private slots:
    // The four status rows, for both levels: (event) -> (connect, disconnect, showContent).
    void status_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("event");
        QTest::addColumn<bool>("connect");
        QTest::addColumn<bool>("disconnect");
        QTest::addColumn<bool>("showContent");
        // Both levels share one set of expectations, so a difference between the two policies in
        // any of these events fails a row. The prefix keeps the row names distinct.
        for (int level : {0, 1}) {
            const QByteArray l = level == 0 ? "OEM: " : "Leader: ";
            QTest::newRow(l + "reset") << level << "reset" << false << false << false;
            QTest::newRow(l + "apply with a port") << level << "apply COM3" << true << false << false;
            // Without a port name connecting stays disallowed, which leaves the same state as
            // after a reset.
            QTest::newRow(l + "apply without a port") << level << "apply" << false << false << false;
            QTest::newRow(l + "connected") << level << "success" << false << true << true;
            // After an error connecting is allowed again, so the user can retry; the content stays
            // hidden.
            QTest::newRow(l + "error") << level << "error" << true << false << false;
        }
    }

    void status()
    {
        QFETCH(int, level);
        QFETCH(QString, event);
        QFETCH(bool, connect);
        QFETCH(bool, disconnect);
        QFETCH(bool, showContent);

        ManagePermission manager;
        manager.CreatePermission(level);
        BasePermission *p = manager.GetPermission();
        QVERIFY(p);
        // The spy has to exist before the event is sent, because the signal is emitted during the
        // call.
        QSignalSpy spy(p, &BasePermission::PostConnectStatus);
        if (event == "reset")
            p->ResetConnectStatus();
        else if (event == "apply COM3")
            p->GetConnectPermission("COM3");
        else if (event == "apply")
            p->GetConnectPermission(QString());
        else if (event == "success")
            p->GetConnectSuccess();
        else
            p->GetConnectError();
        // Exactly one signal per event. The check also protects the at(0) accesses that follow.
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toBool(), connect);
        QCOMPARE(spy.at(0).at(1).toBool(), disconnect);
        QCOMPARE(spy.at(0).at(2).toBool(), showContent);
    }

    void namesAndClasses()
    {
        ManagePermission manager;
        QVERIFY(manager.GetPermission() == nullptr);
        manager.CreatePermission(0);
        QVERIFY(qobject_cast<PermissionOEM *>(manager.GetPermission()));
        QCOMPARE(manager.GetPermission()->GetName(), QString("OEM"));
        // The manager is the parent, so the policy object is destroyed with it and callers must
        // not delete the pointer they get.
        QCOMPARE(manager.GetPermission()->parent(), &manager);
        manager.CreatePermission(1);
        QVERIFY(qobject_cast<PermissionLeader *>(manager.GetPermission()));
        QCOMPARE(manager.GetPermission()->GetName(), QString("Leader"));
    }

    void replacingReleasesTheOldObject()
    {
        ManagePermission manager;
        manager.CreatePermission(0);
        // A QPointer turns null when its object is destroyed, which lets the test observe the
        // deletion without touching freed memory.
        QPointer<BasePermission> old = manager.GetPermission();
        manager.CreatePermission(1);
        QVERIFY(manager.GetPermission() != old.data());
        // No event loop runs inside a test function, so deferred deletions have to be delivered by
        // hand before the old object can be expected to be gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(old.isNull());
        // Counted after the delivery, since an object awaiting deletion would still be found among
        // the children.
        QCOMPARE(manager.findChildren<BasePermission *>().size(), 1);
    }

    void levelTwoMakesNoPolicyObject()
    {
        ManagePermission manager;
        manager.CreatePermission(1);
        QPointer<BasePermission> old = manager.GetPermission();
        // Level 2 has no policy, yet the old one must still be released and the getter must return
        // null instead of the previous pointer.
        manager.CreatePermission(2);
        QVERIFY(manager.GetPermission() == nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(old.isNull());
        QVERIFY(manager.findChildren<BasePermission *>().isEmpty());
        // A negative level is handled the same way, here starting from a manager that already
        // holds nothing.
        manager.CreatePermission(-1);
        QVERIFY(manager.GetPermission() == nullptr);
    }

    void widgetRestrictions_data()
    {
        QTest::addColumn<int>("level");
        QTest::newRow("OEM") << 0;
        QTest::newRow("Leader") << 1;
    }

    void widgetRestrictions()
    {
        QFETCH(int, level);
        ManagePermission manager;
        manager.CreatePermission(level);
        BasePermission *p = manager.GetPermission();
        QSignalSpy spy(p, &BasePermission::PostConnectStatus);
        QWidget window;
        auto *encrypt = new QPushButton(&window);
        auto *group = new QWidget(&window);
        // isVisible() is true only if the parent window is shown too, so without this the button
        // check below would fail whatever the policy did.
        window.show();
        p->CheckWidgetPermission(encrypt);
        p->CheckWidgetHide(group);
        // The two calls restrict differently: the button is disabled but stays in view, while the
        // group disappears from the layout.
        QVERIFY(!encrypt->isEnabled());
        QVERIFY(encrypt->isVisible());
        QVERIFY(group->isHidden());
        // Restricting widgets must not send a connection status as a side effect.
        QCOMPARE(spy.count(), 0);
        p->CheckWidgetPermission(nullptr); // harmless
        p->CheckWidgetHide(nullptr);
    }

    // Connected the way the pages' signals are: by the slot, through the base class.
    void slotsReachableBySignals()
    {
        ManagePermission manager;
        manager.CreatePermission(1);
        QSignalSpy spy(manager.GetPermission(), &BasePermission::PostConnectStatus);
        // invokeMethod looks the slot up by name and returns false if it is not known to the
        // meta-object, so this fails if the method stops being a slot or changes its signature.
        QVERIFY(QMetaObject::invokeMethod(manager.GetPermission(), "GetConnectSuccess"));
        QVERIFY(QMetaObject::invokeMethod(manager.GetPermission(), "GetConnectPermission", Q_ARG(QString, "COM7")));
        // Sender and receiver share a thread, so the calls run at once and both signals are
        // already recorded here.
        QCOMPARE(spy.count(), 2);
        // The second call names a port, so the first argument of its signal, connect, is true.
        QCOMPARE(spy.at(1).at(0).toBool(), true);
    }
};

// Unlike the router and settings tests this one creates widgets, which need a full QApplication.
QTEST_MAIN(TestPermission)
#include "tst_permission.moc"
