// The active-error display: the error line and the explanation box after a sequence of controller
// (0x100) and battery (0x284) answers. Catches a code read from the wrong bit, an explanation
// shown twice or left standing after the controller's answer changed, and battery faults mixed up
// with controller codes.

#include "Globals.h"
#include "InnerServiceBravik.h"
#include "InnerServiceNormal.h"
#include "ServiceTestSupport.h"

#include <QtTest>

using namespace servicetest;

namespace {
// The explanation box's lines without the empty ones (each "\r\n" of a block starts a paragraph).
QStringList Lines(const QWidget *page)
{
    QStringList out;
    for (const QString &line : Text(page, "text_errorInfo").split('\n'))
        if (!line.isEmpty())
            out << line;
    return out;
}

// Builds the lines one explanation is expected to add to the box. The page's texts are compared
// exactly, so with an empty releasing text the line "Error Releasing: " still stands, trailing
// blank included.
QStringList Block(const QString &heading, const QString &name, const QString &releasing, const QString &handling)
{
    QStringList b{heading, "Error Diagnosis: " + name, "Error Releasing: " + releasing, "Error Handling:"};
    // An empty handling text must add no element, because Lines() drops empty lines and the
    // comparison would then be one entry longer than the box.
    if (!handling.isEmpty())
        b << handling;
    return b;
}

const QStringList code1 = Block("Error 1", "HWOCBrake", "Restart the system", "Please return the controller to service unit");
const QStringList code2 = Block("Error 2", "Battery Over Current",
                                "Restart the system and current flow is in normal condition",
                                "Please check battery cable and connector to see if there is abnomal and short-circuit condition");
// The second handling step is a list element of its own because Lines() splits the box at line
// breaks.
const QStringList code5 = Block("Error 5", "Hall Sensor Error", "Restart the syetem",
                                "a. Please check motor cable and connector to see if connection is fine or short-circuit condition")
                          << "b. Please check hall sensor in the motor";
// Battery faults have a "#B" heading and a name, while releasing and handling stay empty. The
// block therefore ends with the bare "Error Handling:" line.
const QStringList battery0 = Block("Error #B0", "Over discharge current", "", "");
const QStringList battery5 = Block("Error #B5", "Discharge Over temperature", "", "");
} // namespace

class TestServiceActiveErrors : public QObject
{
    Q_OBJECT
private slots:
    // QtTest calls this before each data row as well, so a product name set by one row is followed
    // by a reset before the next.
    void init() { ResetProcessValues(); }

    void display_data()
    {
        QTest::addColumn<QString>("product");
        QTest::addColumn<QStringList>("answers"); // "identifier data" in hex
        // Controller codes stand before the slash and battery faults after it, each followed by a
        // comma. With no fault on either side a lone "/" remains.
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("box");
        // An answer without faults still writes the "Error byte" heading, but no block follows it.
        QTest::newRow("none") << "Torvane" << QStringList{"100 0000000000000000"} << "/"
                              << QStringList{"Error byte : 0000000000000000"};
        // A code is the position of its bit, counted from the lowest bit of the first byte: 0x06
        // has bits 1 and 2 set, which gives codes 1 and 2.
        QTest::newRow("codes 1 and 2") << "Torvane" << QStringList{"100 0600000000000000"} << "#1,#2,/"
                                       << (QStringList{"Error byte : 0600000000000000"} + code1 + code2);
        QTest::newRow("repeated answer adds nothing")
            << "Torvane" << QStringList{"100 0600000000000000", "100 0600000000000000"} << "#1,#2,/"
            << (QStringList{"Error byte : 0600000000000000"} + code1 + code2);
        // Code 1 is set in both answers, yet it has to appear once and under the new heading. A
        // changed answer therefore empties the box and explains the codes that are still set
        // again, while code 2 disappears.
        QTest::newRow("changed answer starts afresh")
            << "Torvane" << QStringList{"100 0600000000000000", "100 0200000000000000"} << "#1,/"
            << (QStringList{"Error byte : 0200000000000000"} + code1);
        // The last byte, 0xAB, shows up in the heading but yields no code. The 0x20 in the first
        // byte is bit 5.
        QTest::newRow("heading shows all eight bytes")
            << "Torvane" << QStringList{"100 20000000000000AB"} << "#5,/"
            << (QStringList{"Error byte : 20000000000000AB"} + code5);
        // 0x07 is 0x06 with bit 0 added. The third answer differs from the second but equals the
        // first, and the box is expected to stay empty while the line names both codes again. So
        // the answer with bit 0 does not make the page forget what it explained before.
        QTest::newRow("bit 0 empties; the same answer again explains nothing")
            << "Torvane" << QStringList{"100 0600000000000000", "100 0700000000000000", "100 0600000000000000"}
            << "#1,#2,/" << QStringList{};
        // The 0x02 in the fourth byte is bit 1 there, so the code is 3 * 8 + 1 = 25. A code with
        // no text of its own still gets a full block, under the placeholder name.
        QTest::newRow("code without a row") << "Torvane" << QStringList{"100 0000000200000000"} << "#25,/"
                                            << (QStringList{"Error byte : 0000000200000000"}
                                                + Block("Error 25", "UnknowError", "", ""));
        // Bit 7 of the fourth byte gives 3 * 8 + 7 = 31. The outer parentheses are needed: without
        // them the last string would be streamed into the row as a further column value instead of
        // being appended to the box list.
        QTest::newRow("highest code") << "Torvane" << QStringList{"100 0000008000000000"} << "#31,/"
                                      << (QStringList{"Error byte : 0000008000000000"}
                                          + Block("Error 31", "FW Update Error", "Updating FW successfully",
                                                  "a. Please repeat update firmware for a few times")
                                          << "b. Please return the controller to service unit");
        // The product name selects the texts. The 0x04 in the second byte is bit 2, so the code is
        // 8 + 2 = 10.
        QTest::newRow("edition table") << "Torvane_VELK" << QStringList{"100 0004000000000000"} << "#10,/"
                                       << (QStringList{"Error byte : 0004000000000000"}
                                           + Block("Error 10", "IoT Driving command timeout", "", ""));
        // The battery answer has two bytes and writes no "Error byte" heading, so the box holds
        // the block alone.
        QTest::newRow("battery fault 0") << "Torvane" << QStringList{"284 0100"} << "/#B0," << battery0;
        QTest::newRow("battery repeated adds nothing") << "Torvane" << QStringList{"284 0100", "284 0100"} << "/#B0,"
                                                       << battery0;
        // The 0x08 in the second byte is bit 3, so the fault number is 8 + 3 = 11.
        QTest::newRow("battery bit 11") << "Torvane" << QStringList{"284 0008"} << "/#B11,"
                                        << Block("Error #B11", "UnknowError", "", "");
        QTest::newRow("several battery faults") << "Torvane" << QStringList{"284 2100"} << "/#B0,#B5,"
                                                << (battery0 + battery5);
        // Both sides report number 5. If the page kept one common record of explained numbers, the
        // battery block would be missing here.
        QTest::newRow("controller 5 and battery 5 both explained")
            << "Torvane" << QStringList{"100 2000000000000000", "284 2000"} << "#5,/#B5,"
            << (QStringList{"Error byte : 2000000000000000"} + code5 + battery5);
        // The line follows the latest answer, whereas the box keeps an explanation after its
        // battery fault has gone.
        QTest::newRow("battery cleared fault leaves the line")
            << "Torvane" << QStringList{"284 2000", "284 0000"} << "/" << battery5;
        // The controller's new answer rewrites the box, which removes the battery block. The line
        // still shows #B5 because it joins the latest state of both sides.
        QTest::newRow("controller change drops battery texts until the next battery answer")
            << "Torvane" << QStringList{"284 2000", "100 0200000000000000"} << "#1,/#B5,"
            << (QStringList{"Error byte : 0200000000000000"} + code1);
    }
    void display()
    {
        QFETCH(QString, product);
        QFETCH(QStringList, answers);
        QFETCH(QString, line);
        QFETCH(QStringList, box);
        // Assigned before the page is created, so that set-up and the handling of answers both see
        // the row's product.
        ProductName = product;
        InnerServiceNormal page;
        page.InitWidget();
        for (const QString &a : answers) {
            // The blank separates identifier and data, and only the part after the first blank is
            // used. The data in a row must therefore be written without blanks.
            const QStringList parts = a.split(' ');
            page.GetResoveByteFull(Record(parts[0].toUInt(nullptr, 16), Data(parts[1])), Frame(Carrier::New));
        }
        // Checked once, after the whole sequence, so a row describes the final state and not the
        // steps in between.
        QCOMPARE(Text(&page, "line_errorNumber"), line);
        QCOMPARE(Lines(&page), box);
    }

    void clearViewForgetsEverything()
    {
        InnerServiceNormal page;
        page.InitWidget();
        page.GetResoveByteFull(Record(0x100, Data("0600000000000000")), Frame(Carrier::New));
        page.GetResoveByteFull(Record(0x284, Data("0100")), Frame(Carrier::New));
        page.ClearView();
        // After clearing, even the "/" is gone, unlike after an answer that reports no faults.
        QCOMPARE(Text(&page, "line_errorNumber"), QString());
        QCOMPARE(Lines(&page), QStringList());
        // The same answers are explained again from scratch.
        page.GetResoveByteFull(Record(0x100, Data("0600000000000000")), Frame(Carrier::New));
        // Had the page remembered the earlier answer, this one would count as a repeat and the box
        // would stay empty. The battery answer is not sent again, so no battery block is expected.
        QCOMPARE(Lines(&page), QStringList{"Error byte : 0600000000000000"} + code1 + code2);
    }

    // The dual page numbers battery faults "#EB" and, with its error area switched off, writes no
    // controller explanation (its error line is a field of that area, so it stays empty).
    void dualPage_data()
    {
        QTest::addColumn<bool>("controlArea");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("box");
        // The name is the same as for the normal page's battery fault 5. Only the heading's prefix
        // differs.
        const QStringList extension5 = Block("Error #EB5", "Discharge Over temperature", "", "");
        QTest::newRow("dual control") << true << "#1,/#EB5,"
                                      << (QStringList{"Error byte : 0200000000000000"} + code1 + extension5);
        // The heading with the error bytes is written even with the control area off. Just the
        // code 1 block is left out.
        QTest::newRow("battery only") << false << "" << (QStringList{"Error byte : 0200000000000000"} + extension5);
    }
    void dualPage()
    {
        QFETCH(bool, controlArea);
        QFETCH(QString, line);
        QFETCH(QStringList, box);
        InnerServiceBravik page;
        page.InitWidget();
        page.SetControlAreaEnabled(controlArea);
        page.SetBatteryGroup(true);
        // The dual page takes its controller answer from 0x1100 and its battery answer from 0x2A4.
        // The controller goes first, since on the normal page a changed controller answer drops
        // battery texts already shown.
        page.GetResoveByteFull(Record(0x1100, Data("0200000000000000")), Frame(Carrier::New));
        page.GetResoveByteFull(Record(0x2A4, Data("2000")), Frame(Carrier::New));
        QCOMPARE(Text(&page, "line_errorNumber"), line);
        QCOMPARE(Lines(&page), box);
    }
};

// The class is declared in this source file, so the moc output has to be included below it for its
// meta-object to be linked.
QTEST_MAIN(TestServiceActiveErrors)
#include "tst_serviceactiveerrors.moc"
