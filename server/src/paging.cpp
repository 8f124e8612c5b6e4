#include "paging.h"

#include <algorithm>

#include "validation.h"

namespace sb {

PageRequest readPage(const httplib::Request& req, std::int64_t defaultLimit) {
  Json query = Json::object();
  for (const char* key : {"page", "limit"})
    if (req.has_param(key)) query[key] = req.get_param_value(key);
  Validator check(query);
  const auto page = check.integer("page", false, std::numeric_limits<std::int64_t>::min());
  const auto limit = check.integer("limit", false, std::numeric_limits<std::int64_t>::min());
  check.throwIfAny();
  PageRequest result;
  result.page = std::clamp<std::int64_t>(page.value_or(1), 1, 1'000'000'000);
  result.limit = std::clamp<std::int64_t>(limit.value_or(defaultLimit), 1, kMaxPageSize);
  return result;
}

Json pageEnvelope(const PageRequest& page, std::int64_t totalRecords, Json records) {
  Json envelope;
  envelope["current_page"] = page.page;
  envelope["total_page"] = (totalRecords + page.limit - 1) / page.limit;
  envelope["total_records"] = totalRecords;
  envelope["data"] = std::move(records);
  return envelope;
}

}  // namespace sb
