// Renders an SVG source to a PNG of a given width with Qt's own SVG renderer (the same
// one the program uses), so the shipped pictures match what the sources say.
// Usage: silverbrook-render-svg <in.svg> <out.png|out.jpg> <width>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <in.svg> <out.png|out.jpg> <width>\n", argv[0]);
        return 2;
    }
    QSvgRenderer renderer(QString::fromLocal8Bit(argv[1]));
    const int width = QByteArray(argv[3]).toInt();
    if (!renderer.isValid() || width <= 0) {
        std::fprintf(stderr, "cannot render %s\n", argv[1]);
        return 1;
    }
    const QSizeF natural = renderer.defaultSize();
    QImage image(width, qRound(width * natural.height() / natural.width()), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    renderer.render(&painter);
    painter.end();
    const QString out = QString::fromLocal8Bit(argv[2]);
    // Opaque pictures (the banners) are kept as JPEG: they decode several times faster
    // than PNG, and straight to a smaller size.
    if (out.endsWith(QLatin1String(".jpg")))
        return image.convertToFormat(QImage::Format_RGB32).save(out, "JPEG", 90) ? 0 : 1;
    return image.save(out) ? 0 : 1;
}
