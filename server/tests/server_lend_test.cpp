// Lends: a reader's own borrowing, the administrator's records, and copies
// that are never lent twice even under concurrent requests.
#include <atomic>
#include <thread>

#include <doctest/doctest.h>

#include "test_support.h"

using namespace sbtest;

namespace {
// The lend body as the borrow dialog sends it: all six keys, only the dates set.
Json borrowBody(const std::string& start, const std::string& finish)
{
    // The dates go in exactly as given, so a caller can pass an empty or unparsable one to provoke
    // a refusal.
    return {{"id", nullptr}, {"start_date", start}, {"finish_date", finish}, {"returned", nullptr}, {"book", nullptr},
        {"user", nullptr}};
}

// A new book with `copies` copies; returns {slug, id}.
std::pair<std::string, std::int64_t> newBook(const std::string& title, int copies)
{
    // Each item is a field name, its content, a file name and a content type; the last two stay
    // empty for plain fields. A multipart form carries text, hence the quantity as a string.
    const Reply reply = api().postForm("/api/admin/books",
        {{"title", title, "", ""}, {"description", "For lending tests.", "", ""},
            {"published_at", "2020-01-01", "", ""}, {"quantity", std::to_string(copies), "", ""},
            {"thumbnail", tinyPng(), "c.png", "application/octet-stream"}},
        adminToken());
    // FAIL ends the test case here, so the return below never indexes a body that has no "data".
    if (reply.status != 201) {
        FAIL("book create answered " << reply.status << " " << reply.raw);
    }
    // Both keys are needed because the lend routes name the book differently: a reader borrows by
    // slug, the administrator lends by id.
    return {reply.body["data"]["slug"], reply.body["data"]["id"].get<std::int64_t>()};
}
}  // namespace

TEST_CASE("reader_borrows_for_themselves_only")
{
    const auto [token, userId] = api().newReader("Borrower");
    const auto [slug, bookId] = newBook("Borrowed Book", 2);
    Json body = borrowBody(dateFromToday(1), dateFromToday(8));
    // Whatever the body claims about user, id or state is not taken.
    body["user"] = {{"id", 1}, {"name", "Silverbrook Admin"}, {"email", adminEmail}};
    body["returned"] = true;
    body["id"] = 77;
    const Reply created = api().post("/api/lends/" + slug, body, token);
    REQUIRE(created.status == 201);
    const Json& lend = created.body["data"];
    CHECK_EQ(lend["user"]["id"], userId);
    CHECK_EQ(lend["book"]["id"], bookId);
    CHECK_EQ(lend["returned"], false);
    CHECK(lend["returned"].is_boolean());
    CHECK_EQ(lend["start_date"], dateFromToday(1, false) + "T00:00:00.000");
    CHECK_EQ(lend["finish_date"], dateFromToday(8, false) + "T00:00:00.000");
    CHECK_EQ(lend["due_date"], dateFromToday(8, false));
    CHECK_EQ(lend["renewals"], 0);
    CHECK(lend["copy"]["barcode"].is_string());

    const Reply mine = api().get("/api/lends?page=1&limit=20", token);
    CHECK_EQ(mine.body["data"]["total_records"], 1);
    // Another reader sees none of it.
    const auto [otherToken, otherId] = api().newReader("Neighbour");
    CHECK_EQ(api().get("/api/lends?page=1&limit=20", otherToken).body["data"]["total_records"], 0);
    CHECK_EQ(api().get("/api/admin/lends/" + lend["id"].dump(), otherToken).status, 403);
    CHECK_EQ(api().post("/api/lends/" + slug, body, "").status, 401);
}

TEST_CASE("borrowing_is_refused_with_a_field_message")
{
    const auto [token, userId] = api().newReader();
    const auto [slug, bookId] = newBook("Single Copy", 1);
    struct Case {
        Json body;
        std::string field;
    };
    const Case cases[] = {
        {borrowBody("2024-03-08 00:00:00.000", "2024-03-01 00:00:00.000"), "finish_date"},
        {borrowBody("", "2024-03-01 00:00:00.000"), "start_date"},
        {borrowBody("2024-03-01 00:00:00.000", "next week"), "finish_date"},
        {borrowBody(dateFromToday(0), dateFromToday(0)), "finish_date"},  // back the same day
        {borrowBody(dateFromToday(0), dateFromToday(0, false) + " 18:00:00.000"), "finish_date"},
        // A lend takes a copy now: it cannot start before yesterday.
        {borrowBody(dateFromToday(-2), dateFromToday(5)), "start_date"},
    };
    for (const auto& c : cases) {
        const Reply reply = api().post("/api/lends/" + slug, c.body, token);
        CHECK_EQ(reply.status, 422);
        CHECK_EQ(reply.firstErrorField(), c.field);
    }
    const Json ok = borrowBody(dateFromToday(0), dateFromToday(1));  // back the next day is fine
    CHECK_EQ(api().post("/api/lends/" + slug, ok, token).status, 201);
    const Reply none = api().post("/api/lends/" + slug, ok, token);
    CHECK_EQ(none.status, 422);
    CHECK_EQ(none.firstError(), std::string("This book has no copy left to lend."));
    CHECK_EQ(api().post("/api/lends/no-such-book", ok, token).status, 404);
}

TEST_CASE("admin_records_changes_returns_and_deletes_lends")
{
    const auto [token, userId] = api().newReader("Lend Owner");
    const auto [slug, bookId] = newBook("Admin Lent Book", 1);
    // As the admin form sends it: the lend's JSON form plus book_id and user_id.
    Json body = {{"id", nullptr}, {"start_date", "2024-03-01 00:00:00.000"}, {"finish_date", "2024-03-08 00:00:00.000"},
        {"returned", false}, {"book", {{"id", bookId}, {"title", " Admin lent book"}}},
        {"user", {{"id", userId}, {"name", " X"}}}, {"book_id", bookId}, {"user_id", userId}};
    const Reply created = api().post("/api/admin/lends/" + std::to_string(bookId), body, adminToken());
    REQUIRE(created.status == 201);
    const auto id = created.body["data"]["id"].get<std::int64_t>();
    CHECK_EQ(created.body["data"]["user"]["id"], userId);
    CHECK_EQ(api().get("/api/lends", token).body["data"]["total_records"], 1);
    // The only copy is out.
    CHECK_EQ(api().post("/api/admin/lends/" + std::to_string(bookId), body, adminToken()).status, 422);
    // Updating the lend itself does not count its own copy against it.
    body["finish_date"] = "2024-03-15 00:00:00.000";
    const Reply updated = api().put("/api/admin/lends/" + std::to_string(id), body, adminToken());
    CHECK_EQ(updated.status, 200);
    CHECK_EQ(updated.body["data"]["finish_date"], "2024-03-15T00:00:00.000");

    const Reply returned = api().post("/api/admin/lends/return/" + std::to_string(id), Json::object(), adminToken());
    CHECK_EQ(returned.status, 200);
    CHECK_EQ(api().get("/api/admin/lends/" + std::to_string(id), adminToken()).body["data"]["returned"], true);
    // Returned, the copy is free again.
    CHECK_EQ(
        api().post("/api/lends/" + slug, borrowBody(dateFromToday(0, false), dateFromToday(1, false)), token).status,
        201);

    CHECK_EQ(api()
                 .get("/api/admin/lends/search/" + segment("admin lent") + "?page=1&limit=1000", adminToken())
                 .body["data"]["total_records"],
        2);
    CHECK_EQ(api().del("/api/admin/lends/" + std::to_string(id), adminToken()).status, 200);
    CHECK_EQ(api().get("/api/admin/lends/" + std::to_string(id), adminToken()).status, 404);
    CHECK_EQ(api().post("/api/admin/lends/return/" + std::to_string(id), Json::object(), adminToken()).status, 404);
    CHECK_EQ(api().post("/api/admin/lends/999999", body, adminToken()).status, 404);
    body["user_id"] = 999999;
    CHECK_EQ(api().post("/api/admin/lends/" + std::to_string(bookId), body, adminToken()).firstErrorField(),
        std::string("user_id"));
}

TEST_CASE("concurrent_requests_lose_nothing_and_never_overlend")
{
    constexpr int copies = 25, threadCount = 16, perThread = 15;  // 240 borrow attempts
    const auto [slug, bookId] = newBook("Popular Book", copies);
    std::vector<std::string> tokens;
    for (int i = 0; i < 4; ++i)
        tokens.push_back(api().newReader("Crowd").first);
    std::atomic<int> lent{0}, refused{0}, other{0}, categories{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < perThread; ++i) {
                const Reply borrow = api().post("/api/lends/" + slug, borrowBody(dateFromToday(0), dateFromToday(8)),
                    tokens[(t + i) % tokens.size()]);
                (borrow.status == 201 ? lent : borrow.status == 422 ? refused : other)++;
                if (borrow.status != 201 && borrow.status != 422)
                    FAIL_CHECK(("borrow answered " + std::to_string(borrow.status) + " " + borrow.raw));
                const Reply created = api().post("/api/admin/categories",
                    {{"name", "Crowd " + std::to_string(t) + "-" + std::to_string(i)}}, adminToken());
                if (created.status == 201)
                    categories++;
                else
                    FAIL_CHECK(("category answered " + std::to_string(created.status) + " " + created.raw));
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    CHECK_EQ(lent.load(), copies);
    CHECK_EQ(refused.load(), threadCount * perThread - copies);
    CHECK_EQ(other.load(), 0);
    CHECK_EQ(categories.load(), threadCount * perThread);
    const Reply all
        = api().get("/api/admin/lends/search/" + segment("popular book") + "?page=1&limit=1000", adminToken());
    CHECK_EQ(all.body["data"]["total_records"], copies);
    const Reply crowd = api().get("/api/admin/categories/search/crowd?page=1&limit=1000", adminToken());
    CHECK_EQ(crowd.body["data"]["total_records"], threadCount * perThread);
}
