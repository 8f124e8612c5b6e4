#pragma once

#include "core/service/service_settings.h"
#include "ui/widgets/custom_datatable/datatable_column.h"
#include "ui/widgets/custom_datatable/datatable_row.h"

#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QString>
#include <functional>

// One page of every row a list matches, as the service paged it.
struct RowsPage {
    QList<DatatableRow> rows;
    int totalPages = 1;
    int totalRecords = 0;
};

// Page `page` (from 1) of the rows a list matches, with the service's largest pages.
using RowsPageFetch = std::function<QCoro::Task<RowsPage>(ServiceSettings, int page)>;

// A table as it is shown, for putting it out whole (a CSV file, a printed list): what it
// is, what it matches and how to ask the service for every matching row, not only the
// rows it has loaded.
struct ListSource {
    QString title;  // "Books Data", "Lend List"
    QString search;  // the words the table's rows match; empty for the whole list
    QList<DatatableColumn> columns;  // the columns shown, in the order shown
    // The filter row's texts (field key → text): held rows are narrowed by them, and so
    // are the rows put out.
    QMap<QString, QString> filters;
    RowsPageFetch page;
    // Rows the list keeps of what the service sends (the late lends of every lend);
    // empty keeps every row.
    std::function<bool(const DatatableRow&)> keep = {};

    // "Search: “dune” · Returned: No", or empty for the whole list.
    QString scopeText() const;
    // Whether a row belongs to what is put out (the filters and `keep`).
    bool accepts(const DatatableRow& row) const;
    // The cell of a row as its column shows it.
    static QString shownText(const DatatableColumn& column, const DatatableRow& row);
};

class CustomDatatable;
// The columns a table shows (no hidden one, no column of row buttons) in their order on
// screen, and its filter row's texts.
void takeShownColumns(const CustomDatatable& table, ListSource& source);
