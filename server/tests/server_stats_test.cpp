// The dashboard's figures from GET /admin/stats, on a library whose every lend
// the test wrote itself.
#include <doctest/doctest.h>

#include "date_text.h"
#include "library_calendar.h"
#include "test_support.h"

using namespace sbtest;

namespace {

std::string daysAgo(int days)
{
    return sb::dayText(sb::today() - days) + "T10:00:00.000000Z";
}

}  // namespace

TEST_CASE("stats_count_the_library_chart_its_weeks_and_list_most_never_and_late")
{
    ServerProcess live;
    const Api client(live);
    const std::string admin = client.login(adminEmail, adminPassword);
    CHECK(client.get("/api/admin/stats", client.login(readerEmail, readerPassword)).status == 403);

    std::int64_t reader = 0, popular = 0, lateBook = 0, untouched = 0;
    {
        auto db = live.openStore();
        for (const char* table : {"notices", "holds", "lends", "copies", "book_authors", "book_categories", "books"})
            db->execute((std::string("DELETE FROM ") + table).c_str());
        db->prepare("DELETE FROM users WHERE role_id = 2 AND email <> ?").bindAll(readerEmail).run();
        auto id = db->prepare("SELECT id FROM users WHERE email = ?");
        id.bindAll(readerEmail);
        REQUIRE(id.step());
        reader = id.integer(0);
        const std::string now = sb::nowText();
        const auto book = [&](const std::string& title) {
            return db
                ->prepare("INSERT INTO books (title, slug, quantity, created_at, updated_at) VALUES (?, ?, 1, ?, ?) "
                          "RETURNING id")
                .bindAll(title, "stats-" + std::to_string(title.size()), now, now)
                .insertedId();
        };
        popular = book("Popular");
        lateBook = book("Late one");
        untouched = book("Untouched");
        int barcode = 0;
        for (const auto& [bookId, status] : {std::pair{popular, "available"}, std::pair{popular, "lost"},
                 std::pair{lateBook, "available"}, std::pair{untouched, "repair"}})
            db->prepare("INSERT INTO copies (book_id, barcode, status, created_at, updated_at) VALUES (?, ?, ?, ?, ?)")
                .bindAll(bookId, "ST" + std::to_string(++barcode), status, now, now)
                .run();
        const auto lend = [&](std::int64_t bookId, int startDaysAgo, int dueDaysAgo, bool returned) {
            db->prepare("INSERT INTO lends (user_id, book_id, start_date, finish_date, returned, created_at, "
                        "updated_at) VALUES (?, ?, ?, ?, ?, ?, ?)")
                .bindAll(reader, bookId, daysAgo(startDaysAgo), daysAgo(dueDaysAgo), returned ? 1 : 0, now, now)
                .run();
        };
        lend(popular, 0, -14, true);  // this week
        lend(popular, 70, 56, true);  // ten weeks back
        lend(popular, 800, 786, true);  // two years back: not in the chart
        lend(lateBook, 20, 3, false);  // out, three days late
    }

    const Reply reply = client.get("/api/admin/stats", admin);
    REQUIRE_MESSAGE(reply.status == 200, reply.raw, live.output());
    const Json stats = reply.body["data"];
    const Json counts = stats["counts"];
    CHECK(counts["titles"] == 3);
    CHECK(counts["copies"] == 3);  // the lost one is not counted
    CHECK(counts["patrons"] == 1);
    CHECK(counts["lends_out"] == 1);
    CHECK(counts["late"] == 1);
    CHECK(counts["never_borrowed"] == 1);

    const Json weeks = stats["lends_per_week"];
    REQUIRE(weeks.size() == 52);
    const auto lastMonday = sb::dayOf(weeks.back()["week_start"].get<std::string>());
    REQUIRE(lastMonday);
    CHECK(sb::weekday(*lastMonday) == 1);
    CHECK(sb::today() - *lastMonday < 7);
    int total = 0;
    for (const auto& week : weeks)
        total += week["lends"].get<int>();
    CHECK(total == 3);
    CHECK(weeks.back()["lends"] == 1);
    CHECK(weeks[41]["lends"].get<int>() >= 1);

    REQUIRE(stats["most_borrowed"].size() == 2);
    CHECK(stats["most_borrowed"][0]["id"] == popular);
    CHECK(stats["most_borrowed"][0]["lends"] == 3);
    CHECK(stats["most_borrowed"][1]["id"] == lateBook);
    REQUIRE(stats["never_borrowed"].size() == 1);
    CHECK(stats["never_borrowed"][0]["id"] == untouched);
    REQUIRE(stats["late_lends"].size() == 1);
    const Json late = stats["late_lends"][0];
    CHECK(late["late_days"] == 3);
    CHECK(late["book"]["slug"] == "stats-8");
    CHECK(late["user"]["email"] == readerEmail);
    CHECK(late["user"]["id"] == reader);
}
