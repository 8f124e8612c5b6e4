/*
 * Builds the JSON objects that answers carry from database rows, with the small query helpers this
 * takes. For a list, the wanted ids travel as one JSON array text in a single bound parameter, the
 * rows come back in no set order and are keyed by id in a map, and inOrder lays them out as the
 * caller asked. Lends also fetch their books and users, by the ids found in their rows. The
 * loaders of one user or one lend call the list loaders with one id.
 */
#include "records.h"

#include <unordered_map>

#include "book_store.h"

namespace sb {

const NamedFamily& categories()
{
    static const NamedFamily family{
        "categories", "category", true, "b.id IN (SELECT book_id FROM book_categories WHERE category_id = ?1)", true};
    return family;
}

const NamedFamily& authors()
{
    static const NamedFamily family{
        "authors", "author", false, "b.id IN (SELECT book_id FROM book_authors WHERE author_id = ?1)", false};
    return family;
}

// A book has at most one publisher, kept in its own row, so the filter compares a column where the
// other two families search a link table.
const NamedFamily& publishers()
{
    static const NamedFamily family{"publishers", "publisher", true, "b.publisher_id = ?1", false};
    return family;
}

// The ids 3 and 7 give [3,7]; no ids give [], which selects nothing. One text parameter carries a
// list of whatever length, so the statement's text does not vary with the number of ids.
std::string idArrayText(const std::vector<std::int64_t>& ids)
{
    std::string text = "[";
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (i)
            text += ',';
        text += std::to_string(ids[i]);
    }
    return text + "]";
}

std::vector<std::int64_t> collectIds(Statement& st)
{
    std::vector<std::int64_t> ids;
    while (st.step())
        ids.push_back(st.integer(0));
    return ids;
}

// Only the id is bound: a table name cannot be a statement parameter and is joined into the text,
// so it must never come from a request.
bool recordExists(Connection& db, const std::string& table, std::int64_t id)
{
    auto st = db.prepare("SELECT 1 FROM " + table + " WHERE id = ?");
    st.bindAll(id);
    return st.step();
}

Json nullable(const std::optional<std::string>& text)
{
    return text ? Json(*text) : Json(nullptr);
}

Json inOrder(const std::vector<std::int64_t>& ids, std::unordered_map<std::int64_t, Json>&& byId)
{
    // A record is moved out at its id's last place in `ids` and copied before
    // that: a page of 1000 books is not built twice.
    std::unordered_map<std::int64_t, int> remaining;
    // For ids 5, 7, 5 the count of 5 is 2: its first place copies the record, its second brings
    // the count to 0 and moves it. The emptied entry stays in the map but is not read again.
    for (auto id : ids)
        ++remaining[id];
    Json out = Json::array();
    for (auto id : ids) {
        const auto it = byId.find(id);
        if (it == byId.end())
            continue;
        if (--remaining[id] == 0)
            out.push_back(std::move(it->second));
        else
            out.push_back(it->second);
    }
    return out;
}

Json loadInOrder(Connection& db, const std::string& selectUpToIn, const std::vector<std::int64_t>& ids,
    const std::function<Json(Statement&)>& record)
{
    // idsOf gives a subquery with one parameter, and the added parenthesis closes the caller's IN.
    // Nothing but the id array is bound, so the caller's text can hold no parameter of its own.
    auto st = db.prepare(selectUpToIn + db.idsOf() + ")");
    st.bindAll(idArrayText(ids));
    std::unordered_map<std::int64_t, Json> byId;
    while (st.step())
        byId.emplace(st.integer(0), record(st));
    return inOrder(ids, std::move(byId));
}

void deleteFromPath(
    RequestContext& ctx, const std::string& table, const std::function<std::int64_t(RequestContext&)>& resolve)
{
    WriteTransaction tx(ctx.db);
    // Looked up inside the transaction, so no other writer can change the row between the check
    // and the delete. When it throws, the delete, the commit and the answer are all skipped.
    const auto id = resolve(ctx);
    ctx.db.prepare("DELETE FROM " + table + " WHERE id = ?").bindAll(id).run();
    tx.commit();
    sendMessage(ctx.res, 200, "Deleted.");
}

std::optional<Json> loadNamed(Connection& db, const NamedFamily& family, std::int64_t id)
{
    auto st = db.prepare("SELECT id, name, slug, created_at, updated_at FROM " + family.table + " WHERE id = ?");
    st.bindAll(id);
    if (!st.step())
        return std::nullopt;
    Json record;
    record["id"] = st.integer(0);
    record["name"] = st.text(1);
    record["slug"] = st.text(2);
    if (family.timestamps) {
        record["created_at"] = st.text(3);
        record["updated_at"] = st.text(4);
    }
    return record;
}

std::optional<std::int64_t> namedIdBySlug(Connection& db, const NamedFamily& family, const std::string& slug)
{
    auto st = db.prepare("SELECT id FROM " + family.table + " WHERE slug = ?");
    st.bindAll(slug);
    if (!st.step())
        return std::nullopt;
    return st.integer(0);
}

// An unknown id gives JSON null here, where loadNamed and loadUser give nullopt.
Json roleJson(Connection& db, std::int64_t id)
{
    auto st = db.prepare("SELECT id, name, created_at, updated_at FROM roles WHERE id = ?");
    st.bindAll(id);
    if (!st.step())
        return nullptr;
    return Json{{"id", st.integer(0)}, {"name", st.text(1)}, {"created_at", st.text(2)}, {"updated_at", st.text(3)}};
}

Json loadUsers(Connection& db, const std::vector<std::int64_t>& ids)
{
    const std::string select = "SELECT u.id, u.name, u.email, u.address, u.created_at, u.updated_at, "
                               "r.id, r.name, r.created_at, r.updated_at, u.card "
                               "FROM users u JOIN roles r ON r.id = u.role_id WHERE u.id IN (";
    // Columns are read by position: 0 to 5 are the user's, 6 to 9 the role's, and the card comes
    // last at 10. A column put in the middle of the select shifts the numbers after it.
    return loadInOrder(db, select, ids, [](Statement& st) {
        Json user;
        user["id"] = st.integer(0);
        user["name"] = st.text(1);
        user["email"] = st.text(2);
        user["address"] = nullable(st.optionalText(3));
        user["role"]
            = Json{{"id", st.integer(6)}, {"name", st.text(7)}, {"created_at", st.text(8)}, {"updated_at", st.text(9)}};
        user["created_at"] = st.text(4);
        user["updated_at"] = st.text(5);
        user["card"] = nullable(st.optionalText(10));
        return user;
    });
}

std::optional<Json> loadUser(Connection& db, std::int64_t id)
{
    Json users = loadUsers(db, {id});
    if (users.empty())
        return std::nullopt;
    return users[0];
}

Json loadLends(Connection& db, const std::vector<std::int64_t>& ids, const std::string& baseUrl)
{
    auto st = db.prepare(std::string("SELECT l.id, l.start_date, l.finish_date, l.returned, l.book_id, l.user_id, "
                                     "c.id, c.barcode, l.renewals "
                                     "FROM lends l LEFT JOIN copies c ON c.id = l.copy_id WHERE l.id IN (")
        + db.idsOf() + ")");
    st.bindAll(idArrayText(ids));
    struct Row {
        Json lend, extra;
        std::int64_t bookId, userId;
    };
    std::vector<Row> rows;
    std::vector<std::int64_t> bookIds, userIds;
    while (st.step()) {
        Json lend;
        lend["id"] = st.integer(0);
        lend["start_date"] = st.text(1);
        lend["finish_date"] = st.text(2);
        lend["returned"] = st.integer(3) != 0;
        // After the book and the user: what circulation adds to the lend.
        Json extra;
        // The left join gives nulls for a lend without a copy; such a lend stays in the list, with
        // a null copy.
        extra["copy"] = st.isNull(6) ? Json(nullptr) : Json{{"id", st.integer(6)}, {"barcode", st.text(7)}};
        extra["renewals"] = st.integer(8);
        extra["due_date"] = st.text(2).substr(0, 10);
        rows.push_back({std::move(lend), std::move(extra), st.integer(4), st.integer(5)});
        bookIds.push_back(st.integer(4));
        userIds.push_back(st.integer(5));
    }
    std::unordered_map<std::int64_t, Json> books, users;
    // Two lends of one user put the id in the list twice, and loadUsers gives the record back for
    // each place; emplace keeps the first and ignores repeats, for books as well.
    for (auto& book : loadBooks(db, bookIds, baseUrl))
        books.emplace(book["id"].get<std::int64_t>(), book);
    for (auto& user : loadUsers(db, userIds))
        users.emplace(user["id"].get<std::int64_t>(), user);
    std::unordered_map<std::int64_t, Json> byId;
    for (auto& row : rows) {
        row.lend["book"] = books.count(row.bookId) ? books[row.bookId] : Json(nullptr);
        row.lend["user"] = users.count(row.userId) ? users[row.userId] : Json(nullptr);
        row.lend.update(row.extra);
        const auto id = row.lend["id"].get<std::int64_t>();
        byId.emplace(id, std::move(row.lend));
    }
    return inOrder(ids, std::move(byId));
}

std::optional<Json> loadLend(Connection& db, std::int64_t id, const std::string& baseUrl)
{
    Json lends = loadLends(db, {id}, baseUrl);
    if (lends.empty())
        return std::nullopt;
    return lends[0];
}

}  // namespace sb
