/*
 * Lays out cells on a 12-segment grid whose spans depend on the window's width. Measuring and
 * placing both go through arrange, so the height reported for a width matches the one used when
 * the cells are placed there. It takes the spans for the current size class, has breakLines group
 * them into lines, then stacks the lines from the top. Changes to the cells call invalidate, so
 * that Qt asks again.
 */
#include "ui/widgets/support/responsive_grid_row.h"

#include <QWidget>
#include <QWidgetItem>
#include <algorithm>

namespace {
constexpr int segmentCount = 12;

int itemHeight(const QLayoutItem* item, int width)
{
    return item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
}
}  // namespace

ResponsiveGridRow::ResponsiveGridRow(QWidget* parent)
    : QLayout(parent)
{
    setContentsMargins(0, 0, 0, 0);
    setSpacing(0);
}

// The layout owns its items, and takeAt hands each one over for deletion. Deleting a QWidgetItem
// leaves its widget alive.
ResponsiveGridRow::~ResponsiveGridRow()
{
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void ResponsiveGridRow::addWidget(QWidget* widget, GridSpan span)
{
    addChildWidget(widget);
    m_cells.append({new QWidgetItem(widget), span});
    invalidate();
}

void ResponsiveGridRow::insertWidget(QWidget* before, QWidget* widget, GridSpan span)
{
    addChildWidget(widget);
    const auto at = std::ranges::find_if(m_cells, [before](const Cell& cell) { return cell.item->widget() == before; });
    m_cells.insert(at, {new QWidgetItem(widget), span});
    invalidate();
}

void ResponsiveGridRow::setCellAlignment(Qt::Alignment alignment)
{
    m_cellAlignment = alignment;
    invalidate();
}

// Spans 6, 6, 4, 9 give the lines {0, 1}, {2}, {3}: 12 + 4 and 4 + 9 both pass 12. A span above 12
// gets a line to itself, and no spans give no lines.
std::vector<std::vector<int>> ResponsiveGridRow::breakLines(const std::vector<int>& spans)
{
    std::vector<std::vector<int>> lines(1);
    int sum = 0;
    for (int i = 0; i < static_cast<int>(spans.size()); ++i) {
        if (sum + spans[i] > segmentCount && !lines.back().empty()) {
            lines.emplace_back();
            sum = 0;
        }
        lines.back().push_back(i);
        sum += spans[i];
    }
    if (lines.back().empty())
        lines.pop_back();
    return lines;
}

void ResponsiveGridRow::addItem(QLayoutItem* item)
{
    m_cells.append({item, GridSpan::all(segmentCount)});
    invalidate();
}

int ResponsiveGridRow::count() const
{
    return static_cast<int>(m_cells.size());
}

QLayoutItem* ResponsiveGridRow::itemAt(int index) const
{
    return index >= 0 && index < m_cells.size() ? m_cells[index].item : nullptr;
}

QLayoutItem* ResponsiveGridRow::takeAt(int index)
{
    if (index < 0 || index >= m_cells.size())
        return nullptr;
    QLayoutItem* item = m_cells.takeAt(index).item;
    invalidate();
    return item;
}

QSize ResponsiveGridRow::sizeHint() const
{
    int width = 0;
    // Each cell asks for a row wide enough that its share covers its hint: 100 pixels at span 3
    // need 400. The widest such demand wins.
    for (const Cell& cell : m_cells)
        width = std::max(
            width, cell.item->sizeHint().width() * segmentCount / std::max(1, cell.span.at(currentSizeClass())));
    const QMargins m = contentsMargins();
    return {width + m.left() + m.right(), heightForWidth(width + m.left() + m.right())};
}

QSize ResponsiveGridRow::minimumSize() const
{
    // Only the margins count, so the cells do not stop the row from being narrowed; they wrap and
    // grow in height instead.
    const QMargins m = contentsMargins();
    return {m.left() + m.right(), m.top() + m.bottom()};
}

int ResponsiveGridRow::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

void ResponsiveGridRow::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

SizeClass ResponsiveGridRow::currentSizeClass() const
{
    const QWidget* owner = parentWidget();
    return sizeClassForWidth(owner ? Responsive(owner).width() : 0);
}

int ResponsiveGridRow::arrange(const QRect& rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    const SizeClass sizeClass = currentSizeClass();
    std::vector<int> spans;
    for (const Cell& cell : m_cells)
        spans.push_back(std::clamp(cell.span.at(sizeClass), 1, segmentCount));

    // Edges come from the running segment total, so rounding neither adds up nor leaves gaps:
    // three cells of span 4 in 100 pixels start at 0, 33 and 66 and are 33, 33 and 34 wide.
    auto xAt = [&](int segments) { return area.x() + area.width() * segments / segmentCount; };
    int y = area.y();
    for (const std::vector<int>& line : breakLines(spans)) {
        // The line's height has to be known before any of its cells is placed, hence two passes.
        int lineHeight = 0;
        for (int segments = 0; int index : line) {
            const int width = xAt(segments + spans[index]) - xAt(segments);
            lineHeight = std::max(lineHeight, itemHeight(m_cells[index].item, width));
            segments += spans[index];
        }
        if (apply) {
            for (int segments = 0; int index : line) {
                QLayoutItem* item = m_cells[index].item;
                const int x = xAt(segments);
                const int width = xAt(segments + spans[index]) - x;
                const int height = m_cellAlignment.testFlag(Qt::AlignTop)
                    ? std::min(lineHeight, itemHeight(item, width))
                    : lineHeight;
                item->setGeometry(QRect(x, y, width, height));
                segments += spans[index];
            }
        }
        y += lineHeight;
    }
    // The margins are added back because Qt expects heightForWidth to cover the whole layout.
    return y - area.y() + contentsMargins().top() + contentsMargins().bottom();
}
