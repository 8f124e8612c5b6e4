/*
 * Checks the bytes MultipartForm writes for the book form, and the rules behind them. Values enter
 * through fromJson or set, which share one ordered list of fields, and encode turns that list into
 * parts under a boundary. The tests pass a fixed boundary such as "B" so that whole bodies can be
 * compared, while newBoundary gets a test of its own.
 */
#include "core/service/multipart_form.h"
#include "models/records.h"

#include <QtTest>

class MultipartTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The book form's body: text parts in map order, absent values skipped, one
    // part per list element, non-ASCII text marked, file parts last.
    void bodyByteForByte()
    {
        // Fields left unset, such as id and slug, come out of toJson as null and must write no
        // part.
        Book book;
        book.title = QStringLiteral("Dune");
        book.description = QStringLiteral("Épico");
        book.quantity = 3;
        book.publishedAt = DateTime::localMidnight(QDate(2023, 5, 17));
        MultipartForm form = MultipartForm::fromJson(book.toJson());
        // The length 8 is given because the bytes contain a NUL: read as a C string, the array
        // would stop after 6 bytes. toJson already placed thumbnail ahead of quantity, yet as a
        // file it is written after _method.
        form.set(QStringLiteral("thumbnail"),
            MultipartForm::Value(FilePart{QStringLiteral("my \"cover\"\r\n.png"), QByteArray("\x89PNG\r\n\0x", 8)}));
        form.set(QStringLiteral("authors_id[]"), std::vector<int>{3, 1});
        // An empty list yields no part, so categories_id[] does not appear in the expected body.
        form.set(QStringLiteral("categories_id[]"), std::vector<int>{});
        form.set(QStringLiteral("publisher_id"), 12);
        form.set(QStringLiteral("_method"), QStringLiteral("PUT"));

        const QByteArray expected
            = "--B\r\nContent-Disposition: form-data; name=\"title\"\r\n\r\nDune\r\n"
              "--B\r\nContent-Disposition: form-data; name=\"description\"\r\n"
              "Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: binary\r\n\r\n\xc3\x89pico\r\n"
              "--B\r\nContent-Disposition: form-data; name=\"published_at\"\r\n\r\n2023-05-17 00:00:00.000\r\n"
              "--B\r\nContent-Disposition: form-data; name=\"quantity\"\r\n\r\n3\r\n"
              "--B\r\nContent-Disposition: form-data; name=\"authors_id[]\"\r\n\r\n3\r\n"
              "--B\r\nContent-Disposition: form-data; name=\"authors_id[]\"\r\n\r\n1\r\n"
              "--B\r\nContent-Disposition: form-data; name=\"publisher_id\"\r\n\r\n12\r\n"
              "--B\r\nContent-Disposition: form-data; name=\"_method\"\r\n\r\nPUT\r\n"
              "--B\r\nContent-Disposition: form-data; name=\"thumbnail\"; filename=\"my %22cover%22%0D%0A.png\"\r\n"
              "Content-Type: application/octet-stream\r\n\r\n"
            + QByteArray("\x89PNG\r\n\0x", 8)
            + "\r\n"
              "--B--\r\n";
        QCOMPARE(form.encode("B"), expected);
    }

    void settingAKeyKeepsItsPlace()
    {
        MultipartForm form;
        form.set(QStringLiteral("a"), QStringLiteral("1"));
        // Absent writes no part but holds index 1, so the later set fills that place instead of
        // adding a fourth field.
        form.set(QStringLiteral("thumbnail"), MultipartForm::Value(MultipartForm::Absent{}));
        form.set(QStringLiteral("b"), QStringLiteral("2"));
        form.set(QStringLiteral("thumbnail"), QStringLiteral("t"));
        QCOMPARE(form.fields().size(), size_t(3));
        QCOMPARE(form.fields()[1].name, QStringLiteral("thumbnail"));
        QCOMPARE(form.encode("X"),
            QByteArray("--X\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n"
                       "--X\r\nContent-Disposition: form-data; name=\"thumbnail\"\r\n\r\nt\r\n"
                       "--X\r\nContent-Disposition: form-data; name=\"b\"\r\n\r\n2\r\n--X--\r\n"));
    }

    void namesAreEscaped_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("quote") << "a\"b" << QByteArray("a%22b");
        QTest::newRow("crlf") << "a\r\nb" << QByteArray("a%0D%0Ab");
        // A line break is written as one CRLF whatever its form, so a lone LF or CR also becomes
        // %0D%0A.
        QTest::newRow("lone lf") << "a\nb" << QByteArray("a%0D%0Ab");
        QTest::newRow("lone cr") << "a\rb" << QByteArray("a%0D%0Ab");
    }

    void namesAreEscaped()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, written);
        MultipartForm form;
        form.set(name, QStringLiteral("v"));
        // Matching up to the closing quote and CRLF proves that nothing else follows the name on
        // its header line.
        QVERIFY(form.encode("B").contains("name=\"" + written + "\"\r\n"));
    }

    void boundariesDiffer()
    {
        QVERIFY(MultipartForm::newBoundary() != MultipartForm::newBoundary());
        QCOMPARE(MultipartForm::contentType("xyz"), QByteArray("multipart/form-data; boundary=xyz"));
    }
};

QTEST_GUILESS_MAIN(MultipartTest)
#include "tst_multipart.moc"
