// Where the covers' bytes are kept: files in the data folder (a library on one
// machine), or a table of the PostgreSQL library, which every instance reaches, so
// that any instance serves any cover.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "database.h"

namespace sb {

class CoverStore {
public:
    CoverStore(std::filesystem::path folder, bool inDatabase)
        : m_folder(std::move(folder))
        , m_inDatabase(inDatabase)
    {
    }

    // Keeps the picture under a fresh name and gives the name. In the database it is
    // written inside the caller's transaction on `db` and goes if that is rolled back;
    // a file must be taken away again with remove() when the change is not kept.
    std::string put(Connection& db, std::string_view bytes, const std::string& extension) const;
    // Takes a kept picture away: a file at once, a row inside the caller's transaction.
    void remove(Connection& db, const std::string& name) const;
    // The picture's bytes, or nothing when no picture has that name.
    std::optional<std::string> read(Database& database, const std::string& name) const;
    // Whether a change's pictures go with its transaction (nothing to clean up).
    bool transactional() const { return m_inDatabase; }

private:
    std::filesystem::path m_folder;
    bool m_inDatabase;
};

}  // namespace sb
