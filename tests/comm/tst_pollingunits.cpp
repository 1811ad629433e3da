/*
 * Checks how polling units are kept and driven through a protocol object: each is found by its
 * name plus the name of its page, not by the page object's address. The page names come from a
 * process-wide lookup that is installed before the first test and cleared after the last. Most
 * tests register units, change them, then compare a text snapshot of the whole list; one runs a
 * single unit on real time and counts its signals.
 */
#include "BaseContentWidgetsPtr.h"
#include "Globals.h"
#include "Protocal20.h"
#include "WriteByteUnit.h"

#include <QHash>
#include <QtTest>

// Pages stand in as opaque addresses; the lookup gives their names, as the page library's does.
static BaseContentWidgets *page(quintptr n) { return reinterpret_cast<BaseContentWidgets *>(n * 0x100); }
// The address is 0x100, no real object, so it may be compared or looked up but not dereferenced.
static BaseContentWidgets *const service = page(1);
static BaseContentWidgets *const serviceTwin = page(2);   // another object with the same name
static BaseContentWidgets *const update = page(3);

// Gives one "name/page/interval/on|off" string per unit, such as "A/Service/500/on", in the order
// of Units(), so a comparison also checks order and count.
static QStringList describe(const BaseProtocal &p)
{
    QStringList out;
    for (WriteByteUnit *u : p.Units())
        out << QStringLiteral("%1/%2/%3/%4").arg(u->GetName(), PageNameOf(u->GetWidget())).arg(u->Interval()).arg(u->IsRunning() ? "on" : "off");
    return out;
}

class TestPollingUnits : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        SetPageNameLookup([](const BaseContentWidgets *w) {
            static const QHash<const BaseContentWidgets *, QString> names = {
                {service, "Service"}, {serviceTwin, "Service"}, {update, "Update"}};
            return names.value(w);
        });
    }
    void cleanupTestCase() { SetPageNameLookup(nullptr); }

    void registerTwiceKeepsFirst()
    {
        Protocal20 p;
        p.AppendByteUnit("InitialRDBMSInfo", service, 500);
        p.AppendByteUnit("InitialRDBMSInfo", service, 1000);
        QCOMPARE(describe(p), QStringList{"InitialRDBMSInfo/Service/500/off"});
        // same name, another page object of that name: the same key
        p.AppendByteUnit("InitialRDBMSInfo", serviceTwin, 200);
        QCOMPARE(p.Units().size(), 1);
        // another page: another unit
        p.AppendByteUnit("InitialRDBMSInfo", update, 200);
        QCOMPARE(p.Units().size(), 2);
    }

    void startStopRetime()
    {
        Protocal20 p;
        p.AppendByteUnit("A", service, 500);
        // Started through the twin: both addresses map to "Service", so this reaches the unit
        // registered with the other object.
        p.StartByteUnit("A", serviceTwin);
        QCOMPARE(describe(p), QStringList{"A/Service/500/on"});
        p.ChangeByteUnitInterval("A", service, 250);
        QCOMPARE(describe(p), QStringList{"A/Service/250/on"});
        p.StopByteUnit("A", service);
        QCOMPARE(describe(p), QStringList{"A/Service/250/off"});
        // unknown keys do nothing
        p.StartByteUnit("A", update);
        p.StartByteUnit("B", service);
        QCOMPARE(describe(p), QStringList{"A/Service/250/off"});
    }

    // Only the page's first unit stops; its others keep running.
    void stopAllWithWidgetStopsFirstOnly()
    {
        Protocal20 p;
        p.AppendByteUnit("U1", update, 100);
        p.AppendByteUnit("S1", service, 100);
        p.AppendByteUnit("S2", service, 100);
        p.StartByteUnit("U1", update);
        p.StartByteUnit("S1", service);
        p.StartByteUnit("S2", service);
        // U1 comes first in the list but belongs to "Update", so the first match is S1.
        p.StopAllByteUnitWithWidget(serviceTwin);
        QCOMPARE(describe(p), (QStringList{"U1/Update/100/on", "S1/Service/100/off", "S2/Service/100/on"}));
    }

    void removal()
    {
        Protocal20 p;
        p.AppendByteUnit("A", service, 100);
        p.AppendByteUnit("B", service, 100);
        p.StartByteUnit("A", service);
        p.RemoveByteUnitAt("A", service);
        QCOMPARE(describe(p), QStringList{"B/Service/100/off"});
        p.RemoveAllByteUnit();
        // With the list empty, starting a former unit must neither fail nor bring it back.
        p.StartByteUnit("B", service);
        QCOMPARE(describe(p), QStringList());
    }

    // A unit's tick is the protocol object's send by name, with the name the page gave.
    void tickSendsName()
    {
        WriteByteUnit unit("InitialRDWarrning-BRAVIK", service, nullptr);
        QSignalSpy ticks(&unit, &WriteByteUnit::PostWriteByte);
        unit.SetInterval(20);
        unit.Start();
        // Runs the event loop while waiting; two ticks prove that the unit repeats.
        QTRY_VERIFY(ticks.count() >= 2);
        QCOMPARE(ticks.at(0).at(0).toString(), QStringLiteral("InitialRDWarrning-BRAVIK"));
        unit.Stop();
        // 100 ms spans five intervals of 20 ms, so a unit still running would show up.
        QVERIFY(!ticks.wait(100));   // no tick after the stop
    }

    void withoutLookupEachObjectIsItsOwnPage()
    {
        SetPageNameLookup(nullptr);
        QVERIFY(PageNameOf(service) != PageNameOf(serviceTwin));
        QCOMPARE(PageNameOf(service), PageNameOf(service));
        // Puts the shared lookup back, since the other tests rely on both service pages having one
        // name.
        initTestCase();
    }
};

QTEST_GUILESS_MAIN(TestPollingUnits)
#include "tst_pollingunits.moc"
