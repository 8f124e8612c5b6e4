#pragma once

#include "ui/widgets/custom_datatable/datatable_row.h"

#include <QList>
#include <QPointer>
#include <optional>

class CustomDatatable;

// What a screen holds to change a data table's rows after it is made. Positions count
// the rows as shown (after the filter row). A handle whose table is gone does nothing.
// Changing rows through the handle never touches the table's endless-scrolling memory:
// a table that has seen its last page stays there.
class DatatableHandle {
public:
    DatatableHandle() = default;
    explicit DatatableHandle(CustomDatatable* table);

    bool isValid() const { return !m_table.isNull(); }

    void removeAllRows();
    // Puts the rows in, in order, before the row shown at `position` (0: at the top; the
    // number of shown rows or more: after the last).
    void insertRows(int position, const QList<DatatableRow>& rows);
    // The row shown at `position`, hidden cells included; nothing when there is none.
    std::optional<DatatableRow> rowAt(int position) const;
    // The given rows (as read with rowAt) leave the table; the others close up.
    void removeRows(const QList<DatatableRow>& rows);
    void showLoading();
    void hideLoading();
    int rowCount() const;  // rows shown

private:
    QPointer<CustomDatatable> m_table;
};
