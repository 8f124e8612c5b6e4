#pragma once

#include "models/json.h"

#include <QString>
#include <optional>
#include <vector>

// What the library did with one batch of imported rows (POST /admin/import/…): for each
// row, by the row number it was sent with, whether it was created, matched a record the
// library already had (reused), or refused, and why.
struct ImportRowOutcome {
    enum class Outcome { Created, Reused, Refused };

    int row = 0;
    Outcome outcome = Outcome::Refused;
    std::optional<int> id;  // the record made or matched
    QString slug;  // books only
    int copiesAdded = 0;  // a reused book's barcodes it lacked
    QString reason;  // refused only

    bool operator==(const ImportRowOutcome&) const = default;
    static ImportRowOutcome fromJson(const Json& json);
};

struct ImportBatchReport {
    bool dryRun = false;
    std::vector<ImportRowOutcome> rows;

    bool operator==(const ImportBatchReport&) const = default;
    // The batch's "data"; an outcome other than the three is refused as a reply that
    // does not fit, never counted as a success.
    static ImportBatchReport fromJson(const Json& json);
};
