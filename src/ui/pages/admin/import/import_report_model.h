#pragma once

#include "models/import_report.h"

#include <QAbstractTableModel>
#include <functional>
#include <vector>

// The rows of an import's report: the file's line, what the library did or would do
// with it, the row's title or name as the file has it, and the reason of a refusal.
class ImportReportModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { RowColumn, OutcomeColumn, NameColumn, DetailColumn, ColumnCount };

    explicit ImportReportModel(QObject* parent = nullptr);

    // A dry run's words are conditional: "Would create".
    void setRows(std::vector<ImportRowOutcome> rows, bool dryRun, std::function<QString(int line)> nameOf);
    void clear();
    const std::vector<ImportRowOutcome>& rows() const { return m_rows; }

    static QString outcomeText(const ImportRowOutcome& row, bool dryRun);
    // What the library said about the row: the reason of a refusal, the copies a
    // reused book gained.
    static QString detailText(const ImportRowOutcome& row, bool dryRun);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    std::vector<ImportRowOutcome> m_rows;
    std::vector<QString> m_names;
    bool m_dryRun = false;
};
