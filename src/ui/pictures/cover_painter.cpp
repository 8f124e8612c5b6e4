/*
 * Turns a store entry into pixels inside a given rectangle. coverOf() obtains the entry, and
 * paint() picks the drawing by its phase: a picture, a progress ring or the "no cover" box.
 * Pictures take a faster route that clips just the rounded strips, while the other drawings are
 * clipped as a whole. Nothing is remembered between calls, so a turning ring takes its angle from
 * the clock and moves only when the caller repaints.
 */
#include "ui/pictures/cover_painter.h"

#include "ui/theme/theme.h"
#include "ui/widgets/support/material_icons.h"

#include <QDateTime>
#include <QPainter>
#include <QPainterPath>

namespace CoverPainter {

QPainterPath roundedPath(const QRectF& r, double radius, int corners)
{
    // A corner missing from the mask counts as radius 0, so the edges meet at its point and its
    // arc is skipped.
    const auto rounded = [corners, radius](int c) { return (corners & c) ? radius : 0.0; };
    QPainterPath path;
    path.moveTo(r.left() + rounded(TopLeft), r.top());
    path.lineTo(r.right() - rounded(TopRight), r.top());
    // Arc angles run counter-clockwise from three o'clock, so a sweep of -90 continues the outline
    // clockwise. For a box from (0, 0), 100 wide with radius 10, this arc goes from (90, 0) to
    // (100, 10).
    if (rounded(TopRight) > 0)
        path.arcTo(r.right() - 2 * radius, r.top(), 2 * radius, 2 * radius, 90, -90);
    path.lineTo(r.right(), r.bottom() - rounded(BottomRight));
    if (rounded(BottomRight) > 0)
        path.arcTo(r.right() - 2 * radius, r.bottom() - 2 * radius, 2 * radius, 2 * radius, 0, -90);
    path.lineTo(r.left() + rounded(BottomLeft), r.bottom());
    if (rounded(BottomLeft) > 0)
        path.arcTo(r.left(), r.bottom() - 2 * radius, 2 * radius, 2 * radius, 270, -90);
    path.lineTo(r.left(), r.top() + rounded(TopLeft));
    if (rounded(TopLeft) > 0)
        path.arcTo(r.left(), r.top(), 2 * radius, 2 * radius, 180, -90);
    path.closeSubpath();
    return path;
}

namespace {

// A picture with rounded corners. Clipping to an antialiased outline costs about ten
// times a plain copy, so only the strips that hold a rounded corner are clipped.
void paintPicture(QPainter& painter, const QRectF& rect, const QPixmap& pixmap, double radius, int corners)
{
    const double top = (corners & Top) ? radius : 0;
    const double bottom = (corners & Bottom) ? radius : 0;
    // Picture pixels per unit of the rectangle, so each part drawn below takes the matching piece
    // of the picture.
    const double sx = pixmap.width() / rect.width();
    const double sy = pixmap.height() / rect.height();
    const auto part = [&](const QRectF& target) {
        painter.drawPixmap(target, pixmap,
            QRectF((target.left() - rect.left()) * sx, (target.top() - rect.top()) * sy, target.width() * sx,
                target.height() * sy));
    };
    // The middle without rounded strips: a height of 150 with radius 8 and all corners leaves 134.
    // When nothing is left, the strips would overlap, so the picture is drawn once under the full
    // outline.
    const QRectF body = rect.adjusted(0, top, 0, -bottom);
    if (radius <= 0 || body.height() <= 0) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setClipPath(roundedPath(rect, radius, corners), Qt::IntersectClip);
        part(rect);
        painter.restore();
        return;
    }
    part(body);
    // A band is exactly one radius high, so its arcs end on the edge it shares with the body.
    const auto strip = [&](const QRectF& band, int bandCorners) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setClipPath(roundedPath(band, radius, bandCorners), Qt::IntersectClip);
        part(band);
        painter.restore();
    };
    if (top > 0)
        strip(QRectF(rect.left(), rect.top(), rect.width(), top), corners & Top);
    if (bottom > 0)
        strip(QRectF(rect.left(), body.bottom(), rect.width(), bottom), corners & Bottom);
}

}  // namespace

void paint(QPainter& painter, const QRectF& rect, const ImageStore::Entry& entry, double radius, int corners)
{
    // An empty rectangle must not get here, because paintPicture() divides by its width and
    // height.
    if (entry.phase == ImageStore::Phase::Ready && !entry.pixmap.isNull() && !rect.isEmpty()) {
        paintPicture(painter, rect, entry.pixmap, radius, corners);
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Intersecting keeps the clip the caller has already set.
    painter.setClipPath(roundedPath(rect, radius, corners), Qt::IntersectClip);
    switch (entry.phase) {
    case ImageStore::Phase::Ready:
        painter.drawPixmap(rect, entry.pixmap, QRectF(entry.pixmap.rect()));
        break;
    case ImageStore::Phase::Loading:
        paintProgress(painter, rect, entry.fraction());
        break;
    case ImageStore::Phase::Failed:
        paintNoCover(painter, rect);
        break;
    }
    painter.restore();
}

ImageStore::Entry coverOf(ImageStore& store, const std::optional<QString>& thumbnail, QSize pixelSize)
{
    if (thumbnail && !thumbnail->isEmpty())
        return store.request(QUrl(*thumbnail), pixelSize);
    // Without an address the store is not asked; a Failed entry makes paint() draw "no cover".
    ImageStore::Entry none;
    none.phase = ImageStore::Phase::Failed;
    return none;
}

void paintProgress(QPainter& painter, const QRectF& rect, std::optional<double> fraction)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The pen straddles the outline, so a 32-pixel circle with a 4-pixel stroke measures 36
    // across.
    const double inset = ringStroke / 2.0;
    const QRectF ring(rect.center().x() - ringDiameter / 2.0 + inset, rect.center().y() - ringDiameter / 2.0 + inset,
        ringDiameter - ringStroke, ringDiameter - ringStroke);
    painter.setPen(QPen(Theme::color::of(Theme::color::coverTrack), ringStroke));
    painter.drawEllipse(ring);
    painter.setPen(QPen(Theme::color::of(Theme::color::accent), ringStroke, Qt::SolidLine, Qt::RoundCap));
    if (fraction) {
        // Qt counts arcs in sixteenths of a degree; a quarter received sweeps -1440 from twelve
        // o'clock, which is clockwise.
        painter.drawArc(ring, 90 * 16, -int(*fraction * 360 * 16));
    } else {
        // 300 ms into a 1200 ms turn gives 90 degrees; negating it below makes the quarter arc
        // turn clockwise.
        const int angle = int(QDateTime::currentMSecsSinceEpoch() % turnMs * 360 / turnMs);
        painter.drawArc(ring, -angle * 16, 90 * 16);
    }
    painter.restore();
}

void paintNoCover(QPainter& painter, const QRectF& rect)
{
    painter.save();
    painter.fillRect(rect, Theme::color::of(Theme::color::coverPlaceholder));
    const int iconSize = int(std::min(rect.width(), rect.height()) * 0.35);
    painter.setPen(Theme::color::of(Theme::color::noCoverIcon));
    // A shorter side of 22 gives an icon of 7 pixels, which is left out; the label is still drawn.
    if (iconSize >= 8) {
        painter.setFont(materialIconFont(iconSize));
        QRectF iconBox = rect;
        // The icon rests on the 60% line and the label hangs from 62%, so they do not overlap.
        iconBox.setHeight(rect.height() * 0.6);
        painter.drawText(iconBox, Qt::AlignHCenter | Qt::AlignBottom, QString(QChar(MaterialIcon::menuBook)));
    }
    QFont font = painter.font();
    font.setFamily(QString::fromLatin1(Theme::font::family));
    font.setPixelSize(Theme::font::noCover);
    painter.setFont(font);
    QRectF textBox = rect;
    textBox.setTop(rect.top() + rect.height() * 0.62);
    painter.drawText(textBox, Qt::AlignHCenter | Qt::AlignTop, QObject::tr("No cover"));
    painter.restore();
}

}  // namespace CoverPainter
