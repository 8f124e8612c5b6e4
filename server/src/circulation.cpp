/*
 * Decides whether a copy may be lent or a lend renewed, and records lending, returning and
 * renewing in the database. The refusal functions answer with a sentence to show, or nullopt when
 * nothing stands in the way. The functions that write do not repeat those checks, so a caller asks
 * first and acts in the same transaction. Limits come from the Policy passed in. Due dates are
 * stored as texts and become day numbers when days are compared or counted.
 */
#include "circulation.h"

#include "date_text.h"
#include "holds.h"

namespace sb {

namespace {

// One row of lends, returned or not: readLend does not filter, so its callers test `returned`
// themselves. `copyId` is empty when the lend names no copy.
struct OpenLend {
    std::int64_t userId = 0, bookId = 0, renewals = 0;
    std::optional<std::int64_t> copyId;
    DayNumber due = 0;
    bool returned = false;
};

std::optional<OpenLend> readLend(Connection& db, std::int64_t lendId)
{
    auto st = db.prepare("SELECT user_id, book_id, copy_id, finish_date, renewals, returned FROM lends WHERE id = ?");
    st.bindAll(lendId);
    if (!st.step())
        return std::nullopt;
    OpenLend lend;
    lend.userId = st.integer(0);
    lend.bookId = st.integer(1);
    if (!st.isNull(2))
        lend.copyId = st.integer(2);
    // A due date that cannot be read counts as today, so such a lend is neither late nor charged
    // with late days.
    lend.due = dayOf(st.text(3)).value_or(today());
    lend.renewals = st.integer(4);
    lend.returned = st.integer(5) != 0;
    return lend;
}

// The patron's first late lend: its title and due date.
std::optional<std::pair<std::string, std::string>> lateLend(Connection& db, std::int64_t userId)
{
    // Due dates are stored as texts that begin with the date: before today's
    // text means before today.
    auto st = db.prepare("SELECT b.title, l.finish_date FROM lends l JOIN books b ON b.id = l.book_id "
                         "WHERE l.user_id = ? AND l.returned = 0 AND l.finish_date < ? ORDER BY l.finish_date LIMIT 1");
    // The bound is today's bare date. A lend due today is stored as that date plus a time, a
    // longer and so greater text, and is therefore not late yet.
    st.bindAll(userId, dayText(today()));
    if (!st.step())
        return std::nullopt;
    return std::pair{st.text(0), st.text(1).substr(0, 10)};
}

}  // namespace

std::string dueText(DayNumber day)
{
    // The fixed time after the date lets texts sort as their days do, which lateLend relies on.
    return dayText(day) + "T00:00:00.000";
}

std::optional<Patron> patronById(Connection& db, std::int64_t id)
{
    auto st = db.prepare("SELECT id, name FROM users WHERE id = ?");
    st.bindAll(id);
    if (!st.step())
        return std::nullopt;
    return Patron{st.integer(0), st.text(1)};
}

std::optional<Patron> findPatron(Connection& db, const Json& value)
{
    // A JSON number is only ever an id; a card number has to come as a string to be looked up as
    // one.
    if (value.is_number_integer())
        return patronById(db, value.get<std::int64_t>());
    if (!value.is_string())
        return std::nullopt;
    const std::string text = value.get<std::string>();
    // The empty text must stop here: it would pass the digits test below, and stoll throws on it.
    if (text.empty() || text.size() > 255)
        return std::nullopt;
    // Cards come first, so digits that are one patron's card and another's id find the card's
    // holder. The column names are fixed here; only the value is bound.
    for (const char* column : {"card", "email"}) {
        auto st = db.prepare(std::string("SELECT id, name FROM users WHERE ") + column + " = ?");
        st.bindAll(text);
        if (st.step())
            return Patron{st.integer(0), st.text(1)};
    }
    // At most 11 digits reach stoll, which fits 64 bits, so it cannot overflow.
    if (text.find_first_not_of("0123456789") == std::string::npos && text.size() < 12)
        return patronById(db, std::stoll(text));
    return std::nullopt;
}

std::optional<std::string> borrowRefusal(Connection& db, const Patron& patron, const Policy& policy)
{
    auto count = db.prepare("SELECT COUNT(*) FROM lends WHERE user_id = ? AND returned = 0");
    count.bindAll(patron.id);
    count.step();
    // With a maximum of 5, a patron holding 4 books may borrow and one holding 5 may not. Late
    // books count like any other open lend.
    if (count.integer(0) >= policy.maxLoans)
        return patron.name + " already has " + std::to_string(count.integer(0))
            + (count.integer(0) == 1 ? " book" : " books") + " on loan, the most the library allows.";
    if (policy.blockWhenOverdue)
        if (const auto late = lateLend(db, patron.id))
            return patron.name + " has a late book (" + late->first + ", due " + late->second
                + "): it must come back before anything more is lent.";
    return std::nullopt;
}

std::optional<std::string> copyRefusal(const CopyState& copy, std::int64_t userId)
{
    // The first reason that applies is the one reported, so a copy on loan is named as such
    // whatever its status says.
    if (copy.onLoan())
        return "This copy is already on loan to " + copy.lendUserName + ", due " + copy.lendDue + ".";
    if (copy.status == "lost")
        return "This copy is marked lost: mark it available before lending it.";
    if (copy.status == "repair")
        return "This copy is in repair: mark it available before lending it.";
    // The hold's own reader passes, and lendCopy then fulfils that hold.
    if (copy.readyHold && copy.holdUser != userId)
        return "This copy is set aside for another reader's hold.";
    return std::nullopt;
}

std::int64_t lendCopy(
    Connection& db, std::int64_t userId, const CopyState& copy, const std::string& start, const std::string& finish)
{
    const std::string now = nowText();
    // Closes the hold together with the lend, so it does not stay ready for a copy already handed
    // out. It expects copyRefusal to have turned away other readers.
    if (copy.readyHold && copy.holdUser == userId)
        db.prepare("UPDATE holds SET status = 'fulfilled', updated_at = ? WHERE id = ?")
            .bindAll(now, *copy.readyHold)
            .run();
    return db
        .prepare("INSERT INTO lends (user_id, book_id, copy_id, start_date, finish_date, returned, renewals, "
                 "created_at, updated_at) VALUES (?, ?, ?, ?, ?, 0, 0, ?, ?) RETURNING id")
        .bindAll(userId, copy.bookId, copy.id, start, finish, now, now)
        .insertedId();
}

std::optional<std::int64_t> copyForLend(Connection& db, std::int64_t userId, std::int64_t bookId)
{
    // The reader's own set-aside copy goes first; taking a free one would leave it waiting on the
    // shelf. Of several ready holds, the lowest id wins.
    auto st = db.prepare("SELECT copy_id FROM holds WHERE user_id = ? AND book_id = ? AND status = 'ready' "
                         "AND copy_id IS NOT NULL ORDER BY id LIMIT 1");
    st.bindAll(userId, bookId);
    if (st.step())
        return st.integer(0);
    return freeCopyOf(db, bookId);
}

Returned returnLend(Connection& db, std::int64_t lendId, const Policy& policy)
{
    Returned result;
    const auto lend = readLend(db, lendId);
    // A missing or already returned lend gives the empty result and changes nothing, so returning
    // twice does not pass the copy on twice.
    if (!lend || lend->returned)
        return result;
    // Due on day 100 and back on day 103 is 3 days late; back on day 98 would be -2 and becomes 0.
    result.lateDays = std::max<std::int64_t>(0, today() - lend->due);
    db.prepare("UPDATE lends SET returned = 1, updated_at = ? WHERE id = ?").bindAll(nowText(), lendId).run();
    // A lend without a copy has nothing to pass on, and `readiedHold` stays empty.
    if (lend->copyId)
        result.readiedHold = passCopyOn(db, *lend->copyId, policy);
    return result;
}

std::optional<std::string> renewRefusal(Connection& db, std::int64_t lendId, const Policy& policy)
{
    const auto lend = readLend(db, lendId);
    // A lend that does not exist gets the same answer as a returned one.
    if (!lend || lend->returned)
        return "This lend has been returned.";
    if (othersWaitFor(db, lend->bookId, lend->userId))
        return "Another reader is waiting for this title: it must come back when due.";
    // With a maximum of 2, lends renewed 0 or 1 times pass and one renewed twice is refused.
    if (lend->renewals >= policy.maxRenewals)
        return "This lend has been renewed " + std::to_string(lend->renewals)
            + (lend->renewals == 1 ? " time" : " times") + ", the most the library allows.";
    // A lend due today can still be renewed. When the policy does not block, a late one can be
    // too.
    if (policy.blockWhenOverdue && lend->due < today())
        return "This lend is late: it must come back before it can be renewed.";
    return std::nullopt;
}

void renewLend(Connection& db, std::int64_t lendId, const Policy& policy)
{
    const auto lend = readLend(db, lendId);
    if (!lend)
        return;
    // Due on day 110 and renewed on day 103, the new period starts from 110, so renewing early
    // loses no days. Due on day 100, it starts from 103, so a late lend gets a full period.
    const DayNumber due = policy.dueFrom(std::max(today(), lend->due));
    db.prepare("UPDATE lends SET finish_date = ?, renewals = renewals + 1, updated_at = ? WHERE id = ?")
        .bindAll(dueText(due), nowText(), lendId)
        .run();
}

}  // namespace sb
