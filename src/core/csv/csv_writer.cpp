/*
 * Turns lists of texts into CSV bytes on a device. writeRecord hands a list to record, which joins
 * what field returns for each text, and field guards a text before it quotes it. Two flags carry
 * over between calls: m_started keeps the byte-order mark to the first record, and m_ok ends all
 * writing after a failure.
 */
#include "core/csv/csv_writer.h"

namespace {

bool startsFormula(QChar c)
{
    return c == QLatin1Char('=') || c == QLatin1Char('+') || c == QLatin1Char('-') || c == QLatin1Char('@')
        || c == QLatin1Char('\t') || c == QLatin1Char('\r');
}

bool mustQuote(const QString& text, QChar separator)
{
    if (text.isEmpty())
        return false;
    if (text.front().isSpace() || text.back().isSpace())
        return true;  // spreadsheets trim blanks of bare fields
    for (const QChar c : text)
        if (c == separator || c == QLatin1Char('"') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            return true;
    return false;
}

}  // namespace

CsvWriter::CsvWriter(QIODevice& device)
    : CsvWriter(device, Options{})
{
}

CsvWriter::CsvWriter(QIODevice& device, Options options)
    : m_device(device)
    , m_options(options)
{
}

bool CsvWriter::needsGuard(const QString& text)
{
    // Leading apostrophes are skipped, so ''=1 needs one more while 'tis does not. That is how
    // unguardedField tells an added apostrophe from a typed one.
    qsizetype at = 0;
    while (at < text.size() && text.at(at) == QLatin1Char('\''))
        ++at;
    return at < text.size() && startsFormula(text.at(at));
}

QString CsvWriter::unguardedField(const QString& field)
{
    if (field.startsWith(QLatin1Char('\'')) && needsGuard(field.mid(1)))
        return field.mid(1);
    return field;
}

QString CsvWriter::field(const QString& text, QChar separator)
{
    // The guard goes in before the quoting so that it lands inside the quotes: =A1,B1 becomes
    // '=A1,B1 and then "'=A1,B1".
    QString out = needsGuard(text) ? QLatin1Char('\'') + text : text;
    if (!mustQuote(out, separator))
        return out;
    out.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

QByteArray CsvWriter::record(const QStringList& fields, QChar separator)
{
    QString line;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += separator;
        line += field(fields.at(i), separator);
    }
    line += QStringLiteral("\r\n");
    return line.toUtf8();
}

void CsvWriter::writeRecord(const QStringList& fields)
{
    if (!m_ok)
        return;
    QByteArray bytes;
    if (!m_started && m_options.byteOrderMark)
        bytes = QByteArrayLiteral("\xEF\xBB\xBF");
    m_started = true;
    bytes += record(fields, m_options.separator);
    // A short write counts as a failure too. m_ok is not set back, so no later record follows a
    // torn one.
    if (m_device.write(bytes) != bytes.size())
        m_ok = false;
}
