/*
 * Lays a receipt out as a list of rows of equal height, once, in the constructor; page size, page
 * count and painting are then plain arithmetic on that list. Lines are broken at a fixed reference
 * resolution, so the number of pages does not depend on the printer. A roll is a single page as
 * long as its rows, while A6 takes a fixed number of rows on each page. paintPage draws one page's
 * slice of the rows without measuring the layout again.
 */
#include "receipt_document.h"

#include "print_text.h"

#include <QImage>
#include <QLocale>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// The height of every row, ruled ones included; the page length, the rows per page and the
// painting all count on that.
constexpr double lineMm = 4.2;
constexpr double a6Width = 105;
constexpr double a6Height = 148;

QString dayText(const QDate& date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

}  // namespace

QString ReceiptDocument::formatName(Format format)
{
    switch (format) {
    case Format::roll58:
        return QStringLiteral("Receipt roll, 58 mm");
    case Format::roll80:
        return QStringLiteral("Receipt roll, 80 mm");
    case Format::a6:
        return QStringLiteral("A6 page");
    }
    return {};
}

// These ids are saved in the settings, so renaming one makes a saved choice unknown to
// formatFromId.
QString ReceiptDocument::formatId(Format format)
{
    switch (format) {
    case Format::roll58:
        return QStringLiteral("roll58");
    case Format::roll80:
        return QStringLiteral("roll80");
    case Format::a6:
        return QStringLiteral("a6");
    }
    return {};
}

// Searches through formatId, so the two directions cannot disagree; a new format has to be added
// to this list to be found.
std::optional<ReceiptDocument::Format> ReceiptDocument::formatFromId(const QString& id)
{
    for (Format f : {Format::roll58, Format::roll80, Format::a6})
        if (formatId(f) == id)
            return f;
    return std::nullopt;
}

ReceiptDocument::ReceiptDocument(Format format, Receipt receipt, QString libraryName)
    : m_format(format)
    , m_receipt(std::move(receipt))
    , m_libraryName(std::move(libraryName))
{
    // Done in the body because the layout reads the format, the receipt and the library name,
    // which must be set first.
    m_rows = layoutRows();
}

double ReceiptDocument::width() const
{
    switch (m_format) {
    case Format::roll58:
        return 58;
    case Format::roll80:
        return 80;
    case Format::a6:
        return a6Width;
    }
    return a6Width;
}

double ReceiptDocument::margin() const
{
    // Leaves 52 mm for text on the 58 mm roll, 74 mm on the 80 mm roll and 89 mm on A6.
    return m_format == Format::a6 ? 8 : 3;
}

// A roll puts all rows on one page, with at least 1 so that pageCount never divides by zero. A6
// holds (148 - 16) / 4.2 = 31.4, so 31 whole rows.
int ReceiptDocument::rowsPerPage() const
{
    if (m_format != Format::a6)
        return std::max(1, int(m_rows.size()));
    return int((a6Height - 2 * margin()) / lineMm);
}

QPageSize ReceiptDocument::pageSize() const
{
    if (m_format == Format::a6)
        return QPageSize(QPageSize::A6);
    // A roll is cut after the text: the page is as long as the rows.
    return exactPageSize({width(), 2 * margin() + m_rows.size() * lineMm + 8}, formatName(m_format));
}

int ReceiptDocument::pageCount() const
{
    // The division is made in double so that a started page counts: 32 rows on A6 are 32 / 31,
    // rounded up to 2 pages.
    return std::max(1, int(std::ceil(double(m_rows.size()) / rowsPerPage())));
}

QList<ReceiptDocument::Row> ReceiptDocument::layoutRows() const
{
    // Line breaks measured at 1200 dots per inch, the resolution of a PDF and finer than any
    // printer: text that fits there fits on the paper, whatever the printer's own resolution.
    QImage reference(1, 1, QImage::Format_Mono);
    // 1200 dots per inch is 1200 / 0.0254, about 47244 dots per metre; it has to match the units
    // per millimetre given to `paper` below.
    reference.setDotsPerMeterX(47244);
    reference.setDotsPerMeterY(47244);
    QPainter measure(&reference);
    const Paper paper{1200 / 25.4, {}};
    const double textWidth = width() - 2 * margin();
    const QFont plain = PrintText::font(paper, lineMm);
    const QFont bold = PrintText::font(paper, lineMm, true);

    QList<Row> rows;
    // One text may become several rows, and an empty one becomes none, so a missing patron name
    // leaves no gap.
    auto add = [&](const QString& text, bool isBold, bool centred = false) {
        for (const QString& line : PrintText::wrapped(measure, isBold ? bold : plain, text, textWidth, paper))
            rows.append({line, isBold, centred});
    };
    const bool out = m_receipt.kind == Receipt::Kind::checkOut;
    add(m_libraryName, true, true);
    add(out ? QStringLiteral("Check-out receipt") : QStringLiteral("Check-in receipt"), false, true);
    add(dayText(m_receipt.date), false, true);
    // The fourth value marks a ruled row: it has no text and paintPage draws a line across it.
    rows.append({{}, false, false, true});
    add(m_receipt.patronName, true);
    if (!m_receipt.patronCard.isEmpty())
        add(QStringLiteral("Card %1").arg(m_receipt.patronCard), false);
    rows.append({{}, false, false, true});
    for (const Receipt::Line& line : m_receipt.lines) {
        add(line.title, true);
        // A returned item shows no due date even if it has one, and an item without a valid date
        // gets neither row.
        if (line.returned)
            add(QStringLiteral("Returned"), false);
        else if (line.due.isValid())
            add(QStringLiteral("Due %1").arg(dayText(line.due)), false);
        if (!line.barcode.isEmpty())
            add(line.barcode, false);
    }
    rows.append({{}, false, false, true});
    // Five lines of which two are returned give "3 items checked out, 2 items returned".
    const auto returned = std::count_if(
        m_receipt.lines.begin(), m_receipt.lines.end(), [](const Receipt::Line& l) { return l.returned; });
    const auto lent = m_receipt.lines.size() - returned;
    auto items = [](qsizetype n, const char* what) {
        return QStringLiteral("%1 %2 %3")
            .arg(n)
            .arg(n == 1 ? QStringLiteral("item") : QStringLiteral("items"), QLatin1String(what));
    };
    QStringList totals;
    // The second condition keeps the total from being empty: a receipt without lines says "0 items
    // checked out".
    if (lent > 0 || returned == 0)
        totals << items(lent, "checked out");
    if (returned > 0)
        totals << items(returned, "returned");
    add(totals.join(QStringLiteral(", ")), false, true);
    return rows;
}

void ReceiptDocument::paintPage(QPainter& painter, int page, const Paper& paper) const
{
    const int perPage = rowsPerPage();
    const double textWidth = width() - 2 * margin();
    double y = margin();
    const QFont plain = PrintText::font(paper, lineMm);
    const QFont bold = PrintText::font(paper, lineMm, true);
    // With 40 rows on A6, page 0 takes rows 0 to 30 and page 1 takes rows 31 to 39; the minimum
    // stops the last page at the end of the list.
    for (int i = page * perPage; i < std::min<int>(m_rows.size(), (page + 1) * perPage); ++i) {
        const Row& row = m_rows[i];
        const QRectF box{margin(), y, textWidth, lineMm};
        if (row.rule) {
            // The rule's pen is undone afterwards. Its 0.25 mm is converted to device units, so
            // the line is equally thick at any resolution, and paper.point adds the calibration
            // offset as it does for text.
            painter.save();
            painter.setPen(QPen(Qt::black, paper.units(0.25)));
            const double middle = y + lineMm / 2;
            painter.drawLine(paper.point({margin(), middle}), paper.point({margin() + textWidth, middle}));
            painter.restore();
        } else {
            PrintText::drawLine(
                painter, box, row.text, row.bold ? bold : plain, paper, row.centred ? Qt::AlignHCenter : Qt::AlignLeft);
        }
        // Rules take a full row as well, which keeps the painted height in step with rowsPerPage
        // and the roll's length.
        y += lineMm;
    }
}
