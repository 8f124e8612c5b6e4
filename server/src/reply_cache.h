// Finished reply bodies of popular reading requests (the pages of the whole
// catalogue), each kept with the version of the data it was built from and given
// out only while a request reads that same version (catalogueVersion() in
// book_routes.cpp). On SQLite the version is the service's count of commits that
// changed a catalogue table (catalogueTables in schema.h): such a write retires
// every entry at once, a sign-in or a lend none, and a change made to the database
// file by another program is not seen until the service's next catalogue change.
// On PostgreSQL it is the catalogue's change count, which triggers keep for every
// writer, so a change through any instance retires every instance's entries.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace sb {

class ReplyCache {
public:
    // Bodies larger than this are not kept, nor more than `maxEntries` of them
    // (then the cache starts empty again): at most 16 MiB.
    static constexpr std::size_t maxBodyBytes = 64 * 1024;
    static constexpr std::size_t maxEntries = 256;

    std::optional<std::string> find(const std::string& key, std::uint64_t commits) const;
    void store(const std::string& key, std::uint64_t commits, const std::string& body);

    // While the store cannot be reached, nothing can change the catalogue in it:
    // a body built from the newest version any request read is still right, as
    // long as this service has changed the catalogue in no way since that read.
    // `seen` records a version a request read and this service's count of
    // catalogue changes from before it (Database::catalogueChanges); `lastKnown`
    // gives such a body, with that count now.
    void seen(std::uint64_t version, std::uint64_t ownCommits);
    std::optional<std::string> lastKnown(const std::string& key, std::uint64_t ownCommitsNow) const;

private:
    struct Entry {
        std::uint64_t commits;
        std::string body;
    };
    mutable std::mutex m_mutex;
    std::unordered_map<std::string, Entry> m_entries;
    bool m_seenAny = false;
    std::uint64_t m_newestVersion = 0;
    std::uint64_t m_ownCommitsThen = 0;
};

}  // namespace sb
