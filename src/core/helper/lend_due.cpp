/*
 * Works out the mark of a lend from its finish date, and maps marks to their shown words and back.
 * The lend overload reads the date text through finishDay and hands a plain calendar day to the
 * date overload, which does the comparing. Both text functions use the same two constants, so a
 * word made by one is recognised by the other.
 */
#include "core/helper/lend_due.h"

#include "models/date_time.h"

namespace {
const QString lateText = QStringLiteral("Late");
const QString dueSoonText = QStringLiteral("Due soon");
}  // namespace

LendDue lendDue(QDate finish, bool returned, QDate today)
{
    if (returned || !finish.isValid() || !today.isValid())
        return LendDue::None;
    // With today the 10th, a finish on the 9th gives -1 (late), on the 12th 2 (due soon), on the
    // 13th 3 (no mark).
    const qint64 daysLeft = today.daysTo(finish);
    if (daysLeft < 0)
        return LendDue::Late;
    if (daysLeft <= LendDueRule::soonDays)
        return LendDue::DueSoon;
    return LendDue::None;
}

std::optional<QDate> finishDay(QStringView finishDate)
{
    const std::optional<DateTime> parsed = DateTime::parse(finishDate);
    if (!parsed)
        return std::nullopt;
    // The two calendars can disagree near midnight: 23:30 UTC is already the next day at UTC+2.
    if (parsed->isUtc())
        return parsed->toQDateTime().toLocalTime().date();
    return parsed->date();
}

LendDue lendDue(const Lend& lend, QDate today)
{
    if (!lend.returned || !lend.finishDate)
        return LendDue::None;
    const std::optional<QDate> finish = finishDay(*lend.finishDate);
    return finish ? lendDue(*finish, *lend.returned, today) : LendDue::None;
}

QString lendDueText(LendDue due)
{
    switch (due) {
    case LendDue::Late:
        return lateText;
    case LendDue::DueSoon:
        return dueSoonText;
    case LendDue::None:
        break;
    }
    return {};
}

LendDue lendDueOfText(const QString& text)
{
    if (text == lateText)
        return LendDue::Late;
    if (text == dueSoonText)
        return LendDue::DueSoon;
    return LendDue::None;
}
