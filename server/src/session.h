// Bearer tokens. The client holds the token; the database holds only its
// SHA-256 digest, so a copy of the database cannot be used to sign in.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "api.h"

namespace sb {

// A session ends when it has not been used for `idle`; issuing a token also
// clears the ended ones away.
std::string issueToken(Connection& db, std::int64_t userId, std::chrono::seconds idle);
struct TokenOwner {
    CurrentUser user;
    bool touchDue = false;  // its last use is on record too coarsely: call touchToken
};
std::optional<TokenOwner> userForToken(Connection& db, const std::string& token, std::chrono::seconds idle);
// Records a use of the token now. A write: call it outside any read transaction.
void touchToken(Connection& db, const std::string& token);
void revokeToken(Connection& db, const std::string& token);
void revokeAllTokens(Connection& db, std::int64_t userId);

// The token of an "Authorization: Bearer ..." header, or empty.
std::string bearerToken(const HttpRequest& req);

}  // namespace sb
