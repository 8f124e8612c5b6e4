/*
 * Holds the rows in one vector and answers the view and the filter model from it, looking up each
 * cell by its column's field. Inserting gives every row a number of its own, by which removeRows
 * finds it again later. Changes are announced through the begin and end calls of
 * QAbstractItemModel, with the vector changed between them. Clearing only sets the rows aside, and
 * a timer then frees them in slices.
 */
#include "ui/widgets/custom_datatable/datatable_model.h"

#include "models/date_time.h"

#include <QDate>
#include <QDateTime>
#include <QTimer>
#include <algorithm>

DatatableModel::DatatableModel(QList<DatatableColumn> columns, QObject* parent)
    : QAbstractTableModel(parent)
    , m_columns(std::move(columns))
{
}

// When two columns share a field, the first one wins.
int DatatableModel::columnOf(const QString& field) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].field == field)
            return i;
    return -1;
}

int DatatableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int DatatableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

// Also what the filter compares with, so a filter text matches what is seen. A QDateTime of
// 2024-03-05 23:30 in a Date column gives "2024-03-05"; an absent or null value gives empty text.
QString DatatableModel::displayText(ColumnType type, const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return {};
    if (type == ColumnType::Date) {
        if (value.typeId() == QMetaType::QDate)
            return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
        if (value.typeId() == QMetaType::QDateTime)
            return value.toDateTime().date().toString(QStringLiteral("yyyy-MM-dd"));
        const QString text = value.toString();
        if (const auto parsed = DateTime::parse(text))
            return parsed->date().toString(QStringLiteral("yyyy-MM-dd"));
        return text;  // not a date: shown as it came rather than hidden
    }
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return value.toString();
}

QVariant DatatableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    const DatatableColumn& column = m_columns[index.column()];
    const QVariant value = m_rows[static_cast<std::size_t>(index.row())].cell(column.field);
    switch (role) {
    case Qt::DisplayRole:
        // A button cell has no text of its own: the delegate paints it from the renderer.
        return column.renderer ? QVariant() : QVariant(displayText(column.type, value));
    case rawRole:
        return value;
    case keyRole:
        return m_rows[static_cast<std::size_t>(index.row())].key();
    case Qt::DecorationRole:
        if (column.icon && !column.renderer) {
            const QIcon icon = column.icon(value);
            // A null icon is passed on as no decoration at all.
            return icon.isNull() ? QVariant() : QVariant(icon);
        }
        return {};
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant DatatableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return {};
    if (role == Qt::DisplayRole)
        return m_columns[section].title;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

Qt::ItemFlags DatatableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;  // never editable
}

void DatatableModel::insertRowsAt(int position, const QList<DatatableRow>& rows)
{
    if (rows.isEmpty())
        return;
    // The announced range must be the real one: with 5 rows held, 3 rows put in at 9 go to 5 and
    // are announced as 5 to 7.
    position = std::clamp(position, 0, rowCount());
    beginInsertRows({}, position, position + static_cast<int>(rows.size()) - 1);
    std::vector<DatatableRow> added(rows.begin(), rows.end());
    // The numbers go to the copies, replacing any they came with, and are not used again even
    // after the table is cleared. They start at 1, as removeRows takes 0 for a row without an
    // identity.
    for (DatatableRow& row : added)
        row.m_identity = m_nextIdentity++;
    m_rows.insert(
        m_rows.begin() + position, std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
    endInsertRows();
}

void DatatableModel::removeAllRows()
{
    if (m_rows.empty())
        return;
    // A reset is one signal for the filter model and the view, whatever the count.
    beginResetModel();
    // Moving the vector hands over its storage without touching a single row, so the cost here
    // does not grow with the count.
    m_discarded.push_back(std::move(m_rows));
    m_rows = {};
    endResetModel();
    scheduleTeardown();
}

void DatatableModel::scheduleTeardown()
{
    if (m_teardownScheduled)
        return;
    m_teardownScheduled = true;
    QTimer::singleShot(0, this, &DatatableModel::freeDiscardedSlice);
}

// Clearing the flag first lets the last line schedule the next turn. Batches of 2500 and 300 rows
// take three turns: 1000, 1000, then the last 500 and all 300 within one budget.
void DatatableModel::freeDiscardedSlice()
{
    m_teardownScheduled = false;
    std::size_t budget = teardownSlice;
    while (budget > 0 && !m_discarded.empty()) {
        std::vector<DatatableRow>& batch = m_discarded.front();
        const std::size_t n = std::min(budget, batch.size());
        batch.erase(batch.end() - static_cast<std::ptrdiff_t>(n), batch.end());  // from the back: nothing moves
        budget -= n;
        if (batch.empty())
            m_discarded.pop_front();
    }
    if (!m_discarded.empty())
        scheduleTeardown();
}

void DatatableModel::removeRows(const QList<DatatableRow>& rows)
{
    std::vector<int> doomed;
    for (int i = 0; i < rowCount(); ++i) {
        const DatatableRow& held = m_rows[static_cast<std::size_t>(i)];
        // An identity tells apart rows with equal cells; without one, every held row with equal
        // cells goes. Given rows that match nothing are ignored.
        const bool matches = std::any_of(rows.begin(), rows.end(), [&](const DatatableRow& gone) {
            return gone.identity() != 0 ? gone.identity() == held.identity() : gone.cells() == held.cells();
        });
        if (matches)
            doomed.push_back(i);
    }
    // Remove from the bottom up, one contiguous run at a time.
    for (auto it = doomed.rbegin(); it != doomed.rend();) {
        // Going upwards keeps the positions still to be removed valid. For 2, 3, 4 and 7 the first
        // run is 7 to 7 and the second 2 to 4, each with its own begin and end.
        const int last = *it;
        int first = last;
        for (++it; it != doomed.rend() && *it == first - 1; ++it)
            first = *it;
        beginRemoveRows({}, first, last);
        m_rows.erase(m_rows.begin() + first, m_rows.begin() + last + 1);
        endRemoveRows();
    }
}
