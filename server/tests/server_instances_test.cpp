// Two real service instances on one PostgreSQL library, as a library network runs
// them behind a proxy: what one writes (covers too) the other reads at once, even
// where it keeps finished pages; the last copy of a book goes to one desk only
// whichever instances the desks reach; guessing a password through both gets no
// more tries than through one; and an instance killed in the middle of a load
// loses nothing it had acknowledged while the proxy of scripts/cluster carries on
// with the other.
#include <doctest/doctest.h>

#include <signal.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "test_support.h"

using namespace sbtest;

namespace {

// A second instance on the first one's library, with a data folder of its own.
ServerProcess secondInstance(const ServerProcess& first)
{
    return ServerProcess({.demo = false, .extraArgs = {"--database", first.database()}});
}

Json borrowBody()
{
    return {{"id", nullptr}, {"start_date", dateFromToday(0)}, {"finish_date", dateFromToday(7)}, {"returned", nullptr},
        {"book", nullptr}, {"user", nullptr}};
}

std::string newBook(const Api& through, const std::string& token, const std::string& title, int copies)
{
    const Reply reply = through.postForm("/api/admin/books",
        {{"title", title, "", ""}, {"description", "On two instances.", "", ""}, {"published_at", "2020-01-01", "", ""},
            {"quantity", std::to_string(copies), "", ""},
            {"thumbnail", tinyPng(), "c.png", "application/octet-stream"}},
        token);
    if (reply.status != 201)
        FAIL("book create answered " << reply.status << " " << reply.raw);
    return reply.body["data"]["slug"];
}

// Sends both at the same moment, one thread each, and returns the statuses they got.
std::pair<int, int> atTheSameMoment(const std::function<int()>& a, const std::function<int()>& b)
{
    std::atomic<int> ready{0};
    int statusA = 0, statusB = 0;
    const auto send = [&ready](const std::function<int()>& request, int& status) {
        ++ready;
        while (ready < 2) { }
        status = request();
    };
    std::thread first(send, std::cref(a), std::ref(statusA));
    std::thread second(send, std::cref(b), std::ref(statusB));
    first.join();
    second.join();
    return {statusA, statusB};
}

}  // namespace

TEST_CASE("a_write_through_one_instance_is_read_through_the_other")
{
    ServerProcess first;
    ServerProcess second = secondInstance(first);
    const Api one(first), other(second);
    // A session begun on one instance is good on the other.
    const std::string admin = one.login(adminEmail, adminPassword);
    CHECK_EQ(other.get("/api/admin/categories?page=1", admin).status, 200);

    // The first page of the catalogue, read through the other instance before and
    // after a new book: never an old copy of it.
    const Json before = other.get("/api/books?page=1&limit=5").body["data"];
    const std::string slug = newBook(one, admin, "Read Elsewhere", 2);
    const Json after = other.get("/api/books?page=1&limit=5").body["data"];
    CHECK_EQ(after["total_records"].get<int>(), before["total_records"].get<int>() + 1);
    CHECK_EQ(after["data"][0]["slug"], slug);

    // Its cover, sent to the first instance, comes from the other one too.
    const std::string cover = after["data"][0]["thumbnail"];
    const std::string coverPath = cover.substr(cover.find("/storage/"));
    const Reply picture = other.get(coverPath);
    CHECK_EQ(picture.status, 200);
    CHECK_EQ(picture.raw, tinyPng());
    CHECK_EQ(picture.header("Content-Type"), "image/png");

    CHECK_EQ(other.del("/api/admin/books/" + slug, admin).status, 200);
    CHECK_EQ(one.get(coverPath).status, 404);
    CHECK_EQ(one.get("/api/books/" + slug).status, 404);
    CHECK_EQ(one.get("/api/books?page=1&limit=5").body["data"]["total_records"], before["total_records"]);
}

TEST_CASE("a_change_by_any_writer_retires_every_instances_kept_pages")
{
    ServerProcess first;
    ServerProcess second = secondInstance(first);
    const Api one(first), other(second);
    const auto newestTitle = [](const Api& through) {
        return through.get("/api/books?page=1&limit=5").body["data"]["data"][0]["title"].get<std::string>();
    };
    // Asked twice through each, so each instance keeps the page.
    const std::string before = newestTitle(one);
    CHECK_EQ(newestTitle(one), before);
    CHECK_EQ(newestTitle(other), before);
    CHECK_EQ(newestTitle(other), before);

    // Another program (a librarian's psql) renames the newest book.
    const auto store = first.openStore();
    store->prepare("UPDATE books SET title = ? WHERE id = (SELECT MAX(id) FROM books)")
        .bindAll("Renamed Elsewhere")
        .run();
    CHECK_EQ(newestTitle(one), "Renamed Elsewhere");
    CHECK_EQ(newestTitle(other), "Renamed Elsewhere");

    // A write through one instance, read through the other.
    const std::string admin = one.login(adminEmail, adminPassword);
    const std::string slug = newBook(one, admin, "Shelved Through One", 1);
    CHECK_EQ(newestTitle(other), "Shelved Through One");
    CHECK_EQ(other.del("/api/admin/books/" + slug, admin).status, 200);
    CHECK_EQ(newestTitle(one), "Renamed Elsewhere");
}

TEST_CASE("the_last_copy_goes_to_one_desk_whichever_instances_the_desks_reach")
{
    ServerProcess first;
    ServerProcess second = secondInstance(first);
    const Api one(first), other(second);
    const std::string admin = one.login(adminEmail, adminPassword);
    const auto [deskA, idA] = one.newReader("Desk A");
    const auto [deskB, idB] = other.newReader("Desk B");
    for (int round = 0; round < 8; ++round) {
        CAPTURE(round);
        const std::string slug = newBook(one, admin, "Last Copy " + std::to_string(round), 1);
        const auto borrow = [&slug](const Api& through, const std::string& token) {
            return through.post("/api/lends/" + slug, borrowBody(), token).status;
        };
        const auto [statusA, statusB]
            = atTheSameMoment([&] { return borrow(one, deskA); }, [&] { return borrow(other, deskB); });
        CHECK_EQ((statusA == 201) + (statusB == 201), 1);
        CHECK_EQ((statusA == 422) + (statusB == 422), 1);
    }
}

TEST_CASE("one_copy_scanned_at_two_desks_on_two_instances_is_lent_once")
{
    ServerProcess first;
    ServerProcess second = secondInstance(first);
    const Api one(first), other(second);
    const std::string admin = one.login(adminEmail, adminPassword);
    const std::string slug = newBook(one, admin, "Scanned Twice", 6);
    const auto cardOf = [&](std::int64_t id) {
        return one.get("/api/admin/users/" + std::to_string(id), admin).body["data"]["card"].get<std::string>();
    };
    const std::string cardA = cardOf(one.newReader("Desk A").second), cardB = cardOf(other.newReader("Desk B").second);
    const Json copies = one.get("/api/admin/books/" + slug + "/copies", admin).body["data"]["data"];
    REQUIRE(copies.size() == 6);
    for (const auto& copy : copies) {
        const auto scan = [&](const Api& through, const std::string& card) {
            return through.post("/api/admin/desk/checkout", {{"patron", card}, {"item", copy["barcode"]}}, admin)
                .status;
        };
        const auto [statusA, statusB]
            = atTheSameMoment([&] { return scan(one, cardA); }, [&] { return scan(other, cardB); });
        CHECK_EQ((statusA == 201) + (statusB == 201), 1);
        CHECK_EQ((statusA == 422) + (statusB == 422), 1);
    }
    CHECK_EQ(other.get("/api/admin/lends/search/" + segment("scanned twice") + "?limit=1000", admin)
                 .body["data"]["total_records"],
        6);
}

TEST_CASE("two_instances_running_the_notice_pass_at_once_send_each_notice_once")
{
    ServerProcess first;
    ServerProcess second = secondInstance(first);
    const Api one(first), other(second);
    const std::string admin = one.login(adminEmail, adminPassword);
    const std::string slug = newBook(one, admin, "Reminded Twice Over", 5);
    const Json copies = one.get("/api/admin/books/" + slug + "/copies", admin).body["data"]["data"];
    for (const auto& copy : copies) {
        const auto [token, id] = one.newReader("Reminded");
        const std::string card = one.get("/api/admin/users/" + std::to_string(id), admin).body["data"]["card"];
        REQUIRE(
            one.post("/api/admin/desk/checkout", {{"patron", card}, {"item", copy["barcode"]}}, admin).status == 201);
    }
    first.openStore()
        ->prepare("UPDATE lends SET finish_date = ?")
        .bindAll(dateFromToday(-1, false) + "T00:00:00.000")
        .run();
    for (int round = 0; round < 2; ++round) {
        std::atomic<int> ready{0}, sent{0};
        const auto pass = [&](const Api& through) {
            ++ready;
            while (ready < 2) { }
            sent += through.post("/api/admin/notices/run", Json::object(), admin).body["data"]["sent"].get<int>();
        };
        std::thread a(pass, std::cref(one));
        std::thread b(pass, std::cref(other));
        a.join();
        b.join();
        CHECK_EQ(sent.load(), round == 0 ? 5 : 0);
    }
    const Json notices = other.get("/api/admin/notices?limit=100", admin).body["data"];
    CHECK_EQ(notices["total_records"], 5);
    std::size_t mails = 0;
    for (const auto* server : {&first, &second})
        for (const auto& entry : std::filesystem::directory_iterator(server->dataDir() / "outbox"))
            mails += entry.path().extension() == ".eml";
    CHECK_EQ(mails, 5);
}

TEST_CASE("guessing_through_both_instances_gets_no_more_tries_than_through_one")
{
    ServerProcess first;
    ServerProcess second = secondInstance(first);
    const Api one(first), other(second);
    const std::string email = "two-doors@example.test";
    REQUIRE_EQ(one.post("/api/auth/register",
                      {{"name", "Ada"}, {"email", email}, {"password", "password-123"},
                          {"password_confirmation", "password-123"}})
                   .status,
        201);

    // Parallel guesses from one address, half through each instance: together
    // they get the five tries one instance allows, no more.
    constexpr int guesses = 16;
    std::vector<int> statuses(guesses);
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < guesses; ++i) {
        threads.emplace_back([&, i] {
            ++ready;
            while (ready < guesses) { }
            const Api& through = i % 2 ? one : other;
            statuses[i]
                = through.post("/api/auth/login", {{"email", email}, {"password", "guess-" + std::to_string(i)}})
                      .status;
        });
    }
    for (auto& thread : threads)
        thread.join();
    CHECK_EQ(std::count(statuses.begin(), statuses.end(), 401), 5);
    CHECK_EQ(std::count(statuses.begin(), statuses.end(), 429), guesses - 5);
    // Held back on both, even with the right password.
    CHECK_EQ(one.post("/api/auth/login", {{"email", email}, {"password", "password-123"}}).status, 429);
    CHECK_EQ(other.post("/api/auth/login", {{"email", email}, {"password", "password-123"}}).status, 429);

    // Reset codes: three requests for an address in a quarter of an hour, wherever they arrive.
    const Json ask = {{"email", "flooded@example.test"}};
    CHECK_EQ(one.post("/api/auth/forgot-password/send-otp", ask).status, 200);
    CHECK_EQ(other.post("/api/auth/forgot-password/send-otp", ask).status, 200);
    CHECK_EQ(one.post("/api/auth/forgot-password/send-otp", ask).status, 200);
    CHECK_EQ(other.post("/api/auth/forgot-password/send-otp", ask).status, 429);
    CHECK_EQ(one.post("/api/auth/forgot-password/send-otp", ask).status, 429);
}

TEST_CASE("an_instance_killed_mid_load_loses_no_acknowledged_write")
{
    ServerProcess first;
    ServerProcess second = secondInstance(first);
    const Api one(first), other(second);
    const std::string admin = one.login(adminEmail, adminPassword);

    std::mutex lock;
    std::vector<std::string> acknowledged;
    std::atomic<bool> stop{false};
    std::vector<std::thread> writers;
    for (int w = 0; w < 4; ++w) {
        writers.emplace_back([&, w] {
            for (int n = 0; !stop; ++n) {
                // Closed by a letter, so that no name is part of another.
                const std::string name = "Killed " + std::to_string(w) + "-" + std::to_string(n) + " x";
                if (one.post("/api/admin/categories", {{"name", name}}, admin).status == 201) {
                    const std::lock_guard guard(lock);
                    acknowledged.push_back(name);
                }
            }
        });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    first.kill();
    stop = true;
    for (auto& writer : writers)
        writer.join();

    REQUIRE(acknowledged.size() > 5);
    for (const std::string& name : acknowledged) {
        CAPTURE(name);
        const Reply found = other.get("/api/admin/categories/search/" + segment(name) + "?page=1", admin);
        REQUIRE(found.status == 200);
        CHECK_EQ(found.body["data"]["total_records"], 1);
    }
    // The library goes on through the other instance.
    CHECK_EQ(other.post("/api/admin/categories", {{"name", "After The Kill"}}, admin).status, 201);
}

TEST_CASE("the_proxy_of_scripts_cluster_carries_on_when_an_instance_is_killed")
{
    const auto dir = makeTempDir("sb-cluster");
    const int port = freePort();
    const auto [started, output] = runProgram("env",
        {"SILVERBROOK_SERVER=" + serverBinary(), "SILVERBROOK_CLUSTER_PORT=" + std::to_string(port),
            SILVERBROOK_CLUSTER_SCRIPT, "start", dir.string()});
    REQUIRE_MESSAGE(started == 0, output);
    const Api proxy(port);
    CHECK_EQ(proxy.get("/api/books?page=1&limit=1").status, 200);
    std::ifstream pidFile(dir / "instance-1.pid");
    pid_t first = 0;
    pidFile >> first;
    REQUIRE(first > 0);
    ::kill(first, SIGKILL);
    for (int i = 1; i <= 10; ++i) {
        CAPTURE(i);
        CHECK_EQ(proxy.get("/api/books?page=" + std::to_string(i) + "&limit=1").status, 200);
    }
    runProgram(SILVERBROOK_CLUSTER_SCRIPT, {"stop", dir.string()});
}
