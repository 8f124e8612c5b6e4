/*
 * Lays out cards page by page on a label sheet and paints each one in millimetres, which Paper
 * turns into device units. pageCount() and paintPage() both count by the sheet's labelsPerPage(),
 * so they agree on which card falls on which page. A card without a valid barcode still gets its
 * texts.
 */
#include "card_document.h"

#include "barcode.h"
#include "print_text.h"

#include <QPainter>

CardDocument::CardDocument(LabelSheet sheet, QList<CardItem> cards, QString libraryName)
    : m_sheet(std::move(sheet))
    , m_cards(std::move(cards))
    , m_libraryName(std::move(libraryName))
{
}

QPageSize CardDocument::pageSize() const
{
    return exactPageSize(m_sheet.page, m_sheet.name);
}

int CardDocument::pageCount() const
{
    // The 1 starts at the sheet's first place, with none skipped.
    return pagesForLabels(m_sheet, int(m_cards.size()), 1);
}

void CardDocument::paintPage(QPainter& painter, int page, const Paper& paper) const
{
    const int perPage = m_sheet.labelsPerPage();
    for (int place = 0; place < perPage; ++place) {
        const int card = page * perPage + place;
        // The last page may be partly filled: with 12 cards on a 10-card sheet, page 1 stops at
        // place 2.
        if (card >= m_cards.size())
            break;
        paintCard(painter, m_sheet.labelRect(place), m_cards[card], paper);
    }
}

void CardDocument::paintCard(QPainter& painter, const QRectF& cardMm, const CardItem& card, const Paper& paper) const
{
    if (m_sheet.labelsPerPage() > 1) {
        // A faint outline to cut along; a card printer's own card page needs none.
        painter.save();
        painter.setPen(QPen(Qt::lightGray, paper.units(0.2)));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(paper.rect(cardMm.adjusted(0.3, 0.3, -0.3, -0.3)), paper.units(3), paper.units(3));
        painter.restore();
    }
    const QRectF inner = cardMm.adjusted(5, 4, -5, -4);
    PrintText::drawLine(
        painter, {inner.left(), inner.top(), inner.width(), 5}, m_libraryName, PrintText::font(paper, 5, true), paper);
    PrintText::drawLine(painter, {inner.left(), inner.top() + 5.5, inner.width(), 3}, QStringLiteral("Library card"),
        PrintText::font(paper, 3), paper);
    PrintText::drawLine(painter, {inner.left(), inner.top() + 11, inner.width(), 5.5}, card.name,
        PrintText::font(paper, 5.5, true), paper);
    // On a 54 mm card at the top of the page, inner runs from 4 to 50 mm, the number starts at
    // 46.5 mm and the bars fill 22.5 to 46 mm.
    const double textTop = inner.bottom() - 3.5;
    const Code128 code = Code128::encode(card.card);
    if (code.isValid()) {
        const double width = std::min(inner.width(), code.modules * 0.5);
        code.paint(painter,
            paper.rect(
                {inner.center().x() - width / 2, inner.top() + 18.5, width, textTop - 0.5 - (inner.top() + 18.5)}));
    }
    PrintText::drawLine(painter, {inner.left(), textTop, inner.width(), 3.5}, card.card, PrintText::font(paper, 3.5),
        paper, Qt::AlignHCenter);
}
