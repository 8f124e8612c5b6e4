/*
 * Gathers the library's figures into one JSON object: totals, lends for each recent week, and
 * three lists capped by the caller's limits. Everything is read from the database through the
 * connection passed in, and nothing is written. The day is also passed in, so lateness, the weekly
 * span and the reported date all rest on the same day even if midnight passes during the queries.
 */
#include "library_stats.h"

#include "schema.h"

namespace sb {

namespace {

// Includes the current week, which may still be running.
constexpr int weeksShown = 52;

// An empty parameter means that nothing is bound, so the SQL must then hold no placeholder.
std::int64_t countOf(Connection& db, const std::string& sql, const std::string& parameter = {})
{
    auto st = db.prepare(sql);
    if (!parameter.empty())
        st.bindAll(parameter);
    return st.step() ? st.integer(0) : 0;
}

Json lendsPerWeek(Connection& db, DayNumber today)
{
    // Steps back to this week's Monday, then 51 weeks more. On a Wednesday that is 2 + 357 = 359
    // days before today.
    const DayNumber firstWeek = today - (weekday(today) - 1) - 7 * (weeksShown - 1);
    // Starting from zeros keeps weeks without lends in the result.
    std::vector<std::int64_t> counts(weeksShown, 0);
    // Counted by day in the database (at most 366 rows), gathered into weeks here:
    // the same SQL on both engines, and only the last year's part of the index read.
    auto st = db.prepare("SELECT substr(start_date, 1, 10), COUNT(*) FROM lends WHERE start_date >= ? "
                         "GROUP BY substr(start_date, 1, 10)");
    // The dates are compared as text, which follows calendar order because year, month and day
    // have fixed widths.
    st.bindAll(dayText(firstWeek));
    // Lends that start after today are skipped, which also keeps the index within the vector:
    // today is at most 363 days after the first Monday, and 363 / 7 is 51. Day 6 falls in week 0,
    // day 7 in week 1.
    while (st.step())
        if (const auto day = dayOf(st.text(0)); day && *day >= firstWeek && *day <= today)
            counts[static_cast<std::size_t>((*day - firstWeek) / 7)] += st.integer(1);
    Json weeks = Json::array();
    for (int i = 0; i < weeksShown; ++i)
        weeks.push_back({{"week_start", dayText(firstWeek + 7 * i)}, {"lends", counts[static_cast<std::size_t>(i)]}});
    return weeks;
}

// Callers must select id, title and slug as the first three columns; their own extra value follows
// as column 3.
Json titleRow(Statement& st)
{
    return Json{{"id", st.integer(0)}, {"title", st.text(1)}, {"slug", st.text(2)}};
}

}  // namespace

Json libraryStats(Connection& db, DayNumber today, const StatsLimits& limits)
{
    // A bare date sorts before the same date with a time after it, so a lend due today is not yet
    // late.
    const std::string todayText = dayText(today);

    Json counts{{"titles", countOf(db, "SELECT COUNT(*) FROM books")},
        {"copies", countOf(db, "SELECT COUNT(*) FROM copies WHERE status <> 'lost'")},
        {"patrons", countOf(db, "SELECT COUNT(*) FROM users WHERE role_id = " + std::to_string(readerRoleId))},
        {"lends_out", countOf(db, "SELECT COUNT(*) FROM lends WHERE returned = 0")},
        // Due dates are texts that begin with the date: before today's text is late.
        {"late", countOf(db, "SELECT COUNT(*) FROM lends WHERE returned = 0 AND finish_date < ?", todayText)},
        {"holds_waiting", countOf(db, "SELECT COUNT(*) FROM holds WHERE status = 'waiting'")},
        {"holds_ready", countOf(db, "SELECT COUNT(*) FROM holds WHERE status = 'ready'")},
        {"never_borrowed",
            countOf(
                db, "SELECT COUNT(*) FROM books b WHERE NOT EXISTS (SELECT 1 FROM lends l WHERE l.book_id = b.id)")}};

    Json most = Json::array();
    {
        // The limit is applied to the grouped lends before books are joined. The outer ORDER BY
        // repeats the ranking because a join need not keep the subquery's order; ties go to the
        // lower book id.
        auto st = db.prepare("SELECT b.id, b.title, b.slug, t.lends FROM "
                             "(SELECT book_id, COUNT(*) AS lends FROM lends GROUP BY book_id "
                             "ORDER BY lends DESC, book_id LIMIT ?) t JOIN books b ON b.id = t.book_id "
                             "ORDER BY t.lends DESC, b.id");
        st.bindAll(limits.mostBorrowed);
        while (st.step()) {
            Json row = titleRow(st);
            row["lends"] = st.integer(3);
            most.push_back(std::move(row));
        }
    }
    Json never = Json::array();
    {
        // A returned lend counts as borrowing too. The titles added earliest come first.
        auto st = db.prepare("SELECT b.id, b.title, b.slug, b.created_at FROM books b WHERE NOT EXISTS "
                             "(SELECT 1 FROM lends l WHERE l.book_id = b.id) ORDER BY b.created_at, b.id LIMIT ?");
        st.bindAll(limits.neverBorrowed);
        while (st.step()) {
            Json row = titleRow(st);
            row["added_at"] = st.text(3);
            never.push_back(std::move(row));
        }
    }
    Json late = Json::array();
    {
        // The LEFT JOIN keeps lends that have no copy recorded; their "copy" becomes null in the
        // reply. The longest overdue come first, so the limit cuts off the most recent ones.
        auto st = db.prepare("SELECT l.id, l.finish_date, b.id, b.title, b.slug, u.id, u.name, u.email, u.address, "
                             "u.card, c.barcode FROM lends l JOIN books b ON b.id = l.book_id "
                             "JOIN users u ON u.id = l.user_id LEFT JOIN copies c ON c.id = l.copy_id "
                             "WHERE l.returned = 0 AND l.finish_date < ? ORDER BY l.finish_date, l.id LIMIT ?");
        st.bindAll(todayText, limits.lateLends);
        while (st.step()) {
            // Cuts any time of day off the due date. Due on 2027-03-10 with today 2027-03-12 gives
            // 2 late days; a text that is no real date gives 0.
            const std::string due = st.text(1).substr(0, 10);
            late.push_back({{"id", st.integer(0)}, {"due_date", due}, {"late_days", today - dayOf(due).value_or(today)},
                {"book", {{"id", st.integer(2)}, {"title", st.text(3)}, {"slug", st.text(4)}}},
                {"user",
                    {{"id", st.integer(5)}, {"name", st.text(6)}, {"email", st.text(7)},
                        {"address", st.optionalText(8) ? Json(*st.optionalText(8)) : Json()},
                        {"card", st.optionalText(9) ? Json(*st.optionalText(9)) : Json()}}},
                {"copy", st.optionalText(10) ? Json{{"barcode", *st.optionalText(10)}} : Json()}});
        }
    }
    return Json{{"counts", std::move(counts)}, {"lends_per_week", lendsPerWeek(db, today)},
        {"most_borrowed", std::move(most)}, {"never_borrowed", std::move(never)}, {"late_lends", std::move(late)},
        {"as_of", todayText}};
}

}  // namespace sb
