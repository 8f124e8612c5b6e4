/*
 * Paints a scrolling grid of book cards straight onto the viewport and handles pointer and
 * keyboard input for them; the cards are list indices, not widgets. Painting, hit testing and
 * cover requests all go through cardRect, which works from the book count, the width, the header
 * height and the scroll offset. Changes to the books, header, size or loading state lead to
 * relayout, which sets the scroll range before placing the header and progress ring. Covers come
 * from the shared ImageStore, whose change signal repaints the viewport. Hovered, pressed and
 * current cards are indices, with -1 for none.
 */
#include "ui/catalogue/book_grid_view.h"

#include "ui/pictures/cover_painter.h"
#include "ui/theme/theme.h"
#include "ui/widgets/support/circular_progress.h"
#include "ui/widgets/support/tab_order.h"

#include <QAccessible>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextLayout>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace {
// Painting restarts this one-shot delay, so the ring advances at most about 1000 / 33 = 30 times a
// second.
constexpr int ringTickMs = 33;
constexpr int progressDiameter = 36;
constexpr int progressStroke = 4;

// The title in at most two lines, the second cut with an ellipsis.
void drawTitle(QPainter& painter, const QRectF& box, const QString& title)
{
    // The first line breaks where the layout wraps it. The second takes the whole rest of the
    // title, not just what fits, so that the elision has something to cut.
    const QFontMetricsF metrics(painter.font());
    QTextLayout layout(title, painter.font());
    layout.beginLayout();
    QStringList lines;
    for (int n = 0; n < 2; ++n) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // The width must be set before textStart and textLength are read, since it decides how
        // many characters the line takes.
        line.setLineWidth(box.width());
        QString text = title.mid(line.textStart(), n == 1 ? -1 : line.textLength());
        // simplified() turns line breaks in the remaining text into spaces, so it is measured and
        // drawn as a single line.
        if (n == 1)
            text = metrics.elidedText(text.simplified(), Qt::ElideRight, box.width());
        lines.append(text.trimmed());
    }
    layout.endLayout();
    // drawText with a point places the baseline there, so the first line starts one ascent below
    // the top of the box.
    double y = box.top() + metrics.ascent();
    for (const QString& line : lines) {
        painter.drawText(QPointF(box.left(), y), line);
        y += metrics.lineSpacing();
    }
}
}  // namespace

BookGridView::BookGridView(ImageStore& images, QWidget* parent)
    : QAbstractScrollArea(parent)
    , m_images(images)
    , m_loadMore(
          new CircularProgress(progressDiameter, progressStroke, Theme::color::of(Theme::color::accent), viewport()))
    , m_ringTick(new QTimer(this))
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAccessibleName(tr("Books"));
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(scrollStep);
    m_loadMore->hide();
    // Single shot, because paintEvent starts it again only while a painted cover still animates;
    // once none does, the repaints stop by themselves.
    m_ringTick->setSingleShot(true);
    m_ringTick->setInterval(ringTickMs);
    connect(m_ringTick, &QTimer::timeout, viewport(), qOverload<>(&QWidget::update));
    // A repaint is enough when an image changes: paintCard looks up each cover's entry afresh and
    // keeps no copy between paints.
    connect(&m_images, &ImageStore::changed, viewport(), qOverload<>(&QWidget::update));
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        // A range that shrinks under the offset (the progress cell leaving as a page
        // arrives) pulls it to the end without anyone scrolling: that asks for nothing.
        if (!m_settingRange && value == verticalScrollBar()->maximum())
            Q_EMIT scrolledToEnd();
    });
}

GridSpan BookGridView::cardSpan()
{
    // The values are twelfths of a row: cardsPerRow divides 12 by them, so 3 gives four cards, 4
    // gives three and 2 gives six.
    return GridSpan{.xs = 3, .sm = 3, .md = 4, .lg = 3, .xl = 2};
}

void BookGridView::setHeader(QWidget* header)
{
    // The filter must leave the old header before the pointer is replaced. A null header is
    // allowed: headerHeight then returns 0 and the cards start at the top.
    if (m_header)
        m_header->removeEventFilter(this);
    m_header = header;
    if (m_header) {
        m_header->setParent(viewport());
        m_header->installEventFilter(this);
        m_header->show();
        // The header's controls are seen above the cards: Tab reaches them first.
        placeAfterInTabOrder(this, m_header);
    }
    relayout();
}

void BookGridView::setBooks(std::vector<Book> books)
{
    m_books = std::move(books);
    // Both indices refer to the old list. Clearing the pressed one also means that a release after
    // the books change activates nothing.
    m_hovered = m_pressed = -1;
    // With card 7 current and five new books, 7 >= 5 moves it to card 4. An empty list gives -1,
    // which clears the current card.
    if (m_current >= int(m_books.size()))
        setCurrentCard(int(m_books.size()) - 1);
    relayout();
    // The page's reply and its covers' requests leave in the same turn of the
    // event loop, rather than after the next frame is painted.
    if (isVisible())
        requestCoversInView();
}

std::vector<int> BookGridView::cardsInView() const
{
    std::vector<int> cards;
    const QRect view = viewport()->rect();
    const int perRow = cardsPerRow();
    const int rowHeight = cardHeight + 2 * Theme::space::cardGap;
    const int gridTop = headerHeight() - verticalScrollBar()->value();
    // A row still below the view's top gives a negative quotient, hence the clamp to 0. The row
    // range is only a first cut: rows include their gaps, and division rounds toward zero, so each
    // card is still tested against the view below.
    const int firstRow = std::max(0, (view.top() - gridTop) / rowHeight);
    const int lastRow = (view.bottom() - gridTop) / rowHeight;
    for (int row = firstRow; row <= lastRow; ++row)
        for (int column = 0; column < perRow; ++column) {
            const int index = row * perRow + column;
            if (index >= int(m_books.size()))
                return cards;
            if (cardRect(index).intersects(view))
                cards.push_back(index);
        }
    return cards;
}

QSize BookGridView::coverPixels(const QRect& card) const
{
    // Device pixels, so a card 150 wide at a ratio of 2 asks for 300. Requests, the settled check
    // and painting all use this size, so they refer to the same picture.
    return QSize(card.width(), coverHeight) * devicePixelRatioF();
}

void BookGridView::requestCoversInView()
{
    // The returned entry is dropped: the call is made to have the store fetch the cover before the
    // card is painted.
    for (const int index : cardsInView())
        CoverPainter::coverOf(m_images, m_books[size_t(index)].thumbnail, coverPixels(cardRect(index)));
}

bool BookGridView::coversInViewSettled() const
{
    // Only a cover in the Loading phase holds this back. Books without a thumbnail count as
    // settled, and so does an empty grid.
    for (const int index : cardsInView()) {
        const auto& thumbnail = m_books[size_t(index)].thumbnail;
        if (thumbnail && !thumbnail->isEmpty()
            && m_images.peek(QUrl(*thumbnail), coverPixels(cardRect(index))).phase == ImageStore::Phase::Loading)
            return false;
    }
    return true;
}

void BookGridView::setLoadingMore(bool loading)
{
    if (loading == m_loadingMore)
        return;
    m_loadingMore = loading;
    relayout();
}

int BookGridView::cardsPerRow() const
{
    // At least one card per row, since the result is used as a divisor throughout the layout.
    return std::max(1, 12 / cardSpan().at(sizeClassForWidth(Responsive(this).width())));
}

double BookGridView::cellWidth() const
{
    // Kept fractional so that rounding does not add up across a row; cardRect rounds the edges
    // instead.
    return double(cardsWidth()) / cardsPerRow();
}

int BookGridView::cardsWidth() const
{
    // The scroll area shows or hides its bar a turn after the range changes (and laying
    // it out then waits for the display): the covers asked for as a page arrives would
    // otherwise be sized for the width before the bar and asked for again after it.
    const QScrollBar* bar = verticalScrollBar();
    // isVisibleTo ignores whether the grid itself is on screen, so the answer also holds before
    // the first show.
    const bool shown = bar->isVisibleTo(this);
    const bool needed = bar->maximum() > bar->minimum();
    if (shown == needed)
        return viewport()->width();
    // With a bar 12 wide that is needed but not yet shown, a viewport of 1000 gives 988. A bar
    // about to go adds its width instead.
    const int extent = bar->sizeHint().width();
    return viewport()->width() + (shown ? extent : -extent);
}

int BookGridView::headerHeight() const
{
    // isHidden rather than !isVisible: a header that is invisible only because its parent is not
    // shown yet must still take up its height.
    if (!m_header || m_header->isHidden())
        return 0;
    const int width = viewport()->width();
    return m_header->hasHeightForWidth() ? m_header->heightForWidth(width) : m_header->sizeHint().height();
}

int BookGridView::contentHeight() const
{
    // Rounds up: ten books at four per row give (10 + 3) / 4 = 3 rows, and no books give 0.
    const int rows = (int(m_books.size()) + cardsPerRow() - 1) / cardsPerRow();
    return headerHeight() + rows * (cardHeight + 2 * Theme::space::cardGap) + (m_loadingMore ? progressCellHeight : 0);
}

QRect BookGridView::cardRect(int index) const
{
    const int perRow = cardsPerRow();
    const int row = index / perRow;
    const int column = index % perRow;
    const double cell = cellWidth();
    const int top = headerHeight() + row * (cardHeight + 2 * Theme::space::cardGap) - verticalScrollBar()->value();
    const double shift = rowShift(row);
    // Neighbouring cells round the same shared edge, so they neither overlap nor leave a gap.
    // Three cells across 1000 run 0 to 333, 333 to 667 and 667 to 1000. The card gap is then taken
    // off every side. The result is in viewport coordinates, with the scroll offset already
    // subtracted.
    const int left = int(std::lround(shift + column * cell));
    const int right = int(std::lround(shift + (column + 1) * cell));
    return QRect(left, top, right - left, cardHeight + 2 * Theme::space::cardGap)
        .adjusted(Theme::space::cardGap, Theme::space::cardGap, -Theme::space::cardGap, -Theme::space::cardGap);
}

double BookGridView::rowShift(int row) const
{
    // The cells are centred across the row: a last row that is not full starts further in.
    const int perRow = cardsPerRow();
    // Ten books at four per row leave two in row 2, which shifts it by (4 - 2) / 2 = one cell. A
    // full row gets 0, and the clamp covers rows past the end.
    const int inRow = std::clamp(int(m_books.size()) - row * perRow, 0, perRow);
    return inRow == 0 ? 0.0 : (perRow - inRow) * cellWidth() / 2;
}

QRect BookGridView::loadMoreRect() const
{
    if (!m_loadingMore)
        return {};
    const int top = contentHeight() - progressCellHeight - verticalScrollBar()->value();
    return QRect(0, top, viewport()->width(), progressCellHeight);
}

int BookGridView::cardAt(const QPoint& point) const
{
    const int gridTop = headerHeight() - verticalScrollBar()->value();
    if (point.y() < gridTop || m_books.empty())
        return -1;
    const int row = (point.y() - gridTop) / (cardHeight + 2 * Theme::space::cardGap);
    // The clamp keeps the index within its row when the point lies beside a centred last row; the
    // cardRect test below then rejects such points, as it does those in the gaps.
    const int column = std::clamp(int(std::floor((point.x() - rowShift(row)) / cellWidth())), 0, cardsPerRow() - 1);
    const int index = row * cardsPerRow() + column;
    if (index >= int(m_books.size()) || !cardRect(index).contains(point))
        return -1;
    return index;
}

void BookGridView::relayout()
{
    const int viewHeight = viewport()->height();
    verticalScrollBar()->setPageStep(viewHeight);
    // setRange emits valueChanged at once if it has to pull the offset in, so the flag must be up
    // around this call for the handler in the constructor to ignore it.
    m_settingRange = true;
    verticalScrollBar()->setRange(0, std::max(0, contentHeight() - viewHeight));
    m_settingRange = false;
    // Read only after the range is set, which may have clamped it; the header and ring would
    // otherwise be placed for an offset that no longer applies.
    const int offset = verticalScrollBar()->value();
    if (m_header)
        m_header->setGeometry(0, -offset, viewport()->width(), headerHeight());
    if (m_loadingMore) {
        const QRect cell = loadMoreRect();
        m_loadMore->move(cell.center() - QPoint(progressDiameter / 2, progressDiameter / 2));
        m_loadMore->show();
    } else {
        m_loadMore->hide();
    }
    viewport()->update();
}

void BookGridView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // A new width can change the cards per row and the header's height, and with them the content
    // height and scroll range.
    relayout();
}

void BookGridView::scrollContentsBy(int, int)
{
    // The deltas are ignored and positions are taken from the bar's value, so the header and ring
    // cannot drift away from the painted cards.
    const int offset = verticalScrollBar()->value();
    if (m_header)
        m_header->move(0, -offset);
    if (m_loadingMore)
        m_loadMore->move(loadMoreRect().center() - QPoint(progressDiameter / 2, progressDiameter / 2));
    viewport()->update();
}

bool BookGridView::eventFilter(QObject* watched, QEvent* event)
{
    // The filter runs before the header has handled the event, so the relayout waits for the next
    // turn of the event loop, when the header's size hint is up to date. The event itself is still
    // passed on.
    if (watched == m_header
        && (event->type() == QEvent::LayoutRequest || event->type() == QEvent::ShowToParent
            || event->type() == QEvent::HideToParent))
        QTimer::singleShot(0, this, &BookGridView::relayout);
    return QAbstractScrollArea::eventFilter(watched, event);
}

bool BookGridView::viewportEvent(QEvent* event)
{
    // No move event arrives once the pointer is outside, so without this the last card would stay
    // highlighted.
    if (event->type() == QEvent::Leave && m_hovered >= 0) {
        m_hovered = -1;
        viewport()->unsetCursor();
        viewport()->update();
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void BookGridView::mouseMoveEvent(QMouseEvent* event)
{
    const int index = cardAt(event->position().toPoint());
    // Mouse tracking reports every movement; repainting only when the card changes keeps moves
    // within one card cheap.
    if (index != m_hovered) {
        m_hovered = index;
        if (index >= 0)
            viewport()->setCursor(Qt::PointingHandCursor);
        else
            viewport()->unsetCursor();
        viewport()->update();
    }
    QAbstractScrollArea::mouseMoveEvent(event);
}

void BookGridView::mousePressEvent(QMouseEvent* event)
{
    m_pressed = event->button() == Qt::LeftButton ? cardAt(event->position().toPoint()) : -1;
    viewport()->update();
    QAbstractScrollArea::mousePressEvent(event);
}

void BookGridView::mouseReleaseEvent(QMouseEvent* event)
{
    // Cleared before the signal goes out, so a slot that runs inside it finds no card pressed.
    // Releasing on another card or in a gap activates nothing.
    const int pressed = std::exchange(m_pressed, -1);
    viewport()->update();
    if (event->button() == Qt::LeftButton && pressed >= 0 && cardAt(event->position().toPoint()) == pressed)
        Q_EMIT bookActivated(pressed);
    QAbstractScrollArea::mouseReleaseEvent(event);
}

void BookGridView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    const QRect visible = event->rect();
    const int perRow = cardsPerRow();
    const int rowHeight = cardHeight + 2 * Theme::space::cardGap;
    const int gridTop = headerHeight() - verticalScrollBar()->value();
    // The same row arithmetic as cardsInView, but limited to the area being repainted, so a small
    // update paints only the cards it touches.
    const int firstRow = std::max(0, (visible.top() - gridTop) / rowHeight);
    const int lastRow = (visible.bottom() - gridTop) / rowHeight;
    bool animating = false;
    QFont titleFont = font();
    titleFont.setPixelSize(Theme::font::cardTitle);
    painter.setFont(titleFont);
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int column = 0; column < perRow; ++column) {
            const int index = row * perRow + column;
            if (index >= int(m_books.size()))
                break;
            const QRect rect = cardRect(index);
            if (rect.intersects(visible))
                paintCard(painter, index, rect, animating);
        }
    }
    // Started once after all cards are painted: the timeout updates the viewport, which leads back
    // here for the next step.
    if (animating)
        m_ringTick->start();
}

void BookGridView::paintCard(QPainter& painter, int index, const QRect& rect, bool& animating)
{
    const Book& book = m_books[size_t(index)];
    const double radius = Theme::radius::cover;
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath outline = CoverPainter::roundedPath(rect, radius, CoverPainter::All);
    const QRect coverBox(rect.left(), rect.top(), rect.width(), coverHeight);
    // Looked up on every paint, so cards scrolled into view get their covers requested here
    // without a separate step.
    const ImageStore::Entry cover = CoverPainter::coverOf(m_images, book.thumbnail, coverPixels(rect));
    // A picture hides the card's upper part: only the title's part needs filling
    // (an antialiased fill costs by its area).
    const QColor cardColor = Theme::color::of(Theme::color::card);
    if (cover.phase == ImageStore::Phase::Ready)
        painter.fillPath(
            CoverPainter::roundedPath(rect.adjusted(0, coverHeight, 0, 0), radius, CoverPainter::Bottom), cardColor);
    else
        painter.fillPath(outline, cardColor);
    CoverPainter::paint(painter, coverBox, cover, radius, CoverPainter::Top);
    animating = animating || CoverPainter::animates(cover);

    const int pad = Theme::space::coverText;
    // QRect::bottom() is the last row inside the cover, so 1 is added to start below it.
    const QRectF titleBox(rect.left() + pad, coverBox.bottom() + 1 + Theme::space::tiny, rect.width() - 2 * pad,
        rect.bottom() - coverBox.bottom() - Theme::space::tiny);
    painter.setPen(Theme::color::of(Theme::color::text));
    drawTitle(painter, titleBox, book.title.value_or(QString()));

    if (index == m_current && hasFocus()) {
        painter.setPen(QPen(Theme::color::of(Theme::color::accent), Theme::space::hairline));
        painter.drawPath(outline);
    }
    // Painted last so that the tint covers both picture and title. A pressed card is normally
    // hovered too, and the pressed colour wins.
    if (index == m_pressed)
        painter.fillPath(outline, Theme::color::of(Theme::color::cardPressed));
    else if (index == m_hovered)
        painter.fillPath(outline, Theme::color::of(Theme::color::cardHover));
}

void BookGridView::setCurrentCard(int index)
{
    // The index must be -1 or a valid card, as it is used on m_books unchecked.
    m_current = index;
    // The cards are painted, not widgets: the grid carries the current card's title in its
    // name, and a screen reader speaks the change on the focused grid.
    const QString title = index >= 0 ? m_books[size_t(index)].title.value_or(QString()) : QString();
    setAccessibleName(title.isEmpty() ? tr("Books") : tr("Books: %1").arg(title));
    if (index >= 0) {
        const QRect card = cardRect(index);
        QScrollBar* bar = verticalScrollBar();
        // Scrolls no further than needed; a card wholly in view moves nothing. At offset 300 with
        // the card's top at -40, the new offset is 260 less the gap. The bar clamps the value to
        // its range.
        if (card.top() < 0)
            bar->setValue(bar->value() + card.top() - Theme::space::cardGap);
        else if (card.bottom() > viewport()->height())
            bar->setValue(bar->value() + card.bottom() - viewport()->height() + Theme::space::cardGap);
    }
    viewport()->update();
}

void BookGridView::keyPressEvent(QKeyEvent* event)
{
    const int count = int(m_books.size());
    // Without a current card the keys keep their usual scrolling behaviour.
    if (count == 0 || m_current < 0) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    int next = m_current;
    switch (event->key()) {
    case Qt::Key_Left:
        next = m_current - 1;
        break;
    case Qt::Key_Right:
        next = m_current + 1;
        break;
    case Qt::Key_Up:
        next = m_current - cardsPerRow();
        break;
    case Qt::Key_Down:
        next = m_current + cardsPerRow();
        break;
    case Qt::Key_Home:
        next = 0;
        break;
    case Qt::Key_End:
        next = count - 1;
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        Q_EMIT bookActivated(m_current);
        return;
    default:
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    // A step past either end is dropped, not clamped: with ten books at four per row, Down from
    // card 7 would be 11, so the current card stays. Left and Right do cross rows, as from 4 to 3.
    if (next >= 0 && next < count && next != m_current)
        setCurrentCard(next);
}

void BookGridView::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    // Only the first focus picks card 0; coming back later keeps the card the reader had reached.
    if (m_current < 0 && !m_books.empty())
        setCurrentCard(0);
    viewport()->update();
}

void BookGridView::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    // paintCard draws the outline only while the grid has focus, so it takes a repaint to remove
    // it.
    viewport()->update();
}
