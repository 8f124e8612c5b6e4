/*
 * Creates, changes, returns and reopens lends, refusing one without a book or user id before a
 * request is made.
 */
#include "core/repositories/admin_lend_service.h"

Json AdminLendService::body(const Lend& lend)
{
    if (!lend.book || !lend.book->id)
        throw ServiceError(QStringLiteral("Choose the book of the lend."));
    if (!lend.user || !lend.user->id)
        throw ServiceError(QStringLiteral("Choose the user of the lend."));
    Json json = lend.toJson();
    json["book_id"] = *lend.book->id;
    json["user_id"] = *lend.user->id;
    return json;
}

namespace {

// Throwing inside a coroutine puts the error in the task, so the caller meets it on awaiting, as
// with a failed request. The co_return is never reached, but it makes this function a coroutine.
QCoro::Task<Lend> refused(QString message)
{
    throw ServiceError(message);
    co_return Lend{};
}

}  // namespace

QCoro::Task<Lend> AdminLendService::create(const Lend& lend)
{
    // Checked before anything is sent.
    Json json;
    try {
        json = body(lend);
    } catch (const ServiceError& e) {
        return refused(messageOf(e));
    }
    // The last path part is the book's id, not a lend's: book 7 posts to /admin/lends/7.
    return createAt(recordPath(*lend.book->id), std::move(json));
}

QCoro::Task<Lend> AdminLendService::update(int id, const Lend& lend)
{
    Json json;
    try {
        json = body(lend);
    } catch (const ServiceError& e) {
        return refused(messageOf(e));
    }
    return AdminCollection::update(std::move(json), id);
}

QCoro::Task<void> AdminLendService::returnBook(int id)
{
    return unpack(post(QString::fromLatin1(AdminLendFamily::path) + QStringLiteral("/return/") + pathSegment(id)),
        [](const Reply&) {});
}

QCoro::Task<Lend> AdminLendService::reopen(ServiceSettings settings, int id)
{
    auto showing = AdminLendService(settings).show(id);
    // The update sends the whole record, so the current one is read first and only its returned
    // flag changed.
    Lend lend = co_await std::move(showing);
    lend.returned = false;
    auto updating = AdminLendService(settings).update(id, lend);
    co_return co_await std::move(updating);
}
