// What this service offers beyond the catalogue and lends, and the loan rules
// an administrator reads and changes.
#include "policy.h"
#include "routes.h"
#include "server_state.h"

namespace sb {

void addPolicyRoutes(Router& router)
{
    // One key per capability, with its version: a client shows what is here.
    router.get("/api/capabilities", Access::Public, [](RequestContext& ctx) {
        Json offered{{"circulation", 1}, {"holds", 1}, {"notices", 1}, {"import", 1}};
        // A library in PostgreSQL is backed up with pg_dump on the database server.
        if (!ctx.state.covers.transactional())
            offered["backup"] = 1;
        sendData(ctx.res, 200, offered);
    });
    router.get("/api/admin/policy", Access::Admin,
        [](RequestContext& ctx) { sendData(ctx.res, 200, loadPolicy(ctx.db).toJson()); });
    router.put("/api/admin/policy", Access::Admin, [](RequestContext& ctx) {
        const Json body = ctx.jsonBody();
        WriteTransaction tx(ctx.db);
        Policy policy = loadPolicy(ctx.db);
        applyPolicyChanges(policy, body);
        savePolicy(ctx.db, policy);
        tx.commit();
        sendData(ctx.res, 200, policy.toJson());
    });
}

}  // namespace sb
