#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <any>
#include <initializer_list>
#include <memory>
#include <utility>

// One row of a data table: the cell of every column under the column's field key,
// hidden columns included, and optionally the record the row shows and its key (what
// names the record to the service). Screens decide from the record and the key, never
// from a cell's text. Rows read back from a table remember which held row they are,
// so a screen can remove exactly that row later even when others moved.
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

    // The record's key (a slug or an id); invalid when the row names no record.
    const QVariant& key() const { return m_key; }
    void setKey(QVariant key) { m_key = std::move(key); }
    // The record the row was made from, when it is a `Record`; null otherwise.
    template <class Record> const Record* record() const
    {
        return m_record ? std::any_cast<Record>(m_record.get()) : nullptr;
    }
    template <class Record> void setRecord(Record record)
    {
        m_record = std::make_shared<const std::any>(std::move(record));
    }

    // Which held row this is; 0 for a row no table has taken in.
    quint64 identity() const { return m_identity; }

    // Rows are equal when their cells are; identity is not compared.
    bool operator==(const DatatableRow& other) const { return m_cells == other.m_cells; }

private:
    friend class DatatableModel;

    QVariantMap m_cells;
    QVariant m_key;
    std::shared_ptr<const std::any> m_record;  // shared: rows are copied as they are read back
    quint64 m_identity = 0;
};
