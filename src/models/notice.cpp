/*
 * Decodes one entry of the notice log and puts its kind into words. A missing key does not fail
 * the entry: it leaves an empty optional or an empty text, so callers have to expect gaps.
 */
#include "models/notice.h"

#include "models/json_reader.h"

namespace {

// Takes just the id out of a nested record: "lend": {"id": 5} gives 5. The key doubles as the
// record name in failures.
std::optional<int> idOf(const JsonReader& r, const char* key)
{
    const Json* value = r.find(key);
    if (!value || value->is_null())
        return std::nullopt;
    return JsonReader(*value, key).optionalInt("id");
}

}  // namespace

Notice Notice::fromJson(const Json& json)
{
    const JsonReader r(json, "notice");
    Notice notice;
    notice.id = r.optionalInt("id");
    notice.kind = r.optionalText("kind").value_or(QString());
    // A user that is not an object is passed over, leaving name and email empty.
    if (const Json* user = r.find("user"); user && user->is_object()) {
        const JsonReader u(*user, "user");
        notice.userName = u.optionalText("name").value_or(QString());
        notice.userEmail = u.optionalText("email").value_or(QString());
    }
    notice.lendId = idOf(r, "lend");
    notice.holdId = idOf(r, "hold");
    notice.createdAt = r.optionalText("created_at");
    notice.sentAt = r.optionalText("sent_at");
    notice.via = r.optionalText("via").value_or(QString());
    notice.status = r.optionalText("status").value_or(QString());
    notice.attempts = r.optionalInt("attempts");
    notice.error = r.optionalText("error");
    return notice;
}

QString Notice::kindText() const
{
    if (kind == QLatin1String("due_soon"))
        return QStringLiteral("Due soon");
    if (kind == QLatin1String("hold_ready"))
        return QStringLiteral("Hold ready");
    if (kind == QLatin1String("hold_expired"))
        return QStringLiteral("Hold expired");
    if (kind.startsWith(QLatin1String("overdue_"))) {
        bool ok = false;
        // 8 is the length of "overdue_": "overdue_7" leaves "7" and gives "Overdue by 7 days".
        // With no number after the prefix, the raw kind is returned below.
        const int days = kind.mid(8).toInt(&ok);
        if (ok)
            return days == 1 ? QStringLiteral("Overdue by 1 day") : QStringLiteral("Overdue by %1 days").arg(days);
    }
    return kind;
}
