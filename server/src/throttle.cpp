#include "throttle.h"

namespace sb {

void Throttle::prune(std::deque<Clock::time_point>& events, Clock::time_point now) const
{
    while (!events.empty() && now - events.front() >= m_window)
        events.pop_front();
}

long long Throttle::retryAfter(const std::string& key)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_events.find(key);
    if (it == m_events.end())
        return 0;
    const auto now = Clock::now();
    prune(it->second, now);
    if (it->second.empty()) {
        m_events.erase(it);
        return 0;
    }
    if (it->second.size() < m_allowed)
        return 0;
    const auto wait = it->second.front() + m_window - now;
    return std::chrono::ceil<std::chrono::seconds>(wait).count();
}

void Throttle::record(const std::string& key)
{
    std::lock_guard lock(m_mutex);
    const auto now = Clock::now();
    // Keys are whatever addresses strangers send: drop the stale ones before the
    // table can grow without bound.
    if (m_events.size() >= 10000) {
        for (auto it = m_events.begin(); it != m_events.end();) {
            prune(it->second, now);
            it = it->second.empty() ? m_events.erase(it) : std::next(it);
        }
    }
    auto& events = m_events[key];
    prune(events, now);
    events.push_back(now);
}

void Throttle::forget(const std::string& key)
{
    std::lock_guard lock(m_mutex);
    m_events.erase(key);
}

}  // namespace sb
