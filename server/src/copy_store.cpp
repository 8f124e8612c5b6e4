/*
 * Keeps the copies table and what is derived from it: whether a copy is free, the book's quantity,
 * and barcodes made or matched by range. Being on loan or set aside is never stored on the copy
 * but read through joins to open lends and ready holds, so the queries here repeat the same
 * conditions and must change together. insertCopy() leaves the book's quantity alone, so whoever
 * adds, removes or loses copies calls syncQuantity() afterwards. Functions that check first and
 * write later open no transaction themselves and count on the caller's write transaction.
 */
#include "copy_store.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <regex>

#include "date_text.h"
#include "records.h"
#include "search_index.h"
#include "validation.h"

namespace sb {

// Compares plain ASCII ranges, so the locale has no say and the bytes of an accented UTF-8 letter
// are refused. The accepted set has neither "%" nor "_", which matchingCopies() needs for its
// LIKE.
bool isLibraryCode(std::string_view text)
{
    if (text.empty() || text.size() > 32)
        return false;
    for (char c : text)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.'))
            return false;
    return true;
}

namespace {

// readCopyState() reads these columns by position, so the order here and the indexes there must
// change together. The left joins keep a copy that has no lend or hold, and the space at the end
// lets callers append their WHERE.
constexpr const char* copyStateColumns
    = "SELECT c.id, c.book_id, c.barcode, c.status, b.title, l.id, l.user_id, lu.name, l.finish_date, h.id, h.user_id "
      "FROM copies c JOIN books b ON b.id = c.book_id "
      "LEFT JOIN lends l ON l.copy_id = c.id AND l.returned = 0 LEFT JOIN users lu ON lu.id = l.user_id "
      "LEFT JOIN holds h ON h.copy_id = c.id AND h.status = 'ready' ";

std::optional<CopyState> readCopyState(Statement& st)
{
    if (!st.step())
        return std::nullopt;
    CopyState copy;
    copy.id = st.integer(0);
    copy.bookId = st.integer(1);
    copy.barcode = st.text(2);
    copy.status = st.text(3);
    copy.title = st.text(4);
    // Columns 5 to 8 come from the left-joined lend: a null id means no open lend, and the
    // optionals then stay empty.
    if (!st.isNull(5)) {
        copy.openLend = st.integer(5);
        copy.lendUser = st.integer(6);
        copy.lendUserName = st.text(7);
        // Keeps the date only: "2024-05-01 18:00:00" becomes "2024-05-01".
        copy.lendDue = st.text(8).substr(0, 10);
    }
    if (!st.isNull(9)) {
        copy.readyHold = st.integer(9);
        copy.holdUser = st.integer(10);
    }
    return copy;
}

void insertCopies(Connection& db, std::int64_t bookId, std::int64_t count)
{
    // Each barcode is made after the previous insert, so it sees the copies this loop has already
    // added. The quantity is left to the caller.
    for (std::int64_t i = 0; i < count; ++i)
        insertCopy(db, bookId, madeBarcode(db), std::nullopt);
}

}  // namespace

std::optional<CopyState> findCopy(Connection& db, std::string_view barcode)
{
    auto st = db.prepare(std::string(copyStateColumns) + "WHERE c.barcode = ?");
    st.bindAll(barcode);
    return readCopyState(st);
}

std::optional<CopyState> findCopyById(Connection& db, std::int64_t id)
{
    auto st = db.prepare(std::string(copyStateColumns) + "WHERE c.id = ?");
    st.bindAll(id);
    return readCopyState(st);
}

Json loadCopies(Connection& db, const std::vector<std::int64_t>& ids)
{
    // The text stops inside "IN (" because loadInOrder() is handed the ids separately. The lambda
    // below reads the columns by position, so a new column belongs at the end of the list.
    const std::string select
        = "SELECT c.id, c.barcode, c.status, c.shelf, b.id, b.title, b.slug, l.id, l.start_date, "
          "l.finish_date, lu.id, lu.name, h.id, h.pickup_until, hu.id, hu.name "
          "FROM copies c JOIN books b ON b.id = c.book_id "
          "LEFT JOIN lends l ON l.copy_id = c.id AND l.returned = 0 LEFT JOIN users lu ON lu.id = l.user_id "
          "LEFT JOIN holds h ON h.copy_id = c.id AND h.status = 'ready' "
          "LEFT JOIN users hu ON hu.id = h.user_id WHERE c.id IN (";
    return loadInOrder(db, select, ids, [](Statement& st) {
        Json copy;
        copy["id"] = st.integer(0);
        copy["barcode"] = st.text(1);
        copy["book"] = Json{{"id", st.integer(4)}, {"title", st.text(5)}, {"slug", st.text(6)}};
        // The status shown is worked out: an open lend comes before a ready hold, and the stored
        // status shows only when there is neither.
        copy["status"] = !st.isNull(7) ? std::string("on_loan")
            : !st.isNull(12)           ? std::string("on_hold_shelf")
                                       : st.text(2);
        copy["shelf"] = nullable(st.optionalText(3));
        copy["lend"] = st.isNull(7)
            ? Json(nullptr)
            : Json{{"id", st.integer(7)}, {"user", {{"id", st.integer(10)}, {"name", st.text(11)}}},
                {"start_date", st.text(8)}, {"due_date", st.text(9).substr(0, 10)}};
        copy["hold"] = st.isNull(12)
            ? Json(nullptr)
            : Json{{"id", st.integer(12)}, {"user", {{"id", st.integer(14)}, {"name", st.text(15)}}},
                {"pickup_until", nullable(st.optionalText(13))}};
        return copy;
    });
}

bool barcodeTaken(Connection& db, std::string_view barcode)
{
    auto st = db.prepare("SELECT 1 FROM copies WHERE barcode = ?");
    st.bindAll(barcode);
    return st.step();
}

std::string madeBarcode(Connection& db)
{
    // Writers take turns, so the number found here is still free at the insert.
    auto st = db.prepare("SELECT COALESCE(MAX(id), 0) + 1 FROM copies");
    // An empty table gives 1 through COALESCE, so the first barcode made is "C000001".
    st.step();
    // Starts at the number after the highest id and climbs past barcodes typed by hand: with
    // highest id 122 it tries "C000123", and if that is taken "C000124".
    for (std::int64_t number = st.integer(0);; ++number) {
        char text[32];
        // The width pads but never cuts: 1234567 gives "C1234567". A "C" and the longest 64-bit
        // number fit the 32 bytes.
        std::snprintf(text, sizeof text, "C%06lld", static_cast<long long>(number));
        if (!barcodeTaken(db, text))
            return text;
    }
}

std::int64_t insertCopy(
    Connection& db, std::int64_t bookId, const std::string& barcode, const std::optional<std::string>& shelf)
{
    const std::string now = nowText();
    // A new copy starts as "available" whatever the caller does next. Neither the barcode's form
    // nor its being free is tested here; addCopy() does that before it calls.
    return db
        .prepare("INSERT INTO copies (book_id, barcode, status, shelf, created_at, updated_at) "
                 "VALUES (?, ?, 'available', ?, ?, ?) RETURNING id")
        .bindAll(bookId, barcode, shelf, now, now)
        .insertedId();
}

void syncQuantity(Connection& db, std::int64_t bookId)
{
    // Counts afresh instead of adding or subtracting, so running it twice does no harm. Both uses
    // of ?1 take the one bound id.
    db.prepare("UPDATE books SET quantity = (SELECT COUNT(*) FROM copies WHERE book_id = ?1 AND status <> 'lost') "
               "WHERE id = ?1")
        .bind(1, bookId)
        .run();
}

void changeQuantity(Connection& db, std::int64_t bookId, std::int64_t quantity)
{
    // Copies in repair are part of this number, so they count towards the quantity but are not
    // among those that can be removed below.
    auto st = db.prepare("SELECT COUNT(*) FROM copies WHERE book_id = ? AND status <> 'lost'");
    st.bindAll(bookId);
    st.step();
    const std::int64_t current = st.integer(0);
    if (quantity > current) {
        insertCopies(db, bookId, quantity - current);
    } else if (quantity < current) {
        // Takes the copies with the highest ids first, and only free ones: stored as available,
        // with no open lend and no ready hold.
        auto free = db.prepare("SELECT c.id FROM copies c WHERE c.book_id = ? AND c.status = 'available' "
                               "AND NOT EXISTS (SELECT 1 FROM lends l WHERE l.copy_id = c.id AND l.returned = 0) "
                               "AND NOT EXISTS (SELECT 1 FROM holds h WHERE h.copy_id = c.id AND h.status = 'ready') "
                               "ORDER BY c.id DESC LIMIT ?");
        free.bindAll(bookId, current - quantity);
        const std::vector<std::int64_t> removable = collectIds(free);
        // Thrown before anything is deleted, so it is all or nothing. Going from 10 copies to 3
        // needs 7 free ones; with only 4 free, the lowest possible quantity is 10 - 4 = 6.
        if (static_cast<std::int64_t>(removable.size()) < current - quantity) {
            const std::int64_t lowest = current - static_cast<std::int64_t>(removable.size());
            throw ValidationFailed(Json{{"quantity",
                Json::array({"Only " + std::to_string(removable.size()) + " of the " + std::to_string(current)
                    + " copies are on the shelf to remove: the quantity can go down to " + std::to_string(lowest)
                    + " until more come back."})}});
        }
        for (auto id : removable)
            db.prepare("DELETE FROM copies WHERE id = ?").bindAll(id).run();
    }
    // Runs even when nothing was added or removed, which brings a stored quantity that had drifted
    // back to the count.
    syncQuantity(db, bookId);
}

std::optional<std::int64_t> freeCopyOf(Connection& db, std::int64_t bookId)
{
    // Picks the lowest id among the free copies. The answer holds only as long as no other writer
    // comes between, so a caller that goes on to use the copy needs a write transaction around
    // both.
    auto st = db.prepare("SELECT c.id FROM copies c WHERE c.book_id = ? AND c.status = 'available' "
                         "AND NOT EXISTS (SELECT 1 FROM lends l WHERE l.copy_id = c.id AND l.returned = 0) "
                         "AND NOT EXISTS (SELECT 1 FROM holds h WHERE h.copy_id = c.id AND h.status = 'ready') "
                         "ORDER BY c.id LIMIT 1");
    st.bindAll(bookId);
    if (!st.step())
        return std::nullopt;
    return st.integer(0);
}

CopyCounts copyCounts(Connection& db, std::int64_t bookId)
{
    // SUM over no rows is null, so COALESCE makes a book without copies give 0 and 0. A copy in
    // repair adds to the first count but not to the second.
    auto st = db.prepare("SELECT COUNT(*), COALESCE(SUM(CASE WHEN c.status = 'available' AND NOT EXISTS "
                         "(SELECT 1 FROM lends l WHERE l.copy_id = c.id AND l.returned = 0) AND NOT EXISTS "
                         "(SELECT 1 FROM holds h WHERE h.copy_id = c.id AND h.status = 'ready') THEN 1 ELSE 0 END), 0) "
                         "FROM copies c WHERE c.book_id = ? AND c.status <> 'lost'");
    st.bindAll(bookId);
    st.step();
    return {st.integer(0), st.integer(1)};
}

namespace {

// The letters in front and the number at the end: "C-000123" gives ("C-", 123).
std::optional<std::pair<std::string, unsigned long long>> splitBarcode(std::string_view barcode)
{
    // The lazy prefix leaves as many digits as it can to the number: "A1B22" gives "A1B" and 22,
    // "123" gives an empty prefix and 123. At most 18 digits are taken, which always fit unsigned
    // long long, so std::stoull cannot overflow; further digits in front fall into the prefix.
    static const std::regex form("^([A-Za-z0-9.\\-]*?)([0-9]{1,18})$");
    std::match_results<std::string_view::const_iterator> match;
    if (!std::regex_match(barcode.begin(), barcode.end(), match, form))
        return std::nullopt;
    std::string prefix = match[1].str();
    // Upper case makes "c100" and "C100" share a prefix. The unsigned char matters, as
    // std::toupper is undefined for negative values.
    std::transform(prefix.begin(), prefix.end(), prefix.begin(), [](unsigned char c) { return std::toupper(c); });
    return std::pair{prefix, std::stoull(match[2].str())};
}

}  // namespace

std::optional<BarcodeSpan> BarcodeSpan::between(std::string_view from, std::string_view to)
{
    const auto low = splitBarcode(from);
    const auto high = splitBarcode(to);
    if (!low || !high || low->first != high->first)
        return std::nullopt;
    // The ends may come in either order: "C150" to "C100" still gives 100 to 150.
    return BarcodeSpan{low->first, std::min(low->second, high->second), std::max(low->second, high->second)};
}

std::optional<unsigned long long> BarcodeSpan::numberOf(std::string_view barcode) const
{
    // Leading zeros do not count, so "C5" and "C000005" both give 5 and both lie in a range from
    // "C1" to "C10".
    const auto parts = splitBarcode(barcode);
    if (!parts || parts->first != prefix || parts->second < low || parts->second > high)
        return std::nullopt;
    return parts->second;
}

bool BarcodeSpan::contains(std::string_view barcode) const
{
    return numberOf(barcode).has_value();
}

std::vector<std::int64_t> matchingCopies(Connection& db, const CopyFilter& filter)
{
    // Each condition names the next parameter, so every engine sees them numbered 1, 2, ...
    std::vector<std::string> conditions, values;
    // Stores a value and returns its placeholder. The binding loop below follows the same order,
    // so each value has to be added through this function to keep numbers and values in step.
    const auto next = [&](std::string value) {
        values.push_back(std::move(value));
        return "?" + std::to_string(values.size());
    };
    if (!filter.search.empty()) {
        // The first filter: containsCondition() names its parameter ?1.
        next(containsPattern(filter.search));
        // One pattern serves both the title and the authors' names. The authors are looked up in a
        // subquery, not a join, so a book with two matching authors does not list its copies
        // twice.
        conditions.push_back("(" + containsCondition(db, "b.title")
            + " OR b.id IN (SELECT ba.book_id FROM book_authors ba JOIN authors a ON a.id = ba.author_id WHERE "
            + containsCondition(db, "a.name") + "))");
    }
    // Compared as text: a bare date sorts before the same date with a time after it, so books
    // added on that day are included.
    if (!filter.since.empty())
        conditions.push_back("b.created_at >= " + next(filter.since));
    // A range's letters hold no LIKE wildcard (they are a barcode's).
    if (filter.range && !filter.range->prefix.empty())
        conditions.push_back("upper(c.barcode) LIKE " + next(filter.range->prefix + "%"));
    std::string sql = "SELECT c.id, c.barcode FROM copies c JOIN books b ON b.id = c.book_id";
    for (std::size_t i = 0; i < conditions.size(); ++i)
        sql += (i == 0 ? " WHERE " : " AND ") + conditions[i];
    auto st = db.prepare(sql + " ORDER BY c.id");
    for (std::size_t i = 0; i < values.size(); ++i)
        st.bind(static_cast<int>(i + 1), values[i]);
    std::vector<std::pair<unsigned long long, std::int64_t>> found;
    // The LIKE only narrows by the first letters: "C%" also lets "CD12" through, and numberOf()
    // drops it here because its prefix is "CD".
    while (st.step()) {
        if (!filter.range) {
            found.emplace_back(0, st.integer(0));
        } else if (const auto number = filter.range->numberOf(st.text(1))) {
            found.emplace_back(*number, st.integer(0));
        }
    }
    // Stable, so equal numbers stay in id order. Without a range each entry has the number 0, and
    // the whole list keeps the query's order.
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::int64_t> ids;
    ids.reserve(found.size());
    for (const auto& entry : found)
        ids.push_back(entry.second);
    return ids;
}

void giveOldLibraryItsCopies(Connection& db)
{
    struct Book {
        std::int64_t id, quantity;
    };
    std::vector<Book> books;
    {
        // The list is read to its end and the statement closed before any copy is inserted, as the
        // inserts change the very table this query tests.
        auto st = db.prepare("SELECT b.id, b.quantity FROM books b WHERE b.quantity > 0 "
                             "AND NOT EXISTS (SELECT 1 FROM copies c WHERE c.book_id = b.id) ORDER BY b.id");
        while (st.step())
            books.push_back({st.integer(0), st.integer(1)});
    }
    for (const auto& book : books) {
        // A quantity past what a shelf holds was a number, not items.
        const std::int64_t count = std::min(book.quantity, maxCopiesPerBook);
        insertCopies(db, book.id, count);
        // Needed only where the limit cut the number: a quantity of 5000 becomes 1000 copies and
        // is then stored as 1000. Otherwise the new copies already equal the quantity.
        if (count != book.quantity)
            syncQuantity(db, book.id);
    }
    std::vector<std::pair<std::int64_t, std::int64_t>> openLends;
    {
        // Lends are served by ascending id, and each update makes its copy count as taken for the
        // next freeCopyOf(). With one copy and two open lends, the first gets it and the second
        // keeps a null copy_id.
        auto st = db.prepare("SELECT id, book_id FROM lends WHERE returned = 0 AND copy_id IS NULL ORDER BY id");
        while (st.step())
            openLends.emplace_back(st.integer(0), st.integer(1));
    }
    // A book lent more often than it has copies keeps its extra lends without one.
    for (const auto& [lendId, bookId] : openLends)
        if (const auto copy = freeCopyOf(db, bookId))
            db.prepare("UPDATE lends SET copy_id = ? WHERE id = ?").bindAll(*copy, lendId).run();
}

}  // namespace sb
