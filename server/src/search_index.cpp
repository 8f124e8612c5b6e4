#include "search_index.h"

#include "validation.h"

namespace sb {

void ensureSearchIndex(Connection& db, const SearchIndex& index)
{
    const std::string table = index.table;
    const std::string column = index.column;
    const std::string fts = index.index;
    bool exists = false;
    {
        auto st = db.prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?");
        st.bindAll(fts);
        exists = st.step();
    }
    // The statements are built from the fixed names above, never from input.
    const std::string lowered = "lower(new." + column + ")";
    const std::string sql = "CREATE VIRTUAL TABLE IF NOT EXISTS " + fts
        + " USING fts5(text, tokenize = 'trigram case_sensitive 1');\n"
          "CREATE TRIGGER IF NOT EXISTS "
        + fts + "_insert AFTER INSERT ON " + table + " BEGIN INSERT INTO " + fts + " (rowid, text) VALUES (new.id, "
        + lowered + "); END;\nCREATE TRIGGER IF NOT EXISTS " + fts + "_delete AFTER DELETE ON " + table
        + " BEGIN DELETE FROM " + fts + " WHERE rowid = old.id; END;\nCREATE TRIGGER IF NOT EXISTS " + fts
        + "_update AFTER UPDATE OF " + column + " ON " + table + " BEGIN UPDATE " + fts + " SET text = " + lowered
        + " WHERE rowid = new.id; END;\n";
    db.execute(sql.c_str());
    if (!exists) {
        const std::string fill
            = "INSERT INTO " + fts + " (rowid, text) SELECT id, lower(" + column + ") FROM " + table + ";";
        db.execute(fill.c_str());
    }
}

std::optional<std::string> substringMatch(std::string_view keyword)
{
    const auto length = characterCount(keyword);
    if (!length || *length < 3 || keyword.find('\0') != std::string_view::npos)
        return std::nullopt;
    // One FTS5 string: any character stands for itself but '"', which is doubled.
    std::string match = "\"";
    for (char c : keyword) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c == '"')
            match += '"';
        match += c;
    }
    return match + "\"";
}

}  // namespace sb
