// Demo data: books across categories with authors, publishers and covers, and
// an administrator and a reader account. Runs only on an empty database.
#pragma once

#include <iosfwd>

#include "server_state.h"

namespace sb {

// Returns false (and changes nothing) when the database already holds data.
// Generated passwords are written to `out` once.
bool seedDemo(ServerState& state, std::ostream& out);

}  // namespace sb
