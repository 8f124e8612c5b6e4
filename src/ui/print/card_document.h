#pragma once

#include "label_sheet.h"
#include "print_document.h"
#include "print_items.h"

// Patron cards, one per card place of the sheet (a single card page or a sheet of cards): the
// library's name, the patron's name, and the card number as a barcode with its text.
class CardDocument : public PrintDocument {
public:
    CardDocument(LabelSheet sheet, QList<CardItem> cards, QString libraryName);

    QPageSize pageSize() const override;
    int pageCount() const override;
    void paintPage(QPainter& painter, int page, const Paper& paper) const override;

private:
    void paintCard(QPainter& painter, const QRectF& cardMm, const CardItem& card, const Paper& paper) const;

    LabelSheet m_sheet;
    QList<CardItem> m_cards;
    QString m_libraryName;
};
