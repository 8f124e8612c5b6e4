// Books: reading them with their authors, categories and publisher, pages of
// them under different filters, and writing them with their links.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "api.h"
#include "paging.h"
#include "records.h"

namespace sb {

// The books of the ids given, in that order, each in its full JSON form.
Json loadBooks(Connection& db, const std::vector<std::int64_t>& ids, const std::string& baseUrl);
std::optional<Json> loadBook(Connection& db, std::int64_t id, const std::string& baseUrl);
std::optional<std::int64_t> bookIdBySlug(Connection& db, const std::string& slug);
// The id of the book whose slug is the path's first capture; 404 when no book has it.
std::int64_t bookIdFromPath(RequestContext& ctx);

// A page envelope of books, newest first.
Json bookPage(Connection& db, const PageRequest& page, const std::string& baseUrl);
// Books whose title or one of whose authors' names holds the keyword, ignoring case.
Json bookSearchPage(Connection& db, const std::string& keyword, const PageRequest& page, const std::string& baseUrl);
// The books of one category, author or publisher.
Json bookPageOf(Connection& db, const NamedFamily& family, std::int64_t ownerId, const PageRequest& page,
    const std::string& baseUrl);
// Up to `count` newest books of one record, as a plain list.
Json newestBooksOf(
    Connection& db, const NamedFamily& family, std::int64_t ownerId, int count, const std::string& baseUrl);

// Links the book to its authors and categories, each list in the order given.
void insertBookLinks(Connection& db, std::int64_t bookId, const std::vector<std::int64_t>& authorIds,
    const std::vector<std::int64_t>& categoryIds);

}  // namespace sb
