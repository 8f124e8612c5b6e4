#pragma once

#include "ui/pictures/image_store.h"

#include <QPainterPath>
#include <QRectF>

class QPainter;

// Draws what the image store holds for one cover: the picture, or while it loads a
// box with a centred progress ring that fills with the share of bytes received
// (turning when the size is unknown), or the neutral "no cover" drawing. The three
// take the same rectangle, so a card keeps its size whatever happens.
namespace CoverPainter {

enum Corner { TopLeft = 1, TopRight = 2, BottomLeft = 4, BottomRight = 8, Top = 3, Bottom = 12, All = 15 };

// A rectangle's outline with some corners rounded.
QPainterPath roundedPath(const QRectF& rect, double radius, int corners);

void paint(QPainter& painter, const QRectF& rect, const ImageStore::Entry& entry, double radius, int corners);

// What to draw for a book's cover of `pixelSize` (device pixels): the store's entry
// for its address, or the "no cover" drawing when it has none.
ImageStore::Entry coverOf(ImageStore& store, const std::optional<QString>& thumbnail, QSize pixelSize);
void paintProgress(QPainter& painter, const QRectF& rect, std::optional<double> fraction);
void paintNoCover(QPainter& painter, const QRectF& rect);

// True while an entry needs repainting over time (a turning ring).
inline bool animates(const ImageStore::Entry& entry)
{
    return entry.phase == ImageStore::Phase::Loading && !entry.fraction();
}

// Progress ring geometry.
inline constexpr int ringDiameter = 36;
inline constexpr int ringStroke = 4;
inline constexpr int turnMs = 1200;  // one turn of the ring while the size is unknown

}  // namespace CoverPainter
