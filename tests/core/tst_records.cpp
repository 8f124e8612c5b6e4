/*
 * Checks that the library's records survive the trip from JSON to C++ and back, and that
 * date-times are read, printed and refused as expected. A record is built by its static
 * fromJson(), which throws DecodeError on input it cannot use, and is written by toJson(), whose
 * keys are compared in order. The tests work on literal JSON and share no state, so they may run
 * in any order. A table-driven test runs once for each row that the slot of the same name ending
 * in _data has set up.
 */
#include "models/records.h"

#include <QtTest>
#include <unordered_set>

namespace {

// A literal that is not valid JSON throws the parser's own error here, not DecodeError, so a
// typing slip in a test is not mistaken for a record being refused.
Json parse(const char* text)
{
    return Json::parse(text);
}

QStringList keysOf(const Json& object)
{
    QStringList keys;
    // Keys are taken in the order the object yields them, so comparing the result with a list
    // checks order as well as names. The expected lists are not alphabetical, so these tests fail
    // if Json stops keeping insertion order.
    for (const auto& [key, value] : object.items())
        keys.append(QString::fromStdString(key));
    return keys;
}

// Returns the text of the DecodeError thrown while reading an R, or an empty string when the
// reading succeeds. Other exceptions pass through and fail the test. Callers must therefore look
// for a non-empty text, or a successful read would count as the expected failure.
template <class R> QString readFailure(const Json& json)
{
    try {
        R::fromJson(json);
    } catch (const DecodeError& e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

}  // namespace

class RecordsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void quantityAsIntegerOrTextReadsAlike()
    {
        const Book a = Book::fromJson(parse(R"({"id":1,"title":"T","quantity":3})"));
        const Book b = Book::fromJson(parse(R"({"id":1,"title":"T","quantity":"3"})"));
        QCOMPARE(a.quantity, std::optional<int>(3));
        QVERIFY(a == b);
        // Equal records must hash alike, or an unordered container would keep both; the hash has
        // to work on the number 3, not on the way it was spelled.
        QCOMPARE(a.hash(), b.hash());
    }

    // An absent key and an explicit null both leave the field empty. The "{}" on the right also
    // shows that a book may be read with no field at all, even without id and title.
    void nullAndMissingOptionalFieldsReadAlike()
    {
        QVERIFY(Book::fromJson(parse(R"({"description":null,"publisher":null})")) == Book::fromJson(parse("{}")));
    }

    void bookWithIdAndTitleWritesAllKeysInOrder()
    {
        Book book;
        book.id = 4;
        book.title = QStringLiteral("Dune");
        const Json json = book.toJson();
        QCOMPARE(keysOf(json),
            QStringList({"id", "title", "slug", "description", "authors", "thumbnail", "categories", "published_at",
                "quantity", "publisher"}));
        // Unset fields are written as null and not left out: ten keys, of which id and title are
        // set, leaves 10 - 2 = 8 nulls.
        int nulls = 0;
        for (const auto& [key, value] : json.items())
            nulls += value.is_null();
        QCOMPARE(nulls, 8);
    }

    // Default-constructed records have nothing filled in, so these lists also show that the keys
    // do not depend on which fields are set. Adding or moving a field in a record means changing
    // its list here.
    void writtenKeyOrders()
    {
        QCOMPARE(keysOf(Role{}.toJson()), QStringList({"id", "name", "created_at", "updated_at"}));
        QCOMPARE(keysOf(User{}.toJson()),
            QStringList({"id", "name", "email", "address", "role", "created_at", "updated_at"}));
        QCOMPARE(keysOf(User{}.forRegister()), QStringList({"name", "email", "address"}));
        QCOMPARE(keysOf(Author{}.toJson()), QStringList({"id", "name", "slug", "books"}));
        QCOMPARE(
            keysOf(CategoryModel{}.toJson()), QStringList({"id", "name", "slug", "books", "created_at", "updated_at"}));
        QCOMPARE(
            keysOf(Publisher{}.toJson()), QStringList({"id", "name", "slug", "books", "created_at", "updated_at"}));
        QCOMPARE(keysOf(Lend{}.toJson()), QStringList({"id", "start_date", "finish_date", "returned", "book", "user"}));
    }

    void userWithRoleRoundTrips()
    {
        const Json source = parse(R"({"id":7,"name":"Ada","email":"ada@example.org","address":"Main St",
            "role":{"id":1,"name":"admin","created_at":"2023-01-01","updated_at":null},"created_at":"x","updated_at":"y"})");
        const User user = User::fromJson(source);
        QVERIFY(user.isAdmin());
        const Json written = user.toJson();
        // The role must come back out as a nested object with its own four keys, the null
        // updated_at included, or the second reading could not rebuild it.
        QVERIFY(written["role"].is_object());
        QCOMPARE(keysOf(written["role"]), QStringList({"id", "name", "created_at", "updated_at"}));
        // Going through dump() and parse() tests the text that would really be sent, not just the
        // Json value in memory.
        QVERIFY(User::fromJson(Json::parse(written.dump())) == user);
        QCOMPARE(User::fromJson(Json::parse(written.dump())).hash(), user.hash());
    }

    // The id and role are filled in to show that registering leaves them out, while the address,
    // which is not set, is still written as null.
    void forRegisterWritesOnlyThreeKeys()
    {
        User user;
        user.id = 3;
        user.name = QStringLiteral("N");
        user.email = QStringLiteral("e@x.io");
        user.role = Role{1, QStringLiteral("admin"), {}, {}};
        const Json j = user.forRegister();
        QCOMPARE(keysOf(j), QStringList({"name", "email", "address"}));
        QVERIFY(j["address"].is_null());
    }

    void lendsWithEqualNestedBooksAreEqual()
    {
        Lend a, b;
        a.id = b.id = 1;
        a.book = Book::fromJson(parse(R"({"id":2,"title":"X"})"));
        b.book = Book::fromJson(parse(R"({"id":2,"title":"X"})"));
        QVERIFY(a == b);
        // The set calls on both the hash and ==. Two separately built lends collapse into one
        // entry only if the hash also follows the content of the nested book.
        std::unordered_set<Lend> set{a, b};
        QCOMPARE(set.size(), size_t(1));
        // Only the nested title changes, and both books keep id 2, so a comparison that stopped at
        // the ids would fail here.
        b.book->title = QStringLiteral("Y");
        QVERIFY(!(a == b));
    }

    void nestedRecordsAndEnvelopesRead()
    {
        const Book book = Book::fromJson(parse(R"({"id":1,"authors":[{"id":2,"name":"A","slug":"a"}],
            "categories":[{"id":3,"name":"C","slug":"c"}],"publisher":{"id":4,"name":"P","slug":"p"},
            "published_at":"2023-05-17T08:30:00.000000Z"})"));
        QCOMPARE(book.authors->at(0).name, std::optional<QString>("A"));
        QCOMPARE(book.categories->at(0).slug, std::optional<QString>("c"));
        QCOMPARE(book.publisher->id, std::optional<int>(4));
        // Six fraction digits go in and three come out, because the last three are zero; the
        // dateTimeText rows show the other cases.
        QCOMPARE(book.publishedAt->toText(), QStringLiteral("2023-05-17 08:30:00.000Z"));

        // An author may lack a name, and its books are a page whose list is under "records". The
        // counters are taken as given: 41 in total with a single record present is accepted.
        const Author author
            = Author::fromJson(parse(R"({"slug":"a","books":{"current_page":2,"total_page":3,"total_records":41,
            "records":[{"id":9}]}})"));
        QVERIFY(!author.name);
        QCOMPARE(author.books->totalRecords, 41);
        QCOMPARE(author.books->records.size(), size_t(1));
        QVERIFY(Author::fromJson(Json::parse(author.toJson().dump())) == author);
    }

    // The last column is a part of the message, not the whole, so wording around it may change.
    // What must stay is the name of the field and, for a nested or named record, the prefix
    // telling where it was, as in "role: \"name\"".
    void readerFailures_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("mentions");
        QTest::newRow("user without email") << "user"
                                            << R"({"name":"A"})"
                                            << "\"email\" is missing";
        QTest::newRow("user name not text") << "user"
                                            << R"({"name":5,"email":"e"})"
                                            << "\"name\" must be a text";
        QTest::newRow("role without name") << "user"
                                           << R"({"name":"A","email":"e","role":{"id":1}})"
                                           << "role: \"name\"";
        // The number 1 is not taken for true, although quantity does accept a number written as
        // text.
        QTest::newRow("lend returned as 1") << "lend"
                                            << R"({"returned":1})"
                                            << "\"returned\"";
        QTest::newRow("quantity not a number") << "book"
                                               << R"({"quantity":"three"})"
                                               << "\"quantity\"";
        QTest::newRow("quantity a float") << "book"
                                          << R"({"quantity":2.5})"
                                          << "\"quantity\"";
        QTest::newRow("published_at not a date") << "book"
                                                 << R"({"published_at":"next tuesday"})"
                                                 << "\"published_at\"";
        // The form is right but February has no 30th day, so the calendar is checked as well as
        // the pattern.
        QTest::newRow("impossible date") << "book"
                                         << R"({"published_at":"2023-02-30"})"
                                         << "\"published_at\"";
        QTest::newRow("categories not a list") << "book"
                                               << R"({"categories":{}})"
                                               << "\"categories\"";
        // 99999999999 is beyond the 2147483647 that a 32-bit int holds; it must be refused, not
        // cut down to some other id.
        QTest::newRow("id too large") << "book"
                                      << R"({"id":99999999999})"
                                      << "\"id\" is out of range";
        QTest::newRow("not an object") << "book"
                                       << R"([1,2])"
                                       << "expected a JSON object";
        QTest::newRow("category without name") << "category"
                                               << R"({"slug":"s"})"
                                               << "category: \"name\" is missing";
        QTest::newRow("publisher without slug") << "publisher"
                                                << R"({"name":"n"})"
                                                << "publisher: \"slug\" is missing";
        QTest::newRow("author books not a page") << "author"
                                                 << R"({"books":[]})"
                                                 << "\"books\"";
    }

    void readerFailures()
    {
        QFETCH(QString, record);
        QFETCH(QString, json);
        QFETCH(QString, mentions);
        const Json value = Json::parse(json.toStdString());
        QString failure;
        // The row's first column picks the type to read. A name that matches none of these leaves
        // the failure empty, and since no row has an empty "mentions", the final check then fails
        // instead of passing unnoticed.
        if (record == "user")
            failure = readFailure<User>(value);
        if (record == "lend")
            failure = readFailure<Lend>(value);
        if (record == "book")
            failure = readFailure<Book>(value);
        if (record == "category")
            failure = readFailure<CategoryModel>(value);
        if (record == "publisher")
            failure = readFailure<Publisher>(value);
        if (record == "author")
            failure = readFailure<Author>(value);
        QVERIFY2(failure.contains(mentions), qPrintable(failure));
    }

    void categoryAndPublisherAreDistinctTypes()
    {
        // Both types write the same six keys, so only the compiler can tell them apart. These
        // checks stop the build, not the run, if one becomes an alias of the other or converts to
        // it.
        static_assert(!std::is_same_v<CategoryModel, Publisher>);
        static_assert(!std::is_convertible_v<CategoryModel, Publisher>);
    }

    void paginationNeedsIntegerCounters()
    {
        // Counters are stricter than a book's quantity: "2" as text is refused, and so is a
        // missing one. The records are handed over as a second argument, already read.
        QVERIFY_THROWS_EXCEPTION(DecodeError,
            Pagination<Book>::fromJson(parse(R"({"current_page":1,"total_page":"2","total_records":3})"), {}));
        QVERIFY_THROWS_EXCEPTION(
            DecodeError, Pagination<Book>::fromJson(parse(R"({"current_page":1,"total_records":3})"), {}));
        const auto page
            = Pagination<Book>::fromJson(parse(R"({"current_page":1,"total_page":2,"total_records":3})"), {Book{}});
        // The extra parentheses keep the macro from splitting its argument at the commas inside
        // the braces.
        QVERIFY((page == Pagination<Book>{1, 2, 3, {Book{}}}));
    }

    // The fraction is printed with three digits when the last three of six are zero and with six
    // otherwise: .5 gives .500 and .000001 stays whole. Digits after the sixth are dropped, not
    // rounded.
    void dateTimeText_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("text");
        QTest::newRow("date only") << "2023-05-17"
                                   << "2023-05-17 00:00:00.000";
        QTest::newRow("utc with micros") << "2023-05-17T10:20:30.123456Z"
                                         << "2023-05-17 10:20:30.123456Z";
        QTest::newRow("micros only") << "2023-05-17T10:20:30.000001Z"
                                     << "2023-05-17 10:20:30.000001Z";
        QTest::newRow("short fraction") << "2023-05-17T10:20:30.5"
                                        << "2023-05-17 10:20:30.500";
        QTest::newRow("long fraction truncated") << "2023-05-17T10:20:30.1234567"
                                                 << "2023-05-17 10:20:30.123456";
        QTest::newRow("blank separator") << "2023-05-17 00:00:00.000"
                                         << "2023-05-17 00:00:00.000";
        // An offset is taken off to reach UTC, and the date moves with it: 03:00 less 7 hours is
        // 20:00 on the day before. In the next row 22:30 plus 2:30 is 01:00 on the day after.
        QTest::newRow("offset becomes utc") << "2023-05-17T03:00:00+07:00"
                                            << "2023-05-16 20:00:00.000Z";
        QTest::newRow("negative offset") << "2023-05-17T22:30:00-0230"
                                         << "2023-05-18 01:00:00.000Z";
        QTest::newRow("basic form") << "20230517T1020"
                                    << "2023-05-17 10:20:00.000";
        QTest::newRow("first day") << "0001-01-01"
                                   << "0001-01-01 00:00:00.000";
        // 00:30 at -01:00 is 01:30 UTC, still in year 1. The same time at +01:00 would fall in
        // year 0 and is among the rejected inputs.
        QTest::newRow("offset moves into the first year") << "0001-01-01T00:30-01:00"
                                                          << "0001-01-01 01:30:00.000Z";
        QTest::newRow("last instant") << "9999-12-31T23:59:59.999999Z"
                                      << "9999-12-31 23:59:59.999999Z";
        // Without a sign the year takes four digits, so 202305 is 2023 and month 05, followed by
        // day 17. The signed row below reads all six digits as the year.
        QTest::newRow("a year of six digits would leave no day") << "202305-17"
                                                                 << "2023-05-17 00:00:00.000";
        QTest::newRow("signed six-digit year") << "+002023-05-17"
                                               << "2023-05-17 00:00:00.000";
        QTest::newRow("comma fraction, blank before the zone") << "2023-05-17T10:20:30,5 Z"
                                                               << "2023-05-17 10:20:30.500Z";
        QTest::newRow("fraction then basic offset") << "2023-05-17T10:20:30.5+0100"
                                                    << "2023-05-17 09:20:30.500Z";
    }

    void dateTimeText()
    {
        QFETCH(QString, input);
        QFETCH(QString, text);
        const auto parsed = DateTime::parse(input);
        QVERIFY(parsed);
        QCOMPARE(parsed->toText(), text);
        // The printed text must read back to the same value, so toText() may not lose the fraction
        // or the Z.
        QCOMPARE(DateTime::parse(parsed->toText()), parsed);
    }

    void dateTimeRejects_data()
    {
        // Range is judged after the offset is applied: 9999-12-31T23:30-01:00 would be 00:30 in
        // year 10000. A five-digit year is refused even where its UTC time falls back into 9999.
        // 2023-02-29 fails because 2023 is no leap year.
        QTest::addColumn<QString>("input");
        for (const char* bad :
            {"", "17/05/2023", "2023-13-01", "2023-02-29", "2023-05-17T24:00", "2023-05-17T10:61", "2023-05-17X",
                "yesterday", "0000-01-01", "-0001-01-01", "-2023-05-17T10:00Z", "10000-01-01", "0001-01-01T00:30+01:00",
                "0001-01-01T00:00:00.5+00:01", "9999-12-31T23:30-01:00", "+10000-01-01T00:30+01:00",
                "2023-05-17T10:20:30.", "2023-05-17T10:20+1", "2023-05-17T1", "2023-05-17T10:20:3", "2023051712"})
            QTest::newRow(bad) << QString::fromLatin1(bad);
    }

    void dateTimeRejects()
    {
        QFETCH(QString, input);
        QVERIFY(!DateTime::parse(input));
    }

    void localMidnightText()
    {
        QCOMPARE(DateTime::localMidnight(QDate(2023, 5, 17)).toText(), QStringLiteral("2023-05-17 00:00:00.000"));
        // The same clock reading in UTC is a different value, so whether a time is local or UTC
        // counts in the comparison, whatever zone the machine runs in.
        QVERIFY(!(DateTime::localMidnight(QDate(2023, 5, 17)) == *DateTime::parse(u"2023-05-17T00:00:00Z")));
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc output is included
// below because the class with Q_OBJECT is defined in this source and not in a header.
QTEST_GUILESS_MAIN(RecordsTest)
#include "tst_records.moc"
