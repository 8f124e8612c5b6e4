/*
 * Keeps reply bodies in a map behind one mutex and hands out a copy only when the stored version
 * equals the caller's.
 */
#include "reply_cache.h"

namespace sb {

std::optional<std::string> ReplyCache::find(const std::string& key, std::uint64_t commits) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_entries.find(key);
    // An outdated entry stays in place until it is replaced or the map is cleared.
    if (it == m_entries.end() || it->second.commits != commits)
        return std::nullopt;
    return it->second.body;
}

void ReplyCache::store(const std::string& key, std::uint64_t commits, const std::string& body)
{
    if (body.size() > maxBodyBytes)
        return;
    std::lock_guard lock(m_mutex);
    // Replacing a key that is already held does not add an entry, so a full cache is not emptied
    // for it.
    if (m_entries.size() >= maxEntries && !m_entries.contains(key))
        m_entries.clear();
    m_entries.insert_or_assign(key, Entry{commits, body});
}

}  // namespace sb
