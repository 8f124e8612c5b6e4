// SQLite access: a pool of connections (one per busy worker thread), cached
// prepared statements and write transactions. Every value reaches SQL through
// a bound parameter; no statement text is ever built from outside input.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace sb {

struct DatabaseError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// A write that found no room on the disk (the database's or the data folder's).
struct StorageFull : DatabaseError {
    using DatabaseError::DatabaseError;
};
// Whether the last failed system call ran out of room (ENOSPC, EDQUOT).
bool outOfRoom();

class Statement {
public:
    Statement(sqlite3_stmt* stmt, bool* busyFlag);
    Statement(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    Statement& bind(int index, std::int64_t value);
    Statement& bind(int index, int value) { return bind(index, std::int64_t{value}); }
    Statement& bind(int index, bool value) { return bind(index, std::int64_t{value ? 1 : 0}); }
    Statement& bind(int index, std::string_view value);
    Statement& bind(int index, const std::string& value) { return bind(index, std::string_view{value}); }
    Statement& bind(int index, const char* value) { return bind(index, std::string_view{value}); }
    Statement& bind(int index, std::nullopt_t);
    template <typename T> Statement& bind(int index, const std::optional<T>& value)
    {
        return value ? bind(index, *value) : bind(index, std::nullopt);
    }

    // Binds the arguments to parameters 1, 2, ... in order.
    template <typename... Args> Statement& bindAll(const Args&... args)
    {
        int index = 0;
        (bind(++index, args), ...);
        return *this;
    }

    // Advances to the next row; false when the statement is done.
    bool step();
    // Runs a statement that returns no rows.
    void run();

    bool isNull(int column) const;
    std::int64_t integer(int column) const;
    std::string text(int column) const;
    std::optional<std::string> optionalText(int column) const;

private:
    sqlite3_stmt* m_stmt;
    bool* m_busyFlag;  // the cache's "in use" mark, cleared when this handle goes
};

class Connection {
public:
    // `commits`, when given, counts every commit made through this connection.
    explicit Connection(const std::filesystem::path& file, std::atomic<std::uint64_t>* commits = nullptr);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // A prepared statement for this SQL text, reused across requests. A statement
    // still in use (a nested query with the same text) gets a fresh one instead.
    Statement prepare(std::string_view sql);
    void execute(const char* sql);  // for fixed statements without parameters only
    std::int64_t lastInsertId() const;
    int changes() const;

private:
    struct Cached {
        sqlite3_stmt* stmt = nullptr;
        bool busy = false;
    };
    sqlite3* m_db = nullptr;
    std::unordered_map<std::string, std::unique_ptr<Cached>> m_cache;
};

class Database;

// A connection borrowed from the pool for one request; returned on destruction.
class ConnectionLease {
public:
    ConnectionLease(Database& owner, std::unique_ptr<Connection> connection);
    ConnectionLease(ConnectionLease&&) = default;
    ~ConnectionLease();
    Connection& operator*() { return *m_connection; }
    Connection* operator->() { return m_connection.get(); }

private:
    Database* m_owner;
    std::unique_ptr<Connection> m_connection;
};

class Database {
public:
    explicit Database(std::filesystem::path file);
    ConnectionLease connect();
    // How many commits changed the database through this pool so far. Read it
    // before a read transaction's first query: an unchanged count later means
    // that what the transaction read is still the database's state.
    std::uint64_t commits() const { return m_commits.load(); }

private:
    friend class ConnectionLease;
    void giveBack(std::unique_ptr<Connection> connection);

    std::filesystem::path m_file;
    std::mutex m_mutex;
    std::vector<std::unique_ptr<Connection>> m_idle;
    std::atomic<std::uint64_t> m_commits{0};
};

// BEGIN IMMEDIATE takes the write lock up front, so that a check followed by a
// write (free copies, unique e-mail) cannot interleave with another writer.
class WriteTransaction {
public:
    explicit WriteTransaction(Connection& connection);
    ~WriteTransaction();
    void commit();

private:
    Connection& m_connection;
    bool m_done = false;
};

// A consistent view for a request that only reads: every query inside sees the
// database as it was at the first one, so a record found by one query cannot
// have vanished by the next.
class ReadTransaction {
public:
    explicit ReadTransaction(Connection& connection);
    ~ReadTransaction();

private:
    Connection& m_connection;
};

}  // namespace sb
