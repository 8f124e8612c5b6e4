// Categories, authors and publishers: three families of one shape (a name, a
// slug and the books that belong to them), served by one set of handlers.
#include "book_store.h"
#include "date_text.h"
#include "routes.h"
#include "search_index.h"
#include "server_state.h"
#include "slug.h"
#include "validation.h"

namespace sb {

namespace {

// The record with "books" placed after "slug".
Json withBooks(const Json& record, Json books)
{
    Json out;
    for (auto it = record.begin(); it != record.end(); ++it) {
        out[it.key()] = it.value();
        if (it.key() == "slug")
            out["books"] = std::move(books);
    }
    return out;
}

// The record with its books as a page envelope.
Json recordWithBooks(RequestContext& ctx, const NamedFamily& family, std::int64_t id, const PageRequest& page)
{
    const auto record = loadNamed(ctx.db, family, id);
    if (!record)
        throw notFound();
    return withBooks(*record, bookPageOf(ctx.db, family, id, page, ctx.baseUrl()));
}

Json recordWithBooks(RequestContext& ctx, const NamedFamily& family, std::int64_t id)
{
    return recordWithBooks(ctx, family, id, readPage(ctx.req));
}

std::int64_t idBySlug(RequestContext& ctx, const NamedFamily& family)
{
    const auto id = namedIdBySlug(ctx.db, family, ctx.capture(1));
    if (!id)
        throw notFound();
    return *id;
}

Json recordsOf(Connection& db, const NamedFamily& family, const std::vector<std::int64_t>& ids)
{
    Json records = Json::array();
    for (auto id : ids)
        if (auto record = loadNamed(db, family, id))
            records.push_back(std::move(*record));
    return records;
}

// A page of the family's records, newest first, optionally those whose name holds a keyword.
Json namedPage(RequestContext& ctx, const NamedFamily& family, const std::optional<std::string>& keyword)
{
    const PageRequest page = readPage(ctx.req);
    std::function<void(Statement&)> bindKeyword;
    if (keyword)
        bindKeyword = [pattern = containsPattern(*keyword)](Statement& st) { st.bind(1, pattern); };
    const IdPage found = selectPage(ctx.db, "id",
        family.table + (keyword ? " WHERE " + containsCondition(ctx.db, "name") : ""), "id DESC", page, bindKeyword);
    return pageEnvelope(page, found.total, recordsOf(ctx.db, family, found.ids));
}

std::string checkedName(RequestContext& ctx)
{
    const Json body = ctx.jsonBody();
    Validator check(body);
    const auto name = check.text("name", true);
    check.throwIfAny();
    return *name;
}

// A name as a person compares it: regardless of case and of blanks around it.
std::string nameKey(std::string_view name)
{
    return foldCase(trim(name));
}

std::string storedName(Connection& db, const NamedFamily& family, std::int64_t id)
{
    auto st = db.prepare("SELECT name FROM " + family.table + " WHERE id = ?");
    st.bindAll(id);
    return st.step() ? st.text(0) : std::string();
}

// Refuses a name that another record of the family already has. Runs inside
// the write transaction, so two requests cannot both take one name. The
// service's names are few enough to compare them all here.
void refuseTakenName(Connection& db, const NamedFamily& family, const std::string& name, std::int64_t exceptId)
{
    if (!family.uniqueNames)
        return;
    const std::string wanted = nameKey(name);
    auto st = db.prepare("SELECT name FROM " + family.table + " WHERE id <> ?");
    st.bindAll(exceptId);
    while (st.step()) {
        if (nameKey(st.text(0)) == wanted)
            throw ValidationFailed(
                Json{{"name", Json::array({"The " + family.singular + " name has already been taken."})}});
    }
}

void create(RequestContext& ctx, const NamedFamily& family)
{
    // Only the name is taken from the body; id, slug and time stamps are ours to give.
    const std::string name = checkedName(ctx);
    const PageRequest page = readPage(ctx.req);  // judged before anything is written
    WriteTransaction tx(ctx.db);
    refuseTakenName(ctx.db, family, name, 0);
    const std::string slug = uniqueSlug(ctx.db, family.table, slugify(name, family.singular), 0);
    const std::string now = nowText();
    const auto id = ctx.db
                        .prepare("INSERT INTO " + family.table
                            + " (name, slug, created_at, updated_at) VALUES (?, ?, ?, ?) RETURNING id")
                        .bindAll(name, slug, now, now)
                        .insertedId();
    Json reply = recordWithBooks(ctx, family, id, page);
    tx.commit();
    sendData(ctx.res, 201, std::move(reply));
}

void update(RequestContext& ctx, const NamedFamily& family)
{
    const std::string name = checkedName(ctx);
    const PageRequest page = readPage(ctx.req);
    WriteTransaction tx(ctx.db);
    const auto id = idBySlug(ctx, family);
    // Keeping the name (or changing only its case) is no new duplicate, even
    // where a database made before names had to differ holds two of it.
    if (nameKey(storedName(ctx.db, family, id)) != nameKey(name))
        refuseTakenName(ctx.db, family, name, id);
    const std::string slug = uniqueSlug(ctx.db, family.table, slugify(name, family.singular), id);
    ctx.db.prepare("UPDATE " + family.table + " SET name = ?, slug = ?, updated_at = ? WHERE id = ?")
        .bindAll(name, slug, nowText(), id)
        .run();
    Json reply = recordWithBooks(ctx, family, id, page);
    tx.commit();
    sendData(ctx.res, 200, std::move(reply));
}

// A record that books use stays: deleting it would silently take it from
// them. The books are counted inside the delete's write transaction, so none
// can be linked to the record between the count and the delete.
void refuseWhileUsed(Connection& db, const NamedFamily& family, std::int64_t id)
{
    auto st = db.prepare("SELECT COUNT(*) FROM books b WHERE " + family.booksFilter);
    st.bindAll(id);
    st.step();
    const std::int64_t books = st.integer(0);
    if (books > 0)
        throw ApiError(409,
            "This " + family.singular + " is used by " + std::to_string(books) + (books == 1 ? " book" : " books")
                + " and cannot be deleted.");
}

void destroy(RequestContext& ctx, const NamedFamily& family)
{
    deleteFromPath(ctx, family.table, [&family](RequestContext& c) {
        const auto id = idBySlug(c, family);
        refuseWhileUsed(c.db, family, id);
        return id;
    });
}

void addFamily(Router& router, const NamedFamily& family)
{
    const std::string base = "/api/admin/" + family.table;
    router.get(base, Access::Admin,
        [&family](RequestContext& ctx) { sendData(ctx.res, 200, namedPage(ctx, family, std::nullopt)); });
    router.get(base + "/search/(.+)", Access::Admin,
        [&family](RequestContext& ctx) { sendData(ctx.res, 200, namedPage(ctx, family, ctx.capture(1))); });
    router.get(base + "/([^/]+)", Access::Admin, [&family](RequestContext& ctx) {
        sendData(ctx.res, 200, recordWithBooks(ctx, family, idBySlug(ctx, family)));
    });
    router.post(base, Access::Admin, [&family](RequestContext& ctx) { create(ctx, family); });
    router.put(base + "/([^/]+)", Access::Admin, [&family](RequestContext& ctx) { update(ctx, family); });
    router.del(base + "/([^/]+)", Access::Admin, [&family](RequestContext& ctx) { destroy(ctx, family); });
}

// The reader's category list: each category with up to five of its newest
// books as a plain list.
void listCategories(RequestContext& ctx)
{
    Json page = namedPage(ctx, categories(), std::nullopt);
    for (auto& category : page["data"])
        category = withBooks(
            category, newestBooksOf(ctx.db, categories(), category["id"].get<std::int64_t>(), 5, ctx.baseUrl()));
    sendData(ctx.res, 200, std::move(page));
}

}  // namespace

void addCatalogRoutes(Router& router)
{
    router.get("/api/categories", Access::Public, listCategories);
    router.get("/api/categories/([^/]+)", Access::Public, [](RequestContext& ctx) {
        sendData(ctx.res, 200, recordWithBooks(ctx, categories(), idBySlug(ctx, categories())));
    });
    for (const NamedFamily* family : {&categories(), &authors(), &publishers()})
        addFamily(router, *family);
}

}  // namespace sb
