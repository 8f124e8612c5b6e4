// `silverbrook-server admin`: makes an account an administrator from the
// service's own command line (creating it when there is none) and sets its
// password. The way back in when no administrator can sign in: the last one
// forgot the password, or the account is held back by failed sign-ins.
#pragma once

#include <iosfwd>

#include "options.h"
#include "server_state.h"

namespace sb {

// Returns the exit status: 0 done, 2 a wrong password or address (told on
// `err`), 1 a library that cannot be used (thrown, as at start-up).
int runAdminCommand(const Options& options, const DataFolder& folder, std::ostream& out, std::ostream& err);

}  // namespace sb
