/*
 * Reads and changes the loan rules. An update goes through its own reply handling, which sorts
 * refusals with messages per field from other failures, while a plain fetch uses the common path.
 */
#include "core/repositories/policy_service.h"

#include "core/helper/request_error.h"
#include "core/service/reply_shapes.h"

namespace {

// The field messages of a 422's "error" object, or nothing when it has none.
QMap<QString, QStringList> fieldMessages(const Json& body)
{
    QMap<QString, QStringList> fields;
    if (!body.is_object() || !body.contains("error") || !body["error"].is_object())
        return fields;
    // Accepts a list of texts or one bare text per field. For example, {"loan_days": ["Too long",
    // 3], "x": []} yields only loan_days with "Too long": the number is skipped, and a field left
    // without texts is not inserted.
    for (const auto& [key, messages] : body["error"].items()) {
        QStringList texts;
        if (messages.is_array()) {
            for (const Json& m : messages)
                if (m.is_string())
                    texts.append(QString::fromStdString(m.get<std::string>()));
        } else if (messages.is_string()) {
            texts.append(QString::fromStdString(messages.get<std::string>()));
        }
        if (!texts.isEmpty())
            fields.insert(QString::fromStdString(key), texts);
    }
    return fields;
}

QCoro::Task<Policy> changed(QCoro::Task<Reply> pending)
{
    std::optional<Reply> reply;
    try {
        reply = co_await std::move(pending);
    } catch (const FailedRequest& failure) {
        // Only a 422 is searched for field messages. With another status, or a 422 without usable
        // ones, the map stays empty and a plain ServiceError follows. PolicyRefusal derives from
        // ServiceError, so callers wanting the fields must catch it first.
        QMap<QString, QStringList> fields
            = failure.status == 422 ? fieldMessages(failure.body) : QMap<QString, QStringList>();
        if (!fields.isEmpty())
            throw PolicyRefusal(RequestErrorMessage(failure), std::move(fields));
        throw ServiceError(RequestErrorMessage(failure));
    }
    co_return recordReply<Policy>(*reply);
}

}  // namespace

QCoro::Task<Policy> PolicyService::fetch()
{
    return unpack(get(QStringLiteral("/admin/policy")), &recordReply<Policy>);
}

QCoro::Task<Policy> PolicyService::update(Json changes)
{
    return changed(put(QStringLiteral("/admin/policy"), std::move(changes)));
}
