// The library's calendar: days as whole numbers, today, weekdays and the
// closed days a due date or a pickup date is moved past. The library's day is
// the UTC day, on every instance alike.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sb {

// Days since 1970-01-01.
using DayNumber = std::int64_t;

DayNumber today();
DayNumber dayNumber(int year, int month, int day);
// "YYYY-MM-DD".
std::string dayText(DayNumber day);
// The calendar day at the start of a date or date-time text ("2027-03-12",
// "2027-03-12T00:00:00.000"); nullopt when it does not start with a real date.
std::optional<DayNumber> dayOf(std::string_view text);
// 1 = Monday ... 7 = Sunday.
int weekday(DayNumber day);

// The days the library is shut: weekdays and single dates.
struct ClosedDays {
    std::vector<int> weekdays;
    std::vector<DayNumber> dates;
    bool closed(DayNumber day) const;
    // The day itself, or the first open day after it. A calendar with every
    // weekday shut is refused when the policy is saved; past a year of closed
    // days the day itself is given.
    DayNumber openFrom(DayNumber day) const;
};

}  // namespace sb
