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

// Reads the picture and fills `size` with it, cropping the longer side; runs on a
// worker. The JPEG reader scales while it decodes and reads only the part kept.
QImage decodeToFill(const QString& source, QSize size)
{
    QImageReader reader(source);
    const QSize natural = reader.size();
    if (!natural.isValid())
        return reader.read();
    const QSize expanded = natural.scaled(size, Qt::KeepAspectRatioByExpanding);
    reader.setScaledSize(expanded);
    reader.setScaledClipRect(
        QRect(QPoint((expanded.width() - size.width()) / 2, (expanded.height() - size.height()) / 2), size));
    return reader.read();
}

}  // namespace

BannerCarousel::BannerCarousel(QStringList sources, QWidget* parent)
    : QWidget(parent)
    , m_sources(std::move(sources))
    , m_scaled(size_t(m_sources.size()))
    , m_decoding(size_t(m_sources.size()))
    , m_autoPlay(new QTimer(this))
    , m_slide(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("bannerCarousel"));
    m_decoder.setMaxThreadCount(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::OpenHandCursor);
    m_autoPlay->setInterval(autoPlayInterval);
    connect(m_autoPlay, &QTimer::timeout, this, &BannerCarousel::next);
    connect(m_slide, &QVariantAnimation::valueChanged, this,
        [this](const QVariant& value) { setPosition(value.toDouble()); });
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
    const double linear = std::clamp(1.0 - enlargeStep * std::abs(distance), 0.0, 1.0);
    return enlargeCurve().valueForProgress(linear);
}

int BannerCarousel::currentSlide() const
{
    if (m_sources.empty())
        return 0;
    const int n = count();
    return ((int(std::lround(m_position)) % n) + n) % n;
}

bool BannerCarousel::autoPlaying() const
{
    return m_autoPlay->isActive();
}

void BannerCarousel::holdPictures(bool held)
{
    if (held == m_picturesHeld)
        return;
    m_picturesHeld = held;
    update();
}

void BannerCarousel::next()
{
    const double from = m_slide->state() == QAbstractAnimation::Running ? m_slide->endValue().toDouble() : m_position;
    slideTo(std::round(from) + 1, slideDuration, slideCurve());
}

void BannerCarousel::slideTo(double target, std::chrono::milliseconds duration, const QEasingCurve& curve)
{
    m_slide->stop();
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
    return (QSizeF(slideWidth(), height()) * devicePixelRatioF()).toSize();
}

const QPixmap& BannerCarousel::scaled(int index)
{
    const QPixmap& held = m_scaled[size_t(index)];
    const QSize size = slidePixels();
    if (held.size() == size || size.isEmpty() || m_decoding[size_t(index)] == size)
        return held;
    m_decoding[size_t(index)] = size;
    QPointer<BannerCarousel> self(this);
    QtConcurrent::run(&m_decoder, decodeToFill, m_sources.at(index), size)
        .then(this, [self, index, size](QImage picture) {
            if (!self || self->m_decoding[size_t(index)] != size)
                return;  // gone, or resized again meanwhile: a newer decode is on its way
            self->m_decoding[size_t(index)] = QSize();
            if (picture.isNull())
                return;  // the slide stays in the card colour
            QPixmap pixmap = QPixmap::fromImage(std::move(picture));  // takes the pixels, no copy
            pixmap.setDevicePixelRatio(self->devicePixelRatioF());
            self->m_scaled[size_t(index)] = std::move(pixmap);
            self->update();
        });
    return held;
}

void BannerCarousel::paintEvent(QPaintEvent*)
{
    if (m_sources.empty())
        return;
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const double w = slideWidth();
    const double h = height();
    const double centreLeft = (width() - w) / 2;
    const int first = int(std::floor(m_position)) - 2;
    const int last = int(std::ceil(m_position)) + 2;
    // Unless a hold keeps them waiting, the slide in the middle is decoded first and
    // the others once it shows.
    const int middle = currentSlide();
    const bool neighboursToo = !m_picturesHeld && scaled(middle).size() == slidePixels();
    for (int k = first; k <= last; ++k) {
        const double distance = k - m_position;
        const double scale = slideScale(distance);
        if (scale <= 0)
            continue;
        const QRectF home(centreLeft + distance * w, 0, w, h);
        const int n = count();
        const int index = ((k % n) + n) % n;
        // The neighbours next to the view are decoded ahead of their sliding in.
        if (std::abs(distance) < 2 && neighboursToo)
            scaled(index);
        if (home.right() < 0 || home.left() > width())
            continue;
        const QSizeF size(w * scale, h * scale);
        const QRectF box(home.center() - QPointF(size.width() / 2, size.height() / 2), size);
        const QPainterPath rounded = CoverPainter::roundedPath(box, Theme::radius::cover, CoverPainter::All);
        const QPixmap& picture = neighboursToo ? scaled(index) : m_scaled[size_t(index)];
        if (picture.isNull()) {
            painter.fillPath(rounded, Theme::color::of(Theme::color::card));
            continue;
        }
        painter.save();
        painter.setClipPath(rounded);
        painter.drawPixmap(box, picture, QRectF(QPointF(0, 0), picture.size()));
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
    m_slide->stop();
    m_autoPlay->stop();
    m_dragging = true;
    m_dragStartX = event->position().x();
    m_dragStartPosition = m_position;
    setCursor(Qt::ClosedHandCursor);
}

void BannerCarousel::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging || slideWidth() <= 0)
        return QWidget::mouseMoveEvent(event);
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
    double target = std::round(m_position);
    if (std::abs(moved) > 0.2 && target == std::round(m_dragStartPosition))
        target += moved > 0 ? 1 : -1;
    slideTo(target, settleDuration, slideCurve());
    if (isVisible())
        m_autoPlay->start();
}
