// What the import sends: columns mapped to the service's fields from the header, and
// the file's records as numbered rows in batches the service takes.
#include "core/csv/import_rows.h"

#include <QJsonObject>
#include <QTest>

using Kind = ImportRows::Kind;

namespace {

QStringList keys(Kind kind, const QList<int>& mapping)
{
    const auto fields = ImportRows::fields(kind);
    QStringList out;
    for (const int field : mapping)
        out.append(field == ImportRows::ignored ? u"-"_qs : fields.at(field).key);
    return out;
}

}  // namespace

class TestImportRows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void theHeaderNamesTheFields_data();
    void theHeaderNamesTheFields();
    void recordsBecomeNumberedRowsInBatches();
};

void TestImportRows::theHeaderNamesTheFields_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QStringList>("header");
    QTest::addColumn<QStringList>("fields");
    QTest::newRow("books, as exported") << Kind::Books
                                        << QStringList{u"Title"_qs, u"ISBN"_qs, u"Authors"_qs, u"Publisher"_qs}
                                        << QStringList{u"title"_qs, u"isbn"_qs, u"authors"_qs, u"publisher"_qs};
    QTest::newRow("books, other words and spellings")
        << Kind::Books
        << QStringList{u" Book title "_qs, u"ISBN-13"_qs, u"author"_qs, u"Genre"_qs, u"Qty"_qs, u"Barcode"_qs}
        << QStringList{u"title"_qs, u"isbn"_qs, u"authors"_qs, u"categories"_qs, u"copies"_qs, u"barcodes"_qs};
    QTest::newRow("unknown and repeated columns are ignored")
        << Kind::Books << QStringList{u"Title"_qs, u"Notes"_qs, u"title"_qs, QString()}
        << QStringList{u"title"_qs, u"-"_qs, u"-"_qs, u"-"_qs};
    QTest::newRow("users") << Kind::Users
                           << QStringList{u"Full name"_qs, u"E-mail"_qs, u"Card number"_qs, u"Address"_qs}
                           << QStringList{u"name"_qs, u"email"_qs, u"card"_qs, u"address"_qs};
}

void TestImportRows::theHeaderNamesTheFields()
{
    QFETCH(Kind, kind);
    QFETCH(QStringList, header);
    QFETCH(QStringList, fields);
    QCOMPARE(keys(kind, ImportRows::guessMapping(kind, header)), fields);
}

void TestImportRows::recordsBecomeNumberedRowsInBatches()
{
    QList<CsvReader::Record> records{{1, {u"Title"_qs, u"Notes"_qs, u"ISBN"_qs}}};
    for (int i = 0; i < 5; ++i)
        records.append({2 + 2 * i, {u"Book %1"_qs.arg(i), u"ignored"_qs, i == 1 ? u"  "_qs : u"978"_qs}});
    records.append({20, {u"Short row"_qs}});
    const auto mapping = ImportRows::guessMapping(Kind::Books, records.first().fields);
    const auto batches = ImportRows::batches(Kind::Books, records, mapping, 4);
    QCOMPARE(batches.size(), 2);
    QCOMPARE(batches.at(0).size(), 4);
    QCOMPARE(batches.at(1).size(), 2);
    const QJsonObject first = batches.at(0).at(0).toObject();
    QCOMPARE(first, (QJsonObject{{u"row"_qs, 2}, {u"title"_qs, u"Book 0"_qs}, {u"isbn"_qs, u"978"_qs}}));
    QVERIFY(!batches.at(0).at(1).toObject().contains(u"isbn"_qs));  // a blank cell is not sent
    QCOMPARE(batches.at(1).at(1).toObject(), (QJsonObject{{u"row"_qs, 20}, {u"title"_qs, u"Short row"_qs}}));
}

QTEST_GUILESS_MAIN(TestImportRows)
#include "tst_import_rows.moc"
