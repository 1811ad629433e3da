/*
 * Loads RSA keys from PEM files and uses them to turn whole firmware images into encrypted blocks
 * and back. The public and the private loaders all end in LoadKeyFile, which checks the file and
 * then fills one of the two key slots that the object owns. The image methods cut their input into
 * pieces and hand each to the matching block method, which builds a fresh OpenSSL context for it.
 * The key for the wanted direction must be loaded first: the public one to encrypt, the private
 * one to decrypt. Failures come back as false or as an empty array, and the loaders and image
 * methods can also give a message.
 */
#include "AlgorithmEncDec.h"

#include "InstallSettings.h"

#include <QFile>
#include <QFileInfo>

#include <openssl/core_names.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <memory>

namespace {

struct BioFree {
    void operator()(BIO *b) const { BIO_free(b); }
};
struct CtxFree {
    void operator()(EVP_PKEY_CTX *c) const { EVP_PKEY_CTX_free(c); }
};
using BioPtr = std::unique_ptr<BIO, BioFree>;
using CtxPtr = std::unique_ptr<EVP_PKEY_CTX, CtxFree>;

// Stands in for OpenSSL's default, which would prompt on the terminal for a pass phrase.
int refusePassPhrase(char *, int, int, void *) { return -1; }

// Returns false in every case, so a check can store its message and leave in one statement.
// Callers that want no message pass null.
bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

// The PKCS#1 v1.5 context of one operation on a key.
CtxPtr newContext(EVP_PKEY *key, bool encrypt)
{
    CtxPtr ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, key, nullptr));
    if (!ctx)
        return nullptr;
    // OpenSSL reports some failures here with negative values, so success is tested as greater
    // than zero; a plain test for non-zero would take -2 for success.
    if ((encrypt ? EVP_PKEY_encrypt_init(ctx.get()) : EVP_PKEY_decrypt_init(ctx.get())) <= 0)
        return nullptr;
    // The padding belongs to the initialised operation, so it can only be set after the init call.
    // It takes at least 11 bytes of a block, which leaves 128 - 11 = 117 for data; a slice of 112
    // fits.
    if (EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) <= 0)
        return nullptr;
#ifdef OSSL_ASYM_CIPHER_PARAM_IMPLICIT_REJECTION
    // From OpenSSL 3.2 on a bad block would decrypt to random bytes instead of failing; a damaged
    // image must fail, so the rejection is made explicit again.
    if (!encrypt) {
        unsigned int implicit = 0;
        // The array holds the address of the variable above, not its value, so both must live
        // until the parameters have been set.
        const OSSL_PARAM params[] = {
            OSSL_PARAM_construct_uint(OSSL_ASYM_CIPHER_PARAM_IMPLICIT_REJECTION, &implicit),
            OSSL_PARAM_construct_end(),
        };
        if (EVP_PKEY_CTX_set_params(ctx.get(), params) <= 0)
            return nullptr;
    }
#endif
    return ctx;
}

} // namespace

AlgorithmEncDec::AlgorithmEncDec(QObject *parent) : QObject(parent) {}

AlgorithmEncDec::~AlgorithmEncDec()
{
    // A slot that was never filled is null, which EVP_PKEY_free accepts.
    EVP_PKEY_free(publicKey);
    EVP_PKEY_free(privateKey);
}

bool AlgorithmEncDec::LoadPublicKey(QString *error)
{
    // A setting without a value becomes an empty path, which LoadKeyFile reports under the
    // setting's name.
    const auto path = InstallSettings::Instance().Text(Setting::PublicKeyFile);
    return LoadKeyFile(Setting::PublicKeyFile, path.value_or(QString()), false, error);
}

bool AlgorithmEncDec::LoadPrivateKey(QString *error)
{
    const auto path = InstallSettings::Instance().Text(Setting::PrivateKeyFile);
    return LoadKeyFile(Setting::PrivateKeyFile, path.value_or(QString()), true, error);
}

bool AlgorithmEncDec::LoadPublicKeyFile(const QString &path, QString *error)
{
    // The path comes from the caller; the setting's name serves only for the messages.
    return LoadKeyFile(Setting::PublicKeyFile, path, false, error);
}

bool AlgorithmEncDec::LoadPrivateKeyFile(const QString &path, QString *error)
{
    return LoadKeyFile(Setting::PrivateKeyFile, path, true, error);
}

bool AlgorithmEncDec::LoadKeyFile(const char *setting, const QString &path, bool isPrivate, QString *error)
{
    // A reference to the member itself, so that the lines below change the object's key. The old
    // key goes before the first check: after a failed load the slot is empty and no operation can
    // run on with the previous key. Setting it to null also keeps the destructor from freeing it
    // twice.
    EVP_PKEY *&slot = isPrivate ? privateKey : publicKey;
    EVP_PKEY_free(slot);
    slot = nullptr;
    const QString what = isPrivate ? QStringLiteral("private key") : QStringLiteral("public key");
    if (path.isEmpty())
        return fail(error, QStringLiteral("The installation setting \"%1\" (the %2 file) is missing in %3.")
                               .arg(QLatin1String(setting), what,
                                    InstallSettings::Instance().Path().isEmpty() ? QStringLiteral("torvane.ini")
                                                                                 : InstallSettings::Instance().Path()));
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        return fail(error, QStringLiteral("The %1 file %2 (setting \"%3\") does not exist.").arg(what, path, QLatin1String(setting)));
#ifdef Q_OS_UNIX
    // A private key that others can read is no longer private.
    if (isPrivate && (info.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup
                                            | QFileDevice::WriteOther)))
        return fail(error, QStringLiteral("The private key file %1 (setting \"%2\") can be read or changed by other users; "
                                          "allow only its owner (chmod 600) and try again.")
                               .arg(path, QLatin1String(setting)));
#endif
    if (info.size() > MaxKeyFileSize)
        return fail(error, QStringLiteral("The %1 file %2 (setting \"%3\") is too large to be a key.").arg(what, path, QLatin1String(setting)));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(error, QStringLiteral("The %1 file %2 (setting \"%3\") cannot be read: %4.")
                               .arg(what, path, QLatin1String(setting), file.errorString()));
    // Asks for one byte more than allowed, 65537, so that a file that grew after the size check,
    // or whose size was reported too small, is noticed instead of being cut off at the limit.
    const QByteArray text = file.read(MaxKeyFileSize + 1);
    if (text.size() > MaxKeyFileSize)
        return fail(error, QStringLiteral("The %1 file %2 (setting \"%3\") is too large to be a key.").arg(what, path, QLatin1String(setting)));

    // The BIO reads straight from the array without copying it, so the array must stay unchanged
    // and outlive the BIO; the order of declaration sees to that.
    BioPtr bio(BIO_new_mem_buf(text.constData(), int(text.size())));
    if (!bio)
        return fail(error, QStringLiteral("Out of memory while reading the %1.").arg(what));
    EVP_PKEY *key = isPrivate ? PEM_read_bio_PrivateKey(bio.get(), nullptr, refusePassPhrase, nullptr)
                              : PEM_read_bio_PUBKEY(bio.get(), nullptr, refusePassPhrase, nullptr);
    // OpenSSL keeps errors in a queue per thread. Emptying it stops a failed parse from showing up
    // as the error of some later call.
    ERR_clear_error();
    if (!key)
        return fail(error, QStringLiteral("The %1 file %2 (setting \"%3\") holds no readable %4 (PEM%5).")
                               .arg(what, path, QLatin1String(setting), what,
                                    isPrivate ? QStringLiteral(", without a pass phrase") : QStringLiteral(" \"PUBLIC KEY\"")));
    // The size is that of the modulus in bytes, 1024 / 8 = 128, and it is also the length of each
    // encrypted block. The key is not in the slot yet, so it has to be freed here.
    if (!EVP_PKEY_is_a(key, "RSA") || EVP_PKEY_get_size(key) != BlockSize) {
        EVP_PKEY_free(key);
        return fail(error, QStringLiteral("The %1 in %2 (setting \"%3\") is not a 1024-bit RSA key, which the image format needs.")
                               .arg(what, path, QLatin1String(setting)));
    }
    // From here on the object owns the key.
    slot = key;
    return true;
}

QByteArray AlgorithmEncDec::EncryptBlock(const QByteArray &bytes)
{
    // Empty input is let through and gives a block that holds padding only. DecryptBlock would
    // return an empty array for it, the same as for a failure, so images must not contain such a
    // block.
    if (!publicKey || bytes.size() > SliceSize)
        return QByteArray();
    CtxPtr ctx = newContext(publicKey, true);
    if (!ctx)
        return QByteArray();
    QByteArray out(BlockSize, '\0');
    // Goes in as the room in the buffer and comes back as the number of bytes written.
    size_t length = size_t(out.size());
    const int ok = EVP_PKEY_encrypt(ctx.get(), reinterpret_cast<unsigned char *>(out.data()), &length,
                                    reinterpret_cast<const unsigned char *>(bytes.constData()), size_t(bytes.size()));
    ERR_clear_error();
    if (ok <= 0 || length != size_t(BlockSize))
        return QByteArray();
    return out;
}

QByteArray AlgorithmEncDec::DecryptBlock(const QByteArray &block)
{
    if (!privateKey || block.size() != BlockSize)
        return QByteArray();
    CtxPtr ctx = newContext(privateKey, false);
    if (!ctx)
        return QByteArray();
    QByteArray out(BlockSize, '\0');
    size_t length = size_t(out.size());
    const int ok = EVP_PKEY_decrypt(ctx.get(), reinterpret_cast<unsigned char *>(out.data()), &length,
                                    reinterpret_cast<const unsigned char *>(block.constData()), size_t(block.size()));
    ERR_clear_error();
    if (ok <= 0)
        return QByteArray();
    // The buffer is a whole block, but the padding is gone from the result: a full slice shortens
    // it from 128 to 112 bytes. A block made elsewhere can hold up to 117, which DecryptImage
    // checks.
    out.truncate(int(length));
    return out;
}

// The padding contains random bytes, so encrypting the same image twice gives different files of
// equal length; comparing encrypted files does not show whether their images match.
bool AlgorithmEncDec::EncryptImage(const QByteArray &plain, QByteArray *encrypted, QString *error)
{
    if (!publicKey)
        return fail(error, QStringLiteral("No public key is loaded."));
    // Collected apart and handed over only at the end, so a failure leaves the caller's array as
    // it was.
    QByteArray out;
    // Rounds up to whole slices before multiplying: 250 bytes give 361 / 112 = 3 slices and 384
    // bytes.
    out.reserve((plain.size() + SliceSize - 1) / SliceSize * BlockSize);
    for (int p = 0; p < plain.size(); p += SliceSize) {
        // At the end mid() returns just what is left: 250 bytes are cut into 112, 112 and 26. The
        // loop condition rules out an empty slice.
        const QByteArray block = EncryptBlock(plain.mid(p, SliceSize));
        if (block.isEmpty())
            return fail(error, QStringLiteral("The encryption of bytes %1 to %2 failed.").arg(p).arg(qMin(p + SliceSize, plain.size()) - 1));
        out += block;
    }
    *encrypted = out;
    return true;
}

bool AlgorithmEncDec::DecryptImage(const QByteArray &encrypted, QByteArray *plain, QString *error)
{
    if (!privateKey)
        return fail(error, QStringLiteral("No private key is loaded."));
    // An empty file passes, runs through no block and gives an empty image. One of 300 bytes
    // leaves a remainder of 44 and is refused.
    if (encrypted.size() % BlockSize != 0)
        return fail(error, QStringLiteral("The encrypted image is %1 bytes long, not a whole number of %2-byte blocks: "
                                          "it is damaged or not an encrypted image.")
                               .arg(encrypted.size())
                               .arg(BlockSize));
    const int blocks = encrypted.size() / BlockSize;
    QByteArray out;
    out.reserve(blocks * SliceSize);
    for (int i = 0; i < blocks; ++i) {
        const QByteArray bytes = DecryptBlock(encrypted.mid(i * BlockSize, BlockSize));
        const bool last = i == blocks - 1;
        // With 384 bytes, blocks 0 and 1 must give 112 bytes each and block 2 may give 1 to 112,
        // so 112 + 112 + 26 restores the 250 bytes.
        if (bytes.isEmpty() || bytes.size() > SliceSize || (!last && bytes.size() != SliceSize))
            return fail(error, QStringLiteral("Block %1 of %2 of the encrypted image does not decrypt with this installation's "
                                              "private key: the file is damaged or was made for another key pair.")
                                   .arg(i + 1)
                                   .arg(blocks));
        out += bytes;
    }
    *plain = out;
    return true;
}
