// The rules of lending a copy, returning it and renewing a lend, shared by the
// desk, the reader's own borrowing and renewing, and the administration's lend
// records. Each runs inside the caller's write transaction.
#pragma once

#include <optional>
#include <string>

#include "api.h"
#include "copy_store.h"
#include "policy.h"

namespace sb {

struct Patron {
    std::int64_t id = 0;
    std::string name;
};
// The patron a desk names by card number, e-mail address or id, in that order.
std::optional<Patron> findPatron(Connection& db, const Json& value);
std::optional<Patron> patronById(Connection& db, std::int64_t id);

// Why the patron may not borrow now (a full allowance, a late lend when the
// policy blocks), or nullopt.
std::optional<std::string> borrowRefusal(Connection& db, const Patron& patron, const Policy& policy);
// Why this copy cannot be lent to this user now, or nullopt.
std::optional<std::string> copyRefusal(const CopyState& copy, std::int64_t userId);

// Lends the copy: a ready hold of this user that set it aside is fulfilled.
// `start` and `finish` are the lend's stored texts. Returns the lend's id.
std::int64_t lendCopy(
    Connection& db, std::int64_t userId, const CopyState& copy, const std::string& start, const std::string& finish);
// The copy a new lend of this book by this user takes: the one their ready hold
// set aside, else a free one.
std::optional<std::int64_t> copyForLend(Connection& db, std::int64_t userId, std::int64_t bookId);
// The stored text of a due date.
std::string dueText(DayNumber day);

struct Returned {
    std::int64_t lateDays = 0;
    std::optional<std::int64_t> readiedHold;  // the hold the copy was set aside for
};
// Marks the open lend returned and passes its copy on to the next hold, if any.
Returned returnLend(Connection& db, std::int64_t lendId, const Policy& policy);

// Why the lend cannot be renewed now, or nullopt.
std::optional<std::string> renewRefusal(Connection& db, std::int64_t lendId, const Policy& policy);
// Moves the due date to the loan period from today or from the old due date,
// whichever is later, and counts the renewal.
void renewLend(Connection& db, std::int64_t lendId, const Policy& policy);

}  // namespace sb
