#pragma once
// Demo firmware images for the simulated bike: one made-up image per update kind that the bike
// takes, built so that the update page's own rules accept it on that bike: the file kind the
// controller asks for (".m2_bin", encrypted, when it answers the G1G2 question), a size of the
// layout its generation uses where the kind is length-checked, and a version text where the page
// reads it, with the hardware type and client number of the device it is compared with. The
// bytes around it are made up; nothing in them is a real firmware.

#include <QByteArray>
#include <QString>
#include <QVector>

#include <optional>

namespace DemoImages {

// What the simulated bike says about itself that an image must agree with.
struct Bike {
    bool newAdapter = true;
    bool generationR = false;   // the page sees the controller's probe answer as generation R
    bool answersG1G2 = false;   // the controller takes only encrypted images
    QByteArray controllerVersion;   // 8 bytes each, as the bike answers the version reads
    QByteArray batteryVersion;
    QByteArray secondBatteryVersion;
    QByteArray displayVersion;
    QByteArray adapterMainCode;
};

// The bike of a simulator scenario behind the adapter of a generation (the adapter decides which
// updates it can carry).
bool BikeOf(const QString &scenarioPath, bool newAdapter, Bike *bike, QString *error);

struct Image {
    int kind = 0;
    QString fileName;     // named after the kind, with the extension the bike wants
    QByteArray plain;     // the image as the page holds it once loaded
    QString version;      // the version text the page shows for the file
    bool encrypted = false;   // the file is the plain image encrypted (".m2_bin")
};

// The update kinds that have a demo image: those the simulator's raw transfer target serves.
const QVector<int> &Kinds();

// The image of a kind for the bike; nothing for a kind without a demo image, or one that cannot be
// updated behind the bike's adapter.
std::optional<Image> Make(int kind, const Bike &bike);

// Checks a file's bytes the way the update page takes them for the image's kind on the bike:
// loaded (decrypted with the private key file when encrypted) into the same image and version,
// an erase parameter for its size, and a version that passes the comparison with the controller's
// where a run makes one. False with the reason otherwise.
bool Check(const Image &image, const QByteArray &fileBytes, const Bike &bike, const QString &privateKeyPath,
           QString *error);

} // namespace DemoImages
