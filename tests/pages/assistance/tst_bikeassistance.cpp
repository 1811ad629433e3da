// The Bike assistance page without a bike: answers decoded into the edits (both controllers), the
// write payloads from the edits, the support rules, the ratio rule, the checks that refuse a write,
// and section "B" of the configuration file.
#include "AssistanceChartView.h"
#include "AssistanceTables.h"
#include "AssistanceTestSupport.h"
#include "ConfigHandOver.h"
#include "Globals.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QSaveFile>
#include <QSignalSpy>
#include <QtCharts/QValueAxis>
#include <QtTest>
#include <cmath>

using namespace assisttest;
using EditTexts = QMap<QString, QString>;
// Lets the map travel through QVariant, which QtTest needs for every addColumn<EditTexts> and
// QFETCH below. The macro specialises a Qt template, so it has to stay at global scope, outside
// the unnamed namespace.
Q_DECLARE_METATYPE(EditTexts)

namespace {

// Receiver for BikeAssistanceWidget::GetConfigData that keeps section "B" and drops the other two
// sections, so a test can look at exactly what the page hands over for saving.
struct HandOver : ConfigHandOver {
    // One entry per hand-over, in call order. SectionText builds a fresh receiver for each call,
    // so there the first entry is the current state of the page.
    QList<QByteArray> b;
    void GetBasicSettingConfig(QByteArray) override {}
    void GetBikeAssistanceConfig(QByteArray json) override { b << json; }
    void GetRidingFeelingConfig(QByteArray) override {}
};

// Every LineEditLimit of the page (the editor's included) by objectName.
EditTexts AllTexts(const BikeAssistanceWidget &page)
{
    // The search is recursive, which is how the edits inside the curve editor get in. The map is
    // keyed by objectName, so two snapshots compare equal whatever the order of the children, and
    // two edits sharing a name would show up as one entry.
    EditTexts out;
    for (LineEditLimit *edit : page.findChildren<LineEditLimit *>())
        out.insert(edit->objectName(), edit->text());
    return out;
}

// The ten frames B1 sends on a page prepared by FillValid: first the five phase current limits (20
// is 14, 40 is 28 in hex), then the five mode curves. A curve frame holds the mode number, the
// five curve bytes last read for that mode, and the speed limit taken from its edit (25 is 19 in
// hex). Entry i of cacheOverride replaces the whole payload of mode i + 1; an empty entry keeps
// the default.
QStringList B1Frames(const QStringList &cacheOverride = {})
{
    QStringList frames = {"InitiaWRBasicModeIphLimit 01 14 00 00 00 00 00 71", "InitiaWRBasicModeIphLimit 02 19 00 00 00 00 00 71",
                          "InitiaWRBasicModeIphLimit 03 1E 00 00 00 00 00 71", "InitiaWRBasicModeIphLimit 04 23 00 00 00 00 00 71",
                          "InitiaWRBasicModeIphLimit 05 28 00 00 00 00 00 71",
                          "InitiaWRBasicModeSetting 01 05 19 0A 0C 0F 19 71", "InitiaWRBasicModeSetting 02 05 19 14 18 1E 19 71",
                          "InitiaWRBasicModeSetting 03 05 19 1E 24 2D 19 71", "InitiaWRBasicModeSetting 04 05 19 28 30 3C 19 71",
                          "InitiaWRBasicModeSetting 05 05 19 32 3C 4B 19 71"};
    // The curve frames start at index 5, after the current limits, so an override for mode 3 (i =
    // 2) lands in frame 7. There are five of them, so the list may hold at most five entries.
    for (int i = 0; i < cacheOverride.size(); ++i)
        if (!cacheOverride.at(i).isEmpty())
            frames[5 + i] = "InitiaWRBasicModeSetting " + cacheOverride.at(i);
    return frames;
}
// What B3 sends for the FillValid values. The SOC goes out in half percents, 47 * 2 = 94 = 5E. The
// voltage goes out in hundredths with the low byte first, 32.05 V = 3205 = 0C85, hence 85 0C. The
// ratios are all 0, and the currents 10 to 50 follow one byte per mode.
const QStringList B3Frames = {"InitialWRRegenerationSOC 5E 00 85 0C 00 00 00 73",
                              "InitialWRRegenerationMode 00 00 00 00 00 00 00 71",
                              "InitiaWRRegenerationCurrent 0A 14 1E 28 32 00 00 71"};
// Time 300 is 012C, sent low byte first. The distance ratios follow from mode 4 up to mode 1 in
// tens, with the remainder dropped: 155 gives 15 (0F), then 200, 300 and 400 give 14, 1E and 28.
// The distance 100 (64) comes after them.
const QStringList B4Frames = {"InitialWRRemainingSetting 2C 01 0F 14 1E 28 64 74"};
// The curve editor's two frames for the FillValid curve 5, 25, 15, 10, 0. The two speed points go
// out as they are (05 19); the gains go out times ten as two bytes, low byte first: 15 becomes 150
// (96 00) and 10 becomes 100 (64 00).
const QStringList UnitFrames = {"InitialWRTorqueTuneSetting1 05 19 00 00 00 00 00 71",
                                "InitialWRTorqueTuneSetting2 96 00 64 00 00 00 00 71"};

QString SectionText(BikeAssistanceWidget &page)
{
    // The receiver is read straight after the call, so this relies on the page handing the section
    // over before GetConfigData returns. If nothing was handed over the result is an empty string.
    HandOver handOver;
    page.GetConfigData(&handOver, QString());
    return handOver.b.isEmpty() ? QString() : QString::fromUtf8(handOver.b.first());
}


// The write of the group an edit belongs to, as its button calls it.
QString WriteSlotOf(const QString &edit)
{
    // A mode's current limit and its speed limit belong to the same B1 write, although they travel
    // in different frames of it.
    for (const AssistanceTables::ModeRow &m : AssistanceTables::Modes())
        if (edit == QLatin1String(m.iphEdit) || edit == QLatin1String(m.speedEdit))
            return QStringLiteral("AssistanceWriteBtnClicked");
    if (AssistanceTables::RegenerationEdits().contains(edit))
        return QStringLiteral("RegenWriteBtn");
    if (AssistanceTables::RemainingEdits().contains(edit))
        return QStringLiteral("RemainingWriteBtn");
    // Empty means that no group claims the edit. limitsFitTheirFields treats that as a failure, so
    // a new entry in the limit table must also belong to one of the three groups above.
    return QString();
}

// The writes a group's button sends with one edit at a value: "command HEX" each.
QStringList WritesAt(PageFixture &f, const QString &edit, const QString &text, const QString &slot)
{
    // The slot is invoked by name instead of clicking the button: a successful write disables its
    // button, and the callers write the same group several times in a row. Clearing the record
    // after the edit is set leaves just the frames of this one write.
    f.Set(edit, text);
    f.sent.clear();
    QMetaObject::invokeMethod(f.page.get(), qPrintable(slot), Q_ARG(bool, false));
    return f.sent;
}
} // namespace

// Each test, and each data row, builds its own PageFixture, so edits, cached curves and support
// verdicts never carry over from one case to the next. The expected frames above all assume
// FillValid, so a change to its values means changing those constants too. Throughout,
// LimitState() is 0 for a red edit and 2 for an accepted one.
class TestBikeAssistance : public QObject
{
    Q_OBJECT
private slots:
    // Table-wide, from the limit table and the payload builders: where an edit lands in its group's
    // writes is found by writing it at three values (lower limit, middle, upper limit); the value
    // carried there grows in proportion from the lower to the upper limit, so that no limit times
    // its scale runs past the bytes that carry it. The first value past either limit is red and its
    // group's write sends nothing.
    void limitsFitTheirFields_data()
    {
        // The row carries an index into the limit table, and the edit's name becomes the row's
        // name. An edit added to the table is therefore tested without any change here.
        QTest::addColumn<int>("row");
        for (int i = 0; i < AssistanceTables::Limits().size(); ++i)
            QTest::newRow(AssistanceTables::Limits().at(i).edit) << i;
    }
    void limitsFitTheirFields()
    {
        QFETCH(int, row);
        const AssistanceTables::LimitRow &limit = AssistanceTables::Limits().at(row);
        const QString edit = QString::fromLatin1(limit.edit);
        const QString slot = WriteSlotOf(edit);
        QVERIFY2(!slot.isEmpty(), "an edit with limits that no write carries");
        // The smallest change the edit can show: two decimals give 0.01, whole numbers give 1. The
        // same step is used to go just past a limit further down.
        const double step = limit.decimal ? std::pow(10.0, -limit.decimals) : 1.0;
        // Decimal edits get a fixed number of digits; for the others the value is rounded before
        // printing, so that floating-point noise cannot end up in the text.
        const auto text = [&](double v) { return limit.decimal ? QString::number(v, 'f', limit.decimals) : QString::number(qRound64(v)); };
        // Counted in whole steps from the lower limit, because the middle must itself be a value
        // the edit accepts. With limits 0 and 5 and step 1, half the range is 2.5, which rounds to
        // 3.
        const double middle = limit.min + std::round((limit.max - limit.min) / 2 / step) * step;

        // All other edits of the group have to be valid, since one red edit makes the whole write
        // refuse and there would be no bytes to compare.
        PageFixture f;
        f.FillValid();
        const QList<double> values = {limit.min, middle, limit.max};
        QList<QStringList> writes;
        for (double v : values) {
            writes << WritesAt(f, edit, text(v), slot);
            QVERIFY2(!f.Edit(edit)->styleSheet().contains("255, 0, 0"), qPrintable(text(v)));
            // The frames are compared by position below, so the three writes must contain the same
            // number of them.
            QCOMPARE(writes.last().size(), writes.first().size());
        }
        QVERIFY2(!writes.first().isEmpty(), qPrintable(f.BoxTexts().join(", ")));
        // The bytes that change with the edit: one command, one run of bytes.
        int command = -1;
        // An empty range to begin with: first lies past the last payload byte and last lies before
        // byte 0, so the first differing byte sets both.
        int first = 8;
        int last = -1;
        for (int c = 0; c < writes.first().size(); ++c)
            for (int i = 0; i < 8; ++i) {
                // Drops the command name, then picks byte i of the payload text. All payloads are
                // eight bytes long, which is why the loop ends at 8.
                const auto byteOf = [&](int w) { return writes.at(w).at(c).section(' ', 1).section(' ', i, i); };
                // Both other writes are compared with the first, because a byte of a two-byte
                // value may be equal at two of the three points. Taking the smallest and largest
                // index also keeps any unchanged byte in between as part of the number.
                if (byteOf(0) != byteOf(1) || byteOf(0) != byteOf(2)) {
                    QVERIFY2(command < 0 || command == c, "one edit in two commands");
                    command = c;
                    first = std::min(first, i);
                    last = std::max(last, i);
                }
            }
        QVERIFY2(command >= 0, "the edit changes no byte of its writes");
        QList<double> carried;
        for (const QStringList &w : writes) {
            const QStringList bytes = w.at(command).section(' ', 1).split(' ');
            qint64 v = 0;
            // The low byte comes first in the frame, so the number is put together from the last
            // byte backwards: 2C 01 gives 01 << 8 | 2C = 300.
            for (int i = last; i >= first; --i)
                v = v << 8 | bytes.at(i).toInt(nullptr, 16);
            carried << double(v);
        }
        // Extends the straight line through the lower and middle values to the upper limit. With
        // limits 0 and 5, a middle of 3 and carried values 0 and 3, it expects 0 + 3 * 5 / 3 = 5.
        // A value that outgrew its field would wrap and fall far below the line: 300 in a single
        // byte arrives as 44.
        const double expected = carried[0] + (carried[1] - carried[0]) * (limit.max - limit.min) / (middle - limit.min);
        // One unit of slack, or one percent for large values, allows for payloads that drop a
        // remainder, such as a ratio sent in tens.
        QVERIFY2(std::abs(carried[2] - expected) <= std::max(1.0, expected * 0.01),
                 qPrintable(QString("%1 carries %2 in %3, where the line from %4 and %5 gives %6")
                                .arg(text(limit.max)).arg(carried[2]).arg(writes.last().at(command).section(' ', 0, 0))
                                .arg(carried[0]).arg(carried[1]).arg(expected)));

        // One step beyond either end is the nearest value that must be refused. The boxes are
        // cleared on each pass so that exactly one "Error" is counted per attempt.
        for (double past : {limit.max + step, limit.min - step}) {
            f.boxes.boxes.clear();
            const QStringList sent = WritesAt(f, edit, text(past), slot);
            QVERIFY2(f.Edit(edit)->styleSheet().contains("255, 0, 0"), qPrintable(text(past)));
            QCOMPARE(sent, QStringList());
            QCOMPARE(f.boxes.Titles(), QStringList{"Error"});
        }
    }

    void cleanup()
    {
        // QtTest calls this after each test and each data row, also after a failed one. BravikMode
        // is a global that outlives the page, so leaving it set would change the command names in
        // all later tests.
        BravikMode = false;
        Seams::ResetAll();
    }

    // ---- answers ----------------------------------------------------------------------------------
    void decode_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<EditTexts>("expected"); // the edits that change; every other edit stays empty
        // One entry describes an answer once; the loop below turns it into two data rows, one for
        // each controller.
        struct Row {
            const char *name;
            quint32 id;
            const char *data;
            EditTexts expected;
        };
        // The scaled cases, worked out: the SOC byte is in half percents, 5F = 95 gives 47.5 and
        // B4 = 180 gives 90. Voltages are hundredths with the low byte first, 05 0C = 0C05 = 3077
        // gives 30.77 and 18 15 = 5400 gives plain 54. The remaining ratios come in tens, mode 4
        // first. The editor's gains are tenths: 96 00 = 150 gives 15. For a basic mode only its
        // last used byte reaches an edit, 25 = 37 km/h; the curve bytes before it are cached for
        // writing.
        const QList<Row> rows = {
            {"phase current limits", 0x159, "14 19 1E 23 28 00 00 00",
             {{"mode1iphLimit", "20"}, {"mode2iphLimit", "25"}, {"mode3iphLimit", "30"}, {"mode4iphLimit", "35"}, {"mode5iphLimit", "40"}}},
            {"regeneration currents", 0x15D, "01 02 03 04 05 00 00 00",
             {{"mode1RegEdit", "1"}, {"mode2RegEdit", "2"}, {"mode3RegEdit", "3"}, {"mode4RegEdit", "4"}, {"mode5RegEdit", "5"}}},
            {"regeneration ratios", 0x169, "00 02 00 03 05 00 00 00",
             {{"regen_mode1_edit", "0"}, {"regen_mode2_edit", "2"}, {"regen_mode3_edit", "0"}, {"regen_mode4_edit", "3"}, {"regen_mode5_edit", "5"}}},
            {"remaining data", 0x187, "2C 01 0A 14 1E 28 64 00",
             {{"remain_time_edit", "300"}, {"remain_distance_edit", "100"}, {"remain_mode1_edit", "400"},
              {"remain_mode2_edit", "300"}, {"remain_mode3_edit", "200"}, {"remain_mode4_edit", "100"}}},
            {"SOC byte 95 and 30.77 V", 0x1DE, "5F 00 05 0C 00 00 00 00", {{"regen_soc_edit", "47.5"}, {"regen_voltage_edit", "30.77"}}},
            {"demo SOC and voltage", 0x1DE, "B4 00 18 15 00 00 00 00", {{"regen_soc_edit", "90"}, {"regen_voltage_edit", "54"}}},
            {"basic mode 3", 0x155, "10 20 30 40 50 25 00 00", {{"speedLimit3Edit", "37"}}},
            {"torque tune to the editor", 0x150, "05 19 96 00 64 00 FA 00",
             {{"lineEdit", "5"}, {"lineEdit_2", "25"}, {"lineEdit_3", "15"}, {"lineEdit_4", "10"}, {"lineEdit_5", "25"}}},
            {"version answer ignored", 0x10F, "52 34 38 56 32 34 30 33", {}},
            {"another page's answer", 0x160, "01 02 03 04 05 06 07 08", {}},
        };
        for (const Row &row : rows) {
            QTest::newRow(row.name) << ReplyRecord::Make(row.id, Hex(row.data)) << row.expected;
            // The second controller answers under the same identifier plus 1000 hex with the same
            // data layout, so the expected texts are shared.
            QTest::newRow(qPrintable(QString(row.name) + ", second controller"))
                << ReplyRecord::Make(row.id + 0x1000, Hex(row.data)) << row.expected;
        }
        // A record cut to 11 bytes must change nothing, although the bytes that are left would be
        // enough to fill some of the edits.
        QTest::newRow("short record") << ReplyRecord::Make(0x159, Hex("14 19 1E 23 28 00 00 00")).left(11) << EditTexts{};
    }
    void decode()
    {
        QFETCH(QByteArray, record);
        QFETCH(EditTexts, expected);
        PageFixture f;
        f.Feed(record);
        // Taking the names from the page itself makes the comparison cover every edit. A name that
        // the row doesn't list gets an empty text from value(), so an answer that spills into a
        // neighbouring edit fails the test.
        EditTexts want = AllTexts(*f.page);
        for (auto it = want.begin(); it != want.end(); ++it)
            it.value() = expected.value(it.key());
        QCOMPARE(AllTexts(*f.page), want);
        // Decoding an answer must not send any command in return.
        QVERIFY(f.sent.isEmpty());
    }

    void decodedRedValues()
    {
        // Values outside an edit's range are shown and marked, never refused by the decoder.
        PageFixture f;
        f.Feed(Record(0x1DE, "5F 00 05 0C 00 00 00 00"));
        QCOMPARE(f.Edit("regen_soc_edit")->LimitState(), 0);
        // Byte d6 is the distance: FA = 250 is put into the edit as it arrived and is marked red.
        f.Feed(Record(0x187, "2C 01 0A 14 1E 28 FA 00"));
        QCOMPARE(f.Text("remain_distance_edit"), QString("250"));
        QCOMPARE(f.Edit("remain_distance_edit")->LimitState(), 0);
    }

    void maxPhaseCurrent_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QString>("tip");
        QTest::addColumn<QString>("top"); // the highest valid current
        // The limit is in d2-d3 in hundredths of an ampere, low byte first: 70 17 = 1770 hex =
        // 6000 gives 60 A. The second row's A5 0F = 4005 is 40.05 A and the bound becomes 40,
        // since the edits take whole amperes. The last row's 94 11 = 4500 gives 45, with the other
        // bytes filled to show that they play no part.
        QTest::newRow("60.00 A") << Record(0x134, "00 00 70 17 00 00 00 00") << "0~60" << "60";
        QTest::newRow("40.05 A") << Record(0x134, "00 00 A5 0F 00 00 00 00") << "0~40" << "40";
        QTest::newRow("demo 45 A, second controller") << Record(0x1134, "08 07 94 11 F4 01 00 00") << "0~45" << "45";
    }
    void maxPhaseCurrent()
    {
        QFETCH(QByteArray, record);
        QFETCH(QString, tip);
        QFETCH(QString, top);
        PageFixture f;
        // A valid current is in place before the bounds arrive, so for mode 1 the red state
        // checked below comes from the new bounds and not from an empty edit.
        f.Set("mode1RegEdit", "5");
        f.Feed(record);
        for (int m = 1; m <= 5; ++m) {
            LineEditLimit *edit = f.Edit(QString("mode%1RegEdit").arg(m));
            QCOMPARE(edit->toolTip(), tip);
            QCOMPARE(edit->LimitState(), 0); // red until its text next changes
            // The text change makes the edit validate again: the bound itself is accepted and one
            // ampere more is red, which pins the range exactly.
            edit->setText(top);
            QCOMPARE(edit->LimitState(), 2);
            edit->setText(QString::number(top.toInt() + 1));
            QCOMPARE(edit->LimitState(), 0);
        }
    }

    // The bike's speed limit (d0-d1 in 0.1 km/h) becomes the end of the editor's speed axis. At
    // 35.0 km/h, the highest limit still ticked every 5 km/h, the last tick is the limit itself: a
    // decoded limit a hair above 35 would drop to ticks every 10.
    void speedLimitToEditor_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<double>("limit");
        QTest::addColumn<QList<int>>("ticks");
        // d0-d1 hold the limit with the low byte first: FA 00 = 250 gives 25.0, 5E 01 = 350 gives
        // 35.0 and 5F 01 = 351 gives 35.1. The last one is already above the switch to ticks every
        // 10, so its highest tick is 30 and the limit itself has none.
        QTest::newRow("25.0 km/h, second controller's identifier")
            << Record(0x1132, "FA 00 0A 00 00 00 00 00") << 25.0 << QList<int>{0, 5, 10, 15, 20, 25};
        QTest::newRow("35.0 km/h") << Record(0x132, "5E 01 00 00 00 00 00 00") << 35.0
                                   << QList<int>{0, 5, 10, 15, 20, 25, 30, 35};
        QTest::newRow("35.1 km/h") << Record(0x132, "5F 01 00 00 00 00 00 00") << 35.1 << QList<int>{0, 10, 20, 30};
    }
    void speedLimitToEditor()
    {
        QFETCH(QByteArray, record);
        QFETCH(double, limit);
        QFETCH(QList<int>, ticks);
        PageFixture f;
        // The spy has to exist before the record is fed, otherwise the signal would have gone out
        // unseen.
        QSignalSpy spy(f.page.get(), &BikeAssistanceWidget::PostSpeedLimit);
        f.Feed(record);
        QCOMPARE(spy.count(), 1);
        // QCOMPARE compares doubles with a small tolerance, so a limit a hair above 35 would still
        // pass here and at the axis end. The tick list at the end is the check that notices it.
        QCOMPARE(spy.at(0).at(0).toDouble(), limit);
        // The cast is unchecked: it relies on the editor's first horizontal axis being a value
        // axis.
        auto *axis = static_cast<QtCharts::QValueAxis *>(f.Unit()->GetChartView()->chart()->axes(Qt::Horizontal).first());
        QCOMPARE(axis->max(), limit);
        QList<int> shown;
        // Walks the ticks as the axis places them, from its anchor. The small allowance keeps the
        // tick that falls on the limit itself when the repeated additions end slightly above it.
        for (double t = axis->tickAnchor(); t <= axis->max() + 1e-9; t += axis->tickInterval())
            shown << int(t);
        QCOMPARE(shown, ticks);
    }

    // ---- payloads ---------------------------------------------------------------------------------
    void payloads_data()
    {
        QTest::addColumn<EditTexts>("texts");         // changes to the valid page
        QTest::addColumn<QList<QByteArray>>("records"); // answers fed afterwards
        QTest::addColumn<QString>("button");          // a group's Write button, or "all"
        QTest::addColumn<QStringList>("frames");
        QTest::newRow("B1 after the modes were read") << EditTexts{} << QList<QByteArray>{} << "assistanceWriteBtn" << B1Frames();
        // A later answer for mode 3 replaces its cached curve. Its sixth byte, 25 hex, went
        // through the speed limit edit as 37 and comes back as 25 in the frame.
        QTest::newRow("B1 mode 3 as answered") << EditTexts{} << QList<QByteArray>{Record(0x155, "10 20 30 40 50 25 00 00")}
                                               << "assistanceWriteBtn" << B1Frames({"", "", "03 10 20 30 40 50 25 71"});
        // Only the frame's speed limit byte follows the edit (32 = 20 hex). The 19 among the curve
        // bytes belongs to the cached curve and stays.
        QTest::newRow("B1 speed limit changed") << EditTexts{{"speedLimit2Edit", "32"}} << QList<QByteArray>{}
                                                << "assistanceWriteBtn" << B1Frames({"", "02 05 19 14 18 1E 20 71"});
        QTest::newRow("B3 SOC 47, 32.05 V") << EditTexts{} << QList<QByteArray>{} << "regen_write_btn" << B3Frames;
        // 48.13 V is 4813 = 12CD, so CD 12; unlike in the default frame, both bytes of the voltage
        // differ from those of the other rows.
        QTest::newRow("B3 48.13 V") << EditTexts{{"regen_voltage_edit", "48.13"}} << QList<QByteArray>{} << "regen_write_btn"
                                    << QStringList{"InitialWRRegenerationSOC 5E 00 CD 12 00 00 00 73", B3Frames.at(1), B3Frames.at(2)};
        // Currents locked by their ratios and left empty are written as 0.
        QTest::newRow("B3 locked empty currents")
            << EditTexts{{"mode1RegEdit", ""}, {"mode2RegEdit", ""}, {"mode3RegEdit", ""}, {"mode4RegEdit", ""}, {"mode5RegEdit", ""}}
            << QList<QByteArray>{Record(0x169, "01 02 03 04 05 00 00 00")} << "regen_write_btn"
            << QStringList{B3Frames.at(0), "InitialWRRegenerationMode 01 02 03 04 05 00 00 71",
                           "InitiaWRRegenerationCurrent 00 00 00 00 00 00 00 71"};
        // Read in the order "Read all" sends: the ratios lock the currents before the currents arrive;
        // the locked edits still take the controller's currents, so the write sends them back.
        QTest::newRow("B3 locked currents as read")
            << EditTexts{{"mode1RegEdit", ""}, {"mode2RegEdit", ""}, {"mode3RegEdit", ""}, {"mode4RegEdit", ""}, {"mode5RegEdit", ""}}
            << QList<QByteArray>{Record(0x169, "01 02 03 04 05 00 00 00"), Record(0x115D, "0C 0D 0E 0F 10 00 00 00")}
            << "regen_write_btn"
            << QStringList{B3Frames.at(0), "InitialWRRegenerationMode 01 02 03 04 05 00 00 71",
                           "InitiaWRRegenerationCurrent 0C 0D 0E 0F 10 00 00 71"};
        // "not support" counts as an accepted text, so the write goes ahead and the SOC byte
        // becomes 00, while the voltage in the same frame is still sent.
        QTest::newRow("B3 not support written as 0") << EditTexts{{"regen_soc_edit", "not support"}} << QList<QByteArray>{}
                                                     << "regen_write_btn"
                                                     << QStringList{"InitialWRRegenerationSOC 00 00 85 0C 00 00 00 73", B3Frames.at(1), B3Frames.at(2)};
        QTest::newRow("B4 demo remaining") << EditTexts{{"remain_mode4_edit", "100"}} << QList<QByteArray>{} << "remain_write_btn"
                                           << QStringList{"InitialWRRemainingSetting 2C 01 0A 14 1E 28 64 74"};
        QTest::newRow("B4 ratio 155 is 15") << EditTexts{} << QList<QByteArray>{} << "remain_write_btn" << B4Frames;
        // Also pins the order of a full write: the curve editor first, then B1, B3 and B4.
        QTest::newRow("write all") << EditTexts{} << QList<QByteArray>{} << "all" << UnitFrames + B1Frames() + B3Frames + B4Frames;
    }
    void payloads()
    {
        QFETCH(EditTexts, texts);
        QFETCH(QList<QByteArray>, records);
        QFETCH(QString, button);
        QFETCH(QStringList, frames);
        PageFixture f;
        f.FillValid();
        for (auto it = texts.cbegin(); it != texts.cend(); ++it)
            f.Set(it.key(), it.value());
        // Answers come after the typed texts, as they would when a rider's page is read again. A
        // ratio record fed here locks the current edits that the row has just emptied, which the
        // locked rows depend on.
        f.FeedAll(records);
        // The group reads make the Write buttons usable, which the click below needs. Their
        // queries are of no interest here, so the record is cleared before the write.
        f.page->AssistanceReadBtnClicked(false);
        f.page->RegenReadBtn(false);
        f.page->RemainingReadBtn(false);
        f.sent.clear();
        if (button == "all") {
            // The check and the write are separate calls; the check must pass without showing a
            // box, since the box list is compared with an empty one at the end.
            QVERIFY(f.page->CheckAllGroups());
            f.page->WriteAllGroups();
        } else {
            QVERIFY(f.Button(button)->isEnabled());
            f.Button(button)->click();
            // A write that went through disables its button again. The refusals test checks the
            // opposite for a write that failed.
            QVERIFY(!f.Button(button)->isEnabled());
        }
        QCOMPARE(f.sent, frames);
        QCOMPARE(f.BoxTexts(), QStringList{});
    }

    void secondController()
    {
        PageFixture f;
        // Set once the page exists, which shows that the controller is looked up when a command is
        // sent and not when the page is built. FillValid can still feed records with the first
        // controller's identifiers; cleanup() resets the flag.
        BravikMode = true;
        f.FillValid();
        f.page->RemainingReadBtn(false);
        // Reading a group asks for its support first and then for its values. Both names carry the
        // suffix, while the payload further down is the same as for the first controller.
        QCOMPARE(f.sent, (QStringList{"InitialBMSCommunication-BRAVIK", "InitialRemainingSetting-BRAVIK"}));
        f.sent.clear();
        f.Button("remain_write_btn")->click();
        QCOMPARE(f.sent, QStringList{"InitialWRRemainingSetting-BRAVIK 2C 01 0F 14 1E 28 64 74"});
    }

    // ---- checks that refuse a write ---------------------------------------------------------------
    void refusals_data()
    {
        QTest::addColumn<QString>("without");   // installation setting left out
        QTest::addColumn<EditTexts>("texts");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("box");       // the start of the one box shown
        // Each row spoils exactly one thing on an otherwise valid page, so the box can have only
        // one cause. A single group names itself in the message, whereas a write of everything
        // reports the page as a whole.
        QTest::newRow("B1 red") << "" << EditTexts{{"mode1iphLimit", "151"}} << "assistanceWriteBtn"
                                << "Error: Assistance mode has error value";
        QTest::newRow("B1 empty") << "" << EditTexts{{"speedLimit2Edit", ""}} << "assistanceWriteBtn"
                                  << "Error: Assistance mode has error value";
        QTest::newRow("B3 red") << "" << EditTexts{{"regen_voltage_edit", "29.99"}} << "regen_write_btn"
                                << "Error: Regeneration mode has error value";
        QTest::newRow("B4 empty") << "" << EditTexts{{"remain_time_edit", ""}} << "remain_write_btn"
                                  << "Error: Remaining mode has error value";
        QTest::newRow("all: B4 red") << "" << EditTexts{{"remain_mode1_edit", "99"}} << "all" << "Error: Bike assistance has error value";
        QTest::newRow("all: B3 red") << "" << EditTexts{{"regen_mode3_edit", "6"}} << "all" << "Error: Bike assistance has error value";
        QTest::newRow("all: editor invalid") << "" << EditTexts{{"lineEdit_3", ""}} << "all" << "Error: Bike assistance has error value";
        QTest::newRow("B1 guard missing") << "write_general" << EditTexts{} << "assistanceWriteBtn" << "Error: The installation setting \"guards/write_general\"";
        QTest::newRow("B3 SOC guard missing") << "write_soc" << EditTexts{} << "regen_write_btn" << "Error: The installation setting \"guards/write_soc\"";
        QTest::newRow("B4 guard missing") << "write_remaining" << EditTexts{} << "remain_write_btn"
                                          << "Error: The installation setting \"guards/write_remaining\"";
        // B4 is the last group of a full write, yet nothing may go out at all: the settings of
        // every group are needed before the first frame, so the bike is never left half written.
        QTest::newRow("all: guard missing") << "write_remaining" << EditTexts{} << "all"
                                            << "Error: The installation setting \"guards/write_remaining\"";
    }
    void refusals()
    {
        QFETCH(QString, without);
        QFETCH(EditTexts, texts);
        QFETCH(QString, button);
        QFETCH(QString, box);
        // The missing setting also logs a warning. It must be announced before the page is used,
        // and QtTest fails the row if the announced message never comes.
        if (!without.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(without));
        PageFixture f(without.isEmpty() ? testsupport::AllSettings() : testsupport::SettingsWithout(without));
        f.FillValid();
        for (auto it = texts.cbegin(); it != texts.cend(); ++it)
            f.Set(it.key(), it.value());
        // Enables the Write buttons, so that a refused click is due to the row's fault and not to
        // a disabled button.
        f.page->AssistanceReadBtnClicked(false);
        f.page->RegenReadBtn(false);
        f.page->RemainingReadBtn(false);
        f.sent.clear();
        if (button == "all") {
            // Called without CheckAllGroups on purpose: the full write has to refuse by itself.
            f.page->WriteAllGroups();
        } else {
            f.Button(button)->click();
            QVERIFY(f.Button(button)->isEnabled()); // the failed write leaves the button as it was
        }
        QVERIFY(f.sent.isEmpty());
        // One problem, one box: a refused full write must not report once for each group.
        QCOMPARE(f.BoxTexts().size(), 1);
        QVERIFY2(f.BoxTexts().at(0).startsWith(box), qPrintable(f.BoxTexts().at(0)));
    }

    void modeWithoutCurve()
    {
        // A mode never read would get no basic-mode frame and its speed limit would silently stay
        // unwritten: the write is refused naming the modes.
        PageFixture f;
        f.FillValid();
        // This page is put aside for the second half. It has read all five modes, and the reset
        // empties its edits.
        f.page->ResetPage();
        PageFixture g;
        // Only modes 1, 3 and 5 are answered. The loop below then gives every mode valid edits, so
        // the lacking curves of 2 and 4 are the only reason left to refuse.
        g.FeedAll({DemoModeRecords().at(0), DemoModeRecords().at(2), DemoModeRecords().at(4)});
        for (int m = 1; m <= 5; ++m) {
            g.Set(QString("mode%1iphLimit").arg(m), "20");
            g.Set(QString("speedLimit%1Edit").arg(m), "25");
        }
        QVERIFY(!g.page->CheckAllGroups());
        // No group read took place on this page, so the button is enabled by hand to let the click
        // through.
        g.Button("assistanceWriteBtn")->setEnabled(true);
        g.Button("assistanceWriteBtn")->click();
        QVERIFY(g.sent.isEmpty());
        QCOMPARE(g.BoxTexts(), QStringList{"Error: Assistance mode 2, 4 has no curve data, so its speed limit cannot be written. "
                                           "Read B1 from the controller or load a file holding it."});
        // The reset leaves the cache: once the edits are filled again, B1 writes all five modes.
        for (int m = 1; m <= 5; ++m)
            f.Set(QString("mode%1iphLimit").arg(m), QStringList{"20", "25", "30", "35", "40"}.at(m - 1));
        for (int m = 1; m <= 5; ++m)
            f.Set(QString("speedLimit%1Edit").arg(m), "25");
        f.page->AssistanceReadBtnClicked(false);
        f.sent.clear();
        f.Button("assistanceWriteBtn")->click();
        QCOMPARE(f.sent, B1Frames());
    }

    // ---- support ----------------------------------------------------------------------------------
    void enterPage()
    {
        PageFixture f;
        f.page->EnterPage();
        const QStringList queries = {"InitialSNRInput", "InitialRDAssistSetting", "InitialBMSCommunication", "Initial10FByte"};
        // Four support queries go out on entry and repeat on each entry until the page counts as
        // loaded.
        QCOMPARE(f.sent, queries);
        f.page->EnterPage(); // still not loaded: asked again
        QCOMPARE(f.sent, queries + queries);
        f.sent.clear();
        f.page->ReadAllGroups();
        // A full read sends 16 queries and marks the page as loaded, so the next entry stays
        // silent. ResetPage takes the mark away and the four queries return.
        QCOMPARE(f.sent.size(), 16);
        QCOMPARE(f.sent.first(), QString("InitialCurrentLimit"));
        QCOMPARE(f.sent.last(), QString("InitialTorqueTune"));
        f.sent.clear();
        f.page->EnterPage();
        QVERIFY(f.sent.isEmpty());
        f.page->ResetPage();
        f.page->EnterPage();
        QCOMPARE(f.sent, queries);
    }

    void supportVerdicts_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QStringList>("edits");
        QTest::addColumn<QString>("writeButton");
        QTest::addColumn<bool>("supported");
        const QStringList b3 = {"regen_soc_edit", "regen_voltage_edit", "regen_mode1_edit", "regen_mode2_edit", "regen_mode3_edit",
                                "regen_mode4_edit", "regen_mode5_edit", "mode1RegEdit", "mode2RegEdit", "mode3RegEdit",
                                "mode4RegEdit", "mode5RegEdit"};
        const QStringList b4 = {"remain_time_edit", "remain_distance_edit", "remain_mode1_edit", "remain_mode2_edit",
                                "remain_mode3_edit", "remain_mode4_edit"};
        const QStringList b2 = {"lineEdit", "lineEdit_2", "lineEdit_3", "lineEdit_4", "lineEdit_5"};
        // The byte that decides differs per group. For B3 and B2 it is d1: the two rows differ in
        // nothing else. For B4 it is d0: d1 has the opposite value in both rows, so a decoder
        // looking at the wrong byte would give the opposite verdict. The supported rows of B3 and
        // B2 use the second controller's identifier.
        QTest::newRow("B3 unsupported") << Record(0x15F, "05 00 00 00 00 00 00 00") << b3 << "regen_write_btn" << false;
        QTest::newRow("B3 supported") << Record(0x115F, "05 03 00 00 00 00 00 00") << b3 << "regen_write_btn" << true;
        QTest::newRow("B4 unsupported") << Record(0x1AD, "00 01 00 00 00 00 00 00") << b4 << "remain_write_btn" << false;
        QTest::newRow("B4 supported") << Record(0x1AD, "01 00 00 00 00 00 00 00") << b4 << "remain_write_btn" << true;
        QTest::newRow("B2 unsupported") << Record(0x1AF, "01 00 01 02 00 00 00 00") << b2 << "pushButton_2" << false;
        QTest::newRow("B2 supported") << Record(0x11AF, "01 04 01 02 00 00 00 00") << b2 << "pushButton_2" << true;
    }
    void supportVerdicts()
    {
        QFETCH(QByteArray, record);
        QFETCH(QStringList, edits);
        QFETCH(QString, writeButton);
        QFETCH(bool, supported);
        PageFixture f;
        // The page starts with valid values and all groups read, so the empty or replaced texts
        // and the state of the buttons checked below are the work of the verdict.
        f.FillValid();
        f.page->AssistanceReadBtnClicked(false);
        f.page->RegenReadBtn(false);
        f.page->RemainingReadBtn(false);
        // Within the editor, "pushButton" and "pushButton_2" are looked up by name; the second is
        // the write button the B2 rows check, so the first is clicked here in the place of a group
        // read.
        f.Unit()->findChild<QPushButton *>("pushButton")->click();
        f.Feed(record); // not loaded: applied (and readPending cleared)
        for (const QString &name : edits) {
            // A positive verdict clears the edits instead of keeping the old values: they are
            // enabled, empty and therefore red until an answer or the user fills them. A negative
            // one puts "not support" in, which counts as accepted so that it does not block a
            // write of the other groups.
            QCOMPARE(f.Text(name), supported ? QString() : QString("not support"));
            QCOMPARE(f.Edit(name)->isEnabled(), supported);
            QCOMPARE(f.Edit(name)->LimitState(), supported ? 0 : 2);
        }
        QCOMPARE(f.page->findChild<QPushButton *>(writeButton)->isEnabled(), supported);
        // Answers do not overwrite "not support".
        f.FeedAll({Record(0x187, "2C 01 0A 14 1E 28 64 00"), Record(0x1DE, "B4 00 18 15 00 00 00 00"),
                Record(0x150, "05 19 96 00 64 00 FA 00")});
        if (!supported)
            for (const QString &name : edits)
                QCOMPARE(f.Text(name), QString("not support"));
    }

    void onlyFirstSupportAnswerAfterReadAll()
    {
        PageFixture f;
        // Marks the page as loaded and leaves one support answer awaited, which the next support
        // record uses up, whichever group it is about.
        f.page->ReadAllGroups();
        f.Feed(Record(0x1AF, "01 00 00 00 00 00 00 00")); // applied: B2 unsupported
        f.Feed(Record(0x15F, "05 00 00 00 00 00 00 00")); // loaded, nothing pending: ignored
        f.Feed(Record(0x1AD, "00 00 00 00 00 00 00 00"));
        QCOMPARE(f.Text("lineEdit"), QString("not support"));
        QCOMPARE(f.Text("regen_soc_edit"), QString());
        QCOMPARE(f.Text("remain_time_edit"), QString());
        // A group read asks again and applies the next answer.
        f.page->RemainingReadBtn(false);
        f.Feed(Record(0x1AD, "00 00 00 00 00 00 00 00"));
        QCOMPARE(f.Text("remain_time_edit"), QString("not support"));
        QVERIFY(!f.Button("remain_write_btn")->isEnabled());
    }

    void writeAllSkipsUnsupported()
    {
        // "not support" would go out as zeros: groups the controller reported unsupported are left out.
        PageFixture f;
        f.FillValid();
        // The page is not loaded yet, so both verdicts are applied, unlike in the test above where
        // the second one is ignored.
        f.FeedAll({Record(0x15F, "05 00 00 00 00 00 00 00"), Record(0x1AD, "00 00 00 00 00 00 00 00")});
        // The locked groups pass the check with their "not support" texts, so leaving them out of
        // the write is not reported as an error.
        QVERIFY(f.page->CheckAllGroups());
        f.page->WriteAllGroups();
        QCOMPARE(f.sent, UnitFrames + B1Frames());
        f.sent.clear();
        f.Feed(Record(0x1AF, "01 00 00 00 00 00 00 00"));
        f.page->WriteAllGroups();
        QCOMPARE(f.sent, B1Frames());
        QVERIFY(f.BoxTexts().isEmpty());
        // A reset forgets the verdicts: the next bike, once read, may support every group.
        f.page->ResetPage();
        // The reset emptied the edits as well, so they are filled again before the write; without
        // that the check would refuse it for empty values.
        f.page->ReadAllGroups();
        f.FillValid();
        f.sent.clear();
        f.page->WriteAllGroups();
        QCOMPARE(f.sent, UnitFrames + B1Frames() + B3Frames + B4Frames);
    }

    // ---- ratio rule -------------------------------------------------------------------------------
    void ratioRule()
    {
        PageFixture f;
        // 99 is outside the default range of 0 to 60, so the edit is red before the ratios arrive.
        f.Set("mode2RegEdit", "99"); // red
        // A ratio other than 0 locks the current of its mode: here modes 2 and 5, while 1, 3 and 4
        // stay open.
        f.Feed(Record(0x169, "00 02 00 00 05 00 00 00"));
        const auto locked = [&](int m) { return !f.Edit(QString("mode%1RegEdit").arg(m))->isEnabled(); };
        QVERIFY(!locked(1) && locked(2) && !locked(3) && !locked(4) && locked(5));
        QCOMPARE(f.Edit("mode2RegEdit")->LimitState(), 2); // a locked edit loses its red
        QCOMPARE(f.Edit("mode1RegEdit")->LimitState(), 0); // empty and unlocked: validated, red

        // The currents' answer reaches the locked edits too, and they stay locked.
        f.Feed(Record(0x15D, "01 02 03 04 05 00 00 00"));
        QCOMPARE(f.Edit("mode2RegEdit")->text(), QString("2"));
        QVERIFY(!locked(1) && locked(2) && !locked(3) && !locked(4) && locked(5));
        // The answer has just replaced the text with 2. The invalid value is put back so that
        // unlocking mode 2 can be seen to validate it again.
        f.Set("mode2RegEdit", "99");

        // Typing a ratio applies the rule to all modes when the key is released; text that is no
        // number counts as 0.
        f.Set("regen_mode2_edit", "x");
        f.Set("regen_mode3_edit", "4");
        // Setting the text from code does not run the rule, so the key release is sent to the edit
        // directly. It goes to mode 3 only, yet mode 2 must react too, and mode 5 stays locked by
        // the ratio 5 read earlier.
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_4, Qt::NoModifier, "4");
        QApplication::sendEvent(f.Edit("regen_mode3_edit"), &release);
        QVERIFY(!locked(2) && locked(3) && locked(5));
        QCOMPARE(f.Edit("mode2RegEdit")->LimitState(), 0); // "99" is checked again
    }

    void reset()
    {
        PageFixture f;
        f.FillValid();
        f.page->ReadAllGroups();
        f.page->AssistanceReadBtnClicked(false);
        f.page->ResetPage();
        const EditTexts texts = AllTexts(*f.page);
        // Every edit has to be empty except lineEdit_6 and lineEdit_7, which may keep a text over
        // a reset.
        for (auto it = texts.cbegin(); it != texts.cend(); ++it)
            QVERIFY2(it.value().isEmpty() || it.key() == "lineEdit_6" || it.key() == "lineEdit_7", qPrintable(it.key()));
        QVERIFY(!f.Button("regen_write_btn")->isEnabled() && !f.Button("remain_write_btn")->isEnabled());
        QVERIFY(f.Button("assistanceWriteBtn")->isEnabled()); // left as it was
    }

    // ---- section "B" ------------------------------------------------------------------------------
    void sectionRoundTrip()
    {
        PageFixture f;
        f.FillValid();
        // Gives mode 3 a curve in which every byte is different, so that swapped keys in the saved
        // section cannot go unnoticed.
        f.Feed(Record(0x155, "10 20 30 40 50 25 00 00"));
        f.Feed(Record(0x15F, "05 00 00 00 00 00 00 00")); // B3 "not support" is saved as such
        const QString section = SectionText(*f.page);
        const QJsonObject b = QJsonDocument::fromJson(section.toUtf8()).object();
        const QJsonObject b1 = b.value("B1").toObject();
        // The curve is saved from the cache as one two-digit hex text per byte, beginning with the
        // mode number. The values of the edits are saved as they are displayed, which is why the
        // speed limit of the same mode reads "37" and not "25".
        const QStringList mode3 = {"mode 3", "Speed 3-1", "Speed 3-2", "Zone 3-1", "Zone 3-2", "Zone 3-3"};
        const QStringList bytes = {"03", "10", "20", "30", "40", "50"};
        for (int i = 0; i < 6; ++i)
            QCOMPARE(b1.value(mode3.at(i)).toString(), bytes.at(i));
        QCOMPARE(b1.value("Speed limit 3").toString(), QString("37"));
        QCOMPARE(b1.value("Mode 1 Iph limit").toString(), QString("20"));
        QCOMPARE(b.value("B2").toObject().value("Zone 1 gain").toString(), QString("15"));
        QCOMPARE(b.value("B3").toObject().value("Mode#-2 ratio").toString(), QString("not support"));
        QCOMPARE(b.value("B4").toObject().value("Mode4 distance ratio").toString(), QString("155"));
        // QJsonObject returns its keys sorted, so this checks which groups are there and says
        // nothing about the order in which they were written.
        QCOMPARE(b.keys(), (QStringList{"B1", "B2", "B3", "B4"}));

        // Through a real file, with section "A" bounding the currents.
        QJsonObject root;
        // The upper bound for the currents comes from another page's section. 45.5 A gives the
        // range 0 to 45, as with a limit read from the controller.
        root.insert("A", QJsonObject{{"A3", QJsonObject{{"Phase current limit", "45.5"}}}});
        root.insert("B", b);
        QSaveFile file(f.dir.filePath("bike.json"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(root).toJson(QJsonDocument::Indented));
        // QSaveFile writes to a temporary file and puts it under its real name only on commit, so
        // the file cannot be read back before this.
        QVERIFY(file.commit());
        QFile in(f.dir.filePath("bike.json"));
        QVERIFY(in.open(QIODevice::ReadOnly));
        const QString text = QString::fromLocal8Bit(in.readAll());

        // A new page without any cached curve or verdict: whatever it shows or writes from here on
        // came out of the file.
        PageFixture g;
        g.page->SetConfigData(text);
        QCOMPARE(AllTexts(*g.page), AllTexts(*f.page));
        QVERIFY(!g.Edit("regen_soc_edit")->isEnabled());
        QCOMPARE(g.Edit("mode1RegEdit")->toolTip(), QString("0~45"));
        // Saving the loaded page gives the same text again, so no value is lost or reformatted on
        // the way through the file.
        QCOMPARE(SectionText(*g.page), section);
        g.page->EnterPage(); // loaded: no support queries
        QVERIFY(g.sent.isEmpty());
        g.Button("assistanceWriteBtn")->setEnabled(true);
        g.Button("assistanceWriteBtn")->click();
        // The curves sent here were never read from a controller by this page. Loading the section
        // must fill the cache as well as the edits.
        QCOMPARE(g.sent, B1Frames({"", "", "03 10 20 30 40 50 25 71"}));
        QVERIFY(g.Unit()->findChild<QPushButton *>("pushButton_2")->isEnabled());
    }

    void sectionMalformed_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("loads");         // the page counts as loaded afterwards
        QTest::addColumn<QString>("currentTip"); // tool tip of the current edits
        QTest::addColumn<QString>("missingModes"); // modes B1 refuses to write, "" when it writes
        QTest::addColumn<EditTexts>("texts");      // edits that must show these texts
        // The same five curves as DemoModeRecords, as hex text. The rows below damage one key at a
        // time with replace(), so these spellings must stay the same as the ones searched for
        // there.
        const QString modes = R"("mode 1":"01","Speed 1-1":"05","Speed 1-2":"19","Zone 1-1":"0A","Zone 1-2":"0C","Zone 1-3":"0F",
            "mode 2":"02","Speed 2-1":"05","Speed 2-2":"19","Zone 2-1":"14","Zone 2-2":"18","Zone 2-3":"1E",
            "mode 3":"03","Speed 3-1":"05","Speed 3-2":"19","Zone 3-1":"1E","Zone 3-2":"24","Zone 3-3":"2D",
            "mode 4":"04","Speed 4-1":"05","Speed 4-2":"19","Zone 4-1":"28","Zone 4-2":"30","Zone 4-3":"3C",
            "mode 5":"05","Speed 5-1":"05","Speed 5-2":"19","Zone 5-1":"32","Zone 5-2":"3C","Zone 5-3":"4B")";
        // Ends in a comma because the mode keys are put in directly behind it. The speed and
        // current limits are all valid, so a refused write can be due only to a curve.
        const QString limits = R"("Mode 1 Iph limit":"20","Mode 2 Iph limit":"20","Mode 3 Iph limit":"20","Mode 4 Iph limit":"20",)"
                               R"("Mode 5 Iph limit":"20","Speed limit 1":"25","Speed limit 2":"25","Speed limit 3":"25",)"
                               R"("Speed limit 4":"25","Speed limit 5":"25",)";
        const auto b1 = [&](QString m) { return QString(R"({"B":{"B1":{%1%2}}})").arg(limits, m); };
        QTest::newRow("whole modes") << b1(modes) << true << "0~60" << "" << EditTexts{};
        // Without a section "B" nothing is taken over, not even the bound in "A": the range stays
        // at 60 although the file says 30.
        QTest::newRow("no section B") << R"({"A":{"A3":{"Phase current limit":"30"}}})" << false << "0~60" << "1, 2, 3, 4, 5" << EditTexts{};
        QTest::newRow("B an array") << R"({"B":[]})" << false << "0~60" << "1, 2, 3, 4, 5" << EditTexts{};
        // A group of the wrong type is passed over and its edits keep their texts, but the page
        // still counts as loaded because "B" itself is an object. In the next row the unusable B1
        // does not keep B4 from being read, and B4's missing distance key empties that edit.
        QTest::newRow("B1 an array") << R"({"B":{"B1":[]}})" << true << "0~60" << "1, 2, 3, 4, 5" << EditTexts{{"mode1iphLimit", "20"}};
        QTest::newRow("B1 a string") << R"({"B":{"B1":"x","B4":{"Time":"12"}}})" << true << "0~60" << "1, 2, 3, 4, 5"
                                     << EditTexts{{"mode1iphLimit", "20"}, {"remain_time_edit", "12"}, {"remain_distance_edit", ""}};
        // A curve is taken only when all six keys are one-byte hex texts and the first one holds
        // the mode's own number. In this row and the four after it a single bad key costs just
        // that mode; the other four remain usable.
        QTest::newRow("mode 3 holding 01") << b1(QString(modes).replace(R"("mode 3":"03")", R"("mode 3":"01")")) << true << "0~60"
                                           << "3" << EditTexts{};
        QTest::newRow("two bytes in a key") << b1(QString(modes).replace(R"("Zone 2-1":"14")", R"("Zone 2-1":"1020")")) << true
                                            << "0~60" << "2" << EditTexts{};
        QTest::newRow("empty key") << b1(QString(modes).replace(R"("Speed 4-2":"19")", R"("Speed 4-2":"")")) << true << "0~60" << "4"
                                   << EditTexts{};
        QTest::newRow("number instead of text") << b1(QString(modes).replace(R"("mode 5":"05")", R"("mode 5":5)")) << true << "0~60"
                                                << "5" << EditTexts{};
        QTest::newRow("missing key") << b1(QString(modes).replace(R"("Zone 1-3":"0F",)", "")) << true << "0~60" << "1" << EditTexts{};
        QTest::newRow("A3 45.5 A") << R"({"A":{"A3":{"Phase current limit":"45.5"}},"B":{}})" << true << "0~45" << "1, 2, 3, 4, 5"
                                   << EditTexts{};
        // A limit that is empty, zero, negative, not a number or of the wrong type leaves the
        // default bound, since it would give no usable range.
        QTest::newRow("A3 empty") << R"({"A":{"A3":{"Phase current limit":""}},"B":{}})" << true << "0~60" << "1, 2, 3, 4, 5" << EditTexts{};
        QTest::newRow("A3 zero") << R"({"A":{"A3":{"Phase current limit":"0"}},"B":{}})" << true << "0~60" << "1, 2, 3, 4, 5" << EditTexts{};
        QTest::newRow("A3 negative") << R"({"A":{"A3":{"Phase current limit":"-5"}},"B":{}})" << true << "0~60" << "1, 2, 3, 4, 5"
                                     << EditTexts{};
        QTest::newRow("A3 not a number") << R"({"A":{"A3":{"Phase current limit":"nan"}},"B":{}})" << true << "0~60" << "1, 2, 3, 4, 5"
                                         << EditTexts{};
        QTest::newRow("A3 an array") << R"({"A":{"A3":[45]},"B":{}})" << true << "0~60" << "1, 2, 3, 4, 5" << EditTexts{};
        // A missing or wrongly typed B2 leaves the editor with the curve it had, while a B2 object
        // with only some of the points empties the others.
        QTest::newRow("B2 missing: editor kept") << R"({"B":{"B3":{"Mode#-1 ratio":"0"}}})" << true << "0~60" << "1, 2, 3, 4, 5"
                                                 << EditTexts{{"lineEdit", "5"}, {"regen_mode1_edit", "0"}, {"regen_soc_edit", ""}};
        QTest::newRow("B2 an array: editor kept") << R"({"B":{"B2":[1]}})" << true << "0~60" << "1, 2, 3, 4, 5" << EditTexts{{"lineEdit", "5"}};
        QTest::newRow("B2 partly") << R"({"B":{"B2":{"Point 1":"7"}}})" << true << "0~60" << "1, 2, 3, 4, 5"
                                   << EditTexts{{"lineEdit", "7"}, {"lineEdit_2", ""}};
        QTest::newRow("not json") << "{\"B\":" << false << "0~60" << "1, 2, 3, 4, 5" << EditTexts{};
    }
    void sectionMalformed()
    {
        QFETCH(QString, file);
        QFETCH(bool, loads);
        QFETCH(QString, currentTip);
        QFETCH(QString, missingModes);
        QFETCH(EditTexts, texts);
        PageFixture f;
        // Known texts and a known curve are in place before loading, so that a kept value, a
        // cleared one and a loaded one can be told apart.
        for (int m = 1; m <= 5; ++m) {
            f.Set(QString("mode%1iphLimit").arg(m), "20");
            f.Set(QString("speedLimit%1Edit").arg(m), "25");
        }
        f.Feed(Record(0x150, "05 19 96 00 64 00 FA 00"));
        f.page->SetConfigData(file);
        for (auto it = texts.cbegin(); it != texts.cend(); ++it)
            QCOMPARE(f.Text(it.key()), it.value());
        QCOMPARE(f.Edit("mode3RegEdit")->toolTip(), currentTip);
        f.page->EnterPage();
        // The page has no direct question for being loaded; entering it shows this, since the
        // support queries go out only when it is not.
        QCOMPARE(f.sent.isEmpty(), loads);
        f.sent.clear();
        f.Button("assistanceWriteBtn")->setEnabled(true);
        f.Button("assistanceWriteBtn")->click();
        if (missingModes.isEmpty()) {
            QCOMPARE(f.sent.size(), 10);
            // Index 7 is the curve frame of mode 3, after five current limits and two curves. It
            // must hold the bytes from the file.
            QCOMPARE(f.sent.at(7), QString("InitiaWRBasicModeSetting 03 05 19 1E 24 2D 19 71"));
        } else {
            QVERIFY(f.sent.isEmpty());
            // value(0) gives an empty text when there is no box, so the test fails with a message
            // instead of reading past the end of the list.
            QVERIFY2(f.BoxTexts().value(0).startsWith("Error: Assistance mode " + missingModes + " has no curve data"),
                     qPrintable(f.BoxTexts().join('|')));
        }
    }

    void sectionNotSupportRatio()
    {
        // A saved "not support" ratio disables its current edit, and the ratio rule then enables it
        // again (the ratio counts as 0) unless the current itself says "not support".
        PageFixture f;
        // Three cases side by side: only the ratio unsupported, ratio and current both
        // unsupported, and an ordinary ratio of 2 that locks its current. Only the first leaves
        // the current editable.
        QJsonObject b3{{"Mode#-1 ratio", "not support"}, {"Regeneration current#-1", "5"},
                       {"Mode#-2 ratio", "not support"}, {"Regeneration current#-2", "not support"},
                       {"Mode#-3 ratio", "2"}, {"Regeneration current#-3", "7"}};
        f.page->SetConfigData(QString::fromUtf8(QJsonDocument(QJsonObject{{"B", QJsonObject{{"B3", b3}}}}).toJson()));
        QVERIFY(!f.Edit("regen_mode1_edit")->isEnabled());
        QCOMPARE(f.Edit("regen_mode1_edit")->LimitState(), 2);
        QVERIFY(f.Edit("mode1RegEdit")->isEnabled());
        QCOMPARE(f.Text("mode1RegEdit"), QString("5"));
        QVERIFY(!f.Edit("mode2RegEdit")->isEnabled());
        QVERIFY(!f.Edit("mode3RegEdit")->isEnabled());
        QCOMPARE(f.Edit("regen_soc_edit")->LimitState(), 0); // missing key: empty and red
    }

    void sectionBoundsValidatedAgain()
    {
        // New bounds from section "A" without "B3": the current edits are checked against them at once.
        PageFixture f;
        f.Set("mode1RegEdit", "50");
        f.Set("mode2RegEdit", "30");
        f.Set("regen_mode3_edit", "1");
        f.Set("mode3RegEdit", "55");
        // Locks mode 3 by its ratio 1 while its 55 is still within the default range.
        f.Feed(Record(0x169, "00 00 01 00 00 00 00 00"));
        // Section "B" must be present for the bound in "A" to count, but it holds no "B3", so no
        // current is loaded and the three texts stay. Against 45 the 50 turns red, the 30 remains
        // valid, and the locked 55 is not judged.
        f.page->SetConfigData(R"({"A":{"A3":{"Phase current limit":"45"}},"B":{"B4":{"Time":"10"}}})");
        QCOMPARE(f.Edit("mode1RegEdit")->LimitState(), 0);
        QCOMPARE(f.Edit("mode2RegEdit")->LimitState(), 2);
        QCOMPARE(f.Edit("mode3RegEdit")->LimitState(), 2); // locked by its ratio
        QVERIFY(!f.Edit("mode3RegEdit")->isEnabled());
    }
};

// Widgets need a QApplication, which this macro creates before it runs the tests.
QTEST_MAIN(TestBikeAssistance)
#include "tst_bikeassistance.moc"
