#pragma once

#include "ui/widgets/custom_datatable/datatable_column.h"

#include <QHash>
#include <QSortFilterProxyModel>

// The filter row's work: keeps the held rows whose shown text contains every column's
// filter text (ignoring case); a cell of row buttons shows its buttons' labels. Filtering only narrows what is held; it
// never asks for rows. A cell of row buttons, which shows no text, tells screen readers its buttons' labels.
class DatatableFilterModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    void setColumnFilter(int column, const QString& text);
    QString columnFilter(int column) const { return m_filters.value(column); }
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    QString buttonLabels(const DatatableColumn& column, int sourceRow) const;

    QHash<int, QString> m_filters;  // column → filter text, empty texts left out
};
