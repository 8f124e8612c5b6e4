// Sign-in, registration, sign-out and the password reset by e-mailed code.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "crypto.h"
#include "date_text.h"
#include "outbox.h"
#include "records.h"
#include "routes.h"
#include "schema.h"
#include "server_state.h"
#include "session.h"
#include "validation.h"

namespace sb {

namespace {

constexpr int resetCodeMinutes = 10;
constexpr int resetCodeAttempts = 5;

std::string lowerCase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
        [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
    return text;
}

std::int64_t unixNow()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Addresses of one IPv6 network (/64) usually belong to one party: they are
// throttled as one.
std::string clientKey(const std::string& address)
{
    in6_addr v6{};
    if (address.find(':') == std::string::npos || ::inet_pton(AF_INET6, address.c_str(), &v6) != 1)
        return address;
    std::fill(v6.s6_addr + 8, v6.s6_addr + 16, 0);
    char text[INET6_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET6, &v6, text, sizeof text);
    return std::string(text) + "/64";
}

// An address as sent, fit for one line of the log.
std::string printable(const std::string& text)
{
    std::string out;
    for (const char c : text.substr(0, 120))
        out += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? '?' : c;
    return out;
}

struct Account {
    std::int64_t id;
    std::string passwordHash;
};

std::optional<Account> accountByEmail(Connection& db, const std::string& email)
{
    auto st = db.prepare("SELECT id, password_hash FROM users WHERE email = ?");
    st.bindAll(email);
    if (!st.step())
        return std::nullopt;
    return Account{st.integer(0), st.text(1)};
}

// The password exactly as sent (not trimmed): present and a string.
std::optional<std::string> rawSecret(Validator& check, const Json& body, const std::string& field)
{
    const auto it = body.find(field);
    if (it == body.end() || !it->is_string() || it->get<std::string>().empty()) {
        check.fail(field, "The " + field + " field is required.");
        return std::nullopt;
    }
    return it->get<std::string>();
}

// The code as six digits. The client sends it as a JSON number, so a code
// with leading zeros ("012345") arrives as 12345 and is padded back.
std::optional<std::string> resetCode(Validator& check, const Json& body)
{
    const auto it = body.find("otp");
    std::string digits;
    if (it != body.end() && it->is_number_integer() && *it >= 0 && *it <= 999999) {
        digits = std::to_string(it->get<std::int64_t>());
    } else if (it != body.end() && it->is_string()) {
        digits = trim(it->get<std::string>());
        if (digits.empty() || digits.size() > 6 || !std::all_of(digits.begin(), digits.end(), ::isdigit))
            digits.clear();
    }
    if (it == body.end() || it->is_null()) {
        check.fail("otp", "The otp field is required.");
        return std::nullopt;
    }
    if (digits.empty()) {
        check.fail("otp", "The otp must be a 6-digit code.");
        return std::nullopt;
    }
    return std::string(6 - digits.size(), '0') + digits;
}

void login(RequestContext& ctx)
{
    const Json body = ctx.jsonBody();
    Validator check(body);
    const auto email = check.text("email", true);
    const auto password = rawSecret(check, body, "password");
    check.throwIfAny();

    const std::string key = lowerCase(*email);
    const std::string client = clientKey(ctx.req.clientAddress);
    const auto verdict = ctx.state.signIns.claim(ctx.db, key, client);
    if (verdict.resetRequired)
        throw ApiError(429,
            "Too many failed sign-ins for this account. Reset the password with a code sent by e-mail to sign in "
            "again.",
            verdict.retryAfter);
    if (verdict.retryAfter > 0)
        throw ApiError(
            429, "Too many failed sign-ins. Try again in " + secondsText(verdict.retryAfter) + ".", verdict.retryAfter);
    const auto account = accountByEmail(ctx.db, *email);
    bool ok = false;
    if (account) {
        ok = ctx.state.hashing.verify(account->passwordHash, *password);
    } else {
        ctx.state.hashing.spendVerificationEffort(*password);
    }
    if (!ok) {
        ctx.state.signIns.failed(ctx.db, key, client, verdict);
        std::string line = "silverbrook-server: failed sign-in for " + printable(key) + " from " + client;
        if (verdict.resetIfFailed)
            line += "; password sign-in for the account now waits for a password reset";
        else if (verdict.waitIfFailed > 0)
            line += "; further attempts held back " + std::to_string(verdict.waitIfFailed) + " s";
        std::fprintf(stderr, "%s\n", line.c_str());
        throw ApiError(401, "These credentials do not match our records.");
    }
    // The password was checked outside any lock (it is slow on purpose); the
    // account must still be the same when the token is written, or a delete
    // or password change in between would be overtaken.
    WriteTransaction tx(ctx.db);
    const auto current = accountByEmail(ctx.db, *email);
    if (!current || current->id != account->id || current->passwordHash != account->passwordHash)
        throw ApiError(401, "These credentials do not match our records.");
    ctx.state.signIns.succeeded(ctx.db, key, client);
    const std::string token = issueToken(ctx.db, account->id, ctx.state.sessionIdle);
    Json data;
    data["user"] = orNotFound(loadUser(ctx.db, account->id));
    data["token"] = token;
    tx.commit();
    sendData(ctx.res, 200, std::move(data));
}

void registerReader(RequestContext& ctx)
{
    const Json body = ctx.jsonBody();
    Validator check(body);
    const auto name = check.text("name", true);
    const auto email = check.email("email");
    if (email && accountByEmail(ctx.db, *email))
        check.fail("email", "The email has already been taken.");
    const auto address = check.text("address", false, 1000, TextLines::Many);
    const auto password = check.password("password", true);
    check.throwIfAny();

    // Whatever the body says about role, id or time stamps, a registration makes a reader.
    const std::string hash = ctx.state.hashing.hash(*password);
    WriteTransaction tx(ctx.db);
    if (accountByEmail(ctx.db, *email)) {
        Validator late(body);
        late.fail("email", "The email has already been taken.");
        late.throwIfAny();
    }
    const std::string now = nowText();
    const auto id = ctx.db
                        .prepare("INSERT INTO users (name, email, address, password_hash, role_id, created_at, "
                                 "updated_at) VALUES (?, ?, ?, ?, ?, ?, ?) RETURNING id")
                        .bindAll(*name, *email, address, hash, readerRoleId, now, now)
                        .insertedId();
    Json reply;
    reply["meta"] = Json{{"message", "Registration successful."}};
    reply["data"] = orNotFound(loadUser(ctx.db, id));
    tx.commit();
    sendJson(ctx.res, 201, reply);
}

void logout(RequestContext& ctx)
{
    revokeToken(ctx.db, bearerToken(ctx.req));
    sendMessage(ctx.res, 200, "Signed out.");
}

void sendResetCode(RequestContext& ctx)
{
    const Json body = ctx.jsonBody();
    Validator check(body);
    const auto email = check.email("email");
    check.throwIfAny();

    // With the disk (nearly) full the code could not be kept or mailed: say so
    // for every address alike, so that the reply never tells whether an
    // account exists.
    if (struct statvfs disk{}; ::statvfs(ctx.state.data.root.c_str(), &disk) == 0
        && static_cast<unsigned long long>(disk.f_bavail) * disk.f_frsize < 256 * 1024)
        throw StorageFull("no room left in " + ctx.state.data.root.string());
    // Throttled by the address asked for, known or not, so that the reply
    // never tells whether an account exists.
    const std::string key = lowerCase(*email);
    if (const auto wait = ctx.state.resetRequests.claim(ctx.db, key); wait > 0)
        throw ApiError(429, "Too many reset code requests. Try again in " + secondsText(wait) + ".");

    const std::string code = randomDigits(6);
    const std::string codeHash = ctx.state.hashing.hash(code);  // spent for unknown addresses too: equal timing
    if (const auto account = accountByEmail(ctx.db, *email)) {
        WriteTransaction tx(ctx.db);
        ctx.db
            .prepare("INSERT INTO reset_codes (user_id, code_hash, expires_at, attempts_left) VALUES (?, ?, ?, ?) "
                     "ON CONFLICT (user_id) DO UPDATE SET code_hash = excluded.code_hash, "
                     "expires_at = excluded.expires_at, attempts_left = excluded.attempts_left")
            .bindAll(account->id, codeHash, unixNow() + resetCodeMinutes * 60, resetCodeAttempts)
            .run();
        tx.commit();
        // The desk's password-reset screen calls the code "OTP": the mail says both.
        writeMail(ctx.state.data.outbox(), *email, "Your Silverbrook Library reset code (OTP)",
            "Your password reset code is " + code + " (the OTP the desk asks for).\r\nIt is valid for "
                + std::to_string(resetCodeMinutes)
                + " minutes and can be used once.\r\nIf you did not ask for it, ignore this message.\r\n");
    }
    sendMessage(ctx.res, 200, "If the address belongs to an account, a reset code has been sent to it.");
}

void resetPassword(RequestContext& ctx)
{
    const Json body = ctx.jsonBody();
    Validator check(body);
    const auto email = check.email("email");
    const auto code = resetCode(check, body);
    const auto password = check.password("password", true);
    check.throwIfAny();

    auto refuse = [] { throw ValidationFailed(Json{{"otp", Json::array({"The code is invalid or has expired."})}}); };
    const auto account = accountByEmail(ctx.db, *email);
    if (!account) {
        ctx.state.hashing.spendVerificationEffort(*code);
        refuse();
    }
    // Claim one attempt before checking, so that parallel guesses cannot
    // exceed the allowance.
    std::string codeHash;
    {
        WriteTransaction tx(ctx.db);
        ctx.db.prepare("DELETE FROM reset_codes WHERE user_id = ? AND (expires_at <= ? OR attempts_left <= 0)")
            .bindAll(account->id, unixNow())
            .run();
        ctx.db.prepare("UPDATE reset_codes SET attempts_left = attempts_left - 1 WHERE user_id = ?")
            .bindAll(account->id)
            .run();
        if (ctx.db.changes() == 1) {
            auto st = ctx.db.prepare("SELECT code_hash FROM reset_codes WHERE user_id = ?");
            st.bindAll(account->id);
            if (st.step())
                codeHash = st.text(0);
        }
        tx.commit();
    }
    if (codeHash.empty()) {
        ctx.state.hashing.spendVerificationEffort(*code);
        refuse();
    }
    if (!ctx.state.hashing.verify(codeHash, *code))
        refuse();

    const std::string newHash = ctx.state.hashing.hash(*password);
    WriteTransaction tx(ctx.db);
    // Single use: only the request that removes the code may use it.
    ctx.db.prepare("DELETE FROM reset_codes WHERE user_id = ? AND code_hash = ?").bindAll(account->id, codeHash).run();
    if (ctx.db.changes() != 1)
        refuse();
    ctx.db.prepare("UPDATE users SET password_hash = ?, updated_at = ? WHERE id = ?")
        .bindAll(newHash, nowText(), account->id)
        .run();
    // Whoever knew the old password is signed out everywhere.
    revokeAllTokens(ctx.db, account->id);
    ctx.state.signIns.forgetAccount(ctx.db, lowerCase(*email));
    tx.commit();
    sendMessage(ctx.res, 200, "Your password has been reset.");
}

}  // namespace

void addAuthRoutes(Router& router)
{
    // Each of these but the sign-out hashes a password or code.
    router.post("/api/auth/login", Access::Public, login, RunsOn::Workers);
    router.post("/api/auth/register", Access::Public, registerReader, RunsOn::Workers);
    router.post("/api/auth/logout", Access::Reader, logout);
    router.post("/api/auth/forgot-password/send-otp", Access::Public, sendResetCode, RunsOn::Workers);
    router.post("/api/auth/forgot-password/reset", Access::Public, resetPassword, RunsOn::Workers);
}

}  // namespace sb
