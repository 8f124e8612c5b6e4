/*
 * Paints a row of covers with titles straight onto the viewport, with the horizontal scroll bar's
 * value as the one record of how far the row has moved. The wheel and the drag only set that
 * value; the change triggers a repaint, and itemRect turns the value into positions. A resize sets
 * the scroll range anew. Painting also keeps turning progress rings alive by arming a timer that
 * asks for the next paint.
 */
#include "ui/catalogue/cover_strip.h"

#include "ui/pictures/cover_painter.h"
#include "ui/theme/theme.h"
#include "ui/widgets/support/responsive.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextOption>
#include <QTimer>
#include <QWheelEvent>

namespace {
// The title in at most two lines, the second cut with an ellipsis.
QString twoLines(const QFontMetrics& metrics, const QRect& box, const QString& title)
{
    // Wrapping uses the width of the box, but the height is free to exceed it, which is how a
    // third line shows.
    const auto fits = [&](const QString& text) {
        return metrics.boundingRect(box, Qt::AlignCenter | Qt::TextWordWrap, text).height()
            <= 2 * metrics.lineSpacing();
    };
    if (fits(title))
        return title;
    QString shown = title;
    // The ellipsis is measured along with the text because it can itself push a word onto a third
    // line.
    while (!shown.isEmpty() && !fits(shown + QChar(0x2026)))
        shown.chop(1);
    return shown.trimmed() + QChar(0x2026);
}
}  // namespace

// The titles are sized from the member, not from the argument, which has been moved from by then;
// this needs m_books declared before m_titles.
CoverStrip::CoverStrip(ImageStore& images, std::vector<Book> books, QWidget* parent)
    : QAbstractScrollArea(parent)
    , m_images(images)
    , m_books(std::move(books))
    , m_titles(m_books.size())
    , m_ringTick(new QTimer(this))
{
    setObjectName(QStringLiteral("coverStrip"));
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Room for the scroll bar is reserved from the start, so its appearance does not cut into the
    // row.
    setFixedHeight(rowHeight + horizontalScrollBar()->sizeHint().height());
    viewport()->setAutoFillBackground(false);
    horizontalScrollBar()->setSingleStep(itemWidth / 2);
    // Each firing causes one repaint, and paintEvent arms the timer again only if a cover in the
    // repainted part still animates, so it stops by itself.
    m_ringTick->setSingleShot(true);
    m_ringTick->setInterval(33);
    connect(m_ringTick, &QTimer::timeout, viewport(), qOverload<>(&QWidget::update));
    connect(&m_images, &ImageStore::changed, viewport(), qOverload<>(&QWidget::update));
}

int CoverStrip::spacing() const
{
    return int(Responsive(this).scale(gap));
}

int CoverStrip::contentWidth() const
{
    // Gaps lie only between items: three books with a spacing of 20 take 3 * 170 + 2 * 20 = 550
    // pixels.
    const int n = int(m_books.size());
    return n == 0 ? 0 : n * itemWidth + (n - 1) * spacing();
}

QRect CoverStrip::itemRect(int index) const
{
    return QRect(index * (itemWidth + spacing()) - horizontalScrollBar()->value(), 0, itemWidth, rowHeight);
}

void CoverStrip::relayout()
{
    horizontalScrollBar()->setPageStep(viewport()->width());
    // The greatest offset is what does not fit: 550 pixels of content in a view of 400 give 150.
    // Content that fits gives 0, which hides the bar.
    horizontalScrollBar()->setRange(0, std::max(0, contentWidth() - viewport()->width()));
}

void CoverStrip::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    relayout();
}

void CoverStrip::scrollContentsBy(int, int)
{
    viewport()->update();
}

void CoverStrip::wheelEvent(QWheelEvent* event)
{
    // The wheel moves the row sideways while it can move; at its ends the page scrolls.
    QScrollBar* bar = horizontalScrollBar();
    // Without pixel deltas, a usual wheel notch of 120 becomes 120 / 8 * 3 = 45 pixels.
    const QPoint delta = event->pixelDelta().isNull() ? event->angleDelta() / 8 * 3 : event->pixelDelta();
    const int step = delta.x() != 0 ? delta.x() : delta.y();
    const int target = std::clamp(bar->value() - step, bar->minimum(), bar->maximum());
    // An ignored event travels on to the parent widget, which is what lets the page scroll.
    if (step == 0 || target == bar->value()) {
        event->ignore();
        return;
    }
    bar->setValue(target);
    event->accept();
}

void CoverStrip::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QAbstractScrollArea::mousePressEvent(event);
    m_dragging = true;
    m_dragStartX = int(event->position().x());
    m_dragStartOffset = horizontalScrollBar()->value();
    viewport()->setCursor(Qt::ClosedHandCursor);
}

void CoverStrip::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging)
        return QAbstractScrollArea::mouseMoveEvent(event);
    // The offset is worked out from where the drag began, not from the last move: pressed at x 300
    // with offset 50, a move to 220 gives 50 - (220 - 300) = 130. Pixels lost at an end of the
    // range therefore do not add up.
    horizontalScrollBar()->setValue(m_dragStartOffset - (int(event->position().x()) - m_dragStartX));
}

void CoverStrip::mouseReleaseEvent(QMouseEvent* event)
{
    m_dragging = false;
    viewport()->unsetCursor();
    QAbstractScrollArea::mouseReleaseEvent(event);
}

void CoverStrip::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    QFont titleFont = font();
    titleFont.setPixelSize(Theme::font::cardTitle);
    painter.setFont(titleFont);
    const QFontMetrics metrics(titleFont);
    bool animating = false;
    const double radius = Theme::radius::cover;
    for (int i = 0; i < int(m_books.size()); ++i) {
        const QRect item = itemRect(i);
        if (!item.intersects(event->rect()))
            continue;
        const Book& book = m_books[size_t(i)];
        const QRect coverBox(item.left(), item.top(), itemWidth, coverHeight);
        // The cover is asked for in device pixels: at a ratio of 2, a box of 170 by 200 needs 340
        // by 400.
        const ImageStore::Entry cover
            = CoverPainter::coverOf(m_images, book.thumbnail, coverBox.size() * devicePixelRatioF());
        CoverPainter::paint(painter, coverBox, cover, radius, CoverPainter::Top);
        animating = animating || CoverPainter::animates(cover);

        // QRect's bottom is its last row of pixels, so the title strip starts one below it.
        const QRect strip(item.left(), coverBox.bottom() + 1, itemWidth, titleHeight);
        painter.fillPath(
            CoverPainter::roundedPath(strip, radius, CoverPainter::Bottom), Theme::color::of(Theme::color::card));
        painter.setPen(Theme::color::of(Theme::color::text));
        const QRect textBox
            = strip.adjusted(Theme::space::small, Theme::space::tiny, -Theme::space::small, -Theme::space::tiny);
        // Fitting a title measures text repeatedly, so the result is kept. A resize does not
        // outdate it, as item widths are constant.
        std::optional<QString>& shown = m_titles[size_t(i)];
        if (!shown)
            shown = twoLines(metrics, textBox, book.title.value_or(QString()));
        painter.drawText(textBox, Qt::AlignCenter | Qt::TextWordWrap, *shown);
    }
    if (animating)
        m_ringTick->start();
}
