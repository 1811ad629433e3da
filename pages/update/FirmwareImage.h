#pragma once
// Firmware images as pure functions of their bytes: loading a file's bytes into the image the
// transfer expects with the version text it carries, the adapter's own image form, the erase
// parameter and the version comparison. Nothing here touches a widget, a file or the adapter, so
// each can be tested and fuzzed alone.

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

namespace FirmwareImage {

// The text after the last "." of a path; the whole path when it holds no ".".
QString Extension(const QString &path);

// Decrypts an encrypted image (".m2_bin"); false with a reason when any part of it fails.
using Decrypt = std::function<bool(const QByteArray &file, QByteArray *plain, QString *error)>;

struct Loaded {
    bool ok = false;
    QByteArray image;    // as the transfer expects it
    QString version;     // empty when the image is too short for its version rule
    QString error;       // why the load failed
};

// Turns a file's bytes into the image and its version text, by the file's extension and the
// update kind selected at load time. Only ".m2_bin" uses decrypt; a failed decryption fails the
// load, and nothing of it is kept.
Loaded Load(const QByteArray &fileBytes, const QString &extension, int kind, const Decrypt &decrypt);

// The version text of an image by the extension's rule; bounded: a rule that would read past the
// end gives an empty text.
QString VersionOf(const QByteArray &image, const QString &extension, int kind);

// The adapter's image form: padded with 0xFF to at least 32768 bytes and to an even length, its last
// four bytes replaced by EA 90 and the pad word that brings the sum of its big-endian words to 0x0002.
QByteArray AdapterImage(const QByteArray &image);

// The layout code of an image size, or nothing when no layout fits.
std::optional<quint8> LayoutCode(int size, bool generationR, bool mcBin);

// The six bytes of "InitialEraserByte", or nothing when the image fits no layout and the kind has a
// length check. versionBytesForAllKinds: the adapter's erase request puts the layout code and the
// hardware type and client number into every kind's parameter, the start of a run only into the
// controller's and the adapter's.
std::optional<QByteArray> EraseParameter(int kind, int imageSize, const QString &fileVersion, bool generationR,
                                         bool mcBin, bool versionBytesForAllKinds = false);

// True when an image of this size could be erased for the kind under either controller generation
// (what can be told before the controller has answered the probe).
bool FitsEitherGeneration(int kind, int imageSize, const QString &fileVersion, bool mcBin);

// The comparison of the device's version with the file's before a transfer: passed, or the
// message "%1%2" of "Client number error! " and "Hw Type not match! ".
struct VersionCheck {
    bool passed = false;
    QString message;
};
VersionCheck CheckVersions(int kind, const QString &deviceVersion, const QString &fileVersion);

// 32-bit little-endian bytes of a size.
QByteArray LittleEndian32(quint32 value);

} // namespace FirmwareImage
