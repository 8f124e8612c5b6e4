// Limits on attempts at guessing a secret. Their records are kept in the store,
// so every instance of the service on one library counts the same attempts and a
// restart forgives no one; each decision is taken inside a write transaction, so
// parallel attempts, on one instance or many, are counted one after the other.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>

namespace sb {

class Connection;

// The tables the records live in, the same text for every engine.
extern const char* const throttleSchema;

// Counts events per key (an account's e-mail) in a sliding window and says when a
// key has used up its allowance.
class Throttle {
public:
    Throttle(std::string kind, std::size_t allowed, std::chrono::milliseconds window)
        : m_kind(std::move(kind))
        , m_allowed(allowed)
        , m_window(window)
    {
    }

    // Seconds until the key may act again; 0 when it may now, and then the act
    // is counted.
    long long claim(Connection& db, const std::string& key) const;

private:
    std::string m_kind;  // which throttle, as the records name it
    std::size_t m_allowed;
    std::chrono::milliseconds m_window;
};

// Rising delays after failed sign-ins, so that guessing is slowed to a crawl
// while the account's owner, signing in from elsewhere, is not held back:
//  - per account and client address: 5 attempts, then 1 s, 2 s, 4 s ... up to 15 min
//    between attempts;
//  - per client address, over all accounts: 20 attempts, then the same rise;
//  - per account, over all addresses, where each address counts for at most
//    3 failures: 10, then the same rise. One address cannot slow the owner.
//  - after 100 failures in a row on an account, from anywhere, password
//    sign-in for it waits for a password reset (by the e-mailed code).
// An attempt is counted as a failure when it is claimed, before the password
// is checked, so parallel attempts cannot get more guesses than allowed; a
// success takes it back. A record unused for a day is forgotten.
class SignInGuard {
public:
    struct Verdict {
        long long retryAfter = 0;  // seconds; 0 when the attempt may go ahead
        bool resetRequired = false;  // the account waits for a password reset
        // Should the attempt fail: the wait it starts, and whether it is the
        // one that makes the account wait for a reset (for the log).
        long long waitIfFailed = 0;
        bool resetIfFailed = false;
        bool countsOnAccount = false;  // for failed()
    };

    // Each in a write transaction of its own.
    Verdict claim(Connection& db, const std::string& account, const std::string& client);
    // The claimed attempt failed: its waits start now, after the check.
    void failed(Connection& db, const std::string& account, const std::string& client, const Verdict& claimed);

    // These two inside the caller's write transaction, with the write they belong to.
    void succeeded(Connection& db, const std::string& account, const std::string& client);
    // After a password reset: the account starts afresh from every address.
    void forgetAccount(Connection& db, const std::string& account);

    static constexpr unsigned pairAllowance = 5;
    static constexpr unsigned clientAllowance = 20;
    static constexpr unsigned accountAllowance = 10;
    static constexpr unsigned accountShareOfOneClient = 3;
    static constexpr unsigned failuresBeforeReset = 100;
    static constexpr long long longestWaitSeconds = 15 * 60;

private:
    void prune(Connection& db, std::int64_t now);
    std::atomic<unsigned> m_claims{0};
};

}  // namespace sb
