/*
 * Turns the statistics reply into one LibraryStats, section by section. The small helpers above
 * fromJson fetch a nested object, list or date through the reader they are given, so a failure
 * names that reader's record and the key. One section of the wrong shape fails the whole decode.
 */
#include "models/library_stats.h"

#include "models/json_reader.h"

namespace {

// The reference points into the parsed reply, which has to outlive it and the readers built on it.
const Json& objectAt(const JsonReader& reader, const char* key)
{
    const Json* value = reader.find(key);
    if (!value || !value->is_object())
        reader.fail(key, "must be an object");
    return *value;
}

const Json& listAt(const JsonReader& reader, const char* key)
{
    const Json* value = reader.find(key);
    if (!value || !value->is_array())
        reader.fail(key, "must be a list");
    return *value;
}

QDate dateAt(const JsonReader& reader, const char* key)
{
    // Only the first ten characters count: "2024-03-04T08:00:00" reads as 4 March 2024, and
    // whatever follows them is not checked.
    const QDate date = QDate::fromString(reader.requiredText(key).left(10), Qt::ISODate);
    if (!date.isValid())
        reader.fail(key, "must be a date");
    return date;
}

LibraryStats::Title titleOf(const Json& value)
{
    const JsonReader r(value, "title");
    // Serves both title lists and the book of a late lend, so a missing lends or added_at becomes
    // 0 or an empty text instead of a failure.
    return {r.requiredInt("id"), r.requiredText("title"), r.requiredText("slug"), r.optionalInt("lends").value_or(0),
        r.optionalText("added_at").value_or(QString())};
}

}  // namespace

LibraryStats LibraryStats::fromJson(const Json& data)
{
    const JsonReader r(data, "stats");
    LibraryStats stats;
    const JsonReader counts(objectAt(r, "counts"), "counts");
    // The values are matched to the members of Counts by position. Six are plain ints, so swapping
    // two would still compile and show wrong figures.
    stats.counts = {counts.requiredInt("titles"), counts.requiredInt("copies"), counts.requiredInt("patrons"),
        counts.requiredInt("lends_out"), counts.requiredInt("late"), counts.requiredInt("never_borrowed"),
        counts.optionalInt("holds_waiting")};
    for (const Json& week : listAt(r, "lends_per_week")) {
        const JsonReader w(week, "week");
        stats.weeks.push_back({dateAt(w, "week_start"), w.requiredInt("lends")});
    }
    for (const Json& title : listAt(r, "most_borrowed"))
        stats.mostBorrowed.push_back(titleOf(title));
    for (const Json& title : listAt(r, "never_borrowed"))
        stats.neverBorrowed.push_back(titleOf(title));
    for (const Json& lend : listAt(r, "late_lends")) {
        const JsonReader l(lend, "late lend");
        const JsonReader user(objectAt(l, "user"), "user");
        // A missing, null or non-object copy leaves the barcode empty; the lend itself is kept.
        const Json* copy = l.find("copy");
        stats.lateLends.push_back({l.requiredInt("id"), dateAt(l, "due_date"), l.requiredInt("late_days"),
            titleOf(objectAt(l, "book")), user.requiredInt("id"), user.requiredText("name"), user.requiredText("email"),
            user.optionalText("address").value_or(QString()), user.optionalText("card").value_or(QString()),
            copy && copy->is_object() ? JsonReader(*copy, "copy").optionalText("barcode").value_or(QString())
                                      : QString()});
    }
    return stats;
}
