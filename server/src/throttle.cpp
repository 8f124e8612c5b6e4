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

namespace sb {

namespace {
constexpr auto forgottenAfter = std::chrono::hours(24);
constexpr std::size_t pruneAbove = 20000;

template <typename Map> void dropIdle(Map& map, SignInGuard::Clock::time_point now, SignInGuard::Clock::duration idle)
{
    for (auto it = map.begin(); it != map.end();)
        it = now - it->second.last > idle ? map.erase(it) : std::next(it);
}
}  // namespace

long long SignInGuard::wait(const Record& record, unsigned allowance, Clock::time_point now)
{
    if (record.failures < allowance || now - record.last > forgottenAfter)
        return 0;
    const unsigned steps = record.failures - allowance;
    const long long delay = steps >= 10 ? longestWaitSeconds : std::min(longestWaitSeconds, 1LL << steps);
    const auto until = record.last + std::chrono::seconds(delay);
    return until > now ? std::chrono::ceil<std::chrono::seconds>(until - now).count() : 0;
}

void SignInGuard::prune(Clock::time_point now)
{
    // Keys are whatever strangers send: keep the tables bounded. Records past
    // their wait go first when a day's idle ones are not enough.
    if (m_accounts.size() + m_clients.size() < pruneAbove)
        return;
    for (auto& [name, account] : m_accounts)
        dropIdle(account.byClient, now, forgottenAfter);
    dropIdle(m_accounts, now, forgottenAfter);
    dropIdle(m_clients, now, forgottenAfter);
    if (m_accounts.size() + m_clients.size() >= pruneAbove) {
        const auto longest = std::chrono::seconds(longestWaitSeconds);
        for (auto it = m_accounts.begin(); it != m_accounts.end();)
            it = it->second.inARow < failuresBeforeReset && now - it->second.last > longest ? m_accounts.erase(it)
                                                                                            : std::next(it);
        dropIdle(m_clients, now, longest);
    }
}

SignInGuard::Verdict SignInGuard::claim(const std::string& account, const std::string& client)
{
    std::lock_guard lock(m_mutex);
    const auto now = Clock::now();
    prune(now);
    AccountRecord& owner = m_accounts[account];
    if (now - owner.last > forgottenAfter)
        owner = AccountRecord{};
    Record& pair = owner.byClient[client];
    Record& from = m_clients[client];

    Verdict verdict;
    if (owner.inARow >= failuresBeforeReset) {
        verdict.resetRequired = true;
        verdict.retryAfter = longestWaitSeconds;
        return verdict;
    }
    verdict.retryAfter = std::max(
        {wait(pair, pairAllowance, now), wait(from, clientAllowance, now), wait(owner.shared, accountAllowance, now)});
    if (verdict.retryAfter > 0)
        return verdict;

    // Counted now, taken back by succeeded().
    auto count = [now](Record& record) {
        if (now - record.last > forgottenAfter)
            record.failures = 0;
        ++record.failures;
        record.last = now;
    };
    count(pair);
    count(from);
    if (pair.failures <= accountShareOfOneClient) {
        count(owner.shared);
        verdict.countsOnAccount = true;
    }
    ++owner.inARow;
    owner.last = now;

    verdict.waitIfFailed = std::max(
        {wait(pair, pairAllowance, now), wait(from, clientAllowance, now), wait(owner.shared, accountAllowance, now)});
    verdict.resetIfFailed = owner.inARow == failuresBeforeReset;
    return verdict;
}

void SignInGuard::failed(const std::string& account, const std::string& client, const Verdict& claimed)
{
    std::lock_guard lock(m_mutex);
    const auto now = Clock::now();
    const auto owner = m_accounts.find(account);
    if (owner == m_accounts.end())
        return;  // a reset in between
    if (const auto pair = owner->second.byClient.find(client); pair != owner->second.byClient.end())
        pair->second.last = now;
    if (const auto from = m_clients.find(client); from != m_clients.end())
        from->second.last = now;
    // Only a failure the account counted may move its wait: otherwise one
    // address could keep the owner waiting.
    if (claimed.countsOnAccount)
        owner->second.shared.last = now;
}

void SignInGuard::succeeded(const std::string& account, const std::string& client)
{
    std::lock_guard lock(m_mutex);
    m_accounts.erase(account);
    if (const auto it = m_clients.find(client); it != m_clients.end() && it->second.failures > 0)
        --it->second.failures;
}

void SignInGuard::forgetAccount(const std::string& account)
{
    std::lock_guard lock(m_mutex);
    m_accounts.erase(account);
}

}  // namespace sb
