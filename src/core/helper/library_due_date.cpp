/*
 * Reckons a lend's due day and moves it past closed weekdays and dates.
 */
#include "core/helper/library_due_date.h"

#include <QDateTime>

bool LibraryClosedDays::closed(QDate day) const
{
    return weekdays.contains(day.dayOfWeek()) || dates.contains(day);
}

QDate LibraryClosedDays::openFrom(QDate day) const
{
    // Day 0 counts, so an open day comes back unchanged; the bound ends the search when all seven
    // weekdays are closed.
    for (int ahead = 0; ahead < 400; ++ahead)
        if (!closed(day.addDays(ahead)))
            return day.addDays(ahead);
    return day;
}

QDate dueDateOfLend(QDate today, int loanDays, const LibraryClosedDays& closed)
{
    return closed.openFrom(today.addDays(loanDays));
}

QDate libraryToday()
{
    return QDateTime::currentDateTimeUtc().date();
}
