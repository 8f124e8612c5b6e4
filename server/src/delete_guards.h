// Deletes and role changes that would lose something nobody asked to lose: a
// book or an account with lends still out (the lends would go with it), the
// library's last administrator (nobody could administer it afterwards), or the
// caller's own account. Each check runs inside the change's own write
// transaction, so nothing can slip in between the check and the change. A
// refusal is a 409 with a message the desk shows as it stands.
#pragma once

#include <cstdint>

namespace sb {

class Connection;

void refuseBookDeleteWhileLent(Connection& db, std::int64_t bookId);
void refuseUserDeleteWhileLent(Connection& db, std::int64_t userId);
// `callerId` is the administrator asking.
void refuseUserDelete(Connection& db, std::int64_t userId, std::int64_t callerId);
// Before giving the user `newRoleId`: refused when that takes the last
// administrator's role away.
void refuseLastAdminDemotion(Connection& db, std::int64_t userId, std::int64_t newRoleId);

}  // namespace sb
