/*
 * Draws an SVG into a pixmap counted in device pixels and keeps it in QPixmapCache, so a repeated
 * request returns before the file is parsed. An invalid file or a height of 0 or less gives a null
 * pixmap, which is not cached.
 */
#include "ui/widgets/support/svg_picture.h"

#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>
#include <cmath>

QPixmap svgPixmap(const QString& path, double height, std::optional<QColor> tint, double devicePixelRatio)
{
    // Cards ask for the same pictures on every paint: parse and render each size once.
    const QString key = QStringLiteral("svgPixmap|%1|%2|%3|%4")
                            .arg(path, QString::number(height, 'g', 17), tint ? tint->name(QColor::HexArgb) : QString(),
                                QString::number(devicePixelRatio, 'g', 17));
    QPixmap cached;
    if (QPixmapCache::find(key, &cached))
        return cached;

    QSvgRenderer renderer(path);
    if (!renderer.isValid() || height <= 0)
        return {};
    const QSizeF natural = renderer.defaultSize();
    // A 48 x 24 picture at height 30 becomes 60 wide; without a natural height it is square.
    const double width = natural.height() > 0 ? height * natural.width() / natural.height() : height;
    QPixmap pixmap(QSize(std::ceil(width * devicePixelRatio), std::ceil(height * devicePixelRatio)));
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    if (tint) {
        // SourceIn takes the colour from the fill and the shape from the alpha already drawn.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(pixmap.rect(), *tint);
    }
    painter.end();
    pixmap.setDevicePixelRatio(devicePixelRatio);
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}
