/*
 * Turns the loan rules into JSON and back, checks changes to them and keeps them as one JSON body
 * in the policy table. Requests and the stored row go through the same checks in
 * applyPolicyChanges, which collects failures in a Validator and replaces the policy only when
 * there are none. To change the rules, load, apply and save inside one write transaction, so that
 * a concurrent change is not lost between the read and the write.
 */
#include "policy.h"

#include <algorithm>

#include "validation.h"

namespace sb {

namespace {

Json dayTexts(const std::vector<DayNumber>& days)
{
    Json out = Json::array();
    for (auto day : days)
        out.push_back(dayText(day));
    return out;
}

// A list of distinct whole numbers from `low` to `high`, given in any order,
// kept sorted. nullopt (with the message recorded) when it is not one.
std::optional<std::vector<int>> numberList(
    Validator& check, const Json& value, const std::string& field, int low, int high, std::size_t most)
{
    const std::string message = "The " + fieldLabel(field) + " must be a list of different whole numbers from "
        + std::to_string(low) + " to " + std::to_string(high) + ".";
    // An empty list passes and yields an empty vector; only the upper size is bounded.
    if (!value.is_array() || value.size() > most) {
        check.fail(field, message);
        return std::nullopt;
    }
    std::vector<int> numbers;
    for (const auto& item : value) {
        // Compared as 64-bit before narrowing to int: 4294967297 would otherwise shrink to 1 and
        // pass as in range.
        if (!item.is_number_integer() || item.get<std::int64_t>() < low || item.get<std::int64_t>() > high) {
            check.fail(field, message);
            return std::nullopt;
        }
        numbers.push_back(item.get<int>());
    }
    // Sorting puts equal numbers side by side, where adjacent_find sees them: 14, 1, 7 becomes 1,
    // 7, 14 and passes, while 7, 1, 7 is refused.
    std::sort(numbers.begin(), numbers.end());
    if (std::adjacent_find(numbers.begin(), numbers.end()) != numbers.end()) {
        check.fail(field, message);
        return std::nullopt;
    }
    return numbers;
}

void readWhole(Validator& check, const Json& changes, const char* field, int low, int high, int& into)
{
    // An absent field keeps its current value and is no error, so a request may send just the
    // fields it changes.
    if (!changes.contains(field))
        return;
    const Json& value = changes[field];
    if (!value.is_number_integer() || value.get<std::int64_t>() < low || value.get<std::int64_t>() > high) {
        check.fail(field,
            "The " + fieldLabel(field) + " must be a whole number from " + std::to_string(low) + " to "
                + std::to_string(high) + ".");
        return;
    }
    into = value.get<int>();
}

}  // namespace

Json Policy::toJson() const
{
    // savePolicy stores this same object, so each key must match the one applyPolicyChanges reads;
    // a field missing on either side would fall back to its default at the next load.
    return Json{{"loan_days", loanDays}, {"max_renewals", maxRenewals}, {"max_loans", maxLoans},
        {"hold_pickup_days", holdPickupDays}, {"due_soon_days", dueSoonDays},
        {"overdue_notice_days", overdueNoticeDays}, {"block_when_overdue", blockWhenOverdue},
        {"closed_weekdays", closed.weekdays}, {"closed_dates", dayTexts(closed.dates)}};
}

void applyPolicyChanges(Policy& policy, const Json& changes)
{
    // Changes gather in a copy, because the readers below record a failure and carry on with the
    // next field.
    Policy next = policy;
    Validator check(changes);
    readWhole(check, changes, "loan_days", 1, 365, next.loanDays);
    readWhole(check, changes, "max_renewals", 0, 100, next.maxRenewals);
    readWhole(check, changes, "max_loans", 1, 1000, next.maxLoans);
    readWhole(check, changes, "hold_pickup_days", 1, 90, next.holdPickupDays);
    readWhole(check, changes, "due_soon_days", 0, 30, next.dueSoonDays);
    if (changes.contains("overdue_notice_days"))
        if (auto days = numberList(check, changes["overdue_notice_days"], "overdue_notice_days", 1, 365, 10))
            next.overdueNoticeDays = *days;
    if (changes.contains("block_when_overdue")) {
        if (changes["block_when_overdue"].is_boolean())
            next.blockWhenOverdue = changes["block_when_overdue"].get<bool>();
        else
            check.fail("block_when_overdue", "The block when overdue field must be true or false.");
    }
    if (changes.contains("closed_weekdays"))
        if (auto days = numberList(check, changes["closed_weekdays"], "closed_weekdays", 1, 7, 7)) {
            // The numbers are distinct and lie between 1 and 7, so seven of them mean that every
            // weekday is closed.
            if (days->size() == 7)
                check.fail("closed_weekdays", "The library must be open on at least one weekday.");
            else
                next.closed.weekdays = *days;
        }
    if (changes.contains("closed_dates")) {
        const Json& value = changes["closed_dates"];
        std::vector<DayNumber> dates;
        bool ok = value.is_array() && value.size() <= 1000;
        // Stops at the first entry that is not a ten-character string dayOf can read; one bad
        // entry refuses the whole list.
        for (std::size_t i = 0; ok && i < value.size(); ++i) {
            const auto day = value[i].is_string() && value[i].get<std::string>().size() == 10
                ? dayOf(value[i].get<std::string>())
                : std::nullopt;
            ok = day.has_value();
            if (day)
                dates.push_back(*day);
        }
        if (!ok) {
            check.fail("closed_dates", "The closed dates must be a list of dates written YYYY-MM-DD.");
        } else {
            std::sort(dates.begin(), dates.end());
            // Unlike the number lists, a repeated date is merged rather than refused; unique needs
            // the sorted order.
            dates.erase(std::unique(dates.begin(), dates.end()), dates.end());
            next.closed.dates = std::move(dates);
        }
    }
    check.throwIfAny();
    policy = std::move(next);
}

Policy loadPolicy(Connection& db)
{
    Policy policy;
    auto st = db.prepare("SELECT body FROM policy WHERE id = 1");
    if (!st.step())
        return policy;
    try {
        // Fields the stored body lacks keep their defaults, but a single value out of range
        // discards the whole row. Narrowing a range above can therefore reset every rule of a
        // library: with max_loans capped at 100, a stored 500 would bring back all defaults.
        applyPolicyChanges(policy, Json::parse(st.text(0)));
    } catch (const std::exception&) {
        // Written only by savePolicy; a row another program spoiled keeps the defaults.
        return Policy{};
    }
    return policy;
}

void savePolicy(Connection& db, const Policy& policy)
{
    // The fixed id keeps the table to one row for the policy: the first save inserts it and later
    // ones replace its body. Nothing is checked here, so the policy must already have passed
    // applyPolicyChanges, or the next load may reject it.
    db.prepare("INSERT INTO policy (id, body) VALUES (1, ?) ON CONFLICT (id) DO UPDATE SET body = excluded.body")
        .bindAll(policy.toJson().dump())
        .run();
}

}  // namespace sb
