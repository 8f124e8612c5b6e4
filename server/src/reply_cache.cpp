/*
 * Keeps reply bodies in a map that one mutex guards, along with the newest data version a request
 * has seen; a body is handed out as a copy, and only if its version matches.
 */
#include "reply_cache.h"

namespace sb {

std::optional<std::string> ReplyCache::find(const std::string& key, std::uint64_t commits) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_entries.find(key);
    if (it == m_entries.end() || it->second.commits != commits)
        return std::nullopt;
    return it->second.body;
}

void ReplyCache::store(const std::string& key, std::uint64_t commits, const std::string& body)
{
    if (body.size() > maxBodyBytes)
        return;
    std::lock_guard lock(m_mutex);
    // Replacing a key does not grow the map, so a full cache is emptied only for a new one.
    if (m_entries.size() >= maxEntries && !m_entries.contains(key))
        m_entries.clear();
    m_entries.insert_or_assign(key, Entry{commits, body});
}

void ReplyCache::seen(std::uint64_t version, std::uint64_t ownCommits)
{
    std::lock_guard lock(m_mutex);
    // After version 5 with count 2, version 4 is ignored whatever its count, and 5 is taken again
    // only with a count above 2.
    if (m_seenAny && (version < m_newestVersion || (version == m_newestVersion && ownCommits <= m_ownCommitsThen)))
        return;
    m_seenAny = true;
    m_newestVersion = version;
    m_ownCommitsThen = ownCommits;
}

std::optional<std::string> ReplyCache::lastKnown(const std::string& key, std::uint64_t ownCommitsNow) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_entries.find(key);
    if (!m_seenAny || ownCommitsNow != m_ownCommitsThen || it == m_entries.end()
        || it->second.commits != m_newestVersion)
        return std::nullopt;
    return it->second.body;
}

}  // namespace sb
