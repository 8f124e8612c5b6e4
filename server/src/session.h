// Bearer tokens. The client holds the token; the database holds only its
// SHA-256 digest, so a copy of the database cannot be used to sign in.
#pragma once

#include <optional>
#include <string>

#include "api.h"

namespace sb {

std::string issueToken(Connection& db, std::int64_t userId);
std::optional<CurrentUser> userForToken(Connection& db, const std::string& token);
void revokeToken(Connection& db, const std::string& token);
void revokeAllTokens(Connection& db, std::int64_t userId);

// The token of an "Authorization: Bearer ..." header, or empty.
std::string bearerToken(const HttpRequest& req);

}  // namespace sb
