/*
 * Turns the JSON of copies, lends, holds, the lending policy and desk replies into typed records,
 * and writes dates, copy references and the policy back. Each fromJson wraps its object in a
 * JsonReader carrying the record's name for error messages, then picks out keys; nested objects go
 * through optionalRecord or optionalList to the fromJson of their own type. Missing optional keys
 * become empty values or defaults, while a missing required key or a malformed value ends the read
 * through the reader's fail. The checks rely on fail not returning, since the lines after them use
 * the value just tested. Nothing is shared between calls but a constant table of status names.
 */
#include "models/calendar_date.h"
#include "models/copy.h"
#include "models/desk_replies.h"
#include "models/hold.h"
#include "models/json_value.h"
#include "models/policy.h"

#include <array>

std::optional<QDate> readCalendarDate(const JsonReader& reader, const char* key)
{
    const std::optional<QString> text = reader.optionalText(key);
    if (!text)
        return std::nullopt;
    // A date-time is taken for its date part, as the service's finish dates are written.
    const QDate date = QDate::fromString(text->left(10), Qt::ISODate);
    // An absent key is an empty result, but text that is present and unreadable is an error, so a
    // garbled due date can't pass for "no due date".
    if (!date.isValid())
        reader.fail(key, "is not a calendar date (YYYY-MM-DD)");
    return date;
}

// An absent date becomes an explicit JSON null, so the caller can always assign the result to its
// key.
Json calendarDateValue(const std::optional<QDate>& date)
{
    return date ? Json(date->toString(Qt::ISODate).toStdString()) : Json(nullptr);
}

namespace {

// Read in both directions, by statusOf and textOf. Unknown has no row because it has no text of
// its own. Keep the array size equal to the number of rows: a spare row would hold a null name,
// which equals an empty text and would make a missing status read as Available.
constexpr std::array<std::pair<Copy::Status, const char*>, 5> statusNames{{
    {Copy::Status::Available, "available"},
    {Copy::Status::OnLoan, "on_loan"},
    {Copy::Status::OnHoldShelf, "on_hold_shelf"},
    {Copy::Status::Lost, "lost"},
    {Copy::Status::Repair, "repair"},
}};

// The fallback stands in only for a missing key; a list that is present but empty gives an empty
// result. One element that is not a number fails the whole list.
std::vector<int> readNumbers(const JsonReader& r, const char* key, std::vector<int> fallback)
{
    const Json* list = r.find(key);
    if (!list)
        return fallback;
    if (!list->is_array())
        r.fail(key, "must be a list");
    std::vector<int> out;
    for (const Json& n : *list)
        out.push_back(JsonReader::toInt(n, "policy", key));
    return out;
}

}  // namespace

// The match is exact and case-sensitive: "on_loan" gives OnLoan, "On_Loan" gives Unknown.
Copy::Status Copy::statusOf(const QString& text)
{
    for (const auto& [status, name] : statusNames)
        if (text == QLatin1String(name))
            return status;
    return Status::Unknown;
}

// Unknown yields an empty string; the service's own wording for such a copy is in
// Copy::statusText.
QString Copy::textOf(Status status)
{
    for (const auto& [s, name] : statusNames)
        if (s == status)
            return QString::fromLatin1(name);
    return {};
}

CopyRef CopyRef::fromJson(const Json& json)
{
    const JsonReader r(json, "copy");
    return CopyRef{r.optionalInt("id"), r.requiredText("barcode")};
}

Json CopyRef::toJson() const
{
    Json j = Json::object();
    j["id"] = jsonValue(id);
    j["barcode"] = jsonValue(barcode);
    return j;
}

CopyLend CopyLend::fromJson(const Json& json)
{
    const JsonReader r(json, "copy lend");
    CopyLend lend;
    lend.id = r.optionalInt("id");
    // The reader is named either as a small user object or by two plain keys.
    if (const Json* user = r.find("user"); user && user->is_object()) {
        const JsonReader u(*user, "copy lend user");
        lend.userId = u.optionalInt("id");
        lend.userName = u.optionalText("name").value_or(QString());
    } else {
        lend.userId = r.optionalInt("user_id");
        lend.userName = r.optionalText("user_name").value_or(QString());
    }
    lend.startDate = readCalendarDate(r, "start_date");
    // "due_date" wins when both keys are there; "finish_date" is read only in its absence.
    lend.dueDate = r.find("due_date") ? readCalendarDate(r, "due_date") : readCalendarDate(r, "finish_date");
    return lend;
}

CopyBook CopyBook::fromJson(const Json& json)
{
    const JsonReader r(json, "copy book");
    return CopyBook{
        r.optionalInt("id"), r.optionalText("title").value_or(QString()), r.optionalText("slug").value_or(QString())};
}

Copy Copy::fromJson(const Json& json)
{
    const JsonReader r(json, "copy");
    Copy copy;
    copy.id = r.optionalInt("id");
    copy.barcode = r.requiredText("barcode");
    copy.book = r.optionalRecord<CopyBook>("book");
    copy.statusText = r.optionalText("status").value_or(QString());
    // Derived from the text just read, so this must follow it. A missing status is an empty text
    // and so becomes Unknown.
    copy.status = statusOf(copy.statusText);
    copy.shelf = r.optionalText("shelf");
    copy.lend = r.optionalRecord<CopyLend>("lend");
    return copy;
}

PatronRef PatronRef::fromJson(const Json& json)
{
    const JsonReader r(json, "patron");
    return PatronRef{r.optionalInt("id"), r.optionalText("name").value_or(QString()), r.optionalText("card")};
}

Hold Hold::fromJson(const Json& json)
{
    const JsonReader r(json, "hold");
    Hold hold;
    hold.id = r.optionalInt("id");
    hold.book = r.optionalRecord<CopyBook>("book");
    hold.user = r.optionalRecord<PatronRef>("user");
    hold.status = r.optionalText("status").value_or(QString());
    hold.position = r.optionalInt("position");
    hold.placedAt = r.optionalText("placed_at");
    hold.pickupUntil = readCalendarDate(r, "pickup_until");
    hold.copy = r.optionalRecord<CopyRef>("copy");
    return hold;
}

Policy Policy::fromJson(const Json& json)
{
    const JsonReader r(json, "policy");
    // Starts with the defaults declared in Policy, and each value_or hands back the current one,
    // so {"loan_days": 14} changes the loan period and leaves the other limits as they were.
    Policy p;
    p.loanDays = r.optionalInt("loan_days").value_or(p.loanDays);
    p.maxRenewals = r.optionalInt("max_renewals").value_or(p.maxRenewals);
    p.maxLoans = r.optionalInt("max_loans").value_or(p.maxLoans);
    p.holdPickupDays = r.optionalInt("hold_pickup_days").value_or(p.holdPickupDays);
    p.dueSoonDays = r.optionalInt("due_soon_days").value_or(p.dueSoonDays);
    p.overdueNoticeDays = readNumbers(r, "overdue_notice_days", p.overdueNoticeDays);
    p.blockWhenOverdue = r.optionalBool("block_when_overdue").value_or(p.blockWhenOverdue);
    // Unlike the notice days, a missing key here means an empty list, not the default of the
    // record.
    p.closedWeekdays = readNumbers(r, "closed_weekdays", {});
    if (const Json* dates = r.find("closed_dates")) {
        if (!dates->is_array())
            r.fail("closed_dates", "must be a list");
        for (const Json& d : *dates) {
            // A value that isn't a string is turned into an invalid date, so it meets the same
            // error as unreadable text.
            const QDate date = d.is_string() ? QDate::fromString(textOf(d), Qt::ISODate) : QDate();
            if (!date.isValid())
                r.fail("closed_dates", "holds a value that is not a calendar date");
            p.closedDates.push_back(date);
        }
    }
    return p;
}

Json Policy::toJson() const
{
    Json j = Json::object();
    j["loan_days"] = loanDays;
    j["max_renewals"] = maxRenewals;
    j["max_loans"] = maxLoans;
    j["hold_pickup_days"] = holdPickupDays;
    j["due_soon_days"] = dueSoonDays;
    j["overdue_notice_days"] = overdueNoticeDays;
    j["block_when_overdue"] = blockWhenOverdue;
    j["closed_weekdays"] = closedWeekdays;
    // Made an array from the start so that a policy without closed dates writes [] and not null.
    Json dates = Json::array();
    for (const QDate& d : closedDates)
        dates.push_back(d.toString(Qt::ISODate).toStdString());
    j["closed_dates"] = dates;
    return j;
}

PatronLend PatronLend::fromJson(const Json& json)
{
    const JsonReader r(json, "patron lend");
    // The lend's own keys stand beside "late" and "due_soon" in one flat object, so the same JSON
    // is read twice.
    return PatronLend{
        Lend::fromJson(json), r.optionalBool("late").value_or(false), r.optionalBool("due_soon").value_or(false)};
}

DeskLookup deskLookupFromJson(const Json& json)
{
    const JsonReader r(json, "lookup");
    const QString kind = r.requiredText("kind");
    if (kind == QStringLiteral("copy")) {
        const Json* copy = r.find("copy");
        if (!copy)
            r.fail("copy", "is missing");
        return Copy::fromJson(*copy);
    }
    if (kind != QStringLiteral("patron"))
        r.fail("kind", "is neither \"copy\" nor \"patron\"");
    const Json* patron = r.find("patron");
    if (!patron)
        r.fail("patron", "is missing");
    // Only the person is under "patron"; the refusal, lends and holds are its siblings at the top
    // level. The two lists start empty and stay so when their keys are missing.
    PatronAtDesk found{User::fromJson(*patron), {}, {}, r.optionalText("refusal")};
    if (auto lends = r.optionalList<PatronLend>("lends"))
        found.lends = std::move(*lends);
    if (auto holds = r.optionalList<Hold>("holds"))
        found.holds = std::move(*holds);
    return found;
}

CheckinResult CheckinResult::fromJson(const Json& json)
{
    const JsonReader r(json, "check-in");
    const Json* lend = r.find("lend");
    if (!lend)
        r.fail("lend", "is missing");
    // The lend is required, but a missing "late_days" counts as 0 and a missing "hold" means the
    // copy is not set aside for anyone.
    return CheckinResult{Lend::fromJson(*lend), r.optionalInt("late_days").value_or(0), r.optionalRecord<Hold>("hold")};
}
