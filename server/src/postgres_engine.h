// The PostgreSQL engine: one store that several service instances share, for a
// library network. The service's statements are written once, in SQLite's
// dialect; this engine takes them as PostgreSQL needs them (postgresText).
#pragma once

#include "database.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct pg_conn;
struct pg_result;

namespace sb {

// A statement in SQLite's dialect as PostgreSQL takes it: parameters "?" and "?N"
// become "$N". String literals and quoted names are left as they are.
// `referenced`, when given, gets one entry per parameter up to the highest: whether
// the text names it.
std::string postgresText(std::string_view sql, std::vector<bool>* referenced = nullptr);

// How long the service waits for the database: to connect, and for any one
// statement (the server cancels it then; the service gives up on the
// connection a little later, should the server itself be stalled).
struct PostgresTimeouts {
    std::chrono::seconds connect{5};
    std::chrono::milliseconds statement{10000};
};

class PostgresConnection : public Connection {
public:
    // `address` is libpq's connection string or URL; the password comes from the
    // environment (PGPASSWORD) or ~/.pgpass. `commits`, when given, counts every
    // commit of a write transaction made through this connection. A database
    // that cannot be reached, or does not answer in time, throws StoreUnavailable.
    explicit PostgresConnection(
        const std::string& address, std::atomic<std::uint64_t>* commits = nullptr, PostgresTimeouts timeouts = {});
    ~PostgresConnection() override;

    Engine engine() const override { return Engine::Postgres; }
    const char* idsOf() const override
    {
        return "SELECT CAST(value AS BIGINT) FROM json_array_elements_text(CAST(? AS JSON)) AS ids(value)";
    }

    // Each text is prepared once on the server and reused across requests.
    Statement prepare(std::string_view sql) override;
    void execute(const char* sql) override;
    int changes() const override { return m_changes; }
    bool usable() const override;
    void startUse() override { m_doneInUse = 0; }
    // Writers queue behind one advisory lock held until their commit, as SQLite's
    // writers do behind its write lock: a check followed by a write (the last free
    // copy) cannot interleave with another writer, on this instance or any other.
    void beginWrite() override;
    // REPEATABLE READ: every query of the transaction sees the same snapshot.
    void beginRead() override;
    void commit() override;
    void rollback() override;

    // Sends with `send` (libpq's PQsend... call, true when sent) and waits for
    // the result within the statement time; gives a result that succeeded
    // (the caller clears it) or throws.
    pg_result* perform(const char* what, const std::function<bool(pg_conn*)>& send);

private:
    [[noreturn]] void fail(pg_result* result, const std::string& what);
    pg_conn* m_conn = nullptr;
    PostgresTimeouts m_timeouts;
    bool m_broken = false;  // lost or stalled: never used again
    int m_doneInUse = 0;  // statements that succeeded since the pool lent it out
    std::atomic<std::uint64_t>* m_commits;
    struct Prepared {
        std::string name;  // on the server
        int parameters = 0;
    };
    std::unordered_map<std::string, Prepared> m_prepared;  // by statement text
    int m_changes = 0;
    bool m_writing = false;
};

}  // namespace sb
