// The circulation desk: a scanned code looked up, a copy checked out to a
// patron, checked in and renewed, each refusal with its own reason.
#include "circulation.h"
#include "date_text.h"
#include "holds.h"
#include "records.h"
#include "routes.h"
#include "server_state.h"
#include "validation.h"

namespace sb {

namespace {

// The stored text of the moment a desk lend starts.
std::string startNow()
{
    // The round trip through parseDateTime cuts microseconds to milliseconds and keeps the zone:
    // 09:30:00.123456Z becomes 09:30:00.123Z. The result can be dereferenced because nowText
    // writes a form that parseDateTime accepts.
    return parseDateTime(nowText())->text();
}

// A code may arrive as a JSON string or as an integer, so 12345 and " 12345 " both give "12345". A
// missing field or another type gives an empty text, which the callers report as nothing scanned.
std::string codeText(const Json& body, const char* field)
{
    const auto it = body.find(field);
    if (it == body.end() || !(it->is_string() || it->is_number_integer()))
        return {};
    return it->is_string() ? trim(it->get<std::string>()) : it->dump();
}

// The copy named by "item", or the reason there is none (recorded on "item").
std::optional<CopyState> itemCopy(Validator& check, Connection& db, const Json& body)
{
    const std::string code = codeText(body, "item");
    if (code.empty()) {
        check.fail("item", "Scan or type the copy's barcode.");
        return std::nullopt;
    }
    // A text that does not have the form of a library code is not looked up, but gets the same
    // message as an unknown barcode.
    auto copy = isLibraryCode(code) ? findCopy(db, code) : std::nullopt;
    if (!copy)
        check.fail("item", "No copy has the barcode \"" + code + "\".");
    return copy;
}

// The copy named by "item" when it is on loan, or the reason it cannot be brought back
// or renewed (recorded on "item").
std::optional<CopyState> itemOnLoan(Validator& check, Connection& db, const Json& body)
{
    // itemCopy has already recorded its own reason when it returns nothing, so only a copy that is
    // there but not on loan adds one here.
    auto copy = itemCopy(check, db, body);
    if (copy && !copy->onLoan()) {
        check.fail("item", "This copy is not on loan.");
        return std::nullopt;
    }
    return copy;
}

Json lendJson(RequestContext& ctx, std::int64_t id)
{
    return orNotFound(loadLend(ctx.db, id, ctx.baseUrl()));
}

// No id, or an id that loads no hold, gives JSON null instead of an error.
Json holdJson(Connection& db, std::optional<std::int64_t> id)
{
    if (!id)
        return nullptr;
    Json holds = loadHolds(db, {*id});
    return holds.empty() ? Json(nullptr) : std::move(holds[0]);
}

// Answers with "kind" set to "copy" or "patron", trying the copy first, so a code that matches
// both shows the copy. A code that matches neither is a 404.
void lookup(RequestContext& ctx)
{
    const std::string code = trim(ctx.capture(1));
    if (isLibraryCode(code))
        if (const auto copy = findCopy(ctx.db, code)) {
            sendData(ctx.res, 200, Json{{"kind", "copy"}, {"copy", loadCopies(ctx.db, {copy->id})[0]}});
            return;
        }
    // A desk scans cards; a typed e-mail address finds the patron too (ids do
    // not: a number that is no card is more likely a mistyped barcode).
    const auto patron
        = code.find_first_not_of("0123456789") == std::string::npos ? std::nullopt : findPatron(ctx.db, Json(code));
    if (!patron)
        throw ApiError(404, "No copy or patron has the code \"" + code + "\".");
    const Policy policy = loadPolicy(ctx.db);
    auto open = ctx.db.prepare("SELECT id FROM lends WHERE user_id = ? AND returned = 0 ORDER BY finish_date, id");
    open.bindAll(patron->id);
    Json lends = loadLends(ctx.db, collectIds(open), ctx.baseUrl());
    const DayNumber now = today();
    for (auto& lend : lends) {
        // A due date that cannot be read counts as today, so such a lend is not marked late.
        const DayNumber due = dayOf(lend["due_date"].get<std::string>()).value_or(now);
        lend["late"] = due < now;
        // The two flags exclude each other. With dueSoonDays 3, a lend due in two days is due
        // soon, one due in four days is neither, and one due yesterday is only late.
        lend["due_soon"] = due >= now && due - now <= policy.dueSoonDays;
    }
    // Descending text order puts 'waiting' ahead of 'ready'.
    auto held = ctx.db.prepare(
        "SELECT id FROM holds WHERE user_id = ? AND status IN ('waiting', 'ready') ORDER BY status DESC, id");
    held.bindAll(patron->id);
    const auto refusal = borrowRefusal(ctx.db, *patron, policy);
    sendData(ctx.res, 200,
        Json{{"kind", "patron"}, {"patron", orNotFound(loadUser(ctx.db, patron->id))}, {"lends", std::move(lends)},
            {"holds", loadHolds(ctx.db, collectIds(held))}, {"refusal", refusal ? Json(*refusal) : Json(nullptr)}});
}

// Patron and item are both examined before anything is thrown, so one reply can carry a reason for
// each. The checks and the new lend share one write transaction, which is committed only after the
// reply has been built.
void checkout(RequestContext& ctx)
{
    const Json body = ctx.jsonBody();
    WriteTransaction tx(ctx.db);
    const Policy policy = loadPolicy(ctx.db);
    Validator check(body);
    const std::string who = codeText(body, "patron");
    std::optional<Patron> patron;
    if (who.empty())
        check.fail("patron", "Scan the patron's card first.");
    else if (!(patron = findPatron(ctx.db, body["patron"])))
        check.fail("patron", "No patron has the card, e-mail or id \"" + who + "\".");
    const auto copy = itemCopy(check, ctx.db, body);
    if (copy && patron)
        if (const auto refusal = copyRefusal(*copy, patron->id))
            check.fail("item", *refusal);
    // The patron's own borrowing limits are asked about only while no other reason has been
    // recorded.
    if (patron && check.ok())
        if (const auto refusal = borrowRefusal(ctx.db, *patron, policy))
            check.fail("patron", *refusal);
    // Past this line both `patron` and `copy` hold a value, because each way of leaving one empty
    // has recorded a failure. The dereferences below rely on that.
    check.throwIfAny();
    const auto id = lendCopy(ctx.db, patron->id, *copy, startNow(), dueText(policy.dueFrom(today())));
    Json reply = lendJson(ctx, id);
    tx.commit();
    sendData(ctx.res, 201, std::move(reply));
}

void checkin(RequestContext& ctx)
{
    const Json body = ctx.jsonBody();
    WriteTransaction tx(ctx.db);
    Validator check(body);
    const auto copy = itemOnLoan(check, ctx.db, body);
    check.throwIfAny();
    // openLend can be dereferenced because itemOnLoan hands on only a copy that is on loan.
    const Returned returned = returnLend(ctx.db, *copy->openLend, loadPolicy(ctx.db));
    // "hold" shows the hold that this return made ready, or null when there was none, so the desk
    // knows whether to set the copy aside.
    Json reply{{"lend", lendJson(ctx, *copy->openLend)}, {"late_days", returned.lateDays},
        {"hold", holdJson(ctx.db, returned.readiedHold)}};
    tx.commit();
    sendData(ctx.res, 200, std::move(reply));
}

// The refusal is judged on the open lend under the same policy that renewLend then applies. The
// lend is read again after the renewal, so the reply carries its new state.
void renew(RequestContext& ctx)
{
    const Json body = ctx.jsonBody();
    WriteTransaction tx(ctx.db);
    const Policy policy = loadPolicy(ctx.db);
    Validator check(body);
    const auto copy = itemOnLoan(check, ctx.db, body);
    if (copy)
        if (const auto refusal = renewRefusal(ctx.db, *copy->openLend, policy))
            check.fail("item", *refusal);
    check.throwIfAny();
    renewLend(ctx.db, *copy->openLend, policy);
    Json reply = lendJson(ctx, *copy->openLend);
    tx.commit();
    sendData(ctx.res, 200, std::move(reply));
}

}  // namespace

void addDeskRoutes(Router& router)
{
    router.get("/api/admin/desk/lookup/(.+)", Access::Admin, lookup);
    router.post("/api/admin/desk/checkout", Access::Admin, checkout);
    router.post("/api/admin/desk/checkin", Access::Admin, checkin);
    router.post("/api/admin/desk/renew", Access::Admin, renew);
}

}  // namespace sb
