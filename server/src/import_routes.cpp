// Books and readers brought in from a spreadsheet: rows of a batch judged one by one, each
// created, reused (already in the library) or refused with its reason. A batch is
// one transaction; a dry run does the same work and rolls it back, so what it
// reports is exactly what the import would do.
#include "book_store.h"
#include "copy_store.h"
#include "crypto.h"
#include "date_text.h"
#include "isbn.h"
#include "routes.h"
#include "schema.h"
#include "slug.h"
#include "validation.h"

#include <algorithm>
#include <cctype>
#include <set>

namespace sb {

namespace {

// Also scales the JSON limits in readBatch, so raising it lets larger bodies be parsed and keeps
// the write transaction open longer.
constexpr std::size_t maxRowsPerBatch = 500;

// Thrown by the row functions and caught in importRows: it ends the row with this text as the
// reason, and the batch goes on.
struct Refused : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::string trimmed(std::string text)
{
    // The unsigned char parameter matters: isspace is undefined for negative values, which the
    // bytes of non-ASCII letters can be.
    const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    while (!text.empty() && blank(text.back()))
        text.pop_back();
    std::size_t start = 0;
    while (start < text.size() && blank(text[start]))
        ++start;
    return text.substr(start);
}

// A field as text: absent or null is empty; a number is written out.
std::string textOf(const Json& row, const char* key)
{
    const auto it = row.find(key);
    if (it == row.end() || it->is_null())
        return {};
    if (it->is_string())
        return trimmed(it->get<std::string>());
    // Spreadsheets often deliver ISBNs and years as numbers: 1999 becomes "1999". A fraction, a
    // boolean, a list or an object is refused below.
    if (it->is_number_integer())
        return std::to_string(it->get<std::int64_t>());
    throw Refused(std::string("The ") + key + " must be text.");
}

// A list given as an array or as one text with the names split by ";" (a name may
// hold a comma: "Pratchett, Terry").
std::vector<std::string> listOf(const Json& row, const char* key)
{
    // Keeps the order of first appearance and drops exact repeats, so a barcode listed twice in
    // one row is inserted once. The comparison minds case: "Ann" and "ann" both stay.
    std::vector<std::string> out;
    const auto add = [&out](const std::string& name) {
        const std::string clean = trimmed(name);
        if (!clean.empty() && std::find(out.begin(), out.end(), clean) == out.end())
            out.push_back(clean);
    };
    const auto it = row.find(key);
    if (it != row.end() && it->is_array()) {
        for (const auto& item : *it) {
            // Stricter than textOf: a bare number inside an array is refused, while a number given
            // as the whole field is accepted.
            if (!item.is_string())
                throw Refused(std::string("The ") + key + " must be names.");
            add(item.get<std::string>());
        }
        return out;
    }
    const std::string text = textOf(row, key);
    std::size_t from = 0;
    // For "Ann; Bob" the first pass cuts at 3 and adds "Ann", and the second runs from 4 to the
    // end at 8 and adds "Bob"; from is then 9 and the loop stops. Empty pieces, as in "Ann;;Bob",
    // are dropped by add, so an empty text gives an empty list.
    while (from <= text.size()) {
        const std::size_t to = std::min(text.find(';', from), text.size());
        add(text.substr(from, to - from));
        from = to + 1;
    }
    return out;
}

// The record of `table` with this name (case aside), made when there is none.
std::int64_t namedRecord(Connection& db, const std::string& table, const std::string& name, const char* fallback)
{
    // The table name becomes part of the SQL, so it must be a constant from the code and never a
    // value from a row. If several records share the name, the oldest id wins.
    auto found = db.prepare("SELECT id FROM " + table + " WHERE LOWER(name) = LOWER(?) ORDER BY id LIMIT 1");
    found.bindAll(name);
    if (found.step())
        return found.integer(0);
    const std::string now = nowText();
    // The new record is visible to later rows of the same transaction, so ten rows naming one new
    // author create it once.
    return db.prepare("INSERT INTO " + table + " (name, slug, created_at, updated_at) VALUES (?, ?, ?, ?) RETURNING id")
        .bindAll(name, uniqueSlug(db, table, slugify(name, fallback), 0), now, now)
        .insertedId();
}

std::optional<std::int64_t> bookByIsbn(Connection& db, const std::string& isbn)
{
    auto st = db.prepare("SELECT id FROM books WHERE isbn = ?");
    st.bindAll(isbn);
    return st.step() ? std::optional(st.integer(0)) : std::nullopt;
}

// Without an ISBN, a book of the same title (case aside) and without a number is
// taken for the same book, so that importing a file again creates nothing twice.
std::optional<std::int64_t> bookByTitle(Connection& db, const std::string& title)
{
    auto st = db.prepare("SELECT id FROM books WHERE LOWER(title) = LOWER(?) AND isbn IS NULL ORDER BY id LIMIT 1");
    st.bindAll(title);
    return st.step() ? std::optional(st.integer(0)) : std::nullopt;
}

std::string slugOf(Connection& db, std::int64_t bookId)
{
    auto st = db.prepare("SELECT slug FROM books WHERE id = ?");
    st.bindAll(bookId);
    // The result of step() is not checked: call this only with the id of a book that was just
    // found or inserted.
    st.step();
    return st.text(0);
}

// Checks the row's title, number, copies, year and barcodes, then looks for the book. A known book
// only gains missing copies; an unknown one is inserted with its authors, categories, publisher
// and copies.
Json importBook(Connection& db, const Json& row)
{
    const std::string title = textOf(row, "title");
    if (title.empty())
        throw Refused("The title is missing.");
    if (title.size() > 255)
        throw Refused("The title is longer than 255 characters.");
    std::optional<std::string> isbn;
    if (const std::string isbnText = textOf(row, "isbn"); !isbnText.empty()) {
        const IsbnCheck check = checkIsbn(isbnText);
        if (!check.isbn13)
            throw Refused(check.problem);
        // The number is stored and looked up in the form checkIsbn returns, so different spellings
        // that it brings to the same form find the same book.
        isbn = check.isbn13;
    }
    const std::vector<std::string> barcodes = listOf(row, "barcodes");
    const std::string copiesText = textOf(row, "copies");
    // Without a copies field the count is the number of barcodes, which is 0 when there are none
    // either.
    std::int64_t copies = static_cast<std::int64_t>(barcodes.size());
    if (!copiesText.empty()) {
        if (!barcodes.empty())
            throw Refused("Give either copies or barcodes, not both.");
        // The length test comes first so that stoll cannot overflow on a long run of digits. Signs
        // and fractions such as "-1" or "2.5" fail the digit test.
        if (copiesText.size() > 4 || !std::all_of(copiesText.begin(), copiesText.end(), ::isdigit)
            || std::stoll(copiesText) > maxCopiesPerBook)
            throw Refused("The copies must be a whole number from 0 to " + std::to_string(maxCopiesPerBook) + ".");
        copies = std::stoll(copiesText);
    }
    // A row without a year gets this date; with the year 1999 it becomes 1999-01-01.
    std::string published = "2000-01-01";
    if (const std::string year = textOf(row, "year"); !year.empty()) {
        if (year.size() != 4 || !std::all_of(year.begin(), year.end(), ::isdigit))
            throw Refused("The year must be four digits.");
        published = year + "-01-01";
    }
    const std::string shelfText = textOf(row, "shelf");
    const std::optional<std::string> shelf = shelfText.empty() ? std::nullopt : std::optional(shelfText);

    const auto existing = isbn ? bookByIsbn(db, *isbn) : bookByTitle(db, title);
    // Every barcode is checked before the first copy is inserted. One that already belongs to this
    // same book is fine, which lets the same file be imported again; one held by another book
    // refuses the row.
    for (const auto& barcode : barcodes) {
        const auto copy = findCopy(db, barcode);
        if (!copy)
            continue;
        if (!existing || copy->bookId != *existing)
            throw Refused("The barcode " + barcode + " is already used by a copy of \u201C" + copy->title + "\u201D.");
    }
    if (existing) {
        // The same book: only the copies it does not have yet are added.
        std::int64_t added = 0;
        // If the book has A1 and the row lists A1 and A2, only A2 is inserted and copies_added is
        // 1. The row's other fields, a plain copies number included, do not change a book that
        // exists.
        for (const auto& barcode : barcodes)
            if (!findCopy(db, barcode)) {
                insertCopy(db, *existing, barcode, shelf);
                ++added;
            }
        if (added > 0)
            syncQuantity(db, *existing);
        return Json{{"outcome", "reused"}, {"id", *existing}, {"slug", slugOf(db, *existing)}, {"copies_added", added}};
    }

    std::vector<std::int64_t> authorIds, categoryIds;
    for (const auto& name : listOf(row, "authors"))
        authorIds.push_back(namedRecord(db, "authors", name, "author"));
    for (const auto& name : listOf(row, "categories"))
        categoryIds.push_back(namedRecord(db, "categories", name, "category"));
    std::optional<std::int64_t> publisherId;
    if (const std::string publisher = textOf(row, "publisher"); !publisher.empty())
        publisherId = namedRecord(db, "publishers", publisher, "publisher");
    const std::string now = nowText();
    // The quantity starts at 0 and is set further down, once the book has an id that its copies
    // can refer to.
    const auto id = db.prepare("INSERT INTO books (title, slug, description, cover_file, published_at, quantity, "
                               "publisher_id, isbn, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
                               "RETURNING id")
                        .bindAll(title, uniqueSlug(db, "books", slugify(title, "book"), 0), textOf(row, "description"),
                            std::optional<std::string>(), parseDateTime(published)->text(), std::int64_t{0},
                            publisherId, isbn, now, now)
                        .insertedId();
    insertBookLinks(db, id, authorIds, categoryIds);
    if (!barcodes.empty()) {
        // Given barcodes are inserted one by one and the quantity is then brought in line with
        // them. Without barcodes, changeQuantity gets the plain number asked for.
        for (const auto& barcode : barcodes)
            insertCopy(db, id, barcode, shelf);
        syncQuantity(db, id);
    } else {
        changeQuantity(db, id, copies);
    }
    return Json{{"outcome", "created"}, {"id", id}, {"slug", slugOf(db, id)}};
}

// A reader made by an import has a password hash that matches no password: the
// account is used once its owner has set one with a reset code.
std::string unusablePasswordHash()
{
    // The random part gives each imported account a different stored value.
    return "!imported-" + randomToken();
}

// A reader is recognised by email, case aside. The card number is the second key and must not
// belong to anybody else.
Json importUser(Connection& db, const Json& row)
{
    Validator check(row);
    const auto name = check.text("name", true);
    const auto email = check.email("email");
    const auto address = check.text("address", false, 1000, TextLines::Many);
    auto card = check.text("card", false, 32);
    // The checks above gather their problems and this throws them together, so the row's reason
    // names all of them. Name and email are required, and only after this line may they be
    // dereferenced.
    check.throwIfAny();
    // An empty card becomes null, so readers without a card do not clash over an empty number.
    if (card && card->empty())
        card.reset();
    if (card && !isLibraryCode(*card))
        throw Refused("A card number is 1 to 32 letters, digits, \"-\" or \".\".");
    auto sameEmail = db.prepare("SELECT id, card FROM users WHERE LOWER(email) = LOWER(?)");
    sameEmail.bindAll(*email);
    const std::optional<std::int64_t> existing = sameEmail.step() ? std::optional(sameEmail.integer(0)) : std::nullopt;
    if (card) {
        auto holder = db.prepare("SELECT id, name FROM users WHERE card = ?");
        holder.bindAll(*card);
        // The card may already belong to the reader with this email. With any other holder the row
        // is refused, even if the email is known.
        if (holder.step() && (!existing || holder.integer(0) != *existing))
            throw Refused("The card number " + *card + " is already " + holder.text(1) + "'s.");
    }
    // A known reader is left as it is: the name, address and card in the row are checked but not
    // written.
    if (existing)
        return Json{{"outcome", "reused"}, {"id", *existing}};
    const std::string now = nowText();
    // The role is fixed here, so a row cannot create an account with any other role.
    const auto id = db.prepare("INSERT INTO users (name, email, address, password_hash, role_id, card, created_at, "
                               "updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?) RETURNING id")
                        .bindAll(*name, *email, address, unusablePasswordHash(), readerRoleId, card, now, now)
                        .insertedId();
    return Json{{"outcome", "created"}, {"id", id}};
}

struct Batch {
    bool dryRun = false;
    Json rows;
};

Batch readBatch(const RequestContext& ctx)
{
    // A full batch has far more fields than any form: up to 20 a row, and a list of
    // barcodes in some.
    const JsonBodyLimits limits{maxRowsPerBatch * 24, maxRowsPerBatch * 240, 8};
    const Json body = parseRequestBody(ctx.req.body, limits);
    Batch batch;
    const auto dryRun = body.find("dry_run");
    // An absent field means false, so the batch is written for real. A null or the text "true" is
    // refused rather than taken for either.
    if (dryRun != body.end() && !dryRun->is_boolean())
        throw ValidationFailed(Json{{"dry_run", Json::array({"The dry run field must be true or false."})}});
    batch.dryRun = dryRun != body.end() && dryRun->get<bool>();
    const auto rows = body.find("rows");
    if (rows == body.end() || !rows->is_array())
        throw ValidationFailed(Json{{"rows", Json::array({"The rows field must be a list."})}});
    // 500 rows pass and 501 refuse the whole batch; nothing is cut off silently. An empty list is
    // accepted and gives three zero counts.
    if (rows->size() > maxRowsPerBatch)
        throw ValidationFailed(Json{{"rows",
            Json::array(
                {"A batch holds at most " + std::to_string(maxRowsPerBatch) + " rows; send the rest in more."})}});
    batch.rows = *rows;
    return batch;
}

// Shared by both imports; importRow handles one row and either returns its outcome or throws to
// refuse it.
void importRows(RequestContext& ctx, Json (*importRow)(Connection&, const Json&))
{
    const Batch batch = readBatch(ctx);
    // Opened only after the batch has been read, so a malformed request starts no transaction.
    // Rows see what earlier rows wrote: two rows with the same new ISBN give "created" and then
    // "reused", in a dry run too.
    WriteTransaction tx(ctx.db);
    Json results = Json::array();
    int created = 0, reused = 0, refused = 0;
    std::int64_t position = 0;
    for (const auto& row : batch.rows) {
        ++position;
        Json outcome;
        const auto number = row.is_object() ? row.find("row") : row.end();
        // The sender's own row number is echoed if it is an integer, for instance 2 for the first
        // line under a heading. Otherwise the place in the batch is used, counted from 1.
        const Json rowNumber = number != row.end() && number->is_number_integer() ? *number : Json(position);
        // Only these two exceptions belong to a single row. Any other leaves the function before
        // the commit, and the whole batch is lost with the transaction.
        try {
            if (!row.is_object())
                throw Refused("The row is not a record of fields.");
            outcome = importRow(ctx.db, row);
        } catch (const Refused& why) {
            outcome = Json{{"outcome", "refused"}, {"reason", why.what()}};
        } catch (const ValidationFailed& failed) {
            // Checks shared with the book form report by field.
            std::string reason;
            // Field names are dropped and the messages joined with spaces, so that a refusal has
            // one reason text whichever check caused it.
            for (const auto& [field, messages] : failed.errors.items())
                for (const auto& message : messages)
                    reason += (reason.empty() ? "" : " ") + message.get<std::string>();
            outcome = Json{{"outcome", "refused"}, {"reason", reason}};
        }
        // Each path above sets an outcome, so the three counts add up to the number of rows.
        const std::string kind = outcome["outcome"];
        (kind == "created" ? created : kind == "reused" ? reused : refused) += 1;
        Json line{{"row", rowNumber}};
        line.update(outcome);
        results.push_back(std::move(line));
    }
    // Refused rows do not hold back the others: whatever was accepted is committed together. In a
    // dry run the ids and slugs reported for created records belong to rows that are rolled back,
    // so they must not be used afterwards.
    if (!batch.dryRun)
        tx.commit();  // a dry run's work goes with the transaction
    sendData(ctx.res, 200,
        Json{{"dry_run", batch.dryRun}, {"created", created}, {"reused", reused}, {"refused", refused},
            {"rows", std::move(results)}});
}

}  // namespace

void addImportRoutes(Router& router)
{
    // Up to 500 rows of lookups and inserts would hold up an event loop and its other connections,
    // so both imports run on the pool for slow writes.
    router.post(
        "/api/admin/import/books", Access::Admin, [](RequestContext& ctx) { importRows(ctx, importBook); },
        RunsOn::Writes);
    router.post(
        "/api/admin/import/users", Access::Admin, [](RequestContext& ctx) { importRows(ctx, importUser); },
        RunsOn::Writes);
}

}  // namespace sb
