#include "postgres_engine.h"

#include <libpq-fe.h>

#include <cctype>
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

// Throws the engine's reason for `what`; a result the caller owns goes first.
[[noreturn]] void fail(PGresult* result, pg_conn* conn, const std::string& what, bool owned = false)
{
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const bool full = state && std::string_view(state) == diskFull;
    std::string message = what + ": " + (result ? PQresultErrorMessage(result) : PQerrorMessage(conn));
    if (owned)
        PQclear(result);
    while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
        message.pop_back();
    if (full)
        throw StorageFull(message);
    throw DatabaseError(message);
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
    PostgresStatement(pg_conn* conn, std::string name, int parameters, int* changes)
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
            m_result = PQexecPrepared(
                m_conn, m_name.c_str(), static_cast<int>(values.size()), values.data(), nullptr, nullptr, 0);
            const ExecStatusType status = PQresultStatus(m_result);
            if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
                fail(m_result, m_conn, "step");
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

    pg_conn* m_conn;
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

PostgresConnection::PostgresConnection(const std::string& address, std::atomic<std::uint64_t>* commits)
    : m_commits(commits)
{
    m_conn = PQconnectdb(address.c_str());
    if (PQstatus(m_conn) != CONNECTION_OK) {
        std::string message = PQerrorMessage(m_conn);
        PQfinish(m_conn);
        m_conn = nullptr;
        while (!message.empty() && message.back() == '\n')
            message.pop_back();
        throw DatabaseError("cannot reach the PostgreSQL database: " + message);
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
}

PostgresConnection::~PostgresConnection()
{
    PQfinish(m_conn);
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
        PGresult* result = PQprepare(m_conn, prepared.name.c_str(), text.c_str(), prepared.parameters, types.data());
        if (PQresultStatus(result) != PGRES_COMMAND_OK)
            fail(result, m_conn, "prepare", true);
        PQclear(result);
        found = m_prepared.emplace(std::string(sql), std::move(prepared)).first;
    }
    return Statement(
        std::make_unique<PostgresStatement>(m_conn, found->second.name, found->second.parameters, &m_changes));
}

bool PostgresConnection::usable() const
{
    return PQstatus(m_conn) == CONNECTION_OK;
}

void PostgresConnection::execute(const char* sql)
{
    PGresult* result = PQexec(m_conn, sql);
    const ExecStatusType status = PQresultStatus(result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        fail(result, m_conn, "execute", true);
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
