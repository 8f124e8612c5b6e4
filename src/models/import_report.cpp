/*
 * Decodes the reply to a batch import: the batch reader passes each element of "rows" to the row
 * reader, and the first one that does not fit fails the whole decode, so no partial report is
 * returned.
 */
#include "models/import_report.h"

#include "models/json_reader.h"

ImportRowOutcome ImportRowOutcome::fromJson(const Json& json)
{
    const JsonReader r(json, "import row");
    ImportRowOutcome out;
    out.row = r.requiredInt("row");
    const QString outcome = r.requiredText("outcome");
    // The match is exact and case-sensitive. Any other word ends in fail, which does not return,
    // so the Refused default never stands in for an unknown outcome.
    if (outcome == QLatin1String("created"))
        out.outcome = Outcome::Created;
    else if (outcome == QLatin1String("reused"))
        out.outcome = Outcome::Reused;
    else if (outcome == QLatin1String("refused"))
        out.outcome = Outcome::Refused;
    else
        r.fail("outcome", "must be created, reused or refused");
    out.id = r.optionalInt("id");
    out.slug = r.optionalText("slug").value_or(QString());
    out.copiesAdded = r.optionalInt("copies_added").value_or(0);
    out.reason = r.optionalText("reason").value_or(QString());
    return out;
}

ImportBatchReport ImportBatchReport::fromJson(const Json& json)
{
    const JsonReader r(json, "import");
    ImportBatchReport out;
    out.dryRun = r.optionalBool("dry_run").value_or(false);
    // A null "rows" fails like a missing one; an empty list gives a report without rows.
    const Json* rows = r.find("rows");
    if (!rows)
        r.fail("rows", "is missing");
    out.rows = r.readList<ImportRowOutcome>(*rows, "rows");
    return out;
}
