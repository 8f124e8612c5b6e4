#include "models/date_time.h"

#include "models/hashing.h"

#include <QRegularExpression>
#include <QTimeZone>

DateTime::DateTime(QDate date, int hour, int minute, int second, int microsecond, bool utc)
    : m_date(date)
    , m_hour(hour)
    , m_minute(minute)
    , m_second(second)
    , m_microsecond(microsecond)
    , m_utc(utc)
{
}

namespace {

// The text form has a four-digit year. Qt's calendar has no year 0 and counts
// back from -1, which that form cannot carry: a date outside these years, also one
// reached only by converting an offset to universal time ("0001-01-01T00:30+01:00"),
// is refused rather than read as a value that would be written back differently.
bool isWritableYear(int year)
{
    return year >= 1 && year <= 9999;
}

}  // namespace

std::optional<DateTime> DateTime::parse(QStringView text)
{
    // Extended or basic form, 'T' or a blank between date and time, any number of
    // fraction digits (kept to microseconds), zone "Z" or ±hh[:mm].
    static const QRegularExpression pattern(QStringLiteral(
        R"(^([+-]?\d{4,6})-?(\d\d)-?(\d\d)(?:[T ](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?\s?(?:([zZ])|([+-])(\d\d)(?::?(\d\d))?)?)?$)"));
    const auto m = pattern.match(text.toString());
    if (!m.hasMatch())
        return std::nullopt;

    auto number = [&](int group) { return m.capturedView(group).isEmpty() ? 0 : m.capturedView(group).toInt(); };
    const QDate date(number(1), number(2), number(3));
    const int hh = number(4), mm = number(5), ss = number(6);
    if (!date.isValid() || !isWritableYear(date.year()) || hh > 23 || mm > 59 || ss > 59)
        return std::nullopt;

    QString fraction = m.captured(7).left(6);
    while (fraction.size() < 6)
        fraction.append(QLatin1Char('0'));
    const int micro = fraction.toInt();

    if (!m.capturedView(8).isEmpty())
        return DateTime(date, hh, mm, ss, micro, true);
    if (m.capturedView(9).isEmpty())
        return DateTime(date, hh, mm, ss, micro, false);

    const int offsetHours = number(10);
    const int offsetMinutes = number(11);
    if (offsetHours > 23 || offsetMinutes > 59)
        return std::nullopt;
    const int sign = m.capturedView(9) == QLatin1String("-") ? -1 : 1;
    const QDateTime wall(date, QTime(hh, mm, ss), QTimeZone::utc());
    const QDateTime utc = wall.addSecs(-sign * (offsetHours * 3600 + offsetMinutes * 60));
    if (!isWritableYear(utc.date().year()))
        return std::nullopt;
    const QTime t = utc.time();
    return DateTime(utc.date(), t.hour(), t.minute(), t.second(), micro, true);
}

DateTime DateTime::localMidnight(QDate date)
{
    return DateTime(date, 0, 0, 0, 0, false);
}

QString DateTime::toText() const
{
    QString text = QStringLiteral("%1-%2-%3 %4:%5:%6.%7")
                       .arg(m_date.year(), 4, 10, QLatin1Char('0'))
                       .arg(m_date.month(), 2, 10, QLatin1Char('0'))
                       .arg(m_date.day(), 2, 10, QLatin1Char('0'))
                       .arg(m_hour, 2, 10, QLatin1Char('0'))
                       .arg(m_minute, 2, 10, QLatin1Char('0'))
                       .arg(m_second, 2, 10, QLatin1Char('0'))
                       .arg(m_microsecond / 1000, 3, 10, QLatin1Char('0'));
    if (m_microsecond % 1000 != 0)
        text += QStringLiteral("%1").arg(m_microsecond % 1000, 3, 10, QLatin1Char('0'));
    if (m_utc)
        text += QLatin1Char('Z');
    return text;
}

QDateTime DateTime::toQDateTime() const
{
    const QTime time(m_hour, m_minute, m_second, m_microsecond / 1000);
    return m_utc ? QDateTime(m_date, time, QTimeZone::utc()) : QDateTime(m_date, time);
}

std::size_t DateTime::hash() const
{
    return HashBuilder()
        .add(int(m_date.toJulianDay()))
        .add(m_hour)
        .add(m_minute)
        .add(m_second)
        .add(m_microsecond)
        .add(m_utc)
        .result();
}
