#include "throttle.h"

namespace sb {

void Throttle::prune(std::deque<Clock::time_point>& events, Clock::time_point now) const {
  while (!events.empty() && now - events.front() >= window_) events.pop_front();
}

long long Throttle::retryAfter(const std::string& key) {
  std::lock_guard lock(mutex_);
  const auto it = events_.find(key);
  if (it == events_.end()) return 0;
  const auto now = Clock::now();
  prune(it->second, now);
  if (it->second.empty()) {
    events_.erase(it);
    return 0;
  }
  if (it->second.size() < allowed_) return 0;
  const auto wait = it->second.front() + window_ - now;
  return std::chrono::ceil<std::chrono::seconds>(wait).count();
}

void Throttle::record(const std::string& key) {
  std::lock_guard lock(mutex_);
  const auto now = Clock::now();
  // Keys are whatever addresses strangers send: drop the stale ones before the
  // table can grow without bound.
  if (events_.size() >= 10000) {
    for (auto it = events_.begin(); it != events_.end();) {
      prune(it->second, now);
      it = it->second.empty() ? events_.erase(it) : std::next(it);
    }
  }
  auto& events = events_[key];
  prune(events, now);
  events.push_back(now);
}

void Throttle::forget(const std::string& key) {
  std::lock_guard lock(mutex_);
  events_.erase(key);
}

}  // namespace sb
