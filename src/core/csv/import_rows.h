#pragma once

#include "core/csv/csv_reader.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QList>
#include <QString>
#include <QStringList>

// What a CSV import sends: each column of the file mapped to a field the service takes
// (guessed from the header, changed by the person importing), and the records made into
// the service's rows, numbered by the line they start on, in batches. The rows go as
// raw text: the service judges every value, so the client holds no second set of rules.
class ImportRows {
    Q_DECLARE_TR_FUNCTIONS(ImportRows)
public:
    enum class Kind { Books, Users };
    struct Field {
        QString key;  // as the service names it
        QString label;  // as the person importing reads it
    };
    static constexpr int batchSize = 500;  // the most the service takes at once
    static constexpr int ignored = -1;  // a column mapped to no field

    static QList<Field> fields(Kind kind);
    // For each header cell, the index in fields(kind) it names, or `ignored`. Case,
    // blanks, "-" and "_" do not count ("E-mail", "ISBN 13", "Authors"); a field is
    // given to its first column only.
    static QList<int> guessMapping(Kind kind, const QStringList& header);
    // The records after the header as rows {"row": line, key: text, ...}, cut into
    // batches of batchSize. Empty cells and ignored columns are left out.
    static QList<QJsonArray> batches(
        Kind kind, const QList<CsvReader::Record>& records, const QList<int>& mapping, int size = batchSize);
};
