#include "session.h"

#include "crypto.h"
#include "date_text.h"

namespace sb {

namespace {
std::int64_t unixNow()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}
}  // namespace

std::string issueToken(Connection& db, std::int64_t userId, std::chrono::seconds idle)
{
    const std::int64_t now = unixNow();
    // Uses <= where userForToken() asks for >, so a token is either still valid or cleared away
    // here, with no gap between the two.
    db.prepare("DELETE FROM access_tokens WHERE last_used_at <= ?").bindAll(now - idle.count()).run();
    // The plain token exists only in this return value; it cannot be recovered from the stored
    // digest.
    const std::string token = randomToken();
    db.prepare("INSERT INTO access_tokens (token_hash, user_id, created_at, last_used_at) VALUES (?, ?, ?, ?)")
        .bindAll(sha256Hex(token), userId, nowText(), now)
        .run();
    return token;
}

std::optional<TokenOwner> userForToken(Connection& db, const std::string& token, std::chrono::seconds idle)
{
    if (token.empty())
        return std::nullopt;
    const std::int64_t now = unixNow();
    auto st = db.prepare("SELECT u.id, r.name, t.last_used_at FROM access_tokens t JOIN users u ON u.id = t.user_id "
                         "JOIN roles r ON r.id = u.role_id WHERE t.token_hash = ? AND t.last_used_at > ?");
    st.bindAll(sha256Hex(token), now - idle.count());
    if (!st.step())
        return std::nullopt;
    // Writing the time of every request would make each reader a writer; a
    // use is recorded once the record is older than a hundredth of the period,
    // and at most a minute: a session may end that much before the idle time
    // after its last use, never later.
    const std::int64_t grain = std::min<std::int64_t>(idle.count() / 100, 60);
    return TokenOwner{CurrentUser{st.integer(0), st.text(1)}, now - st.integer(2) > grain};
}

// A token revoked in the meantime matches no row, so it is not brought back.
void touchToken(Connection& db, const std::string& token)
{
    db.prepare("UPDATE access_tokens SET last_used_at = ? WHERE token_hash = ?")
        .bindAll(unixNow(), sha256Hex(token))
        .run();
}

void revokeToken(Connection& db, const std::string& token)
{
    db.prepare("DELETE FROM access_tokens WHERE token_hash = ?").bindAll(sha256Hex(token)).run();
}

void revokeAllTokens(Connection& db, std::int64_t userId)
{
    db.prepare("DELETE FROM access_tokens WHERE user_id = ?").bindAll(userId).run();
}

// The prefix must match exactly, including case. A missing header, another scheme or "Bearer "
// with nothing after it gives an empty string, which userForToken() turns down without a query.
std::string bearerToken(const HttpRequest& req)
{
    const std::string header = req.header("Authorization");
    constexpr std::string_view prefix = "Bearer ";
    if (header.size() <= prefix.size() || header.compare(0, prefix.size(), prefix) != 0)
        return {};
    return header.substr(prefix.size());
}

}  // namespace sb
