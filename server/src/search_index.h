// Substring search over titles and names without reading the whole table.
//
// Each searched column has an index table of its own: the row's id (rowid) and
// the column's text with ASCII letters lowered (lower(), which folds only those
// in SQLite and in a PostgreSQL database of C character type), kept in step by
// triggers. The rows found are exactly those whose text holds the keyword as
// lower(column) LIKE '%keyword%' finds them.
//  - SQLite: an FTS5 table with the trigram tokenizer (case-sensitive: the
//    tokenizer's own folding would also fold other letters). A keyword of three
//    or more characters, lowered the same way, is looked up as one phrase;
//    shorter keywords have no trigram to look up and are answered by the plain
//    scan of the table.
//  - PostgreSQL: a plain table with a pg_trgm GIN index on the text, searched
//    with LIKE. Narrow rows make the check of each candidate cheap, which the
//    wide rows of the indexed table do not.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "database.h"

namespace sb {

struct SearchIndex {
    const char* table;  // the indexed table; its rows are found by id
    const char* column;  // the searched text column
    const char* index;  // the index table, whose rowid is the row's id
};

inline constexpr SearchIndex bookTitleIndex{"books", "title", "books_title_search"};
inline constexpr SearchIndex authorNameIndex{"authors", "name", "authors_name_search"};

// Creates the index and its triggers when missing and fills a new index from
// the table, so a database made before the index existed gains it on open.
void ensureSearchIndex(Connection& db, const SearchIndex& index);

// A LIKE pattern matching the keyword anywhere, with %, _ and \ taken literally
// and ASCII letters lowered, for containsCondition().
std::string containsPattern(std::string_view keyword);
// "column LIKE ?1", with ?1 a containsPattern(), ignoring the case of ASCII
// letters only on either engine: SQLite's LIKE does so by itself (and a lower()
// on every row would cost it three times the scan); PostgreSQL compares
// lower(column), which folds ASCII letters only in a database of C character type
// (its ILIKE takes ten times as long). `column` is a fixed name, never input.
std::string containsCondition(const Connection& db, std::string_view column);

// The MATCH text that finds `keyword` anywhere in an indexed text, or nothing
// when the index cannot answer: fewer than three characters, text that is not
// UTF-8, or a NUL character.
std::optional<std::string> substringMatch(std::string_view keyword);

// How an index table finds a keyword: a condition on its rows that names the
// parameter ?1, and the value to bind to it. Nothing when the index cannot answer.
struct IndexLookup {
    std::string condition;
    std::string parameter;
};
std::optional<IndexLookup> indexLookup(const Connection& db, const SearchIndex& index, std::string_view keyword);

}  // namespace sb
