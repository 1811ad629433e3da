// Firmware images of every extension through the update page's pure loader, and what a run makes
// of a loaded image: the adapter's form, the erase parameter, the version comparison. Encrypted
// images go through the real RSA decryption with a key pair made for the run.
//
// Input: byte 0 picks the extension, byte 1 the update kind (-1 to 13), byte 2 flags (bit 0
// controller generation R, bit 1 the image is first encrypted with the run's key, bit 2 the
// adapter's erase request), byte 3 a size the image is stretched to (0: as it is), then a device
// version text (up to 16 bytes), then the file.
// Invariants: a load either gives an image and its version or refuses with a reason and nothing;
// the version is the one the image's rule reads, a text of four pairs or nothing; an encrypted image
// loads as its plain form would; the adapter's image is at least 32 KiB and of even length, ends in
// EA 90 and a pad word that brings its words' sum to 0x0002; an erase parameter has six bytes and starts with the kind's
// erase identifier; a version comparison that fails says which part did not match.

#include "AlgorithmEncDec.h"
#include "FirmwareImage.h"
#include "FuzzSupport.h"
#include "Globals.h"
#include "InstallationFile.h"
#include "UpdateTables.h"

#include <QFileInfo>

namespace {
const char *const Extensions[] = {"bin", "m2_bin", "mc_bin", "bms_bin", "dg_bin", "dp_bin", "ble_bin", "or_bin", "q4q_bin", "", "BIN"};
// Sizes with rules of their own: the generation-R controller layouts, the adapter's 32 KiB.
const int Sizes[] = {0, 32768, 32767, 40960, 41983, 41984, 163840, 164863, 237568, 238591, 7, 8, 10, 4296};

QByteArray Stretched(const QByteArray &bytes, int size)
{
    if (size == 0 || bytes.isEmpty())
        return bytes;
    QByteArray out;
    out.reserve(size);
    while (out.size() < size)
        out += bytes;
    out.truncate(size);
    return out;
}

quint16 WordSum(const QByteArray &b)
{
    quint32 sum = 0;
    for (int i = 0; i < b.size(); i += 2)
        sum += quint32(quint8(b[i])) << 8 | (i + 1 < b.size() ? quint8(b[i + 1]) : 0);
    return quint16(sum);
}

FirmwareImage::Decrypt Decrypter()
{
    return [](const QByteArray &encrypted, QByteArray *plain, QString *error) {
        AlgorithmEncDec rsa;
        return rsa.LoadPrivateKey(error) && rsa.DecryptImage(encrypted, plain, error);
    };
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::EnsureApplication();
    const QString ini = fuzz::ScratchPath(QStringLiteral("torvane.ini"));
    if (!testsupport::LoadSettings(ini, testsupport::AllSettings()) || !testsupport::WriteKeyPair(ini)) {
        std::fprintf(stderr, "no key pair for the run\n");
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace FirmwareImage;
    fuzz::Input in(data, size);
    const QString extension = QLatin1String(Extensions[in.Below(int(std::size(Extensions)))]);
    const int kind = in.Below(15) - 1;
    const quint8 flags = in.Byte();
    const int stretch = Sizes[in.Below(int(std::size(Sizes)))];
    const QString deviceVersion = QString::fromLatin1(in.Piece(16));
    QByteArray file = Stretched(in.Rest(), stretch);

    QByteArray plain;
    const bool encrypted = (flags & 2) && file.size() <= 4096;
    if (encrypted) {
        plain = file;
        AlgorithmEncDec rsa;
        QString error;
        FUZZ_CHECK(rsa.LoadPublicKey(&error) && rsa.EncryptImage(plain, &file, &error), error);
    }

    const Loaded loaded = Load(file, extension, kind, Decrypter());
    if (!loaded.ok) {
        FUZZ_CHECK(loaded.image.isEmpty() && loaded.version.isEmpty() && !loaded.error.isEmpty(),
                   QStringLiteral("a refused load kept something or gave no reason"));
        FUZZ_CHECK(extension == QLatin1String("m2_bin") && !encrypted, QStringLiteral("refused: %1").arg(loaded.error));
        return 0;
    }
    FUZZ_CHECK(loaded.error.isEmpty(), loaded.error);
    FUZZ_CHECK(loaded.version == VersionOf(loaded.image, extension, kind), QStringLiteral("version %1").arg(loaded.version));
    FUZZ_CHECK(loaded.version.isEmpty() || loaded.version.size() == 11, QStringLiteral("version \"%1\"").arg(loaded.version));
    if (encrypted && extension == QLatin1String("m2_bin")) {
        const Loaded direct = Load(plain, QStringLiteral("bin"), kind, Decrypter());
        FUZZ_CHECK(loaded.image == plain && loaded.version == direct.version, QStringLiteral("decrypted image differs"));
    }
    const int n = loaded.image.size();
    FUZZ_CHECK((n >= file.size() - 2 && n <= file.size() + 7) || extension == QLatin1String("m2_bin"),
               QStringLiteral("image of %1 bytes from a file of %2").arg(n).arg(file.size()));

    const QByteArray adapter = AdapterImage(loaded.image);
    FUZZ_CHECK(adapter.size() == qMax(32768, n + n % 2), QStringLiteral("adapter image of %1 bytes").arg(adapter.size()));
    FUZZ_CHECK(adapter.mid(adapter.size() - 4, 2) == QByteArray("\xEA\x90", 2), QStringLiteral("adapter image end"));
    FUZZ_CHECK(WordSum(adapter) == 0x0002, QStringLiteral("adapter image words sum to %1").arg(WordSum(adapter), 4, 16));

    const bool generationR = flags & 1;
    const bool mcBin = extension == QLatin1String("mc_bin");
    for (const QByteArray &image : {loaded.image, adapter}) {
        const std::optional<QByteArray> erase = EraseParameter(kind, image.size(), loaded.version, generationR, mcBin, flags & 4);
        if (erase) {
            FUZZ_CHECK(erase->size() == 6, QStringLiteral("erase parameter of %1 bytes").arg(erase->size()));
            FUZZ_CHECK(quint8(erase->at(0)) == UpdateTables::Kind(kind).eraseDevice, QStringLiteral("erase identifier"));
            FUZZ_CHECK(FitsEitherGeneration(kind, image.size(), loaded.version, mcBin), QStringLiteral("fits neither generation"));
        }
    }

    const VersionCheck check = CheckVersions(kind, deviceVersion, loaded.version);
    if (check.passed) {
        FUZZ_CHECK(check.message.isEmpty(), check.message);
    } else {
        QString rest = check.message;
        rest.remove(QStringLiteral("Client number error! "));
        rest.remove(QStringLiteral("Hw Type not match! "));
        FUZZ_CHECK(rest.isEmpty(), check.message);
    }
    return 0;
}
