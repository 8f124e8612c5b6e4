/*
 * Holds the outcome of each row of an import run and words it for a table view. The rows, the
 * dry-run flag and the names are replaced together in setRows, inside a model reset, so the view
 * does not see rows of one run with words or names of another. The static text methods depend only
 * on their arguments.
 */
#include "ui/pages/admin/import/import_report_model.h"

ImportReportModel::ImportReportModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

void ImportReportModel::setRows(std::vector<ImportRowOutcome> rows, bool dryRun, std::function<QString(int)> nameOf)
{
    beginResetModel();
    m_rows = std::move(rows);
    m_dryRun = dryRun;
    m_names.clear();
    m_names.reserve(m_rows.size());
    // Names are looked up once per row here rather than in data(), which views call often; m_names
    // therefore stays index for index with m_rows. Without a lookup each name is empty, but still
    // present.
    for (const ImportRowOutcome& row : m_rows)
        m_names.push_back(nameOf ? nameOf(row.row) : QString());
    endResetModel();
}

void ImportReportModel::clear()
{
    // An empty report goes through the same reset, so views drop their rows too.
    setRows({}, false, {});
}

QString ImportReportModel::outcomeText(const ImportRowOutcome& row, bool dryRun)
{
    switch (row.outcome) {
    case ImportRowOutcome::Outcome::Created:
        return dryRun ? tr("Would create") : tr("Created");
    case ImportRowOutcome::Outcome::Reused:
        return dryRun ? tr("Would reuse") : tr("Reused");
    case ImportRowOutcome::Outcome::Refused:
        break;
    }
    // A refusal reads the same in a dry run and a real one, since nothing is written for the row
    // either way.
    return tr("Refused");
}

QString ImportReportModel::detailText(const ImportRowOutcome& row, bool dryRun)
{
    if (row.outcome == ImportRowOutcome::Outcome::Refused)
        return row.reason.isEmpty() ? tr("The library gave no reason.") : row.reason;
    if (row.outcome == ImportRowOutcome::Outcome::Reused) {
        // A reused row that brought no copies is only reported as known. With 1 copy added the
        // text says "1 copy", with 3 "3 copies", placed in the conditional or the past sentence.
        if (row.copiesAdded <= 0)
            return tr("Already in the library.");
        const QString copies = row.copiesAdded == 1 ? tr("1 copy") : tr("%1 copies").arg(row.copiesAdded);
        return dryRun ? tr("Already in the library; %1 would be added.").arg(copies)
                      : tr("Already in the library; %1 added.").arg(copies);
    }
    return {};
}

int ImportReportModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ImportReportModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ImportReportModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const ImportRowOutcome& row = m_rows.at(index.row());
    // Answered before the filter below, which would otherwise drop the alignment role.
    if (role == Qt::TextAlignmentRole && index.column() == RowColumn)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole && role != Qt::AccessibleTextRole)
        return {};
    switch (index.column()) {
    case RowColumn:
        return role == Qt::DisplayRole ? QVariant(row.row) : QVariant(tr("Line %1").arg(row.row));
    case OutcomeColumn:
        return outcomeText(row, m_dryRun);
    case NameColumn:
        return m_names.at(index.row());
    case DetailColumn:
        return detailText(row, m_dryRun);
    default:
        return {};
    }
}

QVariant ImportReportModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole))
        return {};
    switch (section) {
    case RowColumn:
        return tr("Line");
    case OutcomeColumn:
        return tr("Outcome");
    case NameColumn:
        return tr("Title or name");
    case DetailColumn:
        return tr("Reason or note");
    default:
        return {};
    }
}
