// Lends: a reader borrows for themselves and sees only their own lends; the
// administrator lists, records, changes, returns and deletes anyone's.
#include "book_store.h"
#include "date_text.h"
#include "records.h"
#include "routes.h"
#include "search_index.h"
#include "server_state.h"
#include "validation.h"

#include <tuple>

namespace sb {

namespace {

struct LendDates {
    std::string start, finish;
};

// Whether a lend may end on the day it starts. A new lend may not: it would be due
// back before anyone could take it home. A recorded lend keeps its dates savable.
enum class SameDay { refused, allowed };

// "start_date" and "finish_date": both required, the finish not before the start.
std::optional<LendDates> readDates(Validator& check, SameDay sameDay)
{
    const auto start = check.dateTime("start_date", true);
    const auto finish = check.dateTime("finish_date", true);
    if (start && finish && finish->orderKey() < start->orderKey()) {
        check.fail("finish_date", "The finish date must be a date after or equal to the start date.");
        return std::nullopt;
    }
    const auto day = [](const DateTimeValue& v) { return std::tuple(v.year, v.month, v.day); };
    if (start && finish && sameDay == SameDay::refused && day(*finish) <= day(*start)) {
        check.fail("finish_date", "The finish date must be a day after the start date.");
        return std::nullopt;
    }
    if (!start || !finish)
        return std::nullopt;
    return LendDates{start->text(), finish->text()};
}

void requireFreeCopy(Validator& check, Connection& db, std::int64_t bookId, std::int64_t exceptLend)
{
    if (freeCopies(db, bookId, exceptLend) <= 0)
        check.fail("book", "This book has no copy left to lend.");
}

std::int64_t insertLend(Connection& db, std::int64_t userId, std::int64_t bookId, const LendDates& dates, bool returned)
{
    const std::string now = nowText();
    return db
        .prepare("INSERT INTO lends (user_id, book_id, start_date, finish_date, returned, created_at, updated_at) "
                 "VALUES (?, ?, ?, ?, ?, ?, ?) RETURNING id")
        .bindAll(userId, bookId, dates.start, dates.finish, returned, now, now)
        .insertedId();
}

// A page of lends selected by `where` (a fixed condition on lends l, joined with
// books b and users u; ?1 is its parameter, bound by `bindFilter`).
void sendLendPage(RequestContext& ctx, const std::string& where, const std::function<void(Statement&)>& bindFilter = {})
{
    const PageRequest page = readPage(ctx.req);
    const IdPage found = selectPage(ctx.db, "l.id",
        "lends l JOIN books b ON b.id = l.book_id JOIN users u ON u.id = l.user_id WHERE " + where, "l.id DESC", page,
        bindFilter);
    sendData(ctx.res, 200, pageEnvelope(page, found.total, loadLends(ctx.db, found.ids, ctx.baseUrl())));
}

std::int64_t lendIdFromPath(RequestContext& ctx)
{
    const auto id = ctx.idCapture(1);
    if (!recordExists(ctx.db, "lends", id))
        throw notFound();
    return id;
}

void sendLend(RequestContext& ctx, int status, std::int64_t id)
{
    sendData(ctx.res, status, orNotFound(loadLend(ctx.db, id, ctx.baseUrl())));
}

// Commits a change to the lend and answers with it as committed: the reply is
// read inside the transaction, so a delete right after cannot empty it.
void commitAndSendLend(RequestContext& ctx, WriteTransaction& tx, int status, std::int64_t id)
{
    Json reply = orNotFound(loadLend(ctx.db, id, ctx.baseUrl()));
    tx.commit();
    sendData(ctx.res, status, std::move(reply));
}

// POST /lends/{slug}: the lend is always the caller's own and starts unreturned,
// whatever user, id or "returned" the body carries.
void borrow(RequestContext& ctx)
{
    const Json body = ctx.jsonBody();
    WriteTransaction tx(ctx.db);
    // The account may have been deleted since its token was checked.
    if (!recordExists(ctx.db, "users", ctx.caller().id))
        throw ApiError(401, "Unauthenticated.");
    const auto bookId = bookIdBySlug(ctx.db, ctx.capture(1));
    if (!bookId)
        throw notFound();
    Validator check(body);
    const auto dates = readDates(check, SameDay::refused);
    requireFreeCopy(check, ctx.db, *bookId, 0);
    check.throwIfAny();
    const auto id = insertLend(ctx.db, ctx.caller().id, *bookId, *dates, false);
    commitAndSendLend(ctx, tx, 201, id);
}

void adminCreate(RequestContext& ctx)
{
    const Json body = ctx.jsonBody();
    WriteTransaction tx(ctx.db);
    // The book is the one named in the path; "book_id" in the body repeats it.
    const auto bookId = ctx.idCapture(1);
    if (!recordExists(ctx.db, "books", bookId))
        throw notFound();
    Validator check(body);
    const auto dates = readDates(check, SameDay::refused);
    const auto userId = check.integer("user_id", true, 1);
    if (userId && !recordExists(ctx.db, "users", *userId))
        check.fail("user_id", "The selected user id is invalid.");
    const bool returned = check.boolean("returned").value_or(false);
    if (!returned)
        requireFreeCopy(check, ctx.db, bookId, 0);
    check.throwIfAny();
    const auto id = insertLend(ctx.db, *userId, bookId, *dates, returned);
    commitAndSendLend(ctx, tx, 201, id);
}

void adminUpdate(RequestContext& ctx)
{
    const Json body = ctx.jsonBody();
    WriteTransaction tx(ctx.db);
    const auto id = lendIdFromPath(ctx);
    Validator check(body);
    const auto dates = readDates(check, SameDay::allowed);
    const auto bookId = check.integer("book_id", true, 1);
    if (bookId && !recordExists(ctx.db, "books", *bookId))
        check.fail("book_id", "The selected book id is invalid.");
    const auto userId = check.integer("user_id", true, 1);
    if (userId && !recordExists(ctx.db, "users", *userId))
        check.fail("user_id", "The selected user id is invalid.");
    const bool returned = check.boolean("returned").value_or(false);
    if (!returned && bookId && !check.hasError("book_id"))
        requireFreeCopy(check, ctx.db, *bookId, id);
    check.throwIfAny();
    ctx.db
        .prepare(
            "UPDATE lends SET user_id = ?, book_id = ?, start_date = ?, finish_date = ?, returned = ?, updated_at = ? "
            "WHERE id = ?")
        .bindAll(*userId, *bookId, dates->start, dates->finish, returned, nowText(), id)
        .run();
    commitAndSendLend(ctx, tx, 200, id);
}

void adminReturn(RequestContext& ctx)
{
    WriteTransaction tx(ctx.db);
    const auto id = lendIdFromPath(ctx);
    ctx.db.prepare("UPDATE lends SET returned = 1, updated_at = ? WHERE id = ?").bindAll(nowText(), id).run();
    commitAndSendLend(ctx, tx, 200, id);
}

}  // namespace

void addLendRoutes(Router& router)
{
    router.get("/api/lends", Access::Reader, [](RequestContext& ctx) {
        sendLendPage(ctx, "l.user_id = ?1", [&ctx](Statement& st) { st.bind(1, ctx.caller().id); });
    });
    router.post("/api/lends/([^/]+)", Access::Reader, borrow);

    router.get("/api/admin/lends", Access::Admin, [](RequestContext& ctx) { sendLendPage(ctx, "TRUE"); });
    router.get("/api/admin/lends/search/(.+)", Access::Admin, [](RequestContext& ctx) {
        const std::string anyField = containsCondition(ctx.db, "b.title") + " OR " + containsCondition(ctx.db, "u.name")
            + " OR " + containsCondition(ctx.db, "u.email");
        sendLendPage(ctx, std::string("(").append(anyField).append(")"),
            [pattern = containsPattern(ctx.capture(1))](Statement& st) { st.bind(1, pattern); });
    });
    router.get("/api/admin/lends/([^/]+)", Access::Admin,
        [](RequestContext& ctx) { sendLend(ctx, 200, lendIdFromPath(ctx)); });
    router.post("/api/admin/lends/return/([^/]+)", Access::Admin, adminReturn);
    router.post("/api/admin/lends/([^/]+)", Access::Admin, adminCreate);
    router.put("/api/admin/lends/([^/]+)", Access::Admin, adminUpdate);
    router.del("/api/admin/lends/([^/]+)", Access::Admin,
        [](RequestContext& ctx) { deleteFromPath(ctx, "lends", lendIdFromPath); });
}

}  // namespace sb
