// The administration's search over every copy: of the books a search finds, of
// the books added since a date, in a barcode range. What labels are printed from.
#include "copy_store.h"
#include "date_text.h"
#include "paging.h"
#include "routes.h"
#include "validation.h"

namespace sb {

namespace {

// Gathers the query's parameters into a JSON object so that the Validator can check them like the
// fields of a body. Parameters not in the query stay absent, and an empty text leaves its filter
// off.
CopyFilter readFilter(const HttpRequest& req)
{
    Json query = Json::object();
    for (const char* key : {"search", "since", "from", "to"})
        if (req.hasQuery(key))
            query[key] = req.queryValue(key);
    Validator check(query);
    CopyFilter filter;
    filter.search = check.text("search", false, 200).value_or("");
    filter.since = check.text("since", false, 10).value_or("");
    if (!filter.since.empty()) {
        // The text must both parse and be exactly ten characters long, because matchingCopies()
        // compares it as text.
        const auto date = parseDateTime(filter.since);
        if (filter.since.size() != 10 || !date)
            check.fail("since", "The date must be a date in the form YYYY-MM-DD.");
    }
    const std::string from = check.text("from", false, 32).value_or("");
    const std::string to = check.text("to", false, 32).value_or("");
    if (!from.empty() || !to.empty()) {
        // The last test of this chain also sets filter.range, and it is reached only when both
        // ends are given and both are well-formed codes.
        if (from.empty())
            check.fail("from", "Give the first barcode of the range too.");
        else if (to.empty())
            check.fail("to", "Give the last barcode of the range too.");
        else if (!isLibraryCode(from) || !isLibraryCode(to) || !(filter.range = BarcodeSpan::between(from, to)))
            check.fail("to",
                "A range is two barcodes with the same letters in front and a number at the end, as C000100 to "
                "C000150.");
    }
    check.throwIfAny();
    return filter;
}

void searchCopies(RequestContext& ctx)
{
    const CopyFilter filter = readFilter(ctx.req);
    const PageRequest page = readPage(ctx.req);
    const std::vector<std::int64_t> ids = matchingCopies(ctx.db, filter);
    const auto total = static_cast<std::int64_t>(ids.size());
    // The page is cut from the full list, as a range is filtered and ordered in code. With 45
    // matches and a limit of 20, offset 40 gives entries 40 to 44; offset 60 is brought down to 45
    // and gives an empty page.
    const auto from = std::min(page.offset(), total);
    const auto to = std::min(from + page.limit, total);
    sendData(ctx.res, 200,
        pageEnvelope(page, total, loadCopies(ctx.db, std::vector<std::int64_t>(ids.begin() + from, ids.begin() + to))));
}

}  // namespace

void addCopySearchRoutes(Router& router)
{
    router.get("/api/admin/copies", Access::Admin, searchCopies);
}

}  // namespace sb
