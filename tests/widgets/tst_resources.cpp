// The images compiled into the program: every ":/Image/..." path that the program uses exists, the
// images are told apart, and the adapter-state icons differ by colour.
#include "TorvaneResources.h"

#include <QCryptographicHash>
#include <QIcon>
#include <QImage>
#include <QtTest>

// Loads the compiled-in images and checks that they decode, have the expected sizes, differ in
// their pixels and, for the state and plus/minus icons, show the right colour. The load and
// distinctness tests walk this one list, so a new image is covered by them once its path is added
// here. The colour tests reduce an image to a green and a red share and compare these with
// thresholds.
static const QStringList AllPaths = {
    ":/Image/LOGO2", ":/Image/LOGO3", ":/Image/LOGO4", ":/Image/LOGO5",
    ":/Image/Connect", ":/Image/Disconnect", ":/Image/Setting", ":/Image/eraser", ":/Image/JumpProtocal",
    ":/Image/BasicsStting", ":/Image/AssistanceSetting", ":/Image/Riding", ":/Image/Update", ":/Image/Service",
    ":/Image/Image/negative.png", ":/Image/Image/plus.png",
    ":/Image/Image/left-chevron.png", ":/Image/Image/right-chevron.png",
};

// Share of the opaque pixels whose colour is clearly green / clearly red.
static void colourShares(const QImage &src, double &green, double &red)
{
    // Gives every image the same layout with straight alpha, whatever format it was stored in.
    const QImage img = src.convertToFormat(QImage::Format_ARGB32);
    int opaque = 0, g = 0, r = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = QColor::fromRgba(img.pixel(x, y));
            // Transparent background and soft edges stay out of the total, so the shares do not
            // depend on how much empty space surrounds the drawing.
            if (c.alpha() < 200)
                continue;
            ++opaque;
            // The channel must lead both others by more than 60: (100, 170, 90) counts as green,
            // while grey, white and yellow count as neither.
            if (c.green() > c.red() + 60 && c.green() > c.blue() + 60)
                ++g;
            if (c.red() > c.green() + 60 && c.red() > c.blue() + 60)
                ++r;
        }
    // An image with no opaque pixel gives 0 for both and avoids a division by zero.
    green = opaque ? double(g) / opaque : 0;
    red = opaque ? double(r) / opaque : 0;
}

class TestResources : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this once, before the other slots and their data functions.
    void initTestCase() { TorvaneInitResources(); }

    void everyPathLoads_data()
    {
        QTest::addColumn<QString>("path");
        for (const QString &p : AllPaths)
            QTest::newRow(qPrintable(p)) << p;
    }
    void everyPathLoads()
    {
        QFETCH(QString, path);
        QImage img(path);
        QVERIFY2(!img.isNull(), qPrintable(path));
        QVERIFY(!QIcon(path).isNull());
    }

    void sizes()
    {
        QCOMPARE(QImage(":/Image/LOGO3").size(), QSize(224, 56));
        for (const char *p : {":/Image/Image/negative.png", ":/Image/Image/plus.png",
                              ":/Image/Image/left-chevron.png", ":/Image/Image/right-chevron.png"})
            QCOMPARE(QImage(p).size(), QSize(512, 512));
    }

    void allDistinct()
    {
        // Equal images collapse into one entry, so the set reaches the length of the list only if
        // no two are alike.
        QSet<QByteArray> hashes;
        for (const QString &p : AllPaths) {
            // Without a common format, the same picture stored in two formats would hash
            // differently and pass as distinct.
            QImage img = QImage(p).convertToFormat(QImage::Format_ARGB32);
            hashes.insert(QCryptographicHash::hash(QByteArray(reinterpret_cast<const char *>(img.constBits()),
                                                              int(img.sizeInBytes())),
                                                   QCryptographicHash::Sha1));
        }
        QCOMPARE(hashes.size(), AllPaths.size());
    }

    void adapterAnsweringIsGreenSilentIsNot()
    {
        double g4, r4, g5, r5;
        colourShares(QImage(":/Image/LOGO4"), g4, r4);
        colourShares(QImage(":/Image/LOGO5"), g5, r5);
        QVERIFY2(g4 > 0.4, qPrintable(QString::number(g4)));
        QVERIFY2(g5 < 0.01, qPrintable(QString::number(g5)));
        QVERIFY2(r5 > 0.05, qPrintable(QString::number(r5)));
        QVERIFY(r4 < 0.01);
        // The same holds for the icons as the toolbar draws them.
        colourShares(QIcon(":/Image/LOGO4").pixmap(32, 32).toImage(), g4, r4);
        // Scaling to 32 by 32 blends neighbouring pixels, so the green shares are measured again
        // at that size.
        colourShares(QIcon(":/Image/LOGO5").pixmap(32, 32).toImage(), g5, r5);
        QVERIFY(g4 > 0.4 && g5 < 0.01);
    }

    void plusGreenMinusRed()
    {
        double g, r;
        colourShares(QImage(":/Image/Image/plus.png"), g, r);
        QVERIFY(g > 0.5 && r < 0.01);
        colourShares(QImage(":/Image/Image/negative.png"), g, r);
        QVERIFY(r > 0.5 && g < 0.01);
    }
};

QTEST_MAIN(TestResources)
#include "tst_resources.moc"
