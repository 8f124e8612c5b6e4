/*
 * Turns the records of a CSV file into a small editable preview and keeps the column-to-field
 * mapping an import is run with. The constructor guesses the mapping from the header and pads it
 * to the width of the previewed rows; after that it changes only through setField, which keeps
 * each field on at most one column and signals every column it touched. The records do not change
 * after construction, so view row r can stand for record r and the lookup from line to record,
 * built on first use, stays valid.
 */
#include "ui/pages/admin/import/import_mapping_model.h"

#include <QHash>

ImportMappingModel::ImportMappingModel(ImportRows::Kind kind, QList<CsvReader::Record> records, QObject* parent)
    : QAbstractTableModel(parent)
    , m_kind(kind)
    , m_records(std::move(records))
    , m_fields(ImportRows::fields(kind))
{
    m_mapping = ImportRows::guessMapping(kind, header());
    // The header and up to 20 records after it are measured, not the whole file. With a header of
    // 3 fields and a previewed row of 5, the table gets 5 columns.
    for (qsizetype r = 0; r < m_records.size() && r <= previewRows; ++r)
        m_columns = std::max(m_columns, int(m_records.at(r).fields.size()));
    // A column the header does not name (a longer row) maps to nothing.
    while (m_mapping.size() < m_columns)
        m_mapping.append(ImportRows::ignored);
}

QStringList ImportMappingModel::header() const
{
    return m_records.isEmpty() ? QStringList() : m_records.first().fields;
}

void ImportMappingModel::setField(int column, int field)
{
    if (column < 0 || column >= m_mapping.size() || m_mapping.at(column) == field)
        return;
    // The field is taken from its old column before the new one gets it, so two columns do not
    // hold it even while the signals run. Giving column 2 a field that column 0 has signals 0
    // first, then 2. Several columns may be ignored at once, so that value is taken from nobody.
    if (field != ImportRows::ignored) {
        for (int other = 0; other < m_mapping.size(); ++other) {
            if (other != column && m_mapping.at(other) == field) {
                m_mapping[other] = ImportRows::ignored;
                Q_EMIT dataChanged(index(fieldRow, other), index(fieldRow, other));
                Q_EMIT fieldChanged(other);
            }
        }
    }
    m_mapping[column] = field;
    Q_EMIT dataChanged(index(fieldRow, column), index(fieldRow, column));
    Q_EMIT fieldChanged(column);
}

bool ImportMappingModel::mapsAnything() const
{
    return std::any_of(m_mapping.begin(), m_mapping.end(), [](int f) { return f != ImportRows::ignored; });
}

QString ImportMappingModel::fieldLabel(int field) const
{
    return field >= 0 && field < m_fields.size() ? m_fields.at(field).label : tr("(ignore)");
}

QString ImportMappingModel::rowName(int line) const
{
    // The field that names a row: the title of a book, the name (else e-mail) of a reader.
    const QStringList naming = m_kind == ImportRows::Kind::Users ? QStringList{u"name"_qs, u"email"_qs}
                                                                 : QStringList{u"title"_qs, u"isbn"_qs};
    if (m_recordOfLine.isEmpty())
        for (qsizetype r = 1; r < m_records.size(); ++r)
            m_recordOfLine.insert(m_records.at(r).line, r);
    const qsizetype at = m_recordOfLine.value(line, -1);
    if (at < 0)
        return {};
    const CsvReader::Record* it = &m_records.at(at);
    // The keys are the outer loop, so a title in a late column still wins over an ISBN in an early
    // one; a blank value falls through to the next key.
    for (const QString& key : naming) {
        for (int c = 0; c < m_mapping.size() && c < it->fields.size(); ++c) {
            const int f = m_mapping.at(c);
            if (f >= 0 && f < m_fields.size() && m_fields.at(f).key == key && !it->fields.at(c).trimmed().isEmpty())
                return it->fields.at(c).trimmed();
        }
    }
    return {};
}

int ImportMappingModel::rowCount(const QModelIndex& parent) const
{
    // The field row takes the place of the header record: 3 rows give 4 here, 100 rows give 21.
    return parent.isValid() ? 0 : 1 + std::min(rowsInFile(), previewRows);
}

int ImportMappingModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

QVariant ImportMappingModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    if (index.row() == fieldRow) {
        const int field = m_mapping.value(index.column(), ImportRows::ignored);
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return fieldLabel(field);
        if (role == Qt::EditRole)
            return field;
        return {};
    }
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole && role != Qt::AccessibleTextRole)
        return {};
    const QStringList& fields = m_records.at(index.row()).fields;  // row r previews record r (0 is the header)
    return index.column() < fields.size() ? fields.at(index.column()) : QString();
}

QVariant ImportMappingModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
        return {};
    if (orientation == Qt::Horizontal) {
        const QStringList names = header();
        const QString name = section < names.size() ? names.at(section).trimmed() : QString();
        return name.isEmpty() ? tr("Column %1").arg(section + 1) : name;
    }
    if (section == fieldRow)
        return tr("Field");
    return section < m_records.size() ? tr("Line %1").arg(m_records.at(section).line) : QVariant();
}
