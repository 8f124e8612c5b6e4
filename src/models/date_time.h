#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <cstddef>
#include <optional>

// A calendar date and wall-clock time with microseconds, and whether it is in
// universal time. QDateTime keeps only milliseconds, and the service's texts and the
// book form's body both need the full precision and the zone flag.
class DateTime {
public:
    DateTime() = default;
    DateTime(QDate date, int hour, int minute, int second, int microsecond, bool utc);

    // Parses an ISO 8601 date, or date and time with optional fraction and zone
    // ("2023-05-17", "2023-05-17T10:20:30.123456Z", "2023-05-17 10:20:30+07:00").
    // A zone offset is converted to universal time. Returns nothing when the text
    // is not such a date-time or names an impossible date or time.
    static std::optional<DateTime> parse(QStringView text);

    // Midnight of a calendar day in local time: what the forms' date pickers give.
    static DateTime localMidnight(QDate date);

    // "2023-05-17 00:00:00.000": microseconds only when not zero, "Z" only in UTC.
    QString toText() const;

    QDate date() const { return date_; }
    int hour() const { return hour_; }
    int minute() const { return minute_; }
    int second() const { return second_; }
    int microsecond() const { return microsecond_; }
    bool isUtc() const { return utc_; }
    QDateTime toQDateTime() const;

    bool operator==(const DateTime&) const = default;
    std::size_t hash() const;

private:
    QDate date_;
    int hour_ = 0;
    int minute_ = 0;
    int second_ = 0;
    int microsecond_ = 0;
    bool utc_ = false;
};
