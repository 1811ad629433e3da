// Every row of both routing tables: each identifier in its normal and its second form, outside and
// inside the second-controller mode, through the router's GetResolve, against the receivers below.
//
// The receivers below are transcribed from the device documentation's routing tables, independently
// of comm/RoutingTable.cpp; the code's table is only asked which identifiers it knows, so that an
// identifier routed there and missing here is caught as well.

#include "Dispatch20.h"
#include "Dispatch24.h"
#include "Frames.h"
#include "Globals.h"
#include "RouterRecorder.h"
#include "RoutingTable.h"

#include <QSet>
#include <QtTest>

namespace {

// One row per line: identifiers (normal form) | second form | gate (normal/shifted byte 2) |
// receivers in either form and mode | receivers when the gate holds.
//   second form: "byte2" raises identifier byte 2 by 0x10, "low" the low byte by 0x20, "-" none.
//   receivers: S service, U update, B basic settings, A assistance, R riding feel, M main window,
//   F the adapter's firmware answer; "B/U" means B, or U while the update page's query is pending;
//   "BA*" gets the reply only when frame byte 16 (the data length) is not 0.
const char *const newAdapterTable = R"(
100 113 114 117 180 181 182 184 186 1B1 302 | byte2 | -     | S  | -
282 283 284 285 290 295 296 297 29C         | low   | -     | S  | -
280                                         | low   | -     | SU | -
18A                                         | byte2 | 01/11 | S  | B
110                                         | byte2 | 01/11 | S  | UM
301                                         | byte2 | 03/13 | S  | U
1AB                                         | byte2 | 01/11 | S  | BR
1A1 1A7                                     | byte2 | 01/11 | S  | R
211 216                                     | byte2 | 02/12 | S  | R
10F                                         | byte2 | 01/11 | -  | BAUS
15F                                         | byte2 | 01/11 | -  | BA*
132 134 140 1AD                             | byte2 | 01/11 | -  | BA
1AF                                         | byte2 | 01/11 | -  | BAR
122 130 136 137 13A 144 173 1C0 1C3 1C6 1C9 1CD 1D0 1D6 1E0 1E2 1FB 1FD | byte2 | 01/11 | - | B
271                                         | byte2 | 02/12 | -  | B
602                                         | byte2 | 06/16 | -  | B
150 153 154 155 156 157 159 15D 169 187 1DE | byte2 | 01/11 | -  | A
16B 16F 171 175 1A0 1A2 1A6 1A8 1F8         | byte2 | 01/11 | -  | R
210 212 215 217 21A                         | byte2 | 02/12 | -  | R
125                                         | byte2 | 01/11 | -  | U
201                                         | byte2 | 02/12 | -  | B/U
11A 149 190 191 196 197 198 1D9 1E5 1E7     | byte2 | 01/11 | -  | M
224                                         | byte2 | 02/12 | -  | M
FFFFFFFF                                    | -     | -     | F  | -
)";

// The old adapter: normal forms only, no gate (every receiver of a row, in either mode), and these
// rows otherwise ("-": not routed at all).
const char *const oldAdapterDifferences = R"(
159 - 175 - 190 - 191 - 196 - 197 - 198 - 295 - 296 - 297 - 29C - 302 - FFFFFFFF -
301 U  1A1 R  1A7 R  201 UB  15F BA
)";

struct Row {
    QList<quint32> ids;
    QString second;
    int gateNormal = -1;   // -1: no gate
    int gateShifted = -1;
    QString always;
    QString gated;
};

quint32 hexValue(const QString &text)
{
    bool ok = false;
    const quint32 v = text.toUInt(&ok, 16);
    Q_ASSERT(ok);
    return v;
}

QList<Row> newRows()
{
    QList<Row> rows;
    for (const QString &line : QString::fromLatin1(newAdapterTable).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList cells = line.split(QLatin1Char('|'));
        Q_ASSERT(cells.size() == 5);
        Row r;
        for (const QString &id : cells.at(0).split(QLatin1Char(' '), Qt::SkipEmptyParts))
            r.ids << hexValue(id);
        r.second = cells.at(1).trimmed();
        const QString gate = cells.at(2).trimmed();
        if (gate != QLatin1String("-")) {
            r.gateNormal = int(hexValue(gate.section(QLatin1Char('/'), 0, 0)));
            r.gateShifted = int(hexValue(gate.section(QLatin1Char('/'), 1, 1)));
        }
        r.always = cells.at(3).trimmed().remove(QLatin1Char('-'));
        r.gated = cells.at(4).trimmed().remove(QLatin1Char('-'));
        rows << r;
    }
    return rows;
}

quint32 secondForm(quint32 id, const QString &rule)
{
    if (rule == QLatin1String("byte2"))
        return id + 0x1000;
    if (rule == QLatin1String("low"))
        return id + 0x20;
    return id;
}

const QByteArray Data = Bytes("11 22 33 44 55 66 77 88");

QString id8(quint32 id) { return QStringLiteral("%1").arg(id, 8, 16, QLatin1Char('0')).toUpper(); }

// What the recorder logs for one receiver of a reply with this identifier.
QString entry(QChar receiver, quint32 id, const char *mainHead)
{
    switch (receiver.toLatin1()) {
    case 'M':
        return QStringLiteral("M ") + QLatin1String(mainHead) + id8(id) + Hex(Data);
    case 'F':
        return QStringLiteral("FW ") + Hex(Data);
    default:
        return QString(receiver) + QLatin1Char(' ') + id8(id) + Hex(Data);
    }
}

QStringList entries(const QString &receivers, quint32 id, const char *mainHead)
{
    QStringList out;
    for (QChar r : receivers)
        out << entry(r, id, mainHead);
    out.sort();
    return out;
}

QByteArray frame20(quint32 id, quint8 length)
{
    QByteArray f = Frames::Envelope(Frames::Length20, 0x11);
    f[2] = 0x01;
    f.replace(4, 4, Frames::BigEndianBytes(id));
    f.replace(8, 8, Data);
    f[16] = char(length);
    Frames::Seal(f);
    return f;
}

QByteArray frame24(quint32 id)
{
    QByteArray f = Frames::Envelope(Frames::Length24, 0x20);
    f.replace(4, 4, Frames::Reversed(Frames::BigEndianBytes(id)));
    f.replace(8, 8, Data);
    Frames::Seal(f);
    return f;
}

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}
} // namespace

class TestRoutingTable : public QObject
{
    Q_OBJECT
private slots:
    void init() { ResetProcessValues(); }

    // The new adapter: every identifier in both forms, in both modes; rows with a special rule
    // also with and without their condition.
    void newAdapter_data()
    {
        QTest::addColumn<QByteArray>("f");
        QTest::addColumn<bool>("bravik");
        QTest::addColumn<bool>("pending");
        QTest::addColumn<QStringList>("expected");

        for (const Row &row : newRows()) {
            for (quint32 normal : row.ids) {
                const QList<quint32> forms = row.second == QLatin1String("-") ? QList<quint32>{normal}
                                                                               : QList<quint32>{normal, secondForm(normal, row.second)};
                for (quint32 id : forms) {
                    const bool isSecond = id != normal;
                    for (bool bravik : {false, true}) {
                        const bool gateHolds = row.gateNormal < 0 || (bravik ? isSecond : !isSecond);
                        QString gated = gateHolds ? row.gated : QString();
                        const QString name = QStringLiteral("%1 %2 mode").arg(id, 0, 16).arg(bravik ? "second" : "normal");
                        if (gated.endsWith(QLatin1Char('*'))) {
                            gated.chop(1);
                            QTest::newRow(qPrintable(name + ", length 0")) << frame20(id, 0) << bravik << false
                                                                           << entries(row.always, id, "1101");
                        }
                        if (gated == QLatin1String("B/U")) {
                            QTest::newRow(qPrintable(name + ", update query pending")) << frame20(id, 8) << bravik << true
                                                                                       << entries(row.always + QLatin1Char('U'), id, "1101");
                            gated = QStringLiteral("B");
                        }
                        QTest::newRow(qPrintable(name)) << frame20(id, 8) << bravik << false
                                                        << entries(row.always + gated, id, "1101");
                    }
                }
            }
        }
    }
    void newAdapter()
    {
        QFETCH(QByteArray, f);
        QFETCH(bool, bravik);
        QFETCH(bool, pending);
        QFETCH(QStringList, expected);
        BravikMode = bravik;
        UpdatePageReplyPending = pending;
        RouterRig<Dispatch20> rig;
        rig.Route(f);
        QCOMPARE(sorted(rig.rec.log), expected);
        QCOMPARE(rig.rec.wrongFullFrames, 0);
        QCOMPARE(rig.owner.writes, QStringList());
    }

    // The old adapter: every identifier of the table in its normal form, in both modes (it has no
    // second-controller gate); second forms reach nobody.
    void oldAdapter_data()
    {
        QTest::addColumn<QByteArray>("f");
        QTest::addColumn<bool>("bravik");
        QTest::addColumn<QStringList>("expected");

        QHash<quint32, QString> differences;
        const QStringList tokens = QString::fromLatin1(oldAdapterDifferences).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        for (int i = 0; i + 1 < tokens.size(); i += 2)
            differences.insert(hexValue(tokens.at(i)), tokens.at(i + 1) == QLatin1String("-") ? QString() : tokens.at(i + 1));

        for (const Row &row : newRows()) {
            for (quint32 id : row.ids) {
                const QString receivers = differences.value(id, row.always + row.gated);
                for (bool bravik : {false, true}) {
                    const QString mode = bravik ? QStringLiteral("second") : QStringLiteral("normal");
                    // The main window reads the new adapter's record; 0x11 there marks a received CAN frame.
                    QTest::newRow(qPrintable(QStringLiteral("%1 %2 mode").arg(id, 0, 16).arg(mode)))
                        << frame24(id) << bravik << entries(receivers, id, "1100");
                    if (row.second != QLatin1String("-")) {
                        const quint32 second = secondForm(id, row.second);
                        QTest::newRow(qPrintable(QStringLiteral("%1 %2 mode").arg(second, 0, 16).arg(mode)))
                            << frame24(second) << bravik << QStringList();
                    }
                }
            }
        }
    }
    void oldAdapter()
    {
        QFETCH(QByteArray, f);
        QFETCH(bool, bravik);
        QFETCH(QStringList, expected);
        BravikMode = bravik;
        RouterRig<Dispatch24> rig;
        rig.Route(f);
        QCOMPARE(sorted(rig.rec.log), expected);
        QCOMPARE(rig.rec.wrongFullFrames, 0);
        QCOMPARE(rig.owner.writes, QStringList());
    }

    // The code's tables know no identifier that the rows above do not name.
    void noOtherIdentifiers()
    {
        QSet<quint32> named;
        QSet<quint32> namedNormal;
        for (const Row &row : newRows()) {
            for (quint32 id : row.ids) {
                named << id << secondForm(id, row.second);
                namedNormal << id;
            }
        }
        for (quint32 id : Routing::NewAdapterRoutes().keys())
            QVERIFY2(named.contains(id), qPrintable(id8(id)));
        for (quint32 id : Routing::OldAdapterRoutes().keys())
            QVERIFY2(namedNormal.contains(id), qPrintable(id8(id)));
    }
};

QTEST_GUILESS_MAIN(TestRoutingTable)
#include "tst_routingtable.moc"
