#pragma once

#include "ui/widgets/custom_datatable/datatable_column.h"
#include "ui/widgets/custom_datatable/datatable_row.h"

#include <QAbstractTableModel>
#include <QList>
#include <deque>
#include <vector>

// The rows a data table holds, one model column per shown column (a hidden column's
// cells stay in the rows, readable through the grid handle, but are no model column).
// Read-only: the display role gives a cell's text as its column shows it, rawRole the
// cell value itself, keyRole the key of the record the row shows.
class DatatableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int rawRole = Qt::UserRole + 1;
    static constexpr int keyRole = Qt::UserRole + 2;

    explicit DatatableModel(QList<DatatableColumn> columns, QObject* parent = nullptr);

    const QList<DatatableColumn>& columns() const { return m_columns; }
    int columnOf(const QString& field) const;  // -1 when no column has this key
    const DatatableRow& rowAt(int row) const { return m_rows[static_cast<std::size_t>(row)]; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Puts rows in before `position` (clamped to 0..rowCount), giving each its identity.
    void insertRowsAt(int position, const QList<DatatableRow>& rows);
    void removeAllRows();
    // Removes the held rows with these identities; a row without one removes the held
    // rows with equal cells.
    void removeRows(const QList<DatatableRow>& rows);

    // The text a cell shows for a value in a column of this type.
    static QString displayText(ColumnType type, const QVariant& value);

private:
    // Freeing ten thousand rows at once would stall a frame: rows removed all together
    // are freed a slice per turn of the event loop.
    static constexpr std::size_t teardownSlice = 1000;
    void scheduleTeardown();
    void freeDiscardedSlice();

    QList<DatatableColumn> m_columns;
    std::vector<DatatableRow> m_rows;
    std::deque<std::vector<DatatableRow>> m_discarded;
    bool m_teardownScheduled = false;
    quint64 m_nextIdentity = 1;
};
