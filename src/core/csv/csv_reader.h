#pragma once

#include <QCoreApplication>
#include <QIODevice>
#include <QList>
#include <QString>
#include <QStringList>

// Reads the CSV people bring from spreadsheets and what CsvWriter writes: RFC 4180
// records ended by CRLF, LF or CR, fields quoted with doubled quotes inside (and line
// breaks), a UTF-8 byte-order mark or none, and `,` or `;` between fields, whichever
// the header line uses more. Formula-guarded cells are given back as they were before
// CsvWriter guarded them (CsvWriter::unguardedField).
//
// It refuses, with a message a person can act on, what it must not guess at: a file
// that is not text (NUL bytes), text that is not UTF-8 (it names the encoding instead of
// reading it as Latin-1), a file over the size limit (told from its size, before it is
// read) and a record with more columns than the limit.
// Outside the class so that it can be a default argument of its functions.
struct CsvReadLimits {
    qint64 maxBytes = 20 * 1024 * 1024;
    int maxColumns = 256;
};

class CsvReader {
    Q_DECLARE_TR_FUNCTIONS(CsvReader)
public:
    using Limits = CsvReadLimits;

    struct Record {
        int line = 0;  // the line of the file the record starts on, from 1
        QStringList fields;
    };

    struct Result {
        QList<Record> records;  // blank lines are left out
        QChar separator = QLatin1Char(',');
        QString error;  // empty when the file was read
        bool ok() const { return error.isEmpty(); }
    };

    static Result readFile(const QString& path, Limits limits = {});
    // Reads what is left of an open device; a device that knows its size is refused
    // over the limit without reading it.
    static Result read(QIODevice& device, Limits limits = {});
    static Result parse(const QByteArray& bytes, Limits limits = {});

    // `;` when the first line has more of them than commas outside quotes, else `,`.
    static QChar guessSeparator(QStringView text);
};
