/*
 * Paints a list as a table on a paged device in two passes. The first lays out every row only to
 * measure it and notes the row each page starts with, which gives the page total before anything
 * is drawn. The second draws page by page from those starts and heights, repeating the headings
 * and column titles. Both passes build their cells with the same font and column widths, and must
 * go on doing so, or the text would no longer match the heights reserved for it.
 */
#include "ui/list_output/list_print_layout.h"

#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Sizes on paper, in millimetres and points.
constexpr double cellPadding = 1.2;
constexpr double headingGap = 3.0;
constexpr double footerHeight = 7.0;
constexpr int headingPoints = 13;
constexpr int textPoints = 9;
constexpr int footerPoints = 8;

// Lays `text` out in lines of at most `width` device pixels: at word boundaries, and
// anywhere in a word longer than the line, so no text runs past its column.
class CellText {
public:
    // The device is given to the layout so that lines are measured at its resolution, the one they
    // are later drawn at.
    CellText(const QString& text, const QFont& font, QPaintDevice* device, double width)
        : m_layout(std::make_unique<QTextLayout>(text, font, device))
    {
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        m_layout->setTextOption(option);
        m_layout->beginLayout();
        double y = 0;
        for (QTextLine line = m_layout->createLine(); line.isValid(); line = m_layout->createLine()) {
            // The width comes before the height is read, because setting it is what decides how
            // much text the line takes.
            line.setLineWidth(width);
            line.setPosition(QPointF(0, y));
            y += line.height();
        }
        m_layout->endLayout();
        m_height = y;
    }

    double height() const { return m_height; }
    void draw(QPainter& painter, QPointF at) const { m_layout->draw(&painter, at); }

private:
    // A QTextLayout cannot be copied or moved; holding it by pointer lets a CellText move into a
    // vector.
    std::unique_ptr<QTextLayout> m_layout;
    double m_height = 0;
};

// Apart from `mm`, these are device pixels from the top left of the printable area, worked out
// once and used for every page.
struct Geometry {
    double mm;  // device pixels in a millimetre
    QRectF area;  // the page's printable area
    QList<double> columnX;  // each column's left edge
    QList<double> columnWidth;
    double padding;
    double bodyTop;
    double bodyBottom;
};

QFont fontOf(int points, bool bold)
{
    QFont font(QStringLiteral("Open Sans"));
    font.setPointSize(points);
    font.setBold(bold);
    return font;
}

}  // namespace

int paintList(QPagedPaintDevice& device, const PrintedList& list, const std::function<bool()>& stop)
{
    QPainter painter;
    // 0 means that painting could not start; after this point the result is at least 1, since
    // `stop` is not asked before the first page.
    if (!painter.begin(&device))
        return 0;
    const QFont headingFont = fontOf(headingPoints, true);
    const QFont titleFont = fontOf(textPoints, true);
    const QFont textFont = fontOf(textPoints, false);
    const QFont footerFont = fontOf(footerPoints, false);

    Geometry g;
    // At 300 dots per inch a millimetre is 300 / 25.4, about 11.8 pixels, so the 1.2 mm padding is
    // about 14.
    g.mm = device.logicalDpiY() / 25.4;
    const QRect paintRect = device.pageLayout().paintRectPixels(device.logicalDpiX());
    g.area = QRectF(0, 0, paintRect.width(), paintRect.height());
    g.padding = cellPadding * g.mm;
    double total = 0;
    // A width below 1 counts as 1 here and in the shares below, so no column vanishes: widths 0
    // and 3 on a 1000 pixel line total 4 and give columns of 250 and 750.
    for (double w : list.widths)
        total += std::max(w, 1.0);
    double x = 0;
    for (qsizetype i = 0; i < list.titles.size(); ++i) {
        const double share = std::max(list.widths.value(i, 1.0), 1.0) / std::max(total, 1.0);
        g.columnX.append(x);
        g.columnWidth.append(g.area.width() * share);
        x += g.area.width() * share;
    }

    const auto cellsOf = [&](const QStringList& texts, const QFont& font) {
        std::vector<CellText> cells;
        cells.reserve(std::size_t(texts.size()));
        // One cell per title, so a cell's index is also its column's: a short row is filled up
        // with empty cells and surplus texts are ignored. The floor of 1 mm keeps the text width
        // positive in a very narrow column.
        for (qsizetype i = 0; i < list.titles.size(); ++i)
            cells.emplace_back(texts.value(i), font, &device, std::max(g.columnWidth.at(i) - 2 * g.padding, g.mm));
        return cells;
    };
    const auto heightOf = [&](const std::vector<CellText>& cells) {
        double h = 0;
        for (const CellText& cell : cells)
            h = std::max(h, cell.height());
        return h + 2 * g.padding;
    };

    // The top of every page: heading and date, what the rows match, the column titles.
    const CellText heading(list.heading, headingFont, &device, g.area.width() * 0.7);
    const CellText date(list.date, textFont, &device, g.area.width() * 0.3);
    const CellText scope(list.scope, textFont, &device, g.area.width());
    const std::vector<CellText> titles = cellsOf(list.titles, titleFont);
    const double titlesTop = heading.height() + (list.scope.isEmpty() ? 0 : scope.height()) + headingGap * g.mm;
    g.bodyTop = titlesTop + heightOf(titles);
    g.bodyBottom = g.area.height() - footerHeight * g.mm;
    // The 10 mm floor keeps the room for rows positive even when the headings take up nearly the
    // whole page.
    const double bodyHeight = std::max(g.bodyBottom - g.bodyTop, 10 * g.mm);

    // First the rows' heights and where each page starts, for "of M".
    std::vector<double> heights;
    heights.reserve(std::size_t(list.rows.size()));
    std::vector<int> pageStarts{0};
    double used = 0;
    for (qsizetype r = 0; r < list.rows.size(); ++r) {
        // Capped at the body's height, so that a row always belongs to a single page.
        const double h = std::min(heightOf(cellsOf(list.rows.at(r), textFont)), bodyHeight);
        // A row that no longer fits starts the next page: with room for 100, rows of 40, 40 and 30
        // reach 110 at the third, so the starts become 0 and 2.
        if (used + h > bodyHeight && used > 0) {
            pageStarts.push_back(int(r));
            used = 0;
        }
        used += h;
        heights.push_back(h);
    }
    const int pages = int(pageStarts.size());

    const QColor ink(Qt::black);
    const QColor rule(160, 160, 160);
    for (int page = 0; page < pages; ++page) {
        if (page > 0) {
            // `page` counts from 0, so here it equals the pages already finished: stopping before
            // the third returns 2. The painter ends itself when it goes out of scope.
            if (stop && stop())
                return page;
            // begin() already opened the first page, so a new one is asked for only from the
            // second on.
            device.newPage();
        }
        painter.setPen(ink);
        heading.draw(painter, {0, 0});
        date.draw(painter, {g.area.width() * 0.7, 0});
        if (!list.scope.isEmpty())
            scope.draw(painter, {0, heading.height()});
        for (std::size_t c = 0; c < titles.size(); ++c)
            titles[c].draw(painter, {g.columnX.at(qsizetype(c)) + g.padding, titlesTop + g.padding});
        painter.setPen(QPen(ink, 0.3 * g.mm));
        painter.drawLine(QPointF(0, g.bodyTop), QPointF(g.area.width(), g.bodyTop));

        const int first = pageStarts[std::size_t(page)];
        const int end = page + 1 < pages ? pageStarts[std::size_t(page) + 1] : int(list.rows.size());
        double y = g.bodyTop;
        for (int r = first; r < end; ++r) {
            // Laid out anew, since the first pass kept only the heights; one row's layouts are
            // held at a time.
            const std::vector<CellText> cells = cellsOf(list.rows.at(r), textFont);
            const double h = heights[std::size_t(r)];
            painter.save();
            // Keeps the text inside the height reserved for the row; restore() lifts the clip
            // before the rule is drawn on its lower edge.
            painter.setClipRect(QRectF(0, y, g.area.width(), h));
            painter.setPen(ink);
            for (std::size_t c = 0; c < cells.size(); ++c)
                cells[c].draw(painter, {g.columnX.at(qsizetype(c)) + g.padding, y + g.padding});
            painter.restore();
            y += h;
            painter.setPen(QPen(rule, 0.1 * g.mm));
            painter.drawLine(QPointF(0, y), QPointF(g.area.width(), y));
        }

        // The last row's rule left the pen grey.
        painter.setPen(ink);
        painter.setFont(footerFont);
        const QRectF foot(0, g.bodyBottom, g.area.width(), footerHeight * g.mm);
        painter.drawText(foot, Qt::AlignLeft | Qt::AlignBottom, list.heading);
        painter.drawText(
            foot, Qt::AlignRight | Qt::AlignBottom, QStringLiteral("Page %1 of %2").arg(page + 1).arg(pages));
    }
    painter.end();
    return pages;
}
