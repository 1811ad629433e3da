// The main window offscreen, without an adapter: its form, the File-enable table for levels 0 and
// 1, the connection-state reports of the page policy, the replies the router hands the window, the
// options file's toolbar actions, the answer watch and resizing.
#include "AnimationContent.h"
#include "AnimationTitle.h"
#include "Dongle.h"
#include "Globals.h"
#include "MainWindow.h"
#include "RecordDialog.h"
#include "ReplyRecord.h"
#include "ShellTestSupport.h"

#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QStackedWidget>
#include <QToolBar>
#include <QtTest>

using testsupport::TempWorkDir;

namespace {
// Spaces between byte pairs are dropped, so the rows can be written grouped or run together.
QByteArray hex(const char *text) { return QByteArray::fromHex(QByteArray(text).replace(' ', "")); }

// Builds what the router hands the window. The identifier field is the first four bytes of a
// record made by ReplyRecord::Make, so its byte order comes from ReplyRecord and is not repeated
// here.
QByteArray mainRecord(quint8 command, quint32 id, const char *data)
{
    return ReplyRecord::MakeMainWindow(command, 0x00, ReplyRecord::Make(id, QByteArray()).left(4), hex(data));
}

// Builds an options file: a four-byte leading number, one byte per flag character, then a
// four-byte tag. With nine flags that makes 17 bytes, and flag n stands at byte 4 + n, so
// "000010000" sets byte 8, which the rows call flag 4. The defaults are the values the window
// accepts; the bad-header and bad-tag tests pass their own.
QByteArray optionsBytes(const char *flags, const char *header = "0000EA90", const char *tag = "51565545")
{
    QByteArray b = hex(header);
    // Each flag becomes the byte 1 or 0, not the character; anything but '1' counts as 0.
    for (const char *c = flags; *c; ++c)
        b.append(char(*c == '1' ? 1 : 0));
    return b + hex(tag);
}

// The order is tied to the letters in fileState, and the count to the 6 in its loop; a change here
// has to be made there too.
const char *const FileActions[] = {"actionLoad_from_file", "actionSave_to_file", "actionRead_all",
                                   "actionWrite_all", "actionCLear_trip", "actionRead_config_data"};

// "LSRWCC": one letter per File action in the order above, upper case when enabled, '-' when not.
QString fileState(const MainWindow &w)
{
    // The two C's are told apart by position: the fifth is "Clear trip", the sixth "Read config
    // data".
    const char letters[] = "LSRWCC";
    QString s;
    for (int i = 0; i < 6; ++i) {
        auto *a = w.findChild<QAction *>(QLatin1String(FileActions[i]));
        // An action that is not found reads '-' as well, so a renamed action looks like a disabled
        // one.
        s += a && a->isEnabled() ? QLatin1Char(letters[i]) : QLatin1Char('-');
    }
    return s;
}

// Gives a null pointer for an unknown name, which most callers use without a check: a wrong name
// ends the test program instead of failing one test.
QAction *action(const MainWindow &w, const char *name) { return w.findChild<QAction *>(QLatin1String(name)); }
QString statusText(const MainWindow &w) { return w.findChild<QLineEdit *>("statusEdit")->text(); }
} // namespace

// Each test builds its own window on a temporary installation. The order matters: LoadInstallation
// sets the level first, process-wide values and files that the constructor reads come next, then
// the window. The directory is declared before the window and so outlives it. The tests call the
// window's slots directly or emit its parts' signals, then read the result from its actions,
// status line and signal spies.
class TestMainWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { shelltest::QuietOpacityWarnings(); }
    // Runs before each data row too. Rows write process-wide values such as BravikMode and
    // ProductName, which would otherwise reach the next row.
    void init() { ResetProcessValues(); }

    // What a new window shows before any report, reply or click. The installation has level 1 and
    // no options file.
    void form()
    {
        TempWorkDir wd;
        QVERIFY(shelltest::LoadInstallation(wd, 1));
        MainWindow w;
        QCOMPARE(w.windowTitle(), QStringLiteral("Torvane"));
        QCOMPARE(w.minimumSize(), QSize(800, 768));

        QStringList menus;
        for (QAction *a : w.menuBar()->actions())
            menus << a->text();
        QCOMPARE(menus, (QStringList{"File", "Command", "Record"}));

        QStringList file;
        for (QAction *a : w.findChild<QMenu *>("menuFile")->actions())
            file << a->text();
        QCOMPARE(file, (QStringList{"Load from file", "Save to file", "Read all", "Write all", "Clear trip",
                                    "Read config data"}));

        QStringList tools;
        // Separators are written as "|" so that the list also checks where they stand among the
        // actions.
        for (QAction *a : w.findChild<QToolBar *>("toolBar")->actions())
            tools << (a->isSeparator() ? QStringLiteral("|") : a->objectName());
        QCOMPARE(tools, (QStringList{"actionConnect", "actionDisconnect", "actionSetting", "actioneraser",
                                     "actionJunpVelk", "actionversion", "actionBaudrate", "actionJumpProtocalKVO",
                                     "actionJumpProtocal", "|", "actionNormal", "actionBravik"}));

        // Without an options file and with the product "Torvane" every optional action is hidden.
        for (const char *name : {"actionJunpVelk", "actionBaudrate", "actionJumpProtocalKVO", "actionJumpProtocal",
                                 "actionNormal", "actionBravik"})
            QVERIFY2(!action(w, name)->isVisible(), name);
        // Neither button is offered at start: the state is that of a report with all three values
        // false, the "reset" row of connectStatus.
        QVERIFY(!action(w, "actionConnect")->isEnabled());
        QVERIFY(!action(w, "actionDisconnect")->isEnabled());
        // The policy's reset replaces the initial "Not Connect" at once.
        QCOMPARE(statusText(w), QStringLiteral("Baud rate: Not Connect"));
        QCOMPARE(w.GetStateIconPath(), QStringLiteral(":/Image/LOGO5"));
        QVERIFY(shelltest::IconIs(action(w, "actionversion"), QStringLiteral(":/Image/LOGO5")));
        // The names shown before any choice is made, spelled as the program spells them.
        QCOMPARE(w.GetDongle()->GetPermissionName(), QStringLiteral("Leader"));
        QCOMPARE(w.GetDongle()->GetProtocalName(), QStringLiteral("Unknow"));
        QVERIFY(action(w, "action1A_iPH")->isChecked());
    }

    // Events in order, then the File actions' state. connect/disconnect/showContent reports come
    // from the page policy; "page i" is the navigation bar's choice; "eraser" the toolbar's.
    void fileEnable_data()
    {
        // The events are replayed in order and the six letters are read once at the end, so a row
        // checks the final state and not the steps between.
        QTest::addColumn<int>("level");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<QString>("state");

        // At level 1 the File actions stay off whatever happens, connected or not.
        QTest::newRow("1 start-up") << 1 << QStringList{} << "------";
        QTest::newRow("1 connected") << 1 << QStringList{"connected"} << "------";
        QTest::newRow("1 connected page 0") << 1 << QStringList{"connected", "page 0"} << "------";
        QTest::newRow("1 connected page 1") << 1 << QStringList{"connected", "page 1"} << "------";
        QTest::newRow("1 connected eraser") << 1 << QStringList{"connected", "eraser"} << "------";

        QTest::newRow("0 start-up") << 0 << QStringList{} << "------";
        // "Write all" is the one action that stays off here: at level 0 a connection brings the
        // other five, and no row of this table turns it on.
        QTest::newRow("0 connected") << 0 << QStringList{"connected"} << "LSR-CC";
        QTest::newRow("0 page 0") << 0 << QStringList{"connected", "page 0"} << "LSR-CC";
        QTest::newRow("0 page 1") << 0 << QStringList{"connected", "page 1"} << "LSR-CC";
        QTest::newRow("0 page 2") << 0 << QStringList{"connected", "page 2"} << "LSR-CC";
        // The update and service pages take away load, save and read all, but leave the two
        // actions at the end.
        QTest::newRow("0 page 3 (update)") << 0 << QStringList{"connected", "page 3"} << "----CC";
        QTest::newRow("0 page 4 (service)") << 0 << QStringList{"connected", "page 4"} << "----CC";
        // A page number below zero turns everything off even though the connection stands.
        QTest::newRow("0 page -1") << 0 << QStringList{"connected", "page -1"} << "------";
        // The state follows the page chosen last; what page 3 switched off comes back with page 0.
        QTest::newRow("0 page 3 then 0") << 0 << QStringList{"connected", "page 3", "page 0"} << "LSR-CC";
        QTest::newRow("0 connection lost") << 0 << QStringList{"connected", "lost"} << "------";
        // While connected the eraser gives the same state as page 0.
        QTest::newRow("0 eraser connected") << 0 << QStringList{"connected", "eraser"} << "LSR-CC";
        // Faults the table would let through: nothing that talks to the device without a port.
        QTest::newRow("0 eraser not connected") << 0 << QStringList{"eraser"} << "------";
        QTest::newRow("0 eraser after loss") << 0 << QStringList{"connected", "lost", "eraser"} << "------";
        QTest::newRow("0 apply without port") << 0 << QStringList{"apply none"} << "------";
        QTest::newRow("0 apply without port, eraser") << 0 << QStringList{"apply none", "eraser"} << "------";
        // The report made when a port is applied says the pages are not shown, so it takes back
        // what the earlier connection had enabled.
        QTest::newRow("0 apply with port") << 0 << QStringList{"connected", "apply port"} << "------";
        // Choosing a page is not enough to enable the actions: without a connection they stay off.
        QTest::newRow("0 page while not connected") << 0 << QStringList{"page 0"} << "------";
    }

    void fileEnable()
    {
        QFETCH(int, level);
        QFETCH(QStringList, events);
        QFETCH(QString, state);

        TempWorkDir wd;
        QVERIFY(shelltest::LoadInstallation(wd, level));
        MainWindow w;
        // Confirms that the level really came from the installation; otherwise a row could pass
        // against the wrong half of the table.
        QCOMPARE(PermissionLevel, level);
        for (const QString &e : events) {
            // The three values are connect, disconnect and show pages. "lost" and "apply port"
            // make the same call, so their different names only tell the reader which situation is
            // meant. A name that matches no branch does nothing, so a misspelt event goes
            // unnoticed.
            if (e == "connected")
                w.GetConnectStatus(false, true, true);
            else if (e == "lost")
                w.GetConnectStatus(true, false, false);
            else if (e == "apply none")
                w.GetConnectStatus(false, false, false);
            else if (e == "apply port")
                w.GetConnectStatus(true, false, false);
            else if (e == "eraser")
                action(w, "actioneraser")->trigger();
            else if (e.startsWith("page "))
                emit w.GetAnimationTitle()->SetFileMenuEnable(e.mid(5).toInt());
        }
        QCOMPARE(fileState(w), state);
    }

    // The four reports of the page policy.
    void connectStatus_data()
    {
        QTest::addColumn<bool>("connect");
        QTest::addColumn<bool>("disconnect");
        QTest::addColumn<bool>("show");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("baudIconText");

        QTest::newRow("reset") << false << false << false << "Baud rate: Not Connect" << "Baud rate: Not Connect";
        // Offering Connect writes "Not connect" in the status line, while the baud-rate action
        // keeps its own text.
        QTest::newRow("apply with port") << true << false << false << "Not connect" << "Baud rate: Not Connect";
        // A connection alone gives no bit rate: the line stays at "Not Connect" until a bit-rate
        // answer arrives, as in resultByte.
        QTest::newRow("connected") << false << true << true << "Baud rate: Not Connect" << "Baud rate: Not Connect";
        QTest::newRow("error") << true << false << false << "Not connect" << "Baud rate: Not Connect";
    }

    // Each report is given to a new window, so a row does not depend on the report before it. One
    // call must set the status line, both buttons, the page area and the connected flag together.
    void connectStatus()
    {
        QFETCH(bool, connect);
        QFETCH(bool, disconnect);
        QFETCH(bool, show);
        QFETCH(QString, status);
        QFETCH(QString, baudIconText);

        TempWorkDir wd;
        QVERIFY(shelltest::LoadInstallation(wd, 0));
        MainWindow w;
        w.GetConnectStatus(connect, disconnect, show);
        QCOMPARE(statusText(w), status);
        // Checked apart from the status line because the two can differ: this text changes with
        // the bit rate, not with the offer to connect.
        QCOMPARE(action(w, "actionBaudrate")->iconText(), baudIconText);
        QCOMPARE(action(w, "actionConnect")->isEnabled(), connect);
        QCOMPARE(action(w, "actionDisconnect")->isEnabled(), disconnect);
        QCOMPARE(w.GetAnimationContent()->GetStackedWidget()->isEnabled(), show);
        // The window counts as connected exactly when the report enables Disconnect; the connect
        // value has no part in it.
        QCOMPARE(w.IsConnected(), disconnect);
    }

    // The router's records for the window: bit-rate answers and the identifiers the window takes.
    void resultByte_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<bool>("menuShown");
        QTest::addColumn<QString>("status");   // the status line afterwards ("" = unchanged)
        QTest::addColumn<int>("toRecord");     // records passed to the record dialog

        // The data byte is the index of the bit rate, from 0 for 100K to 4 for 1M.
        QTest::newRow("bit rate 0") << mainRecord(0x20, 0, "00") << false << "Baud rate: 100K BPS" << 0;
        QTest::newRow("bit rate 1") << mainRecord(0x20, 0, "01") << false << "Baud rate: 125K BPS" << 0;
        QTest::newRow("bit rate 2") << mainRecord(0x20, 0, "02") << false << "Baud rate: 250K BPS" << 0;
        QTest::newRow("bit rate 3") << mainRecord(0x20, 0, "03") << false << "Baud rate: 500K BPS" << 0;
        QTest::newRow("bit rate 4") << mainRecord(0x20, 0, "04") << false << "Baud rate: 1M BPS" << 0;
        // An index outside the table still counts as an answer and replaces the old text, here
        // with "UnKnow".
        QTest::newRow("bit rate 7") << mainRecord(0x20, 0, "07") << false << "Baud rate: UnKnow" << 0;
        // The window does not take 0x123 for itself, so the record still falls through to the
        // bit-rate answer.
        QTest::newRow("bit rate with identifier") << mainRecord(0x20, 0x123, "03") << false << "Baud rate: 500K BPS" << 0;
        // The same identifier and data as the row above; the command 0x11 instead of 0x20 is what
        // stops it from being read as a bit rate.
        QTest::newRow("CAN frame is no bit rate") << mainRecord(0x11, 0x123, "03") << false << "" << 0;
        // A taken identifier whose condition fails ends the search: no bit-rate answer.
        QTest::newRow("0x1D9 menu closed") << mainRecord(0x20, 0x1D9, "03") << false << "" << 0;
        // With the menu open the record is taken as well, so the status line stays unchanged in
        // both cases.
        QTest::newRow("0x1D9 menu open") << mainRecord(0x20, 0x1D9, "03") << true << "" << 0;
        QTest::newRow("0x149 menu closed") << mainRecord(0x20, 0x149, "03") << false << "" << 0;
        // Outside a save the version answer is taken and dropped. Without that, its data byte 03
        // would show up as 500K.
        QTest::newRow("0x110 not saving") << mainRecord(0x20, 0x110, "03") << false << "" << 0;
        QTest::newRow("0x1110 not saving") << mainRecord(0x20, 0x1110, "03") << false << "" << 0;
        QTest::newRow("0x1E5") << mainRecord(0x20, 0x1E5, "03") << false << "" << 0;
        QTest::newRow("0x11E7") << mainRecord(0x20, 0x11E7, "03") << false << "" << 0;
        QTest::newRow("0x224") << mainRecord(0x20, 0x224, "03") << false << "" << 0;
        // Identifiers with and without the leading 0x1000 are accepted alike, as 0x190 and 0x1190
        // show.
        QTest::newRow("0x190 to record") << mainRecord(0x11, 0x190, "01") << false << "" << 1;
        QTest::newRow("0x1190 to record") << mainRecord(0x11, 0x1190, "01") << false << "" << 1;
        QTest::newRow("0x191 to record") << mainRecord(0x11, 0x191, "01") << false << "" << 1;
        QTest::newRow("0x1196 to record") << mainRecord(0x11, 0x1196, "01") << false << "" << 1;
        QTest::newRow("0x197 to record") << mainRecord(0x11, 0x197, "01") << false << "" << 1;
        QTest::newRow("0x1198 to record") << mainRecord(0x11, 0x1198, "01") << false << "" << 1;
        // It lies between accepted identifiers, so they must be matched one by one and not as a
        // range from 0x190 to 0x198.
        QTest::newRow("0x192 not a record") << mainRecord(0x11, 0x192, "01") << false << "" << 0;
        // Shorter than the 14-byte main-window record: not read at all.
        QTest::newRow("short bit rate") << mainRecord(0x20, 0, "03").left(13) << false << "" << 0;
        QTest::newRow("short record") << mainRecord(0x11, 0x190, "01").left(13) << false << "" << 0;
        // An empty record must be turned away before any field of it is read.
        QTest::newRow("empty") << QByteArray() << false << "" << 0;
    }

    void resultByte()
    {
        QFETCH(QByteArray, record);
        QFETCH(bool, menuShown);
        QFETCH(QString, status);
        QFETCH(int, toRecord);

        TempWorkDir wd;
        QVERIFY(shelltest::LoadInstallation(wd, 1));
        MainWindow w;
        QSignalSpy records(&w, &MainWindow::PostByteToRecord);
        // Opened before the old texts are read below, so a change made by opening the menu is not
        // blamed on the record.
        if (menuShown)
            w.MenuShow();
        const QString before = statusText(w);
        const QString baudBefore = CurrentCanBaudText();
        w.GetResultByte(record);
        // For an ignored record both the line and the process-wide text must keep their old
        // values; checking the line alone would miss a change that is not displayed.
        if (status.isEmpty()) {
            QCOMPARE(statusText(w), before);
            QCOMPARE(CurrentCanBaudText(), baudBefore);
        } else {
            QCOMPARE(statusText(w), status);
            QCOMPARE(action(w, "actionBaudrate")->iconText(), status);
            // The process-wide text is the part after the 11 characters of "Baud rate: ": for
            // "Baud rate: 500K BPS" it is "500K BPS".
            QCOMPARE(CurrentCanBaudText(), status.mid(QStringLiteral("Baud rate: ").size()));
        }
        // Checked in each row, so it also proves that bit-rate answers and dropped records do not
        // reach the record dialog.
        QCOMPARE(records.count(), toRecord);
    }

    // The window's record forwarding reaches the record dialog's fields.
    void recordReachesDialog()
    {
        TempWorkDir wd;
        QVERIFY(shelltest::LoadInstallation(wd, 1));
        MainWindow w;
        // Byte 6 is the one that is not zero: C8 is 200, the number the speed field then shows.
        // The check covers the whole way from the window's slot through its signal to the dialog.
        w.GetResultByte(mainRecord(0x11, 0x1190, "00 00 00 00 00 00 C8 00"));
        QCOMPARE(w.GetRecordDialog()->findChild<QLineEdit *>("MaxSpeedLabel")->text(), QStringLiteral("200"));
    }

    // The options file decides the optional toolbar actions, and with them the controller choice.
    void optionsFile_data()
    {
        QTest::addColumn<QByteArray>("content");     // "" = no file
        QTest::addColumn<bool>("bravikBefore");
        QTest::addColumn<QString>("visible");        // JumpProtocal, KVO, 1st, 2nd as 0/1
        QTest::addColumn<QString>("kvoStatusTip");
        QTest::addColumn<QString>("kvoToolTip");
        QTest::addColumn<bool>("bravikAfter");
        QTest::addColumn<int>("setBaudRate");        // "SetBaudRate" 01 sent

        QTest::newRow("no file") << QByteArray() << false << "0000" << "" << "JumpProtocalKVO" << false << 0;
        // Without a file the second controller cannot stay chosen: the choice goes back to the
        // first.
        QTest::newRow("no file, 2nd chosen") << QByteArray() << true << "0000" << "" << "JumpProtocalKVO" << false << 0;
        QTest::newRow("no flags") << optionsBytes("000000000") << false << "0000" << "" << "JumpProtocalKVO" << false << 0;
        QTest::newRow("flag 4") << optionsBytes("000010000") << false << "1000" << "" << "JumpProtocalKVO" << false << 0;
        // Flags 7 and 8 show the same action; the status tip and tool tip tell which of them did
        // it.
        QTest::newRow("flag 7") << optionsBytes("000000010") << false << "0100" << "KVO" << "JumpProtocalKVO" << false << 0;
        // The one row that sends a command: flag 8 alone changes both tips and also sets the bit
        // rate.
        QTest::newRow("flag 8") << optionsBytes("000000001") << false << "0100" << "Cadmer" << "JumpProtocalQuve" << false << 1;
        // Flag 7 goes before flag 8: the tips are those of flag 7, and no bit rate is sent.
        QTest::newRow("flags 7 and 8") << optionsBytes("000000011") << false << "0100" << "KVO" << "JumpProtocalKVO" << false << 0;
        QTest::newRow("flag 5") << optionsBytes("000001000") << false << "0011" << "" << "JumpProtocalKVO" << false << 0;
        // Even with both toggles visible the second choice is not kept; reading the file goes back
        // to the first controller.
        QTest::newRow("flag 5, 2nd chosen") << optionsBytes("000001000") << true << "0011" << "" << "JumpProtocalKVO" << false << 0;
        // Dual control off hides the toggles, so the second controller cannot stay chosen.
        QTest::newRow("flag 5 off, 2nd chosen") << optionsBytes("000010000") << true << "1000" << "" << "JumpProtocalKVO" << false << 0;
        // All nine flags are set, so any visible action would mean the tag was not checked. The
        // result is that of no file at all, unlike a wrong leading number, which leaves everything
        // as it was.
        QTest::newRow("bad tag") << optionsBytes("111111111", "0000EA90", "00000000") << true << "0000" << ""
                                 << "JumpProtocalKVO" << false << 0;
        // Five flags make 13 bytes, and the cut to 9 leaves the leading number and the flags
        // without a tag. Set flags in a file this short must not count.
        QTest::newRow("short") << optionsBytes("11111").left(9) << true << "0000" << "" << "JumpProtocalKVO" << false << 0;
    }

    void optionsFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, bravikBefore);
        QFETCH(QString, visible);
        QFETCH(QString, kvoStatusTip);
        QFETCH(QString, kvoToolTip);
        QFETCH(bool, bravikAfter);
        QFETCH(int, setBaudRate);

        TempWorkDir wd;
        QVERIFY(shelltest::LoadInstallation(wd, 1));
        MainWindow w;
        QSignalSpy sent(&w, &MainWindow::PostWriteWithStrOneParam);
        // Written after the window was built, so the constructor saw no file and what is checked
        // below comes from the explicit call to GetJumpProtocalState.
        if (!content.isEmpty())
            QVERIFY(wd.write(QStringLiteral("quve.pri"), content));
        // The mode and the two toggles are set together, as they would stand after a choice by the
        // user; otherwise the row would start from a state that contradicts itself.
        BravikMode = bravikBefore;
        action(w, "actionBravik")->setChecked(bravikBefore);
        action(w, "actionNormal")->setChecked(!bravikBefore);
        w.GetJumpProtocalState();

        QString v;
        for (const char *name : {"actionJumpProtocal", "actionJumpProtocalKVO", "actionNormal", "actionBravik"})
            v += action(w, name)->isVisible() ? QLatin1Char('1') : QLatin1Char('0');
        QCOMPARE(v, visible);
        QCOMPARE(action(w, "actionJumpProtocalKVO")->statusTip(), kvoStatusTip);
        QCOMPARE(action(w, "actionJumpProtocalKVO")->toolTip(), kvoToolTip);
        QCOMPARE(bool(BravikMode), bravikAfter);
        // When the toggles are visible they have to agree with the mode: the first is checked and
        // the second is not.
        if (visible.endsWith("11")) {
            QVERIFY(action(w, "actionNormal")->isChecked());
            QVERIFY(!action(w, "actionBravik")->isChecked());
        }
        QCOMPARE(sent.count(), setBaudRate);
        if (setBaudRate) {
            // The first argument is the command's name, the second its data, here the single byte
            // 01.
            QCOMPARE(sent.at(0).at(0).toString(), QStringLiteral("SetBaudRate"));
            QCOMPARE(sent.at(0).at(1).toByteArray(), hex("01"));
        }
    }

    // A wrong leading number changes nothing, whatever was shown before.
    void optionsFileBadHeaderChangesNothing()
    {
        TempWorkDir wd;
        QVERIFY(shelltest::LoadInstallation(wd, 1));
        // Flags 4, 5 and 7 are set, so the constructor shows all the actions checked below.
        QVERIFY(wd.write(QStringLiteral("quve.pri"), optionsBytes("000011010")));
        MainWindow w;
        // Makes sure there is something to lose: if the actions were hidden already, the checks
        // after the second read would prove nothing.
        QVERIFY(action(w, "actionJumpProtocal")->isVisible());
        QVERIFY(action(w, "actionBravik")->isVisible());
        action(w, "actionBravik")->setChecked(true);
        BravikMode = true;
        // The leading number differs in its last digit and all flags are 0. If this file were
        // accepted, the actions would be hidden and the mode reset.
        QVERIFY(wd.write(QStringLiteral("quve.pri"), optionsBytes("000000000", "0000EA91")));
        w.GetJumpProtocalState();
        QVERIFY(action(w, "actionJumpProtocal")->isVisible());
        QVERIFY(action(w, "actionJumpProtocalKVO")->isVisible());
        QVERIFY(action(w, "actionBravik")->isVisible());
        QVERIFY(action(w, "actionBravik")->isChecked());
        QVERIFY(BravikMode);
    }

    // Each connect that shows the pages reads the options file again.
    void connectRereadsOptions()
    {
        TempWorkDir wd;
        QVERIFY(shelltest::LoadInstallation(wd, 1));
        MainWindow w;
        // The constructor has already looked for the file and found none, so the action can appear
        // later only through a new read.
        QVERIFY(!action(w, "actionNormal")->isVisible());
        QVERIFY(wd.write(QStringLiteral("quve.pri"), optionsBytes("000001000")));
        // A report that does not show the pages leaves the new file unread.
        w.GetConnectStatus(true, false, false);
        QVERIFY(!action(w, "actionNormal")->isVisible());
        w.GetConnectStatus(false, true, true);
        QVERIFY(action(w, "actionNormal")->isVisible());
    }

    // The second part between underscores decides, and it must be exactly "VELK": the case counts,
    // further parts do not matter, and an empty first part still counts as a part.
    void velkAction_data()
    {
        QTest::addColumn<QString>("product");
        QTest::addColumn<bool>("shown");
        QTest::newRow("Torvane") << "Torvane" << false;
        QTest::newRow("second part VELK") << "Torvane_VELK" << true;
        QTest::newRow("third part follows") << "Torvane_VELK_X" << true;
        QTest::newRow("lower case") << "Torvane_velk" << false;
        QTest::newRow("first part VELK") << "VELK_Torvane" << false;
        QTest::newRow("empty first part") << "_VELK" << true;
    }

    void velkAction()
    {
        QFETCH(QString, product);
        QFETCH(bool, shown);
        TempWorkDir wd;
        QVERIFY(shelltest::LoadInstallation(wd, 1));
        // Set before the window is built, because the title and the action are checked right after
        // the constructor with no call in between.
        ProductName = product;
        MainWindow w;
        QCOMPARE(action(w, "actionJunpVelk")->isVisible(), shown);
        QCOMPARE(w.windowTitle(), product);
    }

    // The icon changes only with the state: answering, then silent.
    void answerWatch()
    {
        TempWorkDir wd;
        QVERIFY(shelltest::LoadInstallation(wd, 1));
        MainWindow w;
        QAction *version = action(w, "actionversion");
        w.GetToConnectStatus();
        QCOMPARE(w.GetStateIconPath(), QStringLiteral(":/Image/LOGO4"));
        QVERIFY(shelltest::IconIs(version, QStringLiteral(":/Image/LOGO4")));
        // QIcon gives a new cache key when an icon is made again, so an equal key after the second
        // answer shows that the icon was left alone and not merely replaced by the same picture.
        const qint64 key = version->icon().cacheKey();
        w.GetToConnectStatus();
        QCOMPARE(version->icon().cacheKey(), key);   // not set again
        // Called directly, so the test does not have to wait for a timer. A single call without an
        // answer since the last one is enough to go back to the silent icon.
        w.CheckConnectTimeout();
        QCOMPARE(w.GetStateIconPath(), QStringLiteral(":/Image/LOGO5"));
        QVERIFY(shelltest::IconIs(version, QStringLiteral(":/Image/LOGO5")));
    }

    void resize()
    {
        TempWorkDir wd;
        QVERIFY(shelltest::LoadInstallation(wd, 0));
        MainWindow w;
        // Qt holds back the resize event of a hidden widget until it is shown, so without this the
        // parts would not be laid out for the new size.
        w.show();
        // Larger than the minimum of 800 by 768 in both directions, so the window takes the size
        // unchanged.
        w.resize(1024, 900);
        QCOMPARE(w.size(), QSize(1024, 900));
        auto *status = w.findChild<QLineEdit *>("statusEdit");
        QCOMPARE(status->size(), QSize(1024, 24));
        QCOMPARE(status->pos(), QPoint(0, 0));
        QCOMPARE(w.GetAnimationTitle()->width(), 1024);
        // The title keeps its minimum height; the extra height goes to the content below it.
        QCOMPARE(w.GetAnimationTitle()->height(), w.GetAnimationTitle()->minimumHeight());
        // The three parts fill the 900 pixels from top to bottom: 24 for the status line, then the
        // title, and the rest for the content, which begins where the title ends. With a title of
        // 100 the content would start at 124 and be 776 high.
        QCOMPARE(w.GetAnimationContent()->size(), QSize(1024, 900 - 24 - w.GetAnimationTitle()->height()));
        QCOMPARE(w.GetAnimationContent()->y(), 24 + w.GetAnimationTitle()->height());
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
