// The store as the routes see it: connections (one per busy worker thread, from a
// pool), prepared statements and transactions, the same whichever engine keeps the
// data (sqlite_engine.h). Every value reaches SQL through a bound parameter; no
// statement text is ever built from outside input.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace sb {

struct DatabaseError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// A write that found no room on the disk (the database's or the data folder's).
struct StorageFull : DatabaseError {
    using DatabaseError::DatabaseError;
};
// The store cannot be reached, or did not answer within its time (a database
// server that is down, restarting or stalled): answered 503 with Retry-After.
struct StoreUnavailable : DatabaseError {
    StoreUnavailable(const std::string& message, bool retryable)
        : DatabaseError(message)
        , retryable(retryable)
    {
    }
    // The connection was found broken before this request had it do anything:
    // the request may run again, on a fresh connection.
    bool retryable;
};
// Whether the last failed system call ran out of room (ENOSPC, EDQUOT).
bool outOfRoom();

// One engine's prepared statement: parameters bound by position (from 1), rows
// read by column (from 0).
class StatementEngine {
public:
    virtual ~StatementEngine() = default;
    virtual void bindInteger(int index, std::int64_t value) = 0;
    virtual void bindText(int index, std::string_view value) = 0;
    virtual void bindNull(int index) = 0;
    virtual bool step() = 0;
    virtual bool isNull(int column) const = 0;
    virtual std::int64_t integer(int column) const = 0;
    virtual std::string text(int column) const = 0;
};

class Statement {
public:
    explicit Statement(std::unique_ptr<StatementEngine> engine);
    Statement(Statement&& other) noexcept = default;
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
    // Runs an INSERT ... RETURNING id and gives the new row's id.
    std::int64_t insertedId();

    bool isNull(int column) const;
    std::int64_t integer(int column) const;
    std::string text(int column) const;
    std::optional<std::string> optionalText(int column) const;

private:
    std::unique_ptr<StatementEngine> m_engine;
};

// A connection to the store, whichever engine keeps it. The statements the service
// sends are written once for every engine.
class Connection {
public:
    enum class Engine { Sqlite, Postgres };

    virtual ~Connection() = default;
    virtual Engine engine() const = 0;
    // A subquery giving the ids of one bound parameter that holds them as a JSON
    // array (idArrayText): "id IN (" + idsOf() + ")".
    virtual const char* idsOf() const = 0;

    // A prepared statement for this SQL text. An engine may reuse it across requests.
    virtual Statement prepare(std::string_view sql) = 0;
    virtual void execute(const char* sql) = 0;  // for fixed statements without parameters only
    // Rows changed by the last statement that changed any.
    virtual int changes() const = 0;
    // False once the connection is lost for good (the database server went away or
    // was restarted): the pool then drops it instead of lending it again.
    virtual bool usable() const { return true; }
    // Called when the pool lends the connection out again (StoreUnavailable::retryable).
    virtual void startUse() { }

    // Begins a transaction that writes: no other writer can come between its reads
    // and its writes (a check of free copies, then the lend).
    virtual void beginWrite() = 0;
    // Begins a transaction that only reads, seeing one state of the store throughout.
    virtual void beginRead() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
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
    // Makes a connection; `catalogueChanges` is the pool's count of commits that
    // changed the catalogue (catalogueTables in schema.h), for the connection to
    // add its own to.
    using Opener = std::function<std::unique_ptr<Connection>(std::atomic<std::uint64_t>* catalogueChanges)>;

    explicit Database(Opener open);
    // The SQLite file.
    explicit Database(std::filesystem::path file);
    ConnectionLease connect();
    // A new connection, never a pooled one (the retry after a broken one).
    ConnectionLease connectFresh();
    // Closes the idle connections: after one is found broken (the database
    // server restarted), the others most likely are too.
    void dropIdle();
    // How many commits changed the catalogue through this pool so far (on
    // PostgreSQL every commit that wrote: more than enough for ReplyCache::lastKnown;
    // its pages are kept by the store's own count, which every writer moves). Read it
    // before a read transaction's first query: an unchanged count later means
    // that what the transaction read of the catalogue is still the database's.
    std::uint64_t catalogueChanges() const { return m_catalogueChanges.load(); }

private:
    friend class ConnectionLease;
    void giveBack(std::unique_ptr<Connection> connection);

    Opener m_open;
    std::mutex m_mutex;
    std::vector<std::unique_ptr<Connection>> m_idle;
    std::atomic<std::uint64_t> m_catalogueChanges{0};
};

// A write transaction (Connection::beginWrite), rolled back unless committed: a
// check followed by a write (free copies, unique e-mail) cannot interleave with
// another writer.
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
