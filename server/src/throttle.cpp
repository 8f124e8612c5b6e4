/*
 * Limits how often something may be done, and slows down password guessing, with all counts kept
 * in the database so that instances sharing it share the limits. Throttle allows a number of
 * events per key within a sliding window. SignInGuard keeps failure records per account, per
 * client address and per pair of both, and the longest of their waits applies. A sign-in calls
 * claim first, which counts the attempt as a failure in advance; then failed restarts the waits,
 * or succeeded takes the count back.
 */
#include "throttle.h"

#include <algorithm>
#include <cstdint>

#include "database.h"

namespace sb {

const char* const throttleSchema = R"sql(
CREATE TABLE IF NOT EXISTS throttle_events (
  kind TEXT NOT NULL,
  subject TEXT NOT NULL,
  at_ms BIGINT NOT NULL
);
CREATE INDEX IF NOT EXISTS throttle_events_subject ON throttle_events(kind, subject, at_ms);
CREATE INDEX IF NOT EXISTS throttle_events_age ON throttle_events(kind, at_ms);
-- Failures per account and client address; per account over all addresses
-- (client ''); per address over all accounts (account '').
CREATE TABLE IF NOT EXISTS sign_in_records (
  account TEXT NOT NULL,
  client TEXT NOT NULL,
  failures BIGINT NOT NULL,
  last_ms BIGINT NOT NULL,
  in_a_row BIGINT NOT NULL,
  seen_ms BIGINT NOT NULL,
  PRIMARY KEY (account, client)
);
CREATE INDEX IF NOT EXISTS sign_in_records_seen ON sign_in_records(seen_ms);
)sql";

namespace {

// Wall-clock time, the one clock that instances on several machines share.
std::int64_t nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Rounds up, so that a wait with 1 ms left is reported as 1 second and not as 0, which would mean
// no wait.
long long secondsUp(std::int64_t ms)
{
    return ms <= 0 ? 0 : (ms + 999) / 1000;
}

}  // namespace

// Returns 0 and records the event when it is allowed, else the seconds until the oldest event
// leaves the window. A refused claim is not recorded, so trying again does not lengthen the wait.
long long Throttle::claim(Connection& db, const std::string& key) const
{
    const std::int64_t now = nowMs();
    const std::int64_t window = m_window.count();
    WriteTransaction tx(db);
    // Clears the whole kind, not just this key. What remains is younger than the window, so a
    // refusal below always has at least 1 ms left and never returns 0.
    db.prepare("DELETE FROM throttle_events WHERE kind = ? AND at_ms <= ?").bindAll(m_kind, now - window).run();
    std::int64_t events = 0;
    std::int64_t oldest = now;
    {
        auto st = db.prepare("SELECT COUNT(*), MIN(at_ms) FROM throttle_events WHERE kind = ? AND subject = ?");
        st.bindAll(m_kind, key);
        if (st.step() && !st.isNull(1)) {
            events = st.integer(0);
            oldest = st.integer(1);
        }
    }
    long long wait = 0;
    // With a window of 60 s and the oldest event 45.5 s ago, 14500 ms remain and the wait is 15 s.
    // Should nothing be allowed at all, oldest is still now and the wait is the full window.
    if (events >= static_cast<std::int64_t>(m_allowed))
        wait = secondsUp(std::min(window, oldest + window - now));  // a clock set back waits no longer than a window
    else
        db.prepare("INSERT INTO throttle_events (kind, subject, at_ms) VALUES (?, ?, ?)")
            .bindAll(m_kind, key, now)
            .run();
    tx.commit();
    return wait;
}

namespace {

constexpr std::int64_t forgottenAfterMs = 24LL * 60 * 60 * 1000;
// Keys are whatever strangers send. Records idle for a day go at once; should
// more than this many remain (many addresses guessing), records past their
// wait go too. Counted once in so many claims.
constexpr std::int64_t recordsKeptAtMost = 100000;
constexpr unsigned countRecordsEvery = 1024;

struct Record {
    bool stored = false;
    std::int64_t failures = 0;
    std::int64_t lastMs = 0;  // when its wait started
    std::int64_t inARow = 0;  // account records: every failure since the last success or reset
    std::int64_t seenMs = 0;  // the last attempt that touched it
};

Record load(Connection& db, const std::string& account, const std::string& client)
{
    auto st = db.prepare(
        "SELECT failures, last_ms, in_a_row, seen_ms FROM sign_in_records WHERE account = ? AND client = ?");
    st.bindAll(account, client);
    if (!st.step())
        return {};
    return {true, st.integer(0), st.integer(1), st.integer(2), st.integer(3)};
}

void store(Connection& db, const std::string& account, const std::string& client, const Record& record)
{
    db.prepare("INSERT INTO sign_in_records (account, client, failures, last_ms, in_a_row, seen_ms) "
               "VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT (account, client) DO UPDATE SET failures = excluded.failures, "
               "last_ms = excluded.last_ms, in_a_row = excluded.in_a_row, seen_ms = excluded.seen_ms")
        .bindAll(account, client, record.failures, record.lastMs, record.inARow, record.seenMs)
        .run();
}

// The delay is 1 s once the failures reach the allowance and doubles with each further one up to
// the longest wait. With an allowance of 5 and 8 failures it is 8 s; 2.5 s later 6 s are left. The
// test for 10 steps also keeps the shift from overflowing, and the outer min caps the wait if the
// clock was set back.
long long waitOf(const Record& record, unsigned allowance, std::int64_t now)
{
    if (record.failures < allowance || now - record.lastMs > forgottenAfterMs)
        return 0;
    const std::int64_t steps = record.failures - allowance;
    const long long delay
        = steps >= 10 ? SignInGuard::longestWaitSeconds : std::min(SignInGuard::longestWaitSeconds, 1LL << steps);
    return std::min(delay, secondsUp(record.lastMs + delay * 1000 - now));
}

}  // namespace

void SignInGuard::prune(Connection& db, std::int64_t now)
{
    db.prepare("DELETE FROM sign_in_records WHERE seen_ms < ?").bindAll(now - forgottenAfterMs).run();
    // Counting reads the whole table, so only one call in 1024 goes on to it.
    if (m_claims.fetch_add(1) % countRecordsEvery != 0)
        return;
    auto st = db.prepare("SELECT COUNT(*) FROM sign_in_records");
    // Accounts that have reached failuresBeforeReset are spared here, since dropping their record
    // would lift the need for a reset.
    if (st.step() && st.integer(0) >= recordsKeptAtMost)
        db.prepare("DELETE FROM sign_in_records WHERE seen_ms < ? AND in_a_row < ?")
            .bindAll(now - std::int64_t{longestWaitSeconds} * 1000, std::int64_t{failuresBeforeReset})
            .run();
}

SignInGuard::Verdict SignInGuard::claim(Connection& db, const std::string& account, const std::string& client)
{
    const std::int64_t now = nowMs();
    WriteTransaction tx(db);
    prune(db, now);
    Record owner = load(db, account, "");
    Record pair = load(db, account, client);
    Record from = load(db, "", client);
    // An account without a record has seenMs 0 and lands here too, so a pair record left behind
    // never outlasts that of its account.
    if (now - owner.seenMs > forgottenAfterMs)
        owner = pair = Record{};

    Verdict verdict;
    auto longestWait = [&] {
        return std::max({waitOf(pair, pairAllowance, now), waitOf(from, clientAllowance, now),
            waitOf(owner, accountAllowance, now)});
    };
    if (owner.inARow >= failuresBeforeReset) {
        verdict.resetRequired = true;
        verdict.retryAfter = longestWaitSeconds;
    } else {
        verdict.retryAfter = longestWait();
    }
    // A refused attempt is not counted and moves no wait; the commit only keeps what prune
    // deleted.
    if (verdict.resetRequired || verdict.retryAfter > 0) {
        tx.commit();
        return verdict;
    }

    // Counted now, taken back by succeeded().
    auto count = [now](Record& record) {
        if (now - record.lastMs > forgottenAfterMs)
            record.failures = 0;
        ++record.failures;
        record.lastMs = record.seenMs = now;
    };
    count(pair);
    count(from);
    // One address can raise the account's wait only by its first few failures: were the share 3,
    // its fourth would count on the pair and the address alone. inARow below still rises with each
    // attempt.
    if (pair.failures <= accountShareOfOneClient) {
        count(owner);
        verdict.countsOnAccount = true;
    }
    ++owner.inARow;
    owner.seenMs = now;
    store(db, account, client, pair);
    store(db, "", client, from);
    store(db, account, "", owner);

    // The lambda sees the records as just raised, so this is the wait that follows if the attempt
    // fails.
    verdict.waitIfFailed = longestWait();
    // Equality makes this true only for the attempt that reaches the limit; later ones are refused
    // above.
    verdict.resetIfFailed = owner.inARow == failuresBeforeReset;
    tx.commit();
    return verdict;
}

// Restarts the waits from the moment the failure is known, as checking the password took time
// since the claim. The counts stay as claim left them.
void SignInGuard::failed(Connection& db, const std::string& account, const std::string& client, const Verdict& claimed)
{
    const std::int64_t now = nowMs();
    WriteTransaction tx(db);
    if (!load(db, account, "").stored)
        return;  // a success or reset in between
    auto restart = [&](const std::string& of, const std::string& from) {
        db.prepare("UPDATE sign_in_records SET last_ms = ?, seen_ms = ? WHERE account = ? AND client = ?")
            .bindAll(now, now, of, from)
            .run();
    };
    restart(account, client);
    restart("", client);
    // Only a failure the account counted may move its wait: otherwise one
    // address could keep the owner waiting.
    if (claimed.countsOnAccount)
        db.prepare("UPDATE sign_in_records SET last_ms = ? WHERE account = ? AND client = ?")
            .bindAll(now, account, "")
            .run();
    tx.commit();
}

void SignInGuard::succeeded(Connection& db, const std::string& account, const std::string& client)
{
    forgetAccount(db, account);
    // Only this attempt's own count is taken back, so an address guessing at many accounts cannot
    // clear its record by signing in to one of them.
    db.prepare("UPDATE sign_in_records SET failures = failures - 1 WHERE account = ? AND client = ? AND failures > 0")
        .bindAll("", client)
        .run();
}

void SignInGuard::forgetAccount(Connection& db, const std::string& account)
{
    // Removes the account's own record and its pairs with every address; the address records have
    // an empty account and stay.
    db.prepare("DELETE FROM sign_in_records WHERE account = ?").bindAll(account).run();
}

}  // namespace sb
