#pragma once

#include "models/json_reader.h"

#include <QDate>
#include <optional>

// A calendar date of the library ("2027-03-12"), as due dates and closed days are
// written: the day a person chose, in no time zone.
std::optional<QDate> readCalendarDate(const JsonReader& reader, const char* key);
Json calendarDateValue(const std::optional<QDate>& date);
