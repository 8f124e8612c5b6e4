/*
 * Works out which letters the library owes its readers, stores each as a row of the notices table,
 * then sends the rows one by one. runNoticePass first has writeNotices expire holds, hand on free
 * copies and insert missing rows in one transaction. It then takes each unfinished row through
 * claim, the sending and finish. A row goes from pending to sending and on to sent or failed, or
 * to dropped when its reason has passed; instances on one database coordinate through that status.
 * NoticeSchedule repeats the pass on its own thread.
 */
#include "notice_pass.h"

#include <cstdio>
#include <string>
#include <vector>

#include "copy_store.h"
#include "date_text.h"
#include "holds.h"
#include "library_calendar.h"
#include "outbox.h"
#include "policy.h"
#include "records.h"

namespace sb {

namespace {

constexpr const char* libraryName = "Silverbrook Library";
// A notice claimed by an instance that stopped before it finished is taken up
// again after this long.
constexpr std::int64_t abandonedAfterSeconds = 600;

// claimed_at holds this number rather than nowText(), because claim() does arithmetic on it.
std::int64_t unixNow()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Ends every part with CRLF, the last one too; an empty part gives a blank line.
std::string lines(std::initializer_list<std::string> parts)
{
    std::string text;
    for (const auto& part : parts)
        text += part + "\r\n";
    return text;
}

struct Letter {
    std::string subject, body;
};

// Every kind but due_soon gets the overdue text. The result is stored with the notice, so a retry
// on a later day sends the same words.
Letter lendLetter(const std::string& kind, const std::string& name, const std::string& title, DayNumber due)
{
    const std::string greeting = "Dear " + name + ",";
    const std::string signature = libraryName;
    if (kind == "due_soon")
        return {"Due soon: " + title,
            lines({greeting, "", "\"" + title + "\" is due back at " + libraryName + " on " + dayText(due) + ".",
                "You can renew it from your lend list unless another reader is waiting for it.", "", signature})};
    const std::int64_t late = today() - due;
    return {"Overdue: " + title,
        lines({greeting, "",
            "\"" + title + "\" was due back at " + libraryName + " on " + dayText(due) + ", " + std::to_string(late)
                + (late == 1 ? " day" : " days") + " ago.",
            "Please bring it back, or ask at the desk.", "", signature})};
}

Letter holdLetter(const std::string& kind, const std::string& name, const std::string& title, const std::string& until)
{
    const std::string greeting = "Dear " + name + ",";
    if (kind == "hold_ready")
        return {"Ready for you: " + title,
            lines({greeting, "",
                "\"" + title + "\", which you asked for, is waiting for you at the desk of " + libraryName + " until "
                    + until + ".",
                "", libraryName})};
    return {"Hold expired: " + title,
        lines({greeting, "",
            "\"" + title + "\" was kept for you at " + libraryName + " until " + until
                + "; it has gone to the next reader. You can place a new hold at any time.",
            "", libraryName})};
}

// Whether it wrote one.
bool addNotice(Connection& db, const std::string& kind, std::int64_t userId, std::optional<std::int64_t> lendId,
    std::optional<std::int64_t> holdId, const std::string& to, const Letter& letter, const std::string& via)
{
    // Writers take turns, so a notice found missing here is written once; the
    // unique indexes on (lend, kind) and (hold, kind) stand behind that.
    auto exists = db.prepare(lendId ? "SELECT 1 FROM notices WHERE lend_id = ? AND kind = ?"
                                    : "SELECT 1 FROM notices WHERE hold_id = ? AND kind = ?");
    // One of the two ids must be set: with neither, *holdId would read an empty optional.
    exists.bindAll(lendId ? *lendId : *holdId, kind);
    if (exists.step())
        return false;
    db.prepare("INSERT INTO notices (kind, user_id, lend_id, hold_id, recipient, subject, body, status, via, "
               "attempts, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, 'pending', ?, 0, ?)")
        .bindAll(kind, userId, lendId, holdId, to, letter.subject, letter.body, via, nowText())
        .run();
    return true;
}

// Expires ready holds past their day and writes every notice now due.
void writeNotices(Connection& db, const std::string& via)
{
    // One transaction covers the whole step, so the notice queries further down already see the
    // holds expired and the copies passed on here, and their letters go out in the same pass.
    WriteTransaction tx(db);
    // A pass that finds nothing to do commits nothing: the catalogue kept while
    // the database is away stays good (a commit would look like a change).
    bool changed = false;
    const Policy policy = loadPolicy(db);
    const std::string todayText = dayText(today());
    {
        // Strictly before today: a hold kept until 10 May can still be collected that day and
        // expires in the first pass on 11 May.
        auto st = db.prepare("SELECT id FROM holds WHERE status = 'ready' AND pickup_until < ? ORDER BY id");
        st.bindAll(todayText);
        std::vector<std::int64_t> expired;
        while (st.step())
            expired.push_back(st.integer(0));
        for (auto id : expired)
            endHold(db, id, "expired", policy);
        changed = !expired.empty();
    }
    {
        // A copy freed some other way (its lend deleted, its ready hold gone
        // with its reader) serves the queue of its title here.
        auto st = db.prepare("SELECT DISTINCT book_id FROM holds WHERE status = 'waiting'");
        std::vector<std::int64_t> queued;
        while (st.step())
            queued.push_back(st.integer(0));
        // A title may have several free copies, hence the inner loop. The break ends it when
        // passCopyOn() did nothing; otherwise the same copy could come up again and again.
        for (auto bookId : queued)
            while (const auto copy = freeCopyOf(db, bookId))
                if (passCopyOn(db, *copy, policy))
                    changed = true;
                else
                    break;
    }
    // Both queries below must select six columns in this order; date is finish_date for a lend and
    // pickup_until for a hold.
    struct Row {
        std::int64_t id, userId;
        std::string name, email, title, date;
    };
    // Reads every row before it returns, so the callers insert notices with no result half read.
    const auto rows = [&](const std::string& sql, const std::string& parameter) {
        auto st = db.prepare(sql);
        if (!parameter.empty())
            st.bindAll(parameter);
        std::vector<Row> found;
        while (st.step())
            found.push_back({st.integer(0), st.integer(1), st.text(2), st.text(3), st.text(4), st.text(5)});
        return found;
    };
    // The bound is exclusive and there is no lower one, so this one query yields the lends due
    // soon and all the late ones. With dueSoonDays 3 on 10 May the bound is 14 May, which takes in
    // lends due up to 13 May.
    const std::string openLends
        = "SELECT l.id, u.id, u.name, u.email, b.title, l.finish_date FROM lends l JOIN users u ON u.id = l.user_id "
          "JOIN books b ON b.id = l.book_id WHERE l.returned = 0 AND l.finish_date < ?";
    // Due within due_soon_days (today included), and not yet late.
    for (const auto& lend : rows(openLends, dayText(today() + policy.dueSoonDays + 1))) {
        const auto due = dayOf(lend.date);
        if (!due)
            continue;
        if (*due >= today()) {
            // The |= calls addNotice() even when changed is already true; a short-circuiting ||
            // would skip it.
            changed |= addNotice(db, "due_soon", lend.userId, lend.id, std::nullopt, lend.email,
                lendLetter("due_soon", lend.name, lend.title, *due), via);
            continue;
        }
        // Late: the notice of the largest overdue day reached; a pass that
        // comes after several of them sends one, not a pile.
        int reached = 0;
        // The last match wins, so the days must ascend for it to be the largest. With 1, 7 and 14
        // and a lend 9 days late, reached ends at 7 and the kind is overdue_7.
        for (int days : policy.overdueNoticeDays)
            if (today() - *due >= days)
                reached = days;
        if (reached > 0) {
            const std::string kind = "overdue_" + std::to_string(reached);
            changed |= addNotice(db, kind, lend.userId, lend.id, std::nullopt, lend.email,
                lendLetter(kind, lend.name, lend.title, *due), via);
        }
    }
    // The kind is built from the status, so a ready hold is checked for hold_ready. Without this
    // filter, holds that expired long ago would be read again in each pass.
    const std::string holdsOf = "SELECT h.id, u.id, u.name, u.email, b.title, COALESCE(h.pickup_until, '') "
                                "FROM holds h JOIN users u ON u.id = h.user_id JOIN books b ON b.id = h.book_id "
                                "WHERE h.status = ? AND NOT EXISTS (SELECT 1 FROM notices n WHERE n.hold_id = h.id "
                                "AND n.kind = 'hold_' || h.status)";
    for (const auto& [kind, status] : {std::pair{"hold_ready", "ready"}, std::pair{"hold_expired", "expired"}})
        for (const auto& hold : rows(holdsOf, status))
            changed |= addNotice(db, kind, hold.userId, std::nullopt, hold.id, hold.email,
                holdLetter(kind, hold.name, hold.title, hold.date), via);
    if (changed)
        tx.commit();
}

// attempts is the count before this claim, so 0 marks the first try.
struct Claimed {
    std::string kind, to, subject, body;
    std::int64_t attempts = 0;
};

// Takes the notice for this instance to send; nullopt when another instance
// has it, it was sent, or it no longer applies (then it is dropped).
std::optional<Claimed> claim(Connection& db, std::int64_t id)
{
    WriteTransaction tx(db);
    // The last column is 1 while the notice still has its reason: the lend is not returned, or the
    // hold's status equals the kind without hold_ (substr('hold_ready', 6) is ready). If the lend
    // or hold is gone, the subquery finds no row and gives NULL, which also counts as no reason.
    auto st
        = db.prepare("SELECT n.kind, n.recipient, n.subject, n.body, n.attempts, n.status, n.claimed_at, "
                     "CASE WHEN n.lend_id IS NOT NULL THEN (SELECT 1 - l.returned FROM lends l WHERE l.id = n.lend_id) "
                     "ELSE (SELECT CASE WHEN h.status = substr(n.kind, 6) THEN 1 ELSE 0 END FROM holds h "
                     "WHERE h.id = n.hold_id) END FROM notices n WHERE n.id = ?");
    st.bindAll(id);
    if (!st.step())
        return std::nullopt;
    const std::string status = st.text(5);
    // Claimed at second 1000, a notice counts as abandoned from 1601 on. A sending row without
    // claimed_at is not taken up.
    const bool abandoned = status == "sending" && !st.isNull(6) && st.integer(6) < unixNow() - abandonedAfterSeconds;
    if (status != "pending" && status != "failed" && !abandoned)
        return std::nullopt;
    Claimed notice{st.text(0), st.text(1), st.text(2), st.text(3), st.integer(4)};
    const bool applies = !st.isNull(7) && st.integer(7) == 1;
    if (!applies) {
        db.prepare("UPDATE notices SET status = 'dropped' WHERE id = ?").bindAll(id).run();
        tx.commit();
        return std::nullopt;
    }
    db.prepare("UPDATE notices SET status = 'sending', claimed_at = ?, attempts = attempts + 1 WHERE id = ?")
        .bindAll(unixNow(), id)
        .run();
    // Committed before anything is sent: other instances then see the claim, and a slow mail
    // server does not keep a write transaction open.
    tx.commit();
    return notice;
}

// An empty error means success and also clears the text of an earlier failure. A failed row is
// listed again by the next pass, with no limit here on the number of tries.
void finish(Connection& db, std::int64_t id, const std::string& error)
{
    WriteTransaction tx(db);
    if (error.empty())
        db.prepare("UPDATE notices SET status = 'sent', sent_at = ?, error = NULL WHERE id = ?")
            .bindAll(nowText(), id)
            .run();
    else
        db.prepare("UPDATE notices SET status = 'failed', error = ? WHERE id = ?").bindAll(error, id).run();
    tx.commit();
}

}  // namespace

int runNoticePass(Database& database, const NoticeSettings& settings)
{
    auto lease = database.connect();
    Connection& db = *lease;
    const bool smtp = !settings.smtp.url.empty();
    // This only records the route in use when a notice is written; the sending below follows the
    // settings of the current pass.
    writeNotices(db, smtp ? "smtp" : "outbox");
    std::vector<std::int64_t> due;
    {
        // Rows in sending are listed too, since an instance may have stopped in the middle of one;
        // claim() decides which may be taken.
        auto st = db.prepare("SELECT id FROM notices WHERE status IN ('pending', 'failed', 'sending') ORDER BY id");
        due = collectIds(st);
    }
    int sent = 0;
    for (auto id : due) {
        const auto notice = claim(db, id);
        if (!notice)
            continue;
        std::string error;
        // The outbox keeps every notice once, on its first try.
        if (notice->attempts == 0) {
            try {
                writeMail(settings.outbox, notice->to, notice->subject, notice->body);
            } catch (const std::exception& e) {
                error = e.what();
            }
        }
        if (error.empty() && smtp)
            error = sendBySmtp(settings.smtp, notice->to, mailText(notice->to, notice->subject, notice->body));
        if (!error.empty())
            std::fprintf(stderr, "silverbrook-server: notice %lld to %s not sent: %s\n", static_cast<long long>(id),
                notice->to.c_str(), error.c_str());
        finish(db, id, error);
        sent += error.empty();
    }
    return sent;
}

NoticeSchedule::NoticeSchedule(Database& database, NoticeSettings settings, std::chrono::seconds interval)
    : m_database(database)
    , m_settings(std::move(settings))
    , m_interval(interval)
{
    // Started last, when the members it uses are ready. The database is held by reference and must
    // outlive this object.
    m_thread = std::thread([this] {
        std::unique_lock lock(m_mutex);
        while (!m_stopping) {
            lock.unlock();
            // An exception that left the thread's function would end the whole process, so it is
            // logged and the next pass tries again.
            try {
                runNoticePass(m_database, m_settings);
            } catch (const std::exception& e) {
                std::fprintf(stderr, "silverbrook-server: the notice pass failed: %s\n", e.what());
            }
            lock.lock();
            // The condition is tested before sleeping, so a stop requested during the pass ends
            // the wait at once. The interval counts from the end of a pass: with one hour and a
            // pass of 2 minutes, passes start 62 minutes apart.
            m_wake.wait_for(lock, m_interval, [this] { return m_stopping; });
        }
    });
}

NoticeSchedule::~NoticeSchedule()
{
    {
        // Without the mutex the thread could find m_stopping false, miss the notification and
        // sleep out the whole interval.
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    // Waits for a pass under way to finish; nothing here interrupts it.
    m_thread.join();
}

}  // namespace sb
