#pragma once

#include <QDate>
#include <QList>

// The days the library is shut, as the loan rules name them.
struct LibraryClosedDays {
    QList<int> weekdays;  // 1 = Monday … 7 = Sunday
    QList<QDate> dates;

    bool closed(QDate day) const;
    // The day itself, or the first open day after it; the day itself when a year of
    // days after it are all shut (the service refuses such rules, and does the same).
    QDate openFrom(QDate day) const;
};

// The day a lend made on `today` is due: `loanDays` later, moved past closed days, as
// the service reckons it.
QDate dueDateOfLend(QDate today, int loanDays, const LibraryClosedDays& closed);

// The library's calendar day, which is the UTC day on every desk.
QDate libraryToday();
