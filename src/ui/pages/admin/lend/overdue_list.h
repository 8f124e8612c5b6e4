#pragma once

#include "ui/list_output/list_source.h"

#include <QDate>

// The overdue list: of the lends a list shows (its search), those not returned whose
// finish date has passed as of `today`, with whom to reach and how many days late.
// The service pages every lend; the late ones are kept here.
ListSource overdueListOf(const ListSource& lends, QDate today);

// The cells the overdue list adds to a lend's row.
namespace OverdueField {
inline const QString email = QStringLiteral("user_email");
inline const QString daysLate = QStringLiteral("days_late");
}  // namespace OverdueField
