// The RSA work on firmware images: round trips with a key pair made for the test, damaged and
// foreign files refused whole, the key files and their settings checked, and the openssl
// command-line tool reading what the program writes and the other way round.
#include "AlgorithmEncDec.h"
#include "UpdateTestSupport.h"

#include <QtTest>

using updatetest::KeyPair;

namespace {
// Test bytes from a linear congruential generator: the same size and seed give the same bytes on
// each run, and with one seed a shorter pattern is a prefix of a longer one. A failing comparison
// can therefore be reproduced exactly.
QByteArray pattern(int n, int seed = 3)
{
    QByteArray b(n, '\0');
    quint32 x = quint32(seed);
    for (int i = 0; i < n; ++i) {
        x = x * 1664525u + 1013904223u;
        // The top byte is taken because the low bits of such a generator, which wraps at 2^32,
        // repeat after very short periods.
        b[i] = char(x >> 24);
    }
    return b;
}

// Encrypts with a named key file instead of the installation's key. A failure comes back as the
// marker "<failed>", which the test using these rows has to rule out before it trusts a refusal.
QByteArray encryptWith(const KeyPair &k, const QByteArray &plain)
{
    AlgorithmEncDec rsa;
    QByteArray out;
    if (!rsa.LoadPublicKeyFile(k.publicPath) || !rsa.EncryptImage(plain, &out))
        return "<failed>";
    return out;
}
} // namespace

class TestAlgorithmEncDec : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;
    // The pair the installation file names, so the loaders called without a path find it; the
    // second pair stands for a foreign installation.
    KeyPair keys;
    KeyPair other;

    QString file(const QString &name) const { return dir.filePath(name); }

private slots:
    // Runs before all other tests and their data functions, which rely on both pairs and on the
    // loaded installation settings.
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        keys = KeyPair::Make(dir.path(), "main");
        other = KeyPair::Make(dir.path(), "other");
        QVERIFY2(keys.ok && other.ok, "the openssl tool could not make the test keys");
        QVERIFY(updatetest::LoadInstallation(dir.path(), updatetest::KeyLines(keys)));
    }

    void roundTrip_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("encryptedSize");
        // A 1024-bit key makes 128-byte blocks, and the image is cut into slices of 112 bytes, so
        // 224 bytes give 2 * 128 = 256. One byte more starts a third block that is padded to full
        // size: 384.
        QTest::newRow("two whole slices") << 224 << 256;
        QTest::newRow("one byte more: a third block") << 225 << 384;
        QTest::newRow("one slice") << 112 << 128;
        QTest::newRow("one byte") << 1 << 128;
        QTest::newRow("empty image, empty file") << 0 << 0;
        // 365 whole slices hold 40880 bytes and the remaining 81 need one more block, hence 366.
        QTest::newRow("a 40 KiB controller image") << 40961 << 366 * 128;
    }
    void roundTrip()
    {
        QFETCH(int, size);
        QFETCH(int, encryptedSize);
        const QByteArray plain = pattern(size);
        AlgorithmEncDec rsa;
        QString error;
        QVERIFY2(rsa.LoadPublicKey(&error) && rsa.LoadPrivateKey(&error), qPrintable(error));
        QByteArray encrypted;
        QVERIFY(rsa.EncryptImage(plain, &encrypted, &error));
        QCOMPARE(encrypted.size(), encryptedSize);
        // Starts out non-empty so that the empty image shows that a successful decryption replaces
        // the output, even with nothing.
        QByteArray back = "untouched";
        QVERIFY2(rsa.DecryptImage(encrypted, &back, &error), qPrintable(error));
        QCOMPARE(back, plain);
    }

    // Every way a file can be wrong fails the whole image; the output is left alone.
    void damagedImagesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("reason");
        // 300 bytes split into slices of 112, 112 and 76, giving three blocks or 384 bytes. Offset
        // 128 + 40 then lies in the second block, and 383 is the last byte of the third. The
        // reasons count blocks from 1.
        const QByteArray good = encryptWith(keys, pattern(300));
        QByteArray flipped = good;
        flipped[128 + 40] = char(flipped.at(128 + 40) ^ 0x01);
        QTest::newRow("one bit of the middle block") << flipped << "Block 2 of 3";
        QByteArray lastFlipped = good;
        lastFlipped[383] = char(lastFlipped.at(383) ^ 0x80);
        QTest::newRow("the last block") << lastFlipped << "Block 3 of 3";
        // 383 and, in the next row, 389 bytes are no multiple of 128, so the reason speaks of the
        // length and names no block.
        QTest::newRow("one byte short") << good.left(good.size() - 1) << "not a whole number";
        QTest::newRow("five bytes more") << good + QByteArray(5, 'x') << "not a whole number";
        QTest::newRow("another installation's key pair") << encryptWith(other, pattern(300)) << "Block 1 of 3";
        // Blocks that decrypt but cannot come from one image: a short slice before the last, an
        // empty slice at the end.
        AlgorithmEncDec rsa;
        QVERIFY(rsa.LoadPublicKeyFile(keys.publicPath));
        // Both blocks are sound when taken alone. The first is at fault because a slice below 112
        // bytes may stand only at the end of an image.
        QTest::newRow("a short slice before the last") << rsa.EncryptBlock(pattern(100)) + rsa.EncryptBlock(pattern(112))
                                                       << "Block 1 of 2";
        // An image of exactly 112 bytes is a single block, so a trailing empty slice never arises
        // from encryption. The row needs EncryptBlock to turn empty input into a real block;
        // otherwise the file would hold one block, not two.
        QTest::newRow("an empty last slice") << rsa.EncryptBlock(pattern(112)) + rsa.EncryptBlock(QByteArray()) << "Block 2 of 2";
        // 256 bytes have a valid length, so the refusal has to come from the first block itself.
        QTest::newRow("plain bytes") << pattern(256) << "Block 1 of 2";
    }
    void damagedImagesAreRefused()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, reason);
        // The marker is 8 bytes long and would be refused for its length, which could pass for a
        // correct refusal.
        QVERIFY(file != "<failed>");
        AlgorithmEncDec rsa;
        QVERIFY(rsa.LoadPrivateKey());
        QByteArray out = "untouched";
        QString error;
        QVERIFY(!rsa.DecryptImage(file, &out, &error));
        // Holds even where earlier blocks decrypted well, as in the row with the damaged last
        // block: no partial image gets out.
        QCOMPARE(out, QByteArray("untouched"));
        QVERIFY2(error.contains(reason), qPrintable(error));
    }

    void blockLimits()
    {
        AlgorithmEncDec rsa;
        // EncryptBlock reports failure by an empty result, here for a missing key and below for a
        // slice one byte over the limit.
        QVERIFY(rsa.EncryptBlock(pattern(10)).isEmpty());   // no key yet
        QVERIFY(rsa.LoadPublicKey() && rsa.LoadPrivateKey());
        QCOMPARE(rsa.EncryptBlock(pattern(112)).size(), 128);
        QVERIFY(rsa.EncryptBlock(pattern(113)).isEmpty());
        const QByteArray block = rsa.EncryptBlock(pattern(50));
        QCOMPARE(rsa.DecryptBlock(block), pattern(50));
        QVERIFY(rsa.DecryptBlock(block.left(127)).isEmpty());
        // PKCS#1 v1.5 pads randomly: the same slice never gives the same block twice.
        QVERIFY(rsa.EncryptBlock(pattern(50)) != block);
    }

    // Keys: each fault is named, by setting or by file, and no key is kept.
    void keyFaults_data()
    {
        QTest::addColumn<QStringList>("ini");
        QTest::addColumn<bool>("privateKey");
        QTest::addColumn<QString>("reason");
        const QString missing = file("nowhere.pem");
        QTest::newRow("no public key setting") << QStringList{"[rsa]", "private_key=" + keys.privatePath} << false
                                               << "\"rsa/public_key\" (the public key file) is missing";
        QTest::newRow("no private key setting") << QStringList{"[rsa]", "public_key=" + keys.publicPath} << true
                                                << "\"rsa/private_key\" (the private key file) is missing";
        QTest::newRow("public key file missing") << QStringList{"[rsa]", "public_key=" + missing} << false << "does not exist";

        // A copy of the good key, so its permissions are the one thing wrong with it.
        QVERIFY(QFile::copy(keys.privatePath, file("shared.pem")));
        QVERIFY(QFile::setPermissions(file("shared.pem"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                                              | QFileDevice::ReadOther));
        QTest::newRow("private key others can read") << QStringList{"[rsa]", "private_key=" + file("shared.pem")} << true
                                                     << "can be read or changed by other users";

        QVERIFY(updatetest::Openssl({"genrsa", "-aes128", "-passout", "pass:secret", "-out", file("locked.pem"), "1024"}));
        // Owner-only access keeps the permission check from refusing the file first and hiding the
        // pass phrase fault.
        QVERIFY(QFile::setPermissions(file("locked.pem"), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QTest::newRow("pass phrase: refused, never asked for") << QStringList{"[rsa]", "private_key=" + file("locked.pem")}
                                                               << true << "without a pass phrase";

        QTest::newRow("a private key as the public key") << QStringList{"[rsa]", "public_key=" + keys.privatePath} << false
                                                         << "holds no readable public key";
        QVERIFY(updatetest::WriteAll(file("garbage.pem"), "-----BEGIN PUBLIC KEY-----\nnot base64\n-----END PUBLIC KEY-----\n"));
        QTest::newRow("garbage") << QStringList{"[rsa]", "public_key=" + file("garbage.pem")} << false << "holds no readable";
        const KeyPair wide = KeyPair::Make(dir.path(), "wide", 2048);
        QVERIFY(wide.ok);
        QTest::newRow("a 2048-bit key") << QStringList{"[rsa]", "public_key=" + wide.publicPath} << false << "not a 1024-bit RSA key";
        QTest::newRow("a 2048-bit private key") << QStringList{"[rsa]", "private_key=" + wide.privatePath} << true
                                                << "not a 1024-bit RSA key";
        // One byte above the limit, the smallest size that must be refused.
        QVERIFY(updatetest::WriteAll(file("huge.pem"), QByteArray(AlgorithmEncDec::MaxKeyFileSize + 1, 'A')));
        QTest::newRow("a huge file") << QStringList{"[rsa]", "public_key=" + file("huge.pem")} << false << "too large";
    }
    void keyFaults()
    {
        QFETCH(QStringList, ini);
        QFETCH(bool, privateKey);
        QFETCH(QString, reason);
        QVERIFY(updatetest::LoadInstallation(dir.path(), ini));
        AlgorithmEncDec rsa;
        QString error;
        QVERIFY(!(privateKey ? rsa.LoadPrivateKey(&error) : rsa.LoadPublicKey(&error)));
        QVERIFY2(error.contains(reason), qPrintable(error));
        QVERIFY(!rsa.HasPrivateKey() && !rsa.HasPublicKey());
        // The settings outlive this test, and later ones load their keys through them, so the good
        // installation is put back.
        QVERIFY(updatetest::LoadInstallation(dir.path(), updatetest::KeyLines(keys)));
    }

    // A key that loaded once is dropped when a later load of the same slot fails.
    void failedReloadDropsTheKey()
    {
        AlgorithmEncDec rsa;
        QVERIFY(rsa.LoadPublicKeyFile(keys.publicPath));
        QVERIFY(!rsa.LoadPublicKeyFile(file("nowhere.pem")));
        QVERIFY(!rsa.HasPublicKey());
        QVERIFY(rsa.EncryptBlock(pattern(5)).isEmpty());
    }

    // What the program encrypts, the tool decrypts.
    void toolDecryptsProgramBlocks_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("a whole slice") << 112;
        QTest::newRow("a short last slice") << 7;
    }
    void toolDecryptsProgramBlocks()
    {
        QFETCH(int, size);
        // The size doubles as the seed, so the short slice is not just the beginning of the long
        // one.
        const QByteArray slice = pattern(size, size);
        AlgorithmEncDec rsa;
        QVERIFY(rsa.LoadPublicKey());
        const QByteArray block = rsa.EncryptBlock(slice);
        QCOMPARE(block.size(), 128);
        QVERIFY(updatetest::WriteAll(file("block.bin"), block));
        QString error;
        QVERIFY2(updatetest::Openssl({"pkeyutl", "-decrypt", "-inkey", keys.privatePath, "-pkeyopt", "rsa_padding_mode:pkcs1",
                                      "-in", file("block.bin"), "-out", file("slice.bin")},
                                     &error),
                 qPrintable(error));
        // The padding carries the slice's length, so 7 bytes must come back as 7, without filler.
        QCOMPARE(updatetest::ReadAll(file("slice.bin")), slice);
    }

    // A file of blocks the tool encrypted loads to the original bytes.
    void programDecryptsToolBlocks()
    {
        const QByteArray plain = pattern(300, 9);
        QByteArray encrypted;
        // Slices start at 0, 112 and 224; the last one holds the remaining 76 bytes. Blocks are
        // appended in slice order, as the image format has no other record of their position.
        for (int p = 0; p < plain.size(); p += 112) {
            QVERIFY(updatetest::WriteAll(file("slice.bin"), plain.mid(p, 112)));
            QString error;
            QVERIFY2(updatetest::Openssl({"pkeyutl", "-encrypt", "-pubin", "-inkey", keys.publicPath, "-pkeyopt",
                                          "rsa_padding_mode:pkcs1", "-in", file("slice.bin"), "-out", file("block.bin")},
                                         &error),
                     qPrintable(error));
            encrypted += updatetest::ReadAll(file("block.bin"));
        }
        QCOMPARE(encrypted.size(), 384);
        AlgorithmEncDec rsa;
        QVERIFY(rsa.LoadPrivateKey());
        QByteArray back;
        QVERIFY(rsa.DecryptImage(encrypted, &back));
        QCOMPARE(back, plain);
    }
};

// Needs no widgets, so it runs without a display.
QTEST_GUILESS_MAIN(TestAlgorithmEncDec)
#include "tst_algorithmencdec.moc"
