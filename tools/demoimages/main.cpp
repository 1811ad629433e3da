// torvane-demo-images: writes the demo firmware images for the simulated bike, one per update kind
// that the simulator offers a transfer target for, named after the kind (DemoImages.h). run.sh calls
// it beside the demo keys with the simulator's own options, so that the images fit the bike it
// starts.
//
//   torvane-demo-images --out DIR --scenario FILE [--generation new|old] --public-key PEM
//                       [--private-key PEM] --transfer N [--transfer N ...]
//
// Encrypted images need the public key; with the private key each written image is also loaded
// back as the update page loads it. Files of other kinds left from an earlier start go. Exit code 1
// when an image could not be made.

#include "AlgorithmEncDec.h"
#include "AtomicFile.h"
#include "DemoImages.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace {

void complain(const QString &text)
{
    std::fprintf(stderr, "torvane-demo-images: %s\n", qPrintable(text));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("Writes a demo firmware image for each update kind the simulated bike takes."));
    p.addHelpOption();
    p.addOptions({
        {QStringLiteral("out"), QStringLiteral("The folder for the images."), QStringLiteral("DIR")},
        {QStringLiteral("scenario"), QStringLiteral("The simulator's scenario file (the bike)."), QStringLiteral("FILE")},
        {QStringLiteral("generation"), QStringLiteral("Adapter generation: new or old."), QStringLiteral("new|old"), QStringLiteral("new")},
        {QStringLiteral("public-key"), QStringLiteral("PEM public key that encrypts \".m2_bin\" images."), QStringLiteral("PEM")},
        {QStringLiteral("private-key"), QStringLiteral("PEM private key to load each image back with."), QStringLiteral("PEM")},
        {QStringLiteral("transfer"), QStringLiteral("An update kind the simulator serves (repeatable)."), QStringLiteral("N")},
    });
    p.process(app);
    const QString generation = p.value(QStringLiteral("generation"));
    if (!p.isSet(QStringLiteral("out")) || !p.isSet(QStringLiteral("scenario"))
        || (generation != QLatin1String("new") && generation != QLatin1String("old"))) {
        complain(QStringLiteral("needs --out, --scenario and --generation new or old"));
        return 2;
    }
    const QDir out(p.value(QStringLiteral("out")));
    if (!out.mkpath(QStringLiteral("."))) {
        complain(QStringLiteral("cannot make %1").arg(out.path()));
        return 1;
    }
    DemoImages::Bike bike;
    QString error;
    if (!DemoImages::BikeOf(p.value(QStringLiteral("scenario")), generation == QLatin1String("new"), &bike, &error)) {
        complain(error);
        return 1;
    }

    QStringList written;
    bool failed = false;
    for (const QString &n : p.values(QStringLiteral("transfer"))) {
        const std::optional<DemoImages::Image> image = DemoImages::Make(n.toInt(), bike);
        if (!image || written.contains(image->fileName))
            continue;
        QByteArray file = image->plain;
        AlgorithmEncDec rsa;
        if (image->encrypted
            && (!rsa.LoadPublicKeyFile(p.value(QStringLiteral("public-key")), &error) || !rsa.EncryptImage(image->plain, &file, &error))) {
            complain(QStringLiteral("%1 not made: %2").arg(image->fileName, error));
            failed = true;
            continue;
        }
        const bool checkable = !image->encrypted || p.isSet(QStringLiteral("private-key"));
        if ((checkable && !DemoImages::Check(*image, file, bike, p.value(QStringLiteral("private-key")), &error))
            || !AtomicFile::Write(out.filePath(image->fileName), file, &error)) {
            complain(QStringLiteral("%1 not made: %2").arg(image->fileName, error));
            failed = true;
            continue;
        }
        written << image->fileName;
    }

    // An earlier start (the other adapter generation, another bike) may have left images of kinds
    // this bike does not take, or of another file kind.
    for (int kind : DemoImages::Kinds()) {
        for (bool g1g2 : {false, true}) {
            DemoImages::Bike other = bike;
            other.newAdapter = true;
            other.answersG1G2 = g1g2;
            const QString name = DemoImages::Make(kind, other)->fileName;
            if (!written.contains(name))
                QFile::remove(out.filePath(name));
        }
    }
    std::printf("torvane-demo-images: %s\n",
                qPrintable(QStringLiteral("in %1: %2").arg(QDir::cleanPath(out.absolutePath()), written.join(QStringLiteral(", ")))));
    return failed ? 1 : 0;
}
