/*
 * Carries out desk work by sending scanned codes to the service and decoding its answers.
 * Check-out, check-in and renewal share one body with the item, to which check-out adds the
 * patron. Lookup has its own reply handling, because there a 404 is an answer rather than a
 * failure.
 */
#include "core/repositories/desk_service.h"

#include "core/service/path_segment.h"
#include "core/service/reply_shapes.h"

namespace {

QCoro::Task<std::optional<DeskLookup>> lookupReply(QCoro::Task<Reply> pending)
{
    try {
        const Reply reply = co_await std::move(pending);
        co_return deskLookupFromJson(replyData(reply));
    } catch (const FailedRequest& failure) {
        // An unknown code gives an empty optional; another status, such as 500, still throws, so
        // callers can tell "not found" from "could not ask".
        if (failure.status == 404)
            co_return std::nullopt;
        throw ServiceError(RequestErrorMessage(failure));
    }
}

Json itemBody(const QString& item)
{
    Json body = Json::object();
    body["item"] = item.toStdString();
    return body;
}

CheckinResult checkinReply(const Reply& reply)
{
    return CheckinResult::fromJson(replyData(reply));
}

}  // namespace

QCoro::Task<std::optional<DeskLookup>> DeskService::lookup(const QString& code)
{
    // The code is free text, so it goes through pathSegment before joining the path.
    return lookupReply(get(QStringLiteral("/admin/desk/lookup/") + pathSegment(code)));
}

QCoro::Task<Lend> DeskService::checkout(const QString& patron, const QString& item)
{
    Json body = itemBody(item);
    body["patron"] = patron.toStdString();
    return unpack(post(QStringLiteral("/admin/desk/checkout"), body), &recordReply<Lend>);
}

QCoro::Task<CheckinResult> DeskService::checkin(const QString& item)
{
    return unpack(post(QStringLiteral("/admin/desk/checkin"), itemBody(item)), &checkinReply);
}

QCoro::Task<Lend> DeskService::renew(const QString& item)
{
    return unpack(post(QStringLiteral("/admin/desk/renew"), itemBody(item)), &recordReply<Lend>);
}
