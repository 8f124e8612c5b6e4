#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>

// Writes CSV as RFC 4180 describes it and spreadsheets open it: UTF-8 (with a byte-order
// mark unless told otherwise, so a spreadsheet does not take the text for its own
// code page), records ended by CRLF, a field quoted when it holds the separator, a
// double quote, a line break or blanks at its ends (quotes inside doubled).
//
// A field that a spreadsheet would run as a formula (one starting with = + - @, a tab
// or a carriage return) is written with an apostrophe before it, so it is shown as
// text. So that this stays reversible, a field that already starts with apostrophes
// followed by one of those is given one more. A reader gets the field back exactly by
// `unguardedField`: drop the first apostrophe of a field when the rest `needsGuard`.
//
// Self-contained (QtCore only): the CSV import reads back what this writes.
class CsvWriter {
public:
    struct Options {
        QChar separator = QLatin1Char(',');
        bool byteOrderMark = true;
    };

    explicit CsvWriter(QIODevice& device);
    CsvWriter(QIODevice& device, Options options);

    // Writes the byte-order mark (when asked) before the first record.
    void writeRecord(const QStringList& fields);
    // False once the device refused a write; what it says is errorString().
    bool ok() const { return m_ok; }
    QString errorString() const { return m_device.errorString(); }

    // One record as written, with its CRLF.
    static QByteArray record(const QStringList& fields, QChar separator = QLatin1Char(','));
    // One field as written: guarded against formulas, then quoted when it must be.
    static QString field(const QString& text, QChar separator = QLatin1Char(','));

    // Whether a spreadsheet could read `text` as a formula (or it begins with
    // apostrophes before such a start), so that it is written with an apostrophe first.
    static bool needsGuard(const QString& text);
    // The text a written field came from, once its quoting is undone.
    static QString unguardedField(const QString& field);

private:
    QIODevice& m_device;
    Options m_options;
    bool m_started = false;
    bool m_ok = true;
};
