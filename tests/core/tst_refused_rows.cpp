// The refused rows saved to be mended: the file's own columns read back exactly (a
// formula-looking cell too), the reason always in the last column however ragged the
// rows; and batches cut to fit the library's request size, rows kept in order.
#include "core/csv/csv_reader.h"
#include "core/csv/refused_rows.h"
#include "cubit/import/import_run.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

namespace {

ImportRowOutcome refused(int row, const QString& reason)
{
    return {.row = row, .outcome = ImportRowOutcome::Outcome::Refused, .reason = reason};
}

ImportRowOutcome created(int row)
{
    return {.row = row, .outcome = ImportRowOutcome::Outcome::Created, .id = row};
}

}  // namespace

class TestRefusedRows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void refusedRowsReadBackAsTheyWere()
    {
        // Line 3 spans two lines; line 6 is shorter than the header, line 7 longer.
        const QByteArray file = "Title;ISBN;Notes\r\n"
                                "Fine Book;;ok\r\n"
                                "\"Two\nLines\";978;=HYPERLINK(\"x\")\r\n"
                                "Another Fine;;ok\r\n"
                                "Short\r\n"
                                "Long;1;2;3\r\n";
        const CsvReader::Result read = CsvReader::parse(file);
        QVERIFY2(read.ok(), qPrintable(read.error));
        QCOMPARE(read.records.at(2).line, 3);
        const std::vector<ImportRowOutcome> outcomes{created(2), refused(3, u"Bad ISBN; check it"_qs), created(5),
            refused(6, u"No title"_qs), refused(7, u"Too many"_qs), refused(99, u"not in this file"_qs)};

        QTemporaryDir dir;
        const QString path = dir.filePath(u"refused.csv"_qs);
        QCOMPARE(RefusedRows::save(path, read.records, outcomes, {.separator = read.separator}), QString());
        const CsvReader::Result back = CsvReader::readFile(path);
        QVERIFY2(back.ok(), qPrintable(back.error));
        QCOMPARE(back.separator, QLatin1Char(';'));
        const QList<QStringList> expected{
            {u"Title"_qs, u"ISBN"_qs, u"Notes"_qs, QString(), u"Reason"_qs},
            {u"Two\nLines"_qs, u"978"_qs, u"=HYPERLINK(\"x\")"_qs, QString(), u"Bad ISBN; check it"_qs},
            {u"Short"_qs, QString(), QString(), QString(), u"No title"_qs},
            {u"Long"_qs, u"1"_qs, u"2"_qs, u"3"_qs, u"Too many"_qs},
        };
        QCOMPARE(back.records.size(), expected.size());
        for (qsizetype r = 0; r < expected.size(); ++r)
            QCOMPARE(back.records.at(r).fields, expected.at(r));
        // The guarded cell is not a formula in the file itself.
        QFile raw(path);
        QVERIFY(raw.open(QIODevice::ReadOnly));
        QVERIFY(raw.readAll().contains("'=HYPERLINK"));
    }

    void aFileThatCannotBeWrittenSaysSo()
    {
        const CsvReader::Result read = CsvReader::parse("Title\r\nX\r\n");
        const QString failure
            = RefusedRows::save(u"/nonexistent-folder/refused.csv"_qs, read.records, {refused(2, u"why"_qs)});
        QVERIFY(failure.startsWith(u"The file could not be written"_qs));
    }

    void batchesAreCutToFitTheRequestSize()
    {
        QJsonArray big, small;
        for (int i = 0; i < 10; ++i)
            big.append(QJsonObject{{u"row"_qs, i + 2}, {u"description"_qs, QString(100, QLatin1Char('x'))}});
        small.append(QJsonObject{{u"row"_qs, 12}});
        const QList<QJsonArray> fitted = ImportRun::fitted({big, small}, 400);
        QList<int> rows;
        for (const QJsonArray& batch : fitted) {
            QVERIFY(QJsonDocument(batch).toJson(QJsonDocument::Compact).size() <= 400 || batch.size() == 1);
            for (const QJsonValue& row : batch)
                rows.append(row[u"row"_qs].toInt());
        }
        QCOMPARE(rows, (QList<int>{2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
        QVERIFY(fitted.size() > 2);
        // A single row larger than the limit still goes, alone: the library says what it thinks.
        QCOMPARE(ImportRun::fitted({big}, 10).size(), 10);
    }
};

QTEST_GUILESS_MAIN(TestRefusedRows)
#include "tst_refused_rows.moc"
