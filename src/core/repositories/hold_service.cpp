/*
 * Lists, places and cancels holds, decoding each reply into a page or a single record.
 */
#include "core/repositories/hold_service.h"

#include "core/repositories/page_sizes.h"
#include "core/service/path_segment.h"
#include "core/service/reply_shapes.h"

QCoro::Task<Pagination<Hold>> HoldService::fetch(int page)
{
    // The limit sent and the limit the reader is given must stay the same number, here
    // PageSize::list (20).
    return unpack(get(QStringLiteral("/holds"),
                      {{QStringLiteral("page"), QString::number(page)},
                          {QStringLiteral("limit"), QString::number(PageSize::list)}}),
        pageOfAtMost<Hold>(PageSize::list));
}

QCoro::Task<Hold> HoldService::place(const QString& slug)
{
    // The title is named by the path alone, so the body is an empty object.
    return unpack(post(QStringLiteral("/books/") + pathSegment(slug) + QStringLiteral("/holds"), Json::object()),
        &recordReply<Hold>);
}

QCoro::Task<Hold> HoldService::cancel(int id)
{
    return unpack(del(QStringLiteral("/holds/") + QString::number(id)), &recordReply<Hold>);
}
