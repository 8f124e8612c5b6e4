// The database schema, created on first start. The roles "admin" and "user"
// always exist: registration needs the reader role even without demo data.
#pragma once

#include "database.h"

namespace sb {

// Creates what is missing, on the connection's engine.
void createSchema(Connection& db);
void createPostgresSchema(Connection& db);

// The tables a page of the catalogue is built from: only a change to one of them
// retires the kept pages (reply_cache.h). A sign-in, a lend or a session's use
// writes elsewhere and leaves them.
inline constexpr const char* catalogueTables[]
    = {"books", "authors", "categories", "publishers", "book_authors", "book_categories"};

// Ids of the two fixed roles.
inline constexpr std::int64_t adminRoleId = 1;
inline constexpr std::int64_t readerRoleId = 2;

}  // namespace sb
