// The SQLite engine: the store in one file beside the service, for a library on one
// machine (the default).
#pragma once

#include "database.h"

#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace sb {

class SqliteConnection : public Connection {
public:
    // `catalogueChanges`, when given, counts every commit made through this
    // connection that changed a row of the catalogue (catalogueTables in schema.h).
    explicit SqliteConnection(
        const std::filesystem::path& file, std::atomic<std::uint64_t>* catalogueChanges = nullptr);
    ~SqliteConnection() override;

    Engine engine() const override { return Engine::Sqlite; }
    const char* idsOf() const override { return "SELECT value FROM json_each(?)"; }

    // Prepared statements are kept and reused across requests; one still in use (a
    // nested query with the same text) gets a fresh one instead.
    Statement prepare(std::string_view sql) override;
    void execute(const char* sql) override;
    int changes() const override;
    // BEGIN IMMEDIATE: the write lock is taken up front.
    void beginWrite() override;
    void beginRead() override;
    void commit() override;
    void rollback() override;

private:
    struct Cached {
        sqlite3_stmt* stmt = nullptr;
        bool busy = false;
    };
    static void onRowChange(void* self, int, const char*, const char* table, long long);
    static int onWalCommit(void* self, sqlite3* db, const char* schema, int pages);
    sqlite3* m_db = nullptr;
    std::atomic<std::uint64_t>* m_catalogueChanges = nullptr;
    bool m_catalogueTouched = false;  // by the transaction under way
    std::unordered_map<std::string, std::unique_ptr<Cached>> m_cache;
};

}  // namespace sb
