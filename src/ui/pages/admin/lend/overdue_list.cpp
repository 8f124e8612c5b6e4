/*
 * Derives the list of late lends from a source that pages lends. It keeps that source's search,
 * picks some of its columns and adds two of its own, whose cells are filled in as each page
 * arrives. A separate test on the row's record then decides which rows stay, and both steps use
 * the same `today`.
 */
#include "ui/pages/admin/lend/overdue_list.h"

#include "core/helper/lend_due.h"
#include "models/records.h"
#include "ui/pages/admin/list/admin_list_definition.h"

namespace {

const QString& emailField = OverdueField::email;
const QString& daysLateField = OverdueField::daysLate;

// The page's rows with the reader's e-mail and the days late added from their records.
QCoro::Task<RowsPage> withContact(RowsPageFetch lends, ServiceSettings settings, int number, QDate today)
{
    auto asking = lends(std::move(settings), number);
    RowsPage page = co_await std::move(asking);
    for (DatatableRow& row : page.rows) {
        const Lend* lend = row.record<Lend>();
        if (!lend)
            continue;
        row.setCell(emailField, lend->user && lend->user->email ? *lend->user->email : QString());
        // Due on the 10th and seen on the 13th gives 3; a finish day still ahead gives 0, not a
        // negative number. Without a readable date the cell is not set.
        if (lend->finishDate)
            if (const auto finish = finishDay(*lend->finishDate))
                row.setCell(daysLateField, qMax<qint64>(0, finish->daysTo(today)));
    }
    co_return page;
}

}  // namespace

ListSource overdueListOf(const ListSource& lends, QDate today)
{
    ListSource overdue{.title = QStringLiteral("Overdue Lends"), .search = lends.search};
    // A field the shown list has no column for still gets one, titled with its own key.
    const auto shown = [&](const QString& field) {
        for (const DatatableColumn& column : lends.columns)
            if (column.field == field)
                return column;
        return DatatableColumn{.title = field, .field = field};
    };
    overdue.columns = {shown(AdminField::id), shown(AdminField::name),
        {.title = QStringLiteral("Email"), .field = emailField, .width = 300}, shown(AdminField::title),
        shown(AdminField::finishDate),
        {.title = QStringLiteral("Days Late"), .field = daysLateField, .type = ColumnType::Number, .width = 110}};
    overdue.page = [fetch = lends.page, today](ServiceSettings settings, int number) {
        return withContact(fetch, std::move(settings), number, today);
    };
    // A row that carries no lend is dropped.
    overdue.keep = [today](const DatatableRow& row) {
        const Lend* lend = row.record<Lend>();
        return lend && lendDue(*lend, today) == LendDue::Late;
    };
    return overdue;
}
