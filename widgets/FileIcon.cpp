/*
 * Builds icons that hold just a path and the image's size until something draws them. FromFile
 * reads the size and wraps it in an engine; painting asks the engine for a pixmap, which comes
 * from QPixmapCache or is decoded, scaled, styled for the mode and then cached.
 */
#include "FileIcon.h"

#include <QApplication>
#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QStyle>
#include <QStyleOption>

namespace {

class LazyFileIconEngine : public QIconEngine
{
public:
    LazyFileIconEngine(const QString &path, const QSize &natural) : path(path), natural(natural) {}

    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        // Never scales up: an image that fits keeps its own size. A 300 x 150 image asked for at
        // 40 x 40 gives 40 x 20.
        if (natural.width() <= size.width() && natural.height() <= size.height())
            return natural;
        return natural.scaled(size, Qt::KeepAspectRatio);
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        const QSize target = actualSize(size, mode, state);
        if (target.isEmpty())
            return QPixmap();
        // The state is left out of the key because the picture does not depend on it.
        const QString key = QStringLiteral("torvane-file-icon:%1:%2x%3:%4")
                                .arg(path)
                                .arg(target.width())
                                .arg(target.height())
                                .arg(int(mode));
        QPixmap pm;
        if (QPixmapCache::find(key, &pm))
            return pm;
        QImageReader reader(path);
        QImage image = reader.read();
        if (image.isNull())
            return QPixmap();
        // The target already has the image's proportions, so ignoring them here only makes the
        // result match it exactly.
        if (image.size() != target)
            image = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        pm = QPixmap::fromImage(image);
        // The style and palette belong to QApplication, so under another kind of application
        // object the plain picture serves for every mode.
        if (mode != QIcon::Normal && qobject_cast<QApplication *>(QCoreApplication::instance())) {
            QStyleOption option;
            option.palette = QApplication::palette();
            const QPixmap generated = QApplication::style()->generatedIconPixmap(mode, pm, &option);
            if (!generated.isNull())
                pm = generated;
        }
        QPixmapCache::insert(key, pm);
        return pm;
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        // Asks for device pixels, then marks the pixmap with the ratio: a 40 x 40 rectangle at
        // ratio 2 draws an 80 x 80 pixmap at 40 x 40. A smaller picture is centred.
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        QPixmap pm = pixmap(rect.size() * ratio, mode, state);
        pm.setDevicePixelRatio(ratio);
        const QSize shown = pm.size() / ratio;
        painter->drawPixmap(QRect(rect.topLeft() + QPoint((rect.width() - shown.width()) / 2, (rect.height() - shown.height()) / 2), shown), pm);
    }

    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) const override
    {
        return mode == QIcon::Normal && state == QIcon::Off ? QList<QSize>{natural} : QList<QSize>{};
    }

    QIconEngine *clone() const override { return new LazyFileIconEngine(path, natural); }
    QString key() const override { return QStringLiteral("TorvaneLazyFileIconEngine"); }

private:
    QString path;
    QSize natural;
};

} // namespace

namespace FileIcon {

QIcon FromFile(const QString &path)
{
    const QSize natural = QImageReader(path).size();
    if (!natural.isValid() || natural.isEmpty())
        return QIcon();
    // QIcon takes ownership of the engine.
    return QIcon(new LazyFileIconEngine(path, natural));
}

} // namespace FileIcon
