#pragma once

#include "print_document.h"
#include "print_items.h"

#include <QStringList>

// A desk receipt on a roll (58 or 80 mm wide, as long as its text) or on A6 pages.
class ReceiptDocument : public PrintDocument {
public:
    enum class Format { roll58, roll80, a6 };
    static QString formatName(Format format);
    static QString formatId(Format format);
    static std::optional<Format> formatFromId(const QString& id);

    ReceiptDocument(Format format, Receipt receipt, QString libraryName);

    QPageSize pageSize() const override;
    int pageCount() const override;
    void paintPage(QPainter& painter, int page, const Paper& paper) const override;

private:
    struct Row {
        QString text;
        bool bold = false;
        bool centred = false;
        bool rule = false;  // a line across instead of text
    };
    // The rows of text laid out for the paper's width, measured with a reference device of the
    // printer's resolution class (line breaks must not depend on the page size they decide).
    QList<Row> layoutRows() const;
    double width() const;
    double margin() const;
    int rowsPerPage() const;

    Format m_format;
    Receipt m_receipt;
    QString m_libraryName;
    QList<Row> m_rows;
};
