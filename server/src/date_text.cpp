/*
 * Turns moments into ISO 8601 text and such text back into checked fields. parseDateTime first has
 * parseFields read the text from left to right, then limits the result through orderKey, which
 * reduces a value to one UTC millisecond count by way of daysFromCivil. The calendar work is plain
 * integer arithmetic on the proleptic Gregorian calendar; the system clock is read only in
 * nowText.
 */
#include "date_text.h"

#include <chrono>
#include <cstdio>

namespace sb {

namespace {

bool isLeap(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month)
{
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must be 1 to 12, since it indexes the table. February gives 28 for 1900 and 29 for
    // 2000.
    return month == 2 && isLeap(year) ? 29 : days[month - 1];
}

// Reads exactly `count` digits at `pos`.
bool digits(std::string_view s, std::size_t pos, std::size_t count, int& out)
{
    if (pos + count > s.size())
        return false;
    // Written from here on even when a later character fails, so `out` is meaningful only after a
    // true result.
    out = 0;
    for (std::size_t i = pos; i < pos + count; ++i) {
        if (s[i] < '0' || s[i] > '9')
            return false;
        out = out * 10 + (s[i] - '0');
    }
    return true;
}

// Days from 1970-01-01 to the given date, negative before it. The year is split into 400-year eras
// of 146097 days, after which the leap pattern repeats. For 1970-01-01: y becomes 1969, era 4, yoe
// 369, doy 306 and doe 135080; 4 * 146097 + 135080 - 719468 is 0.
std::int64_t daysFromCivil(int y, int m, int d)
{
    // Years are counted from March, so January and February belong to the year before and a leap
    // day falls at the very end, where it shifts no other month.
    y -= m <= 2;
    // Division truncates toward zero, so a negative year is moved down by 399 first to land in the
    // era below.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = static_cast<int>(y - era * 400);
    // March counts as month 0 and February as month 11; (153 * month + 2) / 5 gives the days
    // before that month, 0 for March, 31 for April and 61 for May.
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

}  // namespace

std::string nowText()
{
    using namespace std::chrono;
    const auto now = time_point_cast<microseconds>(system_clock::now());
    // Whole days since the epoch give the date, and what remains above them is the time of day.
    const auto days = floor<std::chrono::days>(now);
    const year_month_day ymd{days};
    const hh_mm_ss time{now - days};
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02uT%02d:%02d:%02d.%06dZ", static_cast<int>(ymd.year()),
        static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()), static_cast<int>(time.hours().count()),
        static_cast<int>(time.minutes().count()), static_cast<int>(time.seconds().count()),
        static_cast<int>(time.subseconds().count()));
    return buffer;
}

std::string DateTimeValue::text() const
{
    char buffer[48];
    int n = std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", year, month, day, hour, minute,
        second, millisecond);
    std::string out(buffer, static_cast<std::size_t>(n));
    if (offsetMinutes) {
        if (*offsetMinutes == 0) {
            out += 'Z';
        } else {
            // The sign is printed on its own, so the division and remainder work on a positive
            // number: -90 becomes 90 and then "-01:30".
            const int magnitude = *offsetMinutes < 0 ? -*offsetMinutes : *offsetMinutes;
            n = std::snprintf(
                buffer, sizeof buffer, "%c%02d:%02d", *offsetMinutes < 0 ? '-' : '+', magnitude / 60, magnitude % 60);
            out.append(buffer, static_cast<std::size_t>(n));
        }
    }
    return out;
}

std::int64_t DateTimeValue::orderKey() const
{
    // The offset is how far local time runs ahead of UTC, so it is subtracted: 00:30 at +01:00
    // sorts as 23:30 of the day before.
    const std::int64_t seconds = daysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second
        - std::int64_t{offsetMinutes.value_or(0)} * 60;
    return seconds * 1000 + millisecond;
}

namespace {
std::optional<DateTimeValue> parseFields(std::string_view s)
{
    DateTimeValue v;
    // The order matters: the length test comes before s[4] and s[7] are read, so a short text is
    // refused without indexing past its end.
    if (!digits(s, 0, 4, v.year) || s.size() < 10 || s[4] != '-' || !digits(s, 5, 2, v.month) || s[7] != '-'
        || !digits(s, 8, 2, v.day))
        return std::nullopt;
    // The month is checked before daysInMonth uses it as an index.
    if (v.month < 1 || v.month > 12 || v.day < 1 || v.day > daysInMonth(v.year, v.month))
        return std::nullopt;
    std::size_t pos = 10;
    if (pos == s.size())
        return v;
    if (s[pos] != 'T' && s[pos] != ' ')
        return std::nullopt;
    if (!digits(s, pos + 1, 2, v.hour) || pos + 3 >= s.size() || s[pos + 3] != ':' || !digits(s, pos + 4, 2, v.minute))
        return std::nullopt;
    pos += 6;
    if (pos < s.size() && s[pos] == ':') {
        if (!digits(s, pos + 1, 2, v.second))
            return std::nullopt;
        pos += 3;
        if (pos < s.size() && (s[pos] == '.' || s[pos] == ',')) {
            ++pos;
            int fractionDigits = 0;
            int scale = 100;
            while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
                // The first three digits weigh 100, 10 and 1, so ".5" adds 500 ms. Later digits
                // are read but dropped without rounding: ".1239" gives 123.
                if (fractionDigits < 3)
                    v.millisecond += (s[pos] - '0') * scale;
                scale /= 10;
                ++fractionDigits;
                ++pos;
            }
            // A bare separator is refused, and so are more than nine digits.
            if (fractionDigits == 0 || fractionDigits > 9)
                return std::nullopt;
        }
    }
    if (v.hour > 23 || v.minute > 59 || v.second > 59)
        return std::nullopt;
    if (pos == s.size())
        return v;
    if (s[pos] == 'Z' && pos + 1 == s.size()) {
        v.offsetMinutes = 0;
        return v;
    }
    if (s[pos] != '+' && s[pos] != '-')
        return std::nullopt;
    const int sign = s[pos] == '-' ? -1 : 1;
    int hours = 0, minutes = 0;
    if (!digits(s, pos + 1, 2, hours))
        return std::nullopt;
    std::size_t minutePos = pos + 3;
    if (minutePos < s.size() && s[minutePos] == ':')
        ++minutePos;
    if (!digits(s, minutePos, 2, minutes) || minutePos + 2 != s.size() || hours > 23 || minutes > 59)
        return std::nullopt;
    // The sign covers hours and minutes alike: "-01:30" gives -90.
    v.offsetMinutes = sign * (hours * 60 + minutes);
    return v;
}

}  // namespace

std::optional<DateTimeValue> parseDateTime(std::string_view s)
{
    auto value = parseFields(s);
    if (!value)
        return std::nullopt;
    // The client reads years 1 to 9999 only, also once a zone is applied
    // ("0001-01-01T00:30+01:00" is still in year 0 in UTC).
    static const std::int64_t earliest = daysFromCivil(1, 1, 1) * 86400000;
    static const std::int64_t latest = daysFromCivil(10000, 1, 1) * 86400000 - 1;
    // The year needs its own test: 0000-12-31T23:30-01:00 falls in year 1 in UTC and would pass
    // the range check alone.
    if (value->year < 1 || value->orderKey() < earliest || value->orderKey() > latest)
        return std::nullopt;
    return value;
}

std::string secondsText(long long seconds)
{
    return std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
}

}  // namespace sb
