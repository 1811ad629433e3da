// Firmware images as pure functions: loading by extension and kind with the version rules, the
// adapter image with its pad word, and a fuzz run that no rule ever reads past an image.
#include "ByteHelpers.h"
#include "FirmwareImage.h"
#include "Globals.h"

#include <QRandomGenerator>
#include <QtTest>

namespace {
// An image of n bytes that counts 0, 1, 2, ... so that a version read from the wrong place shows.
QByteArray counting(int n)
{
    QByteArray b(n, '\0');
    // Byte i is the lower-case letter 'a' + i % 26, so byte 27 is 'b' again and two places a
    // multiple of 26 apart look the same. Being lower case, the filler cannot spell the "UN" that
    // the adapter rows look for.
    for (int i = 0; i < n; ++i)
        b[i] = char('a' + i % 26);
    return b;
}

// Works on its own copy and overwrites as many bytes as it is given, so the size stays the same as
// long as they fit inside the image. The load rows rely on that, since their rules depend on the
// size.
QByteArray with(QByteArray image, int at, const QByteArray &bytes)
{
    image.replace(at, bytes.size(), bytes);
    return image;
}

quint16 wordSum(const QByteArray &b)
{
    quint32 sum = 0;
    // Adds the bytes in pairs, high byte first. A last byte without a partner is left out, and
    // only the low 16 bits of the sum count, so carries beyond them are dropped.
    for (int i = 0; i + 1 < b.size(); i += 2)
        sum += (quint32(quint8(b[i])) << 8) | quint8(b[i + 1]);
    return quint16(sum);
}
} // namespace

// Each test with a "_data" partner runs once per row of it and fetches the columns by name, so a
// column's name and type must agree in both. The expected values are written out or built here
// from the raw bytes.
class TestFirmwareImage : public QObject
{
    Q_OBJECT
private slots:
    void versionText_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("pairs");
        QTest::addColumn<QString>("text");
        QTest::newRow("eight characters") << QByteArray("ABCDEFGH") << 4 << "AB.CD.EF.GH";
        // Three pairs use the first six bytes only, so the trailing "99" must not appear.
        QTest::newRow("the module's three pairs") << QByteArray("01020399") << 3 << "01.02.03";
        // The literal is split after \xD6 because a hex escape takes in every hex digit that
        // follows, and "345678" would become part of it. Each of the two high bytes must come out
        // as one character.
        QTest::newRow("Latin-1, not UTF-8") << QByteArray("\xC4\xD6" "345678") << 4 << QString::fromLatin1("\xC4\xD6.34.56.78");
        // Four pairs need eight bytes. With one missing the whole text is empty, not cut short.
        QTest::newRow("seven bytes: nothing") << QByteArray("ABCDEFG") << 4 << "";
        QTest::newRow("empty") << QByteArray() << 4 << "";
    }
    void versionText()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, pairs);
        QFETCH(QString, text);
        QCOMPARE(VersionText(bytes, pairs), text);
    }

    void extension_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("extension");
        QTest::newRow("plain") << "C:/fw/image.mc_bin" << "mc_bin";
        // The extension is what follows the last dot of the whole path, folders included. The load
        // table feeds this odd "2/image" back in as an extension.
        QTest::newRow("dot in a folder") << "C:/firmware/set.2/image" << "2/image";
        QTest::newRow("no dot") << "/fw/image" << "/fw/image";
        QTest::newRow("upper case kept") << "/fw/IMAGE.BIN" << "BIN";
    }
    void extension()
    {
        QFETCH(QString, path);
        QFETCH(QString, extension);
        QCOMPARE(FirmwareImage::Extension(path), extension);
    }

    // The loading table: transform by extension, version by the extension's rule and the kind.
    void load_data()
    {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("image");
        QTest::addColumn<QString>("version");

        const QByteArray v("VERSION1");
        const QString vt("VE.RS.IO.N1");
        // 100002 - 2 = 100000, and 99992 is where the last 8 bytes of the shortened image begin. A
        // version read before the cut would be two bytes off.
        QByteArray mc = with(counting(100002), 99992, v);
        QTest::newRow("mc_bin 100002 loses its last 2 bytes") << "mc_bin" << 0 << mc << mc.left(100000) << vt;
        QByteArray bms = counting(1003);
        // 1003 is 3 more than a multiple of 8, so five zero bytes make it 1008. The version comes
        // from the padded image: the last three file bytes and the five zeros.
        QByteArray bmsPadded = bms + QByteArray(5, '\0');
        QTest::newRow("bms_bin 1003 is padded to 1008") << "bms_bin" << 1 << bms << bmsPadded
                                                        << VersionText(bmsPadded.right(8));
        QTest::newRow("dp_bin 1003 is padded to 1008") << "dp_bin" << 4 << bms << bmsPadded
                                                       << VersionText(bmsPadded.right(8));
        // 1002 is not a multiple of 8: the last two bytes are skipped and the version is the 8
        // before them, 1002 - 2 - 8 = 992. In the 1000-byte image below, 992 is simply where the
        // last 8 begin.
        QByteArray bin = with(counting(1002), 992, v);
        QTest::newRow("bin 1002 keeps its size, version before the last 2") << "bin" << 1 << bin << bin << vt;
        QByteArray whole = with(counting(1000), 992, v);
        QTest::newRow("bin of whole words: the last 8") << "bin" << 3 << whole << whole << vt;
        // Two different texts in one file tell the rules apart: the controller must find the one
        // at 40936, while the battery, given the same bytes, must find the one at 40952, the last
        // 8.
        QByteArray ctl = with(with(counting(40960), 40936, v), 40952, QByteArray("LASTLAST"));
        QTest::newRow("controller bin of 40960: the version at 40936") << "bin" << 0 << ctl << ctl << vt;
        QTest::newRow("the same for the battery: the last 8") << "bin" << 1 << ctl << ctl << "LA.ST.LA.ST";
        // The version place stays fixed although the file is longer than 163840 bytes: 163808 is
        // 32 before that mark, not before the end of the 164000. The 237600-byte image below works
        // alike, with 237536 being 32 before 237568.
        QByteArray big = with(counting(164000), 163808, v);
        QTest::newRow("controller bin of 160 KiB: the version at 163808") << "bin" << 0 << big << big << vt;
        QByteArray m2 = with(counting(237600), 237536, v);
        QTest::newRow("decrypted controller image of 232 KiB") << "m2_bin" << 0 << m2 << m2 << vt;
        // Carries a version at both places, 4288 and 192, so the text that comes out shows which
        // rule was used. The adapter prefers the main code's, the controller takes byte 192.
        QByteArray dgUn = with(with(counting(5000), 4288, QByteArray("UN123456")), 192, v);
        QTest::newRow("dg_bin, adapter, main code UN") << "dg_bin" << 2 << dgUn << dgUn << "UN.12.34.56";
        QByteArray dg = with(counting(5000), 192, v);
        QTest::newRow("dg_bin, adapter, no UN: byte 192") << "dg_bin" << 2 << dg << dg << vt;
        QTest::newRow("dg_bin, controller: byte 192 even with UN") << "dg_bin" << 0 << dgUn << dgUn << vt;
        QByteArray binUn = with(counting(5000), 4288, QByteArray("UN654321"));
        QTest::newRow("bin, adapter, UN at 4288") << "bin" << 2 << binUn << binUn << "UN.65.43.21";
        // This image has a version at 192, but that place counts for dg_bin only. As a bin without
        // "UN" at 4288 it must give its last 8 filler letters.
        QTest::newRow("bin, adapter, no UN: the end") << "bin" << 2 << dg << dg << VersionText(dg.right(8));
        QByteArray tail = with(counting(5000), 4992, v);
        // All 5000 bytes are expected back here, unlike the 100002-byte mc_bin, which loses two.
        QTest::newRow("mc_bin, adapter, no UN: the last 8") << "mc_bin" << 2 << tail << tail << vt;
        // 13 bytes get three zeros to make 16. The version is then bytes 8 to 15: the last five
        // letters and the three zeros.
        QByteArray folder = counting(13);
        QTest::newRow("a dot in the folder: padded as plain") << "2/image" << 0 << folder << folder + QByteArray(3, '\0')
                                                              << VersionText(folder.mid(8) + QByteArray(3, '\0'));
        QTest::newRow("upper-case BIN is not bin") << "BIN" << 0 << folder << folder + QByteArray(3, '\0')
                                                   << VersionText(folder.mid(8) + QByteArray(3, '\0'));
        // short images: no rule reads past the end
        QTest::newRow("bin of 7 bytes") << "bin" << 0 << counting(7) << counting(7) << "";
        // 9 - 2 - 8 is -1, so the start would lie before the image. The version must be empty
        // although the file does hold 8 bytes.
        QTest::newRow("bin of 9 bytes: 8 before the last 2 do not exist") << "bin" << 1 << counting(9) << counting(9) << "";
        // Two bytes are to be cut from a file that has one. The result is an empty image and still
        // a successful load.
        QTest::newRow("mc_bin of 1 byte: nothing left") << "mc_bin" << 0 << counting(1) << QByteArray() << "";
        QTest::newRow("mc_bin of 9 bytes: 7 left") << "mc_bin" << 0 << counting(9) << counting(7) << "";
        // A version at byte 192 ends at byte 199 and so needs 200 bytes; this image is one short.
        QTest::newRow("dg_bin shorter than byte 200") << "dg_bin" << 2 << counting(199) << counting(199) << "";
        // The "UN" text would take bytes 4288 to 4295, but the image ends at 4289. The end rule
        // applies instead: 4290 - 2 - 8 = 4280.
        QTest::newRow("adapter bin ending inside the main code") << "bin" << 2 << counting(4290) << counting(4290)
                                                                 << VersionText(counting(4290).mid(4280, 8));
        // One byte below 40960 the fixed place 40936 no longer counts, and the version is read at
        // 40959 - 2 - 8 = 40949.
        QTest::newRow("controller bin of 40960 minus nothing") << "bin" << 0 << counting(40959) << counting(40959)
                                                               << VersionText(counting(40959).mid(40949, 8));
        QTest::newRow("empty bin") << "bin" << 0 << QByteArray() << QByteArray() << "";
        // Zero is already a multiple of 8, so padding adds nothing and the image stays empty.
        QTest::newRow("empty bms_bin") << "bms_bin" << 1 << QByteArray() << QByteArray() << "";
    }
    void load()
    {
        QFETCH(QString, extension);
        QFETCH(int, kind);
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, image);
        QFETCH(QString, version);
        // The stand-in decryption returns the bytes it was given.
        const FirmwareImage::Decrypt same = [](const QByteArray &in, QByteArray *out, QString *) {
            *out = in;
            return true;
        };
        const FirmwareImage::Loaded loaded = FirmwareImage::Load(file, extension, kind, same);
        QVERIFY(loaded.ok);
        // The sizes are compared first, so that a wrong cut or padding shows as two numbers
        // instead of two long byte dumps.
        QCOMPARE(loaded.image.size(), image.size());
        QCOMPARE(loaded.image, image);
        QCOMPARE(loaded.version, version);
    }

    // A decryption that fails fails the load and hands out nothing of the image.
    void failedDecryptionLoadsNothing()
    {
        // It leaves 112 bytes in the output before it reports failure, as a decryption stopping
        // midway would. The load must drop them and pass the error text on unchanged.
        const FirmwareImage::Decrypt broken = [](const QByteArray &in, QByteArray *out, QString *error) {
            *out = in.left(112);
            *error = QStringLiteral("block 2 of 3 does not decrypt");
            return false;
        };
        const FirmwareImage::Loaded loaded = FirmwareImage::Load(counting(384), "m2_bin", 0, broken);
        QVERIFY(!loaded.ok);
        QVERIFY(loaded.image.isEmpty());
        QVERIFY(loaded.version.isEmpty());
        QCOMPARE(loaded.error, QStringLiteral("block 2 of 3 does not decrypt"));
        // An encrypted image with no decryption supplied must fail as well, not come back as it
        // was read.
        QVERIFY(!FirmwareImage::Load(counting(384), "m2_bin", 0, {}).ok);
        // Only the encrypted kind decrypts.
        QVERIFY(FirmwareImage::Load(counting(384), "bin", 0, broken).ok);
    }

    // Every size around every place a rule reads, every extension, every kind: the version is
    // either empty or a whole text taken from inside the image.
    void fuzzNeverReadsPastTheEnd()
    {
        const QStringList extensions = {"bin", "m2_bin", "mc_bin", "bms_bin", "dg_bin", "dp_bin", ""};
        QList<int> sizes;
        for (int s = 0; s <= 24; ++s)
            sizes << s;
        // 200, 4296, 40944, 163816 and 237544 are the smallest sizes that hold a version at 192,
        // 4288, 40936, 163808 and 237536, eight bytes each. Twelve to either side also covers the
        // end rule, which reaches back ten bytes.
        for (int around : {200, 4296, 40944, 40960, 41984, 163816, 163840, 237544, 237568, 238592})
            for (int d = -12; d <= 12; ++d)
                sizes << around + d;
        // The fixed seed gives the same sizes and the same noise on every run, so a failure can be
        // repeated.
        QRandomGenerator random(17);
        for (int i = 0; i < 40; ++i)
            sizes << int(random.bounded(300000));
        const FirmwareImage::Decrypt same = [](const QByteArray &in, QByteArray *out, QString *) {
            *out = in;
            return true;
        };
        // Must be at least as long as the largest size tried, otherwise left() would hand out
        // fewer bytes than the failure message names. The listed sizes end at 238604 and the
        // random ones below 300000.
        QByteArray noise(300000, '\0');
        for (int i = 0; i < noise.size(); ++i)
            noise[i] = char(random.bounded(256));
        for (int size : sizes) {
            const QByteArray bytes = noise.left(size);
            for (const QString &extension : extensions)
                for (int kind = 0; kind <= 13; ++kind) {
                    const FirmwareImage::Loaded loaded = FirmwareImage::Load(bytes, extension, kind, same);
                    QVERIFY(loaded.ok);
                    // A whole version is 8 characters and 3 dots, 11 in all. A read cut off by the
                    // end of the image would give a shorter text.
                    QVERIFY2(loaded.version.isEmpty() || loaded.version.size() == 11,
                             qPrintable(QStringLiteral("%1 bytes, %2, kind %3").arg(size).arg(extension).arg(kind)));
                }
        }
    }

    // The adapter image: padded with 0xFF to 32768 bytes, the last four replaced by EA 90 and the
    // word that brings the sum of the big-endian words to 0x0002.
    void adapterImage_data()
    {
        QTest::addColumn<int>("size");
        // Counts the 0xFF bytes between the image and the last four bytes: 32000 + 764 + 4 =
        // 32768. From 32764 bytes upwards there are none, and the last four replace bytes of the
        // image itself.
        QTest::addColumn<int>("padding");
        QTest::newRow("32000 bytes: 764 bytes 0xFF") << 32000 << 764;
        QTest::newRow("40000 bytes: no padding") << 40000 << 0;
        QTest::newRow("exactly 32768") << 32768 << 0;
        QTest::newRow("empty") << 0 << 32764;
        // An odd length would put the pad word across two words and break the sum.
        QTest::newRow("40001 bytes: one more to an even length") << 40001 << 0;
        // One byte makes the length even, and that byte lies within the last four. Image bytes
        // 32764 to 32766 are overwritten, so no 0xFF shows.
        QTest::newRow("32767 bytes") << 32767 << 0;
    }
    void adapterImage()
    {
        QFETCH(int, size);
        QFETCH(int, padding);
        const QByteArray image = counting(size);
        const QByteArray out = FirmwareImage::AdapterImage(image);
        // First up to an even length, then to at least 32768: 40001 gives 40002, 32767 gives
        // 32768, 0 gives 32768.
        const int length = qMax(size + size % 2, 32768);
        QCOMPARE(out.size(), length);
        QCOMPARE(out.left(length - 4 - padding), image.left(length - 4 - padding));
        QCOMPARE(out.mid(length - 4 - padding, padding), QByteArray(padding, char(0xFF)));
        QCOMPARE(out.mid(length - 4, 2), QByteArray::fromHex("EA90"));
        // For the empty image 16382 words of 0xFFFF add up to -16382 modulo 65536. With 0xEA90 the
        // pad word has to be 0x5570, and the total is 65538, which is 0x0002 in 16 bits.
        QCOMPARE(wordSum(out), quint16(0x0002));
    }
    // The erase parameter: device code, layout code, hardware type and client number, sub-code.
    void eraseParameter_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("generationR");
        QTest::addColumn<bool>("mcBin");
        QTest::addColumn<bool>("allKinds");
        QTest::addColumn<QByteArray>("parameter");   // "refused": no parameter
        // In the parameter 41 42 are the first two characters, "AB", and 47 is the "G" at index 9,
        // the client number. The text needs all 11 characters for these bytes to be filled in.
        const QString v = "AB.CD.EF.GH";
        QTest::newRow("controller mc_bin of 112 KiB") << 0 << 114688 << v << false << true << false << QByteArray::fromHex("050041424700");
        QTest::newRow("the same as bin") << 0 << 114688 << v << false << false << false << QByteArray::fromHex("051041424700");
        QTest::newRow("28 KiB") << 0 << 28672 << v << false << false << false << QByteArray::fromHex("052041424700");
        // 87039 is 85 * 1024 - 1, the last size that still counts as 84 whole KiB.
        QTest::newRow("84 KiB, last byte") << 0 << 87039 << v << false << false << false << QByteArray::fromHex("053041424700");
        // 40961 bytes are still 40 whole KiB and fit, while the 42000 of the next row are 41 and
        // are refused. The third row after this one shows that the fit also depends on the
        // generation.
        QTest::newRow("generation R, 40961 bytes") << 0 << 40961 << v << true << false << false << QByteArray::fromHex("052041424700");
        QTest::newRow("generation R, 42000 bytes") << 0 << 42000 << v << true << false << false << QByteArray("refused");
        QTest::newRow("generation R, 232 KiB mc_bin") << 0 << 237568 << v << true << true << false << QByteArray::fromHex("050041424700");
        QTest::newRow("generation R size without R") << 0 << 40961 << v << false << false << false << QByteArray("refused");
        QTest::newRow("battery, any size") << 1 << 5 << v << false << false << false << QByteArray::fromHex("450000000001");
        // Shares device code 85 with the other node below; only the last byte, 01 against 00,
        // tells the two apart.
        QTest::newRow("second battery") << 13 << 123456 << v << true << false << false << QByteArray::fromHex("850000000001");
        QTest::newRow("old battery") << 10 << 77 << v << false << false << false << QByteArray::fromHex("150000000001");
        QTest::newRow("display") << 4 << 9 << v << false << false << false << QByteArray::fromHex("750000000000");
        QTest::newRow("other node") << 5 << 9 << v << false << false << false << QByteArray::fromHex("850000000000");
        QTest::newRow("Q4Q") << 6 << 9 << v << false << false << false << QByteArray::fromHex("950000000000");
        QTest::newRow("BLE fits: no version bytes") << 3 << 40960 << v << true << false << false << QByteArray::fromHex("550000000003");
        QTest::newRow("BLE does not fit") << 3 << 1000 << v << true << false << false << QByteArray("refused");
        // Here the version bytes are 55 4E for "UN" and 30 for the "0" at index 9. At 40000 bytes
        // the layout code drops to 00, but the adapter is not refused.
        QTest::newRow("adapter image of 32 KiB") << 2 << 32768 << "UN.02.01.05" << false << false << false << QByteArray::fromHex("2520554E3002");
        QTest::newRow("adapter image of 40000: layout 0") << 2 << 40000 << "UN.02.01.05" << false << false << false << QByteArray::fromHex("2500554E3002");
        // Five bytes fit no controller layout, yet a version of 10 characters switches the size
        // check off: the parameter is built with layout 00 and zeros for the version bytes.
        QTest::newRow("a short version: no check, no bytes") << 0 << 5 << "AB.CD.EF.G" << false << false << false << QByteArray::fromHex("050000000000");
        QTest::newRow("no version") << 0 << 5 << "" << true << false << false << QByteArray::fromHex("050000000000");
        // With allKinds set the battery carries version bytes, which stay zero in its row above.
        // Its size is still not checked: 0 passes here, while the controller with size 0 is
        // refused.
        QTest::newRow("adapter asks again: battery gets its version bytes") << 1 << 0 << v << false << false << true << QByteArray::fromHex("450041424701");
        QTest::newRow("adapter asks again: controller with nothing handed over") << 0 << 0 << v << false << false << true << QByteArray("refused");
        QTest::newRow("adapter asks again: a fitting size") << 3 << 30000 << v << false << false << true << QByteArray::fromHex("552041424703");
    }
    void eraseParameter()
    {
        QFETCH(int, kind);
        QFETCH(int, size);
        QFETCH(QString, version);
        QFETCH(bool, generationR);
        QFETCH(bool, mcBin);
        QFETCH(bool, allKinds);
        QFETCH(QByteArray, parameter);
        const auto p = FirmwareImage::EraseParameter(kind, size, version, generationR, mcBin, allKinds);
        // A missing parameter is turned into the text "refused" so that both outcomes go through
        // one comparison. It has seven bytes and a real parameter six, so they cannot be mixed up.
        // Hex on both sides keeps a failure readable.
        QCOMPARE(p.value_or("refused").toHex(' '), parameter == "refused" ? QByteArray("refused").toHex(' ') : parameter.toHex(' '));
    }

    // The version comparison before a transfer and its message.
    void versionCheck_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("passed");
        QTest::addColumn<QString>("message");
        // Only the first pair and the character at index 9 count: "AB" and "1" agree, and the
        // differences in between and at the very end are ignored.
        QTest::newRow("same type and client") << 3 << "AB.CD.EF.1H" << "AB.XX.YY.1Z" << true << "";
        QTest::newRow("BLE, another client") << 3 << "AB.CD.EF.1H" << "AB.CD.EF.2H" << false << "Client number error! ";
        QTest::newRow("another hardware type") << 0 << "AB.CD.EF.1H" << "AC.CD.EF.1H" << false << "Hw Type not match! ";
        // Both parts appear, client number first. Each ends in a space, which belongs to the
        // expected text.
        QTest::newRow("both") << 0 << "AB.CD.EF.1H" << "XB.CD.EF.2H" << false << "Client number error! Hw Type not match! ";
        // For the controller a client "A" on the device, or "0" in the file as in the next row,
        // passes everything, even the hardware types "ZZ" and "AB". BLE gets no such exception.
        QTest::newRow("controller, device client A") << 0 << "ZZ.CD.EF.AH" << "AB.CD.EF.2H" << true << "";
        QTest::newRow("controller, file client 0") << 0 << "ZZ.CD.EF.2H" << "AB.CD.EF.0H" << true << "";
        QTest::newRow("BLE, client A does not help") << 3 << "AB.CD.EF.AH" << "AB.CD.EF.2H" << false << "Client number error! ";
        QTest::newRow("display: never compared") << 4 << "00.00.00.00" << "ZZ.ZZ.ZZ.ZZ" << true << "";
        QTest::newRow("Q4Q: never compared") << 6 << "AB.CD.EF.1H" << "XY.CD.EF.2H" << true << "";
        QTest::newRow("battery without a version") << 1 << "" << "AB.CD.EF.1H" << true << "";
        // "AB.CD" still has its first pair, which matches, but nothing at index 9. The missing
        // client number counts as a difference, so only that part is reported.
        QTest::newRow("a short device version") << 3 << "AB.CD" << "AB.CD.EF.1H" << false << "Client number error! ";
        QTest::newRow("no device version at all") << 3 << "" << "AB.CD.EF.1H" << false << "Client number error! Hw Type not match! ";
        QTest::newRow("no file version at all") << 0 << "AB.CD.EF.1H" << "" << false << "Client number error! Hw Type not match! ";
    }
    void versionCheck()
    {
        QFETCH(int, kind);
        QFETCH(QString, device);
        QFETCH(QString, file);
        QFETCH(bool, passed);
        QFETCH(QString, message);
        const FirmwareImage::VersionCheck check = FirmwareImage::CheckVersions(kind, device, file);
        QCOMPARE(check.passed, passed);
        QCOMPARE(check.message, message);
    }
};

// Runs the tests with a core application only, so no display is needed.
QTEST_GUILESS_MAIN(TestFirmwareImage)
#include "tst_firmwareimage.moc"
