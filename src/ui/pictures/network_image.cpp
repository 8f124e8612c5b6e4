/*
 * Ties a widget's layout to a picture that may arrive later from a shared store. A resize or a new
 * height limit recomputes the store key from URL, device pixels and fit, and store changes under
 * other keys are ignored. A ready picture yields an aspect ratio that answers the layout's height
 * queries from then on, while painting requests the entry for the current width and draws it. The
 * store is held by reference, so it must outlive the widget.
 */
#include "ui/pictures/network_image.h"

#include "ui/pictures/cover_painter.h"

#include <QPainter>
#include <QTimer>
#include <cmath>

NetworkImage::NetworkImage(ImageStore& store, Options options, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_options(std::move(options))
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setMinimumHeight(0);
    connect(&m_store, &ImageStore::changed, this, [this](const QString& key) {
        if (key != m_key)
            return;
        learnProportions(entry());
        update();
    });
}

void NetworkImage::learnProportions(const ImageStore::Entry& now)
{
    if (now.phase != ImageStore::Phase::Ready || now.pixmap.isNull() || now.pixmap.width() <= 0)
        return;
    // The proportions give the height at any width, so the layout asking about
    // another width gets the right answer before that size is decoded.
    const double aspect = double(now.pixmap.height()) / now.pixmap.width();
    // Rounding makes the ratio differ slightly between decoded sizes: 600 x 901 gives 1.5017 and
    // 1200 x 1801 gives 1.5008. The tolerance keeps such a difference from starting another layout
    // pass.
    if (std::abs(aspect - m_aspect) > 1e-3) {
        m_aspect = aspect;
        updateGeometry();
    }
}

ImageStore::Fit NetworkImage::fit() const
{
    return m_options.maxHeight > 0 ? ImageStore::Fit::Within : ImageStore::Fit::Width;
}

QSize NetworkImage::pixelSize(int width) const
{
    const double ratio = devicePixelRatioF();
    // Device pixels, rounded down: width 301 at ratio 1.5 asks for 451. Height 0 goes with
    // Fit::Width, where no limit applies.
    return QSize(int(width * ratio), m_options.maxHeight > 0 ? int(m_options.maxHeight * ratio) : 0);
}

ImageStore::Entry NetworkImage::entry() const
{
    return m_store.request(m_options.url, pixelSize(width()), fit());
}

void NetworkImage::setMaxHeight(int height)
{
    height = std::max(0, height);
    if (height == m_options.maxHeight)
        return;
    m_options.maxHeight = height;
    // The limit is part of the key, so without this the change handler would go on matching the
    // old one.
    followKey();
    updateGeometry();
    update();
}

int NetworkImage::placeholderHeight() const
{
    return m_options.maxHeight > 0 ? std::min(m_options.placeholderHeight, m_options.maxHeight)
                                   : m_options.placeholderHeight;
}

int NetworkImage::heightForWidth(int width) const
{
    if (m_aspect <= 0)
        return placeholderHeight();
    const int height = int(std::lround(width * m_aspect));
    // With aspect 1.5, width 300 gives 450, or 400 under a limit of 400.
    return m_options.maxHeight > 0 ? std::min(height, m_options.maxHeight) : height;
}

QSize NetworkImage::sizeHint() const
{
    const int width = this->width() > 0 ? this->width() : 200;
    return QSize(width, heightForWidth(width));
}

QRect NetworkImage::pictureRect() const
{
    const ImageStore::Entry now = m_store.peek(m_options.url, pixelSize(width()), fit());
    if (now.phase != ImageStore::Phase::Ready || now.pixmap.isNull())
        return QRect(0, 0, width(), std::min(height(), placeholderHeight()));
    // Back from device to logical pixels: a 600-pixel-wide pixmap at ratio 2 covers 300, and
    // starts at x = 50 in a 400-wide widget.
    const QSize logical = (QSizeF(now.pixmap.size()) / devicePixelRatioF()).toSize().boundedTo(size());
    return QRect(QPoint((width() - logical.width()) / 2, 0), logical);
}

void NetworkImage::followKey()
{
    const QSize pixels = pixelSize(width());
    m_key = ImageStore::keyOf(m_options.url, pixels, fit());
    // A picture the store already holds (the same book opened again) announces no
    // change: without this its box kept the loading height and the picture was
    // squeezed into it.
    learnProportions(m_store.peek(m_options.url, pixels, fit()));
}

void NetworkImage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    followKey();
}

void NetworkImage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const ImageStore::Entry now = entry();
    CoverPainter::paint(painter, pictureRect(), now, m_options.radius, m_options.corners);
    // Each paint schedules just one more, so the repainting ends once the entry no longer
    // animates.
    if (CoverPainter::animates(now))
        QTimer::singleShot(33, this, qOverload<>(&QWidget::update));
}
