// Substring search over titles and names without reading the whole table.
//
// Each searched column has an FTS5 index with the trigram tokenizer over the
// column's text with ASCII letters lowered (SQLite's lower()), kept in step by
// triggers. A keyword of three or more characters, lowered the same way, is
// looked up as one phrase: the rows found are exactly those whose text holds
// the keyword as LIKE '%keyword%' would find them (LIKE ignores the case of
// ASCII letters only, and so does this index; the tokenizer's own folding would
// also fold other letters). Shorter keywords have no trigram to look up and
// are answered by the plain scan.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "database.h"

namespace sb {

struct SearchIndex {
    const char* table;  // the indexed table; its rows are found by id
    const char* column;  // the searched text column
    const char* index;  // the FTS5 table, whose rowid is the row's id
};

inline constexpr SearchIndex bookTitleIndex{"books", "title", "books_title_search"};
inline constexpr SearchIndex authorNameIndex{"authors", "name", "authors_name_search"};

// Creates the index and its triggers when missing and fills a new index from
// the table, so a database made before the index existed gains it on open.
void ensureSearchIndex(Connection& db, const SearchIndex& index);

// The MATCH text that finds `keyword` anywhere in an indexed text, or nothing
// when the index cannot answer: fewer than three characters, text that is not
// UTF-8, or a NUL character.
std::optional<std::string> substringMatch(std::string_view keyword);

}  // namespace sb
