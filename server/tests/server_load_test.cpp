// Many peers at once: idle kept-alive connections, connections that send their
// headers a line at a time, and oversized headers must not keep a fresh client
// from being served.
#include <doctest/doctest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <latch>
#include <map>
#include <optional>
#include <sstream>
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

// One thread of a process as /proc tells it: its name, scheduling policy, nice
// value and processor time (user and system, in clock ticks).
struct ThreadSeen {
    std::string name;
    int policy = -1;
    int nice = 0;
    long ticks = 0;
};

std::vector<ThreadSeen> threadsOf(pid_t pid)
{
    std::vector<ThreadSeen> threads;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task")) {
        std::ifstream stat(task.path() / "stat");
        std::string line;
        std::getline(stat, line);
        // "TID (NAME) STATE ...": the name may hold spaces; the fields after it do not.
        const auto open = line.find('('), close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos)
            continue;
        ThreadSeen thread{line.substr(open + 1, close - open - 1)};
        std::istringstream fields(line.substr(close + 2));
        std::vector<std::string> field(std::istream_iterator<std::string>(fields), {});
        // Numbered from 3 (the state) on, as in proc(5).
        auto at = [&field](std::size_t n) { return std::stol(field.at(n - 3)); };
        thread.ticks = at(14) + at(15);
        thread.nice = static_cast<int>(at(19));
        thread.policy = static_cast<int>(at(41));
        threads.push_back(thread);
    }
    return threads;
}

// The first `count` processors this thread may run on, for a child to inherit.
class ProcessorsForChildren {
public:
    explicit ProcessorsForChildren(int count)
    {
        ::sched_getaffinity(0, sizeof m_saved, &m_saved);
        CPU_ZERO(&m_chosen);
        for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < count; ++cpu) {
            if (CPU_ISSET(cpu, &m_saved)) {
                CPU_SET(cpu, &m_chosen);
                ++taken;
            }
        }
        ::sched_setaffinity(0, sizeof m_chosen, &m_chosen);
    }
    ~ProcessorsForChildren() { ::sched_setaffinity(0, sizeof m_saved, &m_saved); }

private:
    cpu_set_t m_saved;
    cpu_set_t m_chosen;
};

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

TEST_CASE("password_hashes_run_on_fewer_threads_than_processors_at_idle_priority")
{
    // The catalogue's readers must never wait for a hash: the hashes run on
    // threads of their own that give way to every other thread, fewer than the
    // processors; the sign-in's database work (which takes the write lock) stays
    // at normal priority on the workers, which wait for the hash.
    cpu_set_t mine;
    ::sched_getaffinity(0, sizeof mine, &mine);
    const int available = CPU_COUNT(&mine);
    for (const auto& [processors, hashers] : std::map<int, int>{{1, 1}, {2, 1}, {3, 1}, {4, 2}, {15, 2}}) {
        if (processors > available)
            continue;
        CAPTURE(processors);
        std::optional<ServerProcess> local;
        {
            const ProcessorsForChildren only(processors);
            local.emplace();
        }
        auto byName = [&](const std::string& name) {
            std::vector<ThreadSeen> found;
            for (const ThreadSeen& thread : threadsOf(local->pid()))
                if (thread.name == name)
                    found.push_back(thread);
            return found;
        };
        auto ticks = [](const std::vector<ThreadSeen>& threads) {
            long sum = 0;
            for (const ThreadSeen& thread : threads)
                sum += thread.ticks;
            return sum;
        };
        const auto hashing = byName("sb-hashing");
        CHECK_EQ(hashing.size(), static_cast<std::size_t>(hashers));
        for (const ThreadSeen& thread : hashing)
            CHECK_EQ(thread.policy, SCHED_IDLE);
        const auto workers = byName("sb-workers");
        CHECK_EQ(workers.size(), static_cast<std::size_t>(2 * hashers));
        for (const ThreadSeen& thread : workers) {
            CHECK_EQ(thread.policy, SCHED_OTHER);
            CHECK_EQ(thread.nice, 0);
        }
        // Sign-ins, right and wrong, are answered, and their hashes (tens of
        // milliseconds each) are spent on the hashing threads.
        const Api client(local->port());
        for (int i = 0; i < 6; ++i) {
            CHECK_EQ(
                client.post("/api/auth/login", {{"email", readerEmail}, {"password", readerPassword}}).status, 200);
            const std::string stranger = "nobody" + std::to_string(i) + "@silverbrook.test";
            CHECK_EQ(client.post("/api/auth/login", {{"email", stranger}, {"password", "x"}}).status, 401);
        }
        const long hashed = ticks(byName("sb-hashing")) - ticks(hashing);
        const long waited = ticks(byName("sb-workers")) - ticks(workers);
        MESSAGE("processor time of 12 sign-ins: " << hashed << " ticks hashing, " << waited << " on the workers");
        CHECK_GT(hashed, 2);
        CHECK_LT(waited, hashed);
    }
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
