// Page requests ("page" and "limit" in the query) and the page envelope
// {"current_page", "total_page", "total_records", "data"}.
#pragma once

#include <functional>
#include <vector>

#include "api.h"

namespace sb {

inline constexpr std::int64_t defaultPageSize = 20;
inline constexpr std::int64_t maxPageSize = 1000;

struct PageRequest {
    std::int64_t page = 1;
    std::int64_t limit = defaultPageSize;
    std::int64_t offset() const { return (page - 1) * limit; }
};

// A missing key or a bare one ("?page&limit") means the default; a page below 1
// reads as 1 and a size above the cap reads as the cap. Text that is not a
// number is refused with 422.
PageRequest readPage(const HttpRequest& req, std::int64_t defaultLimit = defaultPageSize);

Json pageEnvelope(const PageRequest& page, std::int64_t totalRecords, Json records);

// The count of all rows of `fromWhere` (a FROM clause with its WHERE, if any)
// and the ids in `idColumn` of the requested page of them, sorted by `orderBy`.
// `bindFilter`, when given, binds the condition's parameter ?1.
struct IdPage {
    std::int64_t total = 0;
    std::vector<std::int64_t> ids;
};
IdPage selectPage(Connection& db, const std::string& idColumn, const std::string& fromWhere, const std::string& orderBy,
    const PageRequest& page, const std::function<void(Statement&)>& bindFilter = {});

}  // namespace sb
