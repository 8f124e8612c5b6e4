// Lends: a reader borrows for themselves and sees only their own lends; the
// administrator lists, records, changes, returns and deletes anyone's.
#include "book_store.h"
#include "circulation.h"
#include "date_text.h"
#include "holds.h"
#include "library_calendar.h"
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

// The copy an open lend of the book takes (the user's own set-aside copy, else a
// free one); the refusal is recorded on "book" when there is none.
std::optional<CopyState> takeCopy(Validator& check, Connection& db, std::int64_t userId, std::int64_t bookId)
{
    if (const auto id = copyForLend(db, userId, bookId))
        return findCopyById(db, *id);
    auto setAside = db.prepare("SELECT 1 FROM holds WHERE book_id = ? AND status = 'ready'");
    setAside.bindAll(bookId);
    check.fail("book",
        setAside.step() ? "The copies of this book on the shelf are set aside for other readers' holds."
                        : "This book has no copy left to lend.");
    return std::nullopt;
}

std::int64_t insertReturnedLend(Connection& db, std::int64_t userId, std::int64_t bookId, const LendDates& dates)
{
    const std::string now = nowText();
    return db
        .prepare("INSERT INTO lends (user_id, book_id, start_date, finish_date, returned, created_at, updated_at) "
                 "VALUES (?, ?, ?, ?, 1, ?, ?) RETURNING id")
        .bindAll(userId, bookId, dates.start, dates.finish, now, now)
        .insertedId();
}

// A reader's lend takes a copy off the shelf now, so it cannot begin in the
// past. A day's grace: the client sends the reader's own local date, which
// west of Greenwich is still yesterday's in the library's UTC calendar.
void refusePastStart(Validator& check, const std::optional<LendDates>& dates)
{
    if (!dates)
        return;
    const auto start = dayOf(dates->start);
    if (start && *start < today() - 1)
        check.fail("start_date", "The start date must be today or later.");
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
    const std::int64_t bookId = bookIdFromPath(ctx);
    Validator check(body);
    const auto dates = readDates(check, SameDay::refused);
    // An administrator may record a lend that began earlier.
    if (!ctx.caller().isAdmin())
        refusePastStart(check, dates);
    const auto copy = takeCopy(check, ctx.db, ctx.caller().id, bookId);
    check.throwIfAny();
    const auto id = lendCopy(ctx.db, ctx.caller().id, *copy, dates->start, dates->finish);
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
    std::optional<CopyState> copy;
    if (!returned && userId && !check.hasError("user_id"))
        copy = takeCopy(check, ctx.db, *userId, bookId);
    check.throwIfAny();
    const auto id = returned ? insertReturnedLend(ctx.db, *userId, bookId, *dates)
                             : lendCopy(ctx.db, *userId, *copy, dates->start, dates->finish);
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
    auto old = ctx.db.prepare("SELECT book_id, copy_id, returned FROM lends WHERE id = ?");
    old.bindAll(id);
    old.step();
    const std::int64_t oldBook = old.integer(0);
    const auto oldCopy = old.isNull(1) ? std::nullopt : std::optional(old.integer(1));
    const bool wasOpen = old.integer(2) == 0;
    // An open lend keeps its copy while it stays open on the same book; one
    // reopened or moved to another book takes a copy like a new lend.
    std::optional<std::int64_t> copyId;
    if (!returned && wasOpen && oldCopy && bookId == oldBook)
        copyId = oldCopy;
    else if (!returned && bookId && userId && !check.hasError("book_id") && !check.hasError("user_id"))
        if (const auto copy = takeCopy(check, ctx.db, *userId, *bookId))
            copyId = copy->id;
    check.throwIfAny();
    const Policy policy = loadPolicy(ctx.db);
    if (returned && wasOpen)
        returnLend(ctx.db, id, policy);
    ctx.db
        .prepare("UPDATE lends SET user_id = ?, book_id = ?, start_date = ?, finish_date = ?, returned = ?, "
                 "copy_id = ?, updated_at = ? WHERE id = ?")
        .bindAll(*userId, *bookId, dates->start, dates->finish, returned, returned ? oldCopy : copyId, nowText(), id)
        .run();
    if (!returned && copyId && copyId != oldCopy)
        if (const auto taken = findCopyById(ctx.db, *copyId); taken && taken->readyHold && taken->holdUser == *userId)
            ctx.db.prepare("UPDATE holds SET status = 'fulfilled', updated_at = ? WHERE id = ?")
                .bindAll(nowText(), *taken->readyHold)
                .run();
    if (!returned && wasOpen && oldCopy && copyId != oldCopy)
        passCopyOn(ctx.db, *oldCopy, policy);
    commitAndSendLend(ctx, tx, 200, id);
}

// POST /lends/{id}/renew: the reader's own lend, by the desk's rules.
void readerRenew(RequestContext& ctx)
{
    WriteTransaction tx(ctx.db);
    const auto id = ctx.idCapture(1);
    auto owner = ctx.db.prepare("SELECT user_id FROM lends WHERE id = ?");
    owner.bindAll(id);
    if (!owner.step() || owner.integer(0) != ctx.caller().id)
        throw notFound();
    const Policy policy = loadPolicy(ctx.db);
    if (const auto refusal = renewRefusal(ctx.db, id, policy))
        throw ValidationFailed(Json{{"lend", Json::array({*refusal})}});
    renewLend(ctx.db, id, policy);
    commitAndSendLend(ctx, tx, 200, id);
}

void adminReturn(RequestContext& ctx)
{
    WriteTransaction tx(ctx.db);
    const auto id = lendIdFromPath(ctx);
    returnLend(ctx.db, id, loadPolicy(ctx.db));
    commitAndSendLend(ctx, tx, 200, id);
}

}  // namespace

void addLendRoutes(Router& router)
{
    router.get("/api/lends", Access::Reader, [](RequestContext& ctx) {
        sendLendPage(ctx, "l.user_id = ?1", [&ctx](Statement& st) { st.bind(1, ctx.caller().id); });
    });
    router.post("/api/lends/([^/]+)", Access::Reader, borrow);
    router.post("/api/lends/([^/]+)/renew", Access::Reader, readerRenew);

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
