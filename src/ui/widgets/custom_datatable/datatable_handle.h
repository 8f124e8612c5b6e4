#pragma once

#include "ui/widgets/custom_datatable/datatable_row.h"

#include <QList>
#include <QPointer>
#include <optional>

class DatatableRows;

// The one way to change a data table's rows after it is made: the screens use it, and
// so does the table itself for the pages it fetches. Positions count the rows as shown
// (after the filter row). A handle whose table is gone does nothing.
// Changing rows through the handle never touches the table's endless-scrolling memory:
// a table that has seen its last page stays there.
class DatatableHandle {
public:
    DatatableHandle() = default;
    explicit DatatableHandle(DatatableRows* rows);

    bool isValid() const { return !m_rows.isNull(); }

    void removeAllRows();
    // Puts the rows in, in order, before the row shown at `position` (0: at the top; the
    // number of shown rows or more: after the last).
    void insertRows(int position, const QList<DatatableRow>& rows);
    // Puts the rows in after every row held, filtered out or not.
    void appendRows(const QList<DatatableRow>& rows);
    // The row shown at `position`, hidden cells included; nothing when there is none.
    std::optional<DatatableRow> rowAt(int position) const;
    // The given rows (as read with rowAt) leave the table; the others close up.
    void removeRows(const QList<DatatableRow>& rows);
    // The screen's own loading indication (a search, a reload), besides the table's.
    void showLoading();
    void hideLoading();
    int rowCount() const;  // rows shown
    int heldRowCount() const;  // rows held, filtered out or not

private:
    int heldRowFor(int shownPosition) const;

    QPointer<DatatableRows> m_rows;
};
