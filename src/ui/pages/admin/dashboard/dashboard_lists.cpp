/*
 * Turns the library's figures into the lists the dashboard shows and puts out. Each builder
 * returns a pair: the rows for the screen, and a source that answers page requests for the CSV
 * file or the printout. For the borrowed and never borrowed titles both hold the same rows, while
 * late lends show the figures' rows but, where possible, fetch the full list for output.
 */
#include "ui/pages/admin/dashboard/dashboard_lists.h"

#include "models/library_stats.h"
#include "models/records.h"
#include "ui/pages/admin/lend/overdue_list.h"
#include "ui/pages/admin/list/admin_list_definition.h"

namespace {

const QString lendsField = QStringLiteral("lends");
const QString addedField = QStringLiteral("added_at");
const QString cardField = QStringLiteral("user_card");
const QString addressField = QStringLiteral("user_address");

QCoro::Task<RowsPage> pageOfRows(QList<DatatableRow> rows)
{
    // Counted before the rows are moved away. Five rows give one page and a total of 5, so a
    // reader of pages stops after the first.
    const int count = int(rows.size());
    co_return RowsPage{.rows = std::move(rows), .totalPages = 1, .totalRecords = count};
}

DatatableColumn titleColumn()
{
    return {.title = QStringLiteral("Title"), .field = AdminField::title, .width = 480};
}

// The value goes under the field the caller names, so one builder serves both the lend counts and
// the added dates. The slug as key lets the screen open the book.
DatatableRow titleRow(const LibraryStats::Title& title, const QString& field, QVariant value)
{
    DatatableRow row{{AdminField::title, title.title}, {field, std::move(value)}};
    row.setKey(title.slug);
    return row;
}

// The page's lends with their reader's card and address added from their records.
QCoro::Task<RowsPage> withCardAndAddress(RowsPageFetch lends, ServiceSettings settings, int number)
{
    // The fetch function is a by-value parameter, so the coroutine's frame keeps it alive while
    // its page is awaited.
    auto asking = lends(std::move(settings), number);
    RowsPage page = co_await std::move(asking);
    for (DatatableRow& row : page.rows) {
        // A row without a lend record, or a lend without a user, gets empty cells, so the two
        // added columns are set on each row.
        const Lend* lend = row.record<Lend>();
        const std::optional<User>& user = lend ? lend->user : std::nullopt;
        row.setCell(cardField, user ? user->card.value_or(QString()) : QString());
        row.setCell(addressField, user ? user->address.value_or(QString()) : QString());
    }
    co_return page;
}

}  // namespace

namespace DashboardLists {

ListSource ofRows(const QString& title, QList<DatatableColumn> columns, QList<DatatableRow> rows)
{
    ListSource source{.title = title, .columns = std::move(columns)};
    // The rows are held by the function itself and returned for whatever settings and page number
    // it is given.
    source.page = [rows = std::move(rows)](ServiceSettings, int) { return pageOfRows(rows); };
    return source;
}

StatsList mostBorrowed(const LibraryStats& stats)
{
    QList<DatatableRow> rows;
    for (const LibraryStats::Title& title : stats.mostBorrowed)
        rows.append(titleRow(title, lendsField, title.lends));
    return {ofRows(QStringLiteral("Most borrowed titles"),
                {titleColumn(),
                    {.title = QStringLiteral("Lends"), .field = lendsField, .type = ColumnType::Number, .width = 100}},
                rows),
        rows};
}

StatsList neverBorrowed(const LibraryStats& stats)
{
    QList<DatatableRow> rows;
    for (const LibraryStats::Title& title : stats.neverBorrowed)
        rows.append(titleRow(title, addedField, title.addedAt));
    return {ofRows(QStringLiteral("Titles never borrowed"),
                {titleColumn(),
                    {.title = QStringLiteral("Added"), .field = addedField, .type = ColumnType::Date, .width = 130}},
                rows),
        rows};
}

// The rows come from the figures, with cells keyed by the same fields as the columns built below,
// so that each column finds its cell. `today` only narrows the fetched list; the days late on
// screen are those the figures gave.
StatsList lateLends(const LibraryStats& stats, const ListSource& everyLend, QDate today)
{
    QList<DatatableRow> rows;
    for (const LibraryStats::LateLend& lend : stats.lateLends) {
        DatatableRow row{{AdminField::id, lend.id}, {AdminField::name, lend.name}, {OverdueField::email, lend.email},
            {cardField, lend.card}, {addressField, lend.address}, {AdminField::title, lend.book.title},
            {AdminField::finishDate, lend.due}, {OverdueField::daysLate, lend.lateDays}};
        row.setKey(lend.id);
        rows.append(std::move(row));
    }

    ListSource late = overdueListOf(everyLend, today);
    late.title = QStringLiteral("Late lends");
    // Finds the e-mail column so that card and address can follow it. With e-mail at index 2 of 8
    // columns, they go in at 3 and 4. If there is none, the search ends at 8, min(9, 8) gives 8,
    // and they go at the end.
    qsizetype email = 0;
    while (email < late.columns.size() && late.columns.at(email).field != OverdueField::email)
        ++email;
    const qsizetype after = std::min(email + 1, late.columns.size());
    late.columns.insert(after, {.title = QStringLiteral("Card"), .field = cardField, .width = 130});
    late.columns.insert(after + 1, {.title = QStringLiteral("Address"), .field = addressField, .width = 300});
    // With no fetch to page through, the rows at hand become the output too, under the same title
    // and columns.
    if (!everyLend.page)
        return {ofRows(late.title, late.columns, rows), rows};
    // The capture copies the overdue fetch before the assignment replaces it, so the new function
    // wraps the old one and fills in the two columns on each page.
    late.page = [overdue = late.page](ServiceSettings settings, int number) {
        return withCardAndAddress(overdue, std::move(settings), number);
    };
    return {late, rows};
}

}  // namespace DashboardLists
