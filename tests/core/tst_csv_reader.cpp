// The CSV the import reads: spreadsheets' files and the program's own exports read back
// as the rows they were, and files it must refuse refused with a reason.
#include "core/csv/csv_reader.h"
#include "core/csv/csv_writer.h"

#include <QBuffer>
#include <QTemporaryFile>
#include <QTest>

using Rows = QList<QStringList>;

namespace {

// Drops the line numbers, so that the fields can be compared with a plain table of expected rows.
Rows rowsOf(const CsvReader::Result& result)
{
    Rows rows;
    for (const auto& record : result.records)
        rows.append(record.fields);
    return rows;
}

}  // namespace

// Slots ending in _data fill the table for the slot of the same name, which Qt Test then runs once
// for each row.
class TestCsvReader : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readsRecords_data();
    void readsRecords();
    void readsBackWhatTheWriterWrote_data();
    void readsBackWhatTheWriterWrote();
    void refuses_data();
    void refuses();
    void recordsKnowTheLineTheyStartOn();
    void aFileOverTheLimitIsRefusedBeforeItIsRead();
    void aRowOfTenThousandColumnsIsRefused();
};

void TestCsvReader::readsRecords_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<Rows>("rows");
    QTest::newRow("LF") << QByteArray("title,year\nDune,1965\n") << QChar(u',')
                        << Rows{{u"title"_qs, u"year"_qs}, {u"Dune"_qs, u"1965"_qs}};
    // The byte order mark must not stick to the first field, or "title" would not match. The last
    // record counts although no line end closes it.
    QTest::newRow("CRLF, BOM, no final line end") << QByteArray("\xEF\xBB\xBFtitle,year\r\nDune,1965") << QChar(u',')
                                                  << Rows{{u"title"_qs, u"year"_qs}, {u"Dune"_qs, u"1965"_qs}};
    // The caller names no separator: parse() works it out, and a comma in a later field must not
    // sway it.
    QTest::newRow("semicolons, commas inside fields")
        << QByteArray("title;authors\r\nGood Omens;Pratchett, Terry\r\n") << QChar(u';')
        << Rows{{u"title"_qs, u"authors"_qs}, {u"Good Omens"_qs, u"Pratchett, Terry"_qs}};
    // The header holds two semicolons inside quotes and one comma outside; a plain count would
    // choose the semicolon, 2 to 1.
    QTest::newRow("semicolon inside a quoted header does not count")
        << QByteArray("\"a;b;c\",d\n1,2\n") << QChar(u',') << Rows{{u"a;b;c"_qs, u"d"_qs}, {u"1"_qs, u"2"_qs}};
    // A doubled quote inside a quoted field stands for one quote, and line breaks there are kept
    // as written: the CRLF stays a CRLF and the LF stays an LF.
    QTest::newRow("quotes and line breaks in fields")
        << QByteArray("a,b\r\n\"say \"\"hi\"\"\",\"one\r\ntwo\nthree\"\r\n") << QChar(u',')
        << Rows{{u"a"_qs, u"b"_qs}, {u"say \"hi\""_qs, u"one\r\ntwo\nthree"_qs}};
    // Blank lines give no record, whether they end in LF or CRLF, but a line of two commas is a
    // record of three empty fields. A quoted empty field reads the same as a bare one.
    QTest::newRow("empty fields and blank lines")
        << QByteArray("a,b,c\n\n,,\n\r\nx,,\"\"\n") << QChar(u',')
        << Rows{{u"a"_qs, u"b"_qs, u"c"_qs}, {u""_qs, u""_qs, u""_qs}, {u"x"_qs, u""_qs, u""_qs}};
    QTest::newRow("UTF-8 text") << QByteArray("Émile Zola,Ça — ok\n") << QChar(u',')
                                << Rows{{u"Émile Zola"_qs, u"Ça — ok"_qs}};
    // The apostrophe is taken off where it guards a formula, as before the equals sign, and stays
    // where it is text, as in 'tis.
    QTest::newRow("guarded formula cell")
        << QByteArray("'=1+1,'tis\n") << QChar(u',') << Rows{{u"=1+1"_qs, u"'tis"_qs}};
}

void TestCsvReader::readsRecords()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QChar, separator);
    QFETCH(Rows, rows);
    const auto result = CsvReader::parse(bytes);
    QVERIFY2(result.ok(), qPrintable(result.error));
    QCOMPARE(result.separator, separator);
    QCOMPARE(rowsOf(result), rows);
}

void TestCsvReader::readsBackWhatTheWriterWrote_data()
{
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<bool>("byteOrderMark");
    QTest::newRow(",") << QChar(u',') << true;
    QTest::newRow("; without BOM") << QChar(u';') << false;
}

void TestCsvReader::readsBackWhatTheWriterWrote()
{
    QFETCH(QChar, separator);
    QFETCH(bool, byteOrderMark);
    // These fields are the hard ones for a round trip: separators, quotes, each kind of line
    // break, outer spaces and formula starts. Some already begin with an apostrophe, so the reader
    // must remove exactly what the writer added and no more. The null QString compares equal to
    // the empty field read back.
    const Rows rows{
        {u"title"_qs, u"authors"_qs, u"note"_qs, u"code"_qs},
        {u"The \"Quiet\" Orchard"_qs, u"Herbert, Frank; Zola"_qs, u"line one\r\nline two\nthree\r"_qs, u"=SUM(A1)"_qs},
        {u" padded "_qs, QString(), u"'=1"_qs, u"''+2"_qs},
        {u"-3"_qs, u"@x"_qs, u"\t=1"_qs, u"\r=1"_qs},
        {u"'tis"_qs, u"Émile — Ça"_qs, u"a=b"_qs, u"\""_qs},
    };
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    CsvWriter writer(buffer, {separator, byteOrderMark});
    for (const auto& row : rows)
        writer.writeRecord(row);
    // Checked before parsing, so a failed write is not mistaken for a reader's error.
    QVERIFY(writer.ok());
    const auto result = CsvReader::parse(buffer.data());
    QVERIFY2(result.ok(), qPrintable(result.error));
    QCOMPARE(result.separator, separator);
    QCOMPARE(rowsOf(result), rows);
}

void TestCsvReader::refuses_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    // The length is given because the bytes contain zeros: without it QByteArray would stop at the
    // first one. The same goes for the UTF-16 row.
    QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) << u"not a CSV file"_qs;
    QTest::newRow("Latin-1") << QByteArray("title\n\xC9mile Zola\n") << u"not in UTF-8"_qs;
    QTest::newRow("UTF-16") << QByteArray("\xFF\xFEt\0i\0", 6) << u"UTF-16"_qs;
    QTest::newRow("unclosed quote") << QByteArray("a,b\n1,\"never\nclosed\n") << u"opened on line 2"_qs;
    QTest::newRow("text after a closing quote") << QByteArray("a,b\n\"x\"y,2\n") << u"Line 2"_qs;
}

void TestCsvReader::refuses()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    const auto result = CsvReader::parse(bytes);
    QVERIFY(!result.ok());
    QVERIFY2(result.error.contains(reason), qPrintable(result.error));
    // A refusal hands back nothing, not even the good rows before the fault, so an import cannot
    // take in half a file.
    QVERIFY(result.records.isEmpty());
}

void TestCsvReader::recordsKnowTheLineTheyStartOn()
{
    const auto result = CsvReader::parse("a,b\r\n\"two\r\nlines\",x\r\n\r\nlast,y\r\n");
    QVERIFY2(result.ok(), qPrintable(result.error));
    QCOMPARE(result.records.size(), 3);
    QCOMPARE(result.records.at(1).line, 2);
    QCOMPARE(result.records.at(2).line, 5);
}

void TestCsvReader::aFileOverTheLimitIsRefusedBeforeItIsRead()
{
    // A 100 MB file that is not CSV at all: read whole, it would be refused as binary,
    // not for its size.
    QTemporaryFile file;
    QVERIFY(file.open());
    // Growing the file fills it with zero bytes, the content that would count as binary.
    QVERIFY(file.resize(100LL * 1024 * 1024));
    // Closing keeps the file on disk and its name valid; it is removed when the object is
    // destroyed.
    file.close();
    const auto result = CsvReader::readFile(file.fileName());
    QVERIFY(!result.ok());
    QVERIFY2(result.error.contains(u"larger than"_qs), qPrintable(result.error));

    // A device that does not know its size is read no further than the limit.
    QBuffer small;
    small.setData(QByteArray(2000, 'x'));
    small.open(QIODevice::ReadOnly);
    QVERIFY(!CsvReader::read(small, {1000, 256}).ok());
}

void TestCsvReader::aRowOfTenThousandColumnsIsRefused()
{
    QByteArray bytes = "a,b\n";
    // 9999 commas separate 10000 empty fields. The error must name both the line and the limit of
    // 256.
    bytes += QByteArray(9999, ',') + '\n';
    const auto result = CsvReader::parse(bytes);
    QVERIFY(!result.ok());
    QVERIFY2(result.error.contains(u"Line 2"_qs) && result.error.contains(u"256"_qs), qPrintable(result.error));

    QByteArray wide;
    wide += QByteArray(255, ',') + '\n';  // exactly 256 columns is fine
    QVERIFY(CsvReader::parse(wide).ok());
}

QTEST_GUILESS_MAIN(TestCsvReader)
#include "tst_csv_reader.moc"
