// The dashboard's figures: one request for everything it shows.
#include "library_stats.h"
#include "routes.h"

namespace sb {

void addStatsRoutes(Router& router)
{
    router.get("/api/admin/stats", Access::Admin,
        [](RequestContext& ctx) { sendData(ctx.res, 200, libraryStats(ctx.db, today())); });
}

}  // namespace sb
