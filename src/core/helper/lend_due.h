#pragma once

#include "models/lend.h"

#include <QDate>
#include <QString>
#include <QStringView>
#include <optional>

// Where a lend stands against its finish date, for the marks of the lend tables.
enum class LendDue {
    None,  // returned, or the finish date is more than two days away (or unknown)
    DueSoon,  // not returned, due today, tomorrow or the day after
    Late,  // not returned, and its finish date has passed
};

namespace LendDueRule {
// A lend due within this many days of today (today included) is due soon.
inline constexpr int soonDays = 2;
}  // namespace LendDueRule

// `today` is the desk's local date. A lend finishing on `today` is due soon, not late:
// it may still come back that day.
LendDue lendDue(QDate finish, bool returned, QDate today);

// The calendar day a finish date names on this desk: a local date-time as written, a
// time in universal time on the local calendar. Nothing for a text that is no date.
std::optional<QDate> finishDay(QStringView finishDate);

// A lend as the service sent it. A lend whose returned flag or finish date is missing
// or unreadable gets no mark: nothing can be said about it.
LendDue lendDue(const Lend& lend, QDate today);

// The word shown and read for a state: "Late", "Due soon", or empty.
QString lendDueText(LendDue due);
// The state a shown word stands for (None for any other text).
LendDue lendDueOfText(const QString& text);
