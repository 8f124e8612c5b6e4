// How the library is used, for the administration's dashboard: the counts, the
// lends of each week of the last year, the most and never borrowed titles and
// the late lends with their patrons' contact. Call it inside a read transaction
// (every GET route has one), so that all of them describe one state.
#pragma once

#include "api.h"
#include "database.h"
#include "library_calendar.h"

namespace sb {

struct StatsLimits {
    int mostBorrowed = 10;
    int neverBorrowed = 50;
    int lateLends = 200;
};

// Weeks run Monday to Sunday; the last is the week of `today`, the first 51 weeks before it.
Json libraryStats(Connection& db, DayNumber today, const StatsLimits& limits = {});

}  // namespace sb
