/*
 * Reads, writes, compares and hashes the records that contain one another: a book holds authors,
 * categories and a publisher, and an author or group holds a page of books, whose elements are
 * read by Book::fromJson again. The recursion follows the nesting of the JSON and ends where
 * nested records are absent. Reading goes through JsonReader, where one bad nested field fails the
 * outermost record too. The two envelope functions are the shared link between the groups or
 * authors and their books.
 */
#include "models/records.h"

#include "models/calendar_date.h"
#include "models/json_value.h"

namespace {

Json dateTimeValue(const std::optional<DateTime>& v)
{
    return v ? Json(v->toText().toStdString()) : Json(nullptr);
}

// clang 16 crashes compiling the out-of-line defaulted comparisons below (records
// that contain one another) unless Book's own comparison is used before them.
[[maybe_unused]] bool sameBook(const Book& a, const Book& b)
{
    return a == b;
}

std::optional<int> readQuantity(const JsonReader& r)
{
    // Accepts a JSON integer or a text holding one, so 12 and " 12 " both give 12. A number such
    // as 3.0 is stored as a float, matches neither case and fails. A missing or null quantity is
    // simply unknown.
    const Json* v = r.find("quantity");
    if (!v)
        return std::nullopt;
    if (v->is_number_integer())
        return JsonReader::toInt(*v, "book", "quantity");
    if (!v->is_string())
        r.fail("quantity", "must be an integer or a text holding one");
    bool ok = false;
    const int n = textOf(*v).trimmed().toInt(&ok);
    if (!ok)
        r.fail("quantity", "is not a whole number");
    return n;
}

// The copies not lost are the book's quantity when the service leaves them out.
std::optional<BookAvailability> readAvailability(const JsonReader& r, std::optional<int> quantity)
{
    const Json* v = r.find("availability");
    if (!v)
        return std::nullopt;
    const JsonReader a(*v, "availability");
    // With neither copies nor a quantity the count is 0. on_shelf has no such fallback: an
    // availability object without it fails the whole book.
    return BookAvailability{a.optionalInt("copies").value_or(quantity.value_or(0)), a.requiredInt("on_shelf"),
        readCalendarDate(a, "next_due")};
}

}  // namespace

Book Book::fromJson(const Json& json)
{
    const JsonReader r(json, "book");
    Book book;
    book.id = r.optionalInt("id");
    book.title = r.optionalText("title");
    book.slug = r.optionalText("slug");
    book.description = r.optionalText("description");
    book.thumbnail = r.optionalText("thumbnail");
    if (auto text = r.optionalText("published_at")) {
        // A missing date leaves the field empty, but a text that does not parse fails the book, so
        // a bad date is not mistaken for an unknown one.
        book.publishedAt = DateTime::parse(*text);
        if (!book.publishedAt)
            r.fail("published_at", "is not an ISO 8601 date or date-time");
    }
    // Has to come before readAvailability below, which falls back on this quantity for its copies.
    book.quantity = readQuantity(r);
    book.categories = r.optionalList<CategoryModel>("categories");
    book.authors = r.optionalList<Author>("authors");
    book.publisher = r.optionalRecord<Publisher>("publisher");
    book.isbn = r.optionalText("isbn");
    book.availability = readAvailability(r, book.quantity);
    return book;
}

Json Book::toJson() const
{
    // Json is an ordered type, so the order of these assignments is the order of the keys in the
    // output. Absent fields are written as null, apart from the last two, which are left out
    // altogether.
    Json j = Json::object();
    j["id"] = jsonValue(id);
    j["title"] = jsonValue(title);
    j["slug"] = jsonValue(slug);
    j["description"] = jsonValue(description);
    j["authors"] = jsonValue(authors);
    j["thumbnail"] = jsonValue(thumbnail);
    j["categories"] = jsonValue(categories);
    j["published_at"] = dateTimeValue(publishedAt);
    j["quantity"] = jsonValue(quantity);
    j["publisher"] = jsonValue(publisher);
    if (isbn)  // written only when known, so a book without it reads as before
        j["isbn"] = jsonValue(isbn);
    if (availability)  // written only when known, so a book without it reads as before
        j["availability"] = Json{{"copies", availability->copies}, {"on_shelf", availability->onShelf},
            {"next_due", calendarDateValue(availability->nextDue)}};
    return j;
}

std::size_t Book::hash() const
{
    // The availability is folded into one number: 2 on the shelf of 3 copies give 2 * 1009 + 3 =
    // 2021, and no availability gives -1. Its next due date is not hashed. That can only cause
    // extra collisions, as equal books still hash alike.
    return HashBuilder()
        .add(id)
        .add(title)
        .add(slug)
        .add(description)
        .add(thumbnail)
        .add(publishedAt)
        .add(quantity)
        .add(categories)
        .add(authors)
        .add(publisher)
        .add(isbn)
        .add(availability ? availability->onShelf * 1009 + availability->copies : -1)
        .result();
}

std::optional<Pagination<Book>> readBooksEnvelope(const JsonReader& reader)
{
    // A missing or null "books" means the page is unknown, which is not the same as a page with an
    // empty list.
    const Json* envelope = reader.find("books");
    if (!envelope)
        return std::nullopt;
    if (!envelope->is_object())
        reader.fail("books", "must be a page object");
    // writeBooksEnvelope stores the list under "records", while the service uses "data"; taking
    // either lets a record written by toJson be read back. If both are present, "records" wins.
    const char* listKey = envelope->contains("records") ? "records" : "data";
    auto list = envelope->find(listKey);
    if (list == envelope->end() || !list->is_array())
        reader.fail("books", "has no list of books under \"data\"");
    // The three page counters are required, so a list without them still fails.
    return Pagination<Book>::fromJson(*envelope, reader.readList<Book>(*list, "books"));
}

Json writeBooksEnvelope(const std::optional<Pagination<Book>>& books)
{
    // readBooksEnvelope reads this null back as no page.
    if (!books)
        return nullptr;
    Json j = Json::object();
    j["current_page"] = books->currentPage;
    j["total_page"] = books->totalPage;
    j["total_records"] = books->totalRecords;
    j["records"] = jsonValue(books->records);
    return j;
}

// ---- authors -------------------------------------------------------------

Author Author::fromJson(const Json& json)
{
    const JsonReader r(json, "author");
    Author author;
    author.id = r.optionalInt("id");
    author.name = r.optionalText("name");
    author.slug = r.optionalText("slug");
    author.books = readBooksEnvelope(r);
    return author;
}

Json Author::toJson() const
{
    Json j = Json::object();
    j["id"] = jsonValue(id);
    j["name"] = jsonValue(name);
    j["slug"] = jsonValue(slug);
    j["books"] = writeBooksEnvelope(books);
    return j;
}

// Defaulted here, where Book is complete: comparing authors compares their pages of books, and
// those books compare their authors in turn.
bool Author::operator==(const Author&) const = default;

std::size_t Author::hash() const
{
    return HashBuilder().add(id).add(name).add(slug).add(books).result();
}

// ---- categories and publishers ------------------------------------------

template <class Kind> BookGroup<Kind> BookGroup<Kind>::fromJson(const Json& json)
{
    // Kind supplies the record name used in failures. Unlike an author, a group must have a name
    // and a slug.
    const JsonReader r(json, Kind::name);
    BookGroup group;
    group.name = r.requiredText("name");
    group.slug = r.requiredText("slug");
    group.id = r.optionalInt("id");
    group.books = readBooksEnvelope(r);
    group.createdAt = r.optionalText("created_at");
    group.updatedAt = r.optionalText("updated_at");
    return group;
}

template <class Kind> Json BookGroup<Kind>::toJson() const
{
    Json j = Json::object();
    j["id"] = jsonValue(id);
    j["name"] = jsonValue(name);
    j["slug"] = jsonValue(slug);
    j["books"] = writeBooksEnvelope(books);
    j["created_at"] = jsonValue(createdAt);
    j["updated_at"] = jsonValue(updatedAt);
    return j;
}

template <class Kind> bool BookGroup<Kind>::operator==(const BookGroup&) const = default;

template <class Kind> std::size_t BookGroup<Kind>::hash() const
{
    return HashBuilder().add(id).add(name).add(slug).add(books).add(createdAt).add(updatedAt).result();
}

// The member templates are defined only in this source file, so these two lines produce the code
// other files link against. A further Kind needs its own line here.
template struct BookGroup<CategoryKind>;
template struct BookGroup<PublisherKind>;

// ---- lends ---------------------------------------------------------------

Lend Lend::fromJson(const Json& json)
{
    // The book, user and copy are decoded by their own readers, and a lend without them is
    // accepted.
    const JsonReader r(json, "lend");
    Lend lend;
    lend.id = r.optionalInt("id");
    lend.startDate = r.optionalText("start_date");
    lend.finishDate = r.optionalText("finish_date");
    lend.returned = r.optionalBool("returned");
    lend.book = r.optionalRecord<Book>("book");
    lend.user = r.optionalRecord<User>("user");
    lend.copy = r.optionalRecord<CopyRef>("copy");
    lend.renewals = r.optionalInt("renewals");
    lend.dueDate = readCalendarDate(r, "due_date");
    return lend;
}

Json Lend::toJson() const
{
    Json j = Json::object();
    j["id"] = jsonValue(id);
    j["start_date"] = jsonValue(startDate);
    j["finish_date"] = jsonValue(finishDate);
    j["returned"] = jsonValue(returned);
    j["book"] = jsonValue(book);
    j["user"] = jsonValue(user);
    // Written only when known, so a lend of a library without copies reads as before.
    if (copy)
        j["copy"] = copy->toJson();
    if (renewals)
        j["renewals"] = *renewals;
    if (dueDate)
        j["due_date"] = calendarDateValue(dueDate);
    return j;
}

std::size_t Lend::hash() const
{
    // The copy enters by its barcode alone and the due date as its Julian day, so 1 January 2000
    // adds 2451545 and no date adds 0. Fields left out here may make unequal lends collide, which
    // a hash allows.
    return HashBuilder()
        .add(id)
        .add(startDate)
        .add(finishDate)
        .add(returned)
        .add(book)
        .add(user)
        .add(copy ? copy->barcode : QString())
        .add(renewals)
        .add(dueDate ? int(dueDate->toJulianDay()) : 0)
        .result();
}
