/*
 * Sends the titles and rows through a CsvWriter into a QSaveFile, which collects them in a
 * temporary file until commit.
 */
#include "ui/list_output/list_csv.h"

#include <QSaveFile>

QString writeListCsv(
    const QString& path, const ListSource& source, const QList<DatatableRow>& rows, CsvWriter::Options options)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("%1 could not be written: %2").arg(path, file.errorString());
    CsvWriter writer(file, options);
    QStringList fields;
    for (const DatatableColumn& column : source.columns)
        fields.append(column.title);
    writer.writeRecord(fields);
    for (const DatatableRow& row : rows) {
        fields.clear();
        for (const DatatableColumn& column : source.columns)
            fields.append(ListSource::shownText(column, row));
        writer.writeRecord(fields);
    }
    // After a writer error commit is not reached, so the temporary file is discarded and a file
    // already at the path stays as it was.
    if (!writer.ok() || !file.commit())
        return QStringLiteral("%1 could not be written: %2").arg(path, file.errorString());
    return {};
}
