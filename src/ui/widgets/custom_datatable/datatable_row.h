#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <initializer_list>
#include <utility>

// One row of a data table: the cell of every column under the column's field key,
// hidden columns included. Rows read back from a table remember which held row they
// are, so a screen can remove exactly that row later even when others moved.
class DatatableRow {
public:
    DatatableRow() = default;
    DatatableRow(std::initializer_list<std::pair<QString, QVariant>> cells);
    explicit DatatableRow(QVariantMap cells)
        : m_cells(std::move(cells))
    {
    }

    QVariant cell(const QString& field) const { return m_cells.value(field); }
    bool hasCell(const QString& field) const { return m_cells.contains(field); }
    void setCell(const QString& field, QVariant value) { m_cells.insert(field, std::move(value)); }
    const QVariantMap& cells() const { return m_cells; }

    // Which held row this is; 0 for a row no table has taken in.
    quint64 identity() const { return m_identity; }

    // Rows are equal when their cells are; identity is not compared.
    bool operator==(const DatatableRow& other) const { return m_cells == other.m_cells; }

private:
    friend class DatatableModel;

    QVariantMap m_cells;
    quint64 m_identity = 0;
};
