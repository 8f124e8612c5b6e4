/*
 * Decides which held rows are shown and gives button cells a text for screen readers. A changed
 * filter text is stored by column and the rows are tested again; a row stays only if it passes the
 * filter of every column that has one. Button cells have no display text, so both jobs call the
 * column's renderer.
 */
#include "ui/widgets/custom_datatable/datatable_filter_model.h"

#include "ui/widgets/custom_datatable/datatable_model.h"

// `column` must be a column of the table, as filterAcceptsRow indexes with it. Blank text removes
// the entry, so an empty m_filters means that nothing is filtered.
void DatatableFilterModel::setColumnFilter(int column, const QString& text)
{
    const QString trimmed = text.trimmed();
    if (m_filters.value(column) == trimmed)
        return;
    if (trimmed.isEmpty())
        m_filters.remove(column);
    else
        m_filters.insert(column, trimmed);
    invalidateRowsFilter();
}

QVariant DatatableFilterModel::data(const QModelIndex& index, int role) const
{
    const auto* model = qobject_cast<const DatatableModel*>(sourceModel());
    if (role != Qt::AccessibleTextRole || !model || !index.isValid())
        return QSortFilterProxyModel::data(index, role);
    const DatatableColumn& column = model->columns().at(index.column());
    // Rows need mapping because filtering shifts them; columns are not filtered, so their numbers
    // agree.
    const QModelIndex source = mapToSource(index);
    if (!column.renderer || !source.isValid())
        return QSortFilterProxyModel::data(index, role);
    QStringList labels;
    for (const DatatableButton& button : column.renderer(DatatableCellContext{index.row(), model->rowAt(source.row())}))
        labels.append(button.spokenName());
    return labels.join(QStringLiteral(", "));
}

bool DatatableFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    if (m_filters.isEmpty())
        return true;
    const auto* model = qobject_cast<const DatatableModel*>(sourceModel());
    if (!model)
        return true;
    // With "an" on a name column and "01-15" on a date column, a row of "Anna" and 2024-01-15
    // passes both; failing either one hides it.
    for (auto it = m_filters.cbegin(); it != m_filters.cend(); ++it) {
        const QModelIndex index = model->index(sourceRow, it.key(), sourceParent);
        const DatatableColumn& column = model->columns().at(it.key());
        // A cell of row buttons reads as its buttons' labels, as it is seen.
        const QString shown = column.renderer
            ? buttonLabels(column, sourceRow)
            : DatatableModel::displayText(column.type, index.data(DatatableModel::rawRole));
        if (!shown.contains(it.value(), Qt::CaseInsensitive))
            return false;
    }
    return true;
}

// Uses the plain labels, without the note on disabled buttons that spokenName adds. A row under
// test has no shown position yet, so the renderer is told the source row. The caller has already
// checked the source model's type.
QString DatatableFilterModel::buttonLabels(const DatatableColumn& column, int sourceRow) const
{
    const auto* model = qobject_cast<const DatatableModel*>(sourceModel());
    QStringList labels;
    for (const DatatableButton& button : column.renderer(DatatableCellContext{sourceRow, model->rowAt(sourceRow)}))
        labels.append(button.label());
    return labels.join(QStringLiteral(", "));
}
