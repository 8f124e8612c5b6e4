// Holds: a reader queues for a title whose copies are all out and cancels;
// the administrator lists everyone's and cancels any. The notices' log and
// the notice pass on demand live here too.
#include "book_store.h"
#include "copy_store.h"
#include "date_text.h"
#include "holds.h"
#include "notice_pass.h"
#include "paging.h"
#include "records.h"
#include "routes.h"
#include "server_state.h"
#include "validation.h"

namespace sb {

namespace {

// `where` goes into the SQL as it stands, so it must be fixed text that refers to the table as h.
// Values from the request belong in `bindFilter`, which binds them to the numbered placeholders.
void sendHoldPage(RequestContext& ctx, const std::string& where, const std::function<void(Statement&)>& bindFilter)
{
    const PageRequest page = readPage(ctx.req);
    const IdPage found = selectPage(ctx.db, "h.id", "holds h WHERE " + where, "h.id DESC", page, bindFilter);
    sendData(ctx.res, 200, pageEnvelope(page, found.total, loadHolds(ctx.db, found.ids)));
}

// Throws not found when the id loads nothing, so callers always get a hold object.
Json holdJson(Connection& db, std::int64_t id)
{
    Json holds = loadHolds(db, {id});
    if (holds.empty())
        throw notFound();
    return std::move(holds[0]);
}

// Every check and the insert run in one write transaction, so the state that allowed the hold is
// still the state it is inserted into. The first reason that applies is the one reported.
void placeHold(RequestContext& ctx)
{
    WriteTransaction tx(ctx.db);
    const std::int64_t bookId = bookIdFromPath(ctx);
    const std::int64_t userId = ctx.caller().id;
    // A caller whose id has no row in users gets a 401 here, before a hold is stored for it.
    if (!recordExists(ctx.db, "users", userId))
        throw ApiError(401, "Unauthenticated.");
    auto borrowing = ctx.db.prepare("SELECT 1 FROM lends WHERE user_id = ? AND book_id = ? AND returned = 0");
    borrowing.bindAll(userId, bookId);
    // Throws, so none of the checks below goes on after a refusal. Each message is reported under
    // the field "book".
    const auto refuse = [](const std::string& message) {
        throw ValidationFailed(Json{{"book", Json::array({message})}});
    };
    if (activeHold(ctx.db, userId, bookId))
        refuse("You already hold this title.");
    if (borrowing.step())
        refuse("You already have this title on loan.");
    if (copyCounts(ctx.db, bookId).onShelf > 0)
        refuse("A copy is on the shelf: borrow it instead.");
    // Reached only with nothing on the shelf, this tells "all out" from "none owned": three copies
    // with none on the shelf can be held, zero copies cannot.
    if (copyCounts(ctx.db, bookId).copies == 0)
        refuse("The library has no copy of this title to hold.");
    // Taken once, so placed_at and updated_at start out equal.
    const std::string now = nowText();
    const auto id = ctx.db
                        .prepare("INSERT INTO holds (book_id, user_id, status, placed_at, updated_at) "
                                 "VALUES (?, ?, 'waiting', ?, ?) RETURNING id")
                        .bindAll(bookId, userId, now, now)
                        .insertedId();
    Json reply = holdJson(ctx.db, id);
    tx.commit();
    sendData(ctx.res, 201, std::move(reply));
}

// Cancels the hold in the path; `ownerOnly` limits it to the caller's own
// (another reader's is a 404, as if it were not there).
void cancelHold(RequestContext& ctx, bool ownerOnly)
{
    WriteTransaction tx(ctx.db);
    const auto id = ctx.idCapture(1);
    auto st = ctx.db.prepare("SELECT user_id, status FROM holds WHERE id = ?");
    st.bindAll(id);
    // The row must have been stepped to before its user_id is read, which the order of the ||
    // ensures.
    if (!st.step() || (ownerOnly && st.integer(0) != ctx.caller().id))
        throw notFound();
    const std::string status = st.text(1);
    // Only waiting and ready holds can be cancelled, so cancelling the same hold a second time
    // gives a 409 that names the status it ended with.
    if (status != "waiting" && status != "ready")
        throw ApiError(409, "This hold has already ended (" + status + ").");
    endHold(ctx.db, id, "cancelled", loadPolicy(ctx.db));
    // Loaded after endHold and before the commit, so the reply shows the hold as it was left, and
    // a failure here comes before anything is committed.
    Json reply = holdJson(ctx.db, id);
    tx.commit();
    sendData(ctx.res, 200, std::move(reply));
}

void listNotices(RequestContext& ctx)
{
    const PageRequest page = readPage(ctx.req);
    const IdPage found = selectPage(ctx.db, "id", "notices", "id DESC", page);
    // The text stops inside the IN list on purpose; loadInOrder receives it together with the
    // page's ids. The column numbers in the function below follow this select list, so a column
    // added in the middle shifts every number after it.
    const std::string select
        = "SELECT n.id, n.kind, u.id, u.name, u.email, n.lend_id, n.hold_id, n.created_at, n.sent_at, "
          "n.via, n.status, n.attempts, n.error FROM notices n JOIN users u ON u.id = n.user_id "
          "WHERE n.id IN (";
    Json notices = loadInOrder(ctx.db, select, found.ids, [](Statement& st) {
        Json notice;
        notice["id"] = st.integer(0);
        notice["kind"] = st.text(1);
        notice["user"] = Json{{"id", st.integer(2)}, {"name", st.text(3)}, {"email", st.text(4)}};
        // lend_id and hold_id are tested separately, and each missing one becomes null instead of
        // an object with an id of 0.
        notice["lend"] = st.isNull(5) ? Json(nullptr) : Json{{"id", st.integer(5)}};
        notice["hold"] = st.isNull(6) ? Json(nullptr) : Json{{"id", st.integer(6)}};
        notice["created_at"] = st.text(7);
        notice["sent_at"] = nullable(st.optionalText(8));
        notice["via"] = st.text(9);
        notice["status"] = st.text(10);
        notice["attempts"] = st.integer(11);
        notice["error"] = nullable(st.optionalText(12));
        return notice;
    });
    sendData(ctx.res, 200, pageEnvelope(page, found.total, std::move(notices)));
}

}  // namespace

void addHoldRoutes(Router& router)
{
    router.post("/api/books/([^/]+)/holds", Access::Reader, placeHold);
    router.get("/api/holds", Access::Reader, [](RequestContext& ctx) {
        // Capturing ctx by reference works because the page is built and sent before this handler
        // returns.
        sendHoldPage(ctx, "h.user_id = ?1", [&ctx](Statement& st) { st.bind(1, ctx.caller().id); });
    });
    router.del("/api/holds/([^/]+)", Access::Reader, [](RequestContext& ctx) { cancelHold(ctx, true); });
    router.get("/api/admin/holds", Access::Admin, [](RequestContext& ctx) {
        const std::string book = ctx.req.queryValue("book");
        if (book.empty()) {
            // The condition that is true for every row keeps the WHERE clause valid when there is
            // no filter and nothing to bind.
            sendHoldPage(ctx, "1 = 1", {});
            return;
        }
        // An unknown slug makes the subquery NULL, which equals no book_id, so the answer is an
        // empty page and not a 404.
        sendHoldPage(
            ctx, "h.book_id = (SELECT id FROM books WHERE slug = ?1)", [book](Statement& st) { st.bind(1, book); });
    });
    router.del("/api/admin/holds/([^/]+)", Access::Admin, [](RequestContext& ctx) { cancelHold(ctx, false); });

    router.get("/api/admin/notices", Access::Admin, listNotices);
    // Runs on the workers: an SMTP server may take its time.
    router.post(
        "/api/admin/notices/run", Access::Admin,
        [](RequestContext& ctx) {
            // The pass runs to its end before the reply goes out, since its result is the "sent"
            // value.
            sendData(ctx.res, 200, Json{{"sent", runNoticePass(ctx.state.database, ctx.state.notices)}});
        },
        RunsOn::Workers);
}

}  // namespace sb
