/*
 * Lists, searches, adds, changes and removes copies through the administration paths. Listing and
 * adding go through the book's slug, while changing and removing need only the barcode. Each
 * method builds its path and its query or body, then hands the reply to unpack with the reader for
 * the expected shape.
 */
#include "core/repositories/admin_copy_service.h"

#include "core/repositories/page_sizes.h"
#include "core/service/path_segment.h"
#include "core/service/reply_shapes.h"

namespace {

QString copiesOf(const QString& bookSlug)
{
    return QStringLiteral("/admin/books/") + pathSegment(bookSlug) + QStringLiteral("/copies");
}

QString copyAt(const QString& barcode)
{
    return QStringLiteral("/admin/copies/") + pathSegment(barcode);
}

}  // namespace

QCoro::Task<Pagination<Copy>> AdminCopyService::fetch(const QString& bookSlug, int page)
{
    return unpack(get(copiesOf(bookSlug),
                      {{QStringLiteral("page"), QString::number(page)},
                          {QStringLiteral("limit"), QString::number(PageSize::whole)}}),
        pageOfAtMost<Copy>(PageSize::whole));
}

QCoro::Task<Pagination<Copy>> AdminCopyService::find(const CopyQuery& query, int page)
{
    QueryParams parameters{
        {QStringLiteral("page"), QString::number(page)}, {QStringLiteral("limit"), QString::number(PageSize::whole)}};
    // Text of blanks alone counts as no search, so the parameter is left out.
    if (!query.search.trimmed().isEmpty())
        parameters.push_back({QStringLiteral("search"), query.search.trimmed()});
    // A default QDate is invalid and stands for no date limit.
    if (query.since.isValid())
        parameters.push_back({QStringLiteral("since"), query.since.toString(Qt::ISODate)});
    // One filled end is enough to send both: "100" with an empty end goes as from=100 and an empty
    // to, so a half range is not silently dropped.
    if (!query.from.trimmed().isEmpty() || !query.to.trimmed().isEmpty()) {
        parameters.push_back({QStringLiteral("from"), query.from.trimmed()});
        parameters.push_back({QStringLiteral("to"), query.to.trimmed()});
    }
    return unpack(get(QStringLiteral("/admin/copies"), parameters), pageOfAtMost<Copy>(PageSize::whole));
}

QCoro::Task<Copy> AdminCopyService::add(
    const QString& bookSlug, const std::optional<QString>& barcode, const std::optional<QString>& shelf)
{
    Json body = Json::object();
    // An unset value leaves its key out of the body, which differs from sending an empty text.
    if (barcode)
        body["barcode"] = barcode->toStdString();
    if (shelf)
        body["shelf"] = shelf->toStdString();
    return unpack(post(copiesOf(bookSlug), body), &recordReply<Copy>);
}

QCoro::Task<Copy> AdminCopyService::update(
    const QString& barcode, std::optional<Copy::Status> status, const std::optional<QString>& shelf)
{
    Json body = Json::object();
    if (status)
        body["status"] = Copy::textOf(*status).toStdString();
    // Three cases: unset leaves the key out, an empty text sends null, and other text is sent as
    // it is.
    if (shelf)
        body["shelf"] = shelf->isEmpty() ? Json(nullptr) : Json(shelf->toStdString());
    return unpack(put(copyAt(barcode), body), &recordReply<Copy>);
}

QCoro::Task<void> AdminCopyService::remove(const QString& barcode)
{
    return unpack(del(copyAt(barcode)), [](const Reply&) {});
}
