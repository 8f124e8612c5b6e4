#pragma once

#include "core/csv/csv_reader.h"
#include "core/csv/csv_writer.h"
#include "models/import_report.h"

#include <QCoreApplication>
#include <QString>
#include <vector>

// The rows an import refused, as a CSV file to mend and import again: the file's own
// header and columns as they were read, plus a last column with the library's reason.
// The import's header guess maps no field to that column, so the mended file imports
// as the first one did.
class RefusedRows {
    Q_DECLARE_TR_FUNCTIONS(RefusedRows)
public:
    // `records` as the reader gave them (the first is the header); the outcomes name
    // their rows by the line a record starts on.
    static QList<QStringList> table(
        const QList<CsvReader::Record>& records, const std::vector<ImportRowOutcome>& outcomes);
    // Writes table() to `path` (replacing it only once all is written); the error
    // message, or empty when written.
    static QString save(const QString& path, const QList<CsvReader::Record>& records,
        const std::vector<ImportRowOutcome>& outcomes, CsvWriter::Options options = {});
    static QString reasonHeader() { return tr("Reason"); }
};
