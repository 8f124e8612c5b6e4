// Requests that race each other: a record deleted while others read it, and an
// account deleted while its owner signs in. Whatever the interleaving, every
// answer is a well-formed success or the right refusal: never a 5xx, a broken
// body or a dead server.
#include <doctest/doctest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

#include "test_support.h"

using namespace sbtest;

namespace {
// One record to fight over: where readers read it and where it is deleted.
struct Target {
    // readToken is empty for books and categories, which are read without signing in. Deleting
    // uses the administrator's token for each kind, so it needs no field.
    std::string readPath, readToken, deletePath;
};

// A kind of record to race over. make creates a new one for each round, since the round deletes
// it; name only labels failures.
struct Family {
    const char* name;
    std::function<Target(int round)> make;
};

Target newBookTarget(int round)
{
    const Reply reply = api().postForm("/api/admin/books",
        {{"title", "Raced Book " + std::to_string(round), "", ""}, {"description", "Read while deleted.", "", ""},
            {"published_at", "2020-01-01", "", ""}, {"quantity", "50", "", ""},
            {"thumbnail", tinyPng(), "c.png", "application/octet-stream"}},
        adminToken());
    REQUIRE(reply.status == 201);
    // The slug is taken from the reply rather than worked out from the title, as both paths depend
    // on it.
    const std::string slug = reply.body["data"]["slug"];
    return {"/api/books/" + slug, "", "/api/admin/books/" + slug};
}

Target newCategoryTarget(int round)
{
    const Reply reply = api().post("/api/admin/categories", {{"name", "Raced " + std::to_string(round)}}, adminToken());
    REQUIRE(reply.status == 201);
    const std::string slug = reply.body["data"]["slug"];
    // Only the read path carries the page query; the delete names the bare category.
    return {"/api/categories/" + slug + "?page=1", "", "/api/admin/categories/" + slug};
}

Target newUserTarget(int round)
{
    // The round number in the email gives each round an account of its own.
    const Reply reply = api().post("/api/admin/users",
        {{"name", "Raced User"}, {"email", "raced" + std::to_string(round) + "@example.test"},
            {"password", "password-123"}, {"password_confirmation", "password-123"}, {"role_id", 2}},
        adminToken());
    REQUIRE(reply.status == 201);
    const std::string path = "/api/admin/users/" + reply.body["data"]["id"].dump();
    return {path, adminToken(), path};
}

Target newLendTarget(int round)
{
    // Looked up once, on the first call, and kept for the later rounds. At least one book must
    // exist by then.
    static const std::int64_t bookId = [] {
        const Reply book = api().get("/api/books?page=1&limit=1");
        return book.body["data"]["data"][0]["id"].get<std::int64_t>();
    }();
    // The lends are created as already returned, so thirty rounds do not eat into the book's
    // copies. The day stays a single digit after the "0": round 8 gives 2024-01-09 and round 9
    // starts again at 2024-01-01.
    const Reply reply = api().post("/api/admin/lends/" + std::to_string(bookId),
        {{"start_date", "2024-01-0" + std::to_string(1 + round % 9)}, {"finish_date", "2024-02-01"}, {"returned", true},
            {"book_id", bookId}, {"user_id", 2}},
        adminToken());
    REQUIRE(reply.status == 201);
    const std::string path = "/api/admin/lends/" + reply.body["data"]["id"].dump();
    return {path, adminToken(), path};
}

// A reply a reader may see while the record goes: the record, or "not found".
std::string problemWith(const Reply& reply)
{
    // The body is checked to be an object before it is indexed, since a broken body is one of the
    // things being looked for and indexing a non-object throws. A 200 with the wrong shape falls
    // through to the last line as a problem.
    if (reply.status == 200 && reply.body.is_object() && reply.body["data"].is_object()
        && reply.body["data"]["id"].is_number_integer())
        return {};
    if (reply.status == 404 && reply.body.is_object() && reply.body["meta"]["message"].is_string())
        return {};
    return std::to_string(reply.status) + " " + reply.raw.substr(0, 200);
}
}  // namespace

TEST_CASE("readers_racing_a_delete_see_the_record_or_404")
{
    constexpr int rounds = 30, readers = 12, maxReadsPerReader = 400;
    const Family families[] = {
        {"book", newBookTarget},
        {"category", newCategoryTarget},
        {"user", newUserTarget},
        {"lend", newLendTarget},
    };
    for (const auto& family : families) {
        for (int round = 0; round < rounds; ++round) {
            const Target target = family.make(round);
            // Counts reads over all readers together: the delete waits for twelve in total, not
            // for one from each thread. gone ends that wait too, so a problem met early cannot
            // leave it hanging.
            std::atomic<int> successes{0};
            std::atomic<bool> gone{false};
            std::mutex problemsMutex;
            std::vector<std::string> problems;
            std::vector<std::thread> threads;
            for (int r = 0; r < readers; ++r) {
                threads.emplace_back([&] {
                    // A reader stops at its own 404, when another reader sets gone, or after 400
                    // reads.
                    for (int i = 0; i < maxReadsPerReader && !gone; ++i) {
                        const Reply reply = api().get(target.readPath, target.readToken);
                        if (const std::string problem = problemWith(reply); !problem.empty()) {
                            // Several readers may fail at the same moment and the vector is
                            // shared, so adding to it needs the lock.
                            std::lock_guard lock(problemsMutex);
                            problems.push_back(problem);
                            gone = true;
                        }
                        if (reply.status == 200)
                            ++successes;
                        if (reply.status == 404)
                            gone = true;
                    }
                });
            }
            // Delete once the readers are in full swing.
            while (successes < readers && !gone)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // The result is only checked after the join. Leaving the scope early with threads
            // still joinable would terminate the program.
            const Reply deleted = api().del(target.deletePath, adminToken());
            for (auto& thread : threads)
                thread.join();
            INFO(std::string(family.name) << " round " << round);
            CHECK_EQ(deleted.status, 200);
            // No lock is needed any more, as the readers have been joined.
            CHECK_MESSAGE(problems.empty(), (problems.empty() ? std::string() : problems.front()));
            REQUIRE_MESSAGE(api().get("/api/books?page=1&limit=1").status == 200, "the server stopped answering");
            if (!problems.empty())
                break;
        }
    }
}

TEST_CASE("signing_in_while_the_account_is_deleted_is_refused_not_a_server_error")
{
    constexpr int rounds = 8;
    int refused = 0;
    for (int round = 0; round < rounds; ++round) {
        const std::string email = "leaving" + std::to_string(round) + "@example.test";
        const Reply created = api().post("/api/admin/users",
            {{"name", "Leaving"}, {"email", email}, {"password", "password-123"},
                {"password_confirmation", "password-123"}, {"role_id", 2}},
            adminToken());
        REQUIRE(created.status == 201);
        // Time one sign-in, then delete the account halfway through the next.
        const auto started = std::chrono::steady_clock::now();
        // The first sign-in measures how long one takes on this machine. If it takes 80 ms, the
        // delete below is sent about 40 ms into the second.
        REQUIRE(api().post("/api/auth/login", {{"email", email}, {"password", "password-123"}}).status == 200);
        const auto signInTime = std::chrono::steady_clock::now() - started;
        // Written by the signer thread and read only after its join, so it needs no lock.
        Reply signIn;
        std::thread signer([&] {
            signIn = api().post("/api/auth/login", {{"email", email}, {"password", "password-123"}});
        });
        std::this_thread::sleep_for(signInTime / 2);
        const Reply deleted = api().del("/api/admin/users/" + created.body["data"]["id"].dump(), adminToken());
        signer.join();
        INFO("round " << round << ": " << signIn.raw);
        CHECK_EQ(deleted.status, 200);
        // Either side may win the race, so both answers are right. The doubled parentheses hand
        // doctest one finished bool, as it cannot take an || expression apart.
        CHECK((signIn.status == 200 || signIn.status == 401));
        if (signIn.status == 401)
            ++refused;
        // The delete has been answered by now, so even a token from a sign-in that won must be
        // refused.
        if (signIn.status == 200) {
            // A token given out must not outlive its account.
            CHECK_EQ(api().get("/api/lends", signIn.body["data"]["token"].get<std::string>()).status, 401);
        }
    }
    // The number of lost races depends on timing, so it is reported and not checked.
    MESSAGE(refused << " of " << rounds << " sign-ins lost the race to the delete");
}
