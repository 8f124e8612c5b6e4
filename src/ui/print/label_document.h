#pragma once

#include "label_sheet.h"
#include "print_document.h"
#include "print_items.h"

// Copy labels on a sheet: the library's name, the title, the shelf, the barcode and its text.
// The first page starts at label `startAt` (1-based), to finish a half-used sheet.
class LabelDocument : public PrintDocument {
public:
    LabelDocument(LabelSheet sheet, QList<LabelItem> items, QString libraryName, int startAt = 1);

    QPageSize pageSize() const override;
    int pageCount() const override;
    void paintPage(QPainter& painter, int page, const Paper& paper) const override;

    // Paints one label into `labelMm` (the label's place on the paper).
    static void paintLabel(QPainter& painter, const QRectF& labelMm, const LabelItem& item, const QString& libraryName,
        const Paper& paper);

private:
    LabelSheet m_sheet;
    QList<LabelItem> m_items;
    QString m_libraryName;
    int m_skipped;
};
