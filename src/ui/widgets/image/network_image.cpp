/*
 * Shows a picture from a shared image store at the width the layout gives it and takes its height
 * from the loaded pixmap. Painting goes through the store's request, while questions about height
 * go through peek. When the store reports a change for the key computed at the last resize, the
 * widget asks for a new layout if its height differs, then repaints.
 */
#include "ui/widgets/image/network_image.h"

#include "ui/widgets/image/cover_painter.h"

#include <QPainter>
#include <QTimer>

NetworkImage::NetworkImage(ImageStore& store, Options options, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_options(std::move(options))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setMinimumHeight(0);
    connect(&m_store, &ImageStore::changed, this, [this](const QString& key) {
        if (key != m_key)
            return;
        const int height = heightForWidth(width());
        if (height != m_readyHeight) {
            m_readyHeight = height;
            updateGeometry();
        }
        update();
    });
}

QSize NetworkImage::pixelSize(int width) const
{
    // Device pixels, cut to a whole number: 333 at a ratio of 1.5 gives 499. The height stays 0
    // because the picture is fitted by width.
    return QSize(int(width * devicePixelRatioF()), 0);
}

ImageStore::Entry NetworkImage::entry() const
{
    return m_store.request(m_options.url, pixelSize(width()), ImageStore::Fit::Width);
}

int NetworkImage::heightForWidth(int width) const
{
    const ImageStore::Entry now = m_store.peek(m_options.url, pixelSize(width), ImageStore::Fit::Width);
    if (now.phase == ImageStore::Phase::Ready && !now.pixmap.isNull())
        return int(std::lround(now.pixmap.height() / devicePixelRatioF()));
    return m_options.placeholderHeight;
}

QSize NetworkImage::sizeHint() const
{
    return QSize(width() > 0 ? width() : 200, heightForWidth(width() > 0 ? width() : 200));
}

void NetworkImage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Must use the same url, size and fit as entry(), or the changed handler would ignore the
    // picture being painted.
    m_key = ImageStore::keyOf(m_options.url, pixelSize(width()), ImageStore::Fit::Width);
    updateGeometry();
}

void NetworkImage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const ImageStore::Entry now = entry();
    QRectF box = rect();
    if (now.phase != ImageStore::Phase::Ready)
        box.setHeight(std::min<double>(height(), m_options.placeholderHeight));
    CoverPainter::paint(painter, box, now, m_options.radius, m_options.corners);
    // Each paint schedules at most one more, so the repainting ends by itself once the entry no
    // longer animates.
    if (CoverPainter::animates(now))
        QTimer::singleShot(33, this, qOverload<>(&QWidget::update));
}
