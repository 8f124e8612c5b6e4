/*
 * Reads the wanted page from a query, selects that page's ids along with the total count, and
 * wraps finished records in the reply envelope. The limits set in `readPage` matter to the rest:
 * the page arithmetic relies on a page and a limit of at least 1.
 */
#include "paging.h"

#include <algorithm>

#include "records.h"
#include "validation.h"

namespace sb {

PageRequest readPage(const HttpRequest& req, std::int64_t defaultLimit)
{
    Json query = Json::object();
    for (const char* key : {"page", "limit"})
        if (req.hasQuery(key))
            query[key] = req.queryValue(key);
    Validator check(query);
    // The whole 64-bit range is accepted here, so that -5 is clamped below instead of being
    // reported as an error.
    const auto page = check.integer(
        "page", false, std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max());
    const auto limit = check.integer(
        "limit", false, std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max());
    check.throwIfAny();
    PageRequest result;
    // The upper bound keeps `offset()` small: at most 999,999,999 * 1000, far inside 64 bits.
    result.page = std::clamp<std::int64_t>(page.value_or(1), 1, 1'000'000'000);
    result.limit = std::clamp<std::int64_t>(limit.value_or(defaultLimit), 1, maxPageSize);
    return result;
}

Json pageEnvelope(const PageRequest& page, std::int64_t totalRecords, Json records)
{
    Json envelope;
    envelope["current_page"] = page.page;
    // Rounds up: 41 records at 20 a page give 60 / 20 = 3 pages, and no records give 19 / 20 = 0.
    envelope["total_page"] = (totalRecords + page.limit - 1) / page.limit;
    envelope["total_records"] = totalRecords;
    envelope["data"] = std::move(records);
    return envelope;
}

IdPage selectPage(Connection& db, const std::string& idColumn, const std::string& fromWhere, const std::string& orderBy,
    const PageRequest& page, const std::function<void(Statement&)>& bindFilter)
{
    IdPage result;
    {
        auto count = db.prepare("SELECT COUNT(*) FROM " + fromWhere);
        if (bindFilter)
            bindFilter(count);
        count.step();
        result.total = count.integer(0);
    }
    auto list
        = db.prepare("SELECT " + idColumn + " FROM " + fromWhere + " ORDER BY " + orderBy + " LIMIT ?2 OFFSET ?3");
    if (bindFilter)
        bindFilter(list);
    // Numbers 2 and 3 are fixed because ?1 belongs to the filter, even when there is none. Page 3
    // of 20 skips 40 rows.
    list.bind(2, page.limit).bind(3, page.offset());
    result.ids = collectIds(list);
    return result;
}

}  // namespace sb
