#include "session.h"

#include "crypto.h"
#include "date_text.h"

namespace sb {

std::string issueToken(Connection& db, std::int64_t userId)
{
    const std::string token = randomToken();
    db.prepare("INSERT INTO access_tokens (token_hash, user_id, created_at) VALUES (?, ?, ?)")
        .bindAll(sha256Hex(token), userId, nowText())
        .run();
    return token;
}

std::optional<CurrentUser> userForToken(Connection& db, const std::string& token)
{
    if (token.empty())
        return std::nullopt;
    auto st = db.prepare("SELECT u.id, r.name FROM access_tokens t JOIN users u ON u.id = t.user_id "
                         "JOIN roles r ON r.id = u.role_id WHERE t.token_hash = ?");
    st.bindAll(sha256Hex(token));
    if (!st.step())
        return std::nullopt;
    return CurrentUser{st.integer(0), st.text(1)};
}

void revokeToken(Connection& db, const std::string& token)
{
    db.prepare("DELETE FROM access_tokens WHERE token_hash = ?").bindAll(sha256Hex(token)).run();
}

void revokeAllTokens(Connection& db, std::int64_t userId)
{
    db.prepare("DELETE FROM access_tokens WHERE user_id = ?").bindAll(userId).run();
}

std::string bearerToken(const HttpRequest& req)
{
    const std::string header = req.header("Authorization");
    constexpr std::string_view prefix = "Bearer ";
    if (header.size() <= prefix.size() || header.compare(0, prefix.size(), prefix) != 0)
        return {};
    return header.substr(prefix.size());
}

}  // namespace sb
