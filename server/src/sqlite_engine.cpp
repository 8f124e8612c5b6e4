#include "sqlite_engine.h"

#include "schema.h"

#include <sqlite3.h>

#include <cstring>

namespace sb {

namespace {
[[noreturn]] void fail(sqlite3* db, const std::string& what)
{
    if (db && (sqlite3_errcode(db) & 0xFF) == SQLITE_FULL)
        throw StorageFull(what + ": " + sqlite3_errmsg(db));
    throw DatabaseError(what + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
}
// Pages of write-ahead log after which a commit copies the log back into the
// database without waiting for anyone (as SQLite's automatic checkpoint does).
constexpr int walCheckpointPages = 1000;
// Readers that keep using the log stop those checkpoints from starting it
// over, so under a steady stream of writes and reads it would grow without
// end. Past this length the committing writer waits for the readers to move
// to the newest state, copies everything back and cuts the file to nothing.
constexpr int walTruncatePages = 4096;
}  // namespace

// Every row a statement (or a trigger, or a foreign key's cascade) inserts,
// updates or deletes.
void SqliteConnection::onRowChange(void* self, int, const char*, const char* table, long long)
{
    auto* connection = static_cast<SqliteConnection*>(self);
    if (connection->m_catalogueTouched)
        return;
    for (const char* catalogue : catalogueTables)
        if (std::strcmp(table, catalogue) == 0)
            connection->m_catalogueTouched = true;
}

// Runs after every commit that changed the database, once it is visible to
// every reader.
int SqliteConnection::onWalCommit(void* self, sqlite3* db, const char* schema, int pages)
{
    auto* connection = static_cast<SqliteConnection*>(self);
    if (connection->m_catalogueTouched && connection->m_catalogueChanges)
        connection->m_catalogueChanges->fetch_add(1);
    connection->m_catalogueTouched = false;
    if (pages >= walTruncatePages)
        sqlite3_wal_checkpoint_v2(db, schema, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    else if (pages >= walCheckpointPages)
        sqlite3_wal_checkpoint_v2(db, schema, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    return SQLITE_OK;
}

namespace {

class SqliteStatement : public StatementEngine {
public:
    SqliteStatement(sqlite3_stmt* stmt, bool* busyFlag)
        : m_stmt(stmt)
        , m_busyFlag(busyFlag)
    {
    }
    ~SqliteStatement() override;
    void bindInteger(int index, std::int64_t value) override;
    void bindText(int index, std::string_view value) override;
    void bindNull(int index) override;
    bool step() override;
    bool isNull(int column) const override;
    std::int64_t integer(int column) const override;
    std::string text(int column) const override;

private:
    sqlite3_stmt* m_stmt;
    bool* m_busyFlag;  // the cache's "in use" mark, cleared when this handle goes
};

SqliteStatement::~SqliteStatement()
{
    if (m_busyFlag) {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
        *m_busyFlag = false;
    } else {
        sqlite3_finalize(m_stmt);
    }
}

void SqliteStatement::bindInteger(int index, std::int64_t value)
{
    if (sqlite3_bind_int64(m_stmt, index, value) != SQLITE_OK)
        fail(sqlite3_db_handle(m_stmt), "bind");
}

void SqliteStatement::bindText(int index, std::string_view value)
{
    if (sqlite3_bind_text64(m_stmt, index, value.data(), value.size(), SQLITE_TRANSIENT, SQLITE_UTF8) != SQLITE_OK)
        fail(sqlite3_db_handle(m_stmt), "bind");
}

void SqliteStatement::bindNull(int index)
{
    if (sqlite3_bind_null(m_stmt, index) != SQLITE_OK)
        fail(sqlite3_db_handle(m_stmt), "bind");
}

bool SqliteStatement::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    fail(sqlite3_db_handle(m_stmt), "step");
}

bool SqliteStatement::isNull(int column) const
{
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

std::int64_t SqliteStatement::integer(int column) const
{
    return sqlite3_column_int64(m_stmt, column);
}

std::string SqliteStatement::text(int column) const
{
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    return data ? std::string(data, static_cast<std::size_t>(sqlite3_column_bytes(m_stmt, column))) : std::string();
}

}  // namespace

SqliteConnection::SqliteConnection(const std::filesystem::path& file, std::atomic<std::uint64_t>* catalogueChanges)
    : m_catalogueChanges(catalogueChanges)
{
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(file.c_str(), &m_db, flags, nullptr) != SQLITE_OK) {
        const std::string message = m_db ? sqlite3_errmsg(m_db) : "out of memory";
        sqlite3_close(m_db);
        m_db = nullptr;
        throw DatabaseError("cannot open " + file.string() + ": " + message);
    }
    // Writers queue behind each other instead of failing at once with SQLITE_BUSY.
    sqlite3_busy_timeout(m_db, 10000);
    execute("PRAGMA foreign_keys = ON");
    execute("PRAGMA journal_mode = WAL");
    execute("PRAGMA synchronous = NORMAL");
    // 64 MiB of page cache per connection (the default is 2 MiB): counting and
    // paging a library of 100 000 books then stays in memory.
    execute("PRAGMA cache_size = -65536");
    // After each checkpoint the write-ahead log is cut back to 16 MiB, so a
    // burst of writes does not leave a log file as large as the burst.
    execute("PRAGMA journal_size_limit = 16777216");
    sqlite3_wal_hook(m_db, onWalCommit, this);  // replaces the automatic checkpoint
    sqlite3_update_hook(m_db, onRowChange, this);
    // A transaction rolled back changed nothing.
    sqlite3_rollback_hook(
        m_db, [](void* self) { static_cast<SqliteConnection*>(self)->m_catalogueTouched = false; }, this);
}

SqliteConnection::~SqliteConnection()
{
    for (auto& [sql, cached] : m_cache)
        sqlite3_finalize(cached->stmt);
    sqlite3_close(m_db);
}

Statement SqliteConnection::prepare(std::string_view sql)
{
    auto& slot = m_cache[std::string(sql)];
    if (!slot)
        slot = std::make_unique<Cached>();
    if (slot->stmt && !slot->busy) {
        slot->busy = true;
        return Statement(std::make_unique<SqliteStatement>(slot->stmt, &slot->busy));
    }
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v3(m_db, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr)
        != SQLITE_OK)
        fail(m_db, "prepare");
    if (!slot->stmt) {
        slot->stmt = stmt;
        slot->busy = true;
        return Statement(std::make_unique<SqliteStatement>(stmt, &slot->busy));
    }
    return Statement(std::make_unique<SqliteStatement>(stmt, nullptr));  // nested use: a one-off statement
}

void SqliteConnection::execute(const char* sql)
{
    char* error = nullptr;
    if (const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, &error); rc != SQLITE_OK) {
        std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        if ((rc & 0xFF) == SQLITE_FULL)
            throw StorageFull(message);
        throw DatabaseError(message);
    }
}

int SqliteConnection::changes() const
{
    return sqlite3_changes(m_db);
}

void SqliteConnection::beginWrite()
{
    execute("BEGIN IMMEDIATE");
}

void SqliteConnection::beginRead()
{
    execute("BEGIN");
}

void SqliteConnection::commit()
{
    execute("COMMIT");
}

void SqliteConnection::rollback()
{
    execute("ROLLBACK");
}

}  // namespace sb
