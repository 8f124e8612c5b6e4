// URL slugs made from names and titles: lower-case ASCII letters and digits
// joined by single hyphens, made unique within a table by a numeric suffix.
#pragma once

#include <string>

#include "database.h"

namespace sb {

std::string slugify(const std::string& text, const std::string& fallback);
// `table` is one of the program's own table names, never outside input.
// `exceptId` is the record being renamed (0 for a new one).
std::string uniqueSlug(Connection& db, const std::string& table, const std::string& base, std::int64_t exceptId);

}  // namespace sb
