/*
 * Captures a list as its table shows it and applies that view to rows. takeShownColumns reads the
 * visible columns and filter texts from the widgets into a ListSource; accepts then tests rows and
 * scopeText describes the conditions from that copy alone, without the table.
 */
#include "ui/list_output/list_source.h"

#include "ui/widgets/custom_datatable/custom_datatable.h"
#include "ui/widgets/custom_datatable/datatable_header.h"
#include "ui/widgets/custom_datatable/datatable_model.h"

#include <QLineEdit>
#include <QTableView>

QString ListSource::scopeText() const
{
    QStringList parts;
    if (!search.isEmpty())
        parts.append(QStringLiteral("Search: \u201C%1\u201D").arg(search));
    // Going by `columns` puts the filters in the order shown, as in "Title: her · Author: smith".
    for (const DatatableColumn& column : columns)
        if (const QString text = filters.value(column.field); !text.isEmpty())
            parts.append(QStringLiteral("%1: %2").arg(column.title, text));
    return parts.join(QStringLiteral(" \u00B7 "));
}

QString ListSource::shownText(const DatatableColumn& column, const DatatableRow& row)
{
    return DatatableModel::displayText(column.type, row.cell(column.field));
}

bool ListSource::accepts(const DatatableRow& row) const
{
    for (const DatatableColumn& column : columns) {
        const QString text = filters.value(column.field);
        // Every filter must match, and it is compared with the displayed text, not the raw cell
        // value: "lon" finds "London".
        if (!text.isEmpty() && !shownText(column, row).contains(text, Qt::CaseInsensitive))
            return false;
    }
    // An unset `keep` lets every row through that passed the filters.
    return !keep || keep(row);
}

void takeShownColumns(const CustomDatatable& table, ListSource& source)
{
    // One model column per column that is not hidden, in the columns' order.
    QList<DatatableColumn> modelColumns;
    for (const DatatableColumn& column : table.columns())
        if (!column.hidden)
            modelColumns.append(column);
    const QHeaderView* header = table.view()->horizontalHeader();
    source.columns.clear();
    source.filters.clear();
    for (int visual = 0; visual < header->count(); ++visual) {
        // The header gives model positions, which skip hidden columns: with A, hidden B and C,
        // position 1 is C. If C was dragged to the front, visual 0 gives 1 and C comes first.
        const int at = header->logicalIndex(visual);
        // Columns with their own renderer are left out, and their filter with them.
        if (at < 0 || at >= modelColumns.size() || header->isSectionHidden(at) || modelColumns.at(at).renderer)
            continue;
        const DatatableColumn& column = modelColumns.at(at);
        source.columns.append(column);
        if (const QLineEdit* filter = table.header()->filterEditor(at))
            if (const QString text = filter->text().trimmed(); !text.isEmpty())
                source.filters.insert(column.field, text);
    }
}
