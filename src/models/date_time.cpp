#include "models/date_time.h"

#include "models/hashing.h"

#include <QTimeZone>
#include <algorithm>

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

// The parts of an ISO 8601 text: extended or basic form, 'T' or a blank between date
// and time, any number of fraction digits, zone "Z", +hh[:mm] or -hh[:mm], one blank allowed
// before the zone. Read by hand rather than with a regular expression: the catalogue's
// first page carries dozens of dates, read before anything else needs the pattern engine.
struct IsoParts {
    QStringView year, month, day, hour, minute, second, fraction, offsetSign, offsetHours, offsetMinutes;
    bool utc = false;

    static std::optional<IsoParts> read(QStringView text)
    {
        const qsizetype signLength = !text.isEmpty() && (text[0] == u'+' || text[0] == u'-') ? 1 : 0;
        qsizetype run = signLength;
        while (run < text.size() && isDigit(text[run]))
            ++run;
        // The year takes four to six digits, as many as leave a month and a day after it.
        for (qsizetype yearEnd = std::min(run, signLength + 6); yearEnd >= signLength + 4; --yearEnd) {
            IsoParts parts;
            parts.year = text.first(yearEnd);
            Scanner scan{text, yearEnd};
            scan.skip(u'-');
            if (!scan.digits(2, parts.month))
                continue;
            scan.skip(u'-');
            if (!scan.digits(2, parts.day))
                continue;
            if (scan.at == text.size() || parts.readTime(scan))
                return parts;
        }
        return std::nullopt;
    }

private:
    static bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

    struct Scanner {
        QStringView text;
        qsizetype at;
        bool skip(char16_t c)
        {
            if (at >= text.size() || text[at] != c)
                return false;
            ++at;
            return true;
        }
        bool digits(qsizetype count, QStringView& part)
        {
            if (at + count > text.size())
                return false;
            for (qsizetype i = at; i < at + count; ++i)
                if (!isDigit(text[i]))
                    return false;
            part = text.mid(at, count);
            at += count;
            return true;
        }
        // ":?dd" as an optional whole: nothing is taken unless the digits follow.
        bool optionalColonDigits(QStringView& part)
        {
            const qsizetype from = at;
            skip(u':');
            if (digits(2, part))
                return true;
            at = from;
            return false;
        }
    };

    // From the date's end: the time, its fraction and zone, up to the text's end.
    bool readTime(Scanner& scan)
    {
        if (!scan.skip(u'T') && !scan.skip(u' '))
            return false;
        if (!scan.digits(2, hour))
            return false;
        if (scan.optionalColonDigits(minute) && scan.optionalColonDigits(second)) {
            const qsizetype from = scan.at;
            if (scan.skip(u'.') || scan.skip(u',')) {
                qsizetype end = scan.at;
                while (end < scan.text.size() && isDigit(scan.text[end]))
                    ++end;
                if (end > scan.at) {
                    fraction = scan.text.sliced(scan.at, end - scan.at);
                    scan.at = end;
                } else {
                    scan.at = from;
                }
            }
        }
        if (scan.at < scan.text.size() && QStringView(u" \t\n\v\f\r").contains(scan.text[scan.at]))
            ++scan.at;
        if (scan.skip(u'Z') || scan.skip(u'z')) {
            utc = true;
        } else if (scan.at < scan.text.size() && (scan.text[scan.at] == u'+' || scan.text[scan.at] == u'-')) {
            const qsizetype from = scan.at++;
            if (scan.digits(2, offsetHours)) {
                offsetSign = scan.text.sliced(from, 1);
                scan.optionalColonDigits(offsetMinutes);
            } else {
                scan.at = from;
            }
        }
        return scan.at == scan.text.size();
    }
};

}  // namespace

std::optional<DateTime> DateTime::parse(QStringView text)
{
    const std::optional<IsoParts> m = IsoParts::read(text);
    if (!m)
        return std::nullopt;

    auto number = [](QStringView part) { return part.isEmpty() ? 0 : part.toInt(); };
    const QDate date(number(m->year), number(m->month), number(m->day));
    const int hh = number(m->hour), mm = number(m->minute), ss = number(m->second);
    if (!date.isValid() || !isWritableYear(date.year()) || hh > 23 || mm > 59 || ss > 59)
        return std::nullopt;

    QString fraction = m->fraction.left(6).toString();
    while (fraction.size() < 6)
        fraction.append(QLatin1Char('0'));
    const int micro = fraction.toInt();

    if (m->utc)
        return DateTime(date, hh, mm, ss, micro, true);
    if (m->offsetSign.isEmpty())
        return DateTime(date, hh, mm, ss, micro, false);

    const int offsetHours = number(m->offsetHours);
    const int offsetMinutes = number(m->offsetMinutes);
    if (offsetHours > 23 || offsetMinutes > 59)
        return std::nullopt;
    const int sign = m->offsetSign == QLatin1String("-") ? -1 : 1;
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
