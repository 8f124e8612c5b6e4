#include "core/repositories/admin_lend_service.h"

Json AdminLendService::body(const Lend& lend)
{
    if (!lend.book || !lend.book->id) throw ServiceError(QStringLiteral("Choose the book of the lend."));
    if (!lend.user || !lend.user->id) throw ServiceError(QStringLiteral("Choose the user of the lend."));
    Json json = lend.toJson();
    json["book_id"] = *lend.book->id;
    json["user_id"] = *lend.user->id;
    return json;
}

QCoro::Task<Lend> AdminLendService::create(Lend lend)
{
    // Checked before anything is sent.
    Json json = body(lend);
    co_return co_await createAt(recordPath(*lend.book->id), std::move(json));
}

QCoro::Task<Lend> AdminLendService::update(int id, Lend lend)
{
    Json json = body(lend);
    co_return co_await AdminCollection::update(std::move(json), id);
}

QCoro::Task<void> AdminLendService::returnBook(int id)
{
    return unpack(post(QString::fromLatin1(AdminLendFamily::path) + QStringLiteral("/return/") + pathSegment(id)), [](const Reply&) {});
}
