// Icons read when first drawn: they must look and answer like an icon with the file added at its
// natural size, only later.
#include "FileIcon.h"

#include <QApplication>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// A 512 x 512 picture with detail at every scale: a disc, a bar and a gradient corner.
QImage picture()
{
    QImage image(512, 512, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(200, 30, 40));
    p.drawEllipse(QRect(16, 16, 480, 480));
    p.fillRect(QRect(96, 232, 320, 48), Qt::white);
    QLinearGradient g(0, 0, 128, 128);
    g.setColorAt(0, Qt::blue);
    g.setColorAt(1, Qt::transparent);
    p.fillRect(QRect(0, 0, 128, 128), g);
    return image;
}
} // namespace

class TestFileIcon : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;
    QString path;

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        path = dir.filePath(QStringLiteral("disc.png"));
        QVERIFY(picture().save(path));
    }

    // The sizes and every mode draw exactly what the file added at its natural size draws.
    void drawsLikeTheFileAtItsNaturalSize_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("mode");
        for (const QSize &size : {QSize(40, 40), QSize(80, 80), QSize(16, 16), QSize(600, 600), QSize(64, 32)})
            for (int mode : {int(QIcon::Normal), int(QIcon::Disabled), int(QIcon::Active), int(QIcon::Selected)})
                QTest::addRow("%dx%d mode %d", size.width(), size.height(), mode) << size << mode;
    }
    void drawsLikeTheFileAtItsNaturalSize()
    {
        QFETCH(QSize, size);
        QFETCH(int, mode);
        QIcon eager;
        eager.addFile(path, QSize(), QIcon::Normal, QIcon::Off);
        const QIcon lazy = FileIcon::FromFile(path);
        QVERIFY(!lazy.isNull());
        QCOMPARE(lazy.availableSizes(), eager.availableSizes());
        QCOMPARE(lazy.actualSize(size, QIcon::Mode(mode)), eager.actualSize(size, QIcon::Mode(mode)));
        const QImage want = eager.pixmap(size, QIcon::Mode(mode)).toImage().convertToFormat(QImage::Format_ARGB32);
        const QImage got = lazy.pixmap(size, QIcon::Mode(mode)).toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(got.size(), want.size());
        QVERIFY(got == want);
    }

    // Painted into a rectangle (as views and delegates draw icons), centred like the eager icon.
    void paintsLikeTheFileAtItsNaturalSize()
    {
        QIcon eager;
        eager.addFile(path, QSize(), QIcon::Normal, QIcon::Off);
        const auto painted = [](const QIcon &icon) {
            QImage image(64, 48, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter p(&image);
            icon.paint(&p, QRect(4, 2, 56, 40));
            return image;
        };
        QVERIFY(painted(FileIcon::FromFile(path)) == painted(eager));
    }

    // Nothing that is not an image becomes an icon.
    void unreadableFileGivesNullIcon()
    {
        QVERIFY(FileIcon::FromFile(dir.filePath(QStringLiteral("missing.png"))).isNull());
        const QString text = dir.filePath(QStringLiteral("text.png"));
        QFile f(text);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not an image");
        f.close();
        QVERIFY(FileIcon::FromFile(text).isNull());
    }
};

QTEST_MAIN(TestFileIcon)
#include "tst_fileicon.moc"
