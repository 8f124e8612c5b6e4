/*
 * Turns CSV bytes into records in one forward pass. readFile opens a file for read, which takes
 * the bytes within the size limit and hands them to parse, where the encoding checks, the choice
 * of separator and the splitting happen. A failure comes back as text in Result::error with no
 * records, so callers test ok() first and never see half a file.
 */
#include "core/csv/csv_reader.h"

#include "core/csv/csv_writer.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStringDecoder>

namespace {

// The traditional format counts in steps of 1024, matching how the limit is written: 20 * 1024 *
// 1024 shows as 20.0 MB in an English locale.
QString sizeText(qint64 bytes)
{
    return QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

bool isLineEnd(QChar c)
{
    return c == QLatin1Char('\n') || c == QLatin1Char('\r');
}

}  // namespace

// Only the first line counts, and a line break inside quotes does not end it. For `"a,b";c` the
// quoted comma is skipped, so one semicolon beats no commas. A tie, or a line with neither, gives
// the comma.
QChar CsvReader::guessSeparator(QStringView text)
{
    int commas = 0;
    int semicolons = 0;
    bool quoted = false;
    for (const QChar c : text) {
        if (c == QLatin1Char('"'))
            quoted = !quoted;  // a doubled quote toggles twice
        else if (!quoted && isLineEnd(c))
            break;
        else if (!quoted && c == QLatin1Char(','))
            ++commas;
        else if (!quoted && c == QLatin1Char(';'))
            ++semicolons;
    }
    return semicolons > commas ? QLatin1Char(';') : QLatin1Char(',');
}

CsvReader::Result CsvReader::readFile(const QString& path, Limits limits)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Result result;
        result.error = tr("%1 cannot be opened: %2").arg(QFileInfo(path).fileName(), file.errorString());
        return result;
    }
    return read(file, limits);
}

CsvReader::Result CsvReader::read(QIODevice& device, Limits limits)
{
    Result result;
    const auto tooLarge = [&] {
        result.error = tr("The file is larger than %1, more than a CSV import takes; split it into smaller files.")
                           .arg(sizeText(limits.maxBytes));
        return result;
    };
    // A sequential device such as a pipe has no size to ask for, so it is caught by the bounded
    // read below.
    if (!device.isSequential() && device.size() - device.pos() > limits.maxBytes)
        return tooLarge();
    // A device of unknown size is read no further than one byte over the limit.
    const QByteArray bytes = device.read(limits.maxBytes + 1);
    if (bytes.size() > limits.maxBytes)
        return tooLarge();
    // Nothing read while the device is not at its end means the read failed. An empty file is at
    // its end and goes on to parse, giving no records and no error.
    if (bytes.isEmpty() && device.atEnd() == false) {
        result.error = tr("The file cannot be read: %1").arg(device.errorString());
        return result;
    }
    return parse(bytes, limits);
}

CsvReader::Result CsvReader::parse(const QByteArray& bytes, Limits limits)
{
    Result result;
    if (bytes.size() > limits.maxBytes) {
        result.error = tr("The file is larger than %1, more than a CSV import takes; split it into smaller files.")
                           .arg(sizeText(limits.maxBytes));
        return result;
    }
    // Must come before the NUL test: plain Latin text in UTF-16 is full of NUL bytes and would be
    // reported as binary data.
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        result.error = tr("The file is in UTF-16; save it as CSV in UTF-8 and choose it again.");
        return result;
    }
    if (bytes.contains('\0')) {
        result.error = tr("The file is not a CSV file: it holds binary data, not text.");
        return result;
    }
    // Stateless makes a character cut off at the very end an error, instead of being held back for
    // a further call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        result.error = tr("The file is not in UTF-8 (perhaps Latin-1 or a Windows code page); "
                          "save it as CSV in UTF-8 and choose it again.");
        return result;
    }

    QStringView rest(text);
    // A mark left in place would join the first field and keep a quote right after it from opening
    // a quoted field.
    if (rest.startsWith(QChar(0xFEFF)))
        rest = rest.mid(1);
    const QChar separator = guessSeparator(rest);
    result.separator = separator;

    int line = 1;
    Record record;
    QString field;
    bool recordStarted = false;  // a blank line is no record
    // Returns false when the record is already full: with a limit of 256 the 257th field is
    // refused, and the caller must then give up.
    const auto endField = [&] {
        if (record.fields.size() >= limits.maxColumns)
            return false;
        record.fields.append(CsvWriter::unguardedField(field));
        field.clear();
        return true;
    };
    const auto tooManyColumns = [&] {
        result.records.clear();
        result.error = tr("Line %1 has more than %2 columns, more than a CSV import takes.")
                           .arg(record.line)
                           .arg(limits.maxColumns);
        return result;
    };

    qsizetype i = 0;
    const qsizetype n = rest.size();
    while (i < n) {
        // The record takes its line number here, before breaks inside its quoted fields move the
        // count on.
        if (!recordStarted) {
            record = Record{line, {}};
            recordStarted = true;
        }
        QChar c = rest.at(i);
        // A quote opens a field only while the field is still empty. After an empty quoted field
        // the check below allows just a separator or a line end, so a second quote cannot reopen
        // it.
        if (c == QLatin1Char('"') && field.isEmpty()) {
            // A quoted field runs to the quote that is not doubled.
            const int openedOn = line;
            ++i;
            bool closed = false;
            while (i < n) {
                c = rest.at(i);
                if (c == QLatin1Char('"')) {
                    // Two quotes stand for one: `"a""b"` gives a"b.
                    if (i + 1 < n && rest.at(i + 1) == QLatin1Char('"')) {
                        field += c;
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                // A CRLF inside quotes counts once, at its LF; a CR alone counts by itself. Both
                // characters still go into the field.
                if (c == QLatin1Char('\n')
                    || (c == QLatin1Char('\r') && (i + 1 >= n || rest.at(i + 1) != QLatin1Char('\n'))))
                    ++line;
                field += c;
                ++i;
            }
            if (!closed) {
                result.records.clear();
                result.error = tr("The quote opened on line %1 is never closed.").arg(openedOn);
                return result;
            }
            if (i < n && rest.at(i) != separator && !isLineEnd(rest.at(i))) {
                result.records.clear();
                result.error = tr("Line %1 has text after the closing quote of a field.").arg(line);
                return result;
            }
            // The field is not stored yet: the separator or line end that follows, or the end of
            // the text, closes it.
            continue;
        }
        if (c == separator) {
            if (!endField())
                return tooManyColumns();
            ++i;
            continue;
        }
        if (isLineEnd(c)) {
            i += (c == QLatin1Char('\r') && i + 1 < n && rest.at(i + 1) == QLatin1Char('\n')) ? 2 : 1;
            // A line with just a separator is not blank: the first empty field is already stored,
            // and the line end adds the second.
            const bool blank = record.fields.isEmpty() && field.isEmpty();
            if (!blank) {
                if (!endField())
                    return tooManyColumns();
                result.records.append(record);
            }
            recordStarted = false;
            field.clear();
            ++line;
            continue;
        }
        field += c;  // a quote inside a bare field is taken as it stands
        ++i;
    }
    // Picks up a last record without a line break after it. When the text ends in a break,
    // recordStarted is false and no extra record appears.
    if (recordStarted && !(record.fields.isEmpty() && field.isEmpty())) {
        if (!endField())
            return tooManyColumns();
        result.records.append(record);
    }
    return result;
}
