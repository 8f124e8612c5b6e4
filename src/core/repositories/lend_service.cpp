/*
 * Lists, creates and renews lends; new ones are addressed by book slug, renewals by lend id.
 */
#include "core/repositories/lend_service.h"

#include "core/repositories/page_sizes.h"
#include "core/service/path_segment.h"
#include "core/service/reply_shapes.h"

QCoro::Task<Pagination<Lend>> LendService::fetch(int page, int pageSize)
{
    // The caller's pageSize is both requested and passed to the reader as its maximum, so change
    // the two together.
    return unpack(
        get(QStringLiteral("/lends"),
            {{QStringLiteral("page"), QString::number(page)}, {QStringLiteral("limit"), QString::number(pageSize)}}),
        pageOfAtMost<Lend>(pageSize));
}

QCoro::Task<Lend> LendService::store(const Lend& lend, const QString& slug)
{
    return unpack(post(QStringLiteral("/lends/") + pathSegment(slug), lend.toJson()), &recordReply<Lend>);
}

QCoro::Task<Lend> LendService::renew(int id)
{
    // The id in the path says everything; the body stays empty.
    return unpack(post(QStringLiteral("/lends/") + QString::number(id) + QStringLiteral("/renew"), Json::object()),
        &recordReply<Lend>);
}
