// The CSV the program writes: what a spreadsheet needs to open it as the rows it was,
// and cells it must not run as formulas.
#include "core/csv/csv_writer.h"

#include <QBuffer>
#include <QTest>

class TestCsvWriter : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fieldsAreWrittenAsASpreadsheetReadsThem_data();
    void fieldsAreWrittenAsASpreadsheetReadsThem();
    void theGuardIsUndoneExactly_data();
    void theGuardIsUndoneExactly();
    void aFileStartsWithOneByteOrderMarkAndEndsRecordsWithCrLf();
    void withoutByteOrderMarkAndWithSemicolons();
    void aRefusedWriteIsReported();
};

// Quoted where a separator, quote, line break or blank at an end would break the record;
// a cell a spreadsheet would run as a formula is written as text.
void TestCsvWriter::fieldsAreWrittenAsASpreadsheetReadsThem_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("written");
    QTest::newRow("plain") << u"Dune"_qs << u"Dune"_qs;
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("comma") << u"Herbert, Frank"_qs << u"\"Herbert, Frank\""_qs;
    QTest::newRow("quote") << u"The \"Quiet\" Orchard"_qs << u"\"The \"\"Quiet\"\" Orchard\""_qs;
    QTest::newRow("new line") << u"line one\nline two"_qs << u"\"line one\nline two\""_qs;
    QTest::newRow("CRLF inside") << u"a\r\nb"_qs << u"\"a\r\nb\""_qs;
    QTest::newRow("blank at the ends") << u" padded "_qs << u"\" padded \""_qs;
    QTest::newRow("accents stay as they are") << u"Émile Zola — Ça"_qs << u"Émile Zola — Ça"_qs;
    QTest::newRow("semicolon with comma separator") << u"a;b"_qs << u"a;b"_qs;
    QTest::newRow("formula =") << u"=HYPERLINK(\"http://x\",\"y\")"_qs
                               << u"\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\""_qs;
    QTest::newRow("formula +") << u"+1+1"_qs << u"'+1+1"_qs;
    QTest::newRow("formula -") << u"-2+3"_qs << u"'-2+3"_qs;
    QTest::newRow("formula @") << u"@SUM(A1)"_qs << u"'@SUM(A1)"_qs;
    QTest::newRow("formula after a tab") << u"\t=1"_qs << u"'\t=1"_qs;
    QTest::newRow("formula after a carriage return") << u"\r=1"_qs << u"\"'\r=1\""_qs;
    QTest::newRow("apostrophe before a formula") << u"'=1"_qs << u"''=1"_qs;
    QTest::newRow("apostrophe alone") << u"'tis"_qs << u"'tis"_qs;
    QTest::newRow("formula sign later") << u"a=b"_qs << u"a=b"_qs;
}

void TestCsvWriter::fieldsAreWrittenAsASpreadsheetReadsThem()
{
    QFETCH(QString, text);
    QFETCH(QString, written);
    QCOMPARE(CsvWriter::field(text), written);
}

void TestCsvWriter::theGuardIsUndoneExactly_data()
{
    QTest::addColumn<QString>("text");
    for (const char* text : {"=1", "''=1", "'=1", "'tis", "''", "'", "-", "plain", "", "'@x", "a'=b"})
        QTest::newRow(text) << QString::fromLatin1(text);
}

void TestCsvWriter::theGuardIsUndoneExactly()
{
    // What the import does with a field once its quotes are undone.
    QFETCH(QString, text);
    QString field = CsvWriter::needsGuard(text) ? QLatin1Char('\'') + text : text;
    QCOMPARE(CsvWriter::unguardedField(field), text);
}

void TestCsvWriter::aFileStartsWithOneByteOrderMarkAndEndsRecordsWithCrLf()
{
    QBuffer buffer;
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    CsvWriter writer(buffer);
    writer.writeRecord({u"ID"_qs, u"Name"_qs});
    writer.writeRecord({u"1"_qs, u"Zoë, \"Z\""_qs});
    QVERIFY(writer.ok());
    QCOMPARE(buffer.data(), QByteArray("\xEF\xBB\xBFID,Name\r\n1,\"Zo\xC3\xAB, \"\"Z\"\"\"\r\n"));
}

void TestCsvWriter::withoutByteOrderMarkAndWithSemicolons()
{
    QBuffer buffer;
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    CsvWriter writer(buffer, {.separator = QLatin1Char(';'), .byteOrderMark = false});
    writer.writeRecord({u"a;b"_qs, u"c,d"_qs});
    QCOMPARE(buffer.data(), QByteArray("\"a;b\";c,d\r\n"));
}

void TestCsvWriter::aRefusedWriteIsReported()
{
    QBuffer buffer;  // never opened: every write is refused
    CsvWriter writer(buffer);
    writer.writeRecord({u"x"_qs});
    QVERIFY(!writer.ok());
}

QTEST_GUILESS_MAIN(TestCsvWriter)
#include "tst_csv_writer.moc"
