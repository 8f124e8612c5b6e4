/*
 * Picks the refused records out of an import and writes them to a file with their reasons. table
 * joins outcomes to records by line number and evens out the widths; save sends the result through
 * a CsvWriter into a QSaveFile, and returns the first error it meets.
 */
#include "core/csv/refused_rows.h"

#include <QHash>
#include <QSaveFile>

QList<QStringList> RefusedRows::table(
    const QList<CsvReader::Record>& records, const std::vector<ImportRowOutcome>& outcomes)
{
    if (records.isEmpty())
        return {};
    // The pointers refer into the caller's list, which stays unchanged for the whole call.
    QHash<int, const CsvReader::Record*> byLine;
    for (const CsvReader::Record& record : records)
        byLine.insert(record.line, &record);
    QList<std::pair<const CsvReader::Record*, QString>> refused;
    qsizetype width = records.first().fields.size();
    for (const ImportRowOutcome& row : outcomes) {
        const CsvReader::Record* record = byLine.value(row.row);
        // A line that matches no record gives a null pointer, so this test must come before the
        // record is used.
        if (row.outcome != ImportRowOutcome::Outcome::Refused || !record || record == &records.first())
            continue;  // not a refused row of this file
        refused.append({record, row.reason});
        width = std::max(width, record->fields.size());
    }
    // Every row as wide as the widest, so that the reason is always the last column.
    const auto padded = [width](QStringList fields) {
        // With a header of 3 cells and a refused record of 5, all rows are filled to 5 and the
        // reason is the sixth cell.
        while (fields.size() < width)
            fields.append(QString());
        return fields;
    };
    QList<QStringList> out{padded(records.first().fields) << reasonHeader()};
    for (const auto& [record, reason] : refused)
        out.append(padded(record->fields) << reason);
    return out;
}

QString RefusedRows::save(const QString& path, const QList<CsvReader::Record>& records,
    const std::vector<ImportRowOutcome>& outcomes, CsvWriter::Options options)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return tr("The file could not be written: %1").arg(file.errorString());
    CsvWriter writer(file, options);
    for (const QStringList& fields : table(records, outcomes))
        writer.writeRecord(fields);
    // This must come before commit. Returning here destroys the QSaveFile uncommitted, which
    // leaves an existing file at the path as it was.
    if (!writer.ok())
        return tr("The file could not be written: %1").arg(writer.errorString());
    if (!file.commit())
        return tr("The file could not be written: %1").arg(file.errorString());
    return {};
}
