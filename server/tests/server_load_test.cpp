// Many peers at once: idle kept-alive connections, connections that send their
// headers a line at a time, and oversized headers must not keep a fresh client
// from being served.
#include <doctest/doctest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <latch>
#include <thread>

#include "test_support.h"

using namespace sbtest;

namespace {

// A connection to 127.0.0.1 from `from` (any 127.x.y.z is this machine).
int connectTo(int port, const char* from = "127.0.0.1")
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in source{};
    source.sin_family = AF_INET;
    ::inet_pton(AF_INET, from, &source.sin_addr);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&source), sizeof source) != 0) {
        ::close(fd);
        return -1;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool sendAll(int fd, const std::string& text)
{
    return ::send(fd, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size());
}

// A fresh client's request, with every wait capped at a few seconds: a reply
// at all means the server was not starved.
int freshStatus(int port)
{
    httplib::Client client("127.0.0.1", port);
    client.set_connection_timeout(5, 0);
    client.set_read_timeout(5, 0);
    client.set_write_timeout(5, 0);
    const auto reply = client.Get("/api/books?page=1&limit=20", {{"Accept", "application/json"}});
    return reply ? reply->status : 0;
}

void allowManyFiles()
{
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
}
}  // namespace

TEST_CASE("idle_and_trickling_connections_do_not_starve_a_fresh_client")
{
    allowManyFiles();
    const int port = server().port();
    constexpr int keptAlive = 300, silent = 200, trickling = 100;
    // From several addresses, none of them the fresh client's: one address
    // holds at most its own share of the connections.
    const char* const peers[] = {"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5"};
    std::vector<int> sockets;
    // Kept-alive peers that asked once and then say nothing more.
    for (int i = 0; i < keptAlive; ++i) {
        const int fd = connectTo(port, peers[i % 4]);
        REQUIRE(fd >= 0);
        CHECK(sendAll(fd, "GET /api/books?page=1&limit=1 HTTP/1.1\r\nHost: x\r\n\r\n"));
        sockets.push_back(fd);
    }
    // Peers that connect and never send a byte.
    for (int i = 0; i < silent; ++i) {
        const int fd = connectTo(port, peers[i % 4]);
        REQUIRE(fd >= 0);
        sockets.push_back(fd);
    }
    // Peers that send their headers one line a second, for as long as the test lasts.
    std::vector<int> tricklers;
    for (int i = 0; i < trickling; ++i) {
        const int fd = connectTo(port, peers[i % 4]);
        REQUIRE(fd >= 0);
        CHECK(sendAll(fd, "GET /api/books HTTP/1.1\r\nHost: x\r\n"));
        tricklers.push_back(fd);
    }
    std::atomic<bool> done{false};
    std::thread trickle([&] {
        for (int line = 0; !done; ++line) {
            for (const int fd : tricklers)
                sendAll(fd, "X-Line-" + std::to_string(line) + ": a\r\n");
            for (int i = 0; i < 10 && !done; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });

    // Fresh clients keep being served while all of the above hold on.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(6);
    int served = 0;
    while (std::chrono::steady_clock::now() < until) {
        const int status = freshStatus(port);
        CHECK_EQ(status, 200);
        if (status != 200)
            break;
        ++served;
    }
    MESSAGE(served << " fresh requests served beside " << keptAlive + silent << " idle and " << trickling
                   << " trickling connections");

    // A request whose headers never end within a sane size is refused, not buffered.
    const int big = connectTo(port);
    REQUIRE(big >= 0);
    sendAll(big, "GET /api/books HTTP/1.1\r\nHost: x\r\nX-Big: " + std::string(1024 * 1024, 'a') + "\r\n\r\n");
    std::string answer(64, '\0');
    const ssize_t n = ::recv(big, answer.data(), answer.size(), 0);
    answer.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    INFO("answer to a 1 MiB header: " << answer);
    CHECK(answer.rfind("HTTP/1.1 200", 0) == std::string::npos);
    ::close(big);

    done = true;
    trickle.join();
    for (const int fd : sockets)
        ::close(fd);
    for (const int fd : tricklers)
        ::close(fd);
    CHECK_EQ(freshStatus(port), 200);
}

TEST_CASE("sign_ins_past_the_hashing_queue_are_turned_away_with_retry_after")
{
    // One hashing thread and one place in its queue: of many sign-ins sent at
    // once, two are taken and the rest are told to come back.
    ServerProcess local({.extraArgs = {"--hash-threads", "1", "--hash-queue", "1"}});
    constexpr int clients = 32;
    std::vector<Reply> replies(clients);
    std::latch ready(clients);
    std::vector<std::thread> threads;
    for (int i = 0; i < clients; ++i) {
        threads.emplace_back([&, i] {
            ready.arrive_and_wait();
            replies[i]
                = Api(local.port()).post("/api/auth/login", {{"email", readerEmail}, {"password", readerPassword}});
        });
    }
    for (auto& thread : threads)
        thread.join();
    int signedIn = 0, turnedAway = 0;
    for (const Reply& reply : replies) {
        CAPTURE(reply.raw);
        if (reply.status == 200) {
            ++signedIn;
        } else {
            CHECK_EQ(reply.status, 503);
            CHECK_GT(std::atoi(reply.header("Retry-After").c_str()), 0);
            CHECK(reply.body["meta"]["message"].is_string());
            ++turnedAway;
        }
    }
    MESSAGE(signedIn << " signed in, " << turnedAway << " turned away");
    CHECK_GE(signedIn, 1);
    CHECK_GE(turnedAway, 1);
    // Once the queue has drained, a sign-in is taken again; reads never queued.
    CHECK_EQ(Api(local.port()).get("/api/books?page=1&limit=20").status, 200);
    CHECK_EQ(
        Api(local.port()).post("/api/auth/login", {{"email", readerEmail}, {"password", readerPassword}}).status, 200);
}

TEST_CASE("one_address_holding_half_open_tls_handshakes_does_not_keep_out_another")
{
    allowManyFiles();
    // Room for 200 connections in all, of which one address may hold a quarter.
    const auto& certificates = testCertificates();
    ServerProcess local({.extraArgs = {"--max-connections", "200"},
        .tlsCertificate = certificates.serverCertificate(),
        .tlsKey = certificates.serverKey()});
    // Handshakes begun and never finished: a TLS record header, then nothing.
    std::vector<int> sockets;
    for (int i = 0; i < 250; ++i) {
        const int fd = connectTo(local.port(), "127.0.0.2");
        REQUIRE(fd >= 0);
        sendAll(fd, std::string("\x16\x03\x01\x02\x00", 5));
        sockets.push_back(fd);
    }
    // A desk at another address is served at once (the half-open ones would
    // hold their slots for the 30 s of the idle time-out).
    const auto started = std::chrono::steady_clock::now();
    const auto [status, output] = runProgram("curl",
        {"-s", "-o", "/dev/null", "-w", "%{http_code}", "--max-time", "10", "--interface", "127.0.0.3", "--cacert",
            certificates.caFile().string(),
            "https://localhost:" + std::to_string(local.port()) + "/api/books?page=1&limit=1"});
    CHECK_EQ(output, "200");
    MESSAGE("served in "
        << std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count()
        << " ms");
    // And the address that holds its share gets no more.
    const int extra = connectTo(local.port(), "127.0.0.2");
    char byte = 0;
    timeval wait{5, 0};
    ::setsockopt(extra, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    const ssize_t got = ::recv(extra, &byte, 1, 0);
    CHECK_MESSAGE((got == 0 || (got < 0 && errno == ECONNRESET)), "not closed at once: ", got);
    ::close(extra);
    for (const int fd : sockets)
        ::close(fd);
}

TEST_CASE("book_saves_are_not_turned_away_by_a_flood_of_sign_ins")
{
    // One hashing thread with no queue: nearly every sign-in of the flood is
    // turned away, and the administrator's saves must still all be taken.
    ServerProcess local({.extraArgs = {"--hash-threads", "1", "--hash-queue", "0"}});
    const Api client(local.port());
    const std::string token = client.login(adminEmail, adminPassword);
    const Json books = client.get("/api/admin/books?page=1&limit=5", token).body["data"]["data"];
    REQUIRE_EQ(books.size(), 5u);
    std::atomic<bool> flooding{true};
    std::atomic<int> busy{0};
    std::vector<std::thread> flood;
    for (int i = 0; i < 24; ++i) {
        flood.emplace_back([&] {
            while (flooding) {
                const Reply reply
                    = Api(local.port()).post("/api/auth/login", {{"email", readerEmail}, {"password", readerPassword}});
                busy += reply.status == 503;
            }
        });
    }
    const auto floodBy = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (busy == 0 && std::chrono::steady_clock::now() < floodBy)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    CHECK_GT(busy.load(), 0);  // the hashing queue is full while the saves are sent
    std::vector<std::thread> saves;
    std::vector<int> statuses(books.size() * 4);
    for (std::size_t i = 0; i < statuses.size(); ++i) {
        saves.emplace_back([&, i] {
            const Json& book = books[i % books.size()];
            httplib::MultipartFormDataItems form{{"_method", "PUT", "", ""},
                {"title", book["title"].get<std::string>(), "", ""}, {"description", "Saved during a flood.", "", ""},
                {"published_at", "2023-05-17 00:00:00.000", "", ""},
                {"quantity", std::to_string(book["quantity"].get<int>()), "", ""},
                {"authors_id[]", std::to_string(book["authors"][0]["id"].get<int>()), "", ""},
                {"publisher_id", std::to_string(book["publisher"]["id"].get<int>()), "", ""}};
            statuses[i] = client.postForm("/api/admin/books/" + book["slug"].get<std::string>(), form, token).status;
        });
    }
    for (auto& thread : saves)
        thread.join();
    flooding = false;
    for (auto& thread : flood)
        thread.join();
    MESSAGE(busy.load() << " sign-ins turned away meanwhile");
    for (const int status : statuses)
        CHECK_EQ(status, 200);
}
