/*
 * Checks the byte, hex, binary, scaling and trace-line helpers against tables of worked values. A
 * slot ending in _data fills a table, and QtTest then runs the slot of the same name once per row,
 * fetching the columns by name. A column's name and type must therefore match its QFETCH, and the
 * values streamed into a row must have exactly the declared types. The log test also changes
 * process-wide state, the log threshold and the Qt message handler, and puts both back before it
 * compares.
 */
#include "ByteHelpers.h"
#include "Globals.h"

#include <QtTest>

// fromHex skips characters that are not hex digits, so a mistyped digit shortens the bytes instead
// of failing.
static QByteArray hex(const char *text) { return QByteArray::fromHex(QByteArray(text).replace(' ', "")); }

class TestByteHelpers : public QObject
{
    Q_OBJECT
private slots:
    void sum8_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QByteArray>("sum");
        // 22 bytes are what the sum of a 24-byte frame covers, without the sum itself and the
        // closing 0x90. 0xEA + 0xF0 = 0x1DA, of which the low byte 0xDA remains.
        QByteArray probe(22, '\0');
        probe[0] = char(0xEA);
        probe[1] = char(0xF0);
        QTest::newRow("probe header") << probe << hex("DA");
        QTest::newRow("empty") << QByteArray() << hex("00");
        QTest::newRow("wraps") << hex("FF 02") << hex("01");
    }
    void sum8()
    {
        QFETCH(QByteArray, data);
        QFETCH(QByteArray, sum);
        QCOMPARE(CalculateSum8(data), sum);
    }

    void hexText_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("spaced");
        QTest::addColumn<QString>("text");
        // A blank follows each byte, the last one too.
        QTest::newRow("spaced has trailing blank") << hex("EA10") << true << "EA 10 ";
        QTest::newRow("plain") << hex("EA10") << false << "EA10";
        QTest::newRow("empty") << QByteArray() << true << "";
        QTest::newRow("upper case") << hex("0aff") << false << "0AFF";
    }
    void hexText()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, spaced);
        QFETCH(QString, text);
        QCOMPARE(ByteArrayToHexString(bytes, spaced), text);
    }

    void hexParse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("blanks skipped") << "EA 10 01" << hex("EA1001");
        QTest::newRow("empty") << "" << QByteArray();
        // The unpaired digit is the high one: "123" is read as 01 23, not 12 30.
        QTest::newRow("odd count pairs from the right") << "123" << hex("0123");
        QTest::newRow("separators") << "ea-10:0f" << hex("EA100F");
        // Joined from parts because a plain literal would already end at the NUL, and the helper
        // would never see "CD".
        QTest::newRow("cut at NUL") << QString("AB") + QChar(0) + "CD" << hex("AB");
    }
    void hexParse()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(HexStringToByteArray(text), bytes);
    }

    void binaryAdd_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<QString>("sum");
        // The width grows in whole bytes: 255 + 1 = 256 needs nine digits and is padded to
        // sixteen.
        QTest::newRow("carry into second byte") << "11111111" << "1" << "0000000100000000";
        QTest::newRow("short") << "101" << "1" << "00000110";
        QTest::newRow("zeros") << "0" << "0" << "00000000";
        // One bad digit voids the whole text: 0 + 1 = 1. Were only the '2' read as 0, "10" + "1"
        // would give 00000011.
        QTest::newRow("invalid counts as 0") << "12" << "1" << "00000001";
    }
    void binaryAdd()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(QString, sum);
        QCOMPARE(AddBinaryStrings(a, b), sum);
    }

    void floatText_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        // The bytes are a little-endian single: 00 00 C0 3F is 0x3FC00000, which is 1.5. The text
        // has seven decimals.
        QTest::newRow("1.5") << hex("0000C03F") << "1.5000000";
        QTest::newRow("-1") << hex("000080BF") << "-1.0000000";
        QTest::newRow("zero pattern") << hex("00000000") << "0.0000000";
        QTest::newRow("0.1 rounded to single") << hex("CDCCCC3D") << "0.1000000";
    }
    void floatText()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(BytesToFloatText(bytes), text);
    }

    void padWord_data()
    {
        QTest::addColumn<QByteArray>("image");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QByteArray>("word");
        // In these rows the image's big-endian 16-bit words plus the pad word add up to the mode
        // number, modulo 0x10000. Here 0x0001 + 0x0001 = 2.
        QTest::newRow("mode 2") << hex("0001") << 2 << hex("0001");
        QTest::newRow("mode 3") << hex("0001") << 3 << hex("0002");
        // 0xFFFF + 0xFFFF leaves 0xFFFE, and adding 4 wraps round to 2.
        QTest::newRow("overflowing sum") << hex("FFFFFFFF") << 2 << hex("0004");
        // The lone last byte counts as 0x0100, so the sum is 0x0101 and 0x0002 - 0x0101 = 0xFF01.
        QTest::newRow("odd length, last byte high") << hex("0001 01") << 2 << hex("FF01");
        QTest::newRow("already on target") << hex("0003") << 3 << hex("0000");
    }
    void padWord()
    {
        QFETCH(QByteArray, image);
        QFETCH(int, mode);
        QFETCH(QByteArray, word);
        QCOMPARE(FindChecksumPadWord(image, mode), word);
    }

    // Decimal texts converted as the hidden dialog and the settings pages type them: a plain cut of
    // the binary product would give 28 for 0.29 and 112 for 1.13.
    void scaledToInteger_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("scale");
        QTest::addColumn<qint64>("result");
        QTest::newRow("0.29 x 100") << "0.29" << 100.0 << qint64(29);
        QTest::newRow("1.13 x 100") << "1.13" << 100.0 << qint64(113);
        QTest::newRow("-0.29 x 100 toward zero") << "-0.29" << 100.0 << qint64(-29);
        // 1.9 becomes 1, so rounding to the nearest integer would be wrong too: only the binary
        // error of a product may be made good.
        QTest::newRow("0.019 x 100 still cut") << "0.019" << 100.0 << qint64(1);
        QTest::newRow("-1.5 x 100") << "-1.5" << 100.0 << qint64(-150);
        QTest::newRow("-0.019 x 100 toward zero") << "-0.019" << 100.0 << qint64(-1);
        QTest::newRow("327.67 x 100") << "327.67" << 100.0 << qint64(32767);
        QTest::newRow("14.0 x 2^20") << "14.0" << 1048576.0 << qint64(0xE00000);
        // 0.7 x 1048576 = 734003.2, a real fraction that is dropped.
        QTest::newRow("0.7 x 2^20 keeps its fraction cut") << "0.7" << 1048576.0 << qint64(734003);
        QTest::newRow("zero") << "0" << 100.0 << qint64(0);
        QTest::newRow("not finite") << "inf" << 100.0 << qint64(0);
    }
    void scaledToInteger()
    {
        QFETCH(QString, text);
        QFETCH(double, scale);
        QFETCH(qint64, result);
        QCOMPARE(ScaledToInteger(text.toDouble(), scale), result);
    }

    void debugThreshold_data()
    {
        QTest::addColumn<int>("threshold");
        QTest::addColumn<bool>("written");
        // The call under test has level 2, so it is written for thresholds 0 to 2, while a
        // negative threshold silences it.
        QTest::newRow("silent default") << -1 << false;
        QTest::newRow("0 writes all") << 0 << true;
        QTest::newRow("1") << 1 << true;
        QTest::newRow("2") << 2 << true;
        QTest::newRow("3 above the call") << 3 << false;
        QTest::newRow("other negative") << -5 << false;
    }
    void debugThreshold()
    {
        QFETCH(int, threshold);
        QFETCH(bool, written);
        SetDebugLogLevel(threshold);
        captured.clear();
        auto previous = qInstallMessageHandler(capture);
        WriteDebugLog(2, "Send: EA ");
        // Handler and threshold are restored before the comparisons, because a failing QCOMPARE
        // leaves the function at once and would carry them into later tests.
        qInstallMessageHandler(previous);
        // Trace lines are made only when this says so: it must agree with the writer.
        const bool wanted = DebugLogWanted(2);
        SetDebugLogLevel(-1);
        // This matches a whole list entry, so the message must arrive without any addition.
        QCOMPARE(captured.contains("Send: EA "), written);
        QCOMPARE(wanted, written);
    }

    // An access code must never reach a trace line, in either adapter's byte order.
    void traceMasksAccessCodes_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<bool>("masked");
        // Identifier in bytes 4 to 7, data in 8 to 15, starting with "ABCDEF". The sum byte stays
        // 0, so masking must not depend on a valid sum.
        auto f20 = [](const char *id) {
            QByteArray f = hex("EA1001000000000041424344454600000800 00 90");
            f.replace(4, 4, hex(id));
            return f;
        };
        auto f24 = [](const char *id) {
            QByteArray f(24, '\0');
            f[0] = char(0xEA);
            f[1] = 0x10;
            f.replace(4, 4, hex(id));
            f.replace(8, 6, "ABCDEF");
            f[23] = char(0x90);
            return f;
        };
        QTest::newRow("unlock, new") << f20("00000103") << true;
        QTest::newRow("root, new") << f20("000001F1") << true;
        QTest::newRow("root, second controller") << f20("000011F1") << true;
        QTest::newRow("unlock, second controller") << f20("00001103") << true;
        // Identifier 0x1F1 with its low byte first, as the 24-byte frame carries it.
        QTest::newRow("root, old adapter") << f24("F1010000") << true;
        QTest::newRow("ordinary read") << f20("00000149") << false;
    }
    void traceMasksAccessCodes()
    {
        QFETCH(QByteArray, frame);
        QFETCH(bool, masked);
        const QString line = FrameTraceLine("Send: ", frame);
        QVERIFY(line.startsWith("Send: EA 10 "));
        QCOMPARE(line.contains("41 42 43"), !masked);
        // All eight data bytes are starred, including the two zeros behind the letters, while the
        // header and the closing 90 stay readable.
        QCOMPARE(line.contains("** ** ** ** ** ** ** **"), masked);
        QVERIFY(line.endsWith("90 "));
    }

private:
    // Static because a Qt message handler is a plain function with no object to reach; each
    // debugThreshold row clears it first.
    static inline QStringList captured;
    static void capture(QtMsgType, const QMessageLogContext &, const QString &msg) { captured << msg; }
};

QTEST_GUILESS_MAIN(TestByteHelpers)
#include "tst_bytehelpers.moc"
