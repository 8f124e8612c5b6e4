#pragma once

#include "ui/list_output/list_source.h"

#include <QDate>

struct LibraryStats;

// The dashboard's three lists, each with the columns the screen shows and the CSV file
// and the printed list take.
namespace DashboardLists {

struct StatsList {
    // What is put out: the title, the columns and how to ask for the rows.
    ListSource source;
    // The rows the figures gave, as the screen shows them; each row's key is its
    // record's (a book's slug, a lend's id).
    QList<DatatableRow> rows;
};

// A list of the rows at hand, put out as they are (one page, nothing more to ask).
ListSource ofRows(const QString& title, QList<DatatableColumn> columns, QList<DatatableRow> rows);

// The titles most borrowed and those never borrowed: put out as the figures gave them.
StatsList mostBorrowed(const LibraryStats& stats);
StatsList neverBorrowed(const LibraryStats& stats);

// The late lends the figures gave (their first rows, the longest late first), with the
// reader's card and address beside their e-mail. Put out is every late lend: the lends
// list whole (`everyLend`: its columns and its every-row fetch) narrowed to the late
// ones as the overdue list is. Without `everyLend.page`, what the figures gave.
StatsList lateLends(const LibraryStats& stats, const ListSource& everyLend, QDate today);

}  // namespace DashboardLists
