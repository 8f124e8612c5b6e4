#include "ui/widgets/custom_datatable/datatable_handle.h"

#include "ui/widgets/custom_datatable/custom_datatable.h"

DatatableHandle::DatatableHandle(CustomDatatable* table)
    : m_table(table)
{
}

void DatatableHandle::removeAllRows()
{
    if (m_table)
        m_table->removeAllRows();
}

void DatatableHandle::insertRows(int position, const QList<DatatableRow>& rows)
{
    if (m_table)
        m_table->insertRows(position, rows);
}

std::optional<DatatableRow> DatatableHandle::rowAt(int position) const
{
    return m_table ? m_table->rowAt(position) : std::nullopt;
}

void DatatableHandle::removeRows(const QList<DatatableRow>& rows)
{
    if (m_table)
        m_table->removeRows(rows);
}

void DatatableHandle::showLoading()
{
    if (m_table)
        m_table->setLoadingShown(true);
}

void DatatableHandle::hideLoading()
{
    if (m_table)
        m_table->setLoadingShown(false);
}

int DatatableHandle::rowCount() const
{
    return m_table ? m_table->rowCount() : 0;
}
