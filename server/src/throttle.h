// Counts events per key (an account's e-mail) in a sliding window and says when
// a key has used up its allowance. Kept in memory: a restart forgives everyone.
#pragma once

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
