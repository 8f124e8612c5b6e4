/*
 * Tracks waiting requests in a map ordered by an increasing mark, so those entered since a given
 * mark form one range starting at lower_bound. Handing out an Entry ties a row to that object's
 * lifetime: its destructor erases the row, and moving it passes the duty on.
 */
#include "core/service/requests_in_flight.h"

#include <utility>
#include <vector>

RequestsInFlight::Entry::Entry(std::shared_ptr<RequestsInFlight> tracker, Mark id)
    : m_tracker(std::move(tracker))
    , m_id(id)
{
}

RequestsInFlight::Entry::Entry(Entry&& other) noexcept
    : m_tracker(std::move(other.m_tracker))
    , m_id(std::exchange(other.m_id, 0))
{
}

RequestsInFlight::Entry& RequestsInFlight::Entry::operator=(Entry&& other) noexcept
{
    if (this != &other) {
        // The row held until now goes first; otherwise no Entry would be left to erase it.
        if (m_tracker)
            m_tracker->m_waiting.erase(m_id);
        m_tracker = std::move(other.m_tracker);
        m_id = std::exchange(other.m_id, 0);
    }
    return *this;
}

RequestsInFlight::Entry::~Entry()
{
    if (m_tracker)
        m_tracker->m_waiting.erase(m_id);
}

RequestsInFlight::Entry RequestsInFlight::enter(bool write, std::function<void()> cancel)
{
    // Marks start at 1, so a default Entry's 0 matches no row. If mark() gave 5, the next request
    // gets 5 and cancelSince(5) includes it.
    const Mark id = m_next++;
    m_waiting.emplace(id, Waiting{write, std::move(cancel)});
    return Entry(shared_from_this(), id);
}

int RequestsInFlight::cancelSince(Mark since)
{
    // Copied first: a request may leave the tracker while it is being stopped.
    std::vector<std::function<void()>> stopping;
    for (auto it = m_waiting.lower_bound(since); it != m_waiting.end(); ++it)
        stopping.push_back(it->second.cancel);
    for (const auto& cancel : stopping)
        cancel();
    return int(stopping.size());
}

bool RequestsInFlight::writeWaitingSince(Mark since) const
{
    for (auto it = m_waiting.lower_bound(since); it != m_waiting.end(); ++it)
        if (it->second.write)
            return true;
    return false;
}
