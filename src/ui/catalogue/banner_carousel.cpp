/*
 * Shows a row of pictures that runs round endlessly, moved by a timer, an animation or the mouse.
 * All three change m_position, a slide number with fractions that is not wrapped; painting draws
 * the slides around it and starts the decoding of the columns they need. Decoding runs on a worker
 * with copies of its arguments, and the results come back on the widget's thread, so the lists of
 * pictures, held columns, running decodes and unreadable slides need no lock. Those lists share
 * one index, the slide's place in m_sources.
 */
#include "ui/catalogue/banner_carousel.h"

#include "ui/pictures/cover_painter.h"
#include "ui/theme/theme.h"

#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>
#include <QVariantAnimation>
#include <QtConcurrent/QtConcurrentRun>
#include <cmath>

namespace {

// Reads the picture, fills `size` with it (cropping the longer side) and keeps the
// columns `from` to `to` of that; runs on a worker. The JPEG reader scales while it
// decodes and reads only the part kept.
QImage decodeColumns(const QString& source, QSize size, int from, int to)
{
    QImageReader reader(source);
    const QSize natural = reader.size();
    // Some formats cannot tell their size before decoding. The whole picture is then read, scaled
    // and cropped; one that cannot be read stays null through these steps, which decode() checks
    // for.
    if (!natural.isValid()) {
        const QImage whole = reader.read().scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        return whole.copy(
            (whole.width() - size.width()) / 2 + from, (whole.height() - size.height()) / 2, to - from, size.height());
    }
    // A picture of 1600x900 for a slide of 800x300 becomes 800x450, and the clip starts 75 rows
    // down to keep the middle.
    const QSize expanded = natural.scaled(size, Qt::KeepAspectRatioByExpanding);
    reader.setScaledSize(expanded);
    reader.setScaledClipRect(QRect((expanded.width() - size.width()) / 2 + from,
        (expanded.height() - size.height()) / 2, to - from, size.height()));
    return reader.read();
}

}  // namespace

BannerCarousel::BannerCarousel(QStringList sources, QWidget* parent)
    : QWidget(parent)
    , m_sources(std::move(sources))
    , m_scaled(size_t(m_sources.size()))
    , m_held(size_t(m_sources.size()))
    , m_decoding(size_t(m_sources.size()))
    , m_unreadable(size_t(m_sources.size()))
    , m_autoPlay(new QTimer(this))
    , m_slide(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("bannerCarousel"));
    // With one thread the decodes run in the order they are asked for, so the middle slide is
    // ready before its neighbours.
    m_decoder.setMaxThreadCount(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::OpenHandCursor);
    m_autoPlay->setInterval(autoPlayInterval);
    connect(m_autoPlay, &QTimer::timeout, this, &BannerCarousel::next);
    connect(m_slide, &QVariantAnimation::valueChanged, this,
        [this](const QVariant& value) { setPosition(value.toDouble()); });
    // At rest again: the neighbours give back the columns out of view.
    connect(m_slide, &QAbstractAnimation::finished, this, qOverload<>(&QWidget::update));
}

QStringList BannerCarousel::bundledBanners()
{
    QStringList banners;
    for (int i = 0; i < 5; ++i)
        banners.append(QStringLiteral(":/lib/assets/banner/%1.jpg").arg(i + 1));
    return banners;
}

QEasingCurve BannerCarousel::enlargeCurve()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.0, 0.0), QPointF(0.58, 1.0), QPointF(1.0, 1.0));
    return curve;
}

QEasingCurve BannerCarousel::slideCurve()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.4, 0.0), QPointF(0.2, 1.0), QPointF(1.0, 1.0));
    return curve;
}

double BannerCarousel::slideScale(double distance)
{
    // Distance 0 gives full size. The clamp stops far slides at 0, which paintEvent() takes as
    // nothing to draw.
    const double linear = std::clamp(1.0 - enlargeStep * std::abs(distance), 0.0, 1.0);
    return enlargeCurve().valueForProgress(linear);
}

int BannerCarousel::currentSlide() const
{
    return m_sources.empty() ? 0 : slideAt(m_position);
}

bool BannerCarousel::autoPlaying() const
{
    return m_autoPlay->isActive();
}

void BannerCarousel::holdPictures(bool held)
{
    if (held == m_picturesHeld)
        return;
    // While held, painting starts no decode and next() slides without waiting. The repaint after
    // release asks for what is missing.
    m_picturesHeld = held;
    update();
}

void BannerCarousel::next()
{
    if (m_sources.empty())
        return;
    // Counts on from where the carousel is heading, not from where it is: at 2.4 on the way to 3,
    // the next target is 4.
    const double from = m_slideAfterDecoding              ? *m_slideAfterDecoding
        : m_slide->state() == QAbstractAnimation::Running ? m_slide->endValue().toDouble()
                                                          : m_position;
    // The target is not wrapped. After slide 4 of five comes 5, which slideAt() shows as slide 0,
    // so the row moves forward instead of running all the way back.
    const double target = std::round(from) + 1;
    // The slide coming in is decoded whole first: none of it is drawn blank as it moves.
    const int incoming = slideAt(target);
    const Columns whole = Columns::whole(slidePixels());
    if (!m_picturesHeld && !whole.isEmpty() && !m_unreadable[size_t(incoming)]
        && !m_held[size_t(incoming)].contains(whole)) {
        // The slide starts when decode() delivers this picture. A decode of the same columns that
        // is already running is waited for, not started twice.
        m_slideAfterDecoding = target;
        if (m_decoding[size_t(incoming)] != whole)
            decode(incoming, whole);
        return;
    }
    slideTo(target, slideDuration, slideCurve());
}

int BannerCarousel::slideAt(double position) const
{
    const int n = count();
    // The remainder keeps its sign in C++, hence the second step: with five slides, -1 becomes 4
    // and 7 becomes 2. The list must not be empty.
    return ((int(std::lround(position)) % n) + n) % n;
}

void BannerCarousel::slideTo(double target, std::chrono::milliseconds duration, const QEasingCurve& curve)
{
    m_slide->stop();
    // Starting from the present position lets a slide that is cut short go on without a jump.
    m_slide->setStartValue(m_position);
    m_slide->setEndValue(target);
    m_slide->setDuration(int(duration.count()));
    m_slide->setEasingCurve(curve);
    m_slide->start();
}

void BannerCarousel::setPosition(double position)
{
    m_position = position;
    update();
}

QSize BannerCarousel::sizeHint() const
{
    return QSize(800, minimumHeight());
}

void BannerCarousel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The pictures held keep being drawn, stretched, until their new size is decoded.
    update();
}

QSize BannerCarousel::slidePixels() const
{
    // In device pixels: 400x200 points at a ratio of 1.5 are decoded as 600x300.
    return (QSizeF(slideWidth(), height()) * devicePixelRatioF()).toSize();
}

QRectF BannerCarousel::slideBox(double distance) const
{
    const double w = slideWidth();
    const double h = height();
    // Slides are placed side by side at full width and then shrunk about their own centre. In a
    // view 800 wide with slides of 400, distance 1 lies at 600 to 1000, and at scale 0.8 it covers
    // 640 to 960.
    const QRectF home((width() - w) / 2 + distance * w, 0, w, h);
    const double scale = slideScale(distance);
    const QSizeF size(w * scale, h * scale);
    return QRectF(home.center() - QPointF(size.width() / 2, size.height() / 2), size);
}

bool BannerCarousel::moving() const
{
    // Waiting for a picture counts as moving, so that keepPicturesAsNeeded() releases nothing the
    // coming slide may show.
    return m_dragging || m_slideAfterDecoding || m_slide->state() == QAbstractAnimation::Running;
}

std::vector<BannerCarousel::Columns> BannerCarousel::columnsNeeded() const
{
    std::vector<Columns> needed(static_cast<size_t>(count()));
    const QSize pixels = slidePixels();
    if (m_sources.empty() || pixels.isEmpty())
        return needed;
    // Sliding to a place: the slides there and beside it, and those still near the
    // middle; dragged, where it ends is not known yet.
    const std::optional<double> target = m_slideAfterDecoding ? m_slideAfterDecoding
        : m_slide->state() == QAbstractAnimation::Running     ? std::optional(m_slide->endValue().toDouble())
                                                              : std::nullopt;
    // The range is wider than needed and the distance test trims it: at 3.4 it runs from 1 to 6,
    // and 2 to 5 remain.
    for (int k = int(std::floor(m_position)) - 2; k <= int(std::ceil(m_position)) + 2; ++k) {
        const double distance = k - m_position;
        if (std::abs(distance) >= 2)
            continue;
        Columns& need = needed[size_t(slideAt(k))];
        const bool whole = std::abs(distance) < 0.5 || m_dragging
            || (target && (std::abs(k - *target) <= 1 || std::abs(distance) < 1));
        if (whole) {
            need = Columns::whole(pixels);
            continue;
        }
        const QRectF box = slideBox(distance);
        const QRectF shown = box.intersected(QRectF(rect()));
        if (shown.isEmpty())
            continue;
        constexpr int margin = 2;  // pixels, against rounding at the view's edge
        // Turns points of the shrunken box into columns of the full slide. A box at 640 to 960 in
        // a view 800 wide shows 160 points; with 400 columns that is 1.25 per point, so columns 0
        // to 202 are needed, margin included.
        const double perPoint = pixels.width() / box.width();
        const Columns part{pixels, std::max(0, int(std::floor((shown.left() - box.left()) * perPoint)) - margin),
            std::min(pixels.width(), int(std::ceil((shown.right() - box.left()) * perPoint)) + margin)};
        // With few slides one picture can stand on both sides: of two, slide 1 is at -1 and at 1.
        // One range is held per slide, so it is widened to cover both parts.
        need = need.isEmpty() ? part : Columns{pixels, std::min(need.from, part.from), std::max(need.to, part.to)};
    }
    return needed;
}

void BannerCarousel::keepPicturesAsNeeded()
{
    if (m_picturesHeld)
        return;
    const std::vector<Columns> needed = columnsNeeded();
    const bool atRest = !moving();
    // The list must not be empty, or there is no middle entry to read; paintEvent() returns before
    // calling this in that case.
    const size_t middle = size_t(currentSlide());
    // The slide in the middle is decoded first, the others once it shows.
    const bool middleShown = m_held[middle].contains(needed[middle]) || m_unreadable[middle];
    for (size_t i = 0; i < needed.size(); ++i) {
        const Columns& need = needed[i];
        if (need.isEmpty()) {
            // Clearing the running decode makes its late result be ignored. While the row moves,
            // pictures out of view are kept, as they may come back.
            if (atRest) {  // out of view
                m_scaled[i] = QPixmap();
                m_held[i] = Columns{};
                m_decoding[i] = Columns{};
            }
            continue;
        }
        // This runs at every repaint, so without the last test each frame would start the same
        // decode again.
        if ((i != middle && !middleShown) || m_unreadable[i] || m_decoding[i] == need)
            continue;
        // Missing columns are decoded; at rest, so are fewer when more are held.
        if (!m_held[i].contains(need) || (atRest && m_held[i] != need))
            decode(int(i), need);
    }
}

void BannerCarousel::decode(int index, const Columns& columns)
{
    // The newest request for a slide wins: a result whose columns no longer equal this value is
    // dropped.
    m_decoding[size_t(index)] = columns;
    QPointer<BannerCarousel> self(this);
    QtConcurrent::run(&m_decoder, decodeColumns, m_sources.at(index), columns.size, columns.from, columns.to)
        .then(this, [self, index, columns](QImage picture) {
            if (!self || self->m_decoding[size_t(index)] != columns)
                return;  // gone, out of view or resized meanwhile: what it needs now is on its way
            self->m_decoding[size_t(index)] = Columns{};
            if (picture.isNull()) {
                // The mark is not taken back, which keeps each repaint from trying the picture
                // again.
                self->m_unreadable[size_t(index)] = true;  // the slide stays in the card colour
            } else {
                QPixmap pixmap = QPixmap::fromImage(std::move(picture));  // takes the pixels, no copy
                pixmap.setDevicePixelRatio(self->devicePixelRatioF());
                self->m_scaled[size_t(index)] = std::move(pixmap);
                self->m_held[size_t(index)] = columns;
            }
            // Also reached when reading failed, so a bad picture does not stop the row. The
            // waiting target is cleared before the slide starts.
            if (self->m_slideAfterDecoding && self->slideAt(*self->m_slideAfterDecoding) == index)
                self->slideTo(*std::exchange(self->m_slideAfterDecoding, std::nullopt), slideDuration, slideCurve());
            self->update();
        });
}

void BannerCarousel::paintEvent(QPaintEvent*)
{
    if (m_sources.empty())
        return;
    keepPicturesAsNeeded();
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    for (int k = int(std::floor(m_position)) - 2; k <= int(std::ceil(m_position)) + 2; ++k) {
        const double distance = k - m_position;
        if (slideScale(distance) <= 0)
            continue;
        const QRectF box = slideBox(distance);
        if (box.right() < 0 || box.left() > width())
            continue;
        const QPainterPath rounded = CoverPainter::roundedPath(box, Theme::radius::cover, CoverPainter::All);
        const size_t index = size_t(slideAt(k));
        const QPixmap& picture = m_scaled[index];
        const Columns& held = m_held[index];
        if (picture.isNull() || held.share() < 1)
            painter.fillPath(rounded, Theme::color::of(Theme::color::card));
        if (picture.isNull())
            continue;
        // The columns held, where they lie in the slide (stretched while a new size is decoded).
        const double perColumn = box.width() / held.size.width();
        // Measured by the size the picture was decoded for, not the present one. Of 400 columns in
        // a box 320 wide each takes 0.8 points, so columns 0 to 202 cover 161.6.
        const QRectF columns(
            box.left() + held.from * perColumn, box.top(), (held.to - held.from) * perColumn, box.height());
        painter.save();
        painter.setClipPath(rounded);
        painter.drawPixmap(columns, picture, QRectF(QPointF(0, 0), picture.size()));
        painter.restore();
    }
}

void BannerCarousel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_autoPlay->start();
}

void BannerCarousel::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_autoPlay->stop();
}

void BannerCarousel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    // The animation, the timer and a slide waiting for its picture are all cancelled, or they
    // would move the row while the mouse holds it.
    m_slide->stop();
    m_autoPlay->stop();
    m_slideAfterDecoding.reset();
    m_dragging = true;
    update();  // the neighbours are decoded whole while they may move
    m_dragStartX = event->position().x();
    m_dragStartPosition = m_position;
    setCursor(Qt::ClosedHandCursor);
}

void BannerCarousel::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging || slideWidth() <= 0)
        return QWidget::mouseMoveEvent(event);
    // Dragging left raises the position: 100 points on a slide 400 wide add 0.25.
    setPosition(m_dragStartPosition - (event->position().x() - m_dragStartX) / slideWidth());
}

void BannerCarousel::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_dragging)
        return QWidget::mouseReleaseEvent(event);
    m_dragging = false;
    setCursor(Qt::OpenHandCursor);
    // A drag of a fifth of a slide is enough to move on to the neighbour.
    const double moved = m_position - m_dragStartPosition;
    // From 3, a drag to 3.25 still rounds to 3 and is moved on to 4; one to 3.1 settles back. A
    // drag to 3.6 already rounds to 4, so nothing is added.
    double target = std::round(m_position);
    if (std::abs(moved) > 0.2 && target == std::round(m_dragStartPosition))
        target += moved > 0 ? 1 : -1;
    slideTo(target, settleDuration, slideCurve());
    if (isVisible())
        m_autoPlay->start();
}
