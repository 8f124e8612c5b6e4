#pragma once

#include "core/csv/csv_reader.h"
#include "core/csv/import_rows.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>

// The file as the import window previews it: one column per column of the file, headed
// by the file's header; row 0 is the field each column goes to (the window puts a
// combo there), the rows after it the file's first records, headed by the line they
// start on. The mapping starts as ImportRows guesses it from the header and is what
// the batches are made with.
class ImportMappingModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int fieldRow = 0;
    static constexpr int previewRows = 20;

    ImportMappingModel(ImportRows::Kind kind, QList<CsvReader::Record> records, QObject* parent = nullptr);

    ImportRows::Kind kind() const { return m_kind; }
    const QList<CsvReader::Record>& records() const { return m_records; }
    QStringList header() const;
    const QList<int>& mapping() const { return m_mapping; }
    // The field a column goes to (an index of ImportRows::fields, or ImportRows::ignored).
    // A field already given to another column is taken from it: a field has one column.
    void setField(int column, int field);
    // The records after the header.
    int rowsInFile() const { return std::max(0, int(m_records.size()) - 1); }
    // Whether the rows would carry anything: some column goes to a field.
    bool mapsAnything() const;
    // The text of the field a column goes to ("(ignore)" for none).
    QString fieldLabel(int field) const;
    // What names row `line` to a person: its title or name, as the file has it.
    QString rowName(int line) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

Q_SIGNALS:
    // A column's field changed (also when it was taken by another column).
    void fieldChanged(int column);

private:
    ImportRows::Kind m_kind;
    QList<CsvReader::Record> m_records;
    QList<ImportRows::Field> m_fields;
    QList<int> m_mapping;
    int m_columns = 0;
    // Where each line's record is, made on the first rowName: a report names every row.
    mutable QHash<int, qsizetype> m_recordOfLine;
};
