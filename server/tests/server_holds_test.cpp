// Holds and notices at the service: a queue served first come, first served
// across check-ins, copies set aside only for their reader, expiry at the
// notice pass, renewals refused while someone waits, and notices written once
// per lend or hold and kind, however often and however many at once run the
// pass, sent through SMTP and tried again after a refusal.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <thread>

#include <doctest/doctest.h>

#include "test_support.h"

using namespace sbtest;

namespace {

struct Library {
    const Api& through;
    std::string admin;

    std::pair<std::string, std::string> newBook(const std::string& title, int copies) const
    {
        const Reply reply = through.postForm("/api/admin/books",
            {{"title", title, "", ""}, {"description", "For hold tests.", "", ""},
                {"published_at", "2020-01-01", "", ""}, {"quantity", std::to_string(copies), "", ""},
                {"thumbnail", tinyPng(), "c.png", "application/octet-stream"}},
            admin);
        if (reply.status != 201)
            FAIL("book create answered " << reply.status << " " << reply.raw);
        const std::string slug = reply.body["data"]["slug"];
        const Json copies_ = through.get("/api/admin/books/" + slug + "/copies", admin).body["data"]["data"];
        return {slug, copies_[0]["barcode"]};
    }
    struct Reader {
        std::string token, card;
        std::int64_t id;
    };
    Reader newReader(const std::string& name) const
    {
        const auto [token, id] = through.newReader(name);
        return {token, through.get("/api/admin/users/" + std::to_string(id), admin).body["data"]["card"], id};
    }
    Reply checkout(const Reader& reader, const std::string& item) const
    {
        return through.post("/api/admin/desk/checkout", {{"patron", reader.card}, {"item", item}}, admin);
    }
    Reply desk(const std::string& action, const std::string& item) const
    {
        return through.post("/api/admin/desk/" + action, {{"item", item}}, admin);
    }
    Reply hold(const Reader& reader, const std::string& slug) const
    {
        return through.post("/api/books/" + slug + "/holds", Json::object(), reader.token);
    }
    Json holdsOf(const std::string& slug) const
    {
        return through.get("/api/admin/holds?book=" + slug, admin).body["data"]["data"];
    }
    Json copy(const std::string& barcode) const
    {
        return through.get("/api/admin/desk/lookup/" + barcode, admin).body["data"]["copy"];
    }
    int runNotices() const
    {
        const Reply reply = through.post("/api/admin/notices/run", Json::object(), admin);
        REQUIRE_MESSAGE(reply.status == 200, reply.raw);
        return reply.body["data"]["sent"];
    }
    Json notices() const { return through.get("/api/admin/notices?limit=1000", admin).body["data"]["data"]; }
};

// The kinds of the notices to one user, oldest first.
std::vector<std::string> kindsFor(const Json& notices, std::int64_t userId)
{
    std::vector<std::string> kinds;
    for (auto it = notices.rbegin(); it != notices.rend(); ++it)
        if ((*it)["user"]["id"] == userId)
            kinds.push_back((*it)["kind"]);
    return kinds;
}

Json borrowBody()
{
    return {{"start_date", dateFromToday(0)}, {"finish_date", dateFromToday(7)}};
}

std::size_t outboxFiles(const ServerProcess& server)
{
    std::size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(server.dataDir() / "outbox"))
        count += entry.path().extension() == ".eml";
    return count;
}

// A small SMTP server on the loopback that refuses the first `refusals`
// messages (451, try again later) and keeps the rest.
class SmtpSink {
public:
    explicit SmtpSink(int refusals)
        : m_refusals(refusals)
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        REQUIRE(::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0);
        socklen_t length = sizeof address;
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        ::listen(m_listener, 8);
        m_thread = std::thread([this] { serve(); });
    }
    ~SmtpSink()
    {
        m_stop = true;
        m_thread.join();
        ::close(m_listener);
    }
    int port() const { return m_port; }
    std::vector<std::string> messages()
    {
        std::lock_guard lock(m_mutex);
        return m_messages;
    }

private:
    void serve()
    {
        while (!m_stop) {
            pollfd ready{m_listener, POLLIN, 0};
            if (::poll(&ready, 1, 100) <= 0)
                continue;
            const int peer = ::accept(m_listener, nullptr, nullptr);
            if (peer >= 0)
                talk(peer);
        }
    }
    void talk(int peer)
    {
        const auto say = [peer](const std::string& line) { ::send(peer, line.data(), line.size(), MSG_NOSIGNAL); };
        say("220 sink ready\r\n");
        std::string buffer, message;
        bool inData = false;
        char chunk[4096];
        while (!m_stop) {
            pollfd ready{peer, POLLIN, 0};
            if (::poll(&ready, 1, 5000) <= 0)
                break;
            const ssize_t n = ::recv(peer, chunk, sizeof chunk, 0);
            if (n <= 0)
                break;
            buffer.append(chunk, static_cast<std::size_t>(n));
            for (auto end = buffer.find("\r\n"); end != std::string::npos; end = buffer.find("\r\n")) {
                const std::string line = buffer.substr(0, end);
                buffer.erase(0, end + 2);
                if (inData) {
                    if (line == ".") {
                        inData = false;
                        std::lock_guard lock(m_mutex);
                        m_messages.push_back(message);
                        message.clear();
                        say("250 kept\r\n");
                    } else {
                        message += line + "\n";
                    }
                    continue;
                }
                const std::string verb = line.substr(0, 4);
                if (verb == "MAIL" && m_refusals > 0) {
                    --m_refusals;
                    say("451 try again later\r\n");
                } else if (verb == "DATA") {
                    inData = true;
                    say("354 go on\r\n");
                } else if (verb == "QUIT") {
                    say("221 bye\r\n");
                    ::close(peer);
                    return;
                } else {
                    say("250 ok\r\n");
                }
            }
        }
        ::close(peer);
    }
    int m_listener = -1;
    int m_port = 0;
    std::atomic<int> m_refusals;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::vector<std::string> m_messages;
    std::thread m_thread;
};

}  // namespace

TEST_CASE("holds_are_served_first_come_first_served_across_check_ins")
{
    ServerProcess server;
    const Api through(server);
    const Library library{through, through.login(adminEmail, adminPassword)};
    const auto [slug, barcode] = library.newBook("Queued Title", 1);
    const auto a = library.newReader("Reader A"), b = library.newReader("Reader B"), c = library.newReader("Reader C");
    REQUIRE(library.checkout(a, barcode).status == 201);

    // Every copy out: B and C queue; nobody holds twice or holds what they borrow.
    const Reply first = library.hold(b, slug);
    REQUIRE(first.status == 201);
    CHECK_EQ(first.body["data"]["status"], "waiting");
    CHECK_EQ(first.body["data"]["position"], 1);
    CHECK_EQ(library.hold(c, slug).body["data"]["position"], 2);
    CHECK_EQ(library.hold(b, slug).firstError(), std::string("You already hold this title."));
    CHECK_EQ(library.hold(a, slug).firstError(), std::string("You already have this title on loan."));
    const auto [freeSlug, freeBarcode] = library.newBook("On The Shelf", 1);
    CHECK_EQ(library.hold(b, freeSlug).firstError(), std::string("A copy is on the shelf: borrow it instead."));

    // Someone waits: no renewal, at the desk or by the reader.
    CHECK_EQ(library.desk("renew", barcode).firstError(),
        std::string("Another reader is waiting for this title: it must come back when due."));
    const auto lendOfA = library.copy(barcode)["lend"]["id"].get<std::int64_t>();
    const Reply ownRenew = through.post("/api/lends/" + std::to_string(lendOfA) + "/renew", Json::object(), a.token);
    CHECK_EQ(ownRenew.status, 422);
    CHECK_EQ(ownRenew.firstErrorField(), std::string("lend"));
    CHECK_EQ(through.post("/api/lends/" + std::to_string(lendOfA) + "/renew", Json::object(), c.token).status, 404);

    // The check-in sets the copy aside for B, ready until the pickup day (the
    // library is shut on the seventh day).
    REQUIRE(
        through.put("/api/admin/policy", {{"closed_dates", {dateFromToday(7, false)}}}, library.admin).status == 200);
    const Reply back = library.desk("checkin", barcode);
    REQUIRE(back.status == 200);
    CHECK_EQ(back.body["data"]["hold"]["user"]["id"], b.id);
    CHECK_EQ(back.body["data"]["hold"]["status"], "ready");
    CHECK_EQ(back.body["data"]["hold"]["pickup_until"], dateFromToday(8, false));
    CHECK_EQ(library.copy(barcode)["status"], "on_hold_shelf");
    // Only B can have it: not C at the desk, through the borrow, or through the lend form.
    CHECK_EQ(
        library.checkout(c, barcode).firstError(), std::string("This copy is set aside for another reader's hold."));
    CHECK_EQ(through.post("/api/lends/" + slug, borrowBody(), c.token).firstError(),
        std::string("The copies of this book on the shelf are set aside for other readers' holds."));
    const Json lendForm = {{"start_date", dateFromToday(0)}, {"finish_date", dateFromToday(7)}, {"returned", false},
        {"user_id", c.id}, {"book_id", 0}};
    const auto bookId = through.get("/api/books/" + slug).body["data"]["id"].get<std::int64_t>();
    CHECK_EQ(through.post("/api/admin/lends/" + std::to_string(bookId), lendForm, library.admin).status, 422);
    const Reply toB = library.checkout(b, barcode);
    REQUIRE(toB.status == 201);
    CHECK_EQ(through.get("/api/holds", b.token).body["data"]["data"][0]["status"], "fulfilled");
    CHECK_EQ(through.get("/api/holds", c.token).body["data"]["data"][0]["position"], 1);

    // Next check-in: C's turn. C cancels, and the copy goes back on the shelf.
    CHECK_EQ(library.desk("checkin", barcode).body["data"]["hold"]["user"]["id"], c.id);
    const auto holdOfC = through.get("/api/holds", c.token).body["data"]["data"][0]["id"].get<std::int64_t>();
    CHECK_EQ(through.del("/api/holds/" + std::to_string(holdOfC), b.token).status, 404);  // not B's to cancel
    const Reply cancelled = through.del("/api/holds/" + std::to_string(holdOfC), c.token);
    CHECK_EQ(cancelled.status, 200);
    CHECK_EQ(cancelled.body["data"]["status"], "cancelled");
    CHECK_EQ(through.del("/api/holds/" + std::to_string(holdOfC), c.token).status, 409);
    CHECK_EQ(library.copy(barcode)["status"], "available");
    // The reader's own ready copy is theirs through the borrow too.
    REQUIRE(library.checkout(a, barcode).status == 201);
    REQUIRE(library.hold(c, slug).status == 201);
    library.desk("checkin", barcode);
    CHECK_EQ(through.post("/api/lends/" + slug, borrowBody(), c.token).status, 201);
    CHECK_EQ(library.copy(barcode)["lend"]["user"]["id"], c.id);
    // Nobody queues: the reader renews their own lend.
    const auto lendOfC = library.copy(barcode)["lend"]["id"].get<std::int64_t>();
    const Reply renewed = through.post("/api/lends/" + std::to_string(lendOfC) + "/renew", Json::object(), c.token);
    CHECK_EQ(renewed.status, 200);
    CHECK_EQ(renewed.body["data"]["due_date"], dateFromToday(21, false));
    // No notice for the cancelled hold, nor for the ones already fulfilled.
    CHECK_EQ(library.runNotices(), 0);
    CHECK(library.notices().empty());
}

TEST_CASE("an_unclaimed_ready_hold_expires_at_the_notice_pass_and_the_copy_goes_on")
{
    ServerProcess server;
    const Api through(server);
    const Library library{through, through.login(adminEmail, adminPassword)};
    const auto [slug, barcode] = library.newBook("Left On The Shelf", 1);
    const auto a = library.newReader("Lender"), b = library.newReader("Forgetful"), c = library.newReader("Patient");
    REQUIRE(library.checkout(a, barcode).status == 201);
    REQUIRE(library.hold(b, slug).status == 201);
    REQUIRE(library.hold(c, slug).status == 201);
    REQUIRE(library.desk("checkin", barcode).status == 200);
    CHECK_EQ(library.runNotices(), 1);  // B's hold is ready
    // B's last day passes.
    server.openStore()->execute("UPDATE holds SET pickup_until = '2000-01-01' WHERE status = 'ready'");
    CHECK_EQ(library.runNotices(), 2);  // B's expired, C's ready
    const Json holds = library.holdsOf(slug);
    REQUIRE(holds.size() == 2);
    CHECK_EQ(holds[1]["status"], "expired");
    CHECK_EQ(holds[0]["status"], "ready");
    CHECK_EQ(holds[0]["user"]["id"], c.id);
    const Json notices = library.notices();
    CHECK_EQ(kindsFor(notices, b.id), std::vector<std::string>{"hold_ready", "hold_expired"});
    CHECK_EQ(kindsFor(notices, c.id), std::vector<std::string>{"hold_ready"});
    // C lets it expire too: back on the shelf, nobody else waits.
    server.openStore()->execute("UPDATE holds SET pickup_until = '2000-01-01' WHERE status = 'ready'");
    CHECK_EQ(library.runNotices(), 1);
    CHECK_EQ(library.copy(barcode)["status"], "available");
    CHECK_EQ(library.runNotices(), 0);

    // A reader whose copy waits leaves the library: the copy is not stranded,
    // and the next pass gives it to the queue.
    const auto [other, otherBarcode] = library.newBook("Owner Gone", 1);
    const auto d = library.newReader("Leaver"), e = library.newReader("Next In Line");
    REQUIRE(library.checkout(a, otherBarcode).status == 201);
    REQUIRE(library.hold(d, other).status == 201);
    REQUIRE(library.hold(e, other).status == 201);
    REQUIRE(library.desk("checkin", otherBarcode).body["data"]["hold"]["user"]["id"] == d.id);
    REQUIRE(through.del("/api/admin/users/" + std::to_string(d.id), library.admin).status == 200);
    CHECK_EQ(library.copy(otherBarcode)["status"], "available");
    library.runNotices();
    CHECK_EQ(library.copy(otherBarcode)["status"], "on_hold_shelf");
    CHECK_EQ(library.copy(otherBarcode)["hold"]["user"]["id"], e.id);
}

TEST_CASE("each_notice_is_written_once_and_never_for_a_returned_lend")
{
    ServerProcess server;
    const Api through(server);
    const Library library{through, through.login(adminEmail, adminPassword)};
    const auto [slug, barcode] = library.newBook("Reminded", 3);
    const Json copies = through.get("/api/admin/books/" + slug + "/copies", library.admin).body["data"]["data"];
    const auto soon = library.newReader("Due Soon"), late = library.newReader("Late One"),
               back = library.newReader("Brought Back");
    const auto lendOf = [&](const Library::Reader& reader, int copy) {
        const Reply lent = library.checkout(reader, copies[copy]["barcode"]);
        REQUIRE(lent.status == 201);
        return lent.body["data"]["id"].get<std::int64_t>();
    };
    const auto moveDue = [&](std::int64_t lend, int days) {
        server.openStore()
            ->prepare("UPDATE lends SET finish_date = ? WHERE id = ?")
            .bindAll(dateFromToday(days, false) + "T00:00:00.000", lend)
            .run();
    };
    moveDue(lendOf(soon, 0), 1);
    moveDue(lendOf(late, 1), -8);  // past the 1st and the 7th day: one notice, the 7th's
    const auto returnedLater = lendOf(back, 2);
    moveDue(returnedLater, -1);

    CHECK_EQ(library.runNotices(), 3);
    CHECK_EQ(library.runNotices(), 0);
    Json notices = library.notices();
    CHECK_EQ(kindsFor(notices, soon.id), std::vector<std::string>{"due_soon"});
    CHECK_EQ(kindsFor(notices, late.id), std::vector<std::string>{"overdue_7"});
    CHECK_EQ(kindsFor(notices, back.id), std::vector<std::string>{"overdue_1"});
    CHECK_EQ(outboxFiles(server), 3);
    for (const auto& notice : notices) {
        CHECK_EQ(notice["status"], "sent");
        CHECK_EQ(notice["via"], "outbox");
    }

    // Brought back before the 7th day: no more notices for it; the late one
    // reaches its 14th day.
    REQUIRE(library.desk("checkin", copies[2]["barcode"]).status == 200);
    moveDue(returnedLater, -7);
    server.openStore()
        ->prepare("UPDATE lends SET finish_date = ? WHERE user_id = ?")
        .bindAll(dateFromToday(-14, false) + "T00:00:00.000", late.id)
        .run();
    // Passes at once: each notice is written and sent once.
    std::atomic<int> sent{0};
    std::vector<std::thread> passes;
    for (int i = 0; i < 4; ++i)
        passes.emplace_back([&] { sent += library.runNotices(); });
    for (auto& pass : passes)
        pass.join();
    CHECK_EQ(sent.load(), 1);
    notices = library.notices();
    CHECK_EQ(kindsFor(notices, late.id), std::vector<std::string>{"overdue_7", "overdue_14"});
    CHECK_EQ(kindsFor(notices, back.id), std::vector<std::string>{"overdue_1"});
    CHECK_EQ(outboxFiles(server), 4);
    const Json mail = notices[0];
    CHECK_EQ(mail["kind"], "overdue_14");
    CHECK_EQ(mail["user"]["name"], "Late One");
    CHECK_EQ(through.get("/api/admin/notices", readerToken()).status, 401);
}

TEST_CASE("a_refused_send_is_tried_again_at_the_next_pass_and_sent_once")
{
    SmtpSink sink(1);
    ServerProcess server({.extraArgs = {"--smtp", "smtp://127.0.0.1:" + std::to_string(sink.port())}});
    const Api through(server);
    const Library library{through, through.login(adminEmail, adminPassword)};
    const auto [slug, barcode] = library.newBook("Mailed Reminder", 1);
    const auto reader = library.newReader("Mail Reader");
    const Reply lent = library.checkout(reader, barcode);
    REQUIRE(lent.status == 201);
    server.openStore()
        ->prepare("UPDATE lends SET finish_date = ? WHERE id = ?")
        .bindAll(dateFromToday(1, false) + "T00:00:00.000", lent.body["data"]["id"].get<std::int64_t>())
        .run();

    CHECK_EQ(library.runNotices(), 0);
    Json notice = library.notices()[0];
    CHECK_EQ(notice["status"], "failed");
    CHECK_EQ(notice["via"], "smtp");
    CHECK(notice["error"].is_string());
    CHECK(sink.messages().empty());
    CHECK_EQ(outboxFiles(server), 1);  // the outbox keeps it whatever the server said

    CHECK_EQ(library.runNotices(), 1);
    CHECK_EQ(library.runNotices(), 0);
    notice = library.notices()[0];
    CHECK_EQ(notice["status"], "sent");
    CHECK_EQ(notice["attempts"], 2);
    const auto messages = sink.messages();
    REQUIRE(messages.size() == 1);
    CHECK(messages[0].find("Mail Reader") != std::string::npos);
    CHECK(messages[0].find("Mailed Reminder") != std::string::npos);
    CHECK(messages[0].find(dateFromToday(1, false)) != std::string::npos);
    CHECK(messages[0].find("Silverbrook Library") != std::string::npos);
    CHECK_EQ(outboxFiles(server), 1);
}
