/*
 * Requests the library's statistics and decodes the reply as one record.
 */
#include "core/repositories/admin_stats_service.h"

#include "core/service/reply_shapes.h"

QCoro::Task<LibraryStats> AdminStatsService::fetch()
{
    return unpack(get(QStringLiteral("/admin/stats")), &recordReply<LibraryStats>);
}
