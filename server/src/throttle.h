// Counts events per key (an account's e-mail) in a sliding window and says when
// a key has used up its allowance. Kept in memory: a restart forgives everyone.
#pragma once

#include <algorithm>
#include <chrono>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>

namespace sb {

class Throttle {
public:
    using Clock = std::chrono::steady_clock;
    Throttle(std::size_t allowed, Clock::duration window)
        : m_allowed(allowed)
        , m_window(window)
    {
    }

    // Seconds until the key may try again; 0 when it may now.
    long long retryAfter(const std::string& key);
    void record(const std::string& key);
    void forget(const std::string& key);

private:
    void prune(std::deque<Clock::time_point>& events, Clock::time_point now) const;
    std::size_t m_allowed;
    Clock::duration m_window;
    std::mutex m_mutex;
    std::unordered_map<std::string, std::deque<Clock::time_point>> m_events;
};

}  // namespace sb

namespace sb {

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
    using Clock = std::chrono::steady_clock;

    struct Verdict {
        long long retryAfter = 0;  // seconds; 0 when the attempt may go ahead
        bool resetRequired = false;  // the account waits for a password reset
        // Should the attempt fail: the wait it starts, and whether it is the
        // one that makes the account wait for a reset (for the log).
        long long waitIfFailed = 0;
        bool resetIfFailed = false;
        bool countsOnAccount = false;  // for failed()
    };

    Verdict claim(const std::string& account, const std::string& client);
    // The claimed attempt failed: its waits start now, after the check.
    void failed(const std::string& account, const std::string& client, const Verdict& claimed);
    void succeeded(const std::string& account, const std::string& client);
    // After a password reset: the account starts afresh from every address.
    void forgetAccount(const std::string& account);

    static constexpr unsigned pairAllowance = 5;
    static constexpr unsigned clientAllowance = 20;
    static constexpr unsigned accountAllowance = 10;
    static constexpr unsigned accountShareOfOneClient = 3;
    static constexpr unsigned failuresBeforeReset = 100;
    static constexpr long long longestWaitSeconds = 15 * 60;

private:
    struct Record {
        unsigned failures = 0;
        Clock::time_point last;
    };
    struct AccountRecord {
        Record shared;  // failures counted over all addresses, each capped
        unsigned inARow = 0;  // every failure since the last success or reset
        Clock::time_point last;
        std::unordered_map<std::string, Record> byClient;
    };
    static long long wait(const Record& record, unsigned allowance, Clock::time_point now);
    void prune(Clock::time_point now);

    std::mutex m_mutex;
    std::unordered_map<std::string, AccountRecord> m_accounts;
    std::unordered_map<std::string, Record> m_clients;
};

}  // namespace sb
