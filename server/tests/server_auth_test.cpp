// Accounts: sign-in, registration, sign-out, the reset code and throttling.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <latch>
#include <regex>
#include <sstream>
#include <thread>

#include <doctest/doctest.h>

#include "test_support.h"

using namespace sbtest;

namespace {
// Yields a body that registers successfully as long as `email` is valid and unused, so a test can
// spoil one field and know which rule fails. The password stands in it twice: a test that changes
// it must change the confirmation too, unless the mismatch is the point. Later sign-ins rely on
// "password-123".
Json registration(const std::string& email)
{
    return {{"name", "Ada"}, {"email", email}, {"address", "Main Street 1"}, {"password", "password-123"},
        {"password_confirmation", "password-123"}};
}

// The newest code mailed to `email`, read from the outbox; `mail` gets that mail.
std::string mailedCode(const std::string& email, std::string* mail = nullptr)
{
    // Stays empty when no mail matches. Callers check it before std::stoi, which throws on an
    // empty string.
    std::string code;
    auto newest = std::filesystem::file_time_type::min();
    for (const auto& entry : std::filesystem::directory_iterator(server().dataDir() / "outbox")) {
        std::ifstream in(entry.path());
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The match runs to the line end, so a longer address that merely starts with `email` does
        // not count.
        if (text.find("To: " + email + "\r\n") == std::string::npos)
            continue;
        std::smatch match;
        // On equal write times the mail visited later wins, and the directory's order is
        // unspecified. The result is therefore certain only while an address has one code mail, as
        // in the tests that call this.
        if (std::regex_search(text, match, std::regex("code is ([0-9]{6})")) && entry.last_write_time() >= newest) {
            newest = entry.last_write_time();
            code = match[1];
            if (mail)
                *mail = text;
        }
    }
    return code;
}

// Sends a JSON request from another loopback address (127.0.0.0/8 is all
// local), so that the server sees a different client.
Reply postFrom(const std::string& from, const std::string& path, const Json& body)
{
    // The source address is fixed by binding before connect, so the request is written by hand on
    // a plain socket.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    REQUIRE(fd >= 0);
    sockaddr_in local{};
    // The port stays zero from the initialiser, so the system picks a free one and parallel calls
    // from the same address do not collide.
    local.sin_family = AF_INET;
    ::inet_pton(AF_INET, from.c_str(), &local.sin_addr);
    REQUIRE(::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0);
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(static_cast<std::uint16_t>(server().port()));
    remote.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    REQUIRE(::connect(fd, reinterpret_cast<sockaddr*>(&remote), sizeof remote) == 0);
    const std::string text = body.dump();
    // "Connection: close" is what ends the receive loop below; on a connection kept open it would
    // go on waiting after the reply. Content-Length counts the bytes of the dumped JSON.
    const std::string request = "POST " + path
        + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: application/json\r\nContent-Type: application/json\r\n"
          "Connection: close\r\nContent-Length: "
        + std::to_string(text.size()) + "\r\n\r\n" + text;
    // MSG_NOSIGNAL turns a write to a closed connection into an error return, where SIGPIPE would
    // by default kill the whole test run.
    REQUIRE(::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size()));
    std::string answer;
    char buffer[4096];
    // Both the end of the stream (0) and an error (-1) stop the loop; the checks on the status
    // line and the blank line then catch an answer that broke off early.
    for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;)
        answer.append(buffer, static_cast<std::size_t>(n));
    ::close(fd);
    Reply reply;
    const auto headEnd = answer.find("\r\n\r\n");
    REQUIRE_MESSAGE(answer.rfind("HTTP/1.1 ", 0) == 0, answer);
    REQUIRE(headEnd != std::string::npos);
    // "HTTP/1.1 " is nine characters long, so the number starts at offset 9: "HTTP/1.1 429 ..."
    // gives 429.
    reply.status = std::atoi(answer.c_str() + 9);
    // The cut falls before the final CRLF, so the last header line has no '\r' while the earlier
    // ones keep theirs after getline splits at '\n'. That is why the '\r' is removed only if
    // present.
    std::istringstream head(answer.substr(0, headEnd));
    std::string line;
    // Drops the status line, which is not a header.
    std::getline(head, line);
    while (std::getline(head, line)) {
        const auto colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        std::string value = line.substr(colon + 1);
        value.erase(0, value.find_first_not_of(' '));
        if (!value.empty() && value.back() == '\r')
            value.pop_back();
        reply.headers.emplace(line.substr(0, colon), value);
    }
    reply.raw = answer.substr(headEnd + 4);  // small replies: never chunked
    // With exceptions turned off, a body that is not JSON gives a discarded value and no throw, so
    // callers can still check the status.
    reply.body = Json::parse(reply.raw, nullptr, false);
    return reply;
}

// The JSON library reads a braced list of pairs that start with a string as an object, not as an
// array of arrays.
Json signIn(const std::string& email, const std::string& password)
{
    return {{"email", email}, {"password", password}};
}

// Counts every file, whoever the mail is for, so a difference between two calls means something
// only if nothing else sends mail in between.
std::size_t outboxSize()
{
    const auto dir = server().dataDir() / "outbox";
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir), {}));
}
}  // namespace

TEST_CASE("sign_in_gives_user_with_role_and_a_working_token")
{
    const Reply reply = api().post("/api/auth/login", {{"email", adminEmail}, {"password", adminPassword}});
    // Must stop the test on failure: `reply` is const, and operator[] on a const JSON object
    // requires the key to exist.
    REQUIRE(reply.status == 200);
    const Json& user = reply.body["data"]["user"];
    std::vector<std::string> keys;
    for (auto it = user.begin(); it != user.end(); ++it)
        keys.push_back(it.key());
    // Compares order as well as content. This needs a Json type that keeps the order of insertion,
    // since one sorted by key would put "address" first. An extra field, such as a password hash,
    // would fail here too.
    CHECK(keys
        == (std::vector<std::string>{"id", "name", "email", "address", "role", "created_at", "updated_at", "card"}));
    CHECK_EQ(user["role"]["name"], "admin");
    const std::string token = reply.body["data"]["token"];
    CHECK(token.size() >= 32);
    // An admin route, so the token has to carry the role and not merely be accepted.
    CHECK_EQ(api().get("/api/admin/roles?page=1&limit=1000", token).status, 200);
    // The database holds only a digest of the token.
    std::ifstream db(server().dataDir() / "library.sqlite3", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(db)), std::istreambuf_iterator<char>());
    CHECK(bytes.find(token) == std::string::npos);
}

TEST_CASE("wrong_sign_in_is_401_with_a_message")
{
    // A known account with a wrong password and an unknown address must both give 401. The
    // explicit std::string makes both pairs the same type, which the braced list needs.
    for (const auto& [email, password] : {std::pair{readerEmail, std::string("wrong-password")},
             std::pair{std::string("nobody@example.test"), std::string("whatever-1")}}) {
        const Reply reply = api().post("/api/auth/login", {{"email", email}, {"password", password}});
        CHECK_EQ(reply.status, 401);
        CHECK(reply.body["meta"]["message"].is_string());
    }
    // A blank email and no password at all: this is refused as invalid input with 422, not as a
    // failed sign-in with 401.
    const Reply missing = api().post("/api/auth/login", {{"email", ""}});
    CHECK_EQ(missing.status, 422);
    CHECK_EQ(missing.firstErrorField(), std::string("email"));
}

TEST_CASE("registration_is_validated_in_field_order")
{
    struct Case {
        Json body;
        std::string field, message;
    };
    Json blank = Json::object();
    Json badEmail = registration("not-an-email");
    Json shortPassword = registration("short@example.test");
    // Seven characters, one below the minimum. The confirmation is changed along with it, so that
    // length is the only rule broken.
    shortPassword["password"] = shortPassword["password_confirmation"] = "1234567";
    Json mismatch = registration("mismatch@example.test");
    mismatch["password_confirmation"] = "password-124";
    // The reader's account already exists, so this body is well formed and fails only on
    // uniqueness.
    Json taken = registration(readerEmail);
    const Case cases[] = {
        {blank, "name", "The name field is required."},
        {badEmail, "email", "The email must be a valid email address."},
        {shortPassword, "password", "The password must be at least 8 characters."},
        {mismatch, "password", "The password confirmation does not match."},
        {taken, "email", "The email has already been taken."},
    };
    // The blank body breaks several rules at once; for it this loop looks at the first error only,
    // and the full list is checked afterwards.
    for (const auto& c : cases) {
        const Reply reply = api().post("/api/auth/register", c.body);
        CHECK_EQ(reply.status, 422);
        CHECK_EQ(reply.firstErrorField(), c.field);
        CHECK_EQ(reply.firstError(), c.message);
        CHECK(reply.body["meta"]["message"].is_string());
    }
    // All failing fields are listed, in the order they were checked.
    const Reply all = api().post("/api/auth/register", blank);
    std::vector<std::string> fields;
    for (auto it = all.body["error"].begin(); it != all.body["error"].end(); ++it)
        fields.push_back(it.key());
    // The address is missing from the blank body as well but is not listed, so it is an optional
    // field.
    CHECK(fields == (std::vector<std::string>{"name", "email", "password"}));
}

TEST_CASE("registration_cannot_grant_a_role")
{
    // Adds fields a client has no say in. Registration must still succeed with 201 and ignore
    // them, not reject the request.
    Json body = registration("climber@example.test");
    body["role_id"] = 1;
    body["role"] = {{"id", 1}, {"name", "admin"}};
    body["id"] = 1;
    body["created_at"] = "2000-01-01T00:00:00Z";
    const Reply reply = api().post("/api/auth/register", body);
    REQUIRE(reply.status == 201);
    CHECK_EQ(reply.body["data"]["role"]["name"], "user");
    CHECK(reply.body["data"]["id"] != 1);
    // The reply could show the right role while the stored one differs, so the account signs in
    // and tries an admin route. 403 means the token was recognised but the role is not enough; a
    // bad token would give 401.
    const std::string token = api().login("climber@example.test", "password-123");
    CHECK_EQ(api().get("/api/admin/users", token).status, 403);
}

TEST_CASE("logout_revokes_the_token")
{
    const auto [token, id] = api().newReader();
    // Shows that the token works beforehand, so that the 401 after the sign-out can be put down to
    // the sign-out.
    CHECK_EQ(api().get("/api/lends?page=1&limit=20", token).status, 200);
    CHECK_EQ(api().post("/api/auth/logout", Json::object(), token).status, 200);
    const Reply after = api().get("/api/lends?page=1&limit=20", token);
    CHECK_EQ(after.status, 401);
    CHECK(after.body["meta"]["message"].is_string());
    CHECK_EQ(api().post("/api/auth/logout", Json::object()).status, 401);
}

TEST_CASE("requests_without_a_body_need_no_content_length")
{
    // As the desktop client sends sign-out, returns and deletes: no body, no length.
    const std::string token = api().newReader().first;
    const std::string admin = api().login(adminEmail, adminPassword);
    // The 404s are wanted: they show that the request got as far as looking up the category or the
    // lend, and was not turned away for its missing length. The ids are chosen not to exist.
    const std::pair<std::string, int> cases[] = {
        {"DELETE /api/admin/categories/no-such-category HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " + admin
                + "\r\n\r\n",
            404},
        {"POST /api/admin/lends/return/999999 HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " + admin + "\r\n\r\n", 404},
        {"POST /api/auth/logout HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " + token + "\r\n\r\n", 200},
    };
    for (const auto& [request, status] : cases)
        CHECK_EQ(rawStatus(server().port(), request), status);
    // The sign-out without a body must have taken effect, not just answered 200.
    CHECK_EQ(api().get("/api/lends", token).status, 401);
}

TEST_CASE("reset_by_mailed_code_works_once")
{
    const std::string email = "forgetful@example.test";
    REQUIRE(api().post("/api/auth/register", registration(email)).status == 201);
    // Taken before the reset, so that there is an open session for the reset to end.
    const std::string oldToken = api().login(email, "password-123");
    REQUIRE(api().post("/api/auth/forgot-password/send-otp", {{"email", email}}).status == 200);
    std::string mail;
    const std::string code = mailedCode(email, &mail);
    REQUIRE(code.size() == 6);
    // The mail names the code as the desk's screen does.
    CHECK(mail.find("OTP") != std::string::npos);
    // The code is sent as a JSON number, which drops leading zeros: a mailed "004217" goes out as
    // 4217, and the server has to accept it as the same code.
    const Json reset = {{"email", email}, {"otp", std::stoi(code)}, {"password", "brand-new-pass"},
        {"password_confirmation", "brand-new-pass"}};
    const Reply done = api().post("/api/auth/forgot-password/reset", reset);
    CHECK_EQ(done.status, 200);
    CHECK_EQ(api().post("/api/auth/login", {{"email", email}, {"password", "brand-new-pass"}}).status, 200);
    CHECK_EQ(api().post("/api/auth/login", {{"email", email}, {"password", "password-123"}}).status, 401);
    // Sessions opened with the old password end.
    CHECK_EQ(api().get("/api/lends", oldToken).status, 401);
    // The code cannot be used a second time.
    const Reply again = api().post("/api/auth/forgot-password/reset", reset);
    // The body is the same one that worked a moment ago, so the error on "otp" can only mean that
    // the code is spent.
    CHECK_EQ(again.status, 422);
    CHECK_EQ(again.firstErrorField(), std::string("otp"));
    // The code never reaches the server's output.
    CHECK(server().output().find(code) == std::string::npos);
}

TEST_CASE("wrong_codes_use_up_the_attempts")
{
    const std::string email = "guesser@example.test";
    REQUIRE(api().post("/api/auth/register", registration(email)).status == 201);
    REQUIRE(api().post("/api/auth/forgot-password/send-otp", {{"email", email}}).status == 200);
    const std::string code = mailedCode(email);
    REQUIRE(!code.empty());
    // The next number, wrapped so that it stays within six digits: 123456 gives 123457 and 999999
    // gives 0. It always differs from the real code.
    const int wrong = (std::stoi(code) + 1) % 1000000;
    for (int i = 0; i < 5; ++i) {
        const Reply reply = api().post("/api/auth/forgot-password/reset",
            {{"email", email}, {"otp", wrong}, {"password", "another-pass-1"},
                {"password_confirmation", "another-pass-1"}});
        CHECK_EQ(reply.status, 422);
    }
    // After five wrong guesses even the right code is refused.
    const Reply late = api().post("/api/auth/forgot-password/reset",
        {{"email", email}, {"otp", std::stoi(code)}, {"password", "another-pass-1"},
            {"password_confirmation", "another-pass-1"}});
    CHECK_EQ(late.status, 422);
    // The old password still signs in, so none of the six refused resets changed the account.
    CHECK_EQ(api().post("/api/auth/login", {{"email", email}, {"password", "password-123"}}).status, 200);
}

TEST_CASE("code_request_answers_alike_for_unknown_addresses")
{
    const std::size_t before = outboxSize();
    const Reply unknown = api().post("/api/auth/forgot-password/send-otp", {{"email", "ghost@example.test"}});
    CHECK_EQ(outboxSize(), before);
    const std::string email = "known-one@example.test";
    REQUIRE(api().post("/api/auth/register", registration(email)).status == 201);
    const Reply known = api().post("/api/auth/forgot-password/send-otp", {{"email", email}});
    // The registration in between falls inside this count too, so it must send no mail of its own:
    // the one new file is the code.
    CHECK_EQ(outboxSize(), before + 1);
    CHECK_EQ(unknown.status, known.status);
    // Bodies are compared byte for byte, so the reply cannot repeat the address or hint at whether
    // an account exists.
    CHECK_EQ(unknown.raw, known.raw);
}

TEST_CASE("repeated_failures_are_throttled")
{
    // Failures are counted against the account, so this test registers an address of its own and
    // leaves the other tests' accounts usable.
    const std::string email = "target@example.test";
    REQUIRE(api().post("/api/auth/register", registration(email)).status == 201);
    // All five are still evaluated and give 401; the wait applies from the sixth attempt on.
    for (int i = 0; i < 5; ++i)
        CHECK_EQ(
            api().post("/api/auth/login", {{"email", email}, {"password", "bad-guess-" + std::to_string(i)}}).status,
            401);
    // Locked for a while: even the right password is refused with 429 and a message.
    const Reply locked = api().post("/api/auth/login", {{"email", email}, {"password", "password-123"}});
    CHECK_EQ(locked.status, 429);
    CHECK(locked.body["meta"]["message"].get<std::string>().find("Try again") != std::string::npos);
    if (locked.header("Retry-After") == "1")  // the first wait; a slow run may see none left
        CHECK_EQ(locked.body["meta"]["message"], "Too many failed sign-ins. Try again in 1 second.");
    // Another account is not affected.
    CHECK_EQ(api().post("/api/auth/login", {{"email", readerEmail}, {"password", readerPassword}}).status, 200);

    // Three code requests are allowed and the fourth is refused. This test never registers the
    // address, so requests are counted without an account and the limit does not tell which
    // addresses exist.
    for (int i = 0; i < 3; ++i)
        CHECK_EQ(api().post("/api/auth/forgot-password/send-otp", {{"email", "flood@example.test"}}).status, 200);
    CHECK_EQ(api().post("/api/auth/forgot-password/send-otp", {{"email", "flood@example.test"}}).status, 429);
}

TEST_CASE("a_restart_forgives_no_guesser")
{
    // A server of its own, because the restart would disturb tests that use the shared one.
    ServerProcess own;
    const Api through(own);
    const std::string email = "patient@example.test";
    REQUIRE_EQ(through.post("/api/auth/register", registration(email)).status, 201);
    // REQUIRE, since without exactly these five failures no wait is running and the check after
    // the restart would mean nothing.
    for (int i = 0; i < 5; ++i)
        REQUIRE_EQ(through.post("/api/auth/login", signIn(email, "guess-" + std::to_string(i))).status, 401);
    const auto lastGuess = std::chrono::steady_clock::now();
    for (int i = 0; i < 3; ++i)
        REQUIRE_EQ(through.post("/api/auth/forgot-password/send-otp", {{"email", email}}).status, 200);
    // Five wrong guesses earn a one-second wait. A restart slower than that (a
    // loaded machine) has let the wait pass, which proves nothing either way.
    own.restart();
    // The right password is sent, so a 429 can come only from a wait that survived the restart.
    const int afterRestart = through.post("/api/auth/login", signIn(email, "password-123")).status;
    // The clock is read after the reply, so under 900 ms the sign-in surely arrived inside the
    // one-second wait. The spare 100 ms covers the gap between the server recording the fifth
    // failure and `lastGuess` being taken.
    if (std::chrono::steady_clock::now() - lastGuess < std::chrono::milliseconds(900))
        CHECK_EQ(afterRestart, 429);
    else
        MESSAGE("the restart outlasted the guesser's wait; only the code requests' limit is checked");
    // The three requests made before the restart must still count, which makes this one the
    // fourth.
    CHECK_EQ(through.post("/api/auth/forgot-password/send-otp", {{"email", email}}).status, 429);
}

TEST_CASE("parallel_guesses_get_no_more_evaluations_than_allowed")
{
    const std::string email = "parallel-target@example.test";
    REQUIRE(api().post("/api/auth/register", registration(email)).status == 201);
    constexpr int guesses = 40;
    // Sized in advance so that each thread writes only its own element; no lock is needed, and the
    // join comes before any reading.
    std::vector<Reply> replies(guesses);
    std::latch ready(guesses);
    std::vector<std::thread> threads;
    for (int i = 0; i < guesses; ++i) {
        // `i` is captured by value because the loop goes on changing it while the threads run.
        threads.emplace_back([&, i] {
            // Holds each thread until all 40 have started, so that the guesses arrive as close
            // together as possible.
            ready.arrive_and_wait();
            replies[i] = postFrom("127.0.0.7", "/api/auth/login", signIn(email, "guess-" + std::to_string(i)));
        });
    }
    for (auto& thread : threads)
        thread.join();
    int evaluated = 0;
    for (const Reply& reply : replies) {
        CAPTURE(reply.raw);
        // 401 means the password was really checked, 429 that the guess was turned away before
        // that.
        if (reply.status == 401) {
            ++evaluated;
            continue;
        }
        CHECK_EQ(reply.status, 429);
        CHECK_GT(std::atoi(reply.header("Retry-After").c_str()), 0);
    }
    // Five is the allowance for guesses made one after another. A server that checked the count
    // first and recorded the failure only after evaluating would let more of the 40 through.
    CHECK_EQ(evaluated, 5);
}

TEST_CASE("the_owner_signs_in_from_elsewhere_while_one_address_guesses")
{
    const std::string email = "owner@example.test";
    REQUIRE(api().post("/api/auth/register", registration(email)).status == 201);
    int refused = 0;
    for (int i = 0; i < 12; ++i) {
        const Reply reply = postFrom("127.0.0.8", "/api/auth/login", signIn(email, "guess-no-" + std::to_string(i)));
        if (reply.status == 429) {
            ++refused;
            CHECK_GT(std::atoi(reply.header("Retry-After").c_str()), 0);
            CHECK(reply.body["meta"]["message"].get<std::string>().find("Try again") != std::string::npos);
        } else {
            CHECK_EQ(reply.status, 401);
        }
    }
    // Of the twelve attempts the first five are evaluated and give 401; the other seven fall into
    // the wait.
    CHECK_EQ(refused, 7);
    // The guessing address is held back even with the right password ...
    CHECK_EQ(postFrom("127.0.0.8", "/api/auth/login", signIn(email, "password-123")).status, 429);
    // ... the owner elsewhere is not.
    CHECK_EQ(postFrom("127.0.0.9", "/api/auth/login", signIn(email, "password-123")).status, 200);

    // The log names the failures and the hold-back, never a password.
    const std::string log = server().output();
    CHECK(log.find("failed sign-in for owner@example.test from 127.0.0.8") != std::string::npos);
    CHECK(log.find("held back") != std::string::npos);
    // The common start of all twelve guesses, so a single search covers every one of them.
    CHECK(log.find("guess-no-") == std::string::npos);
    CHECK(log.find("password-123") == std::string::npos);
}

TEST_CASE("waits_rise_per_address_and_per_account")
{
    const std::string email = "rising@example.test";
    REQUIRE(api().post("/api/auth/register", registration(email)).status == 201);
    auto guessFrom
        = [&](const std::string& from) { return postFrom(from, "/api/auth/login", signIn(email, "nope-1234")); };
    // atoi gives 0 for an empty value, so a missing header fails the comparison with the expected
    // seconds.
    auto retryAfter = [](const Reply& reply) { return std::atoi(reply.header("Retry-After").c_str()); };
    // Sleeps 150 ms beyond the wait, so that the next attempt does not land on its edge: pause(1)
    // takes 1150 ms.
    auto pause = [](int seconds) { std::this_thread::sleep_for(std::chrono::milliseconds(seconds * 1000 + 150)); };

    // One address: five attempts, then 1 s, then 2 s.
    for (int i = 0; i < 5; ++i)
        REQUIRE_EQ(guessFrom("127.0.0.10").status, 401);
    Reply held = guessFrom("127.0.0.10");
    CHECK_EQ(held.status, 429);
    CHECK_EQ(retryAfter(held), 1);
    pause(1);
    // The wait is over, so this sixth guess is evaluated. It fails, and that raises the next wait
    // from one second to two.
    CHECK_EQ(guessFrom("127.0.0.10").status, 401);
    held = guessFrom("127.0.0.10");
    CHECK_EQ(held.status, 429);
    CHECK_EQ(retryAfter(held), 2);

    // Many addresses: each counts for three failures on the account; after
    // ten the account waits 1 s, then 2 s, wherever the attempt comes from.
    for (const char* from : {"127.0.0.11", "127.0.0.12"})
        for (int i = 0; i < 3; ++i)
            REQUIRE_EQ(guessFrom(from).status, 401);
    REQUIRE_EQ(guessFrom("127.0.0.13").status, 401);
    // A fresh address with the right password, so nothing but the account's own wait can hold it
    // back.
    held = postFrom("127.0.0.14", "/api/auth/login", signIn(email, "password-123"));
    CHECK_EQ(held.status, 429);
    CHECK_EQ(retryAfter(held), 1);
    pause(1);
    // The eleventh counted failure, which doubles the account's wait; the next address, also
    // fresh, meets the two seconds.
    CHECK_EQ(guessFrom("127.0.0.14").status, 401);
    held = guessFrom("127.0.0.15");
    CHECK_EQ(held.status, 429);
    CHECK_EQ(retryAfter(held), 2);
}

TEST_CASE("bodies_with_a_flood_of_keys_or_deep_nesting_are_refused_quickly")
{
    // Each case would take an unbounded parse (minutes of a core) or a deep
    // recursion if the body were taken as sent; a client that waits 20 s
    // must get the refusal.
    std::string manyKeys = R"({"email": "nobody@example.test", "password": "whatever-1")";
    // Every key is different, so none can be merged with another; the body grows to a little over
    // 2 MB.
    for (int i = 0; i < 200000; ++i)
        manyKeys += ",\"k" + std::to_string(i) + "\":0";
    manyKeys += "}";
    // The brackets balance, so this is well-formed JSON and the 400 is due to its depth, not to a
    // syntax error.
    const std::string deep = "{\"email\":" + std::string(100000, '[') + std::string(100000, ']') + "}";
    // Holds pointers, so that the large bodies are not copied into the table.
    const std::pair<const std::string*, int> cases[] = {{&manyKeys, 413}, {&deep, 400}};
    for (const auto& [body, status] : cases) {
        httplib::Client client("127.0.0.1", server().port());
        client.set_read_timeout(20, 0);
        const auto reply = client.Post("/api/auth/login", *body, "application/json");
        REQUIRE_MESSAGE(reply, "no answer: " << httplib::to_string(reply.error()));
        CHECK_EQ(reply->status, status);
        CHECK(Json::parse(reply->body)["meta"]["message"].is_string());
    }
    // A body of the usual size still signs in.
    CHECK_EQ(api().post("/api/auth/login", {{"email", readerEmail}, {"password", readerPassword}}).status, 200);
}

TEST_CASE("a_sign_in_padded_with_millions_of_values_is_refused_while_others_are_served")
{
    // 6 MB of "{}," in an array: no key, no depth, two million values. One
    // body on each event thread, and a reader asks for the catalogue meanwhile.
    const int port = server().port();  // started here: it dies with the thread that starts it
    std::string hostile = R"({"email":"nobody@example.test","password":"whatever-1","pad":[{})";
    // Starts at 1 because the opening text already holds the first "{}". With three bytes per
    // value this comes to about 6 MB.
    for (int i = 1; i < 1'990'000; ++i)
        hostile += ",{}";
    hostile += "]}";
    std::vector<std::thread> senders;
    std::vector<int> statuses(4, 0);
    for (std::size_t i = 0; i < statuses.size(); ++i) {
        // The threads share `hostile` by reference and only read it; it outlives them because they
        // are joined before the test ends.
        senders.emplace_back([&, i] {
            httplib::Client client("127.0.0.1", port);
            client.set_read_timeout(20, 0);
            client.set_write_timeout(20, 0);
            const auto reply = client.Post("/api/auth/login", hostile, "application/json");
            // A transport error is stored as a negative number, so it cannot pass for an HTTP
            // status and shows up in the final check.
            statuses[i] = reply ? reply->status : -static_cast<int>(reply.error());
        });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the bodies are on their way
    httplib::Client reader("127.0.0.1", port);
    reader.set_read_timeout(10, 0);
    const auto page = reader.Get("/api/books?page=1&limit=20");
    // Joined before the first REQUIRE: a failing REQUIRE leaves the test by exception, and
    // destroying a thread that is still joinable terminates the process.
    for (auto& sender : senders)
        sender.join();
    REQUIRE(page);
    CHECK_EQ(page->status, 200);
    for (const int status : statuses)
        CHECK_EQ(status, 413);
}

TEST_CASE("text_limits_count_characters_and_refuse_control_characters")
{
    std::string emoji100, emoji256;
    for (int i = 0; i < 100; ++i)
        emoji100 += "\xF0\x9F\x93\x9A";  // 📚: one character, four bytes
    // 100 + 100 + 56 = 256 characters in 1024 bytes. substr counts bytes, hence the factor of
    // four.
    emoji256 = emoji100 + emoji100 + emoji100.substr(0, 56 * 4);
    struct Case {
        const char* what;
        std::string field;
        std::string value;
        int status;
    };
    // Values with a NUL give their length, because a plain literal would end at the NUL: "Ada",
    // NUL and "Lovelace" make 12. The emoji rows tell characters from bytes: 100 emoji are 400
    // bytes yet fit the name, and 7 emoji are 28 bytes yet are too short for a password.
    const Case cases[] = {
        {"100 emoji name", "name", emoji100, 201},
        {"256 emoji name", "name", emoji256, 422},
        {"name with NUL", "name", std::string("Ada\0Lovelace", 12), 422},
        {"name with a tab", "name", "Ada\tLovelace", 422},
        {"name with escape", "name", "Ada\x1B[31m", 422},
        {"name with DEL", "name", "Ada\x7F", 422},
        {"email with a control character", "email", "ada\x01@example.test", 422},
        {"password with NUL", "password", std::string("password\0-123", 13), 422},
        {"password of 8 emoji", "password", emoji100.substr(0, 8 * 4), 201},
        {"password of 7 emoji", "password", emoji100.substr(0, 7 * 4), 422},
        {"address over lines", "address", "Main Street 1\r\nFlat 2\tleft", 201},
        {"address with NUL", "address", std::string("Main\0Street", 11), 422},
    };
    int n = 0;
    for (const auto& c : cases) {
        // A new address for each row, so that an account made by an earlier row cannot cause a
        // "taken" error. The row's own value is put in afterwards and replaces it where the field
        // is the email.
        Json body = registration("chars" + std::to_string(++n) + "@example.test");
        body[c.field] = c.value;
        if (c.field == "password")
            body["password_confirmation"] = c.value;
        const Reply reply = api().post("/api/auth/register", body);
        INFO(std::string(c.what) << ": " << reply.raw.substr(0, 300));
        CHECK_EQ(reply.status, c.status);
        if (c.status == 422)
            CHECK_EQ(reply.firstErrorField(), c.field);
        // An accepted value must come back unchanged, line break and tab included. The password is
        // left out because the reply does not return it.
        if (c.status == 201 && c.field != "password")
            CHECK_EQ(reply.body["data"][c.field], c.value);
    }
}

TEST_CASE("a_session_ends_after_a_period_without_use")
{
    // Uses are recorded to the second: 3 s with a use every 1.2 s keeps it alive.
    ServerProcess local({.extraArgs = {"--session-idle", "3s"}});
    const Api client(local.port());
    const std::string token = client.login(readerEmail, readerPassword);
    // Each use keeps it going, well past the period counted from the sign-in.
    for (int i = 0; i < 3; ++i) {
        // Three uses 1.2 s apart end 3.6 s after the sign-in, past the 3 s limit, so the last one
        // passes only if uses extend the session.
        std::this_thread::sleep_for(std::chrono::milliseconds(1200));
        CHECK_EQ(client.get("/api/lends", token).status, 200);
    }
    // Well over 3 s, which leaves room for times being kept in whole seconds.
    std::this_thread::sleep_for(std::chrono::milliseconds(4500));
    const Reply ended = client.get("/api/lends", token);
    CHECK_EQ(ended.status, 401);
    CHECK(ended.body["meta"]["message"].is_string());
    // Signing in again starts a new session.
    CHECK_EQ(client.get("/api/lends", client.login(readerEmail, readerPassword)).status, 200);
}

TEST_CASE("a_session_lasts_its_whole_idle_time_after_its_last_use")
{
    // The default 30 days, with the clock moved by moving the recorded times back.
    ServerProcess local;
    const Api client(local.port());
    const std::string token = client.login(readerEmail, readerPassword);
    // Opens the database of the running server, so the changed times apply to its next request.
    const auto store = local.openStore();
    // Moving the stored time back has the same effect as letting that many seconds go by. It
    // shifts every token, and here only one matters.
    const auto age = [&](std::int64_t seconds) {
        store->prepare("UPDATE access_tokens SET last_used_at = last_used_at - ?").bindAll(seconds).run();
    };
    age(30 * 60);  // last recorded half an hour ago
    CHECK_EQ(client.get("/api/lends", token).status, 200);  // used now
    // Also proves that the request before it was recorded. Had it not been, the half hour would
    // still count and the total would be 30 days and 20 minutes, past the limit.
    age(30 * 86400 - 10 * 60);  // 30 days less 10 minutes later
    CHECK_EQ(client.get("/api/lends", token).status, 200);
    // One minute over, counted from the use just made, so the session must now be refused.
    age(30 * 86400 + 60);  // past the idle time
    CHECK_EQ(client.get("/api/lends", token).status, 401);
}
