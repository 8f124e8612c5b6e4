#pragma once

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

// A sheet of sticky labels (or of cards), measured in millimetres from the paper's corner.
// Labels are numbered 0.. across each row, then down, the way people count them on a sheet.
struct LabelSheet {
    QString id;  // preset id, or "custom"
    QString name;  // what the sheet chooser shows
    QSizeF page;  // paper size
    int columns = 1;
    int rows = 1;
    QSizeF label;  // one label
    double marginLeft = 0;
    double marginTop = 0;
    double gapX = 0;  // between two columns
    double gapY = 0;  // between two rows

    int labelsPerPage() const { return columns * rows; }
    // The place of the label at `index` on its page (index counted from 0, modulo a page).
    QRectF labelRect(int index) const;
    // Empty when the labels fit on the page, otherwise what is wrong, for a person.
    QString problem() const;
    bool operator==(const LabelSheet&) const = default;

    // Kept in the settings as one line of text; fromText gives nothing for text it cannot read.
    QString toText() const;
    static std::optional<LabelSheet> fromText(const QString& text);
};

namespace LabelSheets {
// The common label sheets, first the default.
const QList<LabelSheet>& labelPresets();
// Card-sized pages and sheets of cards.
const QList<LabelSheet>& cardPresets();
std::optional<LabelSheet> preset(const QString& id);
}  // namespace LabelSheets

// Pages needed for `count` labels when the first page starts at label `startAt` (1-based).
int pagesForLabels(const LabelSheet& sheet, int count, int startAt);
