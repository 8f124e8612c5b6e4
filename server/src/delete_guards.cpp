/*
 * Counts the rows that stand against a delete or a role change and throws ApiError when there are
 * some; returning normally means the change may go on. The checks only read, so the caller makes
 * the change itself, on the same connection. Lends count as open while their returned column is 0.
 */
#include "delete_guards.h"

#include <string>

#include "api.h"
#include "database.h"

namespace sb {

namespace {

// `sql` must be a COUNT(*) query with a single placeholder. Such a query yields one row even when
// nothing matches, so column 0 can be read after one step.
std::int64_t countOf(Connection& db, const char* sql, std::int64_t id)
{
    auto st = db.prepare(sql);
    st.bindAll(id);
    st.step();
    return st.integer(0);
}

std::string lendsNotReturned(std::int64_t count)
{
    return std::to_string(count) + (count == 1 ? " lend" : " lends") + " not returned";
}

bool isAdministrator(Connection& db, std::int64_t userId)
{
    return countOf(db,
               "SELECT COUNT(*) FROM users u JOIN roles r ON r.id = u.role_id WHERE u.id = ? AND r.name = 'admin'",
               userId)
        > 0;
}

// Administrators other than this user.
std::int64_t otherAdministrators(Connection& db, std::int64_t userId)
{
    return countOf(db,
        "SELECT COUNT(*) FROM users u JOIN roles r ON r.id = u.role_id WHERE u.id <> ? AND r.name = 'admin'", userId);
}

}  // namespace

void refuseBookDeleteWhileLent(Connection& db, std::int64_t bookId)
{
    if (const auto open = countOf(db, "SELECT COUNT(*) FROM lends WHERE book_id = ? AND returned = 0", bookId);
        open > 0)
        throw ApiError(409, "This book is lent out (" + lendsNotReturned(open) + ") and cannot be deleted.");
}

void refuseUserDeleteWhileLent(Connection& db, std::int64_t userId)
{
    if (const auto open = countOf(db, "SELECT COUNT(*) FROM lends WHERE user_id = ? AND returned = 0", userId);
        open > 0)
        throw ApiError(409, "This user has borrowed books (" + lendsNotReturned(open) + ") and cannot be deleted.");
}

void refuseUserDelete(Connection& db, std::int64_t userId, std::int64_t callerId)
{
    // The checks run in this order and the first that applies gives the message, so a caller who
    // is also the last administrator is told about the own account.
    if (userId == callerId)
        throw ApiError(409, "You cannot delete your own account.");
    // Both halves are needed: with no other administrator, an ordinary reader can still be
    // deleted.
    if (isAdministrator(db, userId) && otherAdministrators(db, userId) == 0)
        throw ApiError(409, "This is the library's last administrator and cannot be deleted.");
    refuseUserDeleteWhileLent(db, userId);
}

void refuseLastAdminDemotion(Connection& db, std::int64_t userId, std::int64_t newRoleId)
{
    // Giving the last administrator the admin role again passes. An id that matches no role counts
    // as losing the role.
    const bool staysAdmin = countOf(db, "SELECT COUNT(*) FROM roles WHERE id = ? AND name = 'admin'", newRoleId) > 0;
    if (!staysAdmin && isAdministrator(db, userId) && otherAdministrators(db, userId) == 0)
        throw ApiError(409,
            "This is the library's last administrator: make another user an administrator before changing this "
            "role.");
}

}  // namespace sb
