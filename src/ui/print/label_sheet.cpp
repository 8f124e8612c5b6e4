/*
 * Describes label sheets in millimetres, works out where each label lies, and turns a sheet into a
 * line of text and back. The presets are built by the two small helpers and looked up by id;
 * fromText() prefers a preset and otherwise accepts a custom sheet only if problem() finds nothing
 * wrong. pagesForLabels() counts the pages for a run that may start partway down the first sheet.
 */
#include "label_sheet.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

constexpr double inch = 25.4;

LabelSheet sheet(const char* id, const char* name, QSizeF page, int columns, int rows, QSizeF label)
{
    // The presets are centred on their paper, as the makers lay them out; the gaps come from the
    // pitch the makers publish (already folded into the numbers below).
    LabelSheet s{QString::fromLatin1(id), QString::fromUtf8(name), page, columns, rows, label};
    return s;
}

LabelSheet withSpacing(LabelSheet s, double marginLeft, double marginTop, double gapX, double gapY)
{
    s.marginLeft = marginLeft;
    s.marginTop = marginTop;
    s.gapX = gapX;
    s.gapY = gapY;
    return s;
}

const QSizeF a4{210, 297};
const QSizeF letter{8.5 * inch, 11 * inch};

}  // namespace

QRectF LabelSheet::labelRect(int index) const
{
    // On the 3 × 7 A4 sheet, index 4 is column 1, row 1, so the label starts at 7.25 + 66 = 73.25
    // mm across and 15.15 + 38.1 = 53.25 mm down. The checks for zero avoid a division by zero.
    const int onPage = labelsPerPage() > 0 ? index % labelsPerPage() : 0;
    const int column = columns > 0 ? onPage % columns : 0;
    const int row = columns > 0 ? onPage / columns : 0;
    return {marginLeft + column * (label.width() + gapX), marginTop + row * (label.height() + gapY), label.width(),
        label.height()};
}

QString LabelSheet::problem() const
{
    if (columns < 1 || rows < 1)
        return QStringLiteral("A sheet needs at least one column and one row.");
    if (label.width() <= 0 || label.height() <= 0 || page.width() <= 0 || page.height() <= 0)
        return QStringLiteral("The page and the label need a width and a height.");
    if (marginLeft < 0 || marginTop < 0 || gapX < 0 || gapY < 0)
        return QStringLiteral("Margins and gaps cannot be negative.");
    // There is one gap fewer than there are labels. For the 3 × 7 A4 sheet that makes 7.25 + 190.5
    // + 5 = 202.75 mm, within the 210 mm page.
    const double width = marginLeft + columns * label.width() + (columns - 1) * gapX;
    const double height = marginTop + rows * label.height() + (rows - 1) * gapY;
    constexpr double slack = 0.05;  // rounding of published sizes
    if (width > page.width() + slack)
        return QStringLiteral("The labels are %1 mm wide with the left margin; the page is %2 mm.")
            .arg(width, 0, 'f', 1)
            .arg(page.width(), 0, 'f', 1);
    if (height > page.height() + slack)
        return QStringLiteral("The labels are %1 mm tall with the top margin; the page is %2 mm.")
            .arg(height, 0, 'f', 1)
            .arg(page.height(), 0, 'f', 1);
    return {};
}

QString LabelSheet::toText() const
{
    // fromText() reads these by position, so the order must match there. The name is not written.
    const QList<double> numbers{page.width(), page.height(), double(columns), double(rows), label.width(),
        label.height(), marginLeft, marginTop, gapX, gapY};
    QStringList parts{id};
    for (double n : numbers)
        parts << QString::number(n, 'g', 10);
    return parts.join(QLatin1Char(';'));
}

std::optional<LabelSheet> LabelSheet::fromText(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(';'));
    if (parts.size() != 11)
        return std::nullopt;
    double n[10];
    for (int i = 0; i < 10; ++i) {
        bool ok = false;
        n[i] = parts[i + 1].toDouble(&ok);
        if (!ok || !std::isfinite(n[i]))
            return std::nullopt;
    }
    // A known id wins over the stored numbers, though these must still parse; so a changed preset
    // also reaches sheets saved earlier.
    if (auto known = LabelSheets::preset(parts[0]))
        return known;
    LabelSheet s{parts[0], QStringLiteral("Custom sheet"), {n[0], n[1]}, int(n[2]), int(n[3]), {n[4], n[5]}, n[6], n[7],
        n[8], n[9]};
    if (!s.problem().isEmpty())
        return std::nullopt;
    return s;
}

const QList<LabelSheet>& LabelSheets::labelPresets()
{
    // Saved text refers to these ids: after a renaming, the old text would come back as a custom
    // sheet.
    static const QList<LabelSheet> presets{
        // 3 × 7 on A4, 63.5 × 38.1 mm, 2.5 mm between columns.
        withSpacing(sheet("a4-3x7", "A4, 3 × 7 labels, 63.5 × 38.1 mm", a4, 3, 7, {63.5, 38.1}), 7.25, 15.15, 2.5, 0),
        // 5 × 13 on A4, 38.1 × 21.2 mm, 2.5 mm between columns.
        withSpacing(sheet("a4-5x13", "A4, 5 × 13 labels, 38.1 × 21.2 mm", a4, 5, 13, {38.1, 21.2}), 4.75, 10.7, 2.5, 0),
        // 3 × 10 on US Letter, 2.625 × 1 in, 0.125 in between columns.
        withSpacing(
            sheet("letter-3x10", "US Letter, 3 × 10 labels, 2.625 × 1 in", letter, 3, 10, {2.625 * inch, 1 * inch}),
            0.1875 * inch, 0.5 * inch, 0.125 * inch, 0),
    };
    return presets;
}

const QList<LabelSheet>& LabelSheets::cardPresets()
{
    static const QList<LabelSheet> presets{
        sheet("card", "One card, 85.6 × 54 mm", {85.6, 54}, 1, 1, {85.6, 54}),
        withSpacing(sheet("a4-cards-2x5", "A4, 2 × 5 cards, 85.6 × 54 mm", a4, 2, 5, {85.6, 54}), 19.4, 13.5, 0, 0),
    };
    return presets;
}

std::optional<LabelSheet> LabelSheets::preset(const QString& id)
{
    for (const auto* list : {&labelPresets(), &cardPresets()})
        for (const LabelSheet& s : *list)
            if (s.id == id)
                return s;
    return std::nullopt;
}

int pagesForLabels(const LabelSheet& sheet, int count, int startAt)
{
    if (count <= 0 || sheet.labelsPerPage() <= 0)
        return 0;
    const int skipped = std::clamp(startAt, 1, sheet.labelsPerPage()) - 1;
    // Rounds up: 20 labels from place 4 of a 21-label sheet give (3 + 20 + 20) / 21 = 2 pages.
    return (skipped + count + sheet.labelsPerPage() - 1) / sheet.labelsPerPage();
}
