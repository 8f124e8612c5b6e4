// The administrator's accounts: users and the list of roles.
#include "book_store.h"
#include "copy_store.h"
#include "crypto.h"
#include "date_text.h"
#include "delete_guards.h"
#include "records.h"
#include "routes.h"
#include "search_index.h"
#include "server_state.h"
#include "session.h"
#include "validation.h"

namespace sb {

namespace {

bool emailTaken(Connection& db, const std::string& email, std::int64_t exceptId)
{
    auto st = db.prepare("SELECT 1 FROM users WHERE email = ? AND id <> ?");
    st.bindAll(email, exceptId);
    return st.step();
}

bool cardTaken(Connection& db, const std::string& card, std::int64_t exceptId)
{
    auto st = db.prepare("SELECT 1 FROM users WHERE card = ? AND id <> ?");
    st.bindAll(card, exceptId);
    return st.step();
}

struct UserInput {
    std::string name, email;
    std::optional<std::string> address, password;
    std::optional<std::string> card;  // absent: made on create, kept on update
    std::int64_t roleId = 0;
};

// Reads "name", "email", "address", "password" (+ confirmation) and "role_id";
// the nested "role", the id and the time stamps the client also sends are ignored.
UserInput readUserInput(RequestContext& ctx, std::int64_t exceptId, bool passwordRequired)
{
    const Json body = ctx.jsonBody();
    Validator check(body);
    UserInput in;
    const auto name = check.text("name", true);
    const auto email = check.email("email");
    if (email && emailTaken(ctx.db, *email, exceptId))
        check.fail("email", "The email has already been taken.");
    in.address = check.text("address", false, 1000, TextLines::Many);
    in.card = check.text("card", false, 32);
    if (in.card && in.card->empty())
        in.card.reset();
    if (in.card && !isLibraryCode(*in.card))
        check.fail("card", "A card number is 1 to 32 letters, digits, \"-\" or \".\".");
    else if (in.card && cardTaken(ctx.db, *in.card, exceptId))
        check.fail("card", "The card number has already been taken.");
    in.password = check.password("password", passwordRequired);
    const auto roleId = check.integer("role_id", true, 1);
    if (roleId && !recordExists(ctx.db, "roles", *roleId))
        check.fail("role_id", "The selected role id is invalid.");
    check.throwIfAny();
    in.name = *name;
    in.email = *email;
    in.roleId = *roleId;
    return in;
}

std::int64_t userIdFromPath(RequestContext& ctx)
{
    const auto id = ctx.idCapture(1);
    if (!recordExists(ctx.db, "users", id))
        throw notFound();
    return id;
}

void listUsers(RequestContext& ctx, const std::optional<std::string>& keyword)
{
    const PageRequest page = readPage(ctx.req);
    std::function<void(Statement&)> bindKeyword;
    if (keyword)
        bindKeyword = [pattern = containsPattern(*keyword)](Statement& st) { st.bind(1, pattern); };
    const IdPage found = selectPage(ctx.db, "id",
        keyword ? "users WHERE " + containsCondition(ctx.db, "name") + " OR " + containsCondition(ctx.db, "email")
                : std::string("users"),
        "id DESC", page, bindKeyword);
    sendData(ctx.res, 200, pageEnvelope(page, found.total, loadUsers(ctx.db, found.ids)));
}

void createUser(RequestContext& ctx)
{
    const UserInput in = readUserInput(ctx, 0, true);
    const std::string hash = ctx.state.hashing.hash(*in.password);
    WriteTransaction tx(ctx.db);
    if (emailTaken(ctx.db, in.email, 0))
        throw ValidationFailed(Json{{"email", Json::array({"The email has already been taken."})}});
    if (in.card && cardTaken(ctx.db, *in.card, 0))
        throw ValidationFailed(Json{{"card", Json::array({"The card number has already been taken."})}});
    const std::string now = nowText();
    const auto id = ctx.db
                        .prepare("INSERT INTO users (name, email, address, password_hash, role_id, card, created_at, "
                                 "updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?) RETURNING id")
                        .bindAll(in.name, in.email, in.address, hash, in.roleId, in.card, now, now)
                        .insertedId();
    Json reply = orNotFound(loadUser(ctx.db, id));
    tx.commit();
    sendData(ctx.res, 201, std::move(reply));
}

void updateUser(RequestContext& ctx)
{
    const auto id = userIdFromPath(ctx);
    const UserInput in = readUserInput(ctx, id, false);
    const std::optional<std::string> hash
        = in.password ? std::optional(ctx.state.hashing.hash(*in.password)) : std::nullopt;
    WriteTransaction tx(ctx.db);
    if (emailTaken(ctx.db, in.email, id))
        throw ValidationFailed(Json{{"email", Json::array({"The email has already been taken."})}});
    if (in.card && cardTaken(ctx.db, *in.card, id))
        throw ValidationFailed(Json{{"card", Json::array({"The card number has already been taken."})}});
    refuseLastAdminDemotion(ctx.db, id, in.roleId);
    ctx.db
        .prepare("UPDATE users SET name = ?, email = ?, address = ?, role_id = ?, "
                 "password_hash = COALESCE(?, password_hash), card = COALESCE(?, card), updated_at = ? WHERE id = ?")
        .bindAll(in.name, in.email, in.address, in.roleId, hash, in.card, nowText(), id)
        .run();
    if (ctx.db.changes() == 0)
        throw notFound();
    // A new password ends the user's other sessions.
    if (hash)
        revokeAllTokens(ctx.db, id);
    Json reply = orNotFound(loadUser(ctx.db, id));
    tx.commit();
    sendData(ctx.res, 200, std::move(reply));
}

void listRoles(RequestContext& ctx)
{
    const PageRequest page = readPage(ctx.req);
    const IdPage found = selectPage(ctx.db, "id", "roles", "id", page);
    Json roles = Json::array();
    for (auto id : found.ids)
        roles.push_back(roleJson(ctx.db, id));
    sendData(ctx.res, 200, pageEnvelope(page, found.total, std::move(roles)));
}

}  // namespace

void addUserRoutes(Router& router)
{
    router.get("/api/admin/roles", Access::Admin, listRoles);
    router.get("/api/admin/users", Access::Admin, [](RequestContext& ctx) { listUsers(ctx, std::nullopt); });
    router.get(
        "/api/admin/users/search/(.+)", Access::Admin, [](RequestContext& ctx) { listUsers(ctx, ctx.capture(1)); });
    router.get("/api/admin/users/([^/]+)", Access::Admin,
        [](RequestContext& ctx) { sendData(ctx.res, 200, orNotFound(loadUser(ctx.db, userIdFromPath(ctx)))); });
    // Both hash the password they are given.
    router.post("/api/admin/users", Access::Admin, createUser, RunsOn::Workers);
    router.put("/api/admin/users/([^/]+)", Access::Admin, updateUser, RunsOn::Workers);
    router.del("/api/admin/users/([^/]+)", Access::Admin, [](RequestContext& ctx) {
        deleteFromPath(ctx, "users", [](RequestContext& c) {
            const auto id = userIdFromPath(c);
            refuseUserDelete(c.db, id, c.caller().id);
            return id;
        });
    });
}

}  // namespace sb
