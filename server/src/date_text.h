// Dates and times as the API writes them: ISO 8601 texts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sb {

// The current moment in UTC with microseconds, e.g. 2024-03-01T09:30:00.000000Z.
std::string nowText();

struct DateTimeValue {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
    std::optional<int> offsetMinutes;  // absent: a local time without a zone

    // ISO 8601 text: 2024-03-01T00:00:00.000, with "Z" or "+hh:mm" when a zone was given.
    std::string text() const;
    // Milliseconds since 1970 for ordering; a time without a zone counts as UTC.
    std::int64_t orderKey() const;
};

// Accepts a date ("2024-03-01") or a date and time separated by "T" or a blank,
// with optional seconds, fraction and zone ("Z", "+01:00", "+0100").
std::optional<DateTimeValue> parseDateTime(std::string_view text);

// "1 second", "2 seconds": a wait as a message says it.
std::string secondsText(long long seconds);

}  // namespace sb
