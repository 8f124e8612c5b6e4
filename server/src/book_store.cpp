/*
 * Turns book ids into full JSON records and finds the ids that belong on each kind of page. Most
 * reads here take two steps: a query yields ids, newest first, then loadBooks fetches the details
 * of just those ids and keeps their order. The plain list, the search and the filtered lists
 * differ only in how they choose the ids and count the total. insertBookLinks writes the positions
 * by which loadBooks later sorts authors and categories. All state is in the database behind the
 * Connection.
 */
#include "book_store.h"

#include "isbn.h"

#include "search_index.h"

#include <algorithm>
#include <functional>
#include <unordered_map>

namespace sb {

namespace {
// A page of the books that `where` (a condition on books b) selects.
// `bindFilter` gives the condition's parameter ?1, if it has one.
Json pageOf(Connection& db, const std::string& where, const std::function<void(Statement&)>& bindFilter,
    const PageRequest& page, const std::string& baseUrl)
{
    // The condition becomes part of the SQL text, so it must be built in code and refer to outside
    // values only through ?1. It can name columns as b.something because the alias is set here.
    const IdPage found = selectPage(db, "b.id", "books b WHERE " + where, "b.id DESC", page, bindFilter);
    return pageEnvelope(page, found.total, loadBooks(db, found.ids, baseUrl));
}
}  // namespace

// Runs three queries however many books are asked for: books with their publisher, then authors,
// then categories. The map by book id brings their rows together.
Json loadBooks(Connection& db, const std::vector<std::int64_t>& ids, const std::string& baseUrl)
{
    // All ids travel in one text, the single parameter of each statement below, so the SQL does
    // not change with their number.
    const std::string idText = idArrayText(ids);
    std::unordered_map<std::int64_t, Json> byId;
    {
        // The LEFT JOIN keeps books that have no publisher. Columns are read by position, so one
        // added in the middle shifts the indexes used below.
        auto st = db.prepare(std::string("SELECT b.id, b.title, b.slug, b.description, b.cover_file, b.published_at, "
                                         "b.quantity, p.id, p.name, p.slug, p.created_at, p.updated_at, b.isbn "
                                         "FROM books b LEFT JOIN publishers p ON p.id = b.publisher_id WHERE b.id IN (")
            + db.idsOf() + ")");
        st.bindAll(idText);
        while (st.step()) {
            Json book;
            book["id"] = st.integer(0);
            book["title"] = st.text(1);
            book["slug"] = st.text(2);
            book["description"] = nullable(st.optionalText(3));
            // Set before the link queries run, so a book without authors shows an empty array
            // instead of lacking the key.
            book["authors"] = Json::array();
            const auto cover = st.optionalText(4);
            // The table holds only the file name: "a.jpg" becomes the base URL plus
            // "/storage/covers/a.jpg". A book without a cover gets null, not a broken path.
            book["thumbnail"] = cover ? Json(baseUrl + "/storage/covers/" + *cover) : Json(nullptr);
            book["categories"] = Json::array();
            book["published_at"] = nullable(st.optionalText(5));
            book["quantity"] = st.integer(6);
            book["isbn"] = nullable(st.optionalText(12));
            // The publisher's id is null when the join found no publisher, and then its other
            // columns are null too.
            if (st.isNull(7)) {
                book["publisher"] = nullptr;
            } else {
                book["publisher"] = Json{{"id", st.integer(7)}, {"name", st.text(8)}, {"slug", st.text(9)},
                    {"created_at", st.text(10)}, {"updated_at", st.text(11)}};
            }
            byId.emplace(st.integer(0), std::move(book));
        }
    }
    {
        // Rows come sorted by position, so appending them is enough to keep each book's authors in
        // their stored order.
        auto st = db.prepare(
            std::string("SELECT ba.book_id, a.id, a.name, a.slug FROM book_authors ba JOIN authors a ON a.id = "
                        "ba.author_id WHERE ba.book_id IN (")
            + db.idsOf() + ") ORDER BY ba.book_id, ba.position");
        st.bindAll(idText);
        while (st.step())
            byId[st.integer(0)]["authors"].push_back(
                Json{{"id", st.integer(1)}, {"name", st.text(2)}, {"slug", st.text(3)}});
    }
    {
        auto st = db.prepare(std::string("SELECT bc.book_id, c.id, c.name, c.slug, c.created_at, c.updated_at "
                                         "FROM book_categories bc JOIN categories c ON c.id = bc.category_id "
                                         "WHERE bc.book_id IN (")
            + db.idsOf() + ") ORDER BY bc.book_id, bc.position");
        st.bindAll(idText);
        while (st.step())
            byId[st.integer(0)]["categories"].push_back(Json{{"id", st.integer(1)}, {"name", st.text(2)},
                {"slug", st.text(3)}, {"created_at", st.text(4)}, {"updated_at", st.text(5)}});
    }
    // IN (...) promises no order of rows, so the order of `ids` is restored here. loadBook counts
    // on an id without a book being left out.
    return inOrder(ids, std::move(byId));
}

std::optional<Json> loadBook(Connection& db, std::int64_t id, const std::string& baseUrl)
{
    Json books = loadBooks(db, {id}, baseUrl);
    if (books.empty())
        return std::nullopt;
    return books[0];
}

std::optional<std::int64_t> bookIdBySlug(Connection& db, const std::string& slug)
{
    auto st = db.prepare("SELECT id FROM books WHERE slug = ?");
    st.bindAll(slug);
    if (!st.step())
        return std::nullopt;
    return st.integer(0);
}

std::int64_t bookIdFromPath(RequestContext& ctx)
{
    const auto id = bookIdBySlug(ctx.db, ctx.capture(1));
    if (!id)
        throw notFound();
    return *id;
}

Json bookPage(Connection& db, const PageRequest& page, const std::string& baseUrl)
{
    // Read from a kept count, which spares counting the whole table. It has to agree with the
    // books table, because the far half of the pages is located from it.
    std::int64_t total = 0;
    {
        auto count = db.prepare("SELECT rows FROM row_counts WHERE name = 'books'");
        if (count.step())
            total = count.integer(0);
    }
    // OFFSET steps over every row it skips: a page past the middle is counted
    // from the oldest book instead, so the last page costs what the first does.
    const std::int64_t offset = page.offset();
    std::vector<std::int64_t> ids;
    // With 100 books, offsets 0 to 50 take this branch. An offset at or past a total above 0 takes
    // neither branch and gives an empty page.
    if (offset <= total / 2) {
        auto list = db.prepare("SELECT id FROM books ORDER BY id DESC LIMIT ?1 OFFSET ?2");
        list.bindAll(page.limit, offset);
        ids = collectIds(list);
    } else if (offset < total) {
        // With 95 books and a limit of 10, offset 80 gives count 10 and skips the 5 oldest. Offset
        // 90 gives count 5 and skips none; without the min, the skip would be -5.
        const std::int64_t count = std::min(page.limit, total - offset);
        auto list = db.prepare("SELECT id FROM books ORDER BY id ASC LIMIT ?1 OFFSET ?2");
        list.bindAll(count, total - offset - count);
        ids = collectIds(list);
        // These ids were read oldest first, while every page shows the newest first.
        std::reverse(ids.begin(), ids.end());
    }
    return pageEnvelope(page, total, loadBooks(db, ids, baseUrl));
}

Json bookSearchPage(Connection& db, const std::string& keyword, const PageRequest& page, const std::string& baseUrl)
{
    // A keyword that is a good ISBN finds the book with that number, if there is one.
    if (const auto isbn = checkIsbn(keyword).isbn13) {
        // The total decides, not the books on this page: a later page of an ISBN match stays an
        // empty page and does not turn into a title search.
        Json found = pageOf(
            db, "b.isbn = ?", [&isbn](Statement& st) { st.bind(1, *isbn); }, page, baseUrl);
        if (found.value("total_records", 0) > 0)
            return found;
    }
    // Both lookups must succeed for the indexes to be used. Otherwise the conditions on the tables
    // do the search, and the one pattern bound as ?1 serves title and author name alike.
    const auto titles = indexLookup(db, bookTitleIndex, keyword);
    const auto names = indexLookup(db, authorNameIndex, keyword);
    if (!titles || !names)
        return pageOf(
            db,
            containsCondition(db, "b.title")
                + " OR b.id IN (SELECT ba.book_id FROM book_authors ba JOIN authors a ON a.id = ba.author_id WHERE "
                + containsCondition(db, "a.name") + ")",
            [pattern = containsPattern(keyword)](Statement& st) { st.bind(1, pattern); }, page, baseUrl);

    // The statements are built from the indexes' fixed names, never from input.
    const std::string titleIndex = bookTitleIndex.index;
    const std::string nameIndex = authorNameIndex.index;
    // Books found through their authors: usually few, sorted here.
    auto byAuthor = db.prepare("SELECT ba.book_id FROM " + nameIndex
        + " JOIN book_authors ba ON ba.author_id = " + nameIndex + ".rowid WHERE " + names->condition);
    byAuthor.bindAll(names->parameter);
    std::vector<std::int64_t> authorIds = collectIds(byAuthor);
    // Descending order is needed twice: unique removes only neighbours, and set_union below needs
    // both lists sorted by the same comparison.
    std::sort(authorIds.begin(), authorIds.end(), std::greater<>());
    // A book with two matching authors is found twice: 9, 7, 7, 3 becomes 9, 7, 3. Left in, the
    // repeat would be counted in the total and shown twice.
    authorIds.erase(std::unique(authorIds.begin(), authorIds.end()), authorIds.end());

    // The title index's rowid is the book's id, so its results go to loadBooks as they are.
    const std::string byTitle = "SELECT rowid FROM " + titleIndex + " WHERE " + titles->condition;
    if (authorIds.empty()) {
        // Only titles match: the index counts and pages them by itself.
        std::int64_t total = 0;
        {
            auto count = db.prepare("SELECT COUNT(*) FROM " + titleIndex + " WHERE " + titles->condition);
            count.bindAll(titles->parameter);
            count.step();
            total = count.integer(0);
        }
        // The condition holds ?1, so limit and offset must be ?2 and ?3, bound in that order.
        auto list = db.prepare(byTitle + " ORDER BY rowid DESC LIMIT ?2 OFFSET ?3");
        list.bindAll(titles->parameter, page.limit, page.offset());
        return pageEnvelope(page, total, loadBooks(db, collectIds(list), baseUrl));
    }

    // Both: every matching id, newest first, in one pass; their number is the
    // total and the page is a slice of them.
    auto everyTitle = db.prepare(byTitle + " ORDER BY rowid DESC");
    everyTitle.bindAll(titles->parameter);
    const std::vector<std::int64_t> titleIds = collectIds(everyTitle);
    std::vector<std::int64_t> ids;
    ids.reserve(titleIds.size() + authorIds.size());
    // Titles 9, 7, 4 and authors 7, 5 merge to 9, 7, 5, 4: a book matched both ways appears once,
    // and the total is 4.
    std::set_union(titleIds.begin(), titleIds.end(), authorIds.begin(), authorIds.end(), std::back_inserter(ids),
        std::greater<>());
    const auto total = static_cast<std::int64_t>(ids.size());
    // Clamping keeps the slice inside the list. With 4 ids and a limit of 3, offset 3 gives 3 to
    // 4, one book; offset 6 gives 4 to 4, an empty page.
    const auto from = std::min(page.offset(), total);
    const auto to = std::min(from + page.limit, total);
    return pageEnvelope(
        page, total, loadBooks(db, std::vector<std::int64_t>(ids.begin() + from, ids.begin() + to), baseUrl));
}

Json bookPageOf(Connection& db, const NamedFamily& family, std::int64_t ownerId, const PageRequest& page,
    const std::string& baseUrl)
{
    return pageOf(
        db, family.booksFilter, [ownerId](Statement& st) { st.bind(1, ownerId); }, page, baseUrl);
}

Json newestBooksOf(
    Connection& db, const NamedFamily& family, std::int64_t ownerId, int count, const std::string& baseUrl)
{
    // The family's filter takes the owner's id as ?1, so the limit has to be ?2.
    auto st = db.prepare("SELECT b.id FROM books b WHERE " + family.booksFilter + " ORDER BY b.id DESC LIMIT ?2");
    st.bind(1, ownerId).bind(2, count);
    return loadBooks(db, collectIds(st), baseUrl);
}

// Only inserts: a caller that replaces a book's links must remove the old ones first. Each link is
// its own statement, so a transaction around the call is what keeps a failure from leaving half of
// them.
void insertBookLinks(Connection& db, std::int64_t bookId, const std::vector<std::int64_t>& authorIds,
    const std::vector<std::int64_t>& categoryIds)
{
    // The index becomes the position: authors 12, 5 are stored as 12 at 0 and 5 at 1, and
    // loadBooks reads them back in that order. An empty list writes nothing.
    for (std::size_t i = 0; i < authorIds.size(); ++i)
        db.prepare("INSERT INTO book_authors (book_id, author_id, position) VALUES (?, ?, ?)")
            .bindAll(bookId, authorIds[i], static_cast<std::int64_t>(i))
            .run();
    for (std::size_t i = 0; i < categoryIds.size(); ++i)
        db.prepare("INSERT INTO book_categories (book_id, category_id, position) VALUES (?, ?, ?)")
            .bindAll(bookId, categoryIds[i], static_cast<std::int64_t>(i))
            .run();
}

}  // namespace sb
