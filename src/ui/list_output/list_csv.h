#pragma once

#include "core/csv/csv_writer.h"
#include "ui/list_output/list_source.h"

// Writes a list's rows as a CSV file: the shown columns' titles, then one record per
// row with each cell as its column shows it. The file is replaced whole or not at all.
// Gives the reason when it could not be written, else an empty text.
QString writeListCsv(
    const QString& path, const ListSource& source, const QList<DatatableRow>& rows, CsvWriter::Options options = {});
