/*
 * Passes statements on to the engine behind them and runs the pool of connections and the
 * transaction guards. Database::connect() lends an idle connection or opens one, and the lease's
 * destructor gives it back unless the connection is no longer usable. The list of idle connections
 * is shared between threads and touched only under the mutex. A transaction guard refers to its
 * connection without owning it, so it must end before the lease does.
 */
#include "database.h"

#include "sqlite_engine.h"

#include <cerrno>

namespace sb {

bool outOfRoom()
{
    // errno has to be read right after the failed call, since a later call may overwrite it.
    return errno == ENOSPC || errno == EDQUOT;
}

Statement::Statement(std::unique_ptr<StatementEngine> engine)
    : m_engine(std::move(engine))
{
}

Statement::~Statement() = default;

Statement& Statement::bind(int index, std::int64_t value)
{
    m_engine->bindInteger(index, value);
    return *this;
}

Statement& Statement::bind(int index, std::string_view value)
{
    m_engine->bindText(index, value);
    return *this;
}

Statement& Statement::bind(int index, std::nullopt_t)
{
    m_engine->bindNull(index);
    return *this;
}

bool Statement::step()
{
    return m_engine->step();
}

void Statement::run()
{
    while (step()) { }
}

std::int64_t Statement::insertedId()
{
    if (!step())
        throw DatabaseError("an insert returned no id");
    const std::int64_t id = integer(0);
    // Steps on to the end, so that the insert is finished and not left standing on its returned
    // row.
    run();
    return id;
}

bool Statement::isNull(int column) const
{
    return m_engine->isNull(column);
}

std::int64_t Statement::integer(int column) const
{
    return m_engine->integer(column);
}

std::string Statement::text(int column) const
{
    return m_engine->text(column);
}

std::optional<std::string> Statement::optionalText(int column) const
{
    if (isNull(column))
        return std::nullopt;
    return text(column);
}

ConnectionLease::ConnectionLease(Database& owner, std::unique_ptr<Connection> connection)
    : m_owner(&owner)
    , m_connection(std::move(connection))
{
}

ConnectionLease::~ConnectionLease()
{
    // A lease that was moved from holds no connection, so each connection is given back once.
    if (m_connection)
        m_owner->giveBack(std::move(m_connection));
}

Database::Database(Opener open)
    : m_open(std::move(open))
{
}

Database::Database(std::filesystem::path file)
    : Database([file = std::move(file)](std::atomic<std::uint64_t>* catalogueChanges) {
        return std::make_unique<SqliteConnection>(file, catalogueChanges);
    })
{
}

ConnectionLease Database::connect()
{
    {
        // The lock covers only the idle list; a new connection is opened after it is released, so
        // a slow opening does not hold up other threads.
        std::lock_guard lock(m_mutex);
        if (!m_idle.empty()) {
            auto connection = std::move(m_idle.back());
            m_idle.pop_back();
            connection->startUse();
            return ConnectionLease(*this, std::move(connection));
        }
    }
    return connectFresh();
}

ConnectionLease Database::connectFresh()
{
    return ConnectionLease(*this, m_open(&m_catalogueChanges));
}

void Database::dropIdle()
{
    // Declared before the lock and so destroyed after it: the connections close once the mutex is
    // free again.
    std::vector<std::unique_ptr<Connection>> idle;
    std::lock_guard lock(m_mutex);
    idle.swap(m_idle);
}

void Database::giveBack(std::unique_ptr<Connection> connection)
{
    if (!connection->usable())
        return;  // the next request opens a fresh one
    std::lock_guard lock(m_mutex);
    m_idle.push_back(std::move(connection));
}

WriteTransaction::WriteTransaction(Connection& connection)
    : m_connection(connection)
{
    m_connection.beginWrite();
}

WriteTransaction::~WriteTransaction()
{
    // Reached without a commit, or after one that threw, as m_done is set only afterwards. A
    // failing rollback is swallowed because a destructor must not throw.
    if (!m_done) {
        try {
            m_connection.rollback();
        } catch (...) {
        }
    }
}

void WriteTransaction::commit()
{
    m_connection.commit();
    m_done = true;
}

ReadTransaction::ReadTransaction(Connection& connection)
    : m_connection(connection)
{
    m_connection.beginRead();
}

ReadTransaction::~ReadTransaction()
{
    // With nothing written, a commit simply ends the read; the rollback is tried only when that
    // fails.
    try {
        m_connection.commit();
    } catch (...) {
        try {
            m_connection.rollback();
        } catch (...) {
        }
    }
}

}  // namespace sb
