#pragma once
// The RSA work on firmware images: a 1024-bit key pair read from the PEM files that the
// installation settings "rsa/public_key" and "rsa/private_key" name, PKCS#1 v1.5 encryption of
// slices of at most 112 bytes into 128-byte blocks and their decryption.
//
// An encrypted image (".m2_bin") is the plain image cut into 112-byte slices (the last one shorter
// when the size is not a multiple of 112), each encrypted into one 128-byte block, the blocks in
// order, nothing else. Made on the stack for one operation.
//
// The keys are never part of the program: a private key inside every copy would be no secret. A
// private key file that others may read is refused, and a key protected by a pass phrase is
// refused instead of asking for one: nothing here ever waits for a prompt.

#include <QByteArray>
#include <QObject>
#include <QString>

struct evp_pkey_st;

class AlgorithmEncDec : public QObject
{
    Q_OBJECT
public:
    static constexpr int SliceSize = 112;
    static constexpr int BlockSize = 128;
    // Key files are small; anything larger is not a key.
    static constexpr qint64 MaxKeyFileSize = 64 * 1024;

    explicit AlgorithmEncDec(QObject *parent = nullptr);
    ~AlgorithmEncDec() override;

    // Read the key file the installation setting names. False, with a message that names the
    // setting or the file at fault, when it is missing, unreadable, not a key of the expected form,
    // or (private key) readable by others; the key then stays empty.
    bool LoadPublicKey(QString *error = nullptr);
    bool LoadPrivateKey(QString *error = nullptr);
    bool LoadPublicKeyFile(const QString &path, QString *error = nullptr);
    bool LoadPrivateKeyFile(const QString &path, QString *error = nullptr);
    bool HasPublicKey() const { return publicKey != nullptr; }
    bool HasPrivateKey() const { return privateKey != nullptr; }

    // 128 encrypted bytes of at most 112 plain bytes; empty on failure.
    QByteArray EncryptBlock(const QByteArray &bytes);
    // The plain bytes of one 128-byte block; empty on failure (a shorter block is not decrypted).
    QByteArray DecryptBlock(const QByteArray &block);

    // A whole image in ".m2_bin" form (an empty image gives an empty file).
    bool EncryptImage(const QByteArray &plain, QByteArray *encrypted, QString *error = nullptr);
    // A whole ".m2_bin" file back to the plain image. Any block that fails, a block before the last
    // that does not give exactly 112 bytes, or a size that is not a multiple of 128 fails the whole
    // image: a damaged image must never come out shorter and look whole.
    bool DecryptImage(const QByteArray &encrypted, QByteArray *plain, QString *error = nullptr);

private:
    bool LoadKeyFile(const char *setting, const QString &path, bool isPrivate, QString *error);

    evp_pkey_st *publicKey = nullptr;
    evp_pkey_st *privateKey = nullptr;
};
