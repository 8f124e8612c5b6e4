/*
 * Paints copy labels on a sheet whose first places may already be used. The constructor turns
 * startAt into a count of skipped places, and pageCount() and paintPage() both shift by it, so
 * they must keep using the same value. Each label is laid out downwards from the top, with the
 * barcode taking the height left above its text.
 */
#include "label_document.h"

#include "barcode.h"
#include "print_text.h"

#include <QPainter>

#include <algorithm>

// m_skipped reads m_sheet, not the moved-from parameter, so m_sheet must stay declared before it.
// The inner max keeps clamp's bounds in order for a sheet without labels.
LabelDocument::LabelDocument(LabelSheet sheet, QList<LabelItem> items, QString libraryName, int startAt)
    : m_sheet(std::move(sheet))
    , m_items(std::move(items))
    , m_libraryName(std::move(libraryName))
    , m_skipped(std::clamp(startAt, 1, std::max(1, m_sheet.labelsPerPage())) - 1)
{
}

QPageSize LabelDocument::pageSize() const
{
    return exactPageSize(m_sheet.page, m_sheet.name);
}

int LabelDocument::pageCount() const
{
    return pagesForLabels(m_sheet, int(m_items.size()), m_skipped + 1);
}

void LabelDocument::paintPage(QPainter& painter, int page, const Paper& paper) const
{
    const int perPage = m_sheet.labelsPerPage();
    for (int place = 0; place < perPage; ++place) {
        // With 21 places and startAt 4, page 0 puts item 0 at place 3 and page 1 begins with item
        // 18.
        const int item = page * perPage + place - m_skipped;
        if (item < 0)
            continue;
        if (item >= m_items.size())
            break;
        paintLabel(painter, m_sheet.labelRect(place), m_items[item], m_libraryName, paper);
    }
}

void LabelDocument::paintLabel(
    QPainter& painter, const QRectF& labelMm, const LabelItem& item, const QString& libraryName, const Paper& paper)
{
    // Sizes follow the label's height, so one layout serves a 21 mm and a 38 mm label alike.
    const double pad = std::clamp(labelMm.height() * 0.07, 1.2, 3.0);
    const QRectF inner = labelMm.adjusted(pad, pad, -pad, -pad);
    const double line = std::clamp(labelMm.height() * 0.1, 1.9, 3.6);
    double y = inner.top();
    auto textLine = [&](const QString& text, bool bold) {
        PrintText::drawLine(painter, {inner.left(), y, inner.width(), line}, text, PrintText::font(paper, line, bold),
            paper, Qt::AlignHCenter);
        y += line;
    };
    textLine(libraryName, false);
    textLine(item.title, true);
    if (!item.shelf.isEmpty())
        textLine(item.shelf, false);

    // A 38.1 mm label with a shelf has 3.6 mm lines and about 17.1 mm left for the bars.
    const double barsHeight = inner.bottom() - line * 1.15 - y - line * 0.2;
    const Code128 code = Code128::encode(item.barcode);
    if (code.isValid() && barsHeight > 0) {
        // Modules of at most 0.5 mm: wider bars only make short codes harder to hold under a scanner.
        const double width = std::min(inner.width(), code.modules * 0.5);
        const QRectF bars{inner.center().x() - width / 2, y + line * 0.2, width, barsHeight};
        code.paint(painter, paper.rect(bars));
    }
    PrintText::drawLine(painter, {inner.left(), inner.bottom() - line, inner.width(), line}, item.barcode,
        PrintText::font(paper, line), paper, Qt::AlignHCenter);
}
