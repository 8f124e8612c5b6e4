/*
 * Runs the queue of holds as SQL over the caller's connection. Queue order is the hold id: the
 * lowest waiting id of a book is served first, and loadHolds counts positions by the same rule.
 * passCopyOn turns that first waiting hold into a ready one by giving it a copy and a pickup day.
 * endHold closes a hold and, if a copy was set aside for it, calls passCopyOn so that the copy
 * moves down the queue. No function here opens a transaction, so a caller that needs a read and
 * its update to stay together must hold one.
 */
#include "holds.h"

#include "date_text.h"
#include "records.h"

namespace sb {

Json loadHolds(Connection& db, const std::vector<std::int64_t>& ids)
{
    const std::string select
        = "SELECT h.id, h.status, h.placed_at, h.pickup_until, b.id, b.title, b.slug, u.id, u.name, u.card, "
          "c.id, c.barcode, "
          "CASE WHEN h.status = 'waiting' THEN (SELECT COUNT(*) FROM holds w WHERE w.book_id = h.book_id "
          "AND w.status = 'waiting' AND w.id <= h.id) END "
          "FROM holds h JOIN books b ON b.id = h.book_id JOIN users u ON u.id = h.user_id "
          "LEFT JOIN copies c ON c.id = h.copy_id WHERE h.id IN (";
    return loadInOrder(db, select, ids, [](Statement& st) {
        Json hold;
        hold["id"] = st.integer(0);
        hold["book"] = Json{{"id", st.integer(4)}, {"title", st.text(5)}, {"slug", st.text(6)}};
        hold["user"] = Json{{"id", st.integer(7)}, {"name", st.text(8)}, {"card", nullable(st.optionalText(9))}};
        hold["status"] = st.text(1);
        // Only a waiting hold has a position: the number of waiting holds of the same book with an
        // id up to its own. With waiting ids 3, 7 and 9, hold 7 is at 2; once 3 turns ready, 7
        // moves to 1.
        hold["position"] = st.isNull(12) ? Json(nullptr) : Json(st.integer(12));
        hold["placed_at"] = st.text(2);
        hold["pickup_until"] = nullable(st.optionalText(3));
        hold["copy"] = st.isNull(10) ? Json(nullptr) : Json{{"id", st.integer(10)}, {"barcode", st.text(11)}};
        return hold;
    });
}

std::optional<std::int64_t> passCopyOn(Connection& db, std::int64_t copyId, const Policy& policy)
{
    auto copy = db.prepare("SELECT book_id, status FROM copies WHERE id = ?");
    copy.bindAll(copyId);
    if (!copy.step())
        return std::nullopt;
    const std::int64_t bookId = copy.integer(0);
    const std::string status = copy.text(1);
    // A copy marked lost or in repair stays so.
    if (status != "available")
        return std::nullopt;
    const std::string now = nowText();
    auto next = db.prepare("SELECT id FROM holds WHERE book_id = ? AND status = 'waiting' ORDER BY id LIMIT 1");
    next.bindAll(bookId);
    if (!next.step())
        return std::nullopt;
    const std::int64_t holdId = next.integer(0);
    db.prepare("UPDATE holds SET status = 'ready', copy_id = ?, pickup_until = ?, updated_at = ? WHERE id = ?")
        .bindAll(copyId, dayText(policy.pickupUntil(today())), now, holdId)
        .run();
    return holdId;
}

std::optional<std::int64_t> activeHold(Connection& db, std::int64_t userId, std::int64_t bookId)
{
    auto st = db.prepare("SELECT id FROM holds WHERE user_id = ? AND book_id = ? AND status IN ('waiting', 'ready') "
                         "ORDER BY id LIMIT 1");
    st.bindAll(userId, bookId);
    if (!st.step())
        return std::nullopt;
    return st.integer(0);
}

bool othersWaitFor(Connection& db, std::int64_t bookId, std::int64_t userId)
{
    // Ready holds are left out, since they have been given a copy and no longer queue for one.
    auto st = db.prepare("SELECT 1 FROM holds WHERE book_id = ? AND user_id <> ? AND status = 'waiting'");
    st.bindAll(bookId, userId);
    return st.step();
}

std::optional<std::int64_t> endHold(
    Connection& db, std::int64_t holdId, const std::string& status, const Policy& policy)
{
    auto st = db.prepare("SELECT copy_id, status FROM holds WHERE id = ?");
    st.bindAll(holdId);
    if (!st.step())
        return std::nullopt;
    const bool setAside = st.text(1) == "ready" && !st.isNull(0);
    const std::int64_t copyId = setAside ? st.integer(0) : 0;
    // The hold is closed before its copy is passed on, so that two ready holds do not claim one
    // copy. What setAside needs was read above, because this update overwrites the status.
    db.prepare("UPDATE holds SET status = ?, updated_at = ? WHERE id = ?").bindAll(status, nowText(), holdId).run();
    if (setAside)
        return passCopyOn(db, copyId, policy);
    return std::nullopt;
}

}  // namespace sb
