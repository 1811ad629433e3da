#include "DemoImages.h"

#include "AlgorithmEncDec.h"
#include "ByteHelpers.h"
#include "FirmwareImage.h"
#include "Globals.h"
#include "Scenario.h"
#include "UpdateTables.h"

namespace DemoImages {

namespace {

using UpdateTables::VersionSource;

struct KindRow {
    int kind;
    const char *stem;        // the file name before the extension
    const char *extension;   // nullptr: ".m2_bin" when the controller answers the G1G2 question, else ".bin"
    bool newAdapterOnly;     // the old adapter cannot carry this update
};

// The kinds the simulator's raw transfer target serves, in the update page's radio order.
const KindRow KindRows[] = {
    {UpdateMotorController, "motor-controller", nullptr, false},
    {UpdateBattery, "battery", "bms_bin", false},
    {UpdateSecondBattery, "extension-battery", "bms_bin", false},
    // The adapter's own update starts by reading its main code, which the old adapter cannot answer.
    {UpdateDongle, "adapter", "dg_bin", true},
    {UpdateBle, "ble", nullptr, false},
    {UpdateDisplay, "display", "dp_bin", false},
    {UpdateOther, "other", "or_bin", false},
    {UpdateQ4Q, "q4q", "q4q_bin", false},
    {UpdateBatteryOld, "old-battery", "bms_bin", false},
};

const KindRow *RowOf(int kind)
{
    for (const KindRow &row : KindRows)
        if (row.kind == kind)
            return &row;
    return nullptr;
}

// A kind without a length check takes an image of any size; this one is quick to send.
constexpr int AnySize = 8192;
// The adapter's image form is never shorter.
constexpr int AdapterImageSize = 32768;

// The device whose version an image of the kind is compared with, or whose family it must share:
// the device a run reads, but for the adapter, whose main code decides.
VersionSource SourceOf(int kind)
{
    return kind == UpdateDongle ? VersionSource::Adapter : UpdateTables::Kind(kind).runRead;
}

QByteArray VersionBytes(const Bike &bike, VersionSource source)
{
    switch (source) {
    case VersionSource::Controller:
        return bike.controllerVersion;
    case VersionSource::Battery:
        return bike.batteryVersion;
    case VersionSource::SecondBattery:
        return bike.secondBatteryVersion;
    case VersionSource::Display:
        return bike.displayVersion;
    case VersionSource::Adapter:
        return bike.adapterMainCode;
    case VersionSource::Ble:   // no run compares with the BLE module's own version
        break;
    }
    return QByteArray();
}

// A newer version of the same device: the last character one step on, so that hardware type,
// client number and main-code family stay the device's.
QByteArray Newer(QByteArray version)
{
    if (version.size() != 8)
        version = QByteArray("01000000");
    const char c = version.at(7);
    if ((c >= '0' && c < '9') || (c >= 'A' && c < 'Z'))
        version[7] = char(c + 1);
    else if (c == '9')
        version[7] = '0';
    return version;
}

// Bytes that look like an image and carry nothing: a fixed pseudo-random sequence per kind.
QByteArray Filler(int size, int kind)
{
    QByteArray b(size, '\0');
    quint32 x = 0x9E3779B9u * quint32(kind + 1);
    for (int i = 0; i < size; ++i) {
        x = x * 1103515245u + 12345u;
        b[i] = char(x >> 16);
    }
    return b;
}

// Where the update page reads the version of an image of this size, file kind and update kind:
// found by asking the page's own rule about an image whose every 8-byte block names its place.
// mainCode: a version of the adapter's main code, which begins with "UN". -1 when none is read.
int VersionOffset(int kind, const QString &extension, int size, bool mainCode)
{
    QByteArray probe(size, '\0');
    for (int at = 0; at + 8 <= size; at += 8)
        probe.replace(at, 8, QString::asprintf(mainCode ? "UN%06X" : "%08X", at / 8).toLatin1());
    const QString text = FirmwareImage::VersionOf(probe, extension, kind).remove(QLatin1Char('.'));
    bool ok = false;
    const int block = text.mid(mainCode ? 2 : 0).toInt(&ok, 16);
    return ok && text.size() == 8 ? block * 8 : -1;
}

QByteArray StoredValue(const sim::Scenario &s, quint32 id)
{
    return s.values.value(sim::ValueKey(id));
}

quint32 AnswerId(UpdateTables::Answer answer, VersionSource source = VersionSource::Controller)
{
    for (const UpdateTables::AnswerRow &row : UpdateTables::Answers())
        if (row.answer == answer && (answer != UpdateTables::Answer::Version || row.source == source))
            return row.ids[0];
    return 0;
}

} // namespace

bool BikeOf(const QString &scenarioPath, bool newAdapter, Bike *bike, QString *error)
{
    sim::Scenario s;
    if (!sim::LoadScenario(scenarioPath, &s, error))
        return false;
    using UpdateTables::Answer;
    const bool controller = s.present[int(sim::Node::Controller)];
    *bike = Bike();
    bike->newAdapter = newAdapter;
    bike->generationR = controller && StoredValue(s, AnswerId(Answer::Probe)).startsWith('R');
    bike->answersG1G2 = controller && s.values.contains(sim::ValueKey(AnswerId(Answer::G1G2)));
    bike->controllerVersion = StoredValue(s, AnswerId(Answer::Version, VersionSource::Controller));
    bike->batteryVersion = StoredValue(s, AnswerId(Answer::Version, VersionSource::Battery));
    bike->secondBatteryVersion = StoredValue(s, AnswerId(Answer::Version, VersionSource::SecondBattery));
    bike->displayVersion = StoredValue(s, AnswerId(Answer::Version, VersionSource::Display));
    bike->adapterMainCode = s.adapterFirmware;
    return true;
}

const QVector<int> &Kinds()
{
    static const QVector<int> kinds = [] {
        QVector<int> k;
        for (const KindRow &row : KindRows)
            k << row.kind;
        return k;
    }();
    return kinds;
}

std::optional<Image> Make(int kind, const Bike &bike)
{
    const KindRow *row = RowOf(kind);
    if (!row || (row->newAdapterOnly && !bike.newAdapter))
        return std::nullopt;
    Image image;
    image.kind = kind;
    const QString extension = row->extension ? QString::fromLatin1(row->extension)
                                             : QString::fromLatin1(bike.answersG1G2 ? "m2_bin" : "bin");
    image.fileName = QString::fromLatin1(row->stem) + QLatin1Char('.') + extension;
    image.encrypted = extension == QLatin1String("m2_bin");

    // A length-checked kind needs the size of a layout of the controller's generation.
    int size = kind == UpdateDongle ? AdapterImageSize : AnySize;
    if (!UpdateTables::WithoutLengthCheck.Has(kind)) {
        for (const UpdateTables::LayoutRow &layout : UpdateTables::Layouts())
            if (layout.generationR == bike.generationR) {
                size = layout.firstByte;
                break;
            }
    }
    const QByteArray version = Newer(VersionBytes(bike, SourceOf(kind)));
    image.plain = Filler(size, kind);
    const int at = VersionOffset(kind, extension, size, version.startsWith("UN"));
    if (at >= 0)
        image.plain.replace(at, 8, version);
    if (kind == UpdateDongle)
        image.plain = FirmwareImage::AdapterImage(image.plain);
    image.version = FirmwareImage::VersionOf(image.plain, extension, kind);
    return image;
}

bool Check(const Image &image, const QByteArray &fileBytes, const Bike &bike, const QString &privateKeyPath,
           QString *error)
{
    auto fail = [&](const QString &why) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(image.fileName, why);
        return false;
    };
    const QString extension = FirmwareImage::Extension(image.fileName);
    const FirmwareImage::Decrypt decrypt = [&](const QByteArray &file, QByteArray *plain, QString *why) {
        AlgorithmEncDec rsa;
        return rsa.LoadPrivateKeyFile(privateKeyPath, why) && rsa.DecryptImage(file, plain, why);
    };
    const FirmwareImage::Loaded loaded = FirmwareImage::Load(fileBytes, extension, image.kind, decrypt);
    if (!loaded.ok)
        return fail(loaded.error);
    if (loaded.image != image.plain)
        return fail(QStringLiteral("loads into another image"));
    if (loaded.version != image.version || image.version.size() != 11)
        return fail(QStringLiteral("shows the version \"%1\"").arg(loaded.version));
    const QByteArray sent = image.kind == UpdateDongle ? FirmwareImage::AdapterImage(loaded.image) : loaded.image;
    if (!FirmwareImage::EraseParameter(image.kind, sent.size(), loaded.version, bike.generationR,
                                       extension == QLatin1String("mc_bin")))
        return fail(QStringLiteral("its size %1 fits no layout of the controller").arg(sent.size()));
    const VersionSource source = SourceOf(image.kind);
    if (source == VersionSource::Controller && !UpdateTables::WithoutDeviceVersion.Has(image.kind)) {
        const FirmwareImage::VersionCheck check =
            FirmwareImage::CheckVersions(image.kind, VersionText(bike.controllerVersion), loaded.version);
        if (!check.passed)
            return fail(check.message.trimmed());
    }
    if (source == VersionSource::Adapter
        && VersionText(bike.adapterMainCode).startsWith(QLatin1String("UN")) != loaded.version.startsWith(QLatin1String("UN")))
        return fail(QStringLiteral("is not of the adapter's main-code family"));
    return true;
}

} // namespace DemoImages
