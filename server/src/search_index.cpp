/*
 * Keeps a lowered copy of a searched column in an index table and builds the SQL conditions that
 * search it. ensureSearchIndex() creates the table and its triggers and fills it once; from then
 * on the triggers follow each change of the source table. indexLookup() turns a keyword into a
 * condition and its parameter, while containsCondition() with containsPattern() serves a plain
 * scan. Stored text and keyword must be lowered by the same rule, or matches are lost.
 */
#include "search_index.h"

#include "validation.h"

namespace sb {

namespace {

// Bytes outside A to Z pass unchanged, so the bytes of a multi-byte UTF-8 character are never
// altered. The C library's tolower() would depend on the locale and could differ from lower() in
// the database.
char lowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool tableExists(Connection& db, const std::string& name)
{
    // to_regclass() gives NULL for an unknown name instead of raising an error, so a missing table
    // simply yields no row.
    auto st = db.engine() == Connection::Engine::Postgres
        ? db.prepare("SELECT 1 WHERE to_regclass(?) IS NOT NULL")
        : db.prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?");
    st.bindAll(name);
    return st.step();
}

// The index table and the triggers that keep it, built from the index's fixed
// names, never from input.
std::string sqliteIndexDefinition(const SearchIndex& index)
{
    const std::string table = index.table;
    const std::string name = index.index;
    const std::string lowered = std::string("lower(new.") + index.column + ")";
    std::string sql
        = "CREATE VIRTUAL TABLE IF NOT EXISTS " + name + " USING fts5(text, tokenize = 'trigram case_sensitive 1');\n";
    // The source row's id becomes the rowid here, which lets the other two triggers and the
    // searches find the entry again.
    sql += "CREATE TRIGGER IF NOT EXISTS " + name + "_insert AFTER INSERT ON " + table + " BEGIN INSERT INTO " + name
        + " (rowid, text) VALUES (new.id, " + lowered + "); END;\n";
    sql += "CREATE TRIGGER IF NOT EXISTS " + name + "_delete AFTER DELETE ON " + table + " BEGIN DELETE FROM " + name
        + " WHERE rowid = old.id; END;\n";
    // UPDATE OF limits the trigger to statements that set the searched column; changing a book's
    // quantity, for example, does not touch the index.
    sql += "CREATE TRIGGER IF NOT EXISTS " + name + "_update AFTER UPDATE OF " + index.column + " ON " + table
        + " BEGIN UPDATE " + name + " SET text = " + lowered + " WHERE rowid = new.id; END;\n";
    return sql;
}

// One trigger function serves all three operations, with an upsert covering both insert and
// update. The pg_trgm extension must already be in the database, because gin_trgm_ops comes from
// it. The result of a row-level AFTER trigger is ignored, hence RETURN NULL.
std::string postgresIndexDefinition(const SearchIndex& index)
{
    const std::string name = index.index;
    std::string sql = "CREATE TABLE IF NOT EXISTS " + name + " (rowid BIGINT PRIMARY KEY, text TEXT NOT NULL);\n";
    sql += "CREATE INDEX IF NOT EXISTS " + name + "_trigrams ON " + name + " USING gin (text gin_trgm_ops);\n";
    sql += "CREATE OR REPLACE FUNCTION " + name + "_sync() RETURNS trigger LANGUAGE plpgsql AS $$\nBEGIN\n";
    sql += "  IF TG_OP = 'DELETE' THEN\n    DELETE FROM " + name + " WHERE rowid = old.id;\n  ELSE\n";
    sql += "    INSERT INTO " + name + " (rowid, text) VALUES (new.id, lower(new." + index.column + "))\n";
    sql += "      ON CONFLICT (rowid) DO UPDATE SET text = excluded.text;\n  END IF;\n  RETURN NULL;\nEND $$;\n";
    sql += "CREATE OR REPLACE TRIGGER " + name + "_sync AFTER INSERT OR DELETE OR UPDATE OF " + index.column + " ON "
        + index.table + " FOR EACH ROW EXECUTE FUNCTION " + name + "_sync();\n";
    return sql;
}

}  // namespace

void ensureSearchIndex(Connection& db, const SearchIndex& index)
{
    const std::string table = index.table;
    const std::string column = index.column;
    const std::string name = index.index;
    // Must be asked before the definition runs, since afterwards the table exists in either case.
    const bool exists = tableExists(db, name);
    const std::string sql
        = db.engine() == Connection::Engine::Postgres ? postgresIndexDefinition(index) : sqliteIndexDefinition(index);
    db.execute(sql.c_str());
    // The triggers see only later changes, so rows already in the table are copied once. Copying
    // them again would collide on rowid.
    if (!exists) {
        const std::string fill
            = "INSERT INTO " + name + " (rowid, text) SELECT id, lower(" + column + ") FROM " + table + ";";
        db.execute(fill.c_str());
    }
}

// For example, 50%_Off becomes %50\%\_off%. An empty keyword gives %%, which matches any text that
// is not NULL.
std::string containsPattern(std::string_view keyword)
{
    std::string pattern = "%";
    for (const char c : keyword) {
        if (c == '%' || c == '_' || c == '\\')
            pattern += '\\';
        pattern += lowerAscii(c);
    }
    return pattern + "%";
}

std::string containsCondition(const Connection& db, std::string_view column)
{
    const std::string operand
        = db.engine() == Connection::Engine::Postgres ? "lower(" + std::string(column) + ")" : std::string(column);
    return operand + " LIKE ?1 ESCAPE '\\'";
}

std::optional<std::string> substringMatch(std::string_view keyword)
{
    const auto length = characterCount(keyword);
    // The length is counted in characters, not bytes: two accented letters may take four bytes but
    // still hold no trigram.
    if (!length || *length < 3 || keyword.find('\0') != std::string_view::npos)
        return std::nullopt;
    // One FTS5 string: any character stands for itself but '"', which is doubled.
    std::string match = "\"";
    // The keyword Say "Hi becomes "say ""hi", so operators such as OR or * inside it are read as
    // plain text.
    for (const char c : keyword) {
        if (c == '"')
            match += '"';
        match += lowerAscii(c);
    }
    return match + "\"";
}

// Only SQLite can return nothing here; the caller then has to scan the table with
// containsCondition(). PostgreSQL takes a keyword of any length.
std::optional<IndexLookup> indexLookup(const Connection& db, const SearchIndex& index, std::string_view keyword)
{
    const std::string name = index.index;
    if (db.engine() == Connection::Engine::Postgres)  // the text is lowered already
        return IndexLookup{name + ".text LIKE ?1 ESCAPE '\\'", containsPattern(keyword)};
    auto match = substringMatch(keyword);
    if (!match)
        return std::nullopt;
    return IndexLookup{name + " MATCH ?1", std::move(*match)};
}

}  // namespace sb
