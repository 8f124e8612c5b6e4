/*
 * Builds a row from field and value pairs; a repeated field keeps its last value.
 */
#include "ui/widgets/custom_datatable/datatable_row.h"

DatatableRow::DatatableRow(std::initializer_list<std::pair<QString, QVariant>> cells)
{
    for (const auto& [field, value] : cells)
        m_cells.insert(field, value);
}
