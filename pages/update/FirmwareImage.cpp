/*
 * Prepares firmware files for an update and works out what goes with them. Load picks a row of a
 * table by the file's extension, changes the bytes as the row says and then reads the version text
 * from the result. That text and the image size feed EraseParameter, which builds six bytes or
 * refuses the image, while CheckVersions compares the text with the device's. AdapterImage
 * separately brings an image to its final size and checksum. The functions keep no state between
 * calls.
 */
#include "FirmwareImage.h"

#include "ByteHelpers.h"
#include "UpdateTables.h"

#include <QStringList>

namespace FirmwareImage {

namespace {

// The version rule of each file kind.
enum class Rule { Plain, Tail, Adapter };

// The load transform of each file kind.
enum class Transform { None, Decrypt, DropTwoUnlessWhole, PadToEight };

struct FileKind {
    const char *extension;   // nullptr: every other extension, and none
    Transform transform;
    Rule rule;
};

// Searched from the top, and the row without an extension matches everything, so it must stay
// last; a row added below it would not be reached. The comparison is case-sensitive: "BIN" ends up
// in the last row.
const FileKind fileKinds[] = {
    {"bin", Transform::None, Rule::Plain},
    {"m2_bin", Transform::Decrypt, Rule::Plain},
    {"mc_bin", Transform::DropTwoUnlessWhole, Rule::Tail},
    {"bms_bin", Transform::PadToEight, Rule::Tail},
    {"dg_bin", Transform::None, Rule::Adapter},
    {nullptr, Transform::PadToEight, Rule::Tail},
};

const FileKind &fileKindOf(const QString &extension)
{
    for (const FileKind &k : fileKinds)
        if (!k.extension || extension == QLatin1String(k.extension))
            return k;
    return fileKinds[std::size(fileKinds) - 1];
}

// Where a controller image of a generation-R size keeps its version.
struct SizedVersion {
    int firstByte;
    int lastByte;
    int offset;
};
// Both bounds are inclusive and the ranges do not overlap. Each offset lies 24 or 32 bytes before
// the smallest size of its row, so the 8 version bytes are inside every image of that range.
const SizedVersion controllerVersionBySize[] = {
    {40960, 41983, 40936},
    {163840, 164863, 163808},
    {237568, 238591, 237536},
};

// The adapter's main code keeps its version here, beginning with "UN".
constexpr int MainCodeVersionAt = 4288;
constexpr int AdapterVersionAt = 192;

// Empty when the 8 bytes do not lie wholly inside the image. Callers may therefore pass a negative
// offset, as an image shorter than 8 bytes produces when they count back from its end.
QString textAt(const QByteArray &image, int offset)
{
    if (offset < 0 || offset > image.size() - 8)
        return QString();
    return VersionText(image.mid(offset, 8));
}

QString mainCodeText(const QByteArray &image)
{
    const QString t = textAt(image, MainCodeVersionAt);
    return t.startsWith(QLatin1String("UN")) ? t : QString();
}

// The last 8 bytes when the size is a multiple of 8, else the 8 before the last 2.
QString endText(const QByteArray &image)
{
    // Both 1000 and 1002 bytes lead to offset 992.
    const int n = image.size();
    return textAt(image, n % 8 == 0 ? n - 8 : n - 10);
}

// One character of a version text; empty where the text has none.
QString charAt(const QString &text, int i) { return i < text.size() ? text.mid(i, 1) : QString(); }

// The zero character marks a missing position and goes into the erase parameter as a zero byte.
char latin1At(const QString &text, int i) { return i < text.size() ? text.at(i).toLatin1() : '\0'; }

} // namespace

// A path without a dot comes back whole.
QString Extension(const QString &path) { return path.split(QLatin1Char('.')).last(); }

// Expects the image as Load leaves it, since offsets counted from the end depend on bytes added or
// dropped there. For the adapter, a main code version takes precedence over the place that the
// file kind's rule gives.
QString VersionOf(const QByteArray &image, const QString &extension, int kind)
{
    const bool adapter = kind == UpdateDongle;
    switch (fileKindOf(extension).rule) {
    case Rule::Plain: {
        QString text;
        if (adapter)
            text = mainCodeText(image);
        if (text.isEmpty())
            text = endText(image);
        // A size in one of the ranges replaces the text found above: a controller image of 41000
        // bytes is read at 40936, not at 40992.
        if (kind == UpdateMotorController)
            for (const SizedVersion &s : controllerVersionBySize)
                if (image.size() >= s.firstByte && image.size() <= s.lastByte)
                    text = textAt(image, s.offset);
        return text;
    }
    // Takes the last 8 bytes whatever the size, unlike the plain rule, which steps back over 2
    // more when the size is not a multiple of 8.
    case Rule::Tail: {
        const QString main = adapter ? mainCodeText(image) : QString();
        return main.isEmpty() ? textAt(image, image.size() - 8) : main;
    }
    case Rule::Adapter: {
        const QString main = adapter ? mainCodeText(image) : QString();
        return main.isEmpty() ? textAt(image, AdapterVersionAt) : main;
    }
    }
    return QString();
}

Loaded Load(const QByteArray &fileBytes, const QString &extension, int kind, const Decrypt &decrypt)
{
    Loaded out;
    QByteArray image = fileBytes;
    switch (fileKindOf(extension).transform) {
    case Transform::None:
        break;
    case Transform::Decrypt: {
        QByteArray plain;
        QString error;
        // Only this transform needs the callback; for other extensions the caller can leave it
        // empty.
        if (!decrypt) {
            out.error = QStringLiteral("No key to decrypt the image.");
            return out;
        }
        if (!decrypt(fileBytes, &plain, &error)) {
            out.error = error;
            return out;
        }
        image = plain;
        break;
    }
    // 1002 bytes become 1000, while an image that is already a multiple of 8 keeps its end.
    case Transform::DropTwoUnlessWhole:
        if (image.size() % 8 != 0)
            image.chop(2);
        break;
    case Transform::PadToEight:
        // 1001 bytes get 7 zeros and become 1008. Without this condition a whole image would get 8
        // zeros too many.
        if (image.size() % 8 != 0)
            image.append(QByteArray(8 - image.size() % 8, '\0'));
        break;
    }
    out.ok = true;
    out.image = image;
    // Read after the transform, because an encrypted file shows no version and the end of the
    // others may have moved.
    out.version = VersionOf(image, extension, kind);
    return out;
}

QByteArray AdapterImage(const QByteArray &image)
{
    QByteArray out = image;
    if (out.size() < 32768)
        out.append(QByteArray(32768 - out.size(), char(0xFF)));
    // The check is a sum of 16-bit words: an image of odd length gets one more fill byte, so that
    // the pad word is a word of its own and the sum comes out right.
    if (out.size() % 2 != 0)
        out.append(char(0xFF));
    // The last four bytes are replaced, not added to, so the size stays: 20000 bytes are filled to
    // 32768, cut to 32764 and completed again. The pad word is worked out over all bytes before
    // it, so it has to come last.
    out.chop(4);
    out.append(char(0xEA));
    out.append(char(0x90));
    out.append(FindChecksumPadWord(out, 2));
    return out;
}

// The first row with the right generation and a size within its inclusive bounds decides; no value
// means that no layout has this size.
std::optional<quint8> LayoutCode(int size, bool generationR, bool mcBin)
{
    for (const UpdateTables::LayoutRow &row : UpdateTables::Layouts())
        if (row.generationR == generationR && size >= row.firstByte && size <= row.lastByte)
            return mcBin ? row.codeForMcBin : row.code;
    return std::nullopt;
}

// Byte 0 is the device, byte 1 the layout code, bytes 2 to 4 are characters 0, 1 and 9 of the
// version text and byte 5 is the sub code. Bytes left unset stay zero. No value means that the
// image size is refused.
std::optional<QByteArray> EraseParameter(int kind, int imageSize, const QString &fileVersion, bool generationR,
                                         bool mcBin, bool versionBytesForAllKinds)
{
    const UpdateTables::KindRow &row = UpdateTables::Kind(kind);
    QByteArray p(6, '\0');
    p[0] = char(row.eraseDevice);
    p[5] = char(row.eraseSub);
    // A version text of 10 characters or less carries no hardware type: no length check either.
    if (fileVersion.size() <= 10)
        return p;
    auto layout = LayoutCode(imageSize, generationR, mcBin);
    if (!layout) {
        // Kinds exempt from the length check go on with layout code 0 where others are refused.
        if (!UpdateTables::WithoutLengthCheck.Has(kind))
            return std::nullopt;
        layout = 0;
    }
    // For the remaining kinds the layout lookup served only as a length check, and bytes 1 to 4
    // stay zero.
    if (versionBytesForAllKinds || kind == UpdateMotorController || kind == UpdateDongle) {
        p[1] = char(*layout);
        p[2] = latin1At(fileVersion, 0);
        p[3] = latin1At(fileVersion, 1);
        p[4] = latin1At(fileVersion, 9);
    }
    return p;
}

// Only asks whether either generation yields a parameter; its bytes are dropped. A version text of
// 10 characters or less fits with any size.
bool FitsEitherGeneration(int kind, int imageSize, const QString &fileVersion, bool mcBin)
{
    return EraseParameter(kind, imageSize, fileVersion, false, mcBin).has_value()
        || EraseParameter(kind, imageSize, fileVersion, true, mcBin).has_value();
}

VersionCheck CheckVersions(int kind, const QString &device, const QString &file)
{
    const bool sameClient = charAt(device, 9) == charAt(file, 9);
    const bool sameHardware = charAt(device, 0) == charAt(file, 0) && charAt(device, 1) == charAt(file, 1);
    const auto anyClient = [](const QString &c) { return c == QLatin1String("A") || c == QLatin1String("0"); };
    VersionCheck check;
    // Missing characters compare as equal, so two empty texts agree in client and hardware; the
    // length condition keeps them from passing on that. The other conditions each suffice alone.
    // When only the length fails, the message is empty, so the verdict is the flag and not the
    // message.
    check.passed = (device.size() >= 11 && sameClient && sameHardware)
        || UpdateTables::WithoutVersionComparison.Has(kind)
        || (kind == UpdateMotorController && (anyClient(charAt(device, 9)) || anyClient(charAt(file, 9))))
        || kind == UpdateDisplay;
    if (!check.passed)
        check.message = QStringLiteral("%1%2").arg(sameClient ? QString() : QStringLiteral("Client number error! "),
                                                   sameHardware ? QString() : QStringLiteral("Hw Type not match! "));
    return check;
}

// The lowest byte comes first: 0x00012345 gives 45 23 01 00.
QByteArray LittleEndian32(quint32 value)
{
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char(value >> (8 * i));
    return b;
}

} // namespace FirmwareImage
