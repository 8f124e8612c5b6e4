// The library's loan rules, kept in the library (one row) so that every
// instance lends by the same rules: loan period, limits, holds, notices and the
// days the library is shut.
#pragma once

#include <vector>

#include "api.h"
#include "library_calendar.h"

namespace sb {

struct Policy {
    int loanDays = 14;
    int maxRenewals = 2;
    int maxLoans = 10;
    int holdPickupDays = 7;
    int dueSoonDays = 2;
    std::vector<int> overdueNoticeDays{1, 7, 14};
    bool blockWhenOverdue = true;
    ClosedDays closed;

    Json toJson() const;
    // The due date of a lend that starts (or is renewed) on `from`.
    DayNumber dueFrom(DayNumber from) const { return closed.openFrom(from + loanDays); }
    // The last day a ready hold waits, counted from `from`.
    DayNumber pickupUntil(DayNumber from) const { return closed.openFrom(from + holdPickupDays); }
};

// The library's policy (the defaults when it was never changed).
Policy loadPolicy(Connection& db);
// Applies the fields present in `changes` to `policy`, checking each; throws
// ValidationFailed naming every bad field, leaving `policy` unchanged.
void applyPolicyChanges(Policy& policy, const Json& changes);
void savePolicy(Connection& db, const Policy& policy);

}  // namespace sb
