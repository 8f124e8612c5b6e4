// Holds: readers queue for a title, first come, first served. A returned copy
// of a held title is set aside for the first waiting hold, which then waits
// on the hold shelf until its pickup day; only that reader can borrow it.
#pragma once

#include <optional>
#include <vector>

#include "api.h"
#include "policy.h"

namespace sb {

// Holds in their JSON form (with a waiting hold's place in the queue), in the order of the ids.
Json loadHolds(Connection& db, const std::vector<std::int64_t>& ids);

// Gives a copy that came back to the book's first waiting hold (ready until the
// pickup day) or puts it back on the shelf. Returns the hold it readied.
std::optional<std::int64_t> passCopyOn(Connection& db, std::int64_t copyId, const Policy& policy);

// The reader's hold of this title that is waiting or ready, if any.
std::optional<std::int64_t> activeHold(Connection& db, std::int64_t userId, std::int64_t bookId);
// Whether someone other than `userId` waits for the title.
bool othersWaitFor(Connection& db, std::int64_t bookId, std::int64_t userId);

// Ends a waiting or ready hold as `status` ("cancelled", "expired"); the copy a
// ready one set aside goes to the next hold. Returns the hold that copy readied.
std::optional<std::int64_t> endHold(
    Connection& db, std::int64_t holdId, const std::string& status, const Policy& policy);

}  // namespace sb
