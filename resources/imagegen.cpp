// Build-time tool: draws every image that the program names under ":/Image/..." and writes the
// .qrc that lists them. Plain shapes and colours only, no text, nothing taken from elsewhere.
//
//   torvane_imagegen <output directory>
//
// Each picture has its own shape and colour so that a person can tell them apart, and the two
// adapter-state icons differ by colour: LOGO4 (adapter answering) is green, LOGO5 (adapter silent)
// grey with a red slash.

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QTextStream>
#include <QtMath>

#include <cstdio>
#include <functional>

namespace {

QImage canvas(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

void prepare(QPainter &p)
{
    p.setRenderHint(QPainter::Antialiasing, true);
}

QPen roundPen(const QColor &c, qreal width)
{
    return QPen(c, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A lightning bolt inside the square (x, y, s, s).
QPolygonF bolt(qreal x, qreal y, qreal s)
{
    const QPointF pts[] = {{0.58, 0.06}, {0.22, 0.56}, {0.47, 0.56}, {0.38, 0.94},
                           {0.78, 0.40}, {0.53, 0.40}, {0.66, 0.06}};
    QPolygonF poly;
    for (const QPointF &pt : pts)
        poly << QPointF(x + pt.x() * s, y + pt.y() * s);
    return poly;
}

// --- logos ----------------------------------------------------------------------------------------

QImage logo2() // window icon: navy disc with an amber bolt
{
    QImage img = canvas(64, 64);
    QPainter p(&img);
    prepare(p);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x0D, 0x47, 0xA1));
    p.drawEllipse(QRectF(2, 2, 60, 60));
    p.setBrush(QColor(0xFF, 0xC1, 0x07));
    p.drawPolygon(bolt(8, 8, 48));
    return img;
}

QImage logo3() // splash logo, 224 x 56: a band with a bicycle and a bolt
{
    QImage img = canvas(224, 56);
    QPainter p(&img);
    prepare(p);
    QLinearGradient g(0, 0, 224, 0);
    g.setColorAt(0, QColor(0x0D, 0x47, 0xA1));
    g.setColorAt(1, QColor(0x00, 0x89, 0x7B));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(QRectF(0, 0, 224, 56), 10, 10);

    // bicycle: two wheels and a frame
    p.setBrush(Qt::NoBrush);
    p.setPen(roundPen(Qt::white, 3));
    p.drawEllipse(QPointF(40, 36), 13, 13);
    p.drawEllipse(QPointF(92, 36), 13, 13);
    QPainterPath frame;
    frame.moveTo(40, 36);
    frame.lineTo(60, 16);
    frame.lineTo(80, 16);
    frame.lineTo(92, 36);
    frame.moveTo(60, 16);
    frame.lineTo(66, 36);
    frame.lineTo(80, 16);
    frame.moveTo(40, 36);
    frame.lineTo(66, 36);
    frame.moveTo(56, 10);
    frame.lineTo(64, 10);
    frame.moveTo(80, 16);
    frame.lineTo(78, 9);
    frame.lineTo(86, 9);
    p.drawPath(frame);

    // bolt and three speed bars
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xFF, 0xC1, 0x07));
    p.drawPolygon(bolt(116, 4, 48));
    p.setBrush(QColor(255, 255, 255, 200));
    for (int i = 0; i < 3; ++i)
        p.drawRoundedRect(QRectF(170, 14 + i * 11, 44 - i * 10, 6), 3, 3);
    return img;
}

QImage logo4() // adapter answering (also the about logo): green disc, white bolt
{
    QImage img = canvas(256, 256);
    QPainter p(&img);
    prepare(p);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x2E, 0xB8, 0x3A));
    p.drawEllipse(QRectF(8, 8, 240, 240));
    p.setBrush(Qt::white);
    p.drawPolygon(bolt(40, 40, 176));
    return img;
}

QImage logo5() // adapter silent: grey disc, dark bolt, red slash
{
    QImage img = canvas(256, 256);
    QPainter p(&img);
    prepare(p);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x9E, 0x9E, 0x9E));
    p.drawEllipse(QRectF(8, 8, 240, 240));
    p.setBrush(QColor(0x42, 0x42, 0x42));
    p.drawPolygon(bolt(40, 40, 176));
    p.setPen(roundPen(QColor(0xE5, 0x39, 0x35), 26));
    p.drawLine(QPointF(52, 52), QPointF(204, 204));
    return img;
}

// --- toolbar icons ---------------------------------------------------------------------------------

// A plug (prongs pointing right) whose body starts at x, and a socket whose body ends at x2.
void plugAndSocket(QPainter &p, const QColor &c, qreal plugX, qreal socketX)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawRoundedRect(QRectF(plugX, 20, 16, 24), 4, 4);        // plug body
    p.drawRect(QRectF(plugX + 16, 24, 8, 4));                   // prongs
    p.drawRect(QRectF(plugX + 16, 36, 8, 4));
    p.drawRect(QRectF(plugX - 10, 30, 10, 4));                  // cable
    p.drawRoundedRect(QRectF(socketX, 18, 16, 28), 4, 4);      // socket body
    p.drawRect(QRectF(socketX + 16, 30, 10, 4));                // cable
}

QImage connectIcon() // green: plug pushed into the socket
{
    QImage img = canvas(64, 64);
    QPainter p(&img);
    prepare(p);
    plugAndSocket(p, QColor(0x2E, 0x7D, 0x32), 12, 36);
    return img;
}

QImage disconnectIcon() // red: plug pulled out, a slash between
{
    QImage img = canvas(64, 64);
    QPainter p(&img);
    prepare(p);
    plugAndSocket(p, QColor(0xC6, 0x28, 0x28), 6, 42);
    p.setPen(roundPen(QColor(0xC6, 0x28, 0x28), 3));
    p.drawLine(QPointF(36, 12), QPointF(28, 52));
    return img;
}

QImage settingIcon() // grey gear
{
    QImage img = canvas(64, 64);
    QPainter p(&img);
    prepare(p);
    const QPointF c(32, 32);
    QPolygonF gear;
    const int teeth = 8;
    for (int i = 0; i < teeth * 4; ++i) {
        const qreal a = (i / qreal(teeth * 4)) * 2 * M_PI;
        const qreal r = (i % 4 < 2) ? 28 : 21;
        gear << QPointF(c.x() + r * qCos(a), c.y() + r * qSin(a));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x61, 0x61, 0x61));
    p.drawPolygon(gear);
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.drawEllipse(c, 9, 9);
    return img;
}

QImage eraserIcon() // pink tilted block with a pale end, on a base line
{
    QImage img = canvas(64, 64);
    QPainter p(&img);
    prepare(p);
    p.translate(32, 30);
    p.rotate(-35);
    p.setPen(roundPen(QColor(0x88, 0x0E, 0x4F), 2));
    p.setBrush(QColor(0xEC, 0x40, 0x7A));
    p.drawRoundedRect(QRectF(-24, -11, 30, 22), 3, 3);
    p.setBrush(QColor(0xF8, 0xBB, 0xD0));
    p.drawRoundedRect(QRectF(6, -11, 18, 22), 3, 3);
    p.resetTransform();
    p.setPen(roundPen(QColor(0x88, 0x0E, 0x4F), 3));
    p.drawLine(QPointF(10, 56), QPointF(54, 56));
    return img;
}

QImage jumpIcon() // indigo arrow arcing over a block
{
    QImage img = canvas(64, 64);
    QPainter p(&img);
    prepare(p);
    const QColor c(0x39, 0x49, 0xAB);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawRect(QRectF(26, 40, 12, 16));
    p.setBrush(Qt::NoBrush);
    p.setPen(roundPen(c, 5));
    QPainterPath arc;
    arc.moveTo(8, 56);
    arc.cubicTo(10, 10, 48, 6, 52, 44);
    p.drawPath(arc);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPolygon(QPolygonF({QPointF(42, 40), QPointF(60, 38), QPointF(53, 56)}));
    return img;
}

// --- navigation icons ------------------------------------------------------------------------------

QImage basicIcon() // teal: three slider tracks with knobs
{
    QImage img = canvas(64, 64);
    QPainter p(&img);
    prepare(p);
    const QColor c(0x00, 0x79, 0x6B);
    const qreal knobs[] = {20, 44, 30};
    for (int i = 0; i < 3; ++i) {
        const qreal y = 14 + i * 18;
        p.setPen(roundPen(c, 4));
        p.drawLine(QPointF(8, y), QPointF(56, y));
        p.setPen(roundPen(c, 3));
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(knobs[i], y), 6, 6);
    }
    return img;
}

QImage assistanceIcon() // orange: three stacked upward chevrons
{
    QImage img = canvas(64, 64);
    QPainter p(&img);
    prepare(p);
    p.setPen(roundPen(QColor(0xEF, 0x6C, 0x00), 6));
    for (int i = 0; i < 3; ++i) {
        const qreal y = 18 + i * 14;
        p.drawPolyline(QPolygonF({QPointF(12, y + 12), QPointF(32, y - 4), QPointF(52, y + 12)}));
    }
    return img;
}

QImage ridingIcon() // purple: a wave above a wheel
{
    QImage img = canvas(64, 64);
    QPainter p(&img);
    prepare(p);
    const QColor c(0x8E, 0x24, 0xAA);
    p.setPen(roundPen(c, 5));
    QPainterPath wave;
    wave.moveTo(6, 22);
    wave.cubicTo(16, 4, 24, 40, 32, 22);
    wave.cubicTo(40, 4, 48, 40, 58, 22);
    p.drawPath(wave);
    p.setPen(roundPen(c, 4));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(32, 46), 12, 12);
    p.drawLine(QPointF(20, 46), QPointF(44, 46));
    p.drawLine(QPointF(32, 34), QPointF(32, 58));
    return img;
}

QImage updateIcon() // blue: arrow down into a tray
{
    QImage img = canvas(64, 64);
    QPainter p(&img);
    prepare(p);
    const QColor c(0x15, 0x65, 0xC0);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawRect(QRectF(27, 6, 10, 26));
    p.drawPolygon(QPolygonF({QPointF(16, 28), QPointF(48, 28), QPointF(32, 46)}));
    p.setBrush(Qt::NoBrush);
    p.setPen(roundPen(c, 5));
    p.drawPolyline(QPolygonF({QPointF(8, 40), QPointF(8, 56), QPointF(56, 56), QPointF(56, 40)}));
    return img;
}

QImage serviceIcon() // slate: a spanner
{
    QImage img = canvas(64, 64);
    QPainter p(&img);
    prepare(p);
    const QColor c(0x45, 0x5A, 0x64);
    p.translate(32, 32);
    p.rotate(45);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawRoundedRect(QRectF(-5, -6, 10, 34), 4, 4); // handle
    p.drawEllipse(QPointF(0, -14), 14, 14);          // head
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.drawRect(QRectF(-5, -30, 10, 16));             // jaw opening
    return img;
}

// --- service page buttons (512 x 512) ----------------------------------------------------------

QImage discWithBars(const QColor &disc, bool vertical)
{
    QImage img = canvas(512, 512);
    QPainter p(&img);
    prepare(p);
    p.setPen(Qt::NoPen);
    p.setBrush(disc);
    p.drawEllipse(QRectF(16, 16, 480, 480));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(116, 226, 280, 60), 20, 20);
    if (vertical)
        p.drawRoundedRect(QRectF(226, 116, 60, 280), 20, 20);
    return img;
}

QImage chevron(bool left)
{
    QImage img = canvas(512, 512);
    QPainter p(&img);
    prepare(p);
    p.setPen(roundPen(Qt::black, 64));
    if (left)
        p.drawPolyline(QPolygonF({QPointF(340, 80), QPointF(164, 256), QPointF(340, 432)}));
    else
        p.drawPolyline(QPolygonF({QPointF(172, 80), QPointF(348, 256), QPointF(172, 432)}));
    return img;
}

struct Entry {
    const char *alias; // resource path below ":/Image/" (empty: same as file)
    const char *file;  // file below the output directory
    std::function<QImage()> draw;
};

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output directory>\n", argv[0]);
        return 2;
    }
    const QString outDir = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(outDir + "/Image");

    const Entry entries[] = {
        {"LOGO2", "LOGO2.png", logo2},
        {"LOGO3", "LOGO3.png", logo3},
        {"LOGO4", "LOGO4.png", logo4},
        {"LOGO5", "LOGO5.png", logo5},
        {"Connect", "Connect.png", connectIcon},
        {"Disconnect", "Disconnect.png", disconnectIcon},
        {"Setting", "Setting.png", settingIcon},
        {"eraser", "eraser.png", eraserIcon},
        {"JumpProtocal", "JumpProtocal.png", jumpIcon},
        {"BasicsStting", "BasicsStting.png", basicIcon},
        {"AssistanceSetting", "AssistanceSetting.png", assistanceIcon},
        {"Riding", "Riding.png", ridingIcon},
        {"Update", "Update.png", updateIcon},
        {"Service", "Service.png", serviceIcon},
        {"", "Image/negative.png", [] { return discWithBars(QColor(0xE5, 0x39, 0x35), false); }},
        {"", "Image/plus.png", [] { return discWithBars(QColor(0x43, 0xA0, 0x47), true); }},
        {"", "Image/left-chevron.png", [] { return chevron(true); }},
        {"", "Image/right-chevron.png", [] { return chevron(false); }},
    };

    // A file is written only when its bytes change: an unchanged picture keeps its time stamp, so the
    // resource compile and everything that links it are not redone.
    auto writeIfChanged = [](const QString &path, const QByteArray &bytes) {
        QFile old(path);
        if (old.open(QIODevice::ReadOnly) && old.readAll() == bytes)
            return true;
        old.close();
        QFile f(path);
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
    };

    QString qrc;
    QTextStream qs(&qrc);
    qs << "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n<qresource prefix=\"/Image\">\n";
    for (const Entry &e : entries) {
        const QString path = outDir + "/" + e.file;
        QByteArray png;
        QBuffer buffer(&png);
        if (!buffer.open(QIODevice::WriteOnly) || !e.draw().save(&buffer, "PNG") || !writeIfChanged(path, png)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
        if (*e.alias)
            qs << "  <file alias=\"" << e.alias << "\">" << e.file << "</file>\n";
        else
            qs << "  <file>" << e.file << "</file>\n";
    }
    qs << "</qresource>\n</RCC>\n";
    qs.flush();

    if (!writeIfChanged(outDir + "/images.qrc", qrc.toUtf8())) {
        std::fprintf(stderr, "cannot write the .qrc\n");
        return 1;
    }
    return 0;
}
