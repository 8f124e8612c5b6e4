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
    // is not such a date-time, names an impossible date or time, or a year outside
    // 1..9999 (before or after the conversion).
    static std::optional<DateTime> parse(QStringView text);

    // Midnight of a calendar day in local time: what the forms' date pickers give.
    static DateTime localMidnight(QDate date);

    // "2023-05-17 00:00:00.000": microseconds only when not zero, "Z" only in UTC.
    QString toText() const;

    QDate date() const { return m_date; }
    int hour() const { return m_hour; }
    int minute() const { return m_minute; }
    int second() const { return m_second; }
    int microsecond() const { return m_microsecond; }
    bool isUtc() const { return m_utc; }
    QDateTime toQDateTime() const;

    bool operator==(const DateTime&) const = default;
    std::size_t hash() const;

private:
    QDate m_date;
    int m_hour = 0;
    int m_minute = 0;
    int m_second = 0;
    int m_microsecond = 0;
    bool m_utc = false;
};
