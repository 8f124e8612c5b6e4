// A book's copies: listed, added with a given or made barcode, marked lost or
// in repair, moved to a shelf and removed. The book's quantity follows.
#include "book_store.h"
#include "copy_store.h"
#include "date_text.h"
#include "holds.h"
#include "paging.h"
#include "routes.h"
#include "validation.h"

namespace sb {

namespace {

// The path carries the barcode, not an id, and an unknown one ends the request with notFound().
// The changing routes call this after their write transaction has begun, so the state they test is
// still the state they change.
CopyState copyFromPath(RequestContext& ctx)
{
    auto copy = findCopy(ctx.db, ctx.capture(1));
    if (!copy)
        throw notFound();
    return *copy;
}

// Reads the copy back on the same connection, so a reply built before the commit already shows the
// changes of the open transaction.
Json copyJson(Connection& db, std::int64_t id)
{
    Json copies = loadCopies(db, {id});
    if (copies.empty())
        throw notFound();
    return std::move(copies[0]);
}

// A copy on loan or set aside for a hold keeps its state until that ends (409);
// `checkInAdvice` ends the on-loan message.
void refuseWhileInUse(const CopyState& copy, const std::string& checkInAdvice)
{
    // Both tests look at open lends and ready holds, not at the stored status, which can read
    // "available" all through a loan.
    if (copy.onLoan())
        throw ApiError(409, "This copy is on loan to " + copy.lendUserName + ": " + checkInAdvice);
    if (copy.readyHold)
        throw ApiError(409, "This copy is set aside for a reader's hold: cancel the hold or lend it first.");
}

// "shelf": a text, or null or blank to clear it. Absent: unchanged.
std::optional<std::optional<std::string>> readShelf(Validator& check, const Json& body)
{
    // The outer optional tells whether the body has the key, the inner one is the value to store,
    // where nothing means null.
    if (!body.contains("shelf"))
        return std::nullopt;
    if (body["shelf"].is_null())
        return std::optional<std::string>();
    const auto shelf = check.text("shelf", false, 100);
    // The empty inner optional is wrapped on purpose: a plain std::nullopt here would mean
    // "unchanged" instead of "clear the shelf".
    return shelf && !shelf->empty() ? std::optional<std::optional<std::string>>(shelf)
                                    : std::optional<std::optional<std::string>>(std::optional<std::string>());
}

void listCopies(RequestContext& ctx)
{
    const auto bookId = bookIdFromPath(ctx);
    const PageRequest page = readPage(ctx.req);
    // selectPage gives only the ids of one page with the total of all the book's copies; the
    // lambda binds the ?1 that the condition names.
    const IdPage found = selectPage(
        ctx.db, "id", "copies WHERE book_id = ?1", "id", page, [bookId](Statement& st) { st.bind(1, bookId); });
    sendData(ctx.res, 200, pageEnvelope(page, found.total, loadCopies(ctx.db, found.ids)));
}

void addCopy(RequestContext& ctx)
{
    const Json body = ctx.jsonBody();
    // Begun before the checks, so no other writer can take the barcode or fill the last place
    // between a check and the insert.
    WriteTransaction tx(ctx.db);
    const auto bookId = bookIdFromPath(ctx);
    Validator check(body);
    // An absent or blank barcode becomes "", which skips both barcode checks and later asks for a
    // made one.
    const std::string barcode = check.text("barcode", false, 32).value_or("");
    if (!barcode.empty() && !isLibraryCode(barcode))
        check.fail("barcode", "A barcode is 1 to 32 letters, digits, \"-\" or \".\".");
    else if (!barcode.empty() && barcodeTaken(ctx.db, barcode))
        check.fail("barcode", "The barcode has already been taken.");
    const auto shelf = readShelf(check, body);
    // Lost copies count towards this limit, though not towards the book's quantity. With 999 rows
    // one more may be added, with 1000 none.
    auto count = ctx.db.prepare("SELECT COUNT(*) FROM copies WHERE book_id = ?");
    count.bindAll(bookId);
    count.step();
    if (count.integer(0) >= maxCopiesPerBook)
        check.fail("barcode",
            "This book already has " + std::to_string(maxCopiesPerBook) + " copies, the most one book may have.");
    check.throwIfAny();
    // An absent shelf and a cleared one both store null here, since a new copy has no earlier
    // value to keep.
    const auto id
        = insertCopy(ctx.db, bookId, barcode.empty() ? madeBarcode(ctx.db) : barcode, shelf.value_or(std::nullopt));
    // A new copy serves the title's queue first.
    passCopyOn(ctx.db, id, loadPolicy(ctx.db));
    syncQuantity(ctx.db, bookId);
    // Built before the commit, so a failure while reading the copy back undoes the insert too.
    Json reply = copyJson(ctx.db, id);
    tx.commit();
    sendData(ctx.res, 201, std::move(reply));
}

void changeCopy(RequestContext& ctx)
{
    const Json body = ctx.jsonBody();
    WriteTransaction tx(ctx.db);
    const CopyState copy = copyFromPath(ctx);
    Validator check(body);
    std::optional<std::string> status;
    // A null status counts as not given, unlike a null shelf, which clears.
    if (body.contains("status") && !body["status"].is_null()) {
        const Json& value = body["status"];
        if (value == "available" || value == "lost" || value == "repair")
            status = value.get<std::string>();
        else
            check.fail("status", "The status must be available, lost or repair.");
    }
    const auto shelf = readShelf(check, body);
    check.throwIfAny();
    // Sending the status the copy already has is no change, so a copy on loan can be sent back
    // with "available" and a new shelf without a refusal.
    if (status && *status != copy.status) {
        refuseWhileInUse(copy, "check it in first.");
        ctx.db.prepare("UPDATE copies SET status = ?, updated_at = ? WHERE id = ?")
            .bindAll(*status, nowText(), copy.id)
            .run();
        if (*status == "available")
            passCopyOn(ctx.db, copy.id, loadPolicy(ctx.db));
        // Only a move into or out of "lost" alters the count: from "repair" to "available" it
        // stays, from "lost" to "available" it rises by one.
        syncQuantity(ctx.db, copy.bookId);
    }
    // Outside the in-use check: the shelf can be changed while the copy is on loan or set aside.
    if (shelf)
        ctx.db.prepare("UPDATE copies SET shelf = ?, updated_at = ? WHERE id = ?")
            .bindAll(*shelf, nowText(), copy.id)
            .run();
    Json reply = copyJson(ctx.db, copy.id);
    tx.commit();
    sendData(ctx.res, 200, std::move(reply));
}

void removeCopy(RequestContext& ctx)
{
    WriteTransaction tx(ctx.db);
    const CopyState copy = copyFromPath(ctx);
    refuseWhileInUse(copy, "check it in before removing it.");
    ctx.db.prepare("DELETE FROM copies WHERE id = ?").bindAll(copy.id).run();
    // The row is gone by now, so the book's id comes from the state read before the delete.
    syncQuantity(ctx.db, copy.bookId);
    tx.commit();
    ctx.res.status = 204;
    ctx.res.body.clear();
}

}  // namespace

void addCopyRoutes(Router& router)
{
    // Each pattern captures one path segment: the book for the first two routes, the copy's
    // barcode for the last two.
    router.get("/api/admin/books/([^/]+)/copies", Access::Admin, listCopies);
    router.post("/api/admin/books/([^/]+)/copies", Access::Admin, addCopy);
    router.put("/api/admin/copies/([^/]+)", Access::Admin, changeCopy);
    router.del("/api/admin/copies/([^/]+)", Access::Admin, removeCopy);
}

}  // namespace sb
