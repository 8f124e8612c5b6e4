/*
 * Converts between calendar dates, their text form and whole day numbers, so that other code can
 * compare and shift dates by plain arithmetic. Text is parsed strictly at its start, while numbers
 * are formatted back without loss. The closed-day search builds on the weekday conversion and
 * steps forward one day at a time.
 */
#include "library_calendar.h"

#include <algorithm>
#include <chrono>

namespace sb {

DayNumber today()
{
    using namespace std::chrono;
    return floor<days>(system_clock::now()).time_since_epoch().count();
}

DayNumber dayNumber(int year, int month, int day)
{
    using namespace std::chrono;
    // Nothing is checked here: the month must be 1 to 12, and a day past the month's end runs on,
    // so 30 February 2027 gives 2 March.
    const year_month_day date{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
        std::chrono::day(static_cast<unsigned>(day))};
    return sys_days(date).time_since_epoch().count();
}

std::string dayText(DayNumber day)
{
    using namespace std::chrono;
    const year_month_day date{sys_days(days(day))};
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02u", static_cast<int>(date.year()),
        static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return buffer;
}

std::optional<DayNumber> dayOf(std::string_view text)
{
    auto number = [&](std::size_t from, std::size_t count) -> std::optional<int> {
        int value = 0;
        for (std::size_t i = from; i < from + count; ++i) {
            if (i >= text.size() || text[i] < '0' || text[i] > '9')
                return std::nullopt;
            value = value * 10 + (text[i] - '0');
        }
        return value;
    };
    // A text shorter than ten characters fails in one of these reads, so the indexing of text[4]
    // and text[7] below stays in range.
    const auto year = number(0, 4), month = number(5, 2), day = number(8, 2);
    if (!year || !month || !day || text[4] != '-' || text[7] != '-'
        || (text.size() > 10 && text[10] != 'T' && text[10] != ' '))
        return std::nullopt;
    const std::chrono::year_month_day date{std::chrono::year(*year), std::chrono::month(static_cast<unsigned>(*month)),
        std::chrono::day(static_cast<unsigned>(*day))};
    // Digits alone can still name no real day, such as 2027-02-30.
    if (!date.ok())
        return std::nullopt;
    return std::chrono::sys_days(date).time_since_epoch().count();
}

int weekday(DayNumber day)
{
    return static_cast<int>(std::chrono::weekday(std::chrono::sys_days(std::chrono::days(day))).iso_encoding());
}

bool ClosedDays::closed(DayNumber day) const
{
    return std::find(weekdays.begin(), weekdays.end(), weekday(day)) != weekdays.end()
        || std::find(dates.begin(), dates.end(), day) != dates.end();
}

DayNumber ClosedDays::openFrom(DayNumber day) const
{
    // With Sundays shut, a Sunday gives the Monday after it; the bound ends the search when every
    // day is closed.
    for (DayNumber candidate = day; candidate < day + 400; ++candidate)
        if (!closed(candidate))
            return candidate;
    return day;
}

}  // namespace sb
