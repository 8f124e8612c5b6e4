#pragma once

#include <QHash>
#include <QSortFilterProxyModel>

// The filter row's work: keeps the held rows whose shown text contains every column's
// filter text (ignoring case). Filtering only narrows what is held; it never asks for rows.
class DatatableFilterModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    void setColumnFilter(int column, const QString& text);
    QString columnFilter(int column) const { return m_filters.value(column); }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    QHash<int, QString> m_filters;  // column → filter text, empty texts left out
};
