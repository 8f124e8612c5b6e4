/*
 * Translates positions among the shown rows into positions among the held rows and passes each
 * change on to the held rows. Each call checks the guarded pointer first, as the table may already
 * be destroyed.
 */
#include "ui/widgets/custom_datatable/datatable_handle.h"

#include "ui/widgets/custom_datatable/datatable_filter_model.h"
#include "ui/widgets/custom_datatable/datatable_model.h"
#include "ui/widgets/custom_datatable/datatable_rows.h"

DatatableHandle::DatatableHandle(DatatableRows* rows)
    : m_rows(rows)
{
}

// With five rows held and only rows 1 and 3 shown, position 1 gives 3 and position 2 gives 5, the
// end of the held rows. Callers must check m_rows first.
int DatatableHandle::heldRowFor(int shownPosition) const
{
    const DatatableFilterModel& shown = m_rows->shown();
    if (shownPosition < 0)
        return 0;
    if (shownPosition >= shown.rowCount())
        return m_rows->held().rowCount();
    return shown.mapToSource(shown.index(shownPosition, 0)).row();
}

void DatatableHandle::removeAllRows()
{
    if (m_rows)
        m_rows->held().removeAllRows();
}

void DatatableHandle::insertRows(int position, const QList<DatatableRow>& rows)
{
    if (m_rows)
        m_rows->held().insertRowsAt(heldRowFor(position), rows);
}

void DatatableHandle::appendRows(const QList<DatatableRow>& rows)
{
    if (m_rows)
        m_rows->held().insertRowsAt(m_rows->held().rowCount(), rows);
}

std::optional<DatatableRow> DatatableHandle::rowAt(int position) const
{
    // The range is checked here because heldRowFor answers a position past the end with the held
    // row count, which is no row to read.
    if (!m_rows || position < 0 || position >= m_rows->shown().rowCount())
        return std::nullopt;
    return m_rows->held().rowAt(heldRowFor(position));
}

void DatatableHandle::removeRows(const QList<DatatableRow>& rows)
{
    if (m_rows)
        m_rows->held().removeRows(rows);
}

void DatatableHandle::showLoading()
{
    if (m_rows)
        m_rows->setLoadingRequested(true);
}

void DatatableHandle::hideLoading()
{
    if (m_rows)
        m_rows->setLoadingRequested(false);
}

int DatatableHandle::rowCount() const
{
    return m_rows ? m_rows->shown().rowCount() : 0;
}

int DatatableHandle::heldRowCount() const
{
    return m_rows ? m_rows->held().rowCount() : 0;
}
