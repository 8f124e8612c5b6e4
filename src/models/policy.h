#pragma once

#include "models/json.h"

#include <QDate>
#include <optional>
#include <vector>

// The library's loan rules. A field the service leaves out keeps its default.
struct Policy {
    int loanDays = 14;
    int maxRenewals = 2;
    int maxLoans = 10;
    int holdPickupDays = 7;
    int dueSoonDays = 2;
    std::vector<int> overdueNoticeDays{1, 7, 14};
    bool blockWhenOverdue = true;
    std::vector<int> closedWeekdays;  // 1 = Monday … 7 = Sunday
    std::vector<QDate> closedDates;

    static Policy fromJson(const Json& json);
    Json toJson() const;
    bool operator==(const Policy&) const = default;
};
