// Books: the reader's catalogue (list, search, detail) and the administrator's
// list, create, update and delete. Create and update take multipart form data
// because they carry the cover picture.
#include "book_store.h"
#include "copy_store.h"
#include "date_text.h"
#include "delete_guards.h"
#include "images.h"
#include "isbn.h"
#include "picture_decoding.h"
#include "routes.h"
#include "served_cover.h"
#include "server_state.h"
#include "slug.h"
#include "validation.h"

namespace sb {

namespace {

// The text fields of the body as one JSON object. Multipart parts named
// "x[]" become the list "x"; the file part "thumbnail" is read separately.
// A field sent twice, or both as "x" and "x[]", is refused: which one was
// meant cannot be told.
Json formFields(const RequestContext& ctx)
{
    if (!ctx.req.multipart)
        return ctx.jsonBody();
    Json fields = Json::object();
    Validator check(fields);
    for (const auto& [name, part] : ctx.req.parts) {
        if (name == "thumbnail")
            continue;
        const bool isList = name.size() > 2 && name.compare(name.size() - 2, 2, "[]") == 0;
        const std::string field = isList ? name.substr(0, name.size() - 2) : name;
        const auto existing = fields.find(field);
        if (existing != fields.end() && (!isList || !existing->is_array())) {
            if (!check.hasError(field))
                check.fail(field, "The " + fieldLabel(field) + " field is given more than once.");
            continue;
        }
        if (isList)
            fields[field].push_back(part.content);
        else
            fields[field] = part.content;
    }
    check.throwIfAny();
    return fields;
}

bool allExist(Connection& db, const std::string& table, const std::vector<std::int64_t>& ids)
{
    auto st = db.prepare("SELECT COUNT(*) FROM " + table + " WHERE id IN (" + db.idsOf() + ")");
    st.bindAll(idArrayText(ids));
    st.step();
    return st.integer(0) == static_cast<std::int64_t>(ids.size());
}

struct BookInput {
    std::string title, description, publishedAt;
    std::int64_t quantity = 0;
    std::vector<std::int64_t> authorIds, categoryIds;
    std::optional<std::int64_t> publisherId;
    std::optional<std::string> coverBytes, coverExtension;
    // Absent from the form: an update keeps the book's ISBN. Given blank: none.
    bool isbnGiven = false;
    std::optional<std::string> isbn;
};

BookInput readBookInput(RequestContext& ctx, bool coverRequired, std::int64_t bookId = 0)
{
    const Json fields = formFields(ctx);
    Validator check(fields);
    BookInput in;
    const auto title = check.text("title", true);
    const auto description = check.text("description", true, 65535, TextLines::Many);
    const auto published = check.dateTime("published_at", true);
    const auto quantity = check.integer("quantity", true, 0, maxCopiesPerBook);
    in.authorIds = check.idList("authors_id", "authors_id");
    if (!allExist(ctx.db, "authors", in.authorIds))
        check.fail("authors_id", "The selected authors id is invalid.");
    in.categoryIds = check.idList("categories_id", "categories_id");
    if (!allExist(ctx.db, "categories", in.categoryIds))
        check.fail("categories_id", "The selected categories id is invalid.");
    in.isbnGiven = fields.contains("isbn");
    if (const auto isbnText = check.text("isbn", false, 32); isbnText && !isbnText->empty()) {
        const IsbnCheck isbn = checkIsbn(*isbnText);
        if (!isbn.isbn13) {
            check.fail("isbn", isbn.problem);
        } else {
            auto taken = ctx.db.prepare("SELECT title FROM books WHERE isbn = ? AND id <> ?");
            taken.bindAll(*isbn.isbn13, bookId);
            if (taken.step())
                check.fail("isbn", "This ISBN is already the book \u201C" + taken.text(0) + "\u201D's.");
            in.isbn = isbn.isbn13;
        }
    }
    in.publisherId = check.integer("publisher_id", false, 1);
    if (in.publisherId && !allExist(ctx.db, "publishers", {*in.publisherId}))
        check.fail("publisher_id", "The selected publisher id is invalid.");

    const FormPart* coverPart = ctx.req.multipart ? ctx.req.part("thumbnail") : nullptr;
    const bool hasCover = coverPart && !coverPart->content.empty();
    if (hasCover) {
        const std::string& bytes = coverPart->content;
        if (bytes.size() > maxCoverBytes) {
            check.fail("thumbnail", "The thumbnail must not be greater than 5120 kilobytes.");
        } else if (auto extension = imageExtension(bytes); extension && decodesWhole(bytes, *extension)) {
            ServedCover served = servedCover(bytes, *extension);
            in.coverBytes = std::move(served.bytes);
            in.coverExtension = std::move(served.extension);
        } else {
            check.fail("thumbnail", "The thumbnail must be an image of type png, jpeg or webp.");
        }
    } else if (coverRequired) {
        check.fail("thumbnail", "The thumbnail field is required.");
    }
    check.throwIfAny();
    in.title = *title;
    in.description = *description;
    in.publishedAt = published->text();
    in.quantity = *quantity;
    return in;
}

// A new cover, kept only if the change that brought it is: a file is taken away
// again unless keep() is called; a row in the database goes with the transaction.
class PendingCover {
public:
    PendingCover(RequestContext& ctx, const BookInput& in)
        : m_store(ctx.state.covers)
        , m_db(ctx.db)
    {
        if (in.coverBytes)
            m_name = m_store.put(m_db, *in.coverBytes, *in.coverExtension);
    }
    ~PendingCover()
    {
        if (!m_kept && m_name && !m_store.transactional())
            m_store.remove(m_db, *m_name);
    }
    const std::optional<std::string>& name() const { return m_name; }
    void keep() { m_kept = true; }

private:
    const CoverStore& m_store;
    Connection& m_db;
    std::optional<std::string> m_name;
    bool m_kept = false;
};

// Fields are judged inside the write transaction, so that an author, category
// or publisher found there cannot be deleted before the book links to it.
void createBook(RequestContext& ctx)
{
    WriteTransaction tx(ctx.db);
    const BookInput in = readBookInput(ctx, true);
    PendingCover cover(ctx, in);
    const std::string slug = uniqueSlug(ctx.db, "books", slugify(in.title, "book"), 0);
    const std::string now = nowText();
    const auto id
        = ctx.db
              .prepare("INSERT INTO books (title, slug, description, cover_file, published_at, quantity, publisher_id, "
                       "isbn, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING id")
              .bindAll(in.title, slug, in.description, cover.name(), in.publishedAt, in.quantity, in.publisherId,
                  in.isbn, now, now)
              .insertedId();
    insertBookLinks(ctx.db, id, in.authorIds, in.categoryIds);
    changeQuantity(ctx.db, id, in.quantity);
    Json reply = orNotFound(loadBook(ctx.db, id, ctx.baseUrl()));
    tx.commit();
    cover.keep();
    sendData(ctx.res, 201, std::move(reply));
}

void updateBook(RequestContext& ctx)
{
    WriteTransaction tx(ctx.db);
    const auto id = bookIdFromPath(ctx);  // an unknown book is a 404 before any field is judged
    const BookInput in = readBookInput(ctx, false, id);
    PendingCover cover(ctx, in);
    auto old = ctx.db.prepare("SELECT title, slug, cover_file FROM books WHERE id = ?");
    old.bindAll(id);
    old.step();
    const std::string oldTitle = old.text(0);
    std::string slug = old.text(1);
    const auto oldCover = old.optionalText(2);
    if (in.title != oldTitle)
        slug = uniqueSlug(ctx.db, "books", slugify(in.title, "book"), id);
    // Copies are added or taken off the shelf to match; 422 when too few are free.
    changeQuantity(ctx.db, id, in.quantity);
    ctx.db
        .prepare("UPDATE books SET title = ?, slug = ?, description = ?, cover_file = COALESCE(?, cover_file), "
                 "published_at = ?, quantity = ?, publisher_id = ?, isbn = CASE WHEN ? = 1 THEN ? ELSE isbn END, "
                 "updated_at = ? WHERE id = ?")
        .bindAll(in.title, slug, in.description, cover.name(), in.publishedAt, in.quantity, in.publisherId,
            in.isbnGiven ? 1 : 0, in.isbn, nowText(), id)
        .run();
    ctx.db.prepare("DELETE FROM book_authors WHERE book_id = ?").bindAll(id).run();
    ctx.db.prepare("DELETE FROM book_categories WHERE book_id = ?").bindAll(id).run();
    insertBookLinks(ctx.db, id, in.authorIds, in.categoryIds);
    Json reply = orNotFound(loadBook(ctx.db, id, ctx.baseUrl()));
    tx.commit();
    cover.keep();
    if (cover.name() && oldCover)
        ctx.state.covers.remove(ctx.db, *oldCover);  // after the commit: the book no longer names it
    sendData(ctx.res, 200, std::move(reply));
}

// A form cannot send PUT, so the client posts with "_method" = "PUT".
void postToBook(RequestContext& ctx)
{
    bool isUpdate = false;
    if (ctx.req.multipart) {
        const FormPart* method = ctx.req.part("_method");
        isUpdate = method && method->content == "PUT";
    } else {
        const Json body = ctx.jsonBody();
        const auto method = body.find("_method");
        if (method != body.end() && !method->is_string())
            throw ValidationFailed(Json{{"_method", Json::array({"The _method must be the text \"PUT\"."})}});
        isUpdate = method != body.end() && *method == "PUT";
    }
    if (!isUpdate)
        throw ApiError(405, "Use \"_method\" = \"PUT\" to update a book.");
    updateBook(ctx);
}

void deleteBook(RequestContext& ctx)
{
    WriteTransaction tx(ctx.db);
    const auto id = bookIdFromPath(ctx);
    refuseBookDeleteWhileLent(ctx.db, id);
    auto st = ctx.db.prepare("SELECT cover_file FROM books WHERE id = ?");
    st.bindAll(id);
    st.step();
    const auto cover = st.optionalText(0);
    ctx.db.prepare("DELETE FROM books WHERE id = ?").bindAll(id).run();
    tx.commit();
    if (cover)
        ctx.state.covers.remove(ctx.db, *cover);
    sendMessage(ctx.res, 200, "Deleted.");
}

// How current what this request reads of the catalogue is. SQLite: this service's
// count of commits that changed the catalogue, from before its snapshot (no one
// else writes the file). PostgreSQL: the count of the catalogue's changes by
// anyone, read in the same snapshot.
std::uint64_t catalogueVersion(RequestContext& ctx)
{
    if (ctx.db.engine() != Connection::Engine::Postgres)
        return ctx.catalogueChangesAtStart;
    auto st = ctx.db.prepare("SELECT changes FROM catalogue_version WHERE id = 1");
    return st.step() ? static_cast<std::uint64_t>(st.integer(0)) : 0;
}

// The most asked-for reply (every client's first screen): a page built once
// is sent again until the catalogue changes.
std::string bookPageKey(const std::string& baseUrl, const PageRequest& page)
{
    return baseUrl + ' ' + std::to_string(page.page) + ' ' + std::to_string(page.limit);
}

void listBooks(RequestContext& ctx)
{
    const PageRequest page = readPage(ctx.req);
    const std::string key = bookPageKey(ctx.baseUrl(), page);
    const std::uint64_t version = catalogueVersion(ctx);
    ctx.state.bookPages.seen(version, ctx.catalogueChangesAtStart);
    if (auto body = ctx.state.bookPages.find(key, version)) {
        ctx.res.status = 200;
        ctx.res.contentType = jsonContentType;
        ctx.res.body = std::move(*body);
        return;
    }
    sendData(ctx.res, 200, bookPage(ctx.db, page, ctx.baseUrl()));
    ctx.state.bookPages.store(key, version, ctx.res.body);
}

// The visitors' first screen stays while the database is away, if the page was
// made from its last state (ReplyCache::lastKnown).
bool bookPageWhileAway(const HttpRequest& req, HttpResponse& res, ServerState& state)
{
    const auto body = state.bookPages.lastKnown(
        bookPageKey(baseUrlFor(req, state), readPage(req)), state.database.catalogueChanges());
    if (!body)
        return false;
    res.status = 200;
    res.contentType = jsonContentType;
    res.body = *body;
    return true;
}

// One book, with what a reader asks at the shelf: how many copies are free
// and, when none is, when the next is due back.
void showBook(RequestContext& ctx)
{
    const auto id = bookIdFromPath(ctx);
    Json book = orNotFound(loadBook(ctx.db, id, ctx.baseUrl()));
    const CopyCounts counts = copyCounts(ctx.db, id);
    auto next = ctx.db.prepare("SELECT MIN(finish_date) FROM lends WHERE book_id = ? AND returned = 0");
    next.bindAll(id);
    next.step();
    const auto nextDue = next.optionalText(0);
    book["availability"] = Json{{"copies", counts.copies}, {"on_shelf", counts.onShelf},
        {"next_due", nextDue ? Json(nextDue->substr(0, 10)) : Json(nullptr)}};
    sendData(ctx.res, 200, std::move(book));
}

}  // namespace

void addBookRoutes(Router& router)
{
    router.whenStoreAway(bookPageWhileAway).get("/api/books", Access::Public, listBooks);
    // The keyword may hold "/" once decoded, so it takes the rest of the path.
    router.get("/api/books/search/(.+)", Access::Public, [](RequestContext& ctx) {
        sendData(ctx.res, 200, bookSearchPage(ctx.db, ctx.capture(1), readPage(ctx.req), ctx.baseUrl()));
    });
    router.get("/api/books/([^/]+)", Access::Public, showBook);

    router.get("/api/admin/books", Access::Admin, listBooks);
    router.get("/api/admin/books/([^/]+)", Access::Admin, showBook);
    // A cover is decoded whole before it is stored: that is slow work, but not
    // password hashing, whose queue a flood of sign-ins may fill.
    router.post("/api/admin/books", Access::Admin, createBook, RunsOn::Writes);
    router.post("/api/admin/books/([^/]+)", Access::Admin, postToBook, RunsOn::Writes);
    router.put("/api/admin/books/([^/]+)", Access::Admin, updateBook, RunsOn::Writes);
    router.del("/api/admin/books/([^/]+)", Access::Admin, deleteBook);
}

}  // namespace sb
