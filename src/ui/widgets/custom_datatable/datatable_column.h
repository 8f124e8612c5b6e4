#pragma once

#include "ui/widgets/custom_datatable/datatable_button.h"
#include "ui/widgets/custom_datatable/datatable_row.h"

#include <QIcon>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// How a column shows and filters its cells.
enum class ColumnType {
    Number,
    Text,  // an absent cell shows as empty text
    Date,  // shown as "yyyy-MM-dd" whatever date or date-time text the cell holds
    Select,  // one of the column's option texts
};

// What a renderer is told about the cell it draws.
struct DatatableCellContext {
    int rowPosition = -1;  // the row's position as shown (after filtering)
    DatatableRow row;
};

// Draws a cell from its row as row buttons (the action columns).
using DatatableRenderer = std::function<QList<DatatableButton>(const DatatableCellContext&)>;

// A column as a screen describes it.
struct DatatableColumn {
    static constexpr int defaultWidth = 200;
    static constexpr int minimumWidth = 80;

    QString title;
    QString field;  // the key under which every row holds this column's cell
    ColumnType type = ColumnType::Text;
    QStringList options = {};  // Select columns only
    int width = defaultWidth;  // never less than minimumWidth
    bool hidden = false;  // not shown, but its cells stay in the rows
    bool sortable = false;
    DatatableRenderer renderer = {};
    // An icon before a cell's text, chosen from the cell's value (a mark's picture);
    // the text stays what is read and filtered.
    std::function<QIcon(const QVariant& cell)> icon = {};

    int effectiveWidth() const { return width < minimumWidth ? minimumWidth : width; }
};
