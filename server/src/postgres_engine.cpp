#include "postgres_engine.h"

#include <libpq-fe.h>
#include <poll.h>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <optional>
#include <vector>

#include "validation.h"

namespace sb {

namespace {

// The key of the one lock every write transaction holds (an arbitrary constant).
constexpr const char* writeLock = "SELECT pg_advisory_xact_lock(7310592)";
// SQLSTATE disk_full.
constexpr const char* diskFull = "53100";
// The type of text (pg_type.h, which libpq's headers leave out).
constexpr Oid textType = 25;

// SQLSTATEs that say the database is not there for us now: the server shuts
// down or restarts (57P01-57P03), a statement ran out of its time (57014), a
// connection failed (class 08).
bool meansUnavailable(std::string_view state)
{
    return state == "57014" || state == "57P01" || state == "57P02" || state == "57P03" || state.rfind("08", 0) == 0;
}

std::string withoutTrailingBlanks(std::string message)
{
    while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
        message.pop_back();
    return message;
}

// The text as a PostgreSQL text value can hold it: bytes that are not UTF-8, and
// NUL, become U+FFFD. Stored text never holds them (input is checked before it is
// written), so a keyword or slug with them still finds nothing, instead of the
// database refusing the statement.
std::string holdableText(std::string_view text)
{
    if (characterCount(text) && text.find('\0') == std::string_view::npos)
        return std::string(text);
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t length = 1;
        while (length <= 4 && i + length <= text.size() && characterCount(text.substr(i, length)) != 1u)
            ++length;
        if (length <= 4 && i + length <= text.size() && text[i] != '\0') {
            out.append(text.substr(i, length));
            i += length;
        } else {
            out += "\xEF\xBF\xBD";
            ++i;
        }
    }
    return out;
}

// The rows changed by a command, from its tag ("UPDATE 3"); 0 when it has none.
int changedRows(PGresult* result)
{
    const char* tuples = PQcmdTuples(result);
    int rows = 0;
    std::from_chars(tuples, tuples + std::char_traits<char>::length(tuples), rows);
    return rows;
}

class PostgresStatement : public StatementEngine {
public:
    PostgresStatement(PostgresConnection* conn, std::string name, int parameters, int* changes)
        : m_conn(conn)
        , m_name(std::move(name))
        , m_parameters(static_cast<std::size_t>(parameters))
        , m_changes(changes)
    {
    }
    ~PostgresStatement() override { PQclear(m_result); }

    void bindInteger(int index, std::int64_t value) override { slot(index) = std::to_string(value); }
    void bindText(int index, std::string_view value) override { slot(index) = holdableText(value); }
    void bindNull(int index) override { slot(index) = std::nullopt; }

    bool step() override
    {
        if (!m_result) {
            std::vector<const char*> values;
            values.reserve(m_parameters.size());
            for (const auto& parameter : m_parameters)
                values.push_back(parameter ? parameter->c_str() : nullptr);
            m_result = m_conn->perform("step", [&](pg_conn* conn) {
                return PQsendQueryPrepared(
                           conn, m_name.c_str(), static_cast<int>(values.size()), values.data(), nullptr, nullptr, 0)
                    == 1;
            });
            if (PQcmdTuples(m_result)[0] != '\0')
                *m_changes = changedRows(m_result);
        }
        return ++m_row < PQntuples(m_result);
    }

    bool isNull(int column) const override { return PQgetisnull(m_result, m_row, column) != 0; }

    std::int64_t integer(int column) const override
    {
        const char* value = PQgetvalue(m_result, m_row, column);
        const int length = PQgetlength(m_result, m_row, column);
        std::int64_t number = 0;
        if (length == 1 && (value[0] == 't' || value[0] == 'f'))
            return value[0] == 't';  // a boolean expression
        std::from_chars(value, value + length, number);
        return number;
    }

    std::string text(int column) const override
    {
        return std::string(
            PQgetvalue(m_result, m_row, column), static_cast<std::size_t>(PQgetlength(m_result, m_row, column)));
    }

private:
    std::optional<std::string>& slot(int index)
    {
        if (index < 1)
            throw DatabaseError("bind: no parameter " + std::to_string(index));
        if (static_cast<std::size_t>(index) > m_parameters.size())
            throw DatabaseError("bind: the statement has no parameter " + std::to_string(index));
        return m_parameters[static_cast<std::size_t>(index) - 1];
    }

    PostgresConnection* m_conn;
    std::string m_name;
    std::vector<std::optional<std::string>> m_parameters;  // as many as the statement has
    int* m_changes;
    PGresult* m_result = nullptr;
    int m_row = -1;
};

}  // namespace

std::string postgresText(std::string_view sql, std::vector<bool>* referenced)
{
    std::string out;
    out.reserve(sql.size() + 16);
    int highest = 0;  // SQLite numbers a bare "?" one past the highest so far
    for (std::size_t i = 0; i < sql.size();) {
        const char c = sql[i];
        if (c == '\'' || c == '"') {
            // A literal or a quoted name, doubled quotes and all, copied whole.
            std::size_t end = i + 1;
            while (end < sql.size() && (sql[end] != c || (end + 1 < sql.size() && sql[end + 1] == c)))
                end += sql[end] == c ? 2 : 1;
            const std::size_t stop = std::min(end + 1, sql.size());
            out.append(sql.substr(i, stop - i));
            i = stop;
            continue;
        }
        if (c == '?') {
            std::size_t end = i + 1;
            while (end < sql.size() && std::isdigit(static_cast<unsigned char>(sql[end])))
                ++end;
            int number = highest + 1;
            if (end > i + 1)
                std::from_chars(sql.data() + i + 1, sql.data() + end, number);
            highest = std::max(highest, number);
            if (referenced) {
                if (referenced->size() < static_cast<std::size_t>(number))
                    referenced->resize(static_cast<std::size_t>(number), false);
                (*referenced)[static_cast<std::size_t>(number) - 1] = true;
            }
            out += '$' + std::to_string(number);
            i = end;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

PostgresConnection::PostgresConnection(
    const std::string& address, std::atomic<std::uint64_t>* commits, PostgresTimeouts timeouts)
    : m_timeouts(timeouts)
    , m_commits(commits)
{
    // The service's bounds first: what the address itself says comes after and
    // wins. Keepalives find a database host that went away without a word.
    const std::string connectTimeout = std::to_string(m_timeouts.connect.count());
    const char* keywords[] = {"connect_timeout", "keepalives", "keepalives_idle", "keepalives_interval",
        "keepalives_count", "dbname", nullptr};
    const char* values[] = {connectTimeout.c_str(), "1", "15", "5", "3", address.c_str(), nullptr};
    m_conn = PQconnectdbParams(keywords, values, 1);
    if (PQstatus(m_conn) != CONNECTION_OK) {
        std::string message = withoutTrailingBlanks(PQerrorMessage(m_conn));
        PQfinish(m_conn);
        m_conn = nullptr;
        throw StoreUnavailable("cannot reach the PostgreSQL database: " + message, false);
    }
    // Notices (an index that already exists) are not the service's to print.
    PQsetNoticeProcessor(
        m_conn, [](void*, const char*) {}, nullptr);
    execute("SET client_encoding = 'UTF8'");
    // A statement's plan is made for the values of each execution. A generic plan
    // cannot tell a keyword found in a few titles from one found in all of them
    // and, made for the first, reads every title through the trigram index for
    // the second (three times the time of reading the table).
    execute("SET plan_cache_mode = force_custom_plan");
    // The server ends a statement that outlives its time (a writer stuck behind
    // the write lock too), so that a request waits a bounded time.
    execute(("SET statement_timeout = " + std::to_string(m_timeouts.statement.count())).c_str());
}

PostgresConnection::~PostgresConnection()
{
    if (m_conn)
        PQfinish(m_conn);
}

void PostgresConnection::fail(PGresult* result, const std::string& what)
{
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const std::string_view code = state ? state : "";
    std::string message
        = withoutTrailingBlanks(what + ": " + (result ? PQresultErrorMessage(result) : PQerrorMessage(m_conn)));
    PQclear(result);
    if (code == diskFull)
        throw StorageFull(message);
    if (PQstatus(m_conn) != CONNECTION_OK || meansUnavailable(code)) {
        const bool lost = PQstatus(m_conn) != CONNECTION_OK || code.rfind("57P", 0) == 0 || code.rfind("08", 0) == 0;
        m_broken = m_broken || lost;
        // A connection that broke at the request's first statement had done
        // nothing for it: the server had gone (or restarted) while it was idle.
        throw StoreUnavailable(message, lost && m_doneInUse == 0);
    }
    throw DatabaseError(message);
}

PGresult* PostgresConnection::perform(const char* what, const std::function<bool(pg_conn*)>& send)
{
    if (m_broken)
        throw StoreUnavailable(std::string(what) + ": the connection to the PostgreSQL database was lost", false);
    if (!send(m_conn))
        fail(nullptr, what);
    // The server cancels a statement at statement_timeout; past that and a
    // little more, it is itself stalled, and the connection is given up.
    const auto deadline = std::chrono::steady_clock::now() + m_timeouts.statement + std::chrono::seconds(2);
    PGresult* last = nullptr;
    for (;;) {
        while (PQisBusy(m_conn)) {
            const auto left
                = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd wait{PQsocket(m_conn), POLLIN, 0};
            const int ready = left.count() > 0 ? ::poll(&wait, 1, static_cast<int>(left.count())) : 0;
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready == 0) {
                PQclear(last);
                m_broken = true;
                throw StoreUnavailable(std::string(what) + ": the PostgreSQL database did not answer in time", false);
            }
            if (ready < 0 || !PQconsumeInput(m_conn)) {
                PQclear(last);
                fail(nullptr, what);
            }
        }
        PGresult* next = PQgetResult(m_conn);
        if (!next)
            break;
        PQclear(last);
        last = next;
    }
    const ExecStatusType status = last ? PQresultStatus(last) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        fail(last, what);
    ++m_doneInUse;
    return last;
}

Statement PostgresConnection::prepare(std::string_view sql)
{
    auto found = m_prepared.find(std::string(sql));
    if (found == m_prepared.end()) {
        Prepared prepared{std::string("s").append(std::to_string(m_prepared.size() + 1)), 0};
        std::vector<bool> referenced;
        const std::string text = postgresText(sql, &referenced);
        // A parameter the text skips (a page's "?2, ?3" without its filter's "?1")
        // has no type to infer: it is declared as text and left unused.
        std::vector<Oid> types(referenced.size(), 0);
        for (std::size_t i = 0; i < referenced.size(); ++i)
            if (!referenced[i])
                types[i] = textType;
        prepared.parameters = static_cast<int>(referenced.size());
        PQclear(perform("prepare", [&](pg_conn* conn) {
            return PQsendPrepare(conn, prepared.name.c_str(), text.c_str(), prepared.parameters, types.data()) == 1;
        }));
        found = m_prepared.emplace(std::string(sql), std::move(prepared)).first;
    }
    return Statement(
        std::make_unique<PostgresStatement>(this, found->second.name, found->second.parameters, &m_changes));
}

bool PostgresConnection::usable() const
{
    return !m_broken && PQstatus(m_conn) == CONNECTION_OK;
}

void PostgresConnection::execute(const char* sql)
{
    PGresult* result = perform("execute", [sql](pg_conn* conn) { return PQsendQuery(conn, sql) == 1; });
    if (PQcmdTuples(result)[0] != '\0')
        m_changes = changedRows(result);
    PQclear(result);
}

void PostgresConnection::beginWrite()
{
    execute("BEGIN");
    m_writing = true;
    execute(writeLock);
}

void PostgresConnection::beginRead()
{
    execute("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
    m_writing = false;
}

void PostgresConnection::commit()
{
    execute("COMMIT");
    if (m_writing && m_commits)
        m_commits->fetch_add(1);
    m_writing = false;
}

void PostgresConnection::rollback()
{
    m_writing = false;
    execute("ROLLBACK");
}

}  // namespace sb
